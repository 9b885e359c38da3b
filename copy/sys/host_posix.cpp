// The host calls on any POSIX system: no entry types (each file is looked at), a folder
// opened for searching, times to the second and no report of holes, so every byte is copied.
#include <fcntl.h>

#include "host.h"

namespace sys::host {

EntryType entry_type(const struct dirent&) {
  return EntryType::unknown;
}

int open_folder(int at, const char* path) {
#ifdef O_SEARCH
  return ::openat(at, path, O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#else
  return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

Stamp modification_time(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_mtime), 0};
}

std::uint64_t next_data_offset(int, std::uint64_t offset, std::uint64_t) {
  return offset;
}

std::uint64_t next_hole_offset(int, std::uint64_t, std::uint64_t length) {
  return length;
}

}  // namespace sys::host
