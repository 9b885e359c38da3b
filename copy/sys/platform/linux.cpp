// The host calls on Linux: entry types from the directory, O_PATH folders, nanosecond times,
// the SEEK_DATA/SEEK_HOLE report of holes, copies inside the system (within a file system and
// between two), writing out started early, files that get their name only once written, and a
// rename that never replaces.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "copy/sys/host.h"

namespace copy::sys::host {

EntryType entry_type(const struct dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return EntryType::regular_file;
    case DT_DIR:
      return EntryType::folder;
    case DT_LNK:
    case DT_UNKNOWN:
      return EntryType::unknown;  // a link may lead to a regular file
    default:
      return EntryType::other;
  }
}

int open_folder(int at, const char* path) {
  // O_PATH needs no read permission, so a folder that may be entered but not listed works.
  return ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Stamp modification_time(const struct stat& info) {
  return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

Stamp change_time(const struct stat& info) {
  return {info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

NoReplace rename_without_replacing(int from_folder, const char* from, int to_folder,
                                   const char* to) {
  if (::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) == 0)
    return NoReplace::renamed;
  // A file system without the flag says EINVAL.
  return errno == EINVAL || errno == ENOSYS ? NoReplace::unsupported : NoReplace::failed;
}

int open_unnamed(int folder, const char* relative, mode_t mode) {
  return ::openat(folder, relative, O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
}

int name_unnamed(int descriptor, int folder, const char* name) {
  if (::linkat(descriptor, "", folder, name, AT_EMPTY_PATH) == 0)
    return 0;
  if (errno != ENOENT && errno != EPERM)
    return -1;
  // Kernels before 6.10 give that link only to the privileged; the process's own view of
  // its descriptors serves everyone.
  const std::string own = "/proc/self/fd/" + std::to_string(descriptor);
  return ::linkat(AT_FDCWD, own.c_str(), folder, name, AT_SYMLINK_FOLLOW);
}

bool flushes_file_systems() {
  return true;
}

int flush_file_system(int descriptor) {
  return ::syncfs(descriptor);
}

void start_writeback(int descriptor) {
  ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

long copy_file_range(int from, int to, std::uint64_t count, FileSystems systems) {
  const auto size = static_cast<std::size_t>(count);
  if (systems == FileSystems::same) {
    ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size, 0);
    if (copied >= 0 || errno != EXDEV)
      return static_cast<long>(copied);
  }
  // Between two file systems, which that call refuses, the system still moves the bytes
  // itself from one file's position to the other's.
  return static_cast<long>(::sendfile(to, from, nullptr, size));
}

std::uint64_t next_data_offset(int descriptor, std::uint64_t offset, std::uint64_t length) {
  off_t data = ::lseek(descriptor, static_cast<off_t>(offset), SEEK_DATA);
  if (data >= 0)
    return static_cast<std::uint64_t>(data);
  // ENXIO: nothing but a hole up to the end. Any other failure: take the bytes as data.
  return errno == ENXIO ? length : offset;
}

std::uint64_t next_hole_offset(int descriptor, std::uint64_t offset, std::uint64_t length) {
  off_t hole = ::lseek(descriptor, static_cast<off_t>(offset), SEEK_HOLE);
  return hole >= 0 ? static_cast<std::uint64_t>(hole) : length;
}

}  // namespace copy::sys::host
