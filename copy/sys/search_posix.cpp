// The directory search on POSIX: one open directory stream, read once from start to end.
// Hidden names and subdirectories take part; "." and ".." are no files and are passed over.
// A name without wildcards is no pattern: it yields one file at most.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "copy/sys/host.h"
#include "copy/sys/host_path.h"
#include "copy/sys/name_index.h"
#include "copy/sys/sys.h"
#include "copy/sys/wildcard.h"

namespace copy::sys {
namespace {

DIR* search_stream = nullptr;
bool search_restart = true;
// Set when a name without wildcards has been answered: the search has nothing more.
bool search_done = false;
// Set when the folder or the one name exists but could not be read.
bool search_failed = false;

bool missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

std::string& search_pattern() {
  static std::string pattern;
  return pattern;
}
std::string& found_name() {
  static std::string name;
  return name;
}

void close_search() {
  if (search_stream != nullptr)
    ::closedir(search_stream);
  search_stream = nullptr;
}

bool open_folder_stream(std::string_view folder_text) {
  HostName folder;
  if (!map_as_written({folder_text, {}}, folder))
    return false;
  search_stream = ::opendir(folder.path->empty() ? "." : folder.path->c_str());
  if (search_stream == nullptr)
    search_failed = !missing(errno);
  return search_stream != nullptr;
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// The exact spelling when it exists, else of the names equal but for case the first in byte
// order, so that the choice does not hang on the order of the directory.
std::optional<FoundEntry> find_one_name(FilePlace place) {
  HostName host;
  struct stat info {};
  if (!map_as_written(place, host))
    return std::nullopt;
  if (::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    found_name().assign(place.name);
    return FoundEntry{found_name(), EntryType::unknown};
  }
  if (!missing(errno)) {
    search_failed = true;
    return std::nullopt;
  }
  if (!open_folder_stream(place.folder))
    return std::nullopt;
  bool found = false;
  while (const dirent* entry = ::readdir(search_stream)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == ".." || !equal_ignoring_case(name, place.name))
      continue;
    if (!found || name < found_name()) {
      found_name().assign(name);
      found = true;
    }
  }
  close_search();
  if (!found)
    return std::nullopt;
  return FoundEntry{found_name(), EntryType::unknown};
}

}  // namespace

void find_reset() {
  close_search();
  search_restart = true;
  search_done = false;
  search_failed = false;
}

bool find_failed() {
  return search_failed;
}

std::optional<FoundEntry> find_match(std::string_view pattern) {
  if (search_restart) {
    search_restart = false;
    FilePlace place = place_of_path(pattern);
    if (place.name.empty())
      return std::nullopt;
    if (!has_wildcard(place.name)) {
      search_done = true;
      return find_one_name(place);
    }
    search_pattern().assign(place.name);
    if (!open_folder_stream(place.folder))
      return std::nullopt;
  }
  if (search_stream == nullptr || search_done)
    return std::nullopt;
  while (const dirent* entry = ::readdir(search_stream)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..")
      continue;
    if (matches_pattern(search_pattern(), name))
      return FoundEntry{name, host::entry_type(*entry)};
  }
  close_search();
  return std::nullopt;
}

}  // namespace copy::sys
