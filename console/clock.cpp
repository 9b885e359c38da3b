// The clock and timed waits: the time of day as the programs read it, and the waits, which
// show the screen first and then sleep on the host (the flashed phrases to the exact moment).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/host.h"

namespace console {

namespace {

double seconds_since_midnight(const LocalTime& time) {
  return time.hours * 3600.0 + time.minutes * 60.0 + time.seconds + time.fraction;
}

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// Returns the moment the wait began, once the screen was flushed; nothing when there was none.
std::optional<double> wait_after_flush(double seconds, WaitPrecision precision) {
  flush_screen();
  Host& host = current_host();
  const double start = host.monotonic_seconds();
  if (!(seconds > 0))  // NaN too
    return std::nullopt;
  host.sleep_until(start + std::min(seconds, longest_wait_seconds), precision);
  return start;
}

}  // namespace

LocalTime system_local_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  LocalTime time;
  time.year = parts.tm_year + 1900;
  time.month = parts.tm_mon + 1;
  time.day = parts.tm_mday;
  time.hours = parts.tm_hour;
  time.minutes = parts.tm_min;
  time.seconds = parts.tm_sec;
  time.fraction = static_cast<double>(now.tv_nsec) / 1e9;
  return time;
}

float clock_seconds() {
  return static_cast<float>(seconds_since_midnight(current_host().local_time()));
}

TimeOfDay time_of_day() {
  const LocalTime now = current_host().local_time();
  return TimeOfDay{now.hours, now.minutes, now.seconds};
}

std::string today_date() {
  const LocalTime now = current_host().local_time();
  char year[16];
  std::snprintf(year, sizeof year, "%04d", now.year);
  return two_digits(now.month) + "-" + two_digits(now.day) + "-" + year;
}

TimedScreen::TimedScreen() {
  current_host().set_screen_timed(true);
}

TimedScreen::~TimedScreen() {
  current_host().set_screen_timed(false);
}

double steady_seconds() {
  return current_host().monotonic_seconds();
}

int utc_offset_seconds() {
  const std::time_t now = std::time(nullptr);
  tm parts{};
  if (localtime_r(&now, &parts) == nullptr)
    return 0;
  return static_cast<int>(parts.tm_gmtoff);
}

HiddenMark mark_hidden_time() {
  return HiddenMark{current_host().hidden_seconds()};
}

double seconds_hidden_since(const HiddenMark& mark) {
  return std::max(0.0, current_host().hidden_seconds() - mark.hidden_before);
}

void busy_wait(float iterations) {
  const float whole = floor(iterations);
  wait_after_flush(whole >= 1 ? static_cast<double>(whole) / iterations_per_second : 0.0,
                   WaitPrecision::ordinary);
}

double wait_seconds(double seconds) {
  const std::optional<double> start = wait_after_flush(seconds, WaitPrecision::exact);
  if (!start)
    return 0;
  Host& host = current_host();
  return host.measured_exposure_seconds().value_or(host.monotonic_seconds() - *start);
}

}  // namespace console
