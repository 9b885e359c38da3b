// The page host. The page's side (page/console.js) keeps the rows, the key queue and the
// timers; this side decides what to draw and when to wait. Every wait suspends the program
// through Asyncify, so the page stays responsive and the processor idle.
#include "web/page_host.h"

#include <emscripten.h>
#include <time.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/character_set.h"
#include "console/handover.h"
#include "web/page_storage.h"
#include "web/printer_download.h"
#include "web/run_in_page.h"

namespace web {
namespace {

// How long a poll for a key idles when none is waiting, as on the terminal.
constexpr double brief_wait_ms = 50;

// The programs that have a page, comma-separated, from the table of programs (web/CMakeLists.txt).
constexpr std::string_view programs_with_pages = PROGRAMS_WITH_PAGES;

// The longest key is a PC scan-code pair; the page never queues more than a few bytes a key.
constexpr int longest_key = 8;

// clang-format off
EM_JS(void, page_draw_row, (int row, int width, const std::uint16_t* cells), {
  StudioPage.drawRow(row, width, HEAPU16.subarray(cells >> 1, (cells >> 1) + 4 * width));
});
EM_JS(void, page_set_frame, (int width, int border), {
  StudioPage.setFrame(width, border);
});
EM_JS(void, page_place_cursor, (int row, int col, int visible), {
  StudioPage.placeCursor(row, col, visible != 0);
});
EM_JS(int, page_take_key, (char* buffer, int size), {
  return StudioPage.takeKey(HEAPU8.subarray(buffer, buffer + size));
});
EM_JS(void, page_drop_keys, (), {
  StudioPage.dropKeys();
});
EM_JS(void, page_count_key_read, (), {
  StudioPage.countKeyRead();
});
EM_ASYNC_JS(void, page_wait_for_key, (double timeout_ms), {
  await StudioPage.keyArrival(timeout_ms);
});
// An exact wait gives the milliseconds the screen was shown, an ordinary one a negative number.
EM_ASYNC_JS(double, page_sleep_until, (double deadline_ms, int exact), {
  return await StudioPage.sleepUntil(deadline_ms, exact != 0);
});
EM_JS(void, page_show_end, (int status, const char* message), {
  StudioPage.showEnd(status, message ? UTF8ToString(message) : "");
});
EM_ASYNC_JS(void, page_halt, (), {
  await new Promise(() => {});
});
EM_JS(void, page_move_to, (const char* program, const char* handover), {
  StudioPage.moveTo(UTF8ToString(program), UTF8ToString(handover));
});
EM_ASYNC_JS(int, page_take_turn, (const char* lock, int wait), {
  return await StudioPage.takeTurn(UTF8ToString(lock), wait != 0);
});
EM_ASYNC_JS(void, page_end_turn, (const char* lock), {
  await StudioPage.endTurn(UTF8ToString(lock));
});
EM_JS(void, page_offer_replay, (const char* parameter, const char* value), {
  StudioPage.offerReplay(UTF8ToString(parameter), UTF8ToString(value));
});
// clang-format on

// The four numbers per cell that the page reads: the character as Unicode, foreground,
// background, blinking.
using RowCells = std::array<std::uint16_t, 4 * console::Screen::max_columns>;

// The PC's characters beyond ASCII are drawn as their Unicode characters (all of them in the
// Basic Multilingual Plane); control bytes, which would move the text, as "?", as on the
// terminal.
std::uint16_t shown_character(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  if (byte >= 0x20 && byte < 0x7f)
    return byte;
  if (byte >= 0x80)
    return static_cast<std::uint16_t>(console::unicode_of_pc(byte));
  return '?';
}

RowCells cells_of(const console::Screen& screen, int row) {
  RowCells cells{};
  for (int col = 1; col <= screen.width(); ++col) {
    const console::Cell& cell = screen.cell(row, col);
    const auto at = static_cast<std::size_t>(4 * (col - 1));
    cells[at] = shown_character(cell.ch);
    cells[at + 1] = cell.fg;
    cells[at + 2] = cell.bg;
    cells[at + 3] = cell.blink ? 1 : 0;
  }
  return cells;
}

// The next key the page queued. A typed character beyond ASCII comes as UTF-8 (a negative
// length) and becomes the PC's letter; one the PC set lacks is a key no prompt lists, and is
// passed over.
std::optional<std::string> queued_key() {
  for (;;) {
    char buffer[longest_key];
    const int length = page_take_key(buffer, longest_key);
    if (length == 0)
      return std::nullopt;
    if (length > 0)
      return std::string(buffer, static_cast<std::size_t>(length));
    const std::string_view typed(buffer, static_cast<std::size_t>(-length));
    if (const auto character = console::first_utf8_character(typed)) {
      if (const auto pc = console::pc_of_unicode(character->character))
        return std::string(1, static_cast<char>(*pc));
    }
  }
}

bool same_row(const console::Screen& a, const console::Screen& b, int row) {
  for (int col = 1; col <= a.width(); ++col) {
    if (!(a.cell(row, col) == b.cell(row, col)))
      return false;
  }
  return true;
}

// Never returns: the program stays suspended while the page shows its end or its successor.
[[noreturn]] void halt() {
  page_halt();
  std::abort();  // the wait above never ends
}

}  // namespace

bool has_page(const std::string& program) {
  std::string_view rest = programs_with_pages;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    if (rest.substr(0, comma) == program)
      return true;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

void PageHost::present(const console::Screen& screen) {
  const bool new_frame =
      !shown_ || shown_->width() != screen.width() || shown_->border() != screen.border();
  if (new_frame)
    page_set_frame(screen.width(), screen.border());
  for (int row = 1; row <= console::Screen::rows; ++row) {
    if (new_frame || !same_row(*shown_, screen, row))
      draw_row(screen, row);
  }
  // After a text that exactly filled its row the cursor stays on the last column.
  page_place_cursor(screen.row(), std::min(screen.col(), screen.width()),
                    screen.cursor_visible() ? 1 : 0);
  shown_ = screen;
}

void PageHost::draw_row(const console::Screen& screen, int row) {
  const RowCells cells = cells_of(screen, row);
  page_draw_row(row, screen.width(), cells.data());
}

std::optional<std::string> PageHost::take_key(console::KeyWait wait) {
  if (wait == console::KeyWait::forever) {
    keep_files();  // whatever the program wrote is kept before it waits on the user
    page_count_key_read();
  }
  for (;;) {
    if (std::optional<std::string> key = queued_key())
      return key;
    page_wait_for_key(wait == console::KeyWait::brief ? brief_wait_ms : -1);
    if (wait == console::KeyWait::brief)
      return queued_key();
  }
}

void PageHost::drop_typed_ahead() {
  page_drop_keys();
}

double PageHost::monotonic_seconds() {
  return emscripten_get_now() / 1000.0;
}

void PageHost::sleep_until(double monotonic_deadline, console::WaitPrecision precision) {
  const double shown_ms =
      page_sleep_until(monotonic_deadline * 1000.0, precision == console::WaitPrecision::exact);
  measured_exposure_ = std::nullopt;
  if (shown_ms >= 0)
    measured_exposure_ = shown_ms / 1000.0;
}

console::LocalTime PageHost::local_time() {
  return console::system_local_time();
}

console::Printer& PageHost::printer() {
  return download_printer();
}

// As on a terminal, a failure the program went on past (console::fail_at_end) is said at the
// end, and the program then ends with status 1; the failure that ends it comes first.
void PageHost::end(int status, const std::optional<console::Failure>& failure) {
  keep_files();
  const std::optional<console::Failure>& went_past = console::closing_words().failure;
  const std::optional<console::Failure>& said = failure ? failure : went_past;
  if (went_past && status == 0)
    status = 1;
  const std::string message = said ? console::failure_message(*said) : std::string();
  page_show_end(status, message.c_str());
  halt();
}

console::Host::StartFailure PageHost::start(const std::string& name, Program kind,
                                            const console::Screen& screen,
                                            const std::vector<console::ChainValue>& chain) {
  // The outside programs have no page: the program ends, and the page shows its closing screen.
  if (kind == Program::outside || !has_page(name))
    return StartFailure{true, {}};
  present(screen);
  keep_files();
  page_move_to(name.c_str(), console::encode_handover(screen, chain).c_str());
  halt();
}

bool PageHost::take_turn(const std::string& lock, console::TurnWait wait) {
  return page_take_turn(lock.c_str(), wait == console::TurnWait::until_taken ? 1 : 0) != 0;
}

void PageHost::end_turn(const std::string& lock) {
  page_end_turn(lock.c_str());
}

void PageHost::offer_replay(const std::string& setting, const std::string& value) {
  if (const char* parameter = page_parameter_of(setting))
    page_offer_replay(parameter, value.c_str());
}

}  // namespace web
