/*
 * Finds the per-user data folder, explains what blocks it, and makes, checks and lists folders.
 * The environment is read afresh on each call and nothing is cached, so the fault check works on
 * the same path only while the settings stay put. The two data folder functions hand their result
 * back, while making, checking and listing go through detail::report_failure, which may return
 * when a trap is armed. Code after such a report must therefore still leave the function cleanly.
 */
#include "console/user_folders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/console.h"
#include "console/data_folder.h"
#include "console/service_state.h"

namespace console {
namespace {

// Only an absolute path counts: a relative XDG_DATA_HOME is to be ignored.
std::string absolute_setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// An unset, empty or relative HOME falls back to the password entry of the real user ID, whose
// folder is taken as it stands; empty when neither gives one.
std::string home_folder() {
  std::string home = absolute_setting("HOME");
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
      home = entry->pw_dir;
  }
  return home;
}

// The first part of the path, from the root down, that is there but is no folder; empty when
// every part there is a folder (those missing are made when files are first written).
std::string first_part_not_a_folder(const std::string& path) {
  std::filesystem::path part;
  for (const std::filesystem::path& name : std::filesystem::path(path)) {
    part /= name;
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder. Any failure ends the walk
    // without a fault, as nothing below that part can be looked at.
    if (::stat(part.c_str(), &info) != 0)
      return {};
    if (!S_ISDIR(info.st_mode))
      return part.string();
  }
  return {};
}

std::string without_trailing_slash(const std::string& path) {
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  // A lone "/" stays. Otherwise "/data/" must become "/data" to equal the blocking part, which is
  // built without the slash.
  if (normal.size() > 1 && normal.back() == '/')
    normal.pop_back();
  return normal;
}

}  // namespace

std::optional<std::string> user_data_folder() {
  std::string data_home = absolute_setting("XDG_DATA_HOME");
  if (data_home.empty()) {
    const std::string home = home_folder();
    if (home.empty())
      return std::nullopt;
    data_home = home + "/.local/share";
  }
  return (std::filesystem::path(data_home) / project_name()).lexically_normal().string();
}

std::optional<Failure> user_data_folder_fault() {
  const std::optional<std::string> folder = user_data_folder();
  if (!folder)
    return std::nullopt;
  const std::string blocking = first_part_not_a_folder(*folder);
  if (blocking.empty())
    return std::nullopt;
  // Within the folder a setting names, the setting is to blame; below it, the data folder.
  const bool from_data_home = !absolute_setting("XDG_DATA_HOME").empty();
  const std::string base =
      without_trailing_slash(from_data_home ? absolute_setting("XDG_DATA_HOME") : home_folder());
  // Both are leading parts of the same normalised path, so their lengths tell which lies deeper.
  // With XDG_DATA_HOME=/a/b, a plain file /a (2 <= 4) blames the setting, while one at /a/b/p (6 >
  // 4) blames the data folder.
  if (blocking.size() <= base.size()) {
    const std::string path = blocking == base ? base : base + ": " + blocking;
    return Failure{"read setting", from_data_home ? "XDG_DATA_HOME" : "HOME",
                   path + " is not a folder"};
  }
  return Failure{"use folder", *folder,
                 (blocking == *folder ? "it" : blocking) + " is not a folder"};
}

std::string current_folder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

std::string path_in(std::string_view folder, std::string_view name) {
  // An absolute name replaces the folder: "/a" and "/b" give "/b".
  return (std::filesystem::path(folder) / name).string();
}

void make_folder(const std::string& folder) {
  // The error comes in as a number, so building the message cannot change it.
  const auto fail = [&](int error) {
    detail::report_failure(Failure{"create folder", folder, std::strerror(error)});
  };
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return;
  // Each missing folder of the path in turn, so that every new one gets the mode.
  std::filesystem::path made;
  for (const std::filesystem::path& part : std::filesystem::path(folder)) {
    made /= part;
    // A trailing slash yields an empty last part, which needs no mkdir.
    if (part.empty() || ::stat(made.c_str(), &info) == 0)
      continue;
    // EEXIST is no failure, since another process may have made the folder after the stat.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      return fail(errno);
  }
  // Catches what the loop lets through, such as a dangling link, where stat fails and mkdir says
  // EEXIST.
  if (::stat(folder.c_str(), &info) != 0)
    return fail(errno);
  if (!S_ISDIR(info.st_mode))
    fail(ENOTDIR);
}

void make_private_folder(const std::string& folder) {
  make_folder(folder);  // a failure here is the one a trap keeps, being the first
  const auto refuse = [&folder](const std::string& reason) {
    detail::report_failure(Failure{"use folder", folder, reason});
  };
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    return refuse(std::strerror(errno));
  if (S_ISLNK(info.st_mode))
    return refuse("it is a symbolic link, which is not followed");
  if (info.st_uid != ::geteuid())
    return refuse("it belongs to another user");
  // Only the write bits count: mode 0755 passes, 0775 is refused.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return refuse("others may write to it");
}

std::vector<std::string> file_names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) {
    detail::report_failure(Failure{"read folder", folder, std::strerror(errno),
                                   errno == ENOENT ? FailureKind::not_there : FailureKind::other});
    return names;
  }
  while (const dirent* entry = ::readdir(directory)) {
    struct stat info {};
    const std::string path = path_in(folder, entry->d_name);
    // A link to a regular file is listed too; an entry that has vanished since readdir is left
    // out.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      names.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace console
