// Text files and record files: line ends, items, names whatever their case, and the failures
// that name the operation, the file and the reason.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/fault_hooks.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/plain_user.h"
#include "console/testing/work_folder.h"
#include "console/tests/test_files.h"
#include "console/user_folders.h"

namespace console {
namespace {

using testing_support::file_bytes;
using ::testing_support::WorkFolder;
using testing_support::write_file;

class Files : public ::testing::Test {
 protected:
  WorkFolder folder;
  ScriptedConsole console;
};

std::vector<std::string> all_lines(int n) {
  std::vector<std::string> lines;
  while (!at_end(n)) lines.push_back(read_text_line(n));
  return lines;
}

TEST_F(Files, WrittenLinesEndInCarriageReturnAndLineFeed) {
  open_output(1, "OUT.TXT");
  write_line(1, {"E.T.", "QLX"});
  write_line(1, {10000.0f});
  write_line(1, {"rate", -2.5f, "%"});
  write_line(1, {});
  close(1);
  EXPECT_EQ(file_bytes("OUT.TXT"), "E.T.QLX\r\n 10000 \r\nrate-2.5 %\r\n\r\n");
}

TEST_F(Files, LinesBeyondAsciiAreWrittenInUtf8AndReadBackTheSame) {
  // A file in the PC set whose bytes happen to be valid UTF-8 ("\xc3\xa9") must still mean
  // the PC's two characters after it has been written out and read again.
  write_file("PC.TXT", "\xc3\xa9\r\nJos\x82\r\n\xd6\r\n");
  open_input(1, "PC.TXT");
  const std::vector<std::string> read = all_lines(1);
  close(1);
  open_output(2, "OUT.TXT");
  for (const std::string& line : read) write_line(2, {line});
  close(2);
  EXPECT_EQ(file_bytes("OUT.TXT"), "\u251c\u2310\r\nJos\u00e9\r\n\u2553\r\n");
  open_input(3, "OUT.TXT");
  EXPECT_EQ(all_lines(3), read);
  close(3);
}

TEST_F(Files, OpenOutputEmptiesAnExistingFile) {
  write_file("OLD.TXT", "a long old content\r\n");
  open_output(2, "OLD.TXT");
  write_line(2, {"new"});
  close(2);
  EXPECT_EQ(file_bytes("OLD.TXT"), "new\r\n");
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(Files, LinesEndedByCarriageReturnLineFeedOrLineFeedReadAlike) {
  const LineCase cases[] = {
      {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
      {"lf", "one\ntwo\n", {"one", "two"}},
      {"mixed", "one\r\ntwo\nthree", {"one", "two", "three"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"commas and quotes stay", "a, \"b\",c\r\n", {"a, \"b\",c"}},
      {"ctrl-z at the end", "last\r\n\x1a", {"last"}},
      {"ctrl-z after an open line", "last\x1a", {"last"}},
      {"empty file", "", {}},
  };
  for (const LineCase& c : cases) {
    write_file("IN.TXT", c.bytes);
    open_input(1, "IN.TXT");
    EXPECT_EQ(all_lines(1), c.lines) << c.name;
    close(1);
  }
}

struct ItemCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> items;
};

TEST_F(Files, ItemsEndAtCommasAndLineEndsAndQuotesEncloseThem) {
  const ItemCase cases[] = {
      {"commas", "1,2,3\r\n", {"1", "2", "3"}},
      {"line ends", "E.T.\r\nQLX\r\n 10000 \r\n", {"E.T.", "QLX", "10000"}},
      {"leading spaces skipped, trailing cut", "   a b  ,  c\r\n", {"a b", "c"}},
      {"quoted with a comma", "\"Smith, John\",42\r\n", {"Smith, John", "42"}},
      {"quoted keeps its spaces", "\"  padded  \"\r\n", {"  padded  "}},
      {"text after the closing quote is dropped", "\"a\"xyz,b\r\n", {"a", "b"}},
      {"an empty line is an empty item", "x\r\n\r\ny\r\n", {"x", "", "y"}},
      {"comma before the line end", "x,\r\ny\n", {"x", "", "y"}},
      {"lf only", "5,6\n7\n", {"5", "6", "7"}},
      {"no final line end", "last", {"last"}},
      {"unclosed quote ends at the line end", "\"open\r\nnext\r\n", {"open", "next"}},
  };
  for (const ItemCase& c : cases) {
    write_file("ITEMS.DAT", c.bytes);
    open_input(3, "ITEMS.DAT");
    std::vector<std::string> items;
    while (!at_end(3)) items.push_back(read_item(3));
    EXPECT_EQ(items, c.items) << c.name;
    close(3);
  }
}

TEST_F(Files, NumericTargetsTakeTheValueOfTheItem) {
  write_file("NUMS.DAT", " 5000 \r\n-2.5,7000\r\n\"12\"\r\n");
  open_input(1, "NUMS.DAT");
  EXPECT_EQ(read_number_item(1), 5000.0f);
  EXPECT_EQ(read_number_item(1), -2.5f);
  EXPECT_EQ(read_number_item(1), 7000.0f);
  EXPECT_EQ(read_number_item(1), 12.0f);
  EXPECT_TRUE(at_end(1));
}

TEST_F(Files, WhatWriteLineWritesReadsBackAsItems) {
  open_output(1, "TOPSC.dat");
  write_line(1, {"Jewel of the Nile"});
  write_line(1, {"BKW"});
  write_line(1, {7000.0f});
  write_line(1, {-123.5f});
  close(1);
  open_input(1, "TOPSC.dat");
  EXPECT_EQ(read_item(1), "Jewel of the Nile");
  EXPECT_EQ(read_item(1), "BKW");
  EXPECT_EQ(read_number_item(1), 7000.0f);
  EXPECT_EQ(read_number_item(1), -123.5f);
  EXPECT_TRUE(at_end(1));
}

TEST_F(Files, AnExistingFileIsFoundWhateverTheCaseOfItsName) {
  write_file("TOPSC.dat", "stored\r\n");
  open_input(1, "topsc.dat");
  EXPECT_EQ(read_text_line(1), "stored");
  close(1);
  open_output(1, "topsc.DAT");
  write_line(1, {"rewritten"});
  close(1);
  EXPECT_EQ(file_bytes("TOPSC.dat"), "rewritten\r\n");
  EXPECT_FALSE(std::filesystem::exists("topsc.DAT") &&
               !std::filesystem::equivalent("topsc.DAT", "TOPSC.dat"))
      << "no second file may appear beside the first";
}

TEST_F(Files, TheExactNameIsPreferredWhenSeveralCasesExist) {
  write_file("Data.txt", "mixed\r\n");
  write_file("DATA.TXT", "upper\r\n");
  write_file("data.txt", "lower\r\n");
  open_input(1, "DATA.TXT");
  EXPECT_EQ(read_text_line(1), "upper");
  close(1);
  open_input(1, "data.txt");
  EXPECT_EQ(read_text_line(1), "lower");
}

TEST_F(Files, ANameEndingInADotHasNoExtension) {
  write_file("RDQVERB1", "first text\r\n");
  open_input(1, "RDQVERB1.");
  EXPECT_EQ(read_text_line(1), "first text");
  close(1);
  open_input(2, "rdqverb1.");
  EXPECT_EQ(read_text_line(2), "first text");
  close(2);
  open_output(3, "NEWFILE.");
  close(3);
  EXPECT_TRUE(std::filesystem::exists("NEWFILE"));
  EXPECT_FALSE(std::filesystem::exists("NEWFILE."));
}

std::string performer(const std::string& name, const std::string& traits) {
  return name + std::string(21 - name.size(), ' ') + traits;
}

// The programs' texts are in the PC set, one byte a character; a file written in UTF-8 by a
// modern editor reads the same as one in the PC set. Record files keep their bytes.
TEST_F(Files, TextFilesMayBeInUtf8OrInThePcSet) {
  write_file("UTF8.TXT", "Jos\u00e9 Pe\u00f1a,\u00bd\r\n\u2500\u2500\r\n");
  write_file("PC.TXT",
             "Jos\x82 Pe\xa4"
             "a,\xab\r\n\xc4\xc4\r\n");
  for (const char* name : {"UTF8.TXT", "PC.TXT"}) {
    open_input(1, name);
    EXPECT_EQ(read_item(1),
              "Jos\x82 Pe\xa4"
              "a")
        << name;
    EXPECT_EQ(read_item(1), "\xab") << name;
    EXPECT_EQ(read_text_line(1), "\xc4\xc4") << name;
    close(1);
  }
  write_file("REC.DAT", "\u00e9" + std::string(27, 'r'));
  open_records(1, "REC.DAT", 29);
  EXPECT_EQ(get_record(1, 1), "\u00e9" + std::string(27, 'r'));
  close(1);
}

TEST_F(Files, RecordFilesGiveFixedLengthRecordsCountingFromOne) {
  write_file("ACTOR.DAT", performer("Anna  Bell", "19876543") + performer("B", "10000000") +
                              performer("Carl Dee", "12345678") + "\x1a");
  open_records(1, "actor.dat", 29);
  EXPECT_EQ(record_count(1), 3) << "a partial record at the end is not counted";
  EXPECT_EQ(get_record(1, 1), performer("Anna  Bell", "19876543"));
  EXPECT_EQ(get_record(1, 3), performer("Carl Dee", "12345678"));
  EXPECT_EQ(get_record(1, 2).size(), 29u);
  close(1);
}

TEST_F(Files, AFileNumberCanBeReusedAfterClose) {
  write_file("A.TXT", "a\r\n");
  write_file("B.TXT", "b\r\n");
  open_input(1, "A.TXT");
  close(1);
  open_input(1, "B.TXT");
  EXPECT_EQ(read_text_line(1), "b");
  close_all();
  open_records(1, "A.TXT", 1);
  EXPECT_EQ(record_count(1), 3);
}

// ---- failures

// A limit on the size of the files this process writes, as `ulimit -f` sets it, for as long as
// the object lives; the signal the limit would send is ignored meanwhile, so a write beyond it
// fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_limit_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_limit_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_limit_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_limit_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

struct FailureCase {
  const char* name;
  std::function<void()> step;
  Failure expected;
};

TEST_F(Files, FailuresNameTheOperationTheFileAndTheReason) {
  write_file("TWO.TXT", "one\r\n");
  write_file("REC.DAT", std::string(58, 'r'));
  const FailureCase cases[] = {
      {"missing file",
       [] { open_input(1, "INTRO.COP"); },
       {"open", "INTRO.COP", std::strerror(ENOENT), FailureKind::not_there}},
      {"missing record file",
       [] { open_records(1, "ACTRESS.DAT", 29); },
       {"open", "ACTRESS.DAT", std::strerror(ENOENT), FailureKind::not_there}},
      {"a folder", [] { open_input(1, "."); }, {"open", ".", std::strerror(EISDIR)}},
      {"output in a missing folder",
       [] { open_output(1, "nowhere/OUT.TXT"); },
       {"open", "nowhere/OUT.TXT", std::strerror(ENOENT)}},
      {"reading past the end",
       [] {
         open_input(1, "TWO.TXT");
         read_text_line(1);
         read_text_line(1);
       },
       {"read", "TWO.TXT", "no more data in the file"}},
      {"an item past the end",
       [] {
         open_input(1, "TWO.TXT");
         read_item(1);
         read_item(1);
       },
       {"read", "TWO.TXT", "no more data in the file"}},
      {"a file never opened",
       [] { at_end(1); },
       {"read", "#1", "no file is open for input under number 1"}},
      {"writing to an input file",
       [] {
         open_input(2, "TWO.TXT");
         write_line(2, {"x"});
       },
       {"write", "#2", "no file is open for output under number 2"}},
      {"a number already open",
       [] {
         open_input(1, "TWO.TXT");
         open_input(1, "TWO.TXT");
       },
       {"open", "TWO.TXT", "file number 1 is already open"}},
      {"no such file number",
       [] { open_input(4, "TWO.TXT"); },
       {"open", "TWO.TXT", "there is no file number 4"}},
      {"a record beyond the end",
       [] {
         open_records(1, "REC.DAT", 29);
         get_record(1, 3);
       },
       {"read", "REC.DAT", "there is no record 3 (the file holds 2)"}},
      {"a file-size limit met when the buffered line is written at close",
       [] {
         const FileSizeLimit limit(4);
         open_output(1, "BIG.TXT");
         write_line(1, {"longer than the limit"});
         close(1);
       },
       {"write", "BIG.TXT", std::strerror(EFBIG)}},
      {"a file far larger than any data file",
       [] {
         write_file("HUGE.DAT", std::string(1024 * 1024 + 1, 'x'));
         open_input(1, "HUGE.DAT");
       },
       {"read", "HUGE.DAT",
        "the file is larger than 1048576 bytes, more than any data file holds"}},
      {"a replacement in a missing folder",
       [] { open_replacement(1, "nowhere/SCORES.DAT"); },
       {"open", "nowhere/SCORES.DAT", std::strerror(ENOENT)}},
  };
  for (const FailureCase& c : cases) {
    const RunOutcome outcome = console.run(c.step);
    close_all();
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << c.name;
    EXPECT_EQ(outcome.status, 1) << c.name;
    ASSERT_TRUE(outcome.failure) << c.name;
    EXPECT_EQ(outcome.failure->operation, c.expected.operation) << c.name;
    EXPECT_EQ(outcome.failure->file, c.expected.file) << c.name;
    EXPECT_EQ(outcome.failure->reason, c.expected.reason) << c.name;
    EXPECT_EQ(outcome.failure->kind, c.expected.kind) << c.name;
  }
}

// A FIFO would hold the program until something writes to it (or, for output, until something
// reads it), a device may never end: under a data or score file's name, either is refused at
// open, and nothing waits.
TEST_F(Files, OnlyRegularFilesAreOpenedAsData) {
  ASSERT_EQ(::mkfifo("INTRO.COP", 0644), 0) << std::strerror(errno);
  ASSERT_EQ(::mkfifo("TOPSC.new", 0644), 0) << std::strerror(errno);
  std::filesystem::create_directory("FOLDER.DAT");
  std::filesystem::create_symlink("/dev/zero", "ACTOR.DAT");
  const FailureCase cases[] = {
      {"a FIFO as a text file",
       [] { open_input(1, "intro.cop"); },
       {"open", "intro.cop", "a FIFO, not a regular file"}},
      {"a FIFO as a record file",
       [] { open_records(2, "INTRO.COP", 29); },
       {"open", "INTRO.COP", "a FIFO, not a regular file"}},
      {"a FIFO without a reader as an output file",
       [] { open_output(3, "TOPSC.new"); },
       {"open", "TOPSC.new", "a FIFO, not a regular file"}},
      {"a device as a text file",
       [] { open_input(1, "/dev/zero"); },
       {"open", "/dev/zero", "a device, not a regular file"}},
      {"a link to a device as a record file",
       [] { open_records(1, "ACTOR.DAT", 29); },
       {"open", "ACTOR.DAT", "a device, not a regular file"}},
      {"a device as an output file",
       [] { open_output(1, "/dev/full"); },
       {"open", "/dev/full", "a device, not a regular file"}},
      {"a folder as a record file",
       [] { open_records(1, "folder.dat", 29); },
       {"open", "folder.dat", std::strerror(EISDIR)}},
  };
  for (const FailureCase& c : cases) {
    const RunOutcome outcome = console.run(c.step);
    close_all();
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << c.name;
    ASSERT_TRUE(outcome.failure) << c.name;
    EXPECT_EQ(outcome.failure->operation, c.expected.operation) << c.name;
    EXPECT_EQ(outcome.failure->file, c.expected.file) << c.name;
    EXPECT_EQ(outcome.failure->reason, c.expected.reason) << c.name;
  }
}

TEST_F(Files, UnderATrapAFailedReadGivesNeutralValuesAndTheFirstFailureIsKept) {
  FailureTrap trap;
  open_input(1, "INTRO.COP");
  EXPECT_TRUE(trap.failed());
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(read_text_line(1), "");
  EXPECT_EQ(read_item(1), "");
  EXPECT_EQ(read_number_item(1), 0.0f);
  EXPECT_EQ(trap.failure().operation, "open") << "the first failure is the one kept";
  EXPECT_EQ(trap.failure().file, "INTRO.COP");
  trap.clear();
  EXPECT_FALSE(trap.failed());
  open_records(2, "MISSING.DAT", 29);
  EXPECT_EQ(get_record(2, 1), "");
  EXPECT_EQ(record_count(2), 0);
  EXPECT_TRUE(trap.failed());
}

// Files saved by editors that mark them as UTF-8 read as if the mark were not there.
TEST_F(Files, AByteOrderMarkAtTheStartIsSkipped) {
  write_file("TEXT.TXT", "\xef\xbb\xbfone,two\r\nthree\r\n");
  open_input(1, "TEXT.TXT");
  EXPECT_EQ(read_item(1), "one");
  close(1);
  open_input(1, "TEXT.TXT");
  EXPECT_EQ(all_lines(1), (std::vector<std::string>{"one,two", "three"}));
  close(1);
  write_file("REC.DAT", "\xef\xbb\xbf" + std::string(29, 'a') + std::string(29, 'b'));
  open_records(2, "REC.DAT", 29);
  EXPECT_EQ(record_count(2), 2);
  EXPECT_EQ(get_record(2, 1), std::string(29, 'a'));
  close(2);
}

TEST_F(Files, TheLineNumberIsThatOfTheLastLineOrItemRead) {
  write_file("TEXT.TXT", "one,two\r\n\nthree\rfour");
  open_input(1, "TEXT.TXT");
  EXPECT_EQ(line_number(1), 0);
  read_item(1);
  EXPECT_EQ(line_number(1), 1);
  read_item(1);
  EXPECT_EQ(line_number(1), 1);
  read_text_line(1);
  EXPECT_EQ(line_number(1), 2);
  read_text_line(1);
  EXPECT_EQ(line_number(1), 3);
  read_text_line(1);
  EXPECT_EQ(line_number(1), 4);
  close(1);
}

TEST_F(Files, AReplacementTakesThePlaceOfTheFileOnlyWhenClosed) {
  write_file("SCORES.DAT", "old\r\n");
  ::chmod("SCORES.DAT", 0640);
  open_replacement(1, "scores.dat");
  write_line(1, {"new"});
  EXPECT_EQ(file_bytes("SCORES.DAT"), "old\r\n") << "the old contents until the close";
  close(1);
  EXPECT_EQ(file_bytes("SCORES.DAT"), "new\r\n");
  struct stat info {};
  ASSERT_EQ(::stat("SCORES.DAT", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the permissions stay";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"SCORES.DAT"}) << "nothing else is left";
}

// A link where the file stood is replaced by the file, never written through.
// A link to a regular file (a shared or synced copy) keeps leading to it: the file at its end is
// replaced, in its own folder, and the link stays as it was.
TEST_F(Files, AReplacementThroughALinkReplacesTheFileAtItsEnd) {
  std::filesystem::create_directory("elsewhere");
  write_file("elsewhere/target.txt", "old\r\n");
  std::filesystem::create_symlink("elsewhere/target.txt", "SCORES.DAT");
  const ReplacementTarget place = replacement_target("SCORES.DAT");
  EXPECT_FALSE(place.failure);
  EXPECT_EQ(place.file, (folder.path() / "elsewhere/target.txt").string());
  EXPECT_EQ(place.folder, (folder.path() / "elsewhere").string());
  open_replacement(1, "SCORES.DAT");
  write_line(1, {"new"});
  close(1);
  EXPECT_TRUE(std::filesystem::is_symlink("SCORES.DAT"));
  EXPECT_EQ(std::filesystem::read_symlink("SCORES.DAT"), "elsewhere/target.txt");
  EXPECT_EQ(file_bytes("elsewhere/target.txt"), "new\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("elsewhere"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left beside it";
}

// What stands in the way of a replacement is found without writing anything, and a replacement
// refused for it fails with the same line.
TEST_F(Files, WhatWouldKeepAFileFromBeingReplacedIsNamed) {
  std::filesystem::create_directory("shared");
  std::filesystem::create_directory("shared/folder");
  write_file("plain", "x");
  const std::string here = folder.path().string();
  const struct {
    std::string name;
    std::string obstacle;  // the failure's line, or "" for none
  } cases[] = {
      {"NEW.DAT", ""},
      {"new/folders/NEW.DAT", ""},  // folders still to be made, in one that can be written
      {"plain/NEW.DAT", "write plain/NEW.DAT: plain is not a folder"},
      {here + "/plain/more/NEW.DAT",
       "write " + here + "/plain/more/NEW.DAT: " + here + "/plain is not a folder"},
      {"nowhere.lnk", "open nowhere.lnk: a link to gone.txt, which is not there"},
      {"folder.lnk", "open folder.lnk: a link to shared/folder, which is not a regular file"},
  };
  std::filesystem::create_symlink("gone.txt", "nowhere.lnk");
  std::filesystem::create_symlink("shared/folder", "folder.lnk");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Failure> obstacle = replacement_obstacle(c.name);
    EXPECT_EQ(obstacle ? failure_message(*obstacle) : std::string(), c.obstacle);
  }
  FailureTrap trap;
  open_replacement(1, "nowhere.lnk");
  ASSERT_TRUE(trap.failed());
  EXPECT_EQ(failure_message(trap.failure()), cases[4].obstacle);
  EXPECT_FALSE(std::filesystem::exists("gone.txt")) << "nothing made at the link's end";
}

// A file renamed aside stays in its folder and never takes the place of a file there.
TEST_F(Files, ARenameNeverTakesThePlaceOfAFile) {
  write_file("SCORES.DAT", "damaged\r\n");
  write_file("ASIDE.DAT", "older\r\n");
  const std::optional<Failure> refused = rename_file("scores.dat", "ASIDE.DAT");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->operation, "rename");
  EXPECT_EQ(file_bytes("ASIDE.DAT"), "older\r\n");
  EXPECT_FALSE(rename_file("scores.dat", "ASIDE-2.DAT")) << "found whatever its case";
  EXPECT_EQ(file_bytes("ASIDE-2.DAT"), "damaged\r\n");
  EXPECT_FALSE(std::filesystem::exists("SCORES.DAT"));
}

// A replacement whose writing fails (a full disk, here the file-size limit) leaves the old file
// and no temporary one; without the signal ignored the limit would end the process instead.
TEST_F(Files, AFailedReplacementLeavesTheOldFile) {
  write_file("SCORES.DAT", "old\r\n");
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit = previous;
  limit.rlim_cur = 50;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const RunOutcome outcome = console.run([] {
    open_replacement(1, "SCORES.DAT");
    for (int line = 0; line < 100; ++line) write_line(1, {"a line that takes some room"});
    close(1);
  });
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(failure_message(*outcome.failure),
            std::string("write SCORES.DAT: ") + std::strerror(EFBIG));
  EXPECT_EQ(file_bytes("SCORES.DAT"), "old\r\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"SCORES.DAT"});
}

// A caller that can go on without the file is handed the failure instead of being ended; the
// old contents stay, and no temporary file is left behind.
TEST_F(Files, AReplacementThatFailsCanBeHandedBack) {
  write_file("RESULTS.CSV", "old\r\n");
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit = previous;
  limit.rlim_cur = 50;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::optional<Failure> failure;
  const RunOutcome outcome = console.run([&failure] {
    failure = replace_file_or_failure(3, "RESULTS.CSV", [](int n) {
      for (int line = 0; line < 100; ++line) write_line(n, {"a line that takes some room"});
    });
  });
  ::setrlimit(RLIMIT_FSIZE, &previous);
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure_message(*failure), std::string("write RESULTS.CSV: ") + std::strerror(EFBIG));
  EXPECT_EQ(file_bytes("RESULTS.CSV"), "old\r\n");
  EXPECT_EQ(file_names_in("."), std::vector<std::string>{"RESULTS.CSV"});

  std::optional<Failure> none;
  console.run([&none] {
    none = replace_file_or_failure(3, "RESULTS.CSV", [](int n) { write_line(n, {"new"}); });
  });
  EXPECT_FALSE(none);
  EXPECT_EQ(file_bytes("RESULTS.CSV"), "new\r\n");
}

// What the target holds each time a replacement's flush to the disk is asked about; the flush
// fails when flush_fails is set.
std::vector<std::string> target_at_flush;
bool flush_fails = false;

bool note_flush() {
  target_at_flush.push_back(file_bytes("RESULTS.CSV"));
  return flush_fails;
}

struct FlushCase {
  bool fails;
  std::string target_after;
  std::string failure;  // empty when the replacement succeeds
};

// The new contents reach the disk before they take the target's place: the flush comes while
// the target still holds the old contents, and a flush that fails leaves them there.
TEST_F(Files, AReplacementIsOnTheDiskBeforeItTakesItsTargetsPlace) {
  const std::vector<FlushCase> cases = {
      {false, "new\r\n", ""},
      {true, "old\r\n", std::string("write RESULTS.CSV: ") + std::strerror(EIO)},
  };
  for (const FlushCase& flush : cases) {
    SCOPED_TRACE(flush.fails ? "the flush fails" : "the flush succeeds");
    write_file("RESULTS.CSV", "old\r\n");
    target_at_flush.clear();
    flush_fails = flush.fails;
    set_fault_hooks(FaultHooks{.flush_fails = note_flush});
    std::optional<Failure> failure;
    console.run([&failure] {
      failure = replace_file_or_failure(3, "RESULTS.CSV", [](int n) { write_line(n, {"new"}); });
    });
    set_fault_hooks(FaultHooks{});
    EXPECT_EQ(target_at_flush, std::vector<std::string>{"old\r\n"});
    EXPECT_EQ(failure ? failure_message(*failure) : "", flush.failure);
    EXPECT_EQ(file_bytes("RESULTS.CSV"), flush.target_after);
    EXPECT_EQ(file_names_in("."), std::vector<std::string>{"RESULTS.CSV"});
  }
}

std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The signal a replacement's child raises while its new version is being flushed to the disk.
int signal_in_flush = 0;

bool raise_in_flush() {
  ::raise(signal_in_flush);
  return false;
}

// As the terminal guard ends a program: at once, with 128 and the signal's number.
extern "C" void end_at_once(int signal_number) {
  ::_exit(128 + signal_number);
}

// A signal that ends the program (Ctrl-C, SIGTERM, SIGHUP, Ctrl-\) in the middle of a
// replacement ends it once the replacement is done: the file holds the new version and no
// temporary file is left behind for ever.
TEST_F(Files, ASignalDuringAReplacementEndsTheProgramOnceItIsDone) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal_number));
    write_file("RESULTS.CSV", "old\r\n");
    const pid_t child = ::fork();
    if (child == 0) {
      struct sigaction ending {};
      ending.sa_handler = end_at_once;
      ::sigaction(signal_number, &ending, nullptr);
      signal_in_flush = signal_number;
      set_fault_hooks(FaultHooks{.flush_fails = raise_in_flush});
      console.run(
          [] { replace_file_or_failure(3, "RESULTS.CSV", [](int n) { write_line(n, {"new"}); }); });
      ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number) << "the signal still ends the program";
    EXPECT_EQ(file_bytes("RESULTS.CSV"), "new\r\n");
    EXPECT_EQ(names_here(), std::vector<std::string>{"RESULTS.CSV"});
  }
}

// The names in the folder at the moment of a replacement's flush: its temporary file among them.
std::vector<std::string> names_at_flush;

bool note_names() {
  names_at_flush = names_here();
  return false;
}

// A replacement's temporary file is a new file: links left under the names it would take
// next are passed over and nothing is written through them, nor into a file of such a name.
TEST_F(Files, AReplacementNeverWritesThroughWhatStandsUnderItsTemporaryName) {
  // The name the first replacement takes tells the serial of the next ones.
  write_file("RESULTS.CSV", "old\r\n");
  set_fault_hooks(FaultHooks{.flush_fails = note_names});
  console.run(
      [] { replace_file_or_failure(3, "RESULTS.CSV", [](int n) { write_line(n, {"1"}); }); });
  set_fault_hooks(FaultHooks{});
  const std::string prefix = ".RESULTS.CSV." + std::to_string(::getpid()) + "-";
  const auto temporary =
      std::find_if(names_at_flush.begin(), names_at_flush.end(),
                   [&](const std::string& name) { return name.starts_with(prefix); });
  ASSERT_NE(temporary, names_at_flush.end());
  const int serial = std::stoi(temporary->substr(prefix.size()));

  std::filesystem::create_directory("elsewhere");
  write_file("elsewhere/kept", "theirs\r\n");
  const std::vector<std::string> left = {
      prefix + std::to_string(serial + 1) + ".new",  // a link to where a file could be made
      prefix + std::to_string(serial + 2) + ".new",  // a link to another file
      prefix + std::to_string(serial + 3) + ".new",  // a file
  };
  std::filesystem::create_symlink("elsewhere/made", left[0]);
  std::filesystem::create_symlink("elsewhere/kept", left[1]);
  write_file(left[2], "theirs\r\n");
  std::optional<Failure> failure;
  console.run([&failure] {
    failure = replace_file_or_failure(3, "RESULTS.CSV", [](int n) { write_line(n, {"2"}); });
  });
  EXPECT_FALSE(failure) << failure_message(*failure);
  EXPECT_EQ(file_bytes("RESULTS.CSV"), "2\r\n");
  EXPECT_FALSE(std::filesystem::exists("elsewhere/made"));
  EXPECT_EQ(file_bytes("elsewhere/kept"), "theirs\r\n");
  EXPECT_EQ(file_bytes(left[2]), "theirs\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(left[0]));
  EXPECT_TRUE(std::filesystem::is_symlink(left[1]));
}

// What the target holds each time its folder's flush is asked about; it fails when
// folder_flush_fails is set.
std::vector<std::string> target_at_folder_flush;
bool folder_flush_fails = false;

bool note_folder_flush() {
  target_at_folder_flush.push_back(file_bytes("RESULTS.CSV"));
  return folder_flush_fails;
}

// Once the new contents have the target's name, the folder's names go to the disk too; until
// they are there the file is not safely written, and a flush that fails says so.
TEST_F(Files, AReplacedFilesFolderIsOnTheDiskBeforeTheReplacementSucceeds) {
  const std::vector<FlushCase> cases = {
      {false, "new\r\n", ""},
      {true, "new\r\n", std::string("write RESULTS.CSV: ") + std::strerror(EIO)},
  };
  for (const FlushCase& flush : cases) {
    SCOPED_TRACE(flush.fails ? "the folder's flush fails" : "the folder's flush succeeds");
    write_file("RESULTS.CSV", "old\r\n");
    target_at_folder_flush.clear();
    folder_flush_fails = flush.fails;
    set_fault_hooks(FaultHooks{.folder_flush_fails = note_folder_flush});
    std::optional<Failure> failure;
    console.run([&failure] {
      failure = replace_file_or_failure(3, "RESULTS.CSV", [](int n) { write_line(n, {"new"}); });
    });
    set_fault_hooks(FaultHooks{});
    EXPECT_EQ(target_at_folder_flush, std::vector<std::string>{"new\r\n"});
    EXPECT_EQ(failure ? failure_message(*failure) : "", flush.failure);
    EXPECT_EQ(file_bytes("RESULTS.CSV"), flush.target_after);
    EXPECT_EQ(file_names_in("."), std::vector<std::string>{"RESULTS.CSV"});
  }
}

// The files of a folder in byte order, its folders left out; a folder that is not there is a
// failure of that kind.
TEST_F(Files, TheFilesOfAFolderAreNamedInOrder) {
  std::filesystem::create_directory("sub");
  for (const char* name : {"b.csv", "B.csv", "a.csv", "sub/inside"}) write_file(name, "x");
  EXPECT_EQ(file_names_in("."), (std::vector<std::string>{"B.csv", "a.csv", "b.csv"}));
  std::optional<Failure> failure;
  std::vector<std::string> names = {"untouched"};
  console.run([&] {
    FailureTrap trap;
    names = file_names_in("missing");
    if (trap.failed())
      failure = trap.failure();
  });
  EXPECT_TRUE(names.empty());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, FailureKind::not_there);
  EXPECT_EQ(failure_message(*failure),
            std::string("read folder missing: ") + std::strerror(ENOENT));
}

// A file the user may not write, read-only or another user's, is not replaced, though the
// folder would let the rename through: the replacement fails as opening the file to write
// would, and the folder is left as it was.
TEST_F(Files, AFileTheUserMayNotWriteIsNotReplaced) {
  struct Case {
    const char* what;
    mode_t mode;
    bool the_users_own;
  };
  for (const Case c : {Case{"read-only", 0444, true}, Case{"another user's", 0644, false}}) {
    SCOPED_TRACE(c.what);
    if (!c.the_users_own && !::testing_support::running_as_superuser()) {
      continue;  // only the superuser can give a file to someone else
    }
    write_file("SCORES.DAT", "old\r\n");
    ::chmod("SCORES.DAT", c.mode);
    ::testing_support::give_to_plain_user(folder.path());
    if (c.the_users_own) {
      ::testing_support::give_to_plain_user("SCORES.DAT");
    }
    const std::optional<std::string> said = ::testing_support::run_as_plain_user([] {
      FailureTrap trap;
      open_replacement(1, "SCORES.DAT");
      write_line(1, {"new"});
      close(1);
      return trap.failed() ? failure_message(trap.failure()) : std::string("replaced");
    });
    EXPECT_EQ(said, std::string("open SCORES.DAT: ") + std::strerror(EACCES));
    EXPECT_EQ(file_bytes("SCORES.DAT"), "old\r\n");
    EXPECT_EQ(names_here(), std::vector<std::string>{"SCORES.DAT"});
    ::unlink("SCORES.DAT");
  }
}

// A writer that has ended: its process id is free again (for as long as the test needs it).
pid_t gone_writer() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// What replacements left when their program was killed goes; what a running writer, this
// program's own open replacement or another file's replacement is writing stays, and so does
// anything of another form.
TEST_F(Files, WhatKilledReplacementsLeftIsRemoved) {
  const std::string gone = std::to_string(gone_writer());
  const pid_t running_writer = ::fork();
  if (running_writer == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string running = std::to_string(running_writer);
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> abandoned = {
      ".SCORES.DAT." + gone + "-1.new",
      ".scores.dat." + gone + "-12.new",  // one file whatever the case of its name
      ".SCORES.DAT." + own + "-99.new",   // this id's, but no replacement of this program
  };
  const std::vector<std::string> kept = {
      ".SCORES.DAT." + running + "-1.new",
      ".OTHER.DAT." + gone + "-1.new",
      ".SCORES.DAT.new",
      ".SCORES.DAT." + gone + "-1.new.old",
      ".SCORES.DAT." + gone + ".new",
      "SCORES.DAT." + gone + "-1.new",
      ".SCORES.DAT.x-1.new",
      ".SCORES.DAT.-1.new",
  };
  write_file("SCORES.DAT", "old\r\n");
  for (const std::vector<std::string>* names : {&abandoned, &kept}) {
    for (const std::string& name : *names) write_file(name, "left\r\n");
  }
  const std::string not_a_file = ".SCORES.DAT." + gone + "-2.new";
  std::filesystem::create_directory(not_a_file);
  open_replacement(2, "SCORES.DAT");
  std::vector<std::string> expected = names_here();
  const auto removed = [&](const std::string& name) {
    return std::find(abandoned.begin(), abandoned.end(), name) != abandoned.end();
  };
  expected.erase(std::remove_if(expected.begin(), expected.end(), removed), expected.end());

  remove_abandoned_replacements("scores.dat");
  ::kill(running_writer, SIGKILL);
  ::waitpid(running_writer, nullptr, 0);
  EXPECT_EQ(names_here(), expected);
  close(2);
  EXPECT_EQ(file_bytes("SCORES.DAT"), "") << "this program's replacement went through";
}

// The lock is exclusive between processes: while a child holds it, it cannot be taken, and once
// the child has ended it can.
TEST_F(Files, AFileLockIsHeldByOneProgramAtATime) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    FileLock lock("SCORES.lock");
    lock.take();
    ::write(ready[1], "x", 1);
    ::sleep(30);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  {
    FileLock lock("SCORES.lock");
    EXPECT_FALSE(lock.take_within(0.5));
    EXPECT_FALSE(lock.held());
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  FileLock lock("SCORES.lock");
  EXPECT_TRUE(lock.take_within(0));
  EXPECT_TRUE(lock.held());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(Files, RecordsBeyondTheEndAreBlankUnderATrap) {
  write_file("REC.DAT", std::string(29, 'r'));
  FailureTrap trap;
  open_records(1, "REC.DAT", 29);
  EXPECT_EQ(get_record(1, 2), std::string(29, ' '));
  EXPECT_TRUE(trap.failed());
}

}  // namespace
}  // namespace console
