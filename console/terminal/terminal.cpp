// Running a program on the real terminal: the hand-over from the program that started this one
// taken in, the terminal host installed, and the terminal restored on every way out.
#include "console/terminal/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "console/data_folder.h"
#include "console/handover.h"
#include "console/service_state.h"
#include "console/terminal/terminal_host.h"

namespace console {
namespace {

// Read and removed at once, so that nothing this program starts sees a stale one.
std::optional<std::string> take_handover_text() {
  const char* text = std::getenv(handover_variable);
  if (text == nullptr)
    return std::nullopt;
  std::string copy = text;
  unsetenv(handover_variable);
  return copy;
}

int report_and_fail(TerminalHost& host, const std::string& message) {
  host.shut_down();
  std::fputs(host.message_line(message).c_str(), stderr);
  return 1;
}

}  // namespace

int run_on_terminal(const char* argv0, const std::function<void()>& program) {
  const std::optional<std::string> handover = take_handover_text();
  find_installed_data_folder(argv0 != nullptr ? argv0 : "");
  detail::note_started_as(argv0 != nullptr ? argv0 : "");
  TerminalHost host(argv0 != nullptr ? argv0 : "");
  if (!host.setup_failure().empty()) {
    std::fputs(host.message_line(host.setup_failure()).c_str(), stderr);
    return 1;
  }
  install_host(&host);
  if (handover && take_in_handover(*handover))
    host.take_over_display();
  host.present(current_screen());
  int status = 0;
  try {
    program();
    // A normal end hands over the print job and closes the files the way a program would, so
    // that a last write that fails (a full disk on close) ends in a failure message.
    end_print_job();
    close_all();
  } catch (const std::exception& error) {
    status = report_and_fail(host, std::string("internal error: ") + error.what());
  } catch (...) {
    status = report_and_fail(host, "internal error");
  }
  host.shut_down();
  status = host.say_closing_words(status);
  install_host(nullptr);
  return status;
}

int run_program(int argc, char** argv, const ProgramAbout& about,
                const std::function<void()>& program) {
  if (const std::optional<int> status = answer_command_line(argc, argv, about))
    return *status;
  return run_on_terminal(argv[0], program);
}

}  // namespace console
