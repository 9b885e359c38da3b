// The command line of the interactive programs: --help and --version answer on standard output
// with status 0 and without a terminal; anything else is refused on standard error, status 2.
#include "console/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/data_folder.h"
#include "console/testing/program_table.h"
#include "console/testing/work_folder.h"

namespace console {
namespace {

// Checks how a program's arguments become a status and two texts, first by calling
// answer_arguments with string streams, then by running the built programs through the shell. An
// empty status lets the program go on to run, 0 is an answer, 2 a refusal, and a program's own
// word brings its own status. Most cases look at the status and both streams together, so text
// sent to the wrong stream fails as well. The in-process tests use made-up program descriptions,
// while the last test needs the real programs in RUN_DIR.
constexpr ProgramAbout about{"zarno", "A test program.", "6 zarno"};

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string errors;
};

Answer answer(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream errors;
  Answer result;
  result.status = answer_arguments(arguments, about, out, errors);
  result.out = out.str();
  result.errors = errors.str();
  return result;
}

// Builds the whole refusal, to be compared for equality, so that an extra line fails too. The name
// and the options are those of `about`; a program with a word of its own has a different usage
// line.
std::string refusal_of(const std::string& reason) {
  return "zarno: " + reason +
         "\nUsage: zarno [--help | --version]\nTry 'zarno --help' for more information.\n";
}

// This and the version text below are only beginnings, which the cases look for at position 0 of
// the output.
const std::string help_start = "Usage: zarno [--help | --version]\nA test program.\n";
const std::string version_start =
    "zarno (" + std::string(project_name()) + ") " + std::string(project_version()) + "\n";

// The words are read in order, as getopt reads them: the first that answers wins, "--" ends the
// options, and any operand is a wrong word.
TEST(CommandLine, EachWayOfAskingGetsItsAnswer) {
  enum class Expect { run, help, version, refused };
  // Letters joined in one word are taken in turn: -hV answers with help at the h, and -xh is
  // refused at the x before the h is seen. After a first "--" even a second one is an operand. The
  // escape byte must come back as the four visible characters \x1b, so that a refusal does not
  // send a control sequence to the terminal.
  const struct {
    std::vector<std::string> arguments;
    Expect expect;
    std::string reason = {};
  } cases[] = {
      {{}, Expect::run},
      {{"--"}, Expect::run},
      {{"--help"}, Expect::help},
      {{"-h"}, Expect::help},
      {{"--", "-h"}, Expect::refused, "extra operand '-h'"},
      {{"--help", "--bogus"}, Expect::help},
      {{"--help", "--version"}, Expect::help},
      {{"-hV"}, Expect::help},
      {{"--version"}, Expect::version},
      {{"-V"}, Expect::version},
      {{"-Vh"}, Expect::version},
      {{"--", "--version"}, Expect::refused, "extra operand '--version'"},
      {{"--bogus", "--help"}, Expect::refused, "unrecognised option '--bogus'"},
      {{"--HELP"}, Expect::refused, "unrecognised option '--HELP'"},
      {{"--hel"}, Expect::refused, "unrecognised option '--hel'"},
      {{"-x"}, Expect::refused, "invalid option -- 'x'"},
      {{"-v"}, Expect::refused, "invalid option -- 'v'"},
      {{"-xh"}, Expect::refused, "invalid option -- 'x'"},
      {{"scores.dat"}, Expect::refused, "extra operand 'scores.dat'"},
      {{"-"}, Expect::refused, "extra operand '-'"},
      {{""}, Expect::refused, "extra operand ''"},
      {{"--", "--"}, Expect::refused, "extra operand '--'"},
      {{"\x1b[2J"}, Expect::refused, "extra operand '\\x1b[2J'"},
      {{"-\x1b"}, Expect::refused, "invalid option -- '\\x1b'"},
  };
  for (const auto& c : cases) {
    std::string words;
    // The brackets make the words countable in a failure's trace: no words give an empty trace,
    // one empty word gives [].
    for (const std::string& word : c.arguments) words += "[" + word + "]";
    SCOPED_TRACE(words);
    const Answer result = answer(c.arguments);
    switch (c.expect) {
      case Expect::run:
        EXPECT_FALSE(result.status);
        EXPECT_EQ(result.out + result.errors, "");
        break;
      case Expect::help:
        EXPECT_EQ(result.status, 0);
        // Searching backwards from position 0 can match only there, so this tests how the text
        // begins.
        EXPECT_EQ(result.out.rfind(help_start, 0), 0u) << result.out;
        EXPECT_EQ(result.errors, "");
        break;
      case Expect::version:
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.rfind(version_start, 0), 0u) << result.out;
        EXPECT_EQ(result.errors, "");
        break;
      case Expect::refused:
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.errors, refusal_of(c.reason));
        break;
    }
  }
}

// Reads the whole file without translating line ends. A file that cannot be opened gives an empty
// string, so callers notice it through their own checks on the contents.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty line: "a\nb\n" gives two lines, which lets the tests count the
// lines of an answer.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CommandLine, HelpNamesTheOptionsAndTheManualPage) {
  const std::string help = answer({"--help"}).out;
  EXPECT_NE(help.find("  -h, --help "), std::string::npos) << help;
  EXPECT_NE(help.find("  -V, --version "), std::string::npos) << help;
  EXPECT_NE(help.find("man 6 zarno"), std::string::npos) << help;
}

// The copyright is the one the LICENSE file shipped beside the programs states.
TEST(CommandLine, VersionGivesTheProjectTheCopyrightAndTheLicence) {
  const std::vector<std::string> lines = lines_of(answer({"--version"}).out);
  // An assertion that stops the test, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0] + "\n", version_start);
  EXPECT_FALSE(project_version().empty());
  const std::vector<std::string> licence =
      lines_of(file_text(std::string(SOURCE_DIR) + "/LICENSE"));
  ASSERT_GE(licence.size(), 3u);
  EXPECT_EQ(lines[1], licence[2]);
  // The licence is named by the first word of the LICENSE file: a first line "ABC License" would
  // require a last line beginning "Licence ABC".
  EXPECT_EQ(lines[2].rfind("Licence " + licence[0].substr(0, licence[0].find(' ')), 0), 0u)
      << lines[2];
}

// A word of the program's own is answered like --help, with the status its answer gives, and
// listed in the usage line and the help.
int answer_table(std::ostream& out, std::ostream& errors) {
  out << "a,b\r\n";
  errors << "one file left out\n";
  // Differs from the 0 of help and the 2 of a refusal, so the test can tell that the command's own
  // status was passed on.
  return 3;
}
constexpr ProgramCommand table_command[] = {{"--results", "write the table and end", answer_table}};
constexpr ProgramAbout with_command{"QSTNR1", "A survey.", "6 QSTNR1", table_command};

TEST(CommandLine, AProgramsOwnWordIsAnsweredLikeHelp) {
  const auto answer_with_command = [](const std::vector<std::string>& arguments) {
    std::ostringstream out, errors;
    Answer result;
    result.status = answer_arguments(arguments, with_command, out, errors);
    result.out = out.str();
    result.errors = errors.str();
    return result;
  };
  // The first element spells out its type because the bare brace lists after it have none from
  // which the loop could deduce one.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--results"}, {"--results", "--help"}, {"--", "--results"}}) {
    const Answer table = answer_with_command(words);
    // After "--" the program's own word is an operand like any other, so it must be refused and
    // not run.
    if (words.front() == "--") {
      EXPECT_EQ(table.status, 2);
      continue;
    }
    EXPECT_EQ(table.status, 3);
    EXPECT_EQ(table.out, "a,b\r\n");
    EXPECT_EQ(table.errors, "one file left out\n");
  }

  const Answer help = answer_with_command({"--help"});
  EXPECT_EQ(help.out.rfind("Usage: QSTNR1 [--help | --version | --results]\n", 0), 0u);
  EXPECT_NE(help.out.find("\n  -V, --version  show the version and end\n"
                          "      --results  write the table and end\n"),
            std::string::npos)
      << help.out;
  // One letter short of the program's own word: beginnings of a word are not accepted as the word.
  const Answer refused = answer_with_command({"--result"});
  EXPECT_EQ(refused.errors,
            "QSTNR1: unrecognised option '--result'\n"
            "Usage: QSTNR1 [--help | --version | --results]\n"
            "Try 'QSTNR1 --help' for more information.\n");
  EXPECT_EQ(answer({"--results"}).status, 2) << "a word of another program's own";
}

// A word that stands for a setting: its value is checked, and the setting made only when the
// program is to run (the last value given counts); a missing or refused value is a wrong use.
bool takes_digits(std::string_view value) {
  return !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
}
constexpr const char* seed_setting = "CONSOLE_TEST_SEED";
constexpr ProgramSetting seed_word[] = {
    {"--seed", "N", "play the game of seed N", seed_setting, takes_digits, "digits"}};
constexpr ProgramAbout with_setting{"zarno", "A game.", "6 zarno", {}, seed_word};

TEST(CommandLine, AWordForASettingMakesTheSettingForTheRun) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<int> status;  // none: the program runs
    const char* setting;        // the setting then, or nullptr for none
    const char* refusal = "";
  } cases[] = {
      {{"--seed", "42"}, std::nullopt, "42"},
      {{"--seed=7"}, std::nullopt, "7"},
      {{"--seed", "1", "--seed", "2"}, std::nullopt, "2"},
      {{"--seed", "42", "--help"}, 0, nullptr},
      {{"--seed"}, 2, nullptr, "option needs a value: '--seed'"},
      {{"--seed", "x1"}, 2, nullptr, "--seed takes digits, not 'x1'"},
      {{"--seed="}, 2, nullptr, "--seed takes digits, not ''"},
      {{"--", "--seed", "3"}, 2, nullptr, "extra operand '--seed'"},
      {{"--seeds", "3"}, 2, nullptr, "unrecognised option '--seeds'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ::unsetenv(seed_setting);
    std::ostringstream out, errors;
    EXPECT_EQ(answer_arguments(c.arguments, with_setting, out, errors), c.status);
    const char* made = std::getenv(seed_setting);
    EXPECT_EQ(made == nullptr ? std::string("(none)") : std::string(made),
              c.setting == nullptr ? std::string("(none)") : std::string(c.setting));
    if (*c.refusal != '\0') {
      EXPECT_EQ(errors.str(), "zarno: " + std::string(c.refusal) +
                                  "\nUsage: zarno [--help | --version] [--seed N]\n"
                                  "Try 'zarno --help' for more information.\n");
    }
  }
  ::unsetenv(seed_setting);
  std::ostringstream out, errors;
  answer_arguments({"--help"}, with_setting, out, errors);
  EXPECT_EQ(out.str().rfind("Usage: zarno [--help | --version] [--seed N]\n", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("\n      --seed N   play the game of seed N\n"), std::string::npos)
      << out.str();
}

// The built programs, run with standard input and output that are no terminal: the answers
// need none.
struct ProcessResult {
  // Stays -1 when the command could not be started or did not exit normally, a value that no exit
  // status can equal.
  int status = -1;
  std::string out;
  std::string errors;
};

ProcessResult run_program(const std::string& command) {
  ProcessResult result;
  // Named by the process: ctest runs each test in a process of its own, at the same time.
  const std::string errors_file =
      ::testing::TempDir() + "command_line_errors." + std::to_string(::getpid()) + ".txt";
  std::FILE* pipe = ::popen((command + " </dev/null 2>" + errors_file).c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[512];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
    result.out.append(buffer, count);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.errors = file_text(errors_file);
  return result;
}

// The words a program takes beyond --help and --version, in its usage line, from the lines of
// its help that list them: a word that answers goes with --help and --version, a word that takes
// a value ("      --seed N   ...") stands on its own after them.
std::string usage_options(const std::string& help) {
  std::string answers = "[--help | --version";
  std::string settings;
  for (const std::string& line : lines_of(help)) {
    if (line.rfind("      --", 0) != 0)
      continue;
    std::istringstream words(line);
    std::string word, value;
    words >> word >> value;
    const bool takes_value = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
      return c >= 'A' && c <= 'Z';
    });
    if (takes_value)
      settings += " [" + word + " " + value + "]";
    else
      answers += " | " + word;
  }
  return answers + "]" + settings;
}

// Help is read in a terminal of 80 columns: no line wraps there, but the line that is the data
// folder, which stands alone and whole however deep the folder lies.
void expect_help_fits_eighty_columns(const std::string& help) {
  const std::vector<std::string> lines = lines_of(help);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const bool folder_line = n > 0 && lines[n - 1].starts_with("the programs") &&
                             line.starts_with("  /") && line.find(' ', 2) == std::string::npos;
    if (!folder_line) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
}

TEST(CommandLine, ProgramsAnswerWithoutATerminal) {
  const std::vector<testing_support::ProgramEntry> programs =
      testing_support::programs_of_section("games");
  ASSERT_FALSE(programs.empty()) << "the table of programs is not read";
  for (const testing_support::ProgramEntry& entry : programs) {
    const std::string& name = entry.program;
    SCOPED_TRACE(name);
    const std::string program = std::string(RUN_DIR) + "/" + name;
    const ProcessResult help = run_program(program + " -h");
    const std::string usage = "Usage: " + name + " " + usage_options(help.out) + "\n";
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    expect_help_fits_eighty_columns(help.out);
    EXPECT_EQ(help.errors, "");

    const ProcessResult version = run_program(program + " -V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(lines_of(version.out).size(), 3u) << version.out;
    EXPECT_EQ(version.out.rfind(name + " (" + std::string(project_name()) + ") " +
                                    std::string(project_version()) + "\n",
                                0),
              0u)
        << version.out;

    const ProcessResult refused = run_program(program + " --bogus");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.errors, name + ": unrecognised option '--bogus'\n" + usage + "Try '" + name +
                                  " --help' for more information.\n");

    // Without arguments (or with the end of options alone) the program wants a terminal, which
    // it does not have here, and says so under its own name.
    for (const char* arguments : {"", " --"}) {
      const ProcessResult plain = run_program(program + arguments);
      EXPECT_EQ(plain.status, 1) << arguments;
      EXPECT_EQ(plain.errors, name + ": standard input and output must be a terminal\n");
    }
  }
}

// Every program's answers, as its users get them: help within 80 columns, and an answer that
// cannot be written (a full disk) said on standard error with the system's reason and the
// program's failure status, never a success or a silent failure.
TEST(CommandLine, EveryProgramsAnswersFitAndAFailedWriteIsSaid) {
  const std::vector<testing_support::ProgramEntry> programs = testing_support::program_table();
  ASSERT_FALSE(programs.empty()) << "the table of programs is not read";
  for (const testing_support::ProgramEntry& entry : programs) {
    // Every program takes --help; the interactive ones, over the console, their version too.
    std::vector<std::string> asked = {"--help"};
    if (entry.section == "games")
      asked.insert(asked.end(), {"-h", "--version", "-V"});
    else
      asked.push_back("-q --help");
    for (const std::string& words : asked) {
      SCOPED_TRACE(entry.program + " " + words);
      const std::string command = std::string(RUN_DIR) + "/" + entry.program + " " + words;
      const ProcessResult answer = run_program(command);
      EXPECT_EQ(answer.status, 0) << answer.errors;
      EXPECT_NE(answer.out, "");
      expect_help_fits_eighty_columns(answer.out);

      const ProcessResult full = run_program(command + " >/dev/full");
      EXPECT_EQ(full.status, 1);
      EXPECT_EQ(full.errors, entry.program + ": write error: No space left on device\n");
    }
  }
}

// A checkout or an installed tree in a deep folder: the help names the data folder whole on its
// own line, and every other line still fits.
TEST(CommandLine, HelpFromADeepFolderKeepsTheDataFolderWhole) {
  testing_support::WorkFolder folder("help");
  const std::filesystem::path deep =
      folder.path() / "a-folder-whose-name-is-long" / "and-another-one-below-it" / "tree";
  std::filesystem::create_directories(deep / "bin");
  std::filesystem::create_directories(deep / "share" / project_name());
  const std::string game = testing_support::programs_of_section("games").at(0).program;
  std::filesystem::copy_file(std::string(RUN_DIR) + "/" + game, deep / "bin" / game);
  const ProcessResult help = run_program((deep / "bin" / game).string() + " --help");
  ASSERT_EQ(help.status, 0) << help.errors;
  const std::string folder_line = "  " + (deep / "share" / project_name()).string();
  ASSERT_GT(folder_line.size(), 80u);
  bool named = false;
  for (const std::string& line : lines_of(help.out)) named = named || line == folder_line;
  EXPECT_TRUE(named) << help.out;
  expect_help_fits_eighty_columns(help.out);
}

}  // namespace
}  // namespace console
