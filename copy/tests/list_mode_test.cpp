// List mode: one specification per line of standard input, used as typed.
#include <gtest/gtest.h>

#include "copy/tests/dupl_runner.h"

namespace copy {

namespace {

// One run of dupl -i out: input is its whole standard input, output the lines expected in order
// without their line ends, and copied the names then found in out/, in the order names_in returns
// them (capitals first, so B.txt comes before a.txt).
struct ListCase {
  const char* what;
  std::string input;
  std::vector<std::string> output;
  std::vector<std::string> copied;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase; a failing case then shows its description.
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.what;
}

class ListMode : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListMode, WorksThroughTheLines) {
  const ListCase& c = GetParam();
  TempFolder folder;
  folder.make_folder("src");
  folder.make_folder("out");
  folder.write("src/a.txt", "a");
  folder.write("src/B.txt", "bb");
  RunResult result = run_dupl({"-i", "out"}, {folder.root(), c.input, {}});
  // A line that finds nothing is a file not copied.
  bool any_not_found = false;
  // The expected exit code comes from the expected lines: one "Not found" gives 3 even when other
  // lines were copied, and an empty list gives 0.
  for (const std::string& line : c.output) any_not_found |= line.ends_with(": Not found");
  EXPECT_EQ(result.exit_code, any_not_found ? 3 : 0);
  EXPECT_EQ(result.output, crlf_lines(c.output));
  EXPECT_EQ(folder.names_in("out"), c.copied);
}

const std::string copied_a = "Copying src/a.txt --> OUT\\a.txt ... 1 bytes";
const std::string copied_b = "Copying src/B.txt --> OUT\\B.txt ... 2 bytes";

// The lengths 12 and 11 count the NUL and the final line feed; without them the string would end
// at the NUL and the case would test a plain name. After an empty line, b.txt is still looked up
// in src/, the folder carried over from the first line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListMode,
    ::testing::Values(
        ListCase{"lines keep their case and CR is dropped",
                 "src/a.txt\r\nsrc/b.TXT\r\n",
                 {copied_a, copied_b},
                 {"B.txt", "a.txt"}},
        ListCase{"the last line needs no line end", "src/a.txt", {copied_a}, {"a.txt"}},
        ListCase{"an empty line searches the prefixes alone",
                 "src/a.txt\n\nb.txt\n",
                 {copied_a, "src/: Not found", copied_b},
                 {"B.txt", "a.txt"}},
        ListCase{"Ctrl-Z inside a line ends that line",
                 "src/a.txt\x1asrc/b.txt\n",
                 {copied_a, copied_b},
                 {"B.txt", "a.txt"}},
        ListCase{"Ctrl-Z at the start of a line ends the list",
                 "src/a.txt\n\x1asrc/b.txt\n",
                 {copied_a},
                 {"a.txt"}},
        ListCase{
            "a comma separates nothing", "src/a.txt,b.txt\n", {"src/a.txt,b.txt: Not found"}, {}},
        ListCase{"no input at all", "", {}, {}},
        // No file name holds a NUL byte: the line must not name the file before it.
        ListCase{"a NUL byte in the name names no file",
                 std::string("src/a.txt\0x\n", 12),
                 {"src/a.txt^@x: Not found"},
                 {}},
        ListCase{"a NUL byte in a folder names no file",
                 std::string("src\0/a.txt\n", 11),
                 {"src^@/a.txt: Not found"},
                 {}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

}  // namespace

}  // namespace copy
