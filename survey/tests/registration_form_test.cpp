// The reader form in the scripted console: set-up and layout, the line editor's keys, the
// normalisation of the sex code and of entry 6, the review keys and the correction row.
#include <gtest/gtest.h>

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

// Labels of 2 to 6 characters: L = 6, so the values start at column 6 + 2 + 9 = 17.
constexpr int entry_col = 17;
// Index 0 labels the date on row 8, and index n labels entry n on row n + 8. The form right-aligns
// each label in the six columns of "Grade:", so a longer label would move the values and call for
// another entry_col.
const std::vector<std::string> labels = {"Date:", "First", "Last",  "Sex",
                                         "Place", "Town",  "Grade:"};

class Form : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto texts = file_lines(shipped_data("RDQVERB1"));
    for (std::size_t k = 0; k < texts.size() && k < s.text_table.size(); ++k) {
      s.text_table[k] = texts[k];
    }
    s.palette = survey::palette_for("1");
    s.survey_date = "03/10/26";
  }

  // Lays out FORM in the order the form reads it: seven labels, a line to pass over, the six
  // widths, a second such line, then the start of the following block. Widths go in as text, so a
  // test can supply "none" or "-4".
  void write_form(const std::vector<std::string>& widths) {
    std::vector<std::string> block = labels;
    block.push_back("not shown");
    block.insert(block.end(), widths.begin(), widths.end());
    block.push_back("not shown either");
    block.push_back("the next block");
    folder.write_lines("FORM", block);
  }

  // Two endings are possible. If the form returns, the next line of FORM lands in after_form; if
  // it wants a key when none is left, the outcome is keys_exhausted and after_form stays empty.
  // Tests of a half-finished screen end their keys early on purpose.
  RunOutcome run(const std::string& keys,
                 const std::vector<std::string>& widths = {"15", "20", "1", "25", "20", "2"}) {
    write_form(widths);
    con.type(keys);
    return con.run([this] {
      console::open_input(survey::copy_file, "FORM");
      survey::registration_form(s);
      after_form = console::read_text_line(survey::copy_file);
    });
  }

  std::string entry_row(int n) const { return trimmed(con.row_text(n + 8).substr(entry_col - 1)); }
  const std::string& entry(int n) const { return s.form_entries[static_cast<std::size_t>(n)]; }

  SurveyFolder folder;
  ScriptedConsole con;
  survey::SurveyState s;
  std::string after_form;
};

// Answers all six entries and leaves the form at its review, so whatever is appended is a review
// key: 1 to 6 opens that entry for correction, "x" accepts the form.
const std::string full_form = "Ann\rLee\rf\rHill School\rOrton\ra\r";

TEST_F(Form, SetUpDrawsTitleLabelsDateAndPlaceholders) {
  EXPECT_EQ(run("").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(s.survey_record[10], 3);
  EXPECT_EQ(s.survey_record[11], 10);
  EXPECT_EQ(s.survey_record[12], 26);
  EXPECT_EQ(s.value_column, 8);
  EXPECT_EQ(con.text_at(6, 28, static_cast<int>(s.text_table[0].size())), s.text_table[0]);
  EXPECT_EQ(con.cell(6, 28).fg, 4);
  EXPECT_EQ(con.text_at(8, 9, 16), " Date:  03/10/26");
  EXPECT_EQ(con.cell(8, 10).fg, 1);  // label in the body colour
  EXPECT_EQ(con.cell(8, 17).fg, 4);  // value in the accent colour
  EXPECT_EQ(con.text_at(9, 9, 6), " First");
  EXPECT_EQ(entry_row(1), std::string(15, '.') + s.text_table[1]);
  EXPECT_EQ(entry_row(3), "." + s.text_table[1]);
  EXPECT_EQ(entry_row(6), ".." + s.text_table[1]);
  EXPECT_EQ(con.text_at(14, 9, 6), "Grade:");
  EXPECT_EQ(con.screen().row(), 9);
  EXPECT_EQ(con.screen().col(), entry_col);
}

struct EditCase {
  const char* what;
  std::string keys;   // typed into entry 1 (width 15); the run stops waiting for more
  std::string shown;  // row 9 from the entry's column
  int cursor_offset;  // where the next character goes, from the entry's column
};

// GoogleTest finds this through the argument's namespace and prints a failing case by its
// description; without it the parameter would appear as raw bytes.
void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.what;
}

// Adds only the parameter interface, because Form already derives from testing::Test and
// TestWithParam would bring in that base a second time.
class FirstPassEditor : public Form, public ::testing::WithParamInterface<EditCase> {};

TEST_P(FirstPassEditor, ShowsTheEntryOverItsPlaceholder) {
  const EditCase& c = GetParam();
  EXPECT_EQ(run(c.keys).kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(entry_row(1), c.shown) << c.what;
  EXPECT_EQ(con.screen().row(), 9) << c.what;
  EXPECT_EQ(con.screen().col(), entry_col + c.cursor_offset) << c.what;
  EXPECT_EQ(trimmed(con.row_text(10)).substr(8),
            "  Last  " + std::string(20, '.') + s.text_table[1])
      << "the next row is untouched";
}

const std::string dots15 = std::string(15, '.');

// Each expected row is the typed text laid over 15 dots and "(Enter)", 22 columns in all. Nineteen
// letters hide the dots and "(Ent", which leaves "er)". A Backspace puts a dot back where the
// letter stood. The field's 37 columns run from 17 to 53, and further letters are not shown.
INSTANTIATE_TEST_SUITE_P(
    Keys, FirstPassEditor,
    ::testing::Values(
        EditCase{"Backspace first changes nothing", "\b", dots15 + "(Enter)", 0},
        EditCase{"Backspace after two letters", "ab\b", "a" + std::string(14, '.') + "(Enter)", 1},
        EditCase{"DEL counts as Backspace", "abc\x7f\x7f", "a" + std::string(14, '.') + "(Enter)",
                 1},
        EditCase{"a letter after a Backspace", "ab\bc", "ac" + std::string(13, '.') + "(Enter)", 2},
        EditCase{"letters, digits, space and - , '", "Jo-ann, O'Day 7", "Jo-ann, O'Day 7(Enter)",
                 15},
        EditCase{"other keys ignored", "a!.\x1b?b", "ab" + std::string(13, '.') + "(Enter)", 2},
        EditCase{"typing past the placeholder is shown", "abcdefghijklmnopqrs",
                 "abcdefghijklmnopqrs" + std::string("er)"), 19},
        EditCase{"the field holds 37 columns at most", std::string(50, 'w'), std::string(37, 'w'),
                 37}));

// The width is applied at Enter, not while typing: 20 letters go in, 15 are stored, and the row
// loses both "pqrst" and the rest of the placeholder.
TEST_F(Form, EnterCutsTheEntryToItsWidthAndBlanksTheField) {
  EXPECT_EQ(run("abcdefghijklmnopqrst\r").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(entry(1), "abcdefghijklmno");
  EXPECT_EQ(entry_row(1), "abcdefghijklmno");
  EXPECT_EQ(con.screen().row(), 10) << "on to entry 2";
}

TEST_F(Form, EnterOnAnEmptyEntryLeavesItEmpty) {
  EXPECT_EQ(run("\r").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(entry(1), "");
  EXPECT_EQ(entry_row(1), "");
}

TEST_F(Form, AKeyTypedAheadOfAnEntryIsDropped) {
  write_form({"15", "20", "1", "25", "20", "2"});
  // These keys are queued before the entry starts to read, which run() has no way to do, so the
  // test repeats its steps. Were they kept, the entry would be "zzAnn".
  con.type_ahead("zz");
  con.type("Ann\r");
  con.run([this] {
    console::open_input(survey::copy_file, "FORM");
    survey::registration_form(s);
  });
  EXPECT_EQ(entry(1), "Ann");
}

TEST_F(Form, AcceptedFormEndsOnThePleaseWaitMessage) {
  ASSERT_EQ(run(full_form + "x").kind, RunOutcome::Kind::returned) << con.dump();
  EXPECT_EQ(entry(1), "Ann");
  EXPECT_EQ(entry(2), "Lee");
  EXPECT_EQ(entry(3), "F");
  EXPECT_EQ(entry(4), "Hill School");
  EXPECT_EQ(entry(5), "Orton");
  EXPECT_EQ(entry(6), "A");
  EXPECT_EQ(after_form, "the next block") << "block 2 is read whole";
  // Row 12 held entry 4 until now. Comparing the row from its first column shows that the label
  // and "Hill School" are gone as well as the message being there.
  EXPECT_EQ(trimmed(con.row_text(12)), std::string(30, ' ') + s.text_table[36]);
  EXPECT_FALSE(con.screen().cursor_visible());
}

TEST_F(Form, TheReviewNumbersTheEntries) {
  // Entries 3, 4 and 6 are left empty. On the review "<n>" takes columns 18 to 20 and the values
  // move from column 17 to 22, as does the date, which has no number.
  EXPECT_EQ(run("Ann\rLee\r\r\rOrton\r\r").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(trimmed(con.row_text(8)), std::string(8, ' ') + " Date:       03/10/26");
  EXPECT_EQ(trimmed(con.row_text(9)), std::string(8, ' ') + " First   <1> Ann");
  EXPECT_EQ(trimmed(con.row_text(11)), std::string(8, ' ') + "   Sex   <3>");  // left empty
  EXPECT_EQ(con.row_text(12).substr(8, 13), " Place   <4> ") << "an empty entry ends the row";
  EXPECT_EQ(trimmed(con.row_text(12)), std::string(8, ' ') + " Place   <4>");
  EXPECT_EQ(con.text_at(16, 9, 64), std::string(64, '-'));
  EXPECT_EQ(con.text_at(17, 14, static_cast<int>(s.text_table[2].size())), s.text_table[2]);
  EXPECT_EQ(con.text_at(18, 19, static_cast<int>(s.text_table[3].size())), s.text_table[3]);
  EXPECT_EQ(con.text_at(19, 19, static_cast<int>(s.text_table[4].size())), s.text_table[4]);
  EXPECT_EQ(con.text_at(20, 37, 5), "(   )");
  EXPECT_EQ(con.screen().col(), 39);
}

struct SexCase {
  std::string typed;
  std::string stored;
};

class SexCode : public Form, public ::testing::WithParamInterface<SexCase> {};

// Only "m" and "f" change (to upper case); anything else stays as typed, so that the report
// greets a reader who entered neither M nor F without "Mr." or "Ms.".
TEST_P(SexCode, LowerCaseMAndFAreRaisedAndNothingElseChanges) {
  const std::string keys = "A\rB\r" + GetParam().typed + "\rC\rD\rE\rx";
  // Entry 3 is widened from 1 to 3 for this test. At width 1 "fem" would be cut to "f", and the
  // case could not show that a longer answer is left alone.
  ASSERT_EQ(run(keys, {"15", "20", "3", "25", "20", "2"}).kind, RunOutcome::Kind::returned);
  EXPECT_EQ(entry(3), GetParam().stored) << "typed " << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(Typed, SexCode,
                         ::testing::Values(SexCase{"f", "F"}, SexCase{"F", "F"}, SexCase{"m", "M"},
                                           SexCase{"M", "M"}, SexCase{"", ""}, SexCase{"q", "q"},
                                           SexCase{"fem", "fem"}, SexCase{"x", "x"}));

// The first pass stores "A"; key 6 then reopens the entry, and the corrected "a" is kept as typed.
// Entry 3 behaves differently, as the next test shows.
TEST_F(Form, EntrySixIsUpperCasedOnlyAfterTheFirstPass) {
  ASSERT_EQ(run(full_form + "6a\rx").kind, RunOutcome::Kind::returned) << con.dump();
  EXPECT_EQ(entry(6), "a");
}

TEST_F(Form, ASexCodeChangedToLowerCaseIsUpperCasedAgain) {
  ASSERT_EQ(run(full_form + "3m\rx").kind, RunOutcome::Kind::returned);
  EXPECT_EQ(entry(3), "M");
}

// The digits 0, 7, 8 and 9 name no entry. Row 17 is checked because a correction would put its
// heading there, and the cursor because an echoed key would move it.
TEST_F(Form, ReviewIgnoresKeysItDoesNotList) {
  EXPECT_EQ(run(full_form + "0789yq\r\b").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(con.text_at(20, 37, 5), "(   )");
  EXPECT_EQ(con.screen().col(), 39);
  EXPECT_EQ(con.text_at(17, 14, static_cast<int>(s.text_table[2].size())), s.text_table[2]);
}

// The width must match the one run() gives that entry by default; col is where the first dot
// stands.
struct CorrectionCase {
  int entry;
  int width;
  int col;
};

class CorrectionRow : public Form, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectionRow, StandsCentredForTheEntrysWidth) {
  const CorrectionCase& c = GetParam();
  EXPECT_EQ(run(full_form + std::to_string(c.entry)).kind, RunOutcome::Kind::keys_exhausted);
  for (int row : {18, 20}) {
    EXPECT_EQ(trimmed(con.row_text(row).substr(8)), "") << "row " << row << " blanked";
  }
  const std::string heading = s.text_table[5] + std::to_string(c.entry) + ":";
  EXPECT_EQ(con.text_at(17, 24, static_cast<int>(heading.size())), heading);
  EXPECT_EQ(con.text_at(19, c.col, c.width + 7),
            std::string(static_cast<std::size_t>(c.width), '.') + "(Enter)");
  EXPECT_EQ(con.text_at(19, c.col - 1, 1), " ");
  EXPECT_EQ(con.screen().row(), 19);
  EXPECT_EQ(con.screen().col(), c.col);
}

// The dots alone are centred, without "(Enter)". These columns equal 41 - width / 2 in whole
// numbers: width 25 gives 41 - 12 = 29, and width 1 gives 41 - 0 = 41.
INSTANTIATE_TEST_SUITE_P(Widths, CorrectionRow,
                         ::testing::Values(CorrectionCase{2, 20, 31}, CorrectionCase{4, 25, 29},
                                           CorrectionCase{1, 15, 34}, CorrectionCase{3, 1, 41}));

TEST_F(Form, BackspaceOnTheCorrectionRowShowsADotWhereTheCharacterStood) {
  EXPECT_EQ(run(full_form + "2Zedd\b").kind, RunOutcome::Kind::keys_exhausted);
  // Three letters and 17 dots fill the 20 columns from 31, so the next character goes to 31 + 3 =
  // 34.
  EXPECT_EQ(con.text_at(19, 31, 27), "Zed." + std::string(16, '.') + "(Enter)");
  EXPECT_EQ(con.screen().row(), 19);
  EXPECT_EQ(con.screen().col(), 34) << "the cursor stands where the next character goes";
}

TEST_F(Form, ACorrectedEntryReplacesTheOldOneOnTheReview) {
  EXPECT_EQ(run(full_form + "2Zedd\b\r").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(entry(2), "Zed");
  EXPECT_EQ(trimmed(con.row_text(10)), std::string(8, ' ') + "  Last   <2> Zed");
  EXPECT_EQ(con.text_at(6, 28, static_cast<int>(s.text_table[0].size())), s.text_table[0]);
  EXPECT_EQ(trimmed(con.row_text(7)), "");
  EXPECT_EQ(con.text_at(20, 37, 5), "(   )");
}

TEST_F(Form, ALongCorrectionStaysInsideThePage) {
  EXPECT_EQ(run(full_form + "4" + std::string(60, 'k')).kind, RunOutcome::Kind::keys_exhausted);
  // From column 29 to the page's last column, 72, there is room for 72 - 29 + 1 = 44 letters. The
  // other 16 neither run past the edge nor wrap on to row 20.
  EXPECT_EQ(con.text_at(19, 29, 44), std::string(44, 'k'));
  EXPECT_EQ(trimmed(con.row_text(19)).size(), 72u);
  EXPECT_EQ(trimmed(con.row_text(20)), "");
}

TEST_F(Form, ALongCorrectionIsCutToItsWidth) {
  ASSERT_EQ(run(full_form + "4" + std::string(60, 'k') + "\rx").kind, RunOutcome::Kind::returned);
  EXPECT_EQ(entry(4), std::string(25, 'k'));
}

// A negative or non-numeric width leaves no room, so "abc" and "def" are cut to nothing, though
// each entry still takes its Enter. Entry 4 keeps "ghi", so the bad widths do not disturb the ones
// after them.
TEST_F(Form, WidthsThatAreNotUsableGiveEmptyEntries) {
  ASSERT_EQ(run("abc\rdef\rf\rghi\rjkl\rmno\rx", {"-4", "none", "1", "25", "20", "2"}).kind,
            RunOutcome::Kind::returned)
      << con.dump();
  EXPECT_EQ(entry(1), "");
  EXPECT_EQ(entry(2), "");
  EXPECT_EQ(entry(4), "ghi");
}

}  // namespace
