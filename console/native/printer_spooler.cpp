// The printer on a POSIX system: the lines of the report go to the file named by PRINTER_FILE, or
// else to one job for the print spooler (lp) that is fed line by line and handed over at the end.
#include "console/native/printer_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "console/character_set.h"
#include "console/console.h"
#include "console/platform.h"
#include "console/service_state.h"
#include "console/user_locale.h"

extern char** environ;

namespace console {
namespace {

struct PrintJob {
  pid_t spooler = -1;
  int input = -1;   // the spooler's standard input
  int errors = -1;  // its standard error, read for the reason when it refuses the job
};

const char* printer_file() {
  const char* name = std::getenv("PRINTER_FILE");
  return name && *name ? name : nullptr;
}

std::string system_reason(int error) {
  return std::strerror(error);
}

// A link at the printer file's name is never followed: someone who could plant one would have
// the report, the reader's name and school with it, appended to a file of their choosing.
std::FILE* open_printer_file(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  std::FILE* file = ::fdopen(fd, "a");
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

void print_to_file(const char* name, std::string_view text) {
  detail::ignore_file_size_signal();
  std::FILE* file = open_printer_file(name);
  if (!file) {
    const int error = errno;
    return detail::report_failure(Failure{
        "print", name,
        error == ELOOP ? "it is a symbolic link, which is not followed" : system_reason(error)});
  }
  const std::string line = std::string(text) + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    detail::report_failure(Failure{"print", name, system_reason(written ? errno : write_error)});
  }
}

bool start_spooler(PrintJob& job) {
  int input[2];
  int errors[2];
  if (!platform::open_pipe(input))
    return false;
  if (!platform::open_pipe(errors)) {
    ::close(input[0]);
    ::close(input[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  // A process group of its own, so that a spooler that hangs can be ended with all it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char program[] = "lp";
  char* arguments[] = {program, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, program, &actions, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(errors[1]);
  if (spawned != 0) {
    ::close(input[1]);
    ::close(errors[0]);
    errno = spawned;
    return false;
  }
  job = PrintJob{child, input[1], errors[0]};
  return true;
}

// Writes to the spooler without letting a spooler that has gone away kill the program with
// SIGPIPE: the signal is held back for this thread and a pending one is taken away again.
bool write_to_spooler(int fd, const std::string& data) {
  sigset_t pipe_signal;
  sigset_t previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  std::size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    const ssize_t count = ::write(fd, data.data() + done, data.size() - done);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  const int write_error = errno;
  if (!ok && write_error == EPIPE) {
    platform::discard_pending_signal(SIGPIPE);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = write_error;
  return ok;
}

// A spooler that takes longer than this to accept a job has hung (a printer queue that never
// answers); the job is abandoned and reported, so the program does not freeze with it.
constexpr double spooler_time_limit_seconds = 10.0;

double monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What the spooler says on its standard error until it closes it, or until the deadline; false
// when the deadline came first.
bool read_complaint(int fd, double deadline, std::string& text) {
  char buffer[512];
  for (;;) {
    const double left = deadline - monotonic_now();
    if (left <= 0)
      return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      continue;  // the deadline is looked at again above
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return true;
    if (text.size() < 4096)
      text.append(buffer, static_cast<std::size_t>(count));
  }
}

std::string first_line(const std::string& text) {
  const auto end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// Waits for the spooler to end, until the deadline; false when it is still running then.
bool wait_for_spooler(pid_t spooler, double deadline, int& status) {
  for (;;) {
    const pid_t ended = waitpid(spooler, &status, WNOHANG);
    if (ended == spooler)
      return true;
    if (ended < 0 && errno != EINTR)
      return true;  // nothing left to wait for
    if (monotonic_now() >= deadline)
      return false;
    const timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// Ends a spooler that hung, and everything it started (it leads its own process group).
void stop_spooler(pid_t spooler) {
  ::kill(-spooler, SIGKILL);
  int status = 0;
  while (waitpid(spooler, &status, 0) < 0 && errno == EINTR) {
  }
}

// Closes the job's input so that the spooler takes the job; returns why it refused, if it did.
std::optional<std::string> finish_job(PrintJob& job) {
  ::close(job.input);
  const double deadline = monotonic_now() + spooler_time_limit_seconds;
  std::string complaint;
  const bool closed = read_complaint(job.errors, deadline, complaint);
  ::close(job.errors);
  int status = 0;
  const bool ended = closed && wait_for_spooler(job.spooler, deadline, status);
  const pid_t spooler = job.spooler;
  job = PrintJob{};
  if (!ended) {
    stop_spooler(spooler);
    return "the print spooler did not take the job within " +
           std::to_string(static_cast<int>(spooler_time_limit_seconds)) + " seconds";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return std::nullopt;
  if (!first_line(complaint).empty())
    return first_line(complaint);
  return WIFEXITED(status)
             ? "the print spooler ended with status " + std::to_string(WEXITSTATUS(status))
             : std::string("the print spooler was stopped by a signal");
}

// The report is PC text; the printer, a file or the spooler, takes the user's characters.
std::string in_user_characters(std::string_view text) {
  return user_characters_are_utf8() ? utf8_from_pc_text(text) : std::string(text);
}

class SpoolerPrinter final : public Printer {
 public:
  void line(std::string_view pc_text) override;
  void end_job() override;
  void discard_job() override;

 private:
  PrintJob job_;
};

void SpoolerPrinter::line(std::string_view pc_text) {
  const std::string text = in_user_characters(pc_text);
  if (const char* name = printer_file())
    return print_to_file(name, text);
  if (job_.spooler < 0 && !start_spooler(job_)) {
    return detail::report_failure(Failure{"print", "lp", system_reason(errno)});
  }
  if (!write_to_spooler(job_.input, text + "\n")) {
    const std::string reason = system_reason(errno);
    const auto refusal = finish_job(job_);
    detail::report_failure(Failure{"print", "lp", refusal.value_or(reason)});
  }
}

void SpoolerPrinter::end_job() {
  if (job_.spooler < 0)
    return;
  if (const auto refusal = finish_job(job_)) {
    detail::report_failure(Failure{"print", "lp", *refusal});
  }
}

void SpoolerPrinter::discard_job() {
  if (job_.spooler >= 0)
    finish_job(job_);
}

}  // namespace

Printer& system_printer() {
  static SpoolerPrinter printer;
  return printer;
}

}  // namespace console
