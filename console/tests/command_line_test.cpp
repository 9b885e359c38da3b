// The command line of the interactive programs: --help and --version answer on standard output
// with status 0 and without a terminal; anything else is refused on standard error, status 2.
#include "console/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/data_folder.h"

namespace console {
namespace {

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

TEST(CommandLine, NoArgumentsRunTheProgram) {
  const Answer result = answer({});
  EXPECT_FALSE(result.status);
  EXPECT_EQ(result.out + result.errors, "");
}

TEST(CommandLine, HelpGoesToStandardOutput) {
  const Answer result = answer({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("Usage: zarno [--help | --version]\nA test program.\n", 0), 0u)
      << result.out;
  EXPECT_NE(result.out.find("man 6 zarno"), std::string::npos) << result.out;
  EXPECT_EQ(result.errors, "");
}

TEST(CommandLine, VersionComesFromTheProject) {
  const Answer result = answer({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "zarno (" + std::string(project_name()) + ") " + std::string(project_version()) + "\n");
  EXPECT_FALSE(project_version().empty());
  EXPECT_EQ(result.errors, "");
}

TEST(CommandLine, AnythingElseIsRefusedWithAUsageLine) {
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"-h"}, "unknown argument \"-h\""},
      {{"--HELP"}, "unknown argument \"--HELP\""},
      {{"--"}, "unknown argument \"--\""},
      {{""}, "unknown argument \"\""},
      {{"scores.dat"}, "unknown argument \"scores.dat\""},
      {{"--help", "extra"}, "unknown argument \"extra\""},
      {{"--version", "--help"}, "one option at a time"},
      {{"--help", "--help"}, "one option at a time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const Answer result = answer(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.errors,
              "zarno: " + std::string(c.reason) + "\nUsage: zarno [--help | --version]\n");
  }
}

// A word of the program's own is answered like --help, with the status its answer gives, and
// listed in the usage line and the help.
int answer_table(std::ostream& out, std::ostream& errors) {
  out << "a,b\r\n";
  errors << "one file left out\n";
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
  const Answer table = answer_with_command({"--results"});
  EXPECT_EQ(table.status, 3);
  EXPECT_EQ(table.out, "a,b\r\n");
  EXPECT_EQ(table.errors, "one file left out\n");

  const Answer help = answer_with_command({"--help"});
  EXPECT_EQ(help.out.rfind("Usage: QSTNR1 [--help | --version | --results]\n", 0), 0u);
  EXPECT_NE(help.out.find("\n  --version  show the version and end\n"
                          "  --results  write the table and end\n"),
            std::string::npos)
      << help.out;

  const Answer twice = answer_with_command({"--results", "--results"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.errors,
            "QSTNR1: one option at a time\nUsage: QSTNR1 [--help | --version | --results]\n");
  EXPECT_EQ(answer({"--results"}).status, 2) << "a word of another program's own";
}

// The built programs, run with standard input and output that are no terminal: the answers
// need none.
struct ProcessResult {
  int status = -1;
  std::string out;
};

ProcessResult run_program(const std::string& command) {
  ProcessResult result;
  std::FILE* pipe = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[512];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
    result.out.append(buffer, count);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(CommandLine, ProgramsAnswerWithoutATerminal) {
  const std::pair<std::string, std::string> programs[] = {
      {"zarno", "[--help | --version]"},
      {"RDQINTRO", "[--help | --version]"},
      {"QSTNR1", "[--help | --version | --results]"}};
  for (const auto& [name, options] : programs) {
    SCOPED_TRACE(name);
    const std::string usage = "Usage: " + name + " " + options + "\n";
    const std::string program = std::string(RUN_DIR) + "/" + name;
    const ProcessResult help = run_program(program + " --help");
    EXPECT_EQ(help.status, 0) << help.out;
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    const ProcessResult version = run_program(program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " (" + std::string(project_name()) + ") " +
                               std::string(project_version()) + "\n");
    const ProcessResult refused = run_program(program + " --bogus");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, name + ": unknown argument \"--bogus\"\n" + usage);
    // Without arguments the program wants a terminal, which it does not have here.
    const ProcessResult plain = run_program(program);
    EXPECT_EQ(plain.status, 1) << plain.out;
  }
}

}  // namespace
}  // namespace console
