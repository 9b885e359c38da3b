// A small program for the terminal's end-to-end tests: coloured texts at fixed places, and every
// key it reads shown as its byte values, until Ctrl-C (or "q" for a normal end).
//
//   colour_probe [40]   the 40-column screen with a red margin instead of 80 columns
//
// PROBE_WIDE ("on", "off" or "auto") chooses how the 40-column screen is drawn on a wide window.
// PROBE_KEYS names a file that gets a line for every key read, its byte values as on row 20.
//
// Keys with a further meaning: "h" and "v" hide and show the cursor, "f" fails (opens a missing
// file), "w" writes a line to an output file left open whose close fails (a file-size limit is
// met), "s" starts a second copy of this program through start_program with three chain values,
// "x" starts a program that does not exist, "e" starts "not-a-program" (a file beside this
// program, but not one the system can run), "r" and "p" start the outside programs "return" and
// "preview". A copy started with "s" adds its own line under the first copy's screen and shows
// the values it received.
//
// "t" shows on row 22 how long the screen was hidden behind the size notice since the probe
// started, in whole milliseconds: "HIDDEN n MS".
//
// "u" shows a line of the PC's characters beyond ASCII on row 18: "Jos\x82 \xda\xc4\xbf \xab \xe1"
// (José, a box corner and line, one half, sharp s).
//
// Crashes, with core dumps off: "!" a real segmentation fault (a write to a read-only page), "@"
// abort(), "#", "$" and "%" raise SIGFPE, SIGBUS and SIGILL.
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "console/console.h"
#include "console/terminal/terminal.h"

namespace {

std::string byte_values(const std::string& key) {
  std::string text;
  for (char ch : key) {
    if (!text.empty())
      text += ' ';
    text += std::to_string(static_cast<unsigned char>(ch));
  }
  return text;
}

std::string value_text(const console::ChainValue& value) {
  if (const auto* text = std::get_if<std::string>(&value))
    return "\"" + *text + "\"";
  if (const auto* number = std::get_if<float>(&value))
    return console::number_text(*number);
  return "[" + std::to_string(std::get<std::vector<std::int16_t>>(value).size()) + "]";
}

void draw_first_screen(bool narrow) {
  if (narrow) {
    console::set_width(40);
    console::set_colour(7, 0, 4);
  }
  console::clear_screen();
  console::locate(1, 1);
  console::set_colour(15, 1);
  console::print_text("COLOUR PROBE");
  console::locate(3, 5);
  console::set_colour(14, 4);
  console::print_text("YELLOW ON RED");
  console::locate(5, 10);
  console::set_colour(2 + 16, 0);
  console::print_text("BLINKING GREEN");
  console::locate(7, 20);
  console::set_colour(0, 7);
  console::print_text("BLACK ON GREY");
  console::set_colour(7, 0);
  console::locate(25, 1);
  console::print_text("READY");
}

void show_received_chain() {
  const auto& chain = console::received_chain();
  std::string line = "SECOND";
  for (const auto& value : chain) line += " " + value_text(value);
  console::set_colour(11, 0);
  console::locate(22, 1);
  console::print_text(line);
  console::set_colour(7, 0);
}

// As under `ulimit -f`: the line fits in the output buffer, and its write at the close fails.
void write_beyond_file_size_limit() {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &limit);
  console::open_output(1, "too-big.txt");
  console::write_line(1, {"a line that stays in the buffer until the file is closed"});
}

void crash_if_asked(const std::string& key) {
  const std::map<std::string, int> raised = {{"#", SIGFPE}, {"$", SIGBUS}, {"%", SIGILL}};
  if (key != "!" && key != "@" && !raised.contains(key))
    return;
  prctl(PR_SET_DUMPABLE, 0);  // no core file left behind by a test
  if (key == "@")
    std::abort();
  if (key == "!") {
    const long page = sysconf(_SC_PAGESIZE);
    void* read_only = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(read_only) = 1;
    return;
  }
  raise(raised.at(key));
}

void show_hidden_time(const console::HiddenMark& since) {
  const auto milliseconds = static_cast<long>(console::seconds_hidden_since(since) * 1000);
  console::locate(22, 1);
  console::print_text("HIDDEN " + std::to_string(milliseconds) + " MS          ");
}

// Written at once, so that a test reads each key as soon as it came.
void log_key(const std::string& key) {
  static const char* const log = std::getenv("PROBE_KEYS");
  if (log == nullptr)
    return;
  std::ofstream(log, std::ios::app) << byte_values(key) << "\n";
}

void echo_keys(const console::HiddenMark& since) {
  for (;;) {
    const std::string key = console::read_key();
    log_key(key);
    console::locate(20, 1);
    console::print_text("KEY " + byte_values(key) + "          ");
    if (key == "q")
      return;
    if (key == "f")
      console::open_input(1, "no-such-file.txt");
    if (key == "h")
      console::hide_cursor();
    if (key == "v")
      console::show_cursor();
    if (key == "w")
      write_beyond_file_size_limit();
    crash_if_asked(key);
    if (key == "t")
      show_hidden_time(since);
    if (key == "u") {
      console::locate(18, 1);
      console::print_text("Jos\x82 \xda\xc4\xbf \xab \xe1");
    }
    if (key == "r")
      console::start_outside_program("return");
    if (key == "p")
      console::start_outside_program("preview");
    if (key == "s")
      console::start_program("colour_probe", {std::string("second"), 2.5f, std::string("third")});
    if (key == "e")
      console::start_program("not-a-program");
    if (key == "x")
      console::start_program("no-such-program-here");
  }
}

void probe(bool narrow) {
  const console::HiddenMark started = console::mark_hidden_time();
  if (console::received_chain().empty()) {
    draw_first_screen(narrow);
  } else {
    show_received_chain();
  }
  echo_keys(started);
}

}  // namespace

int main(int argc, char** argv) {
  console::choose_wide_screen(console::wide_screen_from(std::getenv("PROBE_WIDE")));
  const bool narrow = argc > 1 && std::string(argv[1]) == "40";
  return console::run_on_terminal(argv[0], [narrow] { probe(narrow); });
}
