// Counts the bytes the terminal host sends to an 80 x 25 pseudo-terminal (TERM=xterm-256color)
// for
//   (a) a full screen of coloured text,
//   (b) three short fields rewritten afterwards ("WEEK  2 " and two money figures),
//   (c) a refresh with nothing changed,
// and prints each beside its lower bound: the changed characters, plus the shortest cursor moves
// and colour changes they need on that terminal. Targets: (a) fewer bytes than writing every
// cell with its colour, (b) at most 1.5 times its lower bound, (c) nothing at all.
// Twice: for the 80-column screen, and for the 40-column screen drawn wide on double-width lines
// (the wide screen chosen on), whose switch from the narrow start-up screen is counted too.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pseudo_terminal.h"
#include "console/console.h"
#include "console/host.h"
#include "console/screen.h"
#include "console/terminal/terminal.h"

namespace {

// ---------------------------------------------------------------------------------------------
// What is drawn: the same functions make the child's screen and the model the bounds use.

struct Field {
  int row, col, fg, bg;
  const char* before;
  const char* after;
};

// The screen's width, and where its money figures stand.
struct Layout {
  int width;
  int money_column;
};

constexpr Layout narrow_layout{80, 41};
constexpr Layout wide_layout{40, 21};

struct Fields {
  Field field[3];
};

Fields fields_of(const Layout& layout) {
  return Fields{{{3, 3, 14, 1, "WEEK  1 ", "WEEK  2 "},
                 {10, layout.money_column, 10, 0, "$1,250,000", "$1,317,000"},
                 {18, layout.money_column, 15, 4, "$12,400,000", "$13,717,000"}}};
}

// The three fields with the text each has before or after the update, the cursor then parked.
void print_fields(const Layout& layout, const char* Field::*text) {
  for (const Field& field : fields_of(layout).field) {
    console::locate(field.row, field.col);
    console::set_colour(field.fg, field.bg);
    console::print_text(field.*text);
  }
  console::set_colour(7, 0);
  console::locate(24, 1);
}

void draw_full_screen(const Layout& layout) {
  console::set_colour(7, 0);
  console::clear_screen();
  for (int row = 1; row <= console::screen_rows; ++row) {
    for (int segment = 0; segment < layout.width / 20; ++segment) {
      const int bg = (row + 3 * segment) % 8;
      int fg = (row * 5 + segment * 3) % 16;
      if ((fg & 7) == bg)
        fg = (fg + 9) % 16;
      char text[32];
      std::snprintf(text, sizeof text, "ROW %02d PART %d TEXT. ", row, segment + 1);
      console::locate(row, segment * 20 + 1);
      console::set_colour(fg, bg);
      console::print_text(std::string(text).substr(0, 20));
    }
  }
  print_fields(layout, &Field::before);
}

void rewrite_fields(const Layout& layout) {
  print_fields(layout, &Field::after);
}

// ---------------------------------------------------------------------------------------------
// Lower bounds on xterm-256color: SGR "\e[3x;4x;5m", moves CUP "\e[r;cH", HPA "\e[cG", VPA
// "\e[rd", CUF/CUB/CUU/CUD "\e[nC", CR, LF, or rewriting cells that already show the right thing.

struct Pen {
  int fg = 7, bg = 0;
  bool blink = false;
};

int digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

int sgr_bytes(const Pen& from, const console::Cell& to) {
  int parameters = 0, length = 0;
  if (from.fg != to.fg)
    ++parameters, length += 2;  // 3x or 9x
  if (from.bg != to.bg)
    ++parameters, length += 2;  // 4x
  if (from.blink != to.blink)
    ++parameters, length += to.blink ? 1 : 2;  // 5 or 25
  return parameters == 0 ? 0 : 3 + length + parameters - 1;
}

bool same_look(const Pen& pen, const console::Cell& cell) {
  return pen.fg == cell.fg && pen.bg == cell.bg && pen.blink == cell.blink;
}

// From (row, col) to (to_row, to_col), both 1-based; bridge_ok says the cells between on the
// same row could be written again as they are, with the current pen.
int move_bytes(int row, int col, int to_row, int to_col, bool bridge_ok) {
  if (row == to_row && col == to_col)
    return 0;
  int best = 4 + digits(to_row) + digits(to_col);  // CUP
  if (to_col == 1)
    best = to_row == 1 ? 3 : 3 + digits(to_row);  // CUP with its defaults left out
  if (row == to_row) {
    best = std::min(best, 3 + digits(to_col));  // HPA
    const int distance = std::abs(to_col - col);
    best = std::min(best, distance == 1 ? 3 : 3 + digits(distance));  // CUF / CUB
    if (to_col == 1)
      best = std::min(best, 1);  // CR
    if (bridge_ok && to_col > col)
      best = std::min(best, to_col - col);
  } else {
    if (to_col == col) {
      best = std::min(best, 3 + digits(to_row));  // VPA
      if (to_row == row + 1)
        best = std::min(best, 1);  // LF
    }
    if (to_col == 1 && to_row == row + 1)
      best = std::min(best, 2);  // CR LF
  }
  return best;
}

// The bytes any program needs at the least to turn the terminal from `before` into `after`, with
// the cursor at (row, col) and the default pen to begin with, and left at the print position.
int lower_bound(const console::Screen& before, const console::Screen& after, int row, int col) {
  Pen pen;
  int bytes = 0;
  for (int r = 1; r <= console::Screen::rows; ++r) {
    for (int c = 1; c <= after.width(); ++c) {
      const console::Cell& wanted = after.cell(r, c);
      if (wanted == before.cell(r, c))
        continue;
      bool bridge_ok = r == row && c > col;
      for (int between = col; bridge_ok && between < c; ++between) {
        bridge_ok = same_look(pen, after.cell(r, between));
      }
      bytes += move_bytes(row, col, r, c, bridge_ok);
      bytes += sgr_bytes(pen, wanted) + 1;
      pen = Pen{wanted.fg, wanted.bg, wanted.blink};
      row = r;
      col = c + 1;  // the last column keeps the cursor there; the difference is one move at most
    }
  }
  if (after.cursor_visible())
    bytes += move_bytes(row, col, after.row(), after.col(), false);
  return bytes;
}

// Every cell written with its own colours: "\e[3x;4xm" and the character, after one CUP home.
int every_cell_bytes(const console::Screen& screen) {
  return 3 + console::Screen::rows * screen.width() * (8 + 1);
}

// ---------------------------------------------------------------------------------------------
// The child draws through the terminal host; after each step it says so on `done` and waits for
// `go`, so that the parent can count the bytes of each step apart.

void signal_step(int done, int go) {
  const char byte = 's';
  if (write(done, &byte, 1) != 1)
    std::_Exit(3);
  char answer = 0;
  if (read(go, &answer, 1) != 1)
    std::_Exit(3);
}

int run_child(int done, int go, const Layout& layout) {
  if (layout.width == 40)
    console::choose_wide_screen(console::WideScreen::on);
  return console::run_on_terminal("terminal_bytes", [&] {
    signal_step(done, go);  // the start-up
    if (layout.width == 40) {
      console::set_width(40);
      console::flush_screen();
      signal_step(done, go);
    }
    draw_full_screen(layout);
    console::flush_screen();
    signal_step(done, go);
    rewrite_fields(layout);
    console::flush_screen();
    signal_step(done, go);
    console::flush_screen();
    signal_step(done, go);
  });
}

// One read of the terminal's output, added to the step's count (and text).
bool take_output(int master, long& bytes, std::string* shown) {
  char buffer[65536];
  const ssize_t count = read(master, buffer, sizeof buffer);
  if (count <= 0)
    return false;
  bytes += count;
  if (shown != nullptr)
    shown->append(buffer, static_cast<std::size_t>(count));
  return true;
}

// Reads the terminal's output until the child reports a step done, then what is still on its way.
long count_step(int master, int done, int go, std::string* shown = nullptr) {
  long bytes = 0;
  for (;;) {
    pollfd watched[2] = {{master, POLLIN, 0}, {done, POLLIN, 0}};
    if (poll(watched, 2, 5000) <= 0)
      return -1;
    if (watched[0].revents & POLLIN)
      take_output(master, bytes, shown);
    if (watched[1].revents & POLLIN)
      break;
  }
  char byte = 0;
  if (read(done, &byte, 1) != 1)
    return -1;
  // The child's writes are complete before it reports, so what remains is already readable.
  for (pollfd master_only{master, POLLIN, 0}; poll(&master_only, 1, 50) > 0;) {
    if (!take_output(master, bytes, shown))
      break;
  }
  if (write(go, "g", 1) != 1)
    return -1;
  return bytes;
}

void drain_until_end(int master) {
  char buffer[4096];
  for (pollfd watched{master, POLLIN, 0}; poll(&watched, 1, 2000) > 0;) {
    if (read(master, buffer, sizeof buffer) <= 0)
      return;
  }
}

// The bound of the switch to double-width lines: on each row a move and the line width, the
// cells kept as they were.
int switch_bound() {
  return 3 + 3 + (console::Screen::rows - 1) * (2 + 3);
}

void print_escaped(const std::string& bytes) {
  for (char ch : bytes) {
    if (ch == '\x1b') {
      std::printf("\\e");
    } else {
      std::putchar(ch);
    }
  }
  std::printf("\n");
}

// One run of the child for the layout: prints its table and says whether its targets are met.
bool measure(const Layout& layout) {
  // The child starts from the screen a program starts with.
  console::set_width(80);
  console::set_colour(7, 0);
  console::clear_screen();
  int done[2], go[2];
  if (pipe(done) != 0 || pipe(go) != 0)
    return false;
  int master = -1;
  std::fflush(stdout);  // or the child would send what is still buffered to its terminal
  const pid_t child =
      start_on_pseudo_terminal(master, [&] { return run_child(done[1], go[0], layout); });
  if (child < 0)
    return false;

  const long start_up = count_step(master, done[0], go[1]);
  const long switched = layout.width == 40 ? count_step(master, done[0], go[1]) : 0;
  const long full = count_step(master, done[0], go[1]);
  std::string fields_output;
  const long fields_bytes = count_step(master, done[0], go[1], &fields_output);
  const long unchanged = count_step(master, done[0], go[1]);
  if (write(go[1], "g", 1) != 1)
    return false;
  drain_until_end(master);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  for (int fd : {done[0], done[1], go[0], go[1], master}) close(fd);

  // The model of what the child drew, made the same way without a terminal.
  console::set_width(layout.width);
  const console::Screen blank = console::current_screen();
  draw_full_screen(layout);
  const console::Screen full_screen = console::current_screen();
  rewrite_fields(layout);
  const console::Screen rewritten = console::current_screen();

  const int full_bound = lower_bound(blank, full_screen, 1, 1);
  const int fields_bound =
      lower_bound(full_screen, rewritten, full_screen.row(), full_screen.col());
  if (layout.width == 40) {
    std::printf("\nThe 40-column screen on double-width lines (chosen on), same terminal\n\n");
  } else {
    std::printf("Bytes sent to an 80 x 25 xterm-256color pseudo-terminal\n\n");
  }
  std::printf("%-40s %8s %12s   %s\n", "", "bytes", "lower bound", "target");
  std::printf("%-40s %8ld %12s   %s\n", "start-up (blank screen)", start_up, "-", "-");
  if (layout.width == 40) {
    std::printf("%-40s %8ld %12d   %s\n", "switch to double-width lines (blank)", switched,
                switch_bound(), "- (once, every cell drawn)");
  }
  std::printf("%-40s %8ld %12d   fewer than %d (every cell with its colour)\n",
              "(a) full screen of coloured text", full, full_bound, every_cell_bytes(full_screen));
  std::printf("%-40s %8ld %12d   at most %.0f (1.5 x the bound), %.2f x now\n",
              "(b) three short fields rewritten", fields_bytes, fields_bound, 1.5 * fields_bound,
              static_cast<double>(fields_bytes) / fields_bound);
  std::printf("%-40s %8ld %12d   0\n", "(c) refresh with nothing changed", unchanged, 0);
  std::printf("\n(b) as sent: ");
  print_escaped(fields_output);
  const bool met = full < every_cell_bytes(full_screen) &&
                   static_cast<double>(fields_bytes) <= 1.5 * fields_bound && unchanged == 0;
  std::printf("\ntargets %s\n", met ? "met" : "NOT met");
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

}  // namespace

int main() {
  const bool narrow = measure(narrow_layout);
  const bool wide = measure(wide_layout);
  return narrow && wide ? 0 : 1;
}
