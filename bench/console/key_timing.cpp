// How soon keys reach a program on the real terminal, and whether a sequence that arrives in
// pieces still reads as one key. A child on a pseudo-terminal reads keys through the terminal
// host and reports each with the moment it got it; the parent types them and prints:
//   - the delay of a lone Escape (the host waits a moment for the rest of a sequence; the goal
//     is well under 50 ms) beside that of a letter,
//   - for an up arrow whose Escape arrives apart from the rest, by the gap between the pieces,
//     how often it was read as the arrow.
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pseudo_terminal.h"
#include "console/console.h"
#include "console/terminal/terminal.h"

namespace {

constexpr int trials = 20;
constexpr int gaps_ms[] = {1, 5, 10, 15, 30};

double now_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void sleep_ms(int milliseconds) {
  timespec wait{0, milliseconds * 1000000L};
  nanosleep(&wait, nullptr);
}

// One report line per key: the moment it was read and its bytes in hexadecimal.
int run_child(int report) {
  return console::run_on_terminal("key_timing", [report] {
    console::print_text("READY");
    for (;;) {
      const std::string key = console::read_key();
      const double at = now_seconds();
      std::string line = std::to_string(at) + " ";
      for (char ch : key) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(ch));
        line += hex;
      }
      line += "\n";
      if (write(report, line.data(), line.size()) < 0)
        return;
      if (key == "q")
        return;
    }
  });
}

struct Reported {
  double at = 0;
  std::string key;  // in hexadecimal
};

class Parent {
 public:
  Parent(int master, int report) : master_(master), report_(report) {}

  void type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0)
      std::perror("write");
  }

  // The keys reported until none has come for `quiet_ms`; the terminal's output is drained
  // meanwhile so that the child never blocks on it.
  std::vector<Reported> keys_until_quiet(int quiet_ms) {
    std::vector<Reported> keys;
    for (;;) {
      pollfd watched[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
      if (poll(watched, 2, quiet_ms) <= 0)
        return keys;
      char buffer[4096];
      if (watched[0].revents != 0 && read(master_, buffer, sizeof buffer) <= 0)
        return keys;
      if (watched[1].revents != 0) {
        const ssize_t count = read(report_, buffer, sizeof buffer);
        if (count <= 0)
          return keys;
        pending_.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
          const std::string line = pending_.substr(0, end);
          pending_.erase(0, end + 1);
          const std::size_t space = line.find(' ');
          keys.push_back(Reported{std::atof(line.c_str()), line.substr(space + 1)});
        }
      }
    }
  }

 private:
  int master_;
  int report_;
  std::string pending_;
};

struct Delays {
  double median_ms = 0;
  double worst_ms = 0;
};

Delays delays_of(Parent& parent, const std::string& bytes, const std::string& expected_hex) {
  std::vector<double> delays;
  for (int i = 0; i < trials; ++i) {
    const double typed_at = now_seconds();
    parent.type(bytes);
    for (const Reported& key : parent.keys_until_quiet(100)) {
      if (key.key == expected_hex)
        delays.push_back((key.at - typed_at) * 1000);
    }
  }
  if (delays.empty())
    return {};
  std::sort(delays.begin(), delays.end());
  return Delays{delays[delays.size() / 2], delays.back()};
}

int arrows_read_whole(Parent& parent, int gap_ms) {
  int whole = 0;
  for (int i = 0; i < trials; ++i) {
    parent.type("\x1b");
    sleep_ms(gap_ms);
    parent.type("[A");
    const std::vector<Reported> keys = parent.keys_until_quiet(100);
    if (keys.size() == 1 && keys[0].key == "0048")
      ++whole;
  }
  return whole;
}

}  // namespace

int main() {
  const ReportingChild child = start_reporting_child(run_child);
  if (child.pid < 0)
    return 1;
  Parent parent(child.master, child.reports);
  parent.keys_until_quiet(500);  // start-up

  const Delays escape = delays_of(parent, "\x1b", "1b");
  const Delays letter = delays_of(parent, "a", "61");
  std::printf("lone Escape: median %.1f ms, worst %.1f ms (goal: under 50 ms)\n", escape.median_ms,
              escape.worst_ms);
  std::printf("a letter:    median %.1f ms, worst %.1f ms\n", letter.median_ms, letter.worst_ms);
  for (int gap : gaps_ms) {
    std::printf("up arrow with %2d ms between ESC and the rest: read as the arrow %d of %d times\n",
                gap, arrows_read_whole(parent, gap), trials);
  }
  parent.type("q");
  parent.keys_until_quiet(500);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return 0;
}
