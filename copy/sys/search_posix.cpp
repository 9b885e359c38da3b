// The directory search on POSIX: one open directory stream, read once from start to end.
// Hidden names and subdirectories take part; "." and ".." are no files and are passed over.
#include <dirent.h>

#include "host_path.h"
#include "sys.h"
#include "wildcard.h"

namespace sys {
namespace {

DIR* search_stream = nullptr;
bool search_restart = true;
std::string search_pattern;

void close_search() {
  if (search_stream != nullptr)
    ::closedir(search_stream);
  search_stream = nullptr;
}

bool start_search(std::string_view pattern) {
  DosPathParts parts = split_dos_path(pattern);
  if (parts.name.empty())
    return false;
  search_pattern.assign(parts.name);
  HostName folder;
  std::string_view directory_part = pattern.substr(0, pattern.size() - parts.name.size());
  if (!map_as_written(directory_part, folder))
    return false;
  search_stream = ::opendir(folder.path->empty() ? "." : folder.path->c_str());
  return search_stream != nullptr;
}

}  // namespace

void find_reset() {
  close_search();
  search_restart = true;
}

std::optional<std::string_view> find_match(std::string_view pattern) {
  if (search_restart) {
    search_restart = false;
    if (!start_search(pattern))
      return std::nullopt;
  }
  if (search_stream == nullptr)
    return std::nullopt;
  while (const dirent* entry = ::readdir(search_stream)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..")
      continue;
    if (matches_pattern(search_pattern, name))
      return name;
  }
  close_search();
  return std::nullopt;
}

}  // namespace sys
