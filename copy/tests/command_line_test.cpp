// The command line of dupl: usage errors, option letters and the place of -i.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "copy/options.h"
#include "copy/tests/dupl_runner.h"

namespace copy {

namespace {

// Compared whole on a usage error but only as a prefix for --help, which goes on after these four
// lines.
const std::string usage_text = crlf_lines({
    "Usage: dupl! [-diq] file,file,... target",
    "With multiple sources, target must be directory",
    "DUPL Version 2.3",
    "Written afresh for the studio disk by its own small team",
});

// Two sources and a target folder; nothing may reach the folder or ONE.TXT on a usage error.
class CommandLineFolder {
 public:
  CommandLineFolder() {
    folder.write("A.TXT", "first");
    folder.write("B.TXT", "second");
    folder.make_folder("OUT");
  }
  RunResult run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    return run_dupl(arguments, {folder.root(), input, {}});
  }
  TempFolder folder;
};

TEST(Help, ListsTheUsageLinesThenOptionsDrivesAndReturnCodes) {
  // The second command line puts --help last, after an option and a file name: it must still win,
  // end with 0 and copy nothing.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-q", "A.TXT", "--help"}}) {
    CommandLineFolder setup;
    RunResult result = setup.run(arguments);
    EXPECT_EQ(result.exit_code, 0) << words_of(arguments);
    ASSERT_TRUE(result.output.starts_with(usage_text)) << result.output;
    for (const OptionLetter& option : option_letters) {
      // The line breaks at both ends make the search match a whole line, so a meaning that is cut
      // short, or has more text after it, does not pass.
      const std::string line =
          std::string("\r\n  -") + option.letter + "      " + std::string(option.meaning) + "\r\n";
      EXPECT_NE(result.output.find(line), std::string::npos) << line;
    }
    // The two spaces on each side of a digit ask for a return code standing in a column of its
    // own; a digit inside a word or a number does not count.
    for (const char* part : {"DUPL_DRIVE_X", "  0  ", "  1  ", "  2  ", "  3  "}) {
      EXPECT_NE(result.output.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(setup.folder.names_in("OUT").empty());
  }
}

// The manual page's source: its synopsis letters, and each entry of its options section as
// the option's words and the text that follows them.
struct ManualOptions {
  std::string synopsis_letters;
  std::map<std::string, std::string> entries;
};

// Reads the page line by line and keeps its place in three variables: the section, whether the
// next line is an option's heading, and the entry now collecting text. Inside an entry, lines that
// start with a dot are skipped and the others are joined with single spaces.
ManualOptions read_manual_options() {
  std::ifstream page(std::string(SOURCE_DIR) + "/man/dupl.1");
  ManualOptions manual;
  std::string line;
  std::string section;
  // Null while no entry is open. The pointer stays good as more entries are added, because
  // inserting into a std::map does not move the elements already there.
  std::string* entry = nullptr;
  bool option_line_next = false;
  while (std::getline(page, line)) {
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      // Without this, the text of the section after OPTIONS would be added to the last option's
      // entry.
      entry = nullptr;
    } else if (section == "SYNOPSIS" && line.starts_with(".RB [ \\-") &&
               manual.synopsis_letters.empty()) {
      // The prefix is 8 characters long, so the letters start at index 8 and run to the next
      // space: ".RB [ \-diq ]" gives "diq". The emptiness test above lets only the first such line
      // count.
      manual.synopsis_letters = line.substr(8, line.find(' ', 8) - 8);
    } else if (section == "OPTIONS" && line == ".TP") {
      option_line_next = true;
    } else if (section == "OPTIONS" && option_line_next) {
      option_line_next = false;
      // The lookup creates the entry at once, so an option that has a heading but no text still
      // takes part in the comparison of names.
      entry = &manual.entries[line];
    } else if (entry != nullptr && !line.starts_with(".")) {
      *entry += (entry->empty() ? "" : " ") + line;
    }
  }
  return manual;
}

// The option table is the reference: the synopsis must show its letters in the table's order, and
// the options section must have one entry for each letter, plus --help, and no more.
TEST(ManualPage, ListsTheOptionsOfTheTableAndNoOthers) {
  ManualOptions manual = read_manual_options();
  std::string letters;
  std::set<std::string> expected_entries = {".B \\-\\-help"};
  for (const OptionLetter& option : option_letters) {
    letters += option.letter;
    const std::string entry = std::string(".B \\-") + option.letter;
    expected_entries.insert(entry);
    std::string meaning(option.meaning);
    // The page starts each entry with a capital letter, so the table's meaning is raised to match.
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
    // The manual's text may say more than the table but must begin with the table's words. Looking
    // up an option the page lacks gives an empty text, so the lack is reported here.
    EXPECT_TRUE(manual.entries[entry].starts_with(meaning))
        << entry << ": " << manual.entries[entry];
  }
  EXPECT_EQ(manual.synopsis_letters, letters);
  std::set<std::string> manual_entries;
  for (const auto& [entry, text] : manual.entries) manual_entries.insert(entry);
  EXPECT_EQ(manual_entries, expected_entries);
}

struct UsageCase {
  const char* what;
  std::vector<std::string> arguments;
};

// GoogleTest finds this overload by the argument's type and prints the case's own words in a
// failure message instead of its raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.what;
}

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, WriteTheFourLinesEndWithOneAndCopyNothing) {
  CommandLineFolder setup;
  // The input names a file that exists, so a case with -i fails because of its arguments and not
  // because its list is empty.
  RunResult result = setup.run(GetParam().arguments, "A.TXT\n");
  EXPECT_EQ(result.output, usage_text);
  EXPECT_EQ(result.exit_code, 1);
  // Exact output already rules out progress lines; these checks look at the disk itself. A.TXT
  // must survive too, since some cases pass -d.
  EXPECT_TRUE(setup.folder.names_in("OUT").empty());
  EXPECT_FALSE(setup.folder.exists("ONE.TXT"));
  EXPECT_TRUE(setup.folder.exists("A.TXT"));
}

// With -i the sources come from the input, which leaves room for a single positional word, the
// target; a second one is an error in either order. Several sources, by wildcard or by list, need
// a folder as target, and ONE.TXT is not one.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(UsageCase{"no words", {}}, UsageCase{"options only", {"-dq"}},
                      UsageCase{"a lone dash", {"-"}},
                      UsageCase{"unknown letter", {"-x", "A.TXT", "OUT"}},
                      UsageCase{"unknown letter after good ones", {"-qz", "A.TXT", "OUT"}},
                      UsageCase{"unknown letter last, after both positions",
                                {"-d", "A.TXT", "OUT", "-x"}},
                      UsageCase{"third positional word", {"A.TXT", "OUT", "EXTRA"}},
                      UsageCase{"-i after both positions", {"A.TXT", "OUT", "-i"}},
                      UsageCase{"-i then two positional words", {"-i", "OUT", "EXTRA"}},
                      UsageCase{"wildcard onto one file", {"*.TXT", "ONE.TXT"}},
                      UsageCase{"question mark onto one file", {"?.TXT", "ONE.TXT"}},
                      UsageCase{"list onto one file", {"A.TXT,B.TXT", "ONE.TXT"}},
                      UsageCase{"list-mode target with a wildcard", {"*.TXT", "-i"}}),
    [](const auto& case_info) {
      // GoogleTest accepts only letters, digits and underscores in a case name, so "-i after both
      // positions" becomes "_i_after_both_positions". Two descriptions that differ only in
      // punctuation would collide, and names must be unique.
      std::string name;
      for (char c : std::string(case_info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

struct OptionCase {
  std::vector<std::string> arguments;
  bool quiet;
  bool delete_after;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << words_of(c.arguments);
}

class OptionLetters : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionLetters, TakeEffectInAnyCaseAndPlace) {
  const OptionCase& c = GetParam();
  CommandLineFolder setup;
  RunResult result = setup.run(c.arguments);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(setup.folder.read("OUT/A.TXT"), "first");
  // The source must be gone exactly when -d was given, in whichever case the letter was typed.
  EXPECT_EQ(setup.folder.exists("A.TXT"), !c.delete_after);
  std::string progress = "Copying A.TXT --> OUT\\A.TXT ... 5 bytes\r\n";
  std::string deletion = c.delete_after ? "A.TXT deleted\r\n" : "";
  // Quiet drops the deletion line as well as the progress line, so these successful runs print
  // nothing at all.
  EXPECT_EQ(result.output, c.quiet ? "" : progress + deletion);
}

// Options may stand before, between or after the two names, singly or joined. The last case shows
// that a lone dash is passed over when names are present; by itself it leaves no names and is a
// usage error.
INSTANTIATE_TEST_SUITE_P(Cases, OptionLetters,
                         ::testing::Values(OptionCase{{"A.TXT", "OUT"}, false, false},
                                           OptionCase{{"-q", "A.TXT", "OUT"}, true, false},
                                           OptionCase{{"A.TXT", "OUT", "-q"}, true, false},
                                           OptionCase{{"A.TXT", "-Q", "OUT"}, true, false},
                                           OptionCase{{"-D", "A.TXT", "OUT"}, false, true},
                                           OptionCase{{"-qD", "A.TXT", "OUT"}, true, true},
                                           OptionCase{{"A.TXT", "-d", "OUT", "-Q"}, true, true},
                                           OptionCase{{"-", "A.TXT", "OUT", "-dq"}, true, true}),
                         [](const auto& case_info) {
                           return "case" + std::to_string(case_info.index);
                         });

struct ListPlaceCase {
  std::vector<std::string> arguments;
};

void PrintTo(const ListPlaceCase& c, std::ostream* os) {
  *os << words_of(c.arguments);
}

class ListOptionPlace : public ::testing::TestWithParam<ListPlaceCase> {};

// The list names b.txt in lower case, yet the progress line must show B.TXT, the name on disk. The
// target is likewise shown as OUT even when typed as "out".
TEST_P(ListOptionPlace, ReadsTheSpecificationsFromInputAndKeepsTheTarget) {
  CommandLineFolder setup;
  RunResult result = setup.run(GetParam().arguments, "A.TXT\nb.txt\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, crlf_lines({"Copying A.TXT --> OUT\\A.TXT ... 5 bytes",
                                       "Copying B.TXT --> OUT\\B.TXT ... 6 bytes"}));
  EXPECT_EQ(setup.folder.read("OUT/B.TXT"), "second");
}

// A repeated -i, joined or separate, must count once: it may not use up the place of the target or
// read the list a second time.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListOptionPlace,
    ::testing::Values(ListPlaceCase{{"-i", "OUT"}}, ListPlaceCase{{"OUT", "-i"}},
                      ListPlaceCase{{"-I", "OUT"}}, ListPlaceCase{{"-i", "out"}},
                      ListPlaceCase{{"-ii", "OUT"}}, ListPlaceCase{{"-i", "-I", "OUT"}},
                      ListPlaceCase{{"OUT", "-i", "-i"}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// The copy takes the last part of the listed name, so sub/n.txt arrives as n.txt beside the sub
// folder and not inside it.
TEST(ListOptionPlace, WithoutTargetCopiesIntoTheCurrentFolder) {
  CommandLineFolder setup;
  setup.folder.make_folder("sub");
  setup.folder.write("sub/n.txt", "abc");
  RunResult result = run_dupl({"-i"}, {setup.folder.root(), "sub/n.txt\n", {}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, crlf_lines({"Copying sub/n.txt --> n.txt ... 3 bytes"}));
  EXPECT_EQ(setup.folder.read("n.txt"), "abc");
}

}  // namespace

namespace {

// Whether the tests run under the address sanitizer, which needs far more address space
// than any small limit leaves.
constexpr bool under_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  // GCC announces the sanitizer with this macro, Clang through __has_feature. The second test is
  // nested because a compiler without __has_feature could not parse its use within the same
  // condition.
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// A run of dupl with its address space limited to `bytes`.
RunResult run_with_address_space(const TempFolder& folder, unsigned long bytes) {
  // Everything the child needs is made before the fork: under the limit, the child's copy
  // of the test must not allocate.
  const RunOptions options{folder.root(), "", {}};
  // Kept in plain, non-const strings because execv takes an array of pointers to modifiable
  // characters. The array ends with the null pointer that execv requires.
  std::string program = dupl_program();
  std::string source = "a.txt";
  std::string target = "out";
  char* arguments[] = {program.data(), source.data(), target.data(), nullptr};
  int output[2];
  EXPECT_EQ(::pipe(output), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    // Has to come before the limit is set, since after that the child may have no room left to
    // allocate; only setrlimit, execv and _exit follow.
    prepare_child(options);
    // Sets the soft and the hard limit alike. Limits survive execv, so they bind the program that
    // is started. If it cannot be started, _exit(127) ends the child without running the exit
    // handlers it inherited from the test.
    struct rlimit limit = {bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execv(program.c_str(), arguments);
    ::_exit(127);
  }
  ::close(output[1]);
  // The parent has closed its own writing end just above; while that stayed open, a reader of the
  // pipe would not see its end.
  return collect_run(child, output[0]);
}

// Raises the limit in small steps across the range where the program goes from not loading,
// through running short, to copying, and accepts only these three clean endings.
TEST(ShortOfMemory, ReportsNotEnoughMemoryAndNeverCrashes) {
  if (under_address_sanitizer())
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
  TempFolder folder;
  folder.write("A.TXT", "a");
  folder.make_folder("OUT");
  // From the least address space in which the program can be loaded at all, upwards.
  constexpr unsigned long step = 8 * 1024;
  // A coarse search in steps of 32 KiB, from 1 MiB up to 64 MiB at most, stops at the first size
  // that does not end with 127.
  unsigned long bytes = 1024 * 1024;
  while (bytes < 64ul * 1024 * 1024 && run_with_address_space(folder, bytes).exit_code == 127)
    bytes += 4 * step;
  // Goes back one coarse step so that the fine sweep starts below the loading point. If 1146880
  // was the first size to load, the sweep starts at 1114112 and its 120 steps of 8 KiB end at
  // 2088960.
  bytes = bytes > 4 * step ? bytes - 4 * step : bytes;
  int reported = 0;
  int copied = 0;
  for (int i = 0; i < 120; ++i, bytes += step) {
    std::error_code ignored;
    // A copy left by the previous round would turn "Copying" into "Overwriting". The overload with
    // an error code does not throw when there is nothing to remove.
    std::filesystem::remove(folder.path("OUT/A.TXT"), ignored);
    RunResult result = run_with_address_space(folder, bytes);
    SCOPED_TRACE("address space " + std::to_string(bytes));
    EXPECT_EQ(result.signal, 0) << result.output;
    if (result.exit_code == 2) {
      EXPECT_EQ(result.output, "not enough memory\r\n");
      ++reported;
    } else if (result.exit_code == 0) {
      EXPECT_EQ(result.output, "Copying A.TXT --> OUT\\A.TXT ... 1 bytes\r\n");
      ++copied;
    } else {
      // Not loaded at all: the loader's own complaint.
      EXPECT_EQ(result.exit_code, 127) << result.output;
    }
  }
  // Both counts must be above zero, or the sweep missed the range of interest and the checks in
  // the loop proved nothing about it.
  EXPECT_GT(reported, 0);
  EXPECT_GT(copied, 0);
}

}  // namespace

}  // namespace copy
