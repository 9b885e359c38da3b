// Starting another program from the real terminal: one of ours found in our own folder only, an
// outside one in the installed tree's folder of outside programs only, and started by exec in
// place of this one. For one of ours the screen stays on the terminal (the alternate
// screen is neither left nor cleared) and travels with the chain values in the variable
// CONSOLE_HANDOVER, so the next program can draw on exactly what is shown. An outside program
// gets the values too, but finds the terminal as the shell had it: normal screen, cursor shown,
// the shell's modes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/data_folder.h"
#include "console/handover.h"
#include "console/platform.h"
#include "console/terminal/terminal_host.h"

namespace console {
namespace {

bool is_program(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The running executable's folder.
std::string own_folder(const std::string& started_as) {
  return folder_of(platform::executable_path(started_as));
}

}  // namespace

std::optional<std::string> find_program(const std::string& name, Host::Program kind,
                                        const std::string& started_as) {
  if (name.empty())
    return std::nullopt;
  if (name.find('/') != std::string::npos) {
    return is_program(name) ? std::optional<std::string>(name) : std::nullopt;
  }
  std::string folder = own_folder(started_as);
  if (folder.empty())
    return std::nullopt;
  if (kind == Host::Program::outside)
    folder = installed_helper_folder_for(folder);
  if (is_program(folder + "/" + name))
    return folder + "/" + name;
  return std::nullopt;
}

Host::StartFailure TerminalHost::start(const std::string& name, Program kind, const Screen& screen,
                                       const std::vector<ChainValue>& chain) {
  const std::optional<std::string> path = find_program(name, kind, started_as_);
  if (!path)
    return StartFailure{true, {}};
  present(screen);
  narrow_for_next_program(screen);
  if (setenv(handover_variable, encode_handover(screen, chain).c_str(), 1) != 0) {
    return StartFailure{false, std::strerror(errno)};
  }
  if (active_ && kind == Program::outside) {
    leave_for_outside_program();
    say_closing_words(0);  // the outside program's status is the run's
  } else if (active_) {
    guard_->to_shell_modes();
  }
  std::string program_name = name;
  char* arguments[] = {program_name.data(), nullptr};
  execv(path->c_str(), arguments);
  const int error = errno;
  unsetenv(handover_variable);
  if (active_ && kind == Program::outside)
    come_back_from_outside_program();
  else if (active_)
    guard_->to_program_modes();
  return StartFailure{false, std::strerror(error)};
}

}  // namespace console
