// The program's file found from the path it was started by, for hosts that cannot ask the
// system directly: a path with a slash is taken as it is, a bare name is looked for on PATH.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <string_view>

#include "console/platform.h"

namespace console::platform {

namespace {

bool is_program_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

std::string path_started_as(const std::string& started_as) {
  if (started_as.empty())
    return {};
  if (started_as.find('/') != std::string::npos)
    return real_path(started_as);
  const char* search = getenv("PATH");
  std::string_view rest = search != nullptr ? search : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    const std::string candidate =
        (folder.empty() ? std::string(".") : std::string(folder)) + "/" + started_as;
    if (is_program_file(candidate))
      return real_path(candidate);
    if (colon == std::string_view::npos)
      break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace console::platform
