// Measures, on the reading side of a pseudo-terminal, how long the survey's flashed phrases stay
// visible: from the moment the phrase's bytes arrive to the moment the clearing bytes arrive,
// against the nominal exposure time e / 335 + 0.07 seconds.
//
// The child runs on the real terminal host in a forkpty and flashes phrases the way the flash
// test does; the parent reads the master side and timestamps what arrives.
//
//   flash_timing [trials]      (default 300)
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pseudo_terminal.h"
#include "console/console.h"
#include "console/terminal/terminal.h"
#include "survey/flash_test.h"

namespace {

// Bytes that follow the phrase within this time are the rest of the same drawing; the clear
// comes at least 0.07 second later.
constexpr double drawing_residue_seconds = 0.02;
// Nothing from the child for this long: it has finished.
constexpr double quiet_end_seconds = 3;

double monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The exposure count of trial i: 0 to 40, 0.07 to 0.19 second.
float exposure_of(int trial) {
  return static_cast<float>((trial * 7) % 41);
}

std::string phrase_of(int trial) {
  char text[64];
  std::snprintf(text, sizeof text, "Q%dZ amber birch cedar", trial);
  return text;
}

// The child: each trial as the flash test shows a phrase, with a short blank pause between.
// It also notes, on its own side, the time from the end of the phrase's flush to the end of the
// clear's, and hands those over through `report` when done.
void flash_phrases(int trials, int report) {
  std::vector<double> program_side;
  console::hide_cursor();
  console::clear_screen();
  console::wait_seconds(0.2);
  for (int i = 0; i < trials; ++i) {
    const std::string phrase = phrase_of(i);
    console::locate(12, 9 + (64 - static_cast<int>(phrase.size())) / 2);
    console::print_line(phrase);
    console::flush_screen();  // the wait's own flush then has nothing left to send
    const double shown = monotonic_now();
    console::wait_seconds(survey::exposure_seconds(exposure_of(i)));
    console::clear_screen();
    console::flush_screen();
    program_side.push_back(monotonic_now() - shown);
    console::wait_seconds(0.03);
  }
  const std::size_t bytes = program_side.size() * sizeof(double);
  [[maybe_unused]] const ssize_t written = write(report, program_side.data(), bytes);
}

struct Arrival {
  double phrase = -1;
  double cleared = -1;
};

// Reads the master side until the child has gone, noting for every trial when the last byte of
// its phrase arrived and when the next bytes after that did.
std::vector<Arrival> watch(int master, int trials) {
  std::vector<Arrival> arrivals(static_cast<std::size_t>(trials));
  std::string seen;
  int trial = 0;
  std::size_t phrase_end = 0;
  bool waiting_for_clear = false;
  // The reader spins on a non-blocking read: a sleeping reader's wake-up delay would count in
  // the figures as if the terminal had shown the bytes late.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  double last_arrival = monotonic_now();
  for (;;) {
    char buffer[4096];
    const ssize_t count = read(master, buffer, sizeof buffer);
    const double now = monotonic_now();
    if (count < 0 && errno == EAGAIN) {
      if (now - last_arrival > quiet_end_seconds)
        break;
      continue;
    }
    if (count <= 0)
      break;  // EIO once the child has gone
    last_arrival = now;
    seen.append(buffer, static_cast<std::size_t>(count));
    if (trial >= trials)
      continue;
    Arrival& a = arrivals[static_cast<std::size_t>(trial)];
    if (!waiting_for_clear) {
      const std::string phrase = phrase_of(trial);
      const std::size_t at = seen.find(phrase);
      if (at == std::string::npos)
        continue;
      a.phrase = now;
      phrase_end = at + phrase.size();
      waiting_for_clear = true;
      if (seen.size() == phrase_end)
        continue;
    }
    if (seen.size() > phrase_end && now - a.phrase > drawing_residue_seconds) {
      a.cleared = now;
      waiting_for_clear = false;
      seen.erase(0, phrase_end);
      ++trial;
    }
  }
  return arrivals;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t index =
      static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())) - 1);
  return values[std::min(index, values.size() - 1)];
}

struct Figures {
  double mean = 0;
  double mean_magnitude = 0;
  double p99 = 0;
  double largest = 0;
  double first_signed = 0, median_signed = 0, p99_signed = 0;
};

Figures figures_of(const std::vector<double>& errors) {
  Figures f;
  std::vector<double> magnitudes;
  for (const double e : errors) {
    f.mean += e;
    f.mean_magnitude += std::fabs(e);
    magnitudes.push_back(std::fabs(e));
  }
  f.mean /= static_cast<double>(errors.size());
  f.mean_magnitude /= static_cast<double>(errors.size());
  f.p99 = percentile(magnitudes, 0.99);
  f.largest = percentile(magnitudes, 1.0);
  f.first_signed = percentile(errors, 0.01);
  f.median_signed = percentile(errors, 0.5);
  f.p99_signed = percentile(errors, 0.99);
  return f;
}

void print_figures(const char* title, const Figures& f) {
  std::printf("%s, milliseconds:\n", title);
  std::printf("  mean error           %+.3f\n", f.mean * 1e3);
  std::printf("  mean |error|          %.3f\n", f.mean_magnitude * 1e3);
  std::printf("  99th percentile |e|   %.3f\n", f.p99 * 1e3);
  std::printf("  largest |error|       %.3f\n", f.largest * 1e3);
  std::printf("  signed: 1st %+.3f, median %+.3f, 99th %+.3f\n", f.first_signed * 1e3,
              f.median_signed * 1e3, f.p99_signed * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const ReportingChild started = start_reporting_child([&](int to_parent) {
    return console::run_on_terminal(argv[0],
                                    [trials, to_parent] { flash_phrases(trials, to_parent); });
  });
  if (started.pid < 0)
    return 1;
  const pid_t child = started.pid;
  const int master = started.master;
  const int reports = started.reports;
  const std::vector<Arrival> arrivals = watch(master, trials);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  std::vector<double> program_side(static_cast<std::size_t>(trials));
  const ssize_t got = read(reports, program_side.data(), program_side.size() * sizeof(double));
  close(reports);
  program_side.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(double) : 0);

  std::vector<double> errors;
  for (int i = 0; i < trials; ++i) {
    const Arrival& a = arrivals[static_cast<std::size_t>(i)];
    if (a.phrase < 0 || a.cleared < 0)
      continue;
    errors.push_back((a.cleared - a.phrase) - survey::exposure_seconds(exposure_of(i)));
  }
  if (errors.empty()) {
    std::fprintf(stderr, "no phrase was seen on the terminal\n");
    return 1;
  }
  std::printf("flashed phrases measured: %zu of %d\n", errors.size(), trials);
  print_figures("on the terminal's reading side, visible minus e / 335 + 0.07 s",
                figures_of(errors));
  std::vector<double> program_errors;
  for (std::size_t i = 0; i < program_side.size(); ++i) {
    program_errors.push_back(program_side[i] -
                             survey::exposure_seconds(exposure_of(static_cast<int>(i))));
  }
  if (!program_errors.empty()) {
    print_figures("in the program, phrase flushed to clear flushed, minus the same",
                  figures_of(program_errors));
  }
  return 0;
}
