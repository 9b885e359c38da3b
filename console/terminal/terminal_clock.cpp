// The real terminal's clock: the monotonic clock for timed waits, precise sleeps (sleeping to
// just before the deadline, then a short spin), and the local time of day.
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "console/platform.h"
#include "console/terminal/terminal_host.h"

namespace console {
namespace {

// How long before an exact deadline the sleep hands over to the spin: more than the scheduler's
// wake-up latency on a machine that is not quite idle.
constexpr double spin_seconds = 0.002;
constexpr double longest_sleep = 3600.0;

timespec timespec_of(double seconds) {
  timespec moment{};
  moment.tv_sec = static_cast<time_t>(std::floor(seconds));
  moment.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  return moment;
}

}  // namespace

double TerminalHost::monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void TerminalHost::sleep_until(double monotonic_deadline, WaitPrecision precision) {
  const double spin = precision == WaitPrecision::exact ? spin_seconds : 0.0;
  for (;;) {
    const double now = monotonic_seconds();
    if (!(now < monotonic_deadline))  // reached, or not a moment at all (NaN)
      return;
    if (monotonic_deadline - now <= spin)
      continue;
    // Slept in steps of at most an hour, so that any deadline, however far (even an infinite
    // one), becomes a moment the clock can be given.
    const timespec wake = timespec_of(std::min(monotonic_deadline - spin, now + longest_sleep));
    if (platform::sleep_until_monotonic(wake) == platform::SleepEnd::interrupted && active_ &&
        guard_->take_resize()) {
      redraw_after_resize();  // the wait goes on; only the picture is renewed
    }
  }
}

LocalTime TerminalHost::local_time() {
  return system_local_time();
}

}  // namespace console
