// The console and file services that the interactive programs reach the screen, keyboard, clock,
// printer, files and program start through. One console exists per process: a real terminal in
// the programs, a scripted one in tests; nothing here knows which of the two is installed.
//
// Rows and columns count from 1. Every operation that can fail (files, printer, program start)
// ends the program with a one-line message naming the operation, the file and the system's
// reason, unless a FailureTrap is armed (see below).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace console {

struct Failure;

inline constexpr int screen_rows = 25;

// ---------------------------------------------------------------------------------------------
// Screen
void set_width(int columns);  // 40 or 80; clears the screen, as a width change always did
int screen_width();
// The width the program draws in. A screen handed over at another width cannot be drawn on as
// it is, so the screen then starts afresh at this width; at this width it is kept.
void require_width(int columns);
void hide_key_labels();  // this host has no label line, so the bottom row is always free

// Absent trailing arguments keep their values. fg 0-15, 16-31 the blinking forms of 0-15;
// bg 0-7; border is the colour of the margin around the screen.
void set_colour(int fg);
void set_colour(int fg, int bg);
void set_colour(int fg, int bg, int border);
void clear_screen();  // current background everywhere, position row 1 column 1

void locate(int row, int col);
void locate_col(int col);
int cursor_row();  // the print position
int cursor_col();
void hide_cursor();
void show_cursor();

void print_text(std::string_view text);       // wraps past the last column
void print_line(std::string_view text = {});  // then column 1 of the next row, scrolling
void tab_to(int col);                         // spaces up to column col (next row if past it)
void print_number(float value);               // numeric print form plus one trailing space
std::string number_text(float value);         // sign position (" " or "-") and the digits

// Sends what the screen shows now to the terminal. Every wait for a key or for time does this
// itself; call it only where the moment of display matters.
void flush_screen();

// How a 40-column screen is shown on a terminal of at least 80 columns and 25 rows: on
// double-width lines (each character two columns wide), narrow, or wide only where the terminal
// is known to draw such lines (automatic, unless the program chooses otherwise). A host without
// such lines ignores the choice; the terminal takes it at its next 40-column screen.
enum class WideScreen { automatic, on, off };
void choose_wide_screen(WideScreen choice);
WideScreen chosen_wide_screen();
// The choice a setting's word names: "on", "off" or "auto"; any other word, or none, is
// automatic.
WideScreen wide_screen_from(const char* word);

// ---------------------------------------------------------------------------------------------
// Keyboard. A key is the text of its character ("\r" for Enter, "\b" for Backspace, "\x1b" for
// Escape); a key without a character is a text of two or more bytes starting with "\0", which no
// prompt lists.
// A prompt waits with read_key, which sleeps until the key comes; poll_key is for a loop that has
// more to do than wait.
std::string read_key();  // waits; no echo
std::string poll_key();  // the waiting key, or "" when none is waiting (idles briefly first)
void flush_keys();       // drops keys typed ahead
// Drops keys typed ahead, then waits for a fresh key, which is not used.
void wait_for_fresh_key();
// The value of a digit key, 0 to 9; none for any other key.
std::optional<int> digit_of_key(std::string_view key);
// A menu's choice by number: waits for a digit key from `lowest` to `highest`, passing over
// every other key without echo, and gives its value.
int read_menu_digit(int lowest, int highest);
// The keys that end and edit a typed line; terminals send either byte for Backspace.
inline constexpr std::string_view enter_key = "\r";
bool is_backspace_key(std::string_view key);
// Echoed, Backspace erases, Enter ends the row; the cursor is shown while the line is typed and
// left as it was afterwards.
std::string read_line(std::string_view prompt);
// Texts and keys are in the PC character set, one byte a character; a letter typed beyond ASCII
// (é, Ñ, ß) arrives as the PC's byte for it. Whether a byte is such a letter:
bool is_letter_beyond_ascii(char ch);
// The capital the PC set holds for such a letter (é É, ç Ç, ü Ü, ñ Ñ), or the letter itself
// where it holds none (à, ß); any other byte as it is.
char capital_beyond_ascii(char ch);
// Whether a key is a character typed that the PC set does not hold (ā, €, 字): such a key
// arrives as one that no prompt lists.
bool is_character_beyond_pc_set(std::string_view key);
// The terminal's bell, for a key refused where a character was typed.
void ring_bell();

// ---------------------------------------------------------------------------------------------
// Values. All arithmetic of the programs is single precision.
float value_of(std::string_view text);  // the number at the start, leading spaces skipped, else 0
// The same number in double precision, for an answer whose every digit counts (0 when it is
// out of range).
double value_of_exactly(std::string_view text);
// Whether the whole text is a number as the programs write one (" 9000 ", "-1.5E+07") or a
// person would type one ("9000", "+2.5D3"): spaces around it, a sign, digits with at most one
// point, and an exponent after E or D.
bool is_number_text(std::string_view text);
float random();  // uniform in [0, 1), never 1
void seed_random(std::uint32_t seed);
std::uint32_t seed_from_clock();  // returns the seed, which replays the draws
float floor(float x);
float round(float x);  // nearest whole number, halves away from zero

// ---------------------------------------------------------------------------------------------
// Clock and timed waits
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};
float clock_seconds();  // seconds since midnight, with fractions
TimeOfDay time_of_day();
std::string today_date();  // "MM-DD-YYYY"
// The host's steady clock, in seconds from a moment of its own: for intervals, which neither a
// change of the time of day nor midnight disturbs.
double steady_seconds();
// How far the local time is ahead of UTC now, in seconds (behind it, negative).
int utc_offset_seconds();

// The delay loops of the old programs: n iterations wait floor(n) / 335 second (none below 1),
// sleeping all the way.
inline constexpr double iterations_per_second = 335.0;
void busy_wait(float iterations);
// Waits this long, exactly, from the moment the screen has been flushed to the terminal: the
// sleep ends just before the deadline and a short spin meets it. Returns how long the screen was
// really shown, in seconds: where the host sees its display's frames (the page), from the frame
// that first showed it to the frame that replaced it; elsewhere from the flush to the wait's end.
double wait_seconds(double seconds);
// The time the user could not see the screen, because the window was too small for it and a
// notice showed in its place: a mark taken now, and the seconds hidden since a mark (up to now,
// a notice still showing included). A time measured for what the user saw leaves it out.
struct HiddenMark {
  double hidden_before = 0;
};
HiddenMark mark_hidden_time();
double seconds_hidden_since(const HiddenMark& mark);
// While one of these lives the screen is timed (a flashed phrase, a passage read against the
// clock): shown whole, or not at all. A window too short to show every row with something on it
// then shows the size notice, whose time counts as hidden, so that nothing is timed in part.
class TimedScreen {
 public:
  TimedScreen();
  ~TimedScreen();
  TimedScreen(const TimedScreen&) = delete;
  TimedScreen& operator=(const TimedScreen&) = delete;
};
// No timed wait lasts longer than this, whatever it was asked for (an endless one included);
// one that is not a number or not positive does not wait.
inline constexpr double longest_wait_seconds = 24 * 3600.0;

// ---------------------------------------------------------------------------------------------
// Printer: one line of the report. The job is handed over when the program ends or starts
// another, or at end_print_job().
void printer_line(std::string_view text);
void end_print_job();

// ---------------------------------------------------------------------------------------------
// Text files 1 to 3 (lines end in CR LF when written; CR LF and LF are read). A name ending in a
// dot has no extension; an existing file is found whatever the case of its name.
void open_input(int n, std::string_view name);
void open_output(int n, std::string_view name);  // creates or empties
// Replaces the named file whole: the lines are written to a new temporary file beside it, which
// takes the file's place at close(n) once all of it is on the disk. Until then, and whenever a
// write fails, the file keeps its old contents; failures name the file, not the temporary one.
// A file the user may not write is not replaced (the rename would need only the folder's
// permission): that fails at once, with the system's reason. A file kept for its owner alone
// (FileAccess::owner_only) is written readable and writable by the owner only, whatever its old
// permissions and the umask; otherwise the new file keeps the old one's permissions.
enum class FileAccess { as_before, owner_only };
void open_replacement(int n, std::string_view name, FileAccess access = FileAccess::as_before);
// The whole replacement in one call: write_lines writes the new lines to file n, and they take
// the file's place only when every one of them is on the disk. Any failure ends the program
// naming the file, with the old contents left; a trap armed by the caller does not catch it.
using LineWriter = std::function<void(int n)>;
void replace_file(int n, std::string_view name, const LineWriter& write_lines);
// The same for a caller that goes on without the file: the failure, with the old contents left,
// or nothing once the file has been replaced.
std::optional<Failure> replace_file_or_failure(int n, std::string_view name,
                                               const LineWriter& write_lines,
                                               FileAccess access = FileAccess::as_before);
// Removes what replacements of the named file left behind when their program ended before the
// rename (killed, or the machine stopped): the temporary files beside it whose writer no longer
// runs. Programs that replace one file call it where they take turns (under their lock).
void remove_abandoned_replacements(std::string_view name);
// The same rule over a whole folder, for a program that writes many files there (one per
// session): the paths of the temporary files, of replacements of any file in the folder, whose
// writer no longer runs, in byte order; and their removal. A folder that cannot be read has none.
std::vector<std::string> abandoned_replacements_in(std::string_view folder);
void remove_abandoned_replacements_in(std::string_view folder);
void close(int n);
void close_all();
bool at_end(int n);
std::string read_text_line(int n);  // the next line, without its end
std::string read_item(int n);       // items end at a comma or line end; quotes enclose an item
float read_number_item(int n);      // an item taken by a numeric target: its value
int line_number(int n);             // the line (from 1) the last line or item was read from
// The characters of a line from a file, as a screen row takes them: one a byte, since a file in
// UTF-8 is read into the PC set.
std::size_t character_count(std::string_view text);
bool file_exists(std::string_view name);  // found under that name, whatever its case

// One item of write_line: a text printed as print_text would, or a number as print_number would.
class LineItem {
 public:
  LineItem(std::string_view text) : text_(text) {}
  LineItem(const char* text) : text_(text) {}
  LineItem(const std::string& text) : text_(text) {}
  LineItem(float number) : text_(number_text(number) + " ") {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
void write_line(int n, std::initializer_list<LineItem> items);

// Record files share the numbers 1 to 3 with the text files.
void open_records(int n, std::string_view name, int record_length);
int record_count(int n);
std::string get_record(int n, int k);  // record k (from 1), record_length bytes

// An exclusive lock on a lock file (created when missing and left in place), for work on other
// files that must not overlap with the same work in another running program. It is let go by
// the destructor, or by the system when the program ends in any way. The host takes its turn
// with it (Host::take_turn), so that a page's copy of its files is brought up to date under it.
class FileLock {
 public:
  explicit FileLock(std::string_view name);  // opens the lock file; a failure is reported
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Tries for the lock until this much time has passed (only once for 0); true when held.
  bool take_within(double seconds);
  void take();  // waits as long as it takes, using no processor time
  bool held() const { return held_; }

 private:
  bool take_turn_once();  // with the lock file held: the host's turn too, or neither

  std::string name_;
  int descriptor_ = -1;
  bool held_ = false;
};

// ---------------------------------------------------------------------------------------------
// Program start. The values handed on are seen by position in the next program; a program that
// declares fewer slots than it received passes on only what it declares.
using ChainValue = std::variant<std::string, float, std::vector<std::int16_t>>;

// Ends this program and starts the named one of this system, looked for only in the folder of
// the running program; the screen stays as it is. Returns only when a trap is armed and the
// program could not be started.
void start_program(std::string_view name, const std::vector<ChainValue>& chain = {});
// The same for a program outside this system, looked for only in the folder of outside programs
// installed with this one (installed_helper_folder_for in data_folder.h): it is optional (when
// absent, this program ends normally, status 0) and finds the terminal as the shell had it,
// with the closing words (say_at_end, fail_at_end) said before it starts.
void start_outside_program(std::string_view name, const std::vector<ChainValue>& chain = {});
// The values the program that started this one handed on (empty when started by a user).
const std::vector<ChainValue>& received_chain();
// Offers the user the setting that replays what was just shown (a finished game's seed), where
// the host has room for it beside the program's screen: a page shows it as a link to share.
void offer_replay(std::string_view setting, std::string_view value);

// ---------------------------------------------------------------------------------------------
// Failures
// What a caller may tell failures apart by: a file to be read or a program to be started that is
// not there, or anything else. The operation and the reason are for the message only.
enum class FailureKind { other, not_there };
struct Failure {
  std::string operation;  // "open", "read", "write", "print", "start", ...
  std::string file;       // the file, printer or program concerned
  std::string reason;     // the system's reason
  FailureKind kind = FailureKind::other;
};
// The one line written to standard error. Control bytes and bytes beyond ASCII in its parts are
// shown as \xHH, and a part longer than a line can sensibly carry is cut short with "...". A
// file is named as this system spells it (see name_on_host).
std::string failure_message(const Failure& failure);
// A file's name as this system spells it: a name that ends in a dot to say it has no extension
// ("RDQVERB1.") is the file without the dot; "." and ".." and names ending in "/." stay.
std::string name_on_host(std::string_view name);
// A text from outside (a file, a setting, an argument) made safe for such a line: control bytes
// and bytes beyond ASCII as \xHH, and a text longer than a line can carry cut short with "...".
std::string printable_text(std::string_view text);

// Ends the program with the failure message (the terminal restored first). Programs call it for
// data they find unusable; a trap does not catch it.
[[noreturn]] void end_with_failure(const Failure& failure);

// While a trap is armed, a failing service records the first failure and returns a neutral value
// (empty text, 0, at end) instead of ending the program; the caller checks failed() after each
// step. Traps do not nest.
class FailureTrap {
 public:
  FailureTrap();
  ~FailureTrap();
  FailureTrap(const FailureTrap&) = delete;
  FailureTrap& operator=(const FailureTrap&) = delete;
  bool failed() const;
  const Failure& failure() const;
  void clear();
};

// ---------------------------------------------------------------------------------------------
// Files to be replaced: where a replacement goes and what stands in its way
// Where a replacement of the named file goes. A symbolic link under the name is followed to
// the regular file it leads to, which is replaced in its own folder and the link kept; a link
// that leads nowhere, or to anything but a regular file, is a failure.
struct ReplacementTarget {
  std::string file;    // the file replaced (the name as found, or the link's end)
  std::string folder;  // its folder, where the temporary file is made
  std::optional<Failure> failure;
};
ReplacementTarget replacement_target(std::string_view name);
// What would keep the named file from being replaced now, found without writing anything: the
// target's failure, a file the user may not write, a folder (or the nearest one there is, for a
// folder still to be made) in which no file can be made, a part of the path that is no folder.
std::optional<Failure> replacement_obstacle(std::string_view name);
// Gives a file a new name in its own folder, never taking the place of a file already there.
std::optional<Failure> rename_file(std::string_view name, std::string_view new_name);

// ---------------------------------------------------------------------------------------------
// The end of the program
// Words for the user once the program has given the terminal back, however it ends (the last
// screen left, a failure, an outside program started): lines for standard output, in the order
// they were said.
void say_at_end(std::string_view line);
// A failure the program went on past (a file it could not write, shown on the screen): at the
// end its line goes to standard error too, and the program ends with status 1. The first one
// is kept.
void fail_at_end(const Failure& failure);
struct ClosingWords {
  std::vector<std::string> lines;
  std::optional<Failure> failure;
};
const ClosingWords& closing_words();
// The program as the user started it (the path typed, or the name found on PATH), for a line
// that says what to type to start it again; empty where the host has no command line.
const std::string& command_started_as();

}  // namespace console
