// The directory search on POSIX: one open directory stream, read once from start to end.
// Hidden names and subdirectories take part; "." and ".." are no files and are passed over.
// A name without wildcards is no pattern: it yields one file at most.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/ascii_case.h"
#include "copy/sys/host.h"
#include "copy/sys/host_path.h"
#include "copy/sys/name_index.h"
#include "copy/sys/sys.h"
#include "copy/sys/wildcard.h"

namespace copy::sys {
namespace {

bool missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

DIR* stream_of(void* stream) {
  return static_cast<DIR*>(stream);
}

}  // namespace

DirectorySearch::DirectorySearch(Files& files) : files_(files) {}

DirectorySearch::~DirectorySearch() {
  close_search();
}

void DirectorySearch::close_search() {
  if (stream_ != nullptr)
    ::closedir(stream_of(stream_));
  stream_ = nullptr;
}

bool DirectorySearch::open_folder_stream(std::string_view folder_text) {
  HostName folder;
  if (!files_.paths().map_as_written({folder_text, {}}, folder))
    return false;
  stream_ = ::opendir(folder.path->empty() ? "." : folder.path->c_str());
  if (stream_ == nullptr)
    failed_ = !missing(errno);
  return stream_ != nullptr;
}

// The exact spelling when it exists, else of the names equal but for case the first in byte
// order, so that the choice does not hang on the order of the directory.
std::optional<FoundEntry> DirectorySearch::find_one_name(FilePlace place) {
  HostName host;
  struct stat info {};
  if (!files_.paths().map_as_written(place, host))
    return std::nullopt;
  if (::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    found_name_.assign(place.name);
    return FoundEntry{found_name_, EntryType::unknown, MatchedBy::own_name};
  }
  if (!missing(errno)) {
    failed_ = true;
    return std::nullopt;
  }
  if (!open_folder_stream(place.folder))
    return std::nullopt;
  bool found = false;
  while (const dirent* entry = ::readdir(stream_of(stream_))) {
    std::string_view name(entry->d_name);
    if (name == "." || name == ".." || !ascii::equal_ignoring_case(name, place.name))
      continue;
    if (!found || name < found_name_) {
      found_name_.assign(name);
      found = true;
    }
  }
  close_search();
  if (!found)
    return std::nullopt;
  return FoundEntry{found_name_, EntryType::unknown, MatchedBy::own_name};
}

void DirectorySearch::find_reset() {
  close_search();
  restart_ = true;
  done_ = false;
  failed_ = false;
}

std::optional<FoundEntry> DirectorySearch::find_match(std::string_view pattern) {
  if (restart_) {
    restart_ = false;
    FilePlace place = place_of_path(pattern);
    if (place.name.empty())
      return std::nullopt;
    if (!has_wildcard(place.name)) {
      done_ = true;
      return find_one_name(place);
    }
    pattern_.assign(place.name);
    if (!open_folder_stream(place.folder))
      return std::nullopt;
  }
  if (stream_ == nullptr || done_)
    return std::nullopt;
  while (const dirent* entry = ::readdir(stream_of(stream_))) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..")
      continue;
    if (matches_pattern(pattern_, name))
      return FoundEntry{name, host::entry_type(*entry)};
  }
  close_search();
  return std::nullopt;
}

}  // namespace copy::sys
