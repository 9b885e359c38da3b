// The host calls on any POSIX system: no entry types (each file is looked at), a folder
// opened for searching, times to the second, no report of holes (so every byte is copied),
// every byte through the program's buffer, no file without a name and no rename that
// refuses to replace.
#include <fcntl.h>

#include <cerrno>

#include "copy/sys/host.h"

namespace copy::sys::host {
namespace {

// Searching needs no read permission, where the system offers it.
#ifdef O_SEARCH
constexpr int folder_access = O_SEARCH;
#else
constexpr int folder_access = O_RDONLY;
#endif

}  // namespace

EntryType entry_type(const struct dirent&) {
  return EntryType::unknown;
}

int open_folder(int at, const char* path) {
  return ::openat(at, path, folder_access | O_DIRECTORY | O_CLOEXEC);
}

Stamp modification_time(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_mtime), 0};
}

Stamp change_time(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_ctime), 0};
}

NoReplace rename_without_replacing(int, const char*, int, const char*) {
  return NoReplace::unsupported;
}

int open_unnamed(int, const char*, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

int name_unnamed(int, int, const char*) {
  errno = ENOSYS;
  return -1;
}

bool flushes_file_systems() {
  return false;
}

int flush_file_system(int) {
  errno = ENOSYS;
  return -1;
}

void start_writeback(int) {}

long copy_file_range(int, int, std::uint64_t, FileSystems) {
  errno = ENOSYS;
  return -1;
}

std::uint64_t next_data_offset(int, std::uint64_t offset, std::uint64_t) {
  return offset;
}

std::uint64_t next_hole_offset(int, std::uint64_t, std::uint64_t length) {
  return length;
}

}  // namespace copy::sys::host
