// File services on POSIX. Each call is wrapped once, retried on EINTR, and reduced to the
// small result the copy engine needs; errno never leaves this file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "copy/sys/fault_hooks.h"
#include "copy/sys/host.h"
#include "copy/sys/host_path.h"
#include "copy/sys/sys.h"

namespace copy::sys {
namespace {

FaultHooks fault_hooks;

// Calls `call` again for as long as a signal interrupts it, unless the signal asks the
// program to end: then the caller sees the failure and the copy engine cleans up.
template <typename Call>
auto retry_interrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR && !ending_signal_pending());
  return result;
}

int open_host(const HostName& host, int flags, mode_t mode = 0) {
  return retry_interrupted(
      [&] { return ::openat(host.folder, host.relative, flags | O_CLOEXEC, mode); });
}

bool stat_host(const HostName& host, struct stat& info) {
  return ::fstatat(host.folder, host.relative, &info, 0) == 0;
}

bool missing(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// The DOS read-only attribute is the owner's write permission; root is bound by it too.
bool writable_regular_file(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

FileHandle handle_for(int descriptor, const struct stat& info) {
  FileHandle handle;
  handle.descriptor = descriptor;
  host::Stamp stamp = host::modification_time(info);
  handle.stamp = {stamp.seconds, stamp.nanoseconds};
  handle.identity.device = static_cast<std::uint64_t>(info.st_dev);
  handle.identity.inode = static_cast<std::uint64_t>(info.st_ino);
  handle.permissions = static_cast<unsigned>(info.st_mode & 0777);
  handle.length = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  constexpr std::uint64_t block_unit = 512;
  handle.may_have_holes = static_cast<std::uint64_t>(info.st_blocks) * block_unit < handle.length;
  return handle;
}

bool close_descriptor(int descriptor) {
  // Retrying close on EINTR could close a descriptor another call has since reused; an
  // interrupted close has released the descriptor but may not have written the data.
  return ::close(descriptor) == 0;
}

enum class Use { reading, writing };

bool usable(const struct stat& info, Use use) {
  return use == Use::writing ? writable_regular_file(info) : S_ISREG(info.st_mode);
}

// The handle of a regular file that may be used as asked; anything else is closed again
// (the file may have been replaced between the look and the open).
std::optional<FileHandle> open_checked(int descriptor, Use use) {
  struct stat info {};
  if (descriptor < 0)
    return std::nullopt;
  if (::fstat(descriptor, &info) != 0 || !usable(info, use)) {
    close_descriptor(descriptor);
    return std::nullopt;
  }
  return handle_for(descriptor, info);
}

// Past a file-size limit the system would end the program, leaving a partial copy behind;
// ignored, the signal lets the write come back short, which is taken as a full disk.
void let_size_limit_show_as_short_write() {
  static const bool ignored = ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignored;
}

mode_t creation_mask() {
  static const mode_t mask = [] {
    mode_t value = ::umask(0);
    ::umask(value);
    return value;
  }();
  return mask;
}

// A new file is never read-only, whatever the umask: else the copy could not be replaced
// later, nor a partial copy on a full disk be deleted. Only the owner's bit is added.
void keep_owner_write(int descriptor, mode_t permissions) {
  mode_t given = permissions & ~creation_mask();
  if ((given & S_IWUSR) == 0)
    ::fchmod(descriptor, given | S_IWUSR);
}

// The status of the file `place` names, looked for as written and then, if `spelling`
// allows, in any case; `host` is left naming it.
bool stat_existing(FilePlace place, int flags, Spelling spelling, HostName& host,
                   struct stat& info) {
  if (!map_as_written(place, host))
    return false;
  if (::fstatat(host.folder, host.relative, &info, flags) == 0)
    return true;
  if (spelling == Spelling::exact || !missing(errno) || !map_matched(place, host) ||
      host.known != Known::present)
    return false;
  return ::fstatat(host.folder, host.relative, &info, flags) == 0;
}

}  // namespace

void set_fault_hooks(const FaultHooks& hooks) {
  fault_hooks = hooks;
}

bool is_directory(std::string_view path) {
  if (path.empty() || is_drive_or_root(path))
    return false;
  HostName host;
  struct stat info {};
  return stat_existing(place_of_path(path), 0, Spelling::any_case, host, info) &&
         S_ISDIR(info.st_mode);
}

std::optional<FileHandle> open_read(FilePlace place, EntryType type) {
  HostName host;
  if (!map_as_written(place, host) || type == EntryType::other)
    return std::nullopt;
  // Looked at first, unless its entry says so, so that a pipe or device is never opened:
  // opening a pipe would take its data from a writer waiting on it.
  struct stat info {};
  if (type != EntryType::regular_file && (!stat_host(host, info) || !S_ISREG(info.st_mode)))
    return std::nullopt;
  // Non-blocking, in case a pipe has taken the file's place since.
  return open_checked(open_host(host, O_RDONLY | O_NONBLOCK), Use::reading);
}

OpenResult open_write(FilePlace place) {
  HostName host;
  if (!map_matched(place, host))
    return {OpenStatus::refused, {}};
  // The folder's names answer for a name that is not there, without a call to the host.
  if (host.known == Known::absent)
    return {OpenStatus::missing, {}};
  struct stat info {};
  if (!stat_host(host, info)) {
    return {missing(errno) ? OpenStatus::missing : OpenStatus::refused, {}};
  }
  if (!writable_regular_file(info))
    return {OpenStatus::refused, {}};
  auto handle = open_checked(open_host(host, O_WRONLY | O_NONBLOCK), Use::writing);
  if (!handle)
    return {OpenStatus::refused, {}};
  return {OpenStatus::opened, *handle};
}

OpenResult create_file(FilePlace place, unsigned permissions) {
  let_size_limit_show_as_short_write();
  HostName host;
  if (!map_matched(place, host) || host.name.empty())
    return {OpenStatus::refused, {}};
  const auto mode = static_cast<mode_t>(permissions & 0777);
  int descriptor = open_host(host, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (descriptor < 0) {
    if (errno != EEXIST)
      return {OpenStatus::refused, {}};
    // Made by someone else since the folder was read, or kept from a folder that could
    // not be read: the caller looks at it as an existing file.
    note_presence(host, Presence::present);
    return {OpenStatus::missing, {}};
  }
  keep_owner_write(descriptor, mode);
  note_presence(host, Presence::created_by_run);
  FileHandle handle;
  handle.descriptor = descriptor;
  return {OpenStatus::opened, handle};
}

std::optional<FileIdentity> identity_of(FilePlace place) {
  HostName host;
  struct stat info {};
  if (!map_as_written(place, host) || !stat_host(host, info))
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

bool truncate_file(FileHandle& handle) {
  handle.at_start = false;
  return ::ftruncate(handle.descriptor, 0) == 0;
}

bool close_file(FileHandle& handle) {
  if (handle.descriptor < 0)
    return true;
  bool closed = close_descriptor(handle.descriptor);
  handle.descriptor = -1;
  if (handle.blocks_written > 0 && fault_hooks.close_fails != nullptr && fault_hooks.close_fails())
    closed = false;
  return closed;
}

bool flush_to_device(FileHandle& handle) {
  bool flushed = retry_interrupted([&] { return ::fsync(handle.descriptor); }) == 0;
  if (fault_hooks.flush_fails != nullptr && fault_hooks.flush_fails())
    flushed = false;
  return flushed;
}

ReadResult read_block(FileHandle& handle, std::span<std::byte> buffer) {
  handle.at_start = false;
  ssize_t count =
      retry_interrupted([&] { return ::read(handle.descriptor, buffer.data(), buffer.size()); });
  if (count < 0)
    return {ReadStatus::failed, 0};
  if (count == 0)
    return {ReadStatus::end_of_file, 0};
  return {ReadStatus::data, static_cast<std::size_t>(count)};
}

WriteStatus write_block(FileHandle& handle, std::span<const std::byte> data) {
  handle.at_start = false;
  ssize_t count =
      retry_interrupted([&] { return ::write(handle.descriptor, data.data(), data.size()); });
  ++handle.blocks_written;
  if (fault_hooks.after_write != nullptr)
    fault_hooks.after_write(handle.blocks_written);
  if (count < 0)
    return WriteStatus::failed;
  return static_cast<std::size_t>(count) == data.size() ? WriteStatus::complete
                                                        : WriteStatus::short_write;
}

bool seek_start(FileHandle& handle) {
  if (handle.at_start)
    return true;
  handle.at_start = ::lseek(handle.descriptor, 0, SEEK_SET) == 0;
  return handle.at_start;
}

bool seek_to(FileHandle& handle, std::uint64_t offset) {
  handle.at_start = false;
  return ::lseek(handle.descriptor, static_cast<off_t>(offset), SEEK_SET) ==
         static_cast<off_t>(offset);
}

bool set_length(FileHandle& handle, std::uint64_t length) {
  return ::ftruncate(handle.descriptor, static_cast<off_t>(length)) == 0;
}

bool has_holes(FileHandle& handle) {
  // Most files keep a block for every byte, and are known so from their status alone.
  if (!handle.may_have_holes)
    return false;
  bool holes = host::next_hole_offset(handle.descriptor, 0, handle.length) < handle.length;
  handle.at_start = false;
  return seek_start(handle) && holes;
}

std::uint64_t current_length(const FileHandle& handle) {
  struct stat info {};
  if (::fstat(handle.descriptor, &info) == 0 && info.st_size >= 0)
    return static_cast<std::uint64_t>(info.st_size);
  return handle.length;
}

std::optional<DataRun> next_data(const FileHandle& handle, std::uint64_t offset) {
  const std::uint64_t length = current_length(handle);
  std::uint64_t start = host::next_data_offset(handle.descriptor, offset, length);
  if (start >= length)
    return std::nullopt;
  std::uint64_t end = host::next_hole_offset(handle.descriptor, start, length);
  return DataRun{start, end > start ? end : length};
}

bool delete_file(FilePlace place, Spelling spelling) {
  HostName host;
  struct stat info {};
  if (!stat_existing(place, AT_SYMLINK_NOFOLLOW, spelling, host, info) || S_ISDIR(info.st_mode))
    return false;
  if (!S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
    return false;
  if (::unlinkat(host.folder, host.relative, 0) != 0)
    return false;
  note_presence(host, Presence::absent);
  return true;
}

FileStamp get_stamp(const FileHandle& handle) {
  return handle.stamp;
}

bool set_stamp(const FileHandle& handle, FileStamp stamp) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {stamp.seconds, stamp.nanoseconds}};
  return ::futimens(handle.descriptor, times) == 0;
}

}  // namespace copy::sys
