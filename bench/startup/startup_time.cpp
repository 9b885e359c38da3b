// How long a program takes to start, for each program named on the command line (two builds
// of one program side by side, say, one with the C++ runtime linked in and one with it shared):
//   (a) `PROGRAM --help` from the start of the process to its end: loading, the libraries'
//       start-up and the answer (every program answers --help, the games and dupl alike);
//   (b) started on an 80 x 25 pseudo-terminal, from the start of the process to the first byte
//       it writes to the terminal: the same, then the terminal's own start-up.
// Prints the median and the 90th percentile of each over the runs (21 unless --runs N).
//   startup_time [--runs N] PROGRAM...
// Run it where the programs' data are found (their run folder), so that (b) reaches the screen.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/pseudo_terminal.h"

namespace {

double now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The milliseconds of `PROGRAM --help`, or a negative value when it could not be run.
double version_run(const std::string& program) {
  std::fflush(stdout);  // nothing of ours left in the buffer for the child to write
  const double start = now_ms();
  const pid_t pid = fork();
  if (pid < 0)
    return -1;
  if (pid == 0) {
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    execl(program.c_str(), program.c_str(), "--help", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = now_ms() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// The milliseconds to the first byte on the terminal, or a negative value when none came
// within five seconds. The program is then ended as a user's Ctrl-C would.
double first_screen_run(const std::string& program) {
  int master = -1;
  std::fflush(stdout);
  const double start = now_ms();
  const pid_t pid = start_on_pseudo_terminal(master, [&] {
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  if (pid < 0)
    return -1;
  double elapsed = -1;
  pollfd ready{master, POLLIN, 0};
  if (poll(&ready, 1, 5000) == 1 && (ready.revents & POLLIN) != 0)
    elapsed = now_ms() - start;
  kill(pid, SIGINT);
  // Drain what it writes on its way out, so that it never waits on a full terminal.
  char bytes[4096];
  while (poll(&ready, 1, 2000) == 1 && read(master, bytes, sizeof bytes) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return elapsed;
}

struct Figures {
  double median = 0;
  double p90 = 0;
  int failed = 0;
};

Figures figures_of(std::vector<double> times) {
  Figures figures;
  const auto failed = std::remove_if(times.begin(), times.end(), [](double t) { return t < 0; });
  figures.failed = static_cast<int>(times.end() - failed);
  times.erase(failed, times.end());
  if (times.empty())
    return figures;
  std::sort(times.begin(), times.end());
  figures.median = times[times.size() / 2];
  figures.p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
  return figures;
}

void print(const char* what, const Figures& figures) {
  std::printf("  %-28s median %7.2f ms, 90th percentile %7.2f ms", what, figures.median,
              figures.p90);
  if (figures.failed > 0)
    std::printf("  (%d runs failed)", figures.failed);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      programs.emplace_back(argv[i]);
    }
  }
  if (programs.empty()) {
    std::fprintf(stderr, "usage: startup_time [--runs N] PROGRAM...\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  for (const std::string& program : programs) {
    // One run of each first, so that every timed run finds the files in the page cache.
    version_run(program);
    first_screen_run(program);
    std::vector<double> version_times;
    std::vector<double> screen_times;
    for (int run = 0; run < runs; ++run) {
      version_times.push_back(version_run(program));
      screen_times.push_back(first_screen_run(program));
    }
    std::printf("%s (%d runs)\n", program.c_str(), runs);
    print("--help, start to end:", figures_of(version_times));
    print("start to first screen byte:", figures_of(screen_times));
  }
  return 0;
}
