// The survey's start-up in the scripted console: the chain block's slots, palettes, the date,
// the texts loaded, the loading message under the launcher's last page, and the title page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/tests/survey_folder.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;
using survey_testing::file_lines;
using survey_testing::shipped_data;
using survey_testing::SurveyFolder;
using survey_testing::trimmed;

// Read afresh from the source tree on each call, with indices from 0: the title page takes entries
// 0 to 6, and entry 7 is the first line after it.
std::vector<std::string> shipped_copy_lines() {
  return file_lines(shipped_data("RDQCOPY1"));
}

// Searches the frames presented during the run, so it finds text that a later frame has
// overwritten. Row and column count from 1, hence column 30 is offset 29 in the row's text; the
// column must not lie beyond the row's end, or substr throws.
bool any_frame_has(const ScriptedConsole& con, int row, int col, const std::string& text) {
  for (const console::Screen& frame : con.presented()) {
    if (frame.row_text(row).substr(static_cast<std::size_t>(col - 1), text.size()) == text)
      return true;
  }
  return false;
}

TEST(Palette, OnlyTheValueOneSelectsColour) {
  struct Case {
    std::string flag;
    bool colour;
  };
  // The cases fit a number read from the front of the text as far as it goes: " 1", "1.0" and "1x"
  // give 1, while "11" is eleven, ".1" a tenth, and "x1" has no number in front.
  const std::vector<Case> cases = {{"1", true},   {" 1", true}, {"1.0", true}, {"1x", true},
                                   {"", false},   {"0", false}, {"2", false},  {"x1", false},
                                   {"11", false}, {".1", false}};
  for (const Case& c : cases) {
    const survey::Palette p = survey::palette_for(c.flag);
    EXPECT_EQ(p.bg_colour, 7) << c.flag;
    EXPECT_EQ(p.body_colour, c.colour ? 1 : 0) << c.flag;
    EXPECT_EQ(p.accent_colour, c.colour ? 4 : 0) << c.flag;
    // The blinking colour is the accent colour plus 16: 4 + 16 = 20 in colour, 0 + 16 = 16 in
    // monochrome.
    EXPECT_EQ(p.blink_colour, c.colour ? 20 : 16) << c.flag;
    EXPECT_EQ(p.plain_colour, 0) << c.flag;
  }
}

TEST(StartUp, StartedAloneItIsMonochromeWithNoSpeedAndSetsItsOwnSlots) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  ScriptedConsole con;
  // One key answers the loading prompt and the second the title page. With a single key the run
  // stops at the title page, and with none at the loading prompt.
  con.type("kk");
  survey::SurveyState s;
  const RunOutcome outcome = con.run([&] {
    s.chain = launcher::chain_from_slots(console::received_chain());
    survey::start_up(s);
  });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned) << survey_testing::describe(outcome);
  EXPECT_EQ(s.palette.body_colour, 0);
  EXPECT_EQ(s.palette.blink_colour, 16);
  EXPECT_EQ(s.chain.speed_factor, 0);
  EXPECT_EQ(s.chain.colour_flag, "");
  EXPECT_EQ(s.chain.chain_tag, "1");
  EXPECT_EQ(s.chain.chain_pad, std::string(40, ' '));
  // The test sets no clock, so this reading and the date below rest on the scripted console's
  // default time.
  EXPECT_EQ(s.chain.start_clock, (std::array<std::int16_t, 4>{0, 10, 0, 0}));
  EXPECT_EQ(s.calibration, 1.0f);
  EXPECT_EQ(s.survey_date, "03/10/26");
  const auto texts = file_lines(shipped_data("RDQVERB1"));
  for (std::size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(s.text_table[k], texts[k]) << k;
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(s.page_lines[static_cast<std::size_t>(r)], "");
}

TEST(StartUp, TheFirstExposureIsFiftyIterations) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  ScriptedConsole con;
  // The three slots are handed over before the run, because the chain is read from them as the
  // run's first step. The first slot turns colour on and the last becomes the speed factor.
  con.set_received_chain({std::string("1"), std::string(), 10.0f});
  con.type("kk");
  survey::SurveyState s;
  con.run([&] {
    s.chain = launcher::chain_from_slots(console::received_chain());
    survey::start_up(s);
  });
  // The floor is 50 only for a calibration above 50/51 (about 0.98) and up to 1; a value just over
  // 1 would already give 49.
  EXPECT_EQ(console::floor(50 / s.calibration), 50.0f);
  EXPECT_EQ(s.chain.speed_factor, 10.0f);
  EXPECT_EQ(s.palette.body_colour, 1);
}

TEST(StartUp, LoadsUnderTheLastPageAndWaitsOnRow22) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  ScriptedConsole con;
  // No key is typed, so the run halts at the first wait and leaves the loading prompt on the
  // screen for the checks below.
  survey::SurveyState s;
  const RunOutcome outcome = con.run([&] {
    console::locate(10, 8);
    console::print_text("A line of the launcher's page four");
    console::locate(22, 3);
    console::print_text("left over");
    survey::start_up(s);
  });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted);
  // The message has to be looked for in the earlier frames: by the time a key is awaited, row 22
  // holds text 33 instead.
  EXPECT_TRUE(any_frame_has(con, 22, 30, "LOADING UP. PLEASE WAIT."));
  EXPECT_EQ(con.text_at(10, 8, 34), "A line of the launcher's page four");
  // The whole row is compared, so the 28 leading spaces also prove that "left over", printed from
  // column 3, was wiped.
  EXPECT_EQ(trimmed(con.row_text(22)), std::string(28, ' ') + s.text_table[33]);
}

// A hand-over can bring a screen of 40 columns; the survey's pages need 80, so it starts afresh
// at 80 rather than break every line in two.
TEST(StartUp, AScreenHandedOverInFortyColumnsIsDrawnInEighty) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  ScriptedConsole con;
  console::Screen narrow;
  narrow.set_width(40);
  narrow.locate(10, 1);
  narrow.print_text("a page of forty columns");
  // This passes on a screen together with the slots, whereas set_received_chain in the other tests
  // passes slots alone.
  console::adopt_handover(narrow, {std::string("1"), std::string(), 10.0f});
  con.type("k");
  survey::SurveyState s;
  con.run([&] {
    s.chain = launcher::chain_from_slots(console::received_chain());
    survey::start_up(s);
  });
  EXPECT_EQ(con.screen().width(), 80);
  EXPECT_TRUE(any_frame_has(con, 22, 30, "LOADING UP. PLEASE WAIT."));
}

TEST(StartUp, TheTitlePageShowsEachRowInItsColour) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  ScriptedConsole con;
  con.set_received_chain({std::string("1"), std::string(), 6.0f});
  // A single key gets past the loading prompt; the run then halts with the title page still
  // showing, before it is cleared.
  con.type("k");
  survey::SurveyState s;
  ASSERT_EQ(con.run([&] {
                 s.chain = launcher::chain_from_slots(console::received_chain());
                 survey::start_up(s);
               })
                .kind,
            RunOutcome::Kind::keys_exhausted);
  const auto copy = shipped_copy_lines();
  struct Row {
    int page_row;
    int line;  // of the copy file, from 0
    int fg;
    bool blink;
  };
  // Page rows lie 5 below the screen's top, so page row 1 is screen row 6 and page row 16 is row
  // 21. Page row 14 alone blinks, in the accent colour 4.
  for (const Row row :
       {Row{1, 0, 1, false}, Row{3, 1, 4, false}, Row{6, 2, 1, false}, Row{7, 3, 1, false},
        Row{10, 4, 4, false}, Row{14, 5, 4, true}, Row{16, 6, 1, false}}) {
    const std::string& text = copy[static_cast<std::size_t>(row.line)];
    // The page's 64 columns begin at screen column 9. A text of 3 characters has 61 spare, and 61
    // / 2 = 30 puts it at column 39; the odd space falls on the right.
    const int col = 9 + (64 - static_cast<int>(text.size())) / 2;
    EXPECT_EQ(con.text_at(row.page_row + 5, col, static_cast<int>(text.size())), text);
    const console::Cell& cell = con.cell(row.page_row + 5, col);
    EXPECT_EQ(cell.fg, row.fg) << "page row " << row.page_row;
    EXPECT_EQ(cell.blink, row.blink) << "page row " << row.page_row;
    EXPECT_EQ(cell.bg, 7);
  }
  EXPECT_EQ(trimmed(con.row_text(22)), "") << "the loading row is cleared with the screen";
}

TEST(StartUp, TitleLinesAreCentredInTheSixtyFourColumns) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  std::vector<std::string> copy = shipped_copy_lines();
  // The lengths try both sides of the rounding: 62 leaves one space in front, 63 and 64 none, and
  // 1 and 2 both leave 31.
  const std::vector<std::size_t> lengths = {62, 63, 64, 3, 1, 2, 61};
  // Every line gets a letter of its own, so a line shown on another's row fails even where the
  // lengths would agree.
  for (std::size_t i = 0; i < lengths.size(); ++i)
    copy[i] = std::string(lengths[i], 'a' + static_cast<char>(i));
  folder.write_lines("RDQCOPY1", copy);
  ScriptedConsole con;
  con.type("k");
  survey::SurveyState s;
  EXPECT_EQ(con.run([&] { survey::start_up(s); }).kind, RunOutcome::Kind::keys_exhausted);
  const std::vector<int> page_rows = {1, 3, 6, 7, 10, 14, 16};
  const std::vector<int> lead = {1, 0, 0, 30, 31, 31, 1};
  for (std::size_t i = 0; i < page_rows.size(); ++i) {
    // Eight columns of margin, then the centring spaces. The margin belongs to the page and not to
    // centred(), which is why the next check drops it.
    const std::string shown = std::string(8 + static_cast<std::size_t>(lead[i]), ' ') + copy[i];
    EXPECT_EQ(trimmed(con.row_text(page_rows[i] + 5)), shown) << "length " << lengths[i];
    EXPECT_EQ(survey::centred(copy[i]), shown.substr(8));
  }
  // A text wider than 64 has no room to share out and comes back unchanged.
  EXPECT_EQ(survey::centred(std::string(70, 'z')), std::string(70, 'z'));
}

TEST(StartUp, TheCopyFileStaysOpenAtTheFormBlock) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  ScriptedConsole con;
  con.type("kk");
  survey::SurveyState s;
  std::string next_line;
  ASSERT_EQ(con.run([&] {
                 survey::start_up(s);
                 // Read inside the same run, through the file start_up left open. The title page
                 // consumed seven lines, so the next read must give entry 7, where the form block
                 // begins.
                 next_line = console::read_text_line(survey::copy_file);
               })
                .kind,
            RunOutcome::Kind::returned);
  EXPECT_EQ(next_line, shipped_copy_lines()[7]);
  EXPECT_EQ(con.dump(), std::string(24, '\n')) << "the title page is cleared";
}

TEST(StartUp, AShortTextTableLeavesTheRestEmpty) {
  SurveyFolder folder;
  folder.copy_shipped_data();
  // Two lines fill entries 0 and 1, and the end of the file is no failure here, unlike in the copy
  // file, which must hold all the title page's lines.
  folder.write_lines("RDQVERB1", {"Form title", "(Enter)"});
  ScriptedConsole con;
  con.type("kk");
  survey::SurveyState s;
  EXPECT_EQ(con.run([&] { survey::start_up(s); }).kind, RunOutcome::Kind::returned);
  EXPECT_EQ(s.text_table[1], "(Enter)");
  EXPECT_EQ(s.text_table[33], "");
  EXPECT_EQ(s.text_table[150], "");
}

struct BrokenFiles {
  const char* what;
  std::optional<std::vector<std::string>> text_table;  // none: the file is missing
  std::optional<std::vector<std::string>> copy_file;
  std::string operation;  // of the failure that ends the program
  std::string file;
};

TEST(StartUp, UnusableDataFilesEndTheProgramNamingTheFile) {
  const std::vector<std::string> texts = file_lines(shipped_data("RDQVERB1"));
  const std::vector<std::string> copy = shipped_copy_lines();
  // One line more than the table holds is refused while reading. The expected names end in a dot,
  // although the files are written without one.
  const std::vector<BrokenFiles> cases = {
      {"a text table of more lines than it has entries",
       std::vector<std::string>(survey::text_table_size + 1, "text"), copy, "read", "RDQVERB1."},
      {"no text table", std::nullopt, copy, "open", "RDQVERB1."},
      {"no copy file", texts, std::nullopt, "open", "RDQCOPY1."},
      {"a copy file too short for the title page", texts,
       std::vector<std::string>{"one", "two", "three"}, "read", "RDQCOPY1."},
  };
  for (const BrokenFiles& c : cases) {
    // A new folder for each case keeps a file written for an earlier case from standing in for one
    // meant to be missing.
    SurveyFolder folder;
    if (c.text_table)
      folder.write_lines("RDQVERB1", *c.text_table);
    if (c.copy_file)
      folder.write_lines("RDQCOPY1", *c.copy_file);
    ScriptedConsole con;
    con.type("kk");
    survey::SurveyState s;
    const RunOutcome outcome = con.run([&] { survey::start_up(s); });
    // Fatal checks here and on the next line, because the failure is dereferenced right after
    // them.
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << c.what;
    ASSERT_TRUE(outcome.failure.has_value()) << c.what;
    EXPECT_EQ(outcome.failure->operation, c.operation) << c.what;
    EXPECT_EQ(outcome.failure->file, c.file) << c.what;
    EXPECT_NE(outcome.status, 0) << c.what;
  }
}

// A line longer than its place on the page would write over the rows below it: the survey ends
// naming the file and the line. Characters count, not bytes.
TEST(StartUp, LinesLongerThanTheirPlaceEndTheProgramNamingFileAndLine) {
  const std::vector<std::string> texts = file_lines(shipped_data("RDQVERB1"));
  const std::vector<std::string> copy = shipped_copy_lines();
  std::string accented;
  // Each accented letter takes two bytes in UTF-8, so 64 letters make 128 bytes: accepted when
  // characters are counted, refused if bytes were.
  for (int i = 0; i < 64; ++i) accented += "\xc3\xa9";
  struct Case {
    const char* what;
    const char* file;
    int line;  // replaced, from 1
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"a title line of 200 characters", "RDQCOPY1.", 1, std::string(200, 'T'), true},
      {"a title line of 65 characters", "RDQCOPY1.", 3, std::string(65, 'T'), true},
      {"a title line of 64 accented letters", "RDQCOPY1.", 3, accented, false},
      {"a text of 200 characters", "RDQVERB1.", 34, std::string(200, 'p'), true},
      {"a text of 65 characters", "RDQVERB1.", 1, std::string(65, 'p'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurveyFolder folder;
    std::vector<std::string> text_lines = texts;
    std::vector<std::string> copy_lines = copy;
    // A reference to this case's own copy, so the edit reaches the file written below but not the
    // next case. Wrapping the name in a string compares its characters rather than two pointers.
    std::vector<std::string>& edited = std::string(c.file) == "RDQCOPY1." ? copy_lines : text_lines;
    edited[static_cast<std::size_t>(c.line - 1)] = c.text;
    folder.write_lines("RDQVERB1", text_lines);
    folder.write_lines("RDQCOPY1", copy_lines);
    ScriptedConsole con;
    con.type("kk");
    survey::SurveyState s;
    const RunOutcome outcome = con.run([&] { survey::start_up(s); });
    if (!c.refused) {
      EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned);
      continue;
    }
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended);
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_EQ(outcome.failure->file, c.file);
    EXPECT_EQ(outcome.failure->reason.rfind("line " + std::to_string(c.line) + " has ", 0), 0u)
        << outcome.failure->reason;
  }
}

TEST(PageServices, ElapsedSecondsAcrossTheHourAndMidnight) {
  ScriptedConsole con;
  con.set_local_time(console::LocalTime{2026, 3, 10, 23, 59, 50, 0});
  int elapsed = -1;
  survey::ClockReading start;
  // The pause is queued ahead of the key, so the 50 seconds go by while read_key waits, between
  // the two clock readings.
  con.pause(50);
  con.type("k");
  con.run([&] {
    start = survey::read_clock();
    console::read_key();
    elapsed = survey::elapsed_seconds(start);
  });
  EXPECT_EQ(start.hours, 23);
  // Seconds count within the hour: 3590 at 23:59:50. At 00:00:40 the count is 40, and 40 - 3590 +
  // 3600 gives the 50 elapsed.
  EXPECT_EQ(start.seconds, 59 * 60 + 50);
  EXPECT_EQ(elapsed, 50);
}

TEST(PageServices, ReadChoiceTakesOnlyOneToFourAndEchoesNothing) {
  ScriptedConsole con;
  // The digits 0, 5 and 9, the letter and Enter are all passed over, and the 3 ends the wait.
  con.type("05a9\r3");
  int choice = 0;
  survey::SurveyState s;
  // The prompt is set by hand, so this test needs neither data files nor start_up.
  s.text_table[35] = "Pick one:";
  con.run([&] { choice = survey::ask_choice(s); });
  EXPECT_EQ(choice, 3);
  // The row ends with the prompt itself: neither the refused keys nor the accepted 3 appear after
  // it.
  EXPECT_EQ(trimmed(con.row_text(21)), std::string(28, ' ') + "Pick one:");
}

}  // namespace
