// The launcher run in the scripted console: the menu, the introduction pages from their file,
// the values handed to the survey, and the drive-error restart.
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "console/testing/rows_shown_tally.h"
#include "console/testing/work_folder.h"
#include "launcher/chain/chain_block.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;
using testing_support::WorkFolder;

// Most tests put an INTRO.COP in a temporary working folder, queue keys on a scripted console and
// run the real launcher loop, then check how the run ended and which screens it presented. The
// folder must exist before the run, because the launcher opens the file by its bare name. One key
// answers the menu, one the cover and one each of pages 1 to 3, so the length of the key string
// decides where a run stops. The ChainBlock tests need no console and check only the slots passed
// between programs.
const std::string drive_error = "DRIVE ERROR. PROGRAM WILL RE-START.";

// Each line carries its own number, so a row on the screen can be traced to its place in the file.
std::vector<std::string> numbered_lines(int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) lines.push_back("Intro line " + std::to_string(k));
  return lines;
}

std::string trimmed(std::string text) {
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and blank rows compare equal to "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool shows_menu(const ScriptedConsole& con) {
  return trimmed(con.row_text(4)) == std::string(19, ' ') + "Enter the type of computer you have" &&
         trimmed(con.row_text(11)) == std::string(14, ' ') + "Enter Selection";
}

// Searches every presented screen, not just the last: the drive-error message is cleared again
// when the next pass draws the menu.
bool any_frame_shows(const ScriptedConsole& con, int row, const std::string& text) {
  for (const console::Screen& frame : con.presented()) {
    if (trimmed(frame.row_text(row)) == text)
      return true;
  }
  return false;
}

// The text a page row shows: what follows the three spaces from column 5.
std::string page_row(const ScriptedConsole& con, int r) {
  // Page row 1 is screen row 7, and index 7 is column 8. The row is cut before it is trimmed,
  // since substr throws on a text shorter than seven characters.
  return trimmed(con.row_text(r + 6).substr(7));
}

// The launcher's loop has no exit of its own, so the console ends the run: when a key is wanted
// and none is left, when the survey starts, or on a failure that ends the program.
RunOutcome run_launcher(ScriptedConsole& con) {
  return con.run([] { launcher::run_launcher(); });
}

TEST(MachineMenu, ShowsTheFourTypesAndIgnoresOtherKeysUnshown) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(3));
  ScriptedConsole con;
  // None of these is a choice; 0 and 5 are the digits just outside the range 1 to 4. The menu is
  // still waiting when the keys run out.
  con.type("0 5a\r");
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_TRUE(shows_menu(con)) << con.dump();
  EXPECT_EQ(con.text_at(6, 15, 31), "1 - IBM PC, PC-XT or compatible");
  EXPECT_EQ(con.text_at(7, 15, 38), "2 - IBM PC compatible with turbo speed");
  EXPECT_EQ(con.text_at(8, 15, 13), "3 - IBM PC-AT");
  EXPECT_EQ(con.text_at(9, 15, 27), "4 - IBM PC jr or Tandy 1000");
  for (int row = 1; row <= 25; ++row) {
    if (row != 4 && (row < 6 || row > 9) && row != 11) {
      EXPECT_EQ(trimmed(con.row_text(row)), "") << "row " << row;
    }
  }
  // 14 blanks and the 15 characters of the prompt make 29, so an echoed digit or letter would
  // lengthen the row.
  EXPECT_EQ(trimmed(con.row_text(11)).size(), 29u);  // nothing after "Enter Selection"
}

struct MenuCase {
  char key;
  float speed_factor;
};

class MenuChoice : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuChoice, HandsTheSurveyItsSpeedFactorAndTheColourFlag) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  ScriptedConsole con;
  // The menu ignores "x" and takes the digit; the four letters then answer the cover and pages 1
  // to 3.
  con.type(std::string("x") + GetParam().key + "abcd");
  const RunOutcome outcome = run_launcher(con);
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::program_started) << con.dump();
  EXPECT_EQ(outcome.started_program, "QSTNR1");
  // The launcher hands over only the colour flag, the tag and the speed factor; the pad and the
  // clock are not among its slots.
  ASSERT_EQ(outcome.chain.size(), 3u);
  const launcher::ChainBlock chain = launcher::chain_from_slots(outcome.chain);
  EXPECT_EQ(chain.colour_flag, "1");
  EXPECT_EQ(chain.chain_tag, "");
  EXPECT_EQ(chain.speed_factor, GetParam().speed_factor);
  // Subtracting '0' turns the key into the machine type, so '3' looks up type 3 and gives 30.
  EXPECT_FLOAT_EQ(launcher::speed_factor_for(GetParam().key - '0'), GetParam().speed_factor);
}

INSTANTIATE_TEST_SUITE_P(EachMachineType, MenuChoice,
                         ::testing::Values(MenuCase{'1', 6}, MenuCase{'2', 10}, MenuCase{'3', 30},
                                           MenuCase{'4', 5}));

TEST(IntroPages, ExactlyThirtySevenLinesFillEveryNumberedRowInFileOrder) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  for (int page = 1; page <= 4; ++page) {
    // A fresh console for each page, because the rows are read from the screen the run ends on.
    // For page 2 the keys are "1kk": the menu, the cover, then page 1.
    ScriptedConsole con;
    con.type("1" + std::string(static_cast<std::size_t>(page), 'k'));
    run_launcher(con);
    const auto& rows = launcher::intro_page_table[static_cast<std::size_t>(page - 1)];
    for (int r = 1; r <= 14; ++r) {
      const int line = rows[static_cast<std::size_t>(r - 1)];
      const std::string expected = line == 0 ? "" : "Intro line " + std::to_string(line);
      EXPECT_EQ(page_row(con, r), expected) << "page " << page << " row " << r;
    }
    EXPECT_EQ(con.text_at(21, 9, 63), std::string(63, '_'));
    // Column 8 is where page text starts. The colours are set once, before the introduction, so
    // this also shows that drawing a page leaves them alone.
    EXPECT_EQ(con.cell(10, 8).bg, 1);  // light grey on blue
    EXPECT_EQ(con.cell(10, 8).fg, 7);
  }
}

// Flattens the four pages, skipping the zeros of blank rows, and compares with 1 to 37. A line
// dropped, repeated or moved in the table fails here, which the screen test above cannot notice
// because it takes its expected rows from the same table.
TEST(IntroPages, TheTableNamesEveryLineOnceInFileOrder) {
  std::vector<int> seen;
  for (const auto& page : launcher::intro_page_table) {
    for (int line : page) {
      if (line != 0)
        seen.push_back(line);
    }
  }
  std::vector<int> expected;
  for (int k = 1; k <= 37; ++k) expected.push_back(k);
  EXPECT_EQ(seen, expected);
}

TEST(IntroPages, FewerLinesLeaveTheMissingRowsBlank) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(11));
  ScriptedConsole con;
  con.type("1kk");  // to page 2
  run_launcher(con);
  EXPECT_EQ(page_row(con, 2), "Intro line 10");
  EXPECT_EQ(page_row(con, 3), "Intro line 11");
  for (int r = 4; r <= 14; ++r) EXPECT_EQ(page_row(con, r), "") << "row " << r;
}

TEST(IntroPages, CommasAndQuotesArePartOfTheLine) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", {"\"Quoted\", then a comma, and more"});
  ScriptedConsole con;
  con.type("1k");
  run_launcher(con);
  EXPECT_EQ(page_row(con, 1), "\"Quoted\", then a comma, and more");
  // page_row cuts these three columns away, so the indent before the text is checked separately.
  EXPECT_EQ(con.text_at(7, 5, 3), "   ");
}

// The cover has no text of its own, only the frame and the line saying that it waits.
TEST(IntroPages, TheCoverShowsTheFrameAndAsksForAKey) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  ScriptedConsole con;
  con.type("2");
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  // The prompt has 23 characters; centred in 80 columns it leaves 28 blanks before it and 29
  // after.
  const std::string prompt = std::string(28, ' ') + "Press any key to go on.";
  for (int row = 1; row <= 25; ++row) {
    const std::string expected =
        row == 21 ? std::string(8, ' ') + std::string(63, '_') : (row == 22 ? prompt : "");
    EXPECT_EQ(trimmed(con.row_text(row)), expected) << "row " << row;
  }
}

// Every page that waits for a key says so under its frame; page 4 waits for none and leaves
// that row to the survey's loading message.
TEST(IntroPages, PagesThatWaitForAKeySaySo) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  for (int page = 1; page <= 3; ++page) {
    ScriptedConsole con;
    con.type("1" + std::string(static_cast<std::size_t>(page), 'k'));
    EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(trimmed(con.row_text(22)), std::string(28, ' ') + "Press any key to go on.")
        << "page " << page;
  }
  ScriptedConsole con;
  // With the survey unavailable the launcher stays on page 4 and waits for a key. The four k's are
  // used up by the cover and pages 1 to 3, so the run ends with page 4 still on the screen.
  con.make_unavailable("QSTNR1");
  con.type("1kkkk");
  run_launcher(con);
  EXPECT_EQ(page_row(con, 2), "Intro line 29") << "page 4 still on the screen";
  EXPECT_EQ(trimmed(con.row_text(22)), "");
}

TEST(IntroPages, KeysTypedAheadDoNotTurnAPage) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  ScriptedConsole con;
  con.type_ahead("3abc");  // the menu takes "3"; the cover drops the rest
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  // Page 1 would show the first line of the file here; the frame's rule on row 21 then tells the
  // cover from the menu.
  EXPECT_EQ(page_row(con, 1), "");
  EXPECT_EQ(trimmed(con.row_text(21)), std::string(8, ' ') + std::string(63, '_'));
}

TEST(IntroPages, PageFourStartsTheSurveyWithoutAKey) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  ScriptedConsole con;
  con.type("4kkkk");
  const RunOutcome outcome = run_launcher(con);
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::program_started);
  EXPECT_EQ(page_row(con, 2), "Intro line 29");  // page 4 stays for the survey to load under
  EXPECT_EQ(page_row(con, 11), "Intro line 37");
}

// A line too long for its row would run into the rows below; it is refused by name, and since a
// restart cannot mend the file, the launcher ends instead of restarting for ever. Characters
// count, not bytes: 73 accented letters fit.
TEST(IntroPages, ALineLongerThanItsRowEndsTheLauncherNamingTheLine) {
  std::string accented;
  // Each letter is two bytes in UTF-8, so the line is 73 characters but 146 bytes, and a limit
  // counted in bytes would refuse it.
  for (int i = 0; i < 73; ++i) accented += "\xc3\xa9";
  struct Case {
    std::string line;
    bool refused;
  };
  // Text starts in column 8, so 73 characters end exactly in column 80 and the 74th would be the
  // first past the edge.
  const Case cases[] = {
      {std::string(200, 'x'), true}, {std::string(74, 'x'), true},
      {std::string(73, 'x'), false}, {accented, false},
      {accented + "x", true},
  };
  for (const Case& c : cases) {
    WorkFolder folder;
    std::vector<std::string> lines = numbered_lines(37);
    // Index 11 is the twelfth line of the file, the number the failure's reason must name.
    lines[11] = c.line;
    folder.write_lines("INTRO.COP", lines);
    ScriptedConsole con;
    con.type("1");
    const RunOutcome outcome = run_launcher(con);
    if (!c.refused) {
      // An accepted line lets the run go on to the cover, where the keys run out.
      EXPECT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted) << c.line;
      continue;
    }
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << c.line;
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->file, "INTRO.COP");
    // rfind with position 0 can match only at the start, so this tests the beginning of the reason
    // and leaves the rest of its wording free.
    EXPECT_EQ(outcome.failure->reason.rfind("line 12 has ", 0), 0u) << outcome.failure->reason;
    EXPECT_FALSE(any_frame_shows(con, 1, drive_error));
  }
}

TEST(DriveError, ThirtyEightLinesRestartFromTheMenu) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(38));
  ScriptedConsole con;
  // The only key takes the first menu; the read then fails, the message is shown, and the second
  // menu finds no key left.
  con.type("1");
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_TRUE(any_frame_shows(con, 1, drive_error));
  EXPECT_TRUE(shows_menu(con)) << con.dump();
  EXPECT_NEAR(con.elapsed_seconds(), 2.0, 0.5);  // the pause, on the virtual clock
}

TEST(DriveError, AFolderNamedLikeTheFileIsADriveError) {
  WorkFolder folder;
  // Unlike a missing file, which gives empty pages, a folder under this name counts as a read
  // failure.
  std::filesystem::create_directory("INTRO.COP");
  ScriptedConsole con;
  con.type("1");
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_TRUE(any_frame_shows(con, 1, drive_error));
  EXPECT_TRUE(shows_menu(con));
}

TEST(DriveError, AMissingSurveyWaitsForAKeyOnPageFourThenRestarts) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(37));
  {
    // One key short of a restart: the launcher is still waiting on page 4, so no message may have
    // been shown yet.
    ScriptedConsole con;
    con.make_unavailable("QSTNR1");
    con.type("1kkkk");
    EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(page_row(con, 2), "Intro line 29");
    EXPECT_FALSE(any_frame_shows(con, 1, drive_error));
  }
  ScriptedConsole con;
  con.make_unavailable("QSTNR1");
  // The fifth k answers the wait on page 4, and only then do the message and the new menu follow.
  con.type("1kkkkk");
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_TRUE(any_frame_shows(con, 1, drive_error));
  EXPECT_TRUE(shows_menu(con)) << con.dump();
}

TEST(DriveError, EveryPassAfterAFailureStartsAgainAtTheMenu) {
  WorkFolder folder;
  folder.write_lines("INTRO.COP", numbered_lines(38));
  ScriptedConsole con;
  // Each pass fails right after its menu and so uses one key; the third menu finds none.
  con.type("13");
  EXPECT_EQ(run_launcher(con).kind, RunOutcome::Kind::keys_exhausted);
  int messages = 0;
  bool shown_before = false;
  for (const console::Screen& frame : con.presented()) {
    const bool shown = trimmed(frame.row_text(1)) == drive_error;
    // The message may stand on several frames in a row, so only a change from not shown to shown
    // counts as a new one.
    messages += shown && !shown_before;
    shown_before = shown;
  }
  EXPECT_EQ(messages, 2);
  EXPECT_TRUE(shows_menu(con));
  // Two passes of about two seconds each.
  EXPECT_NEAR(con.elapsed_seconds(), 4.0, 0.5);
}

TEST(MissingIntroduction, GoesOnWithEmptyPagesToTheSurvey) {
  // The folder is left empty on purpose: without INTRO.COP the run must still reach the survey.
  WorkFolder folder;
  ScriptedConsole con;
  con.type("2kkkk");
  const RunOutcome outcome = run_launcher(con);
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::program_started) << con.dump();
  EXPECT_EQ(outcome.started_program, "QSTNR1");
  EXPECT_FALSE(any_frame_shows(con, 1, drive_error));
  for (int r = 1; r <= 14; ++r) EXPECT_EQ(page_row(con, r), "");
}

TEST(ChainBlock, SlotsRoundTripAndForeignValuesReadAsEmpty) {
  launcher::ChainBlock chain;
  chain.colour_flag = "1";
  chain.chain_tag = "1";
  chain.speed_factor = 30;
  // The pad is all blanks, so its exact length coming back shows that nothing trims it on the way.
  chain.chain_pad = std::string(40, ' ');
  chain.start_clock = {0, 23, 59, 7};
  const launcher::ChainBlock back = launcher::chain_from_slots(launcher::survey_slots(chain));
  EXPECT_EQ(back.colour_flag, "1");
  EXPECT_EQ(back.chain_tag, "1");
  EXPECT_EQ(back.speed_factor, 30);
  EXPECT_EQ(back.chain_pad, std::string(40, ' '));
  EXPECT_EQ(back.start_clock, chain.start_clock);

  // The same block through the launcher's three slots: its pad and clock are set, yet they must
  // read back as empty and zeros because they are not handed over.
  const auto three = launcher::launcher_slots(chain);
  ASSERT_EQ(three.size(), 3u);
  const launcher::ChainBlock partial = launcher::chain_from_slots(three);
  EXPECT_EQ(partial.speed_factor, 30);
  EXPECT_EQ(partial.chain_pad, "");
  EXPECT_EQ(partial.start_clock, (std::array<std::int16_t, 4>{}));

  // Values of another kind than the slot declares are not taken.
  const launcher::ChainBlock odd =
      launcher::chain_from_slots({5.0f, std::string("x"), std::string("6")});
  EXPECT_EQ(odd.colour_flag, "");
  EXPECT_EQ(odd.chain_tag, "x");
  // "6" is one of the menu's factors written as text; it reads as 0, so a string in the number's
  // slot is not converted.
  EXPECT_EQ(odd.speed_factor, 0);
}

// The speed factor arrives from outside the program (the hand-over can be set by anyone): only
// the menu's factors and 0 are taken, anything else reads as 0.
TEST(ChainBlock, OnlyTheMenusSpeedFactorsAreTaken) {
  struct Case {
    float handed;
    float taken;
  };
  // The refused values each defeat a looser check: 7 lies between the factors 6 and 10, so a range
  // would admit it; 1e-30f is greater than zero; and NaN makes every ordered comparison false, so
  // tests for too small or too large would not catch it.
  const Case cases[] = {
      {6, 6},
      {10, 10},
      {30, 30},
      {5, 5},
      {0, 0},
      {std::numeric_limits<float>::max(), 0},
      {std::numeric_limits<float>::infinity(), 0},
      {-std::numeric_limits<float>::infinity(), 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-6, 0},
      {7, 0},
      {1e-30f, 0},
  };
  for (const Case& c : cases) {
    const launcher::ChainBlock chain =
        launcher::chain_from_slots({std::string("1"), std::string(), c.handed});
    EXPECT_EQ(chain.speed_factor, c.taken) << c.handed;
  }
}

// copy_file throws when the target already exists, so call this once for each fresh folder.
// SOURCE_DIR must be defined by the build.
void copy_shipped_introduction(const WorkFolder& folder) {
  std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "launcher" / "data" / "INTRO.COP",
                             folder.path() / "INTRO.COP");
}

// The menu and the shipped introduction as terminals of 24, 23 and 20 rows show them: no screen
// leaves out a prompt, down to 23 rows none a row with something on it, and the figures say how
// many do.
TEST(IntroPages, InTwentyToTwentyFourRowsNoPromptIsLeftOut) {
  WorkFolder folder;
  copy_shipped_introduction(folder);
  ScriptedConsole con;
  con.type("2kkkk");
  ASSERT_EQ(run_launcher(con).kind, RunOutcome::Kind::program_started);
  // One run serves all three heights: the same presented screens are tallied again for each.
  for (const int rows : {24, 23, 20}) {
    const testing_support::RowsShownTally tally = testing_support::tally_rows_shown(
        con.presented(), {"Enter Selection", "press any key", "Press any key"}, rows);
    std::cout << "The launcher in " << rows << " rows: " << tally.hiding_text << " of "
              << tally.screens << " screens leave out a row with something on it\n";
    // Guards the checks below, which would pass without meaning anything if hardly any screens had
    // been presented.
    EXPECT_GE(tally.screens, 5);
    EXPECT_EQ(tally.prompts_hidden, std::vector<std::string>{}) << rows << " rows";
    if (rows >= 23) {
      EXPECT_EQ(tally.hiding_text, 0) << rows << " rows";
    }
  }
}

// The survey keeps each session's form and results in a file unless told to keep none: the
// welcome page says that they may be kept, and never that nothing is.
TEST(IntroPages, TheShippedWelcomeSaysTheResultsMayBeKept) {
  WorkFolder folder;
  copy_shipped_introduction(folder);
  ScriptedConsole con;
  // The menu's choice and one key for the cover are enough to bring up page 1.
  con.type("2k");
  run_launcher(con);
  bool said_kept = false;
  for (const console::Screen& screen : con.presented()) {
    for (int row = 1; row <= 25; ++row) {
      const std::string text = screen.row_text(row);
      EXPECT_EQ(text.find("Nothing you type is kept"), std::string::npos) << text;
      // Each row is searched by itself, so the phrase must stand whole on one line of INTRO.COP;
      // wrapping it over two lines makes this test fail.
      said_kept = said_kept || text.find("may be kept in a file") != std::string::npos;
    }
  }
  EXPECT_TRUE(said_kept);
}

}  // namespace
