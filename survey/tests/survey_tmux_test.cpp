// The road a reader walks on a real terminal in tmux, 80 x 25: the launcher's menu and pages,
// the survey from its loading message through the form (a name with an accented letter), the flash
// test, the three passages and their questions, the report pages, printing to a file, and the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/data_folder.h"
#include "console/testing/tmux_session.h"
#include "survey/csv.h"
#include "survey/tests/phase_fixtures.h"
#include "survey/tests/survey_folder.h"

namespace {

using testing_tmux::SessionOptions;
using testing_tmux::TmuxSession;

std::filesystem::path source(const std::string& folder, const std::string& name) {
  return std::filesystem::path(SOURCE_DIR) / folder / "data" / name;
}

std::string without_margins(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool contains_all(const std::string& screen, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (screen.find(text) == std::string::npos)
      return false;
  }
  return true;
}

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The one session file in the folder, parsed; its rows of each kind and its summary.
struct KeptFile {
  std::map<std::string, int> kinds;
  std::map<std::string, std::string> summary;
};
std::optional<KeptFile> kept_file(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry);
  if (files.size() != 1)
    return std::nullopt;
  const auto rows = survey::csv::parse(read_whole(files[0]));
  if (!rows || rows->empty())
    return std::nullopt;
  const auto record = phase_fixtures::column_of(rows->front(), "record");
  const auto field = phase_fixtures::column_of(rows->front(), "field");
  KeptFile kept;
  for (const survey::csv::Row& row : *rows) {
    ++kept.kinds[row[record]];
    if (row[record] == "summary")
      kept.summary[row[field]] = row[field + 1];
  }
  return kept;
}

// Keys are sent only once the screen that asks for them is up: every prompt drops the keys
// typed before it. A screen counts as new when it differs from the one the last key was sent on.
class Reader {
 public:
  explicit Reader(TmuxSession& session) : session_(session) {}

  // The timeouts only bound a failing run: a loaded machine or a sanitizer build may take many
  // times as long as an idle one for a screen.
  bool wait_for(const std::vector<std::string>& texts, double timeout_seconds = 60) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(timeout_seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
      const std::string screen = session_.screen_text();
      if (screen != last_ && contains_all(screen, texts)) {
        last_ = screen;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Waits for a new screen showing every text, then types the key.
  bool press(const std::vector<std::string>& texts, const std::string& key,
             double timeout_seconds = 60) {
    if (!wait_for(texts, timeout_seconds))
      return false;
    session_.send_text(key);
    return true;
  }

  // Types a form entry until it shows on its row from the value column, then Enter. The editor
  // drops what was typed before it started, so a lost entry is typed again.
  bool type_entry(int row, const std::string& text) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      session_.send_text(text);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < end) {
        const std::string shown = session_.screen()[static_cast<std::size_t>(row - 1)];
        if (shown.size() >= 31 + text.size() && shown.substr(31, text.size()) == text) {
          session_.send_keys("Enter");
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      for (int i = 0; i < 30; ++i) session_.send_keys("BSpace");
    }
    return false;
  }

  // For a failure: what the program was doing (ended, waiting, stopped) and the screen.
  std::string screen() const {
    return "the program: " + session_.program_state() + "\n" + session_.screen_text();
  }

 private:
  TmuxSession& session_;
  std::string last_;
};

TEST(SurveyOnTerminal, FromTheLauncherToThePrintedReport) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const std::vector<std::string> texts = survey_testing::file_lines(source("survey", "RDQVERB1"));
  const std::vector<std::string> copy = survey_testing::file_lines(source("survey", "RDQCOPY1"));
  const std::vector<std::string> intro =
      survey_testing::file_lines(source("launcher", "INTRO.COP"));
  ASSERT_GE(texts.size(), 149u);
  ASSERT_EQ(copy.size(), 432u);
  ASSERT_GE(intro.size(), 19u);
  const auto raw = [&texts](int k) { return texts[static_cast<std::size_t>(k)]; };
  const auto text = [&raw](int k) { return without_margins(raw(k)); };
  const std::string go_on = text(33);

  phase_fixtures::WorkFolder printer_folder;
  const std::string printed = (printer_folder.path() / "printed.txt").string();
  SessionOptions options;
  options.columns = 80;
  options.rows = 25;
  options.working_directory = RUN_DIR;
  options.env["PRINTER_FILE"] = printed;
  const std::filesystem::path results_folder = printer_folder.path() / "results";
  options.env["SURVEY_RESULTS"] = results_folder.string();
  options.env["LC_ALL"] = "C.UTF-8";  // the reader's name has an accented letter
  TmuxSession session({std::string(RUN_DIR) + "/RDQINTRO"}, options);
  Reader reader(session);

  // The launcher: a machine type (the paced display keeps one pace for every type); the cover;
  // three pages that wait for a key, each saying so; the fourth starts the survey.
  ASSERT_TRUE(reader.press({"Enter Selection"}, "4")) << reader.screen();
  const std::string key_prompt = "Press any key to go on.";
  ASSERT_TRUE(reader.press({std::string(63, '_'), key_prompt}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({without_margins(intro[0]), key_prompt}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({without_margins(intro[9]), key_prompt}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({without_margins(intro[18]), key_prompt}, "x")) << reader.screen();

  // The survey: its first prompt under the last page, the title page, the form.
  ASSERT_TRUE(reader.press({go_on}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({without_margins(copy[0]), without_margins(copy[5])}, "x"))
      << reader.screen();
  ASSERT_TRUE(reader.wait_for({text(0)})) << reader.screen();
  // Typed in UTF-8, kept as the PC's letter, echoed and shown back as the same letter.
  const std::string first_name = "Jos\u00e9";
  const std::vector<std::string> entries = {first_name,  "Halloway", "F",
                                            "Pinecrest", "Dunmore",  "9"};
  for (std::size_t n = 1; n <= entries.size(); ++n) {
    ASSERT_TRUE(reader.type_entry(static_cast<int>(n) + 8, entries[n - 1])) << reader.screen();
  }
  ASSERT_TRUE(reader.press({text(4)}, "X")) << reader.screen();

  // The flash test: two instruction pages, twenty items, the results page.
  ASSERT_TRUE(reader.press({without_margins(copy[22]), go_on}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({go_on}, "x")) << reader.screen();
  for (int n = 1; n <= 20; ++n) {
    ASSERT_TRUE(reader.press({text(8), text(34)}, "x")) << "item " << n << "\n" << reader.screen();
    ASSERT_TRUE(reader.press({raw(10) + console::number_text(static_cast<float>(n)), text(9)}, "1"))
        << "item " << n << "\n"
        << reader.screen();
  }
  // Congratulated or thanked by name, whatever the answers made of the levels.
  ASSERT_TRUE(
      reader.press({", " + first_name + " Halloway" + raw(73), text(74), text(75), go_on}, "x"))
      << reader.screen();

  // The passages: the closing page, get ready, passage 1 read in a second or two.
  ASSERT_TRUE(reader.press({without_margins(copy[136]), go_on}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({text(38), go_on}, "x")) << reader.screen();
  ASSERT_TRUE(reader.wait_for({without_margins(copy[146]), text(57)})) << reader.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  session.send_text("x");
  // Left too soon to have been read: the page says so instead of giving a rate.
  ASSERT_TRUE(reader.press({without_margins(text(58)), go_on}, "x")) << reader.screen();
  const auto answer_questions = [&](int passage) {
    for (int q = 1; q <= 10; ++q) {
      const std::string heading = raw(12) + console::number_text(static_cast<float>(q)) + ":";
      ASSERT_TRUE(reader.press({heading, text(35)}, "1"))
          << "passage " << passage << " question " << q << "\n"
          << reader.screen();
    }
    const std::string results = raw(42) + console::number_text(static_cast<float>(passage));
    ASSERT_TRUE(reader.press({results, text(43), go_on}, "x")) << reader.screen();
  };
  answer_questions(1);

  ASSERT_TRUE(reader.press({without_margins(copy[236]), go_on}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({text(38), go_on}, "x")) << reader.screen();
  ASSERT_TRUE(reader.wait_for({without_margins(copy[239])})) << reader.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  session.send_text("x");
  ASSERT_TRUE(reader.press({without_margins(text(59)), go_on}, "x")) << reader.screen();
  answer_questions(2);

  // Passage 3 through the moving window. The window is made too small for 8 seconds while it
  // runs: the display waits behind the notice and goes on where it stopped, and the time
  // hidden is recorded. Then its rate page, questions and results, which say that the rate is
  // the display's pace.
  ASSERT_TRUE(reader.press({without_margins(text(29)), go_on}, "x")) << reader.screen();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  session.resize(60, 20);
  ASSERT_TRUE(session.wait_for_text("the program needs")) << reader.screen();  // the notice
  std::this_thread::sleep_for(std::chrono::seconds(8));
  session.resize(80, 25);
  ASSERT_TRUE(reader.press({without_margins(text(31)), go_on}, "x", 300)) << reader.screen();
  for (int q = 1; q <= 10; ++q) {
    const std::string heading = raw(12) + console::number_text(static_cast<float>(q)) + ":";
    ASSERT_TRUE(reader.press({heading, text(35)}, "1")) << "question " << q << "\n"
                                                        << reader.screen();
  }
  ASSERT_TRUE(reader.wait_for({raw(42) + " 3", text(151), text(152)})) << reader.screen();
  // Every row is kept by now; the session is complete only once the report is reached.
  const std::optional<KeptFile> before_report = kept_file(results_folder);
  ASSERT_TRUE(before_report);
  EXPECT_EQ(before_report->summary.at("state"), "incomplete");
  EXPECT_EQ(before_report->kinds.at("flash"), 20);
  EXPECT_EQ(before_report->kinds.at("passage"), 3);
  EXPECT_EQ(before_report->kinds.at("question"), 30);
  session.send_text("x");

  // The report: four pages, the last wraps to the first, then the end screen and printing.
  ASSERT_TRUE(reader.wait_for({text(89), text(148)})) << reader.screen();
  EXPECT_EQ(session.screen()[5].substr(8, text(89).size()), text(89));
  session.send_text("+");
  ASSERT_TRUE(reader.wait_for({text(108)})) << reader.screen();  // line 15 tops page 2
  session.send_text("+");
  ASSERT_TRUE(reader.wait_for({text(124)})) << reader.screen();  // passage 3 is on page 3 only
  session.send_text("+");
  ASSERT_TRUE(reader.wait_for({text(140), text(148)})) << reader.screen();
  session.send_text("+");
  ASSERT_TRUE(reader.wait_for({text(89), text(148)})) << reader.screen();
  session.send_text("E");
  // The end screen names the file kept, its whole path broken between its folders.
  ASSERT_TRUE(reader.wait_for({text(141), text(144), "The results are kept in", "Halloway.csv"}))
      << reader.screen();
  const std::vector<std::string> end_screen = session.screen();
  std::string shown_path;
  for (std::size_t row = 19; row < end_screen.size(); ++row)
    shown_path += without_margins(end_screen[row]);
  session.send_text("P");
  ASSERT_TRUE(reader.press({text(145)}, "x")) << reader.screen();

  // "preview" is not on this machine: the survey ends normally there.
  ASSERT_TRUE(session.wait_for_exit(60)) << reader.screen();
  EXPECT_EQ(session.exit_status(), 0);
  const std::vector<std::string> report = survey_testing::file_lines(printed);
  ASSERT_EQ(report.size(), 57u);
  EXPECT_EQ(report[56], "\f");
  EXPECT_EQ(report[0], "     " + texts[89]);
  // A reader in grade 9 is named without "Ms.".
  EXPECT_EQ(report[4], "     " + texts[95] + first_name + " Halloway") << "printed in UTF-8";
  EXPECT_EQ(report[55], "     " + texts[140]);
  EXPECT_EQ(report[19].substr(0, 5 + texts[112].size() + texts[62].size()),
            "     " + texts[112] + texts[62]);

  // The session's file: read back and parsed, a row for each flash item and each question.
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(results_folder))
    kept.push_back(entry);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].filename().string().ends_with("_Jos\u00e9-Halloway.csv")) << kept[0];
  EXPECT_EQ(shown_path, kept[0].string());
  const std::string kept_text = read_whole(kept[0]);
  const auto rows = survey::csv::parse(kept_text);
  ASSERT_TRUE(rows) << kept_text;
  std::map<std::string, int> kinds;
  std::map<std::string, std::string> summary;
  const survey::csv::Row& columns = rows->front();
  const auto column = [&columns](const std::string& name) {
    return phase_fixtures::column_of(columns, name);
  };
  std::vector<survey::csv::Row> passages;
  for (const survey::csv::Row& row : *rows) {
    ASSERT_EQ(row.size(), columns.size());
    ++kinds[row[column("record")]];
    if (row[column("record")] == "summary")
      summary[row[column("field")]] = row[column("value")];
    if (row[column("record")] == "passage")
      passages.push_back(row);
  }
  EXPECT_EQ(kinds["flash"], 20);
  EXPECT_EQ(kinds["question"], 30);
  ASSERT_EQ(kinds["passage"], 3);
  EXPECT_EQ(summary["first_name"], first_name) << "kept in UTF-8";
  EXPECT_EQ(summary["machine_type"], "4");
  EXPECT_EQ(summary["state"], "complete");
  EXPECT_EQ(rows->back()[column("session")], kept[0].stem().string()) << "named in UTF-8 once";
  EXPECT_EQ(passages[2][column("rate_status")], "display pace");
  EXPECT_GE(std::stod(passages[2][column("hidden_ms")]), 7000) << survey::csv::row(passages[2]);
  // The display stopped behind the notice and its time leaves the hidden seconds out, so its
  // rate is still its own pace of about 310 words a minute: going on behind the notice would
  // give about 440 once the hidden time is left out, and stopping without leaving it out about
  // 240.
  const double paced_rate = std::stod(passages[2][column("rate")]);
  EXPECT_GE(paced_rate, 270) << survey::csv::row(passages[2]);
  EXPECT_LE(paced_rate, 350) << survey::csv::row(passages[2]);
  EXPECT_NEAR(std::stod(passages[2][column("reading_ms")]), 139 * 60000 / paced_rate, 2000)
      << survey::csv::row(passages[2]);
  EXPECT_EQ(summary["passage_3_rate_status"], "display pace");
}

// ---- the survey started on its own (no launcher: the moving window runs without delays), with
// its results kept in a folder of the test's

struct SurveyTexts {
  std::vector<std::string> texts = survey_testing::file_lines(source("survey", "RDQVERB1"));
  std::vector<std::string> copy = survey_testing::file_lines(source("survey", "RDQCOPY1"));
  std::string raw(int k) const { return texts[static_cast<std::size_t>(k)]; }
  std::string text(int k) const { return without_margins(raw(k)); }
  std::string copy_line(int n) const { return without_margins(copy[static_cast<std::size_t>(n)]); }
};

std::unique_ptr<TmuxSession> survey_alone(const std::string& results) {
  SessionOptions options;
  options.columns = 80;
  options.rows = 25;
  options.working_directory = RUN_DIR;
  options.env["SURVEY_RESULTS"] = results;
  return std::make_unique<TmuxSession>(std::vector<std::string>{std::string(RUN_DIR) + "/QSTNR1"},
                                       options);
}

// From the loading message through the form to the first page of the flash test.
void fill_the_form(Reader& reader, const SurveyTexts& t) {
  ASSERT_TRUE(reader.press({t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({t.copy_line(0), t.copy_line(5)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.wait_for({t.text(0)})) << reader.screen();
  const std::vector<std::string> entries = {"Ann", "Case", "F", "Hill Road", "Orton", "5"};
  for (std::size_t n = 1; n <= entries.size(); ++n) {
    ASSERT_TRUE(reader.type_entry(static_cast<int>(n) + 8, entries[n - 1])) << reader.screen();
  }
  ASSERT_TRUE(reader.press({t.text(4)}, "X")) << reader.screen();
  ASSERT_TRUE(reader.press({t.copy_line(22), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({t.text(33)}, "x")) << reader.screen();
}

void answer_flash_items(Reader& reader, const SurveyTexts& t, int count) {
  for (int n = 1; n <= count; ++n) {
    ASSERT_TRUE(reader.press({t.text(8), t.text(34)}, "x")) << "item " << n << "\n"
                                                            << reader.screen();
    ASSERT_TRUE(
        reader.press({t.raw(10) + console::number_text(static_cast<float>(n)), t.text(9)}, "1"))
        << "item " << n << "\n"
        << reader.screen();
  }
}

// The process the pane's wrapper runs, found through the system's list of its children.
pid_t program_of(TmuxSession& session) {
  const std::string wrapper = session.pane_format("#{pane_pid}");
  std::ifstream children("/proc/" + wrapper + "/task/" + wrapper + "/children");
  pid_t program = 0;
  children >> program;
  return program;
}

// A session ended after the form and three flash items, by Ctrl-C, SIGTERM, SIGHUP or SIGKILL,
// keeps its file: marked incomplete, with the form and the three items.
TEST(SurveyOnTerminal, ASessionEndedEarlyKeepsWhatItGathered) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const SurveyTexts t;
  struct Ending {
    const char* what;
    int signal_number;  // 0: Ctrl-C typed
  };
  for (const Ending ending : {Ending{"Ctrl-C", 0}, Ending{"SIGTERM", SIGTERM},
                              Ending{"SIGHUP", SIGHUP}, Ending{"SIGKILL", SIGKILL}}) {
    SCOPED_TRACE(ending.what);
    phase_fixtures::WorkFolder folder;
    const std::filesystem::path results = folder.path() / "results";
    const std::unique_ptr<TmuxSession> session = survey_alone(results.string());
    Reader reader(*session);
    fill_the_form(reader, t);
    answer_flash_items(reader, t, 3);
    // The third item's row is kept once it is answered.
    ASSERT_TRUE(testing_tmux::wait_until([&] {
      const std::optional<KeptFile> kept = kept_file(results);
      return kept && kept->kinds.count("flash") == 1 && kept->kinds.at("flash") == 3;
    })) << reader.screen();
    if (ending.signal_number == 0) {
      session->send_keys("C-c");
    } else if (ending.signal_number == SIGKILL) {
      const pid_t program = program_of(*session);
      ASSERT_GT(program, 0);
      ::kill(program, SIGKILL);
    } else {
      session->send_signal(ending.signal_number);
    }
    ASSERT_TRUE(session->wait_for_exit(30)) << reader.screen();
    EXPECT_EQ(session->exit_status(),
              128 + (ending.signal_number == 0 ? SIGINT : ending.signal_number));
    const std::optional<KeptFile> kept = kept_file(results);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->summary.at("state"), "incomplete");
    EXPECT_EQ(kept->summary.at("first_name"), "Ann");
    EXPECT_EQ(kept->kinds.at("flash"), 3);
    EXPECT_EQ(kept->kinds.count("question"), 0u);
  }
}

// The rest of a session from the flash test's first page to the end screen, answering "1"
// everywhere; the passages are left too soon and the moving window runs without delays.
void walk_to_the_end_screen(TmuxSession& session, Reader& reader, const SurveyTexts& t) {
  answer_flash_items(reader, t, 20);
  ASSERT_TRUE(reader.press({t.text(74), t.text(75), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({t.copy_line(136), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({t.text(38), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.wait_for({t.copy_line(146), t.text(57)})) << reader.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  session.send_text("x");
  ASSERT_TRUE(reader.press({t.text(58), t.text(33)}, "x")) << reader.screen();
  const auto answer_questions = [&](int passage) {
    for (int q = 1; q <= 10; ++q) {
      const std::string heading = t.raw(12) + console::number_text(static_cast<float>(q)) + ":";
      ASSERT_TRUE(reader.press({heading, t.text(35)}, "1"))
          << "passage " << passage << " question " << q << "\n"
          << reader.screen();
    }
    const std::string results = t.raw(42) + console::number_text(static_cast<float>(passage));
    ASSERT_TRUE(reader.press({results, t.text(43), t.text(33)}, "x")) << reader.screen();
  };
  answer_questions(1);
  ASSERT_TRUE(reader.press({t.copy_line(236), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({t.text(38), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.wait_for({t.copy_line(239)})) << reader.screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  session.send_text("x");
  ASSERT_TRUE(reader.press({t.text(59), t.text(33)}, "x")) << reader.screen();
  answer_questions(2);
  ASSERT_TRUE(reader.press({t.text(29), t.text(33)}, "x")) << reader.screen();
  ASSERT_TRUE(reader.press({t.text(63), t.text(33)}, "x")) << reader.screen();
  answer_questions(3);
  ASSERT_TRUE(reader.press({t.text(89), t.text(148)}, "E")) << reader.screen();
}

// The end screen's note under its prompts, as the one text it was wrapped from.
std::string end_screen_note(TmuxSession& session) {
  const std::vector<std::string> end_screen = session.screen();
  std::string note;
  for (std::size_t row = 19; row < end_screen.size(); ++row) {
    const std::string line = without_margins(end_screen[row]);
    note += (note.empty() || line.empty() || note.back() == '/' ? "" : " ") + line;
  }
  return note;
}

// The rows of the terminal joined again where it broke a long line.
std::string unbroken_screen(TmuxSession& session) {
  std::string text;
  for (const std::string& row : session.screen()) text += survey_testing::trimmed(row);
  return text;
}

// A folder of results where a file stands, under a long name: the results cannot be kept.
struct BlockedResults {
  phase_fixtures::WorkFolder folder;
  std::string wanted = (folder.path() / "blocker" / "a-long-folder-name-for-results").string();
  BlockedResults() { std::ofstream(folder.path() / "blocker") << "a file where the folder goes"; }
  std::string message() const { return "create folder " + wanted + ": " + std::strerror(ENOTDIR); }
};

// A whole session whose results cannot be kept: the end screen gives the whole reason, and
// the survey, once the terminal is restored, says so on standard error and ends with status 1.
TEST(SurveyOnTerminal, ResultsNotKeptAreSaidAtTheEndAndOnStandardError) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const SurveyTexts t;
  const BlockedResults blocked;
  const std::unique_ptr<TmuxSession> session = survey_alone(blocked.wanted);
  Reader reader(*session);
  fill_the_form(reader, t);
  walk_to_the_end_screen(*session, reader, t);

  const std::string not_kept = "The results could not be kept; the report still prints.";
  ASSERT_TRUE(reader.wait_for({t.text(141), not_kept})) << reader.screen();
  // The reason comes after that line, in the same update.
  EXPECT_TRUE(testing_tmux::wait_until([&] {
    return end_screen_note(*session).ends_with(blocked.message());
  })) << reader.screen();
  session->send_keys("Enter");
  ASSERT_TRUE(session->wait_for_exit(30)) << reader.screen();
  EXPECT_EQ(session->exit_status(), 1);
  EXPECT_NE(unbroken_screen(*session).find("QSTNR1: " + blocked.message()), std::string::npos)
      << session->screen_text();
}

// The same where "preview" is installed beside the survey: the line goes to standard error on
// the shell's screen before "preview" starts, which then ends the run with its own status.
TEST(SurveyOnTerminal, ResultsNotKeptAreSaidBeforePreviewStarts) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const SurveyTexts t;
  const BlockedResults blocked;
  // An installed tree of the survey's own: the program and its data, and a "preview" in the
  // folder where it looks for outside programs.
  phase_fixtures::WorkFolder tree;
  const std::filesystem::path programs = tree.path() / "bin";
  std::filesystem::create_directories(programs);
  for (const char* name : {"QSTNR1", "RDQVERB1", "RDQCOPY1"})
    std::filesystem::copy(std::filesystem::path(RUN_DIR) / name, programs / name);
  const std::filesystem::path helpers = console::installed_helper_folder_for(programs.string());
  std::filesystem::create_directories(helpers);
  std::ofstream(helpers / "preview") << "#!/bin/sh\necho 'preview has started'\nexit 3\n";
  std::filesystem::permissions(helpers / "preview", std::filesystem::perms::owner_all);

  SessionOptions options;
  options.columns = 80;
  options.rows = 25;
  options.working_directory = programs.string();
  options.env["SURVEY_RESULTS"] = blocked.wanted;
  TmuxSession session({(programs / "QSTNR1").string()}, options);
  Reader reader(session);
  fill_the_form(reader, t);
  walk_to_the_end_screen(session, reader, t);
  ASSERT_TRUE(reader.wait_for({t.text(141), "could not be kept"})) << reader.screen();
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_exit(30)) << reader.screen();
  EXPECT_EQ(session.exit_status(), 3) << "the status of preview, which took the survey's place";
  const std::string after = unbroken_screen(session);
  const std::size_t said = after.find("QSTNR1: " + blocked.message());
  ASSERT_NE(said, std::string::npos) << session.screen_text();
  EXPECT_NE(after.find("preview has started", said), std::string::npos) << session.screen_text();
}

}  // namespace
