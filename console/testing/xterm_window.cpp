// The xterm harness: a private Xvfb (it picks a free display itself and tells it on a pipe), an
// xterm whose shell writes down the window's id and its own process id, pictures by ImageMagick's
// import as PPM, and keys and sizes by xdotool.
#include "console/testing/xterm_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "console/testing/child_environment.h"

namespace testing_x {
namespace {

// What the program must not inherit from the tests' own environment: a multiplexer the tests
// may run in (the program would take it for its terminal), sizes, a stale hand-over.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& settings) {
  // DISPLAY is dropped with the rest, so the server and the tools never fall back on the display
  // the tests were started from; a caller that needs one puts it in the settings.
  return testing_harness::environment_without(
      {"TMUX", "TMUX_PANE", "STY", "LINES", "COLUMNS", "CONSOLE_HANDOVER", "DISPLAY", "ZARNO_WIDE"},
      settings);
}

// Starts a program with its output thrown away; `keep_fd` stays open in it.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
            int close_fd = -1) {
  // The file actions take effect in the child before the program runs. Descriptors not named here
  // are inherited, which is how Xvfb comes by the pipe it writes its display number on.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The child has no use for this descriptor; -1 means there is none to close.
  if (close_fd >= 0)
    posix_spawn_file_actions_addclose(&actions, close_fd);
  std::vector<char*> argv = testing_harness::pointers_to(arguments);
  std::vector<char*> envp = testing_harness::pointers_to(environment);
  pid_t pid = -1;
  // posix_spawnp looks the program up on PATH and returns an error number instead of setting
  // errno. A failure becomes -1, which callers recognise by its sign.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // Empty entries in PATH are skipped, so the current directory is not searched through them.
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

// A file that is missing or cannot be opened reads as an empty string, which the callers take as
// "not there yet".
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A line counts only once its newline is there. The constructor polls a file the shell may still
// be writing, and half an id must not pass for a whole one.
std::string first_line(const std::string& path) {
  std::string text = read_file(path);
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(0, end);
}

// Inside single quotes the shell treats nothing as special but the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

void stop(pid_t& pid) {
  // kill() reads 0 and negative numbers as groups of processes, and -1 as every process it may
  // signal, so a child that never started must not get that far.
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  // The child has 100 tries of 20 ms, about two seconds, to end by itself before SIGKILL. Each try
  // also reaps it, so no zombie stays behind, and pid goes back to -1 so that a second call does
  // nothing.
  for (int tries = 0; tries < 100; ++tries) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// The display number Xvfb writes on the pipe once it accepts clients.
std::string read_display(int fd) {
  // Digits are gathered up to the newline: "99" and a newline give "99". A closed pipe, a failed
  // read or 20 seconds without a whole line give an empty string, which the constructor reports as
  // a server that did not start.
  std::string number;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd watched{fd, POLLIN, 0};
    // The short wait of 200 ms lets the loop look at the deadline even when nothing arrives.
    if (poll(&watched, 1, 200) <= 0)
      continue;
    char byte = 0;
    if (read(fd, &byte, 1) != 1)
      break;
    if (byte == '\n')
      return number;
    number += byte;
  }
  return {};
}

// A PPM file of type P6 with 8-bit samples, as import writes it.
std::optional<Picture> parse_ppm(const std::string& bytes) {
  std::size_t at = 0;
  // Gives the next word of the header, passing over white space and comments that run from # to
  // the end of their line. It stops on the white space after the word without consuming it.
  auto token = [&]() {
    while (at < bytes.size() &&
           (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    const std::size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  if (token() != "P6")
    return std::nullopt;
  Picture picture;
  picture.width = std::atoi(token().c_str());
  picture.height = std::atoi(token().c_str());
  if (token() != "255" || picture.width <= 0 || picture.height <= 0)
    return std::nullopt;
  // Samples are raw bytes that may look like white space or #, so exactly one byte is skipped here
  // and token() is not used again.
  ++at;  // the one white-space byte before the samples
  const std::size_t size = static_cast<std::size_t>(picture.width * picture.height * 3);
  // A file cut short is refused; bytes after the last sample are ignored.
  if (bytes.size() < at + size)
    return std::nullopt;
  picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return picture;
}

// The words of a terminal's command line that set its window's size: none where the terminal
// is to open at its own size.
std::vector<std::string> size_arguments(const WindowOptions& options) {
  if (options.own_size)
    return {};
  const std::string columns = std::to_string(options.columns);
  const std::string rows = std::to_string(options.rows);
  // 80 columns and 25 rows give "80x25+0+0": a size in character cells, placed at the top left
  // corner.
  const std::string geometry = columns + "x" + rows + "+0+0";
  switch (options.program) {
    case TerminalProgram::xterm:
    case TerminalProgram::rxvt_unicode:
      return {"-geometry", geometry};
    case TerminalProgram::mlterm:
      return {"--geometry=" + geometry};
    case TerminalProgram::st:
      return {"-g", geometry};
    case TerminalProgram::kitty:
      return {"-o", "initial_window_width=" + columns + "c", "-o",
              "initial_window_height=" + rows + "c"};
  }
  return {};
}

// The terminal's command line: a window of the size asked for at the top left (or of its own
// size), white on black, running the shell's script. kitty takes its settings as -o and the
// program without -e.
std::vector<std::string> terminal_arguments(const WindowOptions& options,
                                            const std::string& script) {
  std::vector<std::string> arguments;
  switch (options.program) {
    case TerminalProgram::xterm:
      arguments = {"xterm", "-tn", options.term, "-bg", "black", "-fg", "white"};
      // titeInhibit makes xterm ignore the switch to the alternate screen.
      if (!options.alternate_screen)
        arguments.insert(arguments.end(), {"-xrm", "XTerm*titeInhibit: true"});
      break;
    case TerminalProgram::mlterm:
      arguments = {"mlterm", "--term=" + options.term, "--bg=black", "--fg=white"};
      break;
    case TerminalProgram::rxvt_unicode:
      arguments = {"urxvt", "+sb", "-tn", options.term, "-bg", "black", "-fg", "white"};
      break;
    case TerminalProgram::st:
      arguments = {"st"};
      break;
    case TerminalProgram::kitty:
      arguments = {"kitty",
                   "-o",
                   "remember_window_size=no",
                   "-o",
                   "background=black",
                   "-o",
                   "foreground=white",
                   "-o",
                   "term=" + options.term};
      break;
  }
  const std::vector<std::string> size = size_arguments(options);
  // The size goes straight after the program's name, because everything after -e belongs to the
  // command the terminal runs.
  arguments.insert(arguments.begin() + 1, size.begin(), size.end());
  if (options.program != TerminalProgram::kitty)
    arguments.push_back("-e");
  arguments.insert(arguments.end(), {"/bin/sh", "-c", script});
  return arguments;
}

}  // namespace

// The caller keeps x and y inside the picture, as nothing is checked here. Each pixel takes three
// bytes: in a picture 640 wide, pixel (2, 1) starts at byte (640 + 2) * 3 = 1926.
Picture::Pixel Picture::pixel(int x, int y) const {
  const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
  return Pixel{rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Brings up the folder, the server and the terminal in that order, each needing the one before. A
// step that fails sets failure_ and returns without throwing, so the destructor still runs and
// clears up whatever was started.
XtermWindow::XtermWindow(const std::string& shell_command, const WindowOptions& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "xterm-window-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    failure_ = "no temporary folder";
    return;
  }
  folder_ = pattern;

  int display_pipe[2];
  if (pipe(display_pipe) != 0) {
    failure_ = "no pipe";
    return;
  }
  watchdog_.start();
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(display_pipe[1]), "-screen", "0",
                   "1600x1000x24", "-nolisten", "tcp", "-noreset"},
                  environment_with({}), display_pipe[0]);
  watchdog_.watch(server_);
  // With the parent's copy of the write end closed, a server that dies early leaves the pipe
  // without a writer, and read_display() ends at once instead of waiting out its 20 seconds.
  close(display_pipe[1]);
  const std::string number = server_ > 0 ? read_display(display_pipe[0]) : std::string();
  close(display_pipe[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;

  std::map<std::string, std::string> settings = options.env;
  // Set after the test's own settings are copied, so that a DISPLAY among them cannot lead the
  // terminal to another server.
  settings["DISPLAY"] = display_;
  // The window's id and the shell's process id are written before the cd, so both are known even
  // if the working directory cannot be entered.
  const std::string script =
      "echo $WINDOWID > " + shell_quoted(folder_ + "/window") + "; echo $$ > " +
      shell_quoted(folder_ + "/shell") + "; cd " +
      shell_quoted(options.working_directory.empty() ? std::string(".")
                                                     : options.working_directory) +
      " && " + shell_command;
  xterm_ = spawn(terminal_arguments(options, script), environment_with(settings));
  watchdog_.watch(xterm_);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // An empty WINDOWID also leaves window_id_ empty, so a terminal that does not set it ends in the
  // same timeout as one that never opens.
  while (std::chrono::steady_clock::now() < give_up && window_id_.empty()) {
    window_id_ = first_line(folder_ + "/window");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (window_id_.empty()) {
    failure_ = std::string(program_name(options.program)) + " did not start";
    return;
  }
  // Without a window manager the keyboard goes where the pointer is.
  run_tool({"xdotool", "mousemove", "20", "20"});
}

// The terminal goes before the server it is connected to, and the folder last, since the shell
// writes into it. stop() passes over whichever process never started.
XtermWindow::~XtermWindow() {
  stop(xterm_);
  stop(server_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

// Waits for the tool to end, so successive calls act on the window in the order they are made.
// True only for a normal exit with status 0; a tool killed by a signal counts as failed.
bool XtermWindow::run_tool(const std::vector<std::string>& arguments) const {
  const pid_t pid = spawn(arguments, environment_with({{"DISPLAY", display_}}));
  if (pid < 0)
    return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<Picture> XtermWindow::picture(const std::string& png_path) const {
  if (!started())
    return std::nullopt;
  const std::string ppm = folder_ + "/picture.ppm";
  // Every picture overwrites the same file, so a failed import must return here, or the previous
  // picture would be read as the present one.
  if (!run_tool({"import", "-window", window_id_, "-depth", "8", "ppm:" + ppm}))
    return std::nullopt;
  // The PNG is an extra: whether convert succeeds has no bearing on the picture returned.
  if (!png_path.empty())
    run_tool({"convert", ppm, png_path});
  return parse_ppm(read_file(ppm));
}

// Steady means two pictures in a row, at least 150 ms apart, that are equal in every pixel. After
// a timeout the result may fail the condition, or be empty if the last attempt gave no picture, so
// callers check it again.
std::optional<Picture> XtermWindow::steady_picture(
    const std::function<bool(const Picture&)>& condition, double timeout_seconds) const {
  const auto give_up = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(timeout_seconds * 1000));
  std::optional<Picture> last;
  while (std::chrono::steady_clock::now() < give_up) {
    std::optional<Picture> now = picture();
    // The condition is asked last, so it only ever sees a picture that has settled.
    if (now && last && *now == *last && condition(*now))
      return now;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return last;
}

void XtermWindow::type_text(const std::string& text) const {
  run_tool({"xdotool", "type", "--delay", "40", text});
}

void XtermWindow::press_key(const std::string& key_name) const {
  run_tool({"xdotool", "key", key_name});
}

void XtermWindow::put_on_keys(const std::vector<std::string>& key_names) const {
  // Key codes that Xvfb's own keyboard leaves without a character.
  constexpr int unused_key_codes[] = {93, 97, 103, 120, 132, 149, 154, 168};
  // Names are paired with codes by position: {"eacute", "agrave"} puts eacute on 93 and agrave on
  // 97. Names beyond the end of the table are left out, and a second call starts again at 93,
  // replacing what the first put there.
  for (std::size_t i = 0; i < key_names.size() && i < std::size(unused_key_codes); ++i) {
    run_tool(
        {"xmodmap", "-e", "keycode " + std::to_string(unused_key_codes[i]) + " = " + key_names[i]});
  }
}

void XtermWindow::resize(int columns, int rows) const {
  // The terminal's own top-level window: mlterm's WINDOWID is a window inside it, which mlterm
  // sizes back to fit the top-level one.
  const std::string found = folder_ + "/top-level-window";
  // Only direct children of the root window are searched, by the terminal's process id. The output
  // goes through a file because spawn() throws away what a tool prints.
  run_tool({"/bin/sh", "-c",
            "xdotool search --maxdepth 1 --onlyvisible --pid " + std::to_string(xterm_) + " > " +
                shell_quoted(found)});
  const std::string top_level = first_line(found);
  // With --usehints the numbers are character cells, not pixels. If the search found nothing, the
  // id the shell wrote down is used. Nothing here waits for the program to redraw.
  run_tool({"xdotool", "windowsize", "--usehints", top_level.empty() ? window_id_ : top_level,
            std::to_string(columns), std::to_string(rows)});
}

pid_t XtermWindow::program_pid() const {
  // A missing or unfinished file gives an empty line, which atoi turns into 0, and so the answer
  // is -1.
  const pid_t shell = static_cast<pid_t>(std::atoi(first_line(folder_ + "/shell").c_str()));
  if (shell <= 0)
    return -1;
  // The kernel lists the children's ids separated by spaces, and atoi stops after the first: "812
  // 815" gives 812. An empty list gives 0, and the shell's own id is returned.
  const std::string children =
      read_file("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  const int child = std::atoi(children.c_str());
  return child > 0 ? static_cast<pid_t>(child) : shell;
}

void XtermWindow::send_signal_to_program(int signal_number) const {
  const pid_t pid = program_pid();
  // Passing -1 on to kill() would signal every process the user may signal.
  if (pid > 0)
    kill(pid, signal_number);
}

// The name of the executable, used both to look for it on PATH and in messages, so it has to match
// the first word terminal_arguments() gives for the same terminal.
const char* program_name(TerminalProgram program) {
  switch (program) {
    case TerminalProgram::xterm:
      return "xterm";
    case TerminalProgram::mlterm:
      return "mlterm";
    case TerminalProgram::rxvt_unicode:
      return "urxvt";
    case TerminalProgram::st:
      return "st";
    case TerminalProgram::kitty:
      return "kitty";
  }
  return "xterm";
}

// Only looks for the executables on PATH and starts none of them, so a true answer does not
// promise that a window will come up; started() tells that.
bool x_tools_available(TerminalProgram program) {
  return on_path("Xvfb") && on_path(program_name(program)) && on_path("import") &&
         on_path("xdotool");
}

bool x_tools_available() {
  return x_tools_available(TerminalProgram::xterm);
}

std::string screenshot_path(const std::string& name) {
  const std::filesystem::path folder = SCREENSHOT_DIR;
  // An error in making the folder is not reported here; it shows when the picture cannot be
  // written.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return (folder / (name + ".png")).string();
}

}  // namespace testing_x
