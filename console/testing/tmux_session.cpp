// The tmux harness: one private tmux server per session (its own socket), the program run
// without a shell under the pane wrapper, and the screen read with capture-pane.
#include "console/testing/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "console/testing/child_environment.h"
#include "console/testing/pane_wrapper.h"

namespace testing_tmux {
namespace {

// The pause between two looks, not the whole period: a condition that reads the screen starts a
// tmux client for each look, and the time of that run comes on top.
constexpr auto poll_interval = std::chrono::milliseconds(20);

// The status stays -1 when the pipe or the program could not be made and when a signal ended the
// program, so callers compare it with 0 and need no second error channel. The output holds
// standard output and standard error mixed, in the order they were written.
struct CommandResult {
  int status = -1;
  std::string output;
};

// The environment tmux gets: ours, less what would confuse it or the program (a tmux we may be
// running in, a size that would override the pane's, a stale hand-over).
std::vector<std::string> tmux_environment() {
  return testing_harness::environment_without(
      {"TMUX", "TMUX_PANE", "LINES", "COLUMNS", "CONSOLE_HANDOVER"});
}

// The settings also go to tmux itself: it gives a new session the PATH of the client that made it,
// whatever -e says.
CommandResult run_command(std::vector<std::string> arguments,
                          const std::map<std::string, std::string>& settings = {}) {
  CommandResult result;
  int out[2];
  if (pipe(out) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in the child in the order they are added here, so both copies of the
  // pipe's write end must come before the line that closes the original.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<std::string> environment;
  // A setting replaces an inherited entry of the same name instead of standing beside it: for
  // "PATH=/usr/bin" the part before "=" is "PATH", and if the settings hold PATH the inherited
  // entry is dropped.
  for (const std::string& entry : tmux_environment()) {
    if (!settings.contains(entry.substr(0, entry.find('='))))
      environment.push_back(entry);
  }
  for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
  std::vector<char*> argv = testing_harness::pointers_to(arguments);
  std::vector<char*> envp = testing_harness::pointers_to(environment);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (error == 0) {
    char buffer[4096];
    ssize_t count = 0;
    // The read gives 0 once every write end is closed, so the parent must have closed its own
    // first or this would wait for ever. The pipe is emptied before waitpid because a child that
    // fills it would block and never end.
    while ((count = read(out[0], buffer, sizeof buffer)) != 0) {
      if (count < 0 && errno == EINTR)
        continue;
      if (count < 0)
        break;
      result.output.append(buffer, static_cast<std::size_t>(count));
    }
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  }
  ::close(out[0]);
  return result;
}

std::string make_work_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/console-tmux-XXXXXX";
  // mkdtemp writes the letters it chose over the six X in the string's own buffer, so the pattern
  // is the real path from here on. An unset and an empty TMPDIR both lead to /tmp.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("tmux harness: cannot make a temporary folder");
  }
  return pattern;
}

// The server's socket in the session's own folder, so that it goes with the folder: tmux leaves
// its socket file behind when its server is killed.
std::string socket_path_in(const std::string& work_folder) {
  return work_folder + "/socket";
}

// A file that is missing reads as an empty string, not as an error. exit_status() relies on this
// to tell that no status was written, and recorded_output() is empty until something was recorded.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trim_line_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Inside single quotes the shell takes everything as it is except the quote itself, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted_for_shell(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// The terminal type `term` less back-colour erase, compiled with tic into the folder's own
// terminfo tree; returns its name. The program finds it through TERMINFO.
std::string compile_type_without_bce(const std::string& term, const std::string& folder) {
  const std::string name = term + "-every-cell";
  const std::string source = folder + "/" + name + ".terminfo";
  // The stream is a temporary that closes at the end of this statement, so the source is fully on
  // disk before tic reads it. The cancelled "bce@" must stand before "use=", since terminfo lets
  // the earlier entry win.
  std::ofstream(source) << name << "|" << term << " without back-colour erase,\n"
                        << "\tbce@, use=" << term << ",\n";
  const CommandResult compiled = run_command({"tic", "-x", "-o", folder + "/terminfo", source});
  if (compiled.status != 0) {
    throw std::runtime_error("tmux harness: tic cannot compile " + source + ": " + compiled.output);
  }
  return name;
}

}  // namespace

// The condition is tested before the clock, so even a timeout of 0 gives one look, and what came
// true during the last pause is still seen. A slow condition may run past the deadline, as it is
// not interrupted.
bool wait_until(const std::function<bool()>& condition, double timeout_seconds) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  for (;;) {
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= give_up)
      return false;
    std::this_thread::sleep_for(poll_interval);
  }
}

// Also false when tmux cannot be started at all, since the status is then not 0. Asking for the
// version starts no server.
bool tmux_available() {
  return run_command({"tmux", "-V"}).status == 0;
}

// The server's options come first, in the same call that starts it: no status line (the pane gets
// every row), the terminal type asked for. The pane needs no remain-on-exit, since the wrapper
// outlives the program.
TmuxSession::TmuxSession(const std::vector<std::string>& command, const SessionOptions& options)
    : session_("probe"), work_folder_(make_work_folder()) {
  socket_ = socket_path_in(work_folder_);
  std::map<std::string, std::string> env = options.env;
  std::string term = options.term;
  if (options.erase == Erase::every_cell_written) {
    term = compile_type_without_bce(options.term, work_folder_);
    env["TERMINFO"] = work_folder_ + "/terminfo";
  }
  std::vector<std::string> arguments = {"tmux", "-S", socket_, "-f", "/dev/null", "start-server"};
  const std::pair<std::string, std::string> server_options[] = {{"default-terminal", term},
                                                                {"status", "off"}};
  for (const auto& [name, value] : server_options) {
    arguments.insert(arguments.end(), {";", "set-option", "-g", name, value});
  }
  arguments.insert(arguments.end(),
                   {";", "new-session", "-d", "-s", session_, "-x", std::to_string(options.columns),
                    "-y", std::to_string(options.rows)});
  if (!options.working_directory.empty()) {
    arguments.insert(arguments.end(), {"-c", options.working_directory});
  }
  for (const auto& [name, value] : env) {
    arguments.insert(arguments.end(), {"-e", name + "=" + value});
  }
  arguments.insert(arguments.end(), {"--", PANE_WRAPPER, work_folder_});
  arguments.insert(arguments.end(), command.begin(), command.end());
  watchdog_.start({"tmux", "-S", socket_, "kill-server"});
  const CommandResult started = run_command(arguments, env);
  if (started.status != 0) {
    throw std::runtime_error("tmux harness: cannot start the session: " + started.output);
  }
  const int server = std::atoi(pane_format("#{pid}").c_str());
  watchdog_.watch(static_cast<pid_t>(server));
}

// The server is stopped first, while its socket is still there to reach it by; the folder goes
// after. Failures are ignored in both steps, because a destructor must not throw.
TmuxSession::~TmuxSession() {
  run_command({"tmux", "-S", socket_, "kill-server"});
  std::error_code ignored;
  std::filesystem::remove_all(work_folder_, ignored);
}

void TmuxSession::send_keys(const std::string& tmux_key_name) {
  run_command({"tmux", "-S", socket_, "send-keys", "-t", session_, tmux_key_name});
}

// With -l tmux looks up no key names: "Enter" sent here types five letters, while send_keys()
// presses the key.
void TmuxSession::send_text(const std::string& literal) {
  run_command({"tmux", "-S", socket_, "send-keys", "-t", session_, "-l", literal});
}

// The text has lost its last newline, so 24 rows hold 23 of them: the loop takes the first 23 rows
// and the line after it takes the last. An empty text gives one empty row, not none.
std::vector<std::string> TmuxSession::screen() const {
  const std::string text = screen_text();
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(text.substr(start, end - start));
  }
  rows.push_back(text.substr(start));
  return rows;
}

// Every row of the pane, the empty ones at the bottom too.
std::string TmuxSession::screen_text() const {
  // Just one newline is taken off, the one that ends the last row. Trimming them all would drop
  // blank rows at the bottom and change the number of rows.
  std::string text =
      run_command({"tmux", "-S", socket_, "capture-pane", "-p", "-t", session_}).output;
  if (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

bool TmuxSession::wait_for_text(const std::string& text, double timeout_seconds) const {
  // The search runs over the rows joined by newlines, so a text that the terminal wrapped onto a
  // second row is not found.
  return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout_seconds);
}

std::string TmuxSession::screen_with_attributes() const {
  // -N keeps the spaces at the ends of rows, which carry their colours.
  return run_command({"tmux", "-S", socket_, "capture-pane", "-p", "-e", "-N", "-t", session_})
      .output;
}

namespace {

// Changes the pen by the codes in their order, so "0;1;34" resets, then gives bold and foreground
// 4. Bright colours follow the eight plain ones: 94 gives 12. Codes not listed leave the pen
// alone.
void apply_sgr(const std::vector<int>& codes, ShownCell& pen) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0)
      pen = ShownCell{};
    if (code == 1)
      pen.bold = true;
    if (code == 22)
      pen.bold = false;
    if (code == 5)
      pen.blink = true;
    if (code == 25)
      pen.blink = false;
    if (code >= 30 && code <= 37)
      pen.fg = code - 30;
    if (code >= 90 && code <= 97)
      pen.fg = code - 90 + 8;
    if (code >= 40 && code <= 47)
      pen.bg = code - 40;
    if (code >= 100 && code <= 107)
      pen.bg = code - 100 + 8;
    if (code == 39)
      pen.fg = -1;
    if (code == 49)
      pen.bg = -1;
    // The long form takes three codes: "38;5;12" sets the foreground to 12. The two extra codes
    // must be skipped, or the 5 would also switch blinking on and the colour number would be read
    // as a code.
    if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? pen.fg : pen.bg) = codes[i + 2];
      i += 2;
    }
  }
}

// The numbers of one "ESC [ ... m" sequence starting at `at`; `at` is left on its "m".
std::vector<int> sgr_codes(const std::string& captured, std::size_t& at) {
  // A number is stored at each ";" and once more at the end, so "ESC [ m" gives a single 0, which
  // is the reset. For "ESC [ 1;34m" the result is 1 and 34.
  std::vector<int> codes;
  int number = 0;
  std::size_t end = at + 2;
  for (; end < captured.size() && captured[end] != 'm'; ++end) {
    if (captured[end] == ';') {
      codes.push_back(number);
      number = 0;
    } else {
      number = number * 10 + (captured[end] - '0');
    }
  }
  codes.push_back(number);
  at = end;
  return codes;
}

}  // namespace

// The pen lives outside the rows, so a colour still holds on the next row until a code changes it.
// sgr_codes() leaves the position on the "m" and the loop's own step passes it. The newline after
// the last row stays in this capture, so the result ends with one extra, empty row.
std::vector<std::vector<ShownCell>> TmuxSession::cells() const {
  const std::string captured = screen_with_attributes();
  std::vector<std::vector<ShownCell>> rows(1);
  ShownCell pen;
  for (std::size_t at = 0; at < captured.size(); ++at) {
    const char ch = captured[at];
    if (ch == '\n') {
      rows.emplace_back();
    } else if (ch == '\x1b' && at + 1 < captured.size() && captured[at + 1] == '[') {
      apply_sgr(sgr_codes(captured, at), pen);
    } else {
      ShownCell cell = pen;
      cell.ch = ch;
      rows.back().push_back(cell);
    }
  }
  return rows;
}

// Each call captures the screen anew, so cells to be compared with one another at one moment
// should come from a single cells() call. The row is checked before it is used as an index to find
// the row's length.
ShownCell TmuxSession::cell(int row, int col) const {
  const auto rows = cells();
  if (row < 1 || col < 1 || row > static_cast<int>(rows.size()) ||
      col > static_cast<int>(rows[static_cast<std::size_t>(row - 1)].size())) {
    return ShownCell{};
  }
  return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

std::string TmuxSession::row(int row, int width) const {
  const auto rows = screen();
  std::string text = row >= 1 && row <= static_cast<int>(rows.size())
                         ? rows[static_cast<std::size_t>(row - 1)]
                         : std::string();
  // Pads but never cuts: 4 characters at width 80 gain 76 spaces, and a longer row keeps its
  // length. A row number outside the screen gives spaces alone.
  text.resize(std::max<std::size_t>(text.size(), static_cast<std::size_t>(width)), ' ');
  return text;
}

std::string TmuxSession::pane_format(const std::string& format) const {
  return trim_line_end(
      run_command({"tmux", "-S", socket_, "display-message", "-p", "-t", session_, format}).output);
}

// The wrapper writes the status file once the program has ended, and the pane lives on. The
// program's last bytes may still be on their way to tmux then: the wrapper's title, written after
// them, tells when they have been read.
bool TmuxSession::program_exited() const {
  if (pane_format("#{pane_dead}") == "1")
    return true;
  return std::filesystem::exists(work_folder_ + "/status") &&
         pane_format("#{pane_title}") == testing_tmux::program_ended_title;
}

bool TmuxSession::wait_for_exit(double timeout_seconds) const {
  return wait_until([&] { return program_exited(); }, timeout_seconds);
}

int TmuxSession::exit_status() const {
  // Ask once program_exited() is true: before that there is no number to read, and atoi turns that
  // into 0, which looks like success.
  const std::string status = trim_line_end(read_file(work_folder_ + "/status"));
  if (!status.empty())
    return std::atoi(status.c_str());
  return std::atoi(pane_format("#{pane_dead_status}").c_str());
}

std::string TmuxSession::tty_settings() const {
  return read_file(work_folder_ + "/stty");
}

std::string TmuxSession::tty_settings_before() const {
  return read_file(work_folder_ + "/stty-before");
}

namespace {

std::string first_line_of(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The state letter of /proc/PID/stat: after the name, which is in parentheses and may hold any.
std::string process_state(pid_t pid) {
  const std::string stat = first_line_of("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size()
             ? std::string()
             : stat.substr(name_end + 2, 1);
}

}  // namespace

std::string TmuxSession::program_state() const {
  if (std::filesystem::exists(work_folder_ + "/status"))
    return "ended with status " + std::to_string(exit_status());
  const std::string wrapper = pane_format("#{pane_pid}");
  if (wrapper.empty() || std::atoi(wrapper.c_str()) <= 0)
    return "no pane (the tmux server answers: " + screen_text() + ")";
  const std::string children = first_line_of("/proc/" + wrapper + "/task/" + wrapper + "/children");
  const pid_t program = static_cast<pid_t>(std::atoi(children.c_str()));
  if (program <= 0)
    return "the wrapper " + wrapper + " has no program";
  const std::string folder = "/proc/" + std::to_string(program);
  return "pid " + std::to_string(program) + " state " + process_state(program) + " waiting in " +
         first_line_of(folder + "/wchan");
}

void TmuxSession::resize(int columns, int rows) {
  run_command({"tmux", "-S", socket_, "resize-window", "-t", session_, "-x",
               std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::send_signal(int signal_number) {
  // The pane's process is the wrapper, so the signal goes to it. A failed query reads as 0 and
  // must not reach kill, where 0 means the caller's whole process group.
  const int wrapper = std::atoi(pane_format("#{pane_pid}").c_str());
  if (wrapper > 0)
    kill(wrapper, signal_number);
}

bool TmuxSession::cursor_visible() const {
  return pane_format("#{cursor_flag}") == "1";
}
bool TmuxSession::alternate_screen() const {
  return pane_format("#{alternate_on}") == "1";
}
int TmuxSession::cursor_row() const {
  // tmux counts from 0, the tests from 1: a cursor_y of 23 is row 24.
  return std::atoi(pane_format("#{cursor_y}").c_str()) + 1;
}
int TmuxSession::cursor_col() const {
  return std::atoi(pane_format("#{cursor_x}").c_str()) + 1;
}

void TmuxSession::start_recording_output() {
  // tmux hands this command to a shell, hence the quoting of the path. -O takes what the pane
  // writes, and ">>" adds to the file, so a second start keeps what was recorded before.
  run_command({"tmux", "-S", socket_, "pipe-pane", "-O", "-t", session_,
               "cat >> " + quoted_for_shell(work_folder_ + "/output")});
}

std::string TmuxSession::recorded_output() const {
  return read_file(work_folder_ + "/output");
}

}  // namespace testing_tmux
