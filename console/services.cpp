// The console services' state on top of the installed host: the host (or a detached one when
// none is installed), the screen model, the values handed over, program start and the end of
// the program. Each other service has a file of its own: screen_output.cpp, keyboard.cpp,
// clock.cpp, failure_path.cpp, files.cpp, numbers.cpp, printer.cpp.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "console/console.h"
#include "console/host.h"
#include "console/screen.h"
#include "console/service_state.h"

namespace console {
namespace {

// A process without a console has no printer either: a line printed is a print failure.
class NoPrinter final : public Printer {
 public:
  void line(std::string_view) override {
    detail::report_failure(Failure{"print", "printer", "no console is attached"});
  }
  void end_job() override {}
  void discard_job() override {}
};

// Serves a process that installed no host: no display, no keys, the real clock, no printer.
class DetachedHost final : public Host {
 public:
  void present(const Screen&) override {}
  std::optional<std::string> take_key(KeyWait wait) override {
    if (wait == KeyWait::forever)
      end(1, Failure{"read", "keyboard", "no console is attached"});
    if (wait == KeyWait::brief)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::nullopt;
  }
  void drop_typed_ahead() override {}
  double monotonic_seconds() override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
  }
  void sleep_until(double deadline, WaitPrecision /*precision*/) override {
    const double left = deadline - monotonic_seconds();
    if (left > 0)
      std::this_thread::sleep_for(
          std::chrono::duration<double>(std::min(left, longest_wait_seconds)));
  }
  double hidden_seconds() override { return 0; }
  std::optional<double> measured_exposure_seconds() override { return std::nullopt; }
  LocalTime local_time() override {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900,
                     parts.tm_mon + 1,
                     parts.tm_mday,
                     parts.tm_hour,
                     parts.tm_min,
                     parts.tm_sec,
                     0.0};
  }
  Printer& printer() override { return no_printer_; }
  [[noreturn]] void end(int status, const std::optional<Failure>& failure) override {
    if (failure)
      std::fprintf(stderr, "%s\n", failure_message(*failure).c_str());
    std::exit(status);
  }
  StartFailure start(const std::string&, Program, const Screen&,
                     const std::vector<ChainValue>&) override {
    return StartFailure{true, "no console is attached"};
  }

 private:
  NoPrinter no_printer_;
};

// What the services hold between calls; one set per process.
struct Services {
  Host* host = nullptr;
  Screen screen;
  std::vector<ChainValue> received;
  ClosingWords closing;
  std::string started_as;
};

Services& services() {
  static Services state;
  return state;
}

Screen& screen() {
  return services().screen;
}

}  // namespace

void detail::end_program(int status, const std::optional<Failure>& failure) {
  discard_print_job();
  discard_open_files();
  current_host().end(status, failure);
  std::abort();  // a host's end never returns; the compiler cannot see that through the call
}

// ---------------------------------------------------------------------------------------------
// Host and hand-over

Host& current_host() {
  static DetachedHost detached;
  Host* host = services().host;
  return host ? *host : detached;
}

void install_host(Host* host) {
  services().host = host;
}

Screen& current_screen() {
  return screen();
}

void adopt_handover(const Screen& handed_screen, std::vector<ChainValue> chain) {
  services().screen = handed_screen;
  services().received = std::move(chain);
}

const std::vector<ChainValue>& received_chain() {
  return services().received;
}

// ---------------------------------------------------------------------------------------------
// Program start

namespace {

// An outside program that is not there is no failure: without it, leaving is the end.
void start(std::string_view name, Host::Program kind, const std::vector<ChainValue>& chain) {
  end_print_job();
  close_all();
  const std::string program(name);
  const Host::StartFailure failure = current_host().start(program, kind, screen(), chain);
  if (failure.not_found && kind == Host::Program::outside) {
    detail::end_program(0, std::nullopt);
  }
  if (failure.not_found)
    detail::report_failure(Failure{"start", program, "no such program", FailureKind::not_there});
  else
    detail::report_failure(Failure{"start", program, failure.reason});
}

}  // namespace

void start_program(std::string_view name, const std::vector<ChainValue>& chain) {
  start(name, Host::Program::ours, chain);
}

void start_outside_program(std::string_view name, const std::vector<ChainValue>& chain) {
  start(name, Host::Program::outside, chain);
}

void offer_replay(std::string_view setting, std::string_view value) {
  current_host().offer_replay(std::string(setting), std::string(value));
}

void ring_bell() {
  current_host().ring_bell();
}

// ---------------------------------------------------------------------------------------------
// The end of the program

void say_at_end(std::string_view line) {
  services().closing.lines.emplace_back(line);
  current_host().closing_words_changed();
}

void fail_at_end(const Failure& failure) {
  if (!services().closing.failure)
    services().closing.failure = failure;
  current_host().closing_words_changed();
}

const ClosingWords& closing_words() {
  return services().closing;
}

const std::string& command_started_as() {
  return services().started_as;
}

void detail::note_started_as(std::string_view command) {
  services().started_as = std::string(command);
}

// ---------------------------------------------------------------------------------------------

void detail::reset_services() {
  discard_print_job();
  discard_open_files();
  Services& state = services();
  state.screen = Screen();
  state.received.clear();
  state.closing = ClosingWords{};
  state.started_as.clear();
  reset_failure_trap();
  seed_random(0);
}

}  // namespace console
