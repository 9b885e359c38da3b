// How precisely the real terminal's timed waits keep time: busy_wait(n) should last n / 335
// second from the moment the screen is flushed. A child on a pseudo-terminal runs the waits
// through the terminal host and reports the measured lengths and the processor time it used.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/pseudo_terminal.h"
#include "console/console.h"
#include "console/terminal/terminal.h"

namespace {

// At 335 iterations a second these waits run from about 3 ms for 1 to a full second for 335.
constexpr int iteration_counts[] = {1, 3, 10, 34, 335};

double now_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// User and system time of the whole process added together, so the cost of any helper thread
// counts too.
double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void measure(int report) {
  for (int iterations : iteration_counts) {
    const double wanted = iterations / console::iterations_per_second;
    // One iteration lasts 1/335 s, so 335 repeats would fit and the clamp cuts them to 50; 34
    // iterations give 9; 335 give 1, raised to 5, so that row takes about five seconds.
    const int repeats = std::clamp(static_cast<int>(1.0 / wanted), 5, 50);  // about a second
    // Both extremes start at zero, so worst_early stays 0 when no wait ends too soon, and
    // worst_late when none overruns.
    double worst_late = 0, worst_early = 0, total = 0;
    const double processor_before = processor_seconds();
    const double wall_before = now_seconds();
    for (int i = 0; i < repeats; ++i) {
      console::flush_screen();  // so that the wait's own flush sends nothing
      const double start = now_seconds();
      console::busy_wait(static_cast<float>(iterations));
      const double error = now_seconds() - start - wanted;
      worst_late = std::max(worst_late, error);
      worst_early = std::min(worst_early, error);
      total += error;
    }
    // Processor time over elapsed time for all the repeats, flushes included: near 1 means the
    // wait spins, near 0 that it sleeps.
    const double busy = (processor_seconds() - processor_before) / (now_seconds() - wall_before);
    char line[200];
    const int length = std::snprintf(line, sizeof line,
                                     "%5d iterations (%8.3f ms) x %2d: mean error %+7.3f ms, worst "
                                     "%+7.3f / %+7.3f ms, processor %4.1f %%\n",
                                     iterations, wanted * 1e3, repeats, total / repeats * 1e3,
                                     worst_early * 1e3, worst_late * 1e3, busy * 100);
    if (write(report, line, static_cast<std::size_t>(length)) != length)
      std::_Exit(3);
  }
}

}  // namespace

int main() {
  const ReportingChild child = start_reporting_child([](int to_parent) {
    return console::run_on_terminal("timed_waits", [to_parent] { measure(to_parent); });
  });
  if (child.pid < 0)
    return 1;
  const int master = child.master;
  const int reports = child.reports;
  std::printf("busy_wait(n) on the real terminal host (error = measured - n/335 s)\n");
  char buffer[4096];
  for (;;) {
    // The terminal's output is read only to be thrown away; left unread, it could fill the
    // terminal's buffer and block the child in the middle of a measurement.
    pollfd watched[2] = {{master, POLLIN, 0}, {reports, POLLIN, 0}};
    if (poll(watched, 2, 30000) <= 0)
      break;
    if (watched[0].revents != 0 && read(master, buffer, sizeof buffer) <= 0)
      break;
    if (watched[1].revents != 0) {
      // A count of zero means the child has closed its end; that can show because
      // start_reporting_child closed the parent's copy of the writing end.
      const ssize_t count = read(reports, buffer, sizeof buffer);
      if (count <= 0)
        break;
      std::fwrite(buffer, 1, static_cast<std::size_t>(count), stdout);
    }
  }
  int wait_status = 0;
  waitpid(child.pid, &wait_status, 0);
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0 ? 0 : 1;
}
