// The few calls that differ between hosts, each behind a small function: platform/linux.cpp
// uses what Linux offers, platform/posix.cpp gives the plain POSIX way of the same for any other
// system (HOST_PLATFORM picks one). Everything else in sys/ is plain POSIX.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

#include "copy/sys/sys.h"

struct dirent;

namespace copy::sys::host {

// What a directory entry tells of its file without a look at the file itself.
EntryType entry_type(const struct dirent& entry);

// A descriptor that stands for the folder `path` (relative to `at`), for the *at() calls,
// or -1. It need not allow reading the folder's entries.
int open_folder(int at, const char* path);

struct Stamp {
  std::int64_t seconds = 0;
  long nanoseconds = 0;
};
// The modification time, to the resolution the host keeps.
Stamp modification_time(const struct stat& info);

// The change time of the file's status, to the resolution the host keeps.
Stamp change_time(const struct stat& info);

// Gives `from` the name `to`, failing with EEXIST when `to` exists, in one step where the
// host offers that; `unsupported` leaves the caller to do it the plain way.
enum class NoReplace { renamed, failed, unsupported };
NoReplace rename_without_replacing(int from_folder, const char* from, int to_folder,
                                   const char* to);

// A new regular file without a name in the folder `relative` (to `folder`), open for
// writing with `mode` less the umask; -1 with errno set where the host or the file system
// has no such files.
int open_unnamed(int folder, const char* relative, mode_t mode);
// Gives the unnamed file open as `descriptor` the name `name` in `folder`; -1 with errno set
// (EEXIST when the name is taken).
int name_unnamed(int descriptor, int folder, const char* name);

// Whether the host can flush a whole file system at once (`flush_file_system`).
bool flushes_file_systems();
// Flushes the whole file system that `descriptor` lies on to the device, reporting any failure
// to write out what was written there since the descriptor was opened; -1 with errno set.
int flush_file_system(int descriptor);

// Starts writing the file's changed data to the device without waiting for it, where the
// host can; a flush still has to follow.
void start_writeback(int descriptor);

// Copies up to `count` bytes between the two files' positions inside the system, as
// `read` and `write` would; -1 with errno set (ENOSYS where the host has no such call).
enum class FileSystems { same, different };
long copy_file_range(int from, int to, std::uint64_t count, FileSystems systems);

// The first offset at or after `offset` that holds data, or `length` when only a hole
// follows. A host that reports no holes answers `offset`. The file offset is left undefined.
std::uint64_t next_data_offset(int descriptor, std::uint64_t offset, std::uint64_t length);
// The first hole at or after `offset` (the end of the file counts as one).
std::uint64_t next_hole_offset(int descriptor, std::uint64_t offset, std::uint64_t length);

}  // namespace copy::sys::host
