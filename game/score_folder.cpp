#include "game/score_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/data_folder.h"
#include "game/data_files.h"

namespace game {
namespace {

// Only an absolute path counts: a relative XDG_DATA_HOME is to be ignored.
std::string absolute_setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string home_folder() {
  std::string home = absolute_setting("HOME");
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
      home = entry->pw_dir;
  }
  return home;
}

}  // namespace

std::optional<std::filesystem::path> user_score_folder() {
  std::string data_home = absolute_setting("XDG_DATA_HOME");
  if (data_home.empty()) {
    const std::string home = home_folder();
    if (home.empty())
      return std::nullopt;
    data_home = home + "/.local/share";
  }
  return (std::filesystem::path(data_home) / console::project_name()).lexically_normal();
}

std::optional<std::filesystem::path> per_user_score_folder() {
  if (console::data_file_origin(script_text_file) != console::DataOrigin::installed_folder)
    return std::nullopt;
  return user_score_folder();
}

void make_score_folder(const std::filesystem::path& folder) {
  const auto fail = [&](int error) {
    console::end_with_failure(
        console::Failure{"create folder", folder.string(), std::strerror(error)});
  };
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return;
  // Each missing folder of the path in turn, so that every new one gets the mode.
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    if (part.empty() || ::stat(made.c_str(), &info) == 0)
      continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      fail(errno);
  }
  if (::stat(folder.c_str(), &info) != 0)
    fail(errno);
  if (!S_ISDIR(info.st_mode))
    fail(ENOTDIR);
}

}  // namespace game
