// The reader form: six entries typed in turn with a small line editor under a title and the
// date, then a review in which any entry can be typed again until the reader presses X.
//
// Whatever is typed, nothing leaves its field: an entry takes no more characters than its field
// can show (37 columns on the form, up to the page's right edge on the correction row), and
// Enter cuts it to its width. A Backspace shows a "." where the removed character stood.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/record_layout.h"
#include "survey/texts.h"

namespace survey {
namespace {

constexpr int first_label_row = 3;  // form rows 3 to 9: the date, then entries 1 to 6
constexpr int last_label_row = first_label_row + copy_blocks::form_labels - 1;
constexpr int date_row = 3;
constexpr int form_rows = 11;
constexpr int form_col = 9;
constexpr int page_width = 64;
constexpr int form_field_length = 37;  // blanked after Enter on the form
constexpr int page_right_col = form_col + page_width - 1;
constexpr int correction_row = 19;
constexpr const char* correction_end = "(Enter)";

enum class EditMode { first_pass, correction };

struct Field {
  int row = 0;
  int col = 0;
  int length = 0;  // columns the entry may fill
};

const std::string& label(const SurveyState& state, int form_row) {
  return state.form_labels[static_cast<std::size_t>(form_row)];
}

std::string cut(const std::string& text, int width) {
  return text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

// Widths come from the copy file; a negative one would be no field at all, and one wider than
// the form's field could not be shown there.
int usable_width(float value) {
  if (!(value >= 0))
    return 0;  // negative, or not a number at all
  return static_cast<int>(std::min(console::floor(value), float{form_field_length}));
}

int entry_col(const SurveyState& state) {
  return state.value_column + form_col;
}

int correction_col(int width) {
  return static_cast<int>(console::round(static_cast<float>(page_width - width) * 0.5f + 9));
}

Field field_for(const SurveyState& state, Entry n, EditMode mode) {
  Field field;
  if (mode == EditMode::first_pass) {
    field.row = number_of(n) + 8;
    field.col = entry_col(state);
    field.length = std::min(form_field_length, console::screen_width() - field.col + 1);
  } else {
    field.row = correction_row;
    field.col = correction_col(state.width_of(n));
    field.length = std::min(page_right_col, console::screen_width()) - field.col + 1;
  }
  field.length = std::max(field.length, 0);
  return field;
}

bool is_entry_character(std::string_view key) {
  if (key.size() != 1)
    return false;
  const char ch = key[0];
  return ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= 'a' && ch <= 'z') || ch == '-' || ch == ',' || ch == '\'' ||
         console::is_letter_beyond_ascii(ch);
}

enum class Removal { none, last_character };

// The entry from the start of its field; after a removal a "." stands where the character was,
// and the cursor goes back to where the next character will appear.
void show_entry(const Field& field, const std::string& text, Removal removal) {
  console::locate(field.row, field.col);
  console::print_text(text);
  if (removal == Removal::last_character) {
    console::print_text(".");
    console::locate(field.row, field.col + static_cast<int>(text.size()));
  }
}

// The line editor for entry n.
void edit_entry(SurveyState& state, Entry n, EditMode mode) {
  const Field field = field_for(state, n, mode);
  std::string& text = state.entry(n);
  console::flush_keys();
  // Enter may arrive as a line feed here; a full field takes no more.
  const console::LineRules rules{is_entry_character, static_cast<std::size_t>(field.length),
                                 console::LineEnd::enter_or_line_feed};
  for (;;) {
    const std::string key = console::read_key();
    const console::LineKey done = console::apply_line_key(text, key, rules);
    if (done == console::LineKey::ended)
      break;
    if (done == console::LineKey::erased)
      show_entry(field, text, Removal::last_character);
    else if (done == console::LineKey::added)
      show_entry(field, text, Removal::none);
  }
  text = cut(text, state.width_of(n));
  if (mode == EditMode::first_pass) {
    console::locate(field.row, field.col);
    console::print_text(std::string(static_cast<std::size_t>(field.length), ' '));
    show_entry(field, text, Removal::none);
  }
}

void record_date(SurveyState& state) {
  const std::string& date = state.survey_date;
  const auto part = [&date](std::size_t start) {
    return start < date.size() ? console::value_of(date.substr(start, 2)) : 0.0f;
  };
  state.slot(record::survey_month) = part(0);
  state.slot(record::survey_day) = part(3);
  state.slot(record::survey_year) = part(6);  // two digits
}

void read_labels(SurveyState& state) {
  std::size_t longest = 0;
  for (int r = first_label_row; r <= last_label_row; ++r) {
    std::string& line = state.form_labels[static_cast<std::size_t>(r)];
    line = console::read_text_line(copy_file);
    longest = std::max(longest, line.size());
  }
  console::read_text_line(copy_file);  // not shown
  for (int r = first_label_row; r <= last_label_row; ++r) {
    std::string& line = state.form_labels[static_cast<std::size_t>(r)];
    line.insert(0, longest - line.size(), ' ');
  }
  state.value_column = static_cast<int>(longest) + 2;
  for (int r = 2; r <= form_rows; ++r) {
    state.page_lines[static_cast<std::size_t>(r)] =
        r >= first_label_row && r <= last_label_row ? label(state, r) : std::string();
  }
}

void read_widths(SurveyState& state) {
  for (int n = 1; n <= entry_count; ++n) {
    const int width = usable_width(console::value_of(console::read_text_line(copy_file)));
    state.entry_widths[static_cast<std::size_t>(n)] = width;
    state.entry(entry_numbered(n)) =
        std::string(static_cast<std::size_t>(width), '.') + state.text(texts::placeholder_end);
  }
}

std::string form_value(const SurveyState& state, int r) {
  if (r == date_row)
    return state.survey_date;
  if (r > date_row && r <= last_label_row)
    return state.entry(entry_numbered(r - date_row));
  return {};
}

void show_form(const SurveyState& state) {
  for (int r = 1; r <= form_rows; ++r) {
    console::locate(r + 5, form_col);
    if (r == 1) {
      colour(state.palette.accent_colour);
      console::print_line(state.page_lines[1]);
      continue;
    }
    colour(state.palette.body_colour);
    console::print_text(state.page_lines[static_cast<std::size_t>(r)]);
    console::print_text("  ");
    colour(state.palette.accent_colour);
    console::print_line(form_value(state, r));
  }
  colour(state.palette.body_colour);
  console::show_cursor();
}

void first_pass(SurveyState& state) {
  for (int n = 1; n <= entry_count; ++n) {
    console::locate(n + 8, entry_col(state));
    state.entry(entry_numbered(n)).clear();
    edit_entry(state, entry_numbered(n), EditMode::first_pass);
  }
}

// "m" and "f" become upper case; any other entry, empty too, stays as typed, and the report
// then greets the reader without "Mr." or "Ms.".
void upper_case_sex(std::string& sex) {
  if (sex == "m")
    sex = "M";
  else if (sex == "f")
    sex = "F";
}

void normalise_first_pass(SurveyState& state) {
  upper_case_sex(state.entry(Entry::sex));
  if (state.entry(Entry::grade) == "a")
    state.entry(Entry::grade) = "A";
}

void show_review(SurveyState& state) {
  const Palette& palette = state.palette;
  colour(palette.accent_colour);
  console::locate(16, 9);
  console::print_text(std::string(page_width, '-'));
  show_texts(state, {{17, 14, texts::review_check},
                     {18, 19, texts::review_change},
                     {19, 19, texts::review_accept}});

  upper_case_sex(state.entry(Entry::sex));

  colour(palette.body_colour);
  console::locate(8, 9);
  console::print_line(label(state, date_row) + "       " + state.survey_date);
  for (int n = 1; n <= entry_count; ++n) {
    console::locate(n + 8, 9);
    console::print_text(label(state, n + date_row) + "   <" + std::to_string(n) + "> " +
                        state.entry(entry_numbered(n)));
  }
  console::locate(20, 37);
  colour(palette.accent_colour);
  console::print_text("(   )");
  colour(palette.body_colour);
  console::locate(20, 39);
}

// The reader's answer at the review: 0 to accept the form, else the number of the entry to
// change.
int review_choice() {
  console::flush_keys();
  for (;;) {
    const std::string key = console::read_key();
    if (key == "x" || key == "X")
      return 0;
    if (const std::optional<int> entry = console::digit_of_key(key);
        entry && *entry >= 1 && *entry <= 6) {
      console::print_line(key);
      return *entry;
    }
  }
}

void correct_entry(SurveyState& state, Entry n) {
  for (int row = 17; row <= 20; ++row) {
    console::locate(row, 9);
    console::print_text(std::string(page_width, ' '));
  }
  console::locate(17, 24);
  colour(state.palette.accent_colour);
  console::print_text(state.text(texts::correction_prompt) + std::to_string(number_of(n)) + ":");
  const int width = state.width_of(n);
  const int col = correction_col(width);
  console::locate(correction_row, col);
  console::print_text(std::string(static_cast<std::size_t>(width), '.') + correction_end);
  console::locate(correction_row, col);
  state.entry(n).clear();
  colour(state.palette.body_colour);
  edit_entry(state, n, EditMode::correction);
  console::clear_screen();
  colour(state.palette.accent_colour);
  console::locate(6, 9);
  console::print_text(state.page_lines[1]);
}

}  // namespace

void registration_form(SurveyState& state) {
  record_date(state);
  state.page_lines[1] = std::string(19, ' ') + state.text(texts::form_title);
  read_labels(state);
  read_widths(state);
  console::clear_screen();
  console::read_text_line(copy_file);  // not shown
  show_form(state);

  first_pass(state);
  normalise_first_pass(state);
  for (;;) {
    show_review(state);
    const int n = review_choice();
    if (n == 0)
      break;
    correct_entry(state, entry_numbered(n));
  }
  console::hide_cursor();
  colour(state.palette.plain_colour);
  please_wait(state);
}

}  // namespace survey
