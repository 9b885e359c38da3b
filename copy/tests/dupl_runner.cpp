// Process plumbing for the dupl tests.
#include "copy/tests/dupl_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "copy/driver.h"
#include "copy/sys/fault_hooks.h"
#include "copy/sys/sys.h"

namespace copy {

namespace fs = std::filesystem;

std::string dupl_program() {
  return std::string(RUN_DIR) + "/dupl";
}

namespace {

using SetUp = void (*)();

// The child's side of the fork, which does not come back: either exec replaces the process or
// run_linked_dupl ends it. Fault hooks live in this process's memory and would not survive an
// exec, so a run with a set-up uses the linked driver.
[[noreturn]] void run_child(const std::vector<std::string>& arguments, const RunOptions& options,
                            int input_end, int output_end, SetUp in_process_set_up) {
  ::setsid();  // no controlling terminal: an unattended run
  ::dup2(input_end, STDIN_FILENO);
  ::dup2(output_end, STDOUT_FILENO);
  ::close(input_end);
  ::close(output_end);
  prepare_child(options);
  if (in_process_set_up == nullptr)
    exec_dupl(arguments);
  in_process_set_up();
  run_linked_dupl(arguments);
}

RunResult run_with(const std::vector<std::string>& arguments, const RunOptions& options,
                   SetUp in_process_set_up);

}  // namespace

// Everything here alters the whole process, so it is called only in a forked child. A failed step
// that ends the child gives code 126, distinct from the 127 of a failed exec.
void prepare_child(const RunOptions& options) {
  // Drive variables inherited from the tester's own environment are removed first, so only those
  // in the options count.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string("DUPL_DRIVE_") + letter;
    ::unsetenv(name.c_str());
  }
  for (const auto& [letter, folder] : options.drives) {
    std::string name = std::string("DUPL_DRIVE_") + letter;
    ::setenv(name.c_str(), folder.c_str(), 1);
  }
  if (::chdir(options.directory.c_str()) != 0)
    ::_exit(126);
  // An empty option keeps the inherited mask, which leaves 0 usable as a mask of its own.
  if (options.creation_mask)
    ::umask(*options.creation_mask);
  // As a user's shell leaves it: the signal of a write past the file-size limit ends the
  // program unless the program itself sees to it.
  ::signal(SIGXFSZ, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  if (options.file_size_limit != 0) {
    // Only the soft limit is lowered. The hard one stays unlimited, so a test can lift the limit
    // while the program runs, as the disk-full test does through prlimit.
    struct rlimit limit = {options.file_size_limit, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.user) {
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)
      ::_exit(126);
  }
  if (options.open_file_limit != 0) {
    // The hard limit is lowered as well, so an unprivileged program cannot raise it again.
    // Standard input, output and error count towards it.
    struct rlimit limit = {options.open_file_limit, options.open_file_limit};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The first word is left empty, in the place where exec_dupl puts the program's path. run_child
// relies on end_program not returning.
void run_linked_dupl(const std::vector<std::string>& arguments) {
  std::vector<std::string> words(1);
  words.insert(words.end(), arguments.begin(), arguments.end());
  sys::end_program(run_dupl(std::move(words)));
}

// Under -d a file may be moved instead of copied, and then no bytes are written that could meet a
// size limit. Refusing the move brings the copying code into play.
void copy_instead_of_moving() {
  sys::FaultHooks hooks;
  hooks.move_refused = [] { return true; };
  sys::set_fault_hooks(hooks);
}

void exec_dupl(const std::vector<std::string>& arguments) {
  std::string program = dupl_program();
  std::vector<char*> argv;
  argv.push_back(program.data());
  // argv holds pointers into these strings, so they must all be in place before the first pointer
  // is taken and must live until execv.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

RunResult run_dupl(const std::vector<std::string>& arguments, const RunOptions& options) {
  return run_with(arguments, options, nullptr);
}

RunResult run_dupl_in_child(const std::vector<std::string>& arguments, const RunOptions& options,
                            void (*set_up)()) {
  return run_with(arguments, options, set_up);
}

namespace {

RunResult run_with(const std::vector<std::string>& arguments, const RunOptions& options,
                   SetUp in_process_set_up) {
  int input_pipe[2];
  int output_pipe[2];
  // Both pipes exist before the fork, so parent and child share them.
  if (::pipe(input_pipe) != 0 || ::pipe(output_pipe) != 0)
    throw std::runtime_error("pipe");
  pid_t child = ::fork();
  if (child == 0) {
    ::close(input_pipe[1]);
    ::close(output_pipe[0]);
    run_child(arguments, options, input_pipe[0], output_pipe[1], in_process_set_up);
  }
  ::close(input_pipe[0]);
  ::close(output_pipe[1]);
  // A run that ends before reading its input (a usage error) must not end the test with it.
  ::signal(SIGPIPE, SIG_IGN);
  // The inputs of these tests fit in a pipe, so writing all before reading cannot block.
  const char* data = options.input.data();
  std::size_t left = options.input.size();
  // A write may take only part of the data, so the loop goes on from where it stopped. An error,
  // such as a child that has already ended, just stops the input.
  while (left > 0) {
    ssize_t count = ::write(input_pipe[1], data, left);
    if (count <= 0)
      break;
    data += count;
    left -= static_cast<std::size_t>(count);
  }
  ::close(input_pipe[1]);
  return collect_run(child, output_pipe[0]);
}

}  // namespace

// The output is read to its end before the wait. Waiting first could hang, with the child blocked
// on a full pipe. The caller must have closed its own writing end.
RunResult collect_run(pid_t child, int output_fd) {
  RunResult result;
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(output_fd, buffer, sizeof buffer)) > 0)
    result.output.append(buffer, static_cast<std::size_t>(count));
  ::close(output_fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Just one of the two results carries the ending: a run ended by SIGTERM gives exit code -1 and
  // that signal, a normal exit gives its code and signal 0.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "dupl_test_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp");
  // mkdtemp has replaced the X characters in place, so pattern now holds the real name.
  root_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only entries made by a test must not keep the folder from going.
  for (auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    // A folder is changed before the iterator enters it: one with mode 0333 becomes 0733 and can
    // then be listed and emptied.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

void TempFolder::write(const std::string& relative, const std::string& contents) const {
  std::ofstream file(path(relative), std::ios::binary);
  file << contents;
}

// A missing file reads as an empty string, so absence has to be checked with exists.
std::string TempFolder::read(const std::string& relative) const {
  std::ifstream file(path(relative), std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

bool TempFolder::exists(const std::string& relative) const {
  std::error_code ignored;
  // The link itself is looked at, so one that leads nowhere still counts as existing.
  return fs::exists(fs::symlink_status(path(relative), ignored));
}

void TempFolder::make_folder(const std::string& relative) const {
  fs::create_directories(path(relative));
}

// Empty when the tests do not run as root, as the current user is then already bound by
// permissions.
std::optional<uid_t> unprivileged_user() {
  constexpr uid_t nobody = 65534;
  if (::geteuid() == 0)
    return nobody;
  return std::nullopt;
}

// lchown changes a link itself and not the file it leads to. Only root may give files away like
// this.
void TempFolder::give_to(uid_t user) const {
  ::lchown(root_.c_str(), user, user);
  for (auto& entry : fs::recursive_directory_iterator(root_))
    ::lchown(entry.path().c_str(), user, user);
}

std::vector<std::string> TempFolder::names_in(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path(relative))) {
    names.push_back(entry.path().filename().string());
  }
  // Byte order puts upper case before lower case, and expected lists have to be written that way.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0)
    return static_cast<mode_t>(-1);
  // The mask drops the file type: 0100644 becomes 0644.
  return info.st_mode & 07777;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> sorted_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find("\r\n", start);
    // A last line without its line end is kept too: "a\r\nb" gives a and b.
    if (end == std::string::npos)
      end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string words_of(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? "(no words)" : text;
}

}  // namespace copy
