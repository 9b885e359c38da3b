// The shipped data files against their layout rules, and what the game does with a data file
// that is missing, too short or broken.
#include "game/data_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "game/casting.h"
#include "game/state.h"
#include "game_test_support.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;
using game_test::DataFolder;
using game_test::read_file;

std::string shipped(const std::string& name) {
  return read_file(game_test::data_source_folder() + "/" + name);
}

// Lines of a text file that must end each line in CR LF; a line without its CR LF fails.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << start;
    if (end == std::string::npos) {
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c < ' ' || c > '~') {
      return false;
    }
  }
  return true;
}

TEST(ShippedDataFiles, ScriptTextsHoldTwelveGroupsOfFiveLinesThatFit) {
  const std::vector<std::string> lines = crlf_lines(shipped("movies.dat"));
  ASSERT_EQ(lines.size(), 60u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool description = i % 5 < 2;
    EXPECT_FALSE(lines[i].empty()) << "line " << i + 1;
    EXPECT_TRUE(printable(lines[i])) << "line " << i + 1;
    EXPECT_LE(lines[i].size(), description ? 40u : 30u) << "line " << i + 1 << ": " << lines[i];
    EXPECT_NE(lines[i].front(), ' ') << "line " << i + 1;
  }
  // A description of 40 fills its row. (A role name of 30 could be cast with no name but a
  // very short one, so that edge is left to the tests' own lines.)
  bool full_description = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    full_description |= i % 5 < 2 && lines[i].size() == 40;
  }
  EXPECT_TRUE(full_description);
}

std::vector<std::vector<int>> requirement_rows() {
  std::vector<std::vector<int>> rows;
  for (const std::string& line : crlf_lines(shipped("moviesst.dat"))) {
    std::vector<int> row;
    std::stringstream items(line);
    std::string item;
    while (std::getline(items, item, ',')) {
      EXPECT_EQ(item.size(), 1u) << line;
      EXPECT_TRUE(!item.empty() && item[0] >= '0' && item[0] <= '9') << line;
      row.push_back(item.empty() ? -1 : item[0] - '0');
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ShippedDataFiles, RoleRequirementsHold288DigitsWithSexCodes) {
  const std::vector<std::vector<int>> rows = requirement_rows();
  std::size_t count = 0;
  for (const auto& row : rows) {
    count += row.size();
  }
  ASSERT_EQ(count, 288u);
  ASSERT_EQ(rows.size(), 36u);  // one line per role: eight numbers
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 8u);
    EXPECT_TRUE(rows[r][0] == 1 || rows[r][0] == 9 || rows[r][0] == 5) << "role line " << r + 1;
  }
}

TEST(ShippedDataFiles, RoleRequirementsDifferFromScriptToScript) {
  const std::vector<std::vector<int>> rows = requirement_rows();
  ASSERT_EQ(rows.size(), 36u);
  std::set<std::vector<int>> scripts;
  std::set<int> sex_codes;
  for (std::size_t t = 0; t < 12; ++t) {
    std::vector<int> script;
    for (std::size_t r = 0; r < 3; ++r) {
      script.insert(script.end(), rows[3 * t + r].begin(), rows[3 * t + r].end());
      sex_codes.insert(rows[3 * t + r][0]);
    }
    scripts.insert(script);
  }
  EXPECT_EQ(scripts.size(), 12u);
  EXPECT_EQ(sex_codes, (std::set<int>{1, 5, 9}));
  // The musical needs a singer: its first role asks for trait 7 of at least 5.
  EXPECT_GE(rows[3 * 8][6], 5);
}

std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 29 <= bytes.size(); at += 29) {
    records.push_back(bytes.substr(at, 29));
  }
  return records;
}

// Every name of a performer file, the records past those the game draws from too.
std::vector<std::string> performer_names(const char* file) {
  std::vector<std::string> names;
  for (const std::string& record : records_of(shipped(file))) {
    names.push_back(game::performer_name(record));
  }
  return names;
}

std::string longest_of(const std::vector<std::string>& names) {
  std::string longest;
  for (const std::string& name : names) {
    if (name.size() > longest.size()) {
      longest = name;
    }
  }
  return longest;
}

// A cast line shows the role and the star whole: whoever is cast, even the longest name that
// may play the role (an actor, an actress or either, as the role asks), the line fits its row
// and loses no word of the role.
TEST(ShippedDataFiles, NoCastLineIsCut) {
  const std::vector<std::string> lines = crlf_lines(shipped("movies.dat"));
  const std::vector<std::vector<int>> rows = requirement_rows();
  ASSERT_EQ(lines.size(), 60u);
  ASSERT_EQ(rows.size(), 36u);
  const std::string longest_actor = longest_of(performer_names("ACTOR.DAT"));
  const std::string longest_actress = longest_of(performer_names("ACTRESS.DAT"));
  for (std::size_t role = 0; role < rows.size(); ++role) {
    const std::string& role_name = lines[role / 3 * 5 + 2 + role % 3];
    const int sex = rows[role][0];
    std::vector<std::string> players;
    if (sex != 9) {
      players.push_back(longest_actor);
    }
    if (sex != 1) {
      players.push_back(longest_actress);
    }
    for (const std::string& star : players) {
      EXPECT_EQ(game::cast_line(role_name, star), role_name + ":  " + star)
          << "role " << role + 1 << " is cut when " << star << " plays it";
    }
  }
}

struct PerformerFile {
  const char* name;
  std::size_t least_records;
  char sex_code;
};

TEST(ShippedDataFiles, PerformerFilesHoldEnoughRecordsOfTheirSex) {
  for (const PerformerFile file :
       {PerformerFile{"ACTOR.DAT", 76, '1'}, PerformerFile{"ACTRESS.DAT", 64, '9'}}) {
    const std::string bytes = shipped(file.name);
    EXPECT_EQ(bytes.size() % 29, 0u) << file.name;
    const std::vector<std::string> records = records_of(bytes);
    EXPECT_GE(records.size(), file.least_records) << file.name;
    for (std::size_t k = 0; k < records.size(); ++k) {
      const std::string& record = records[k];
      EXPECT_TRUE(printable(record)) << file.name << " record " << k + 1;
      EXPECT_EQ(record[21], file.sex_code) << file.name << " record " << k + 1;
      for (std::size_t d = 21; d < 29; ++d) {
        EXPECT_TRUE(record[d] >= '0' && record[d] <= '9') << file.name << " record " << k + 1;
      }
      const std::string name = game::performer_name(record);
      EXPECT_FALSE(name.empty()) << file.name << " record " << k + 1;
      EXPECT_NE(name.front(), ' ') << file.name << " record " << k + 1;
      // The name is all there is before the traits: nothing after its end but spaces.
      EXPECT_EQ(record.substr(0, 21).find_last_not_of(' ') + 1, name.size()) << record;
      // A name ends at three spaces or at the end of the field, so a name of 19 or 20
      // characters could not be told from one with spaces after it.
      EXPECT_TRUE(name.size() <= 18 || name.size() == 21) << record;
    }
  }
}

// Names as a cast list prints them: all different, and words one space apart. (Names that
// fill their field or hold a double space are layouts the tests' own records exercise.)
TEST(ShippedDataFiles, PerformerNamesAreDistinctAndPlain) {
  std::set<std::string> names;
  std::size_t total = 0;
  for (const char* file : {"ACTOR.DAT", "ACTRESS.DAT"}) {
    for (const std::string& name : performer_names(file)) {
      names.insert(name);
      ++total;
      EXPECT_EQ(name.find("  "), std::string::npos) << file << ": " << name;
    }
  }
  EXPECT_EQ(names.size(), total);
}

struct NameParts {
  std::string first_name;
  std::string surname;
};

// The first word and the last but a "Jr.".
NameParts name_parts(const std::string& name) {
  std::vector<std::string> words;
  std::istringstream in(name);
  for (std::string word; in >> word;) {
    if (word != "Jr.") {
      words.push_back(word);
    }
  }
  EXPECT_GE(words.size(), 2u) << name;
  return words.size() < 2 ? NameParts{} : NameParts{words.front(), words.back()};
}

// Twelve candidates at a time read like a cast of different people: no first name and no
// surname comes up more than twice across both files.
TEST(ShippedDataFiles, NoFirstNameOrSurnameMoreThanTwice) {
  std::map<std::string, int> first_names;
  std::map<std::string, int> surnames;
  for (const char* file : {"ACTOR.DAT", "ACTRESS.DAT"}) {
    for (const std::string& name : performer_names(file)) {
      const NameParts parts = name_parts(name);
      ++first_names[parts.first_name];
      ++surnames[parts.surname];
    }
  }
  for (const auto& [name, count] : first_names) {
    EXPECT_LE(count, 2) << "first name " << name;
  }
  for (const auto& [name, count] : surnames) {
    EXPECT_LE(count, 2) << "surname " << name;
  }
}

std::set<std::string> surnames_in(const char* file) {
  std::set<std::string> surnames;
  for (const std::string& name : performer_names(file)) {
    surnames.insert(name_parts(name).surname);
  }
  return surnames;
}

// An actor and an actress of one surname read as one family, on the cast list and when one of
// them presents an award to the other: the files hold three such families on purpose, and no
// other surname is in both.
TEST(ShippedDataFiles, OnlyThreeFamiliesShareASurnameAcrossTheFiles) {
  const std::set<std::string> families = {"Larkspur", "Northcote", "Stonecrop"};
  const std::set<std::string> actors = surnames_in("ACTOR.DAT");
  const std::set<std::string> actresses = surnames_in("ACTRESS.DAT");
  std::set<std::string> shared;
  std::set_intersection(actors.begin(), actors.end(), actresses.begin(), actresses.end(),
                        std::inserter(shared, shared.begin()));
  EXPECT_EQ(shared, families);
}

TEST(ShippedDataFiles, TheRunFolderHoldsTheSameFiles) {
  for (const char* name : {"movies.dat", "moviesst.dat", "ACTOR.DAT", "ACTRESS.DAT"}) {
    EXPECT_EQ(read_file(std::string(RUN_DIR) + "/" + name), shipped(name)) << name;
  }
}

TEST(PerformerName, EndsBeforeItsFirstRunOfThreeSpaces) {
  const struct {
    const char* field;
    const char* name;
  } cases[] = {
      {"Bartholomew Quenstock", "Bartholomew Quenstock"},  // fills the field
      {"Dusty  Tamble        ", "Dusty  Tamble"},          // a double space inside
      {"Cornelius Ravensmoor ", "Cornelius Ravensmoor "},  // one space only: it stays
      {"Flavia Pennywhistle  ", "Flavia Pennywhistle  "},
      {"Kip   Hollowell      ", "Kip"},  // three spaces end the name
      {"                     ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::performer_name(std::string(c.field) + "12345678"), c.name) << c.field;
  }
}

TEST(PerformerRecord, TraitsAreDigitsAndOtherCharactersCountAsZero) {
  const game::Performer performer =
      game::performer_from_record(game_test::performer_record("Ann  Example", "9x3 4567"));
  EXPECT_EQ(performer.name, "Ann  Example");
  const float expected[] = {0, 9, 0, 3, 0, 4, 5, 6, 7};
  for (std::size_t k = 1; k <= 8; ++k) {
    EXPECT_EQ(performer.traits[k], expected[k]) << "trait " << k;
  }
}

TEST(ReadScriptData, GivesTheGroupOfTheScriptAsked) {
  DataFolder folder;
  ScriptedConsole con;
  game::ScriptData data;
  ASSERT_EQ(con.run([&] { data = game::read_script_data(7); }).kind, RunOutcome::Kind::returned);
  const std::vector<std::string> lines = crlf_lines(shipped("movies.dat"));
  for (std::size_t i = 2; i <= 6; ++i) {
    EXPECT_EQ(data.lines[i], lines[30 + i - 2]);
  }
  const std::vector<std::vector<int>> rows = requirement_rows();
  for (std::size_t r = 1; r <= 3; ++r) {
    for (std::size_t k = 1; k <= 8; ++k) {
      EXPECT_EQ(data.role_traits[r][k], static_cast<float>(rows[18 + r - 1][k - 1]));
    }
  }
}

// Each case breaks one data file; reading it must end the program with a failure naming it.
struct BadData {
  const char* description;
  const char* file;
  std::string bytes;  // empty: the file is removed
};

std::string without_last_lines(const std::string& bytes, int count) {
  std::size_t end = bytes.size();
  for (int i = 0; i <= count; ++i) {
    end = bytes.rfind("\r\n", end - 1);
  }
  return bytes.substr(0, end + 2);
}

std::string with_line(const std::string& bytes, int line_index, const std::string& line) {
  std::vector<std::string> lines = crlf_lines(bytes);
  lines[static_cast<std::size_t>(line_index)] = line;
  std::string out;
  for (const std::string& l : lines) {
    out += l + "\r\n";
  }
  return out;
}

std::vector<BadData> bad_script_files() {
  const std::string texts = shipped("movies.dat");
  const std::string numbers = shipped("moviesst.dat");
  return {
      {"missing script texts", "movies.dat", ""},
      {"missing requirements", "moviesst.dat", ""},
      {"script texts ending early", "movies.dat", without_last_lines(texts, 3)},
      {"requirements ending early", "moviesst.dat", without_last_lines(numbers, 1)},
      {"a description of 41 characters", "movies.dat", with_line(texts, 56, std::string(41, 'd'))},
      {"a role name of 31 characters", "movies.dat", with_line(texts, 2, std::string(31, 'r'))},
      {"a sex code of 3", "moviesst.dat", with_line(numbers, 35, "3,5,5,5,5,5,5,5")},
      {"a word instead of a number", "moviesst.dat", with_line(numbers, 0, "1,old,5,5,5,5,5,5")},
      {"a level of 10", "moviesst.dat", with_line(numbers, 4, "1,5,10,5,5,5,5,5")},
  };
}

TEST(BadScriptData, EndsTheProgramWithAFailureNamingTheFile) {
  for (const BadData& bad : bad_script_files()) {
    DataFolder folder;
    if (bad.bytes.empty()) {
      folder.remove(bad.file);
    } else {
      folder.replace(bad.file, bad.bytes);
    }
    ScriptedConsole con;
    // Script 1 is asked: a fault anywhere in a file is found, whichever script is drawn.
    const RunOutcome outcome = con.run([] { game::read_script_data(1); });
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << bad.description;
    ASSERT_TRUE(outcome.failure.has_value()) << bad.description;
    EXPECT_NE(outcome.failure->file.find(bad.file), std::string::npos)
        << bad.description << ": " << console::failure_message(*outcome.failure);
    EXPECT_NE(outcome.status, 0) << bad.description;
  }
}

// Data files written by other tools: a byte-order mark at the start is skipped, and a line's
// length is counted in characters, so 40 accented letters are a description that fits. A role
// name of 30 characters fits too.
TEST(ReadScriptData, FilesFromOtherEditorsAndLinesAtTheirLimitsRead) {
  const std::string texts = shipped("movies.dat");
  const std::string numbers = shipped("moviesst.dat");
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "\xc3\xa9";
  const std::string mark = "\xef\xbb\xbf";
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
  };
  const Case cases[] = {
      {"a marked script text file", "movies.dat", mark + texts},
      {"a marked requirements file", "moviesst.dat", mark + numbers},
      {"a description of 40 accented letters", "movies.dat", with_line(texts, 56, accented)},
      {"a role name of 30 characters", "movies.dat", with_line(texts, 2, std::string(30, 'r'))},
  };
  for (const Case& c : cases) {
    DataFolder folder;
    folder.replace(c.file, c.bytes);
    ScriptedConsole con;
    const RunOutcome outcome = con.run([] { game::read_script_data(1); });
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned)
        << c.what << ": "
        << (outcome.failure ? console::failure_message(*outcome.failure) : std::string());
  }
}

std::string records(const std::string& bytes, std::size_t count) {
  return bytes.substr(0, 29 * count);
}

std::vector<BadData> bad_performer_files() {
  const std::string actors = shipped("ACTOR.DAT");
  const std::string actresses = shipped("ACTRESS.DAT");
  std::string wrong_sex = actors;
  wrong_sex[29 * 40 + 21] = '9';
  std::string nameless = actresses;
  nameless.replace(29 * 3, 21, std::string(21, ' '));
  std::string same_names;
  for (int k = 0; k < 76; ++k) {
    same_names += game_test::performer_record(k % 2 == 0 ? "Twin One" : "Twin Two", "15555555");
  }
  return {
      {"missing actors", "ACTOR.DAT", ""},
      {"missing actresses", "ACTRESS.DAT", ""},
      {"75 actors", "ACTOR.DAT", records(actors, 75)},
      {"63 actresses", "ACTRESS.DAT", records(actresses, 63)},
      {"an actress among the actors", "ACTOR.DAT", wrong_sex},
      {"a record without a name", "ACTRESS.DAT", nameless},
      {"only two different names", "ACTOR.DAT", same_names},
  };
}

TEST(BadPerformerData, EndsTheProgramAtTheFilesOpening) {
  for (const BadData& bad : bad_performer_files()) {
    DataFolder folder;
    if (bad.bytes.empty()) {
      folder.remove(bad.file);
    } else {
      folder.replace(bad.file, bad.bytes);
    }
    const bool actors = std::string(bad.file) == "ACTOR.DAT";
    ScriptedConsole con;
    const RunOutcome outcome = con.run(
        [&] { game::open_performer_file(1, bad.file, actors ? 76 : 64, actors ? '1' : '9'); });
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << bad.description;
    ASSERT_TRUE(outcome.failure.has_value()) << bad.description;
    EXPECT_NE(outcome.failure->file.find(bad.file), std::string::npos)
        << bad.description << ": " << console::failure_message(*outcome.failure);
  }
}

// A name that fills its field and one with a double space inside come out of the file whole.
TEST(PerformerFile, NamesAtTheEdgesOfTheLayoutAreDrawnWhole) {
  const std::vector<std::string> edge_names = {"Bartholomew Quenstock", "Dusty  Tamble",
                                               "Kip Hollowell"};
  std::string actors;
  for (int k = 0; k < 76; ++k) {
    const std::string name =
        k < 3 ? edge_names[static_cast<std::size_t>(k)] : "Extra Number " + std::to_string(k);
    actors += game_test::performer_record(name, "15555555");
  }
  DataFolder folder;
  folder.replace("ACTOR.DAT", actors);
  ScriptedConsole con;
  std::set<std::string> drawn;
  const RunOutcome outcome = con.run([&] {
    console::seed_random(3);
    game::open_performer_file(1, "ACTOR.DAT", 76, '1');
    for (int i = 0; i < 2000; ++i) {
      drawn.insert(game::draw_performer(1, 76).name);
    }
    console::close(1);
  });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned);
  for (const std::string& name : edge_names) {
    EXPECT_EQ(drawn.count(name), 1u) << name;
  }
  EXPECT_EQ(drawn.size(), 76u) << "every name as it stands, nothing cut or padded";
}

TEST(PerformerFile, TheShippedFilesOpenAndDrawWithinTheirRecords) {
  DataFolder folder;
  ScriptedConsole con;
  std::set<std::string> drawn;
  const std::vector<std::string> actors = records_of(shipped("ACTOR.DAT"));
  const RunOutcome outcome = con.run([&] {
    console::seed_random(5);
    game::open_performer_file(1, "ACTOR.DAT", 76, '1');
    for (int i = 0; i < 400; ++i) {
      drawn.insert(game::draw_performer(1, 76).name);
    }
    console::close(1);
  });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned);
  // Records 77 and 78 are never drawn.
  EXPECT_EQ(drawn.count(game::performer_name(actors[76])), 0u);
  EXPECT_EQ(drawn.count(game::performer_name(actors[77])), 0u);
  EXPECT_GT(drawn.size(), 60u);
}

}  // namespace
