// File services on POSIX. Each call is wrapped once, retried on EINTR, and reduced to the
// small result the copy engine needs; errno never leaves this file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host_path.h"
#include "sys.h"

namespace sys {
namespace {

// Calls `call` again for as long as a signal interrupts it.
template <typename Call>
auto retry_interrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

int open_host(const HostName& host, int flags) {
  return retry_interrupted(
      [&] { return ::openat(host.folder, host.relative, flags | O_CLOEXEC, 0666); });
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
  handle.stamp.seconds = info.st_mtim.tv_sec;
  handle.stamp.nanoseconds = info.st_mtim.tv_nsec;
  handle.identity.device = info.st_dev;
  handle.identity.inode = info.st_ino;
  return handle;
}

void close_descriptor(int descriptor) {
  // Retrying close on EINTR could close a descriptor another call has since reused.
  ::close(descriptor);
}

enum class Use { reading, writing };

// The handle of a regular file that may be used as asked; anything else is closed again.
std::optional<FileHandle> open_checked(int descriptor, Use use) {
  struct stat info {};
  if (descriptor < 0)
    return std::nullopt;
  bool usable = ::fstat(descriptor, &info) == 0 &&
                (use == Use::writing ? writable_regular_file(info) : S_ISREG(info.st_mode));
  if (!usable) {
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

// A new file has normal attributes, so it is never read-only, whatever the umask: else
// the copy could not be replaced later, nor a partial copy on a full disk be deleted.
void keep_owner_write(int descriptor) {
  static const mode_t creation_mask = [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
  if ((creation_mask & S_IWUSR) != 0)
    ::fchmod(descriptor, (0666 & ~creation_mask) | S_IWUSR);
}

// The status of the file `path` names, looked for as written and then in any case; `host`
// is left naming it.
bool stat_existing(std::string_view path, int flags, HostName& host, struct stat& info) {
  if (!map_as_written(path, host))
    return false;
  if (::fstatat(host.folder, host.relative, &info, flags) == 0)
    return true;
  if (!missing(errno) || !map_matched(path, host) || !host.exists)
    return false;
  return ::fstatat(host.folder, host.relative, &info, flags) == 0;
}

}  // namespace

bool is_directory(std::string_view path) {
  if (path.empty() || is_drive_or_root(path))
    return false;
  HostName host;
  struct stat info {};
  return stat_existing(path, 0, host, info) && S_ISDIR(info.st_mode);
}

std::optional<FileHandle> open_read(std::string_view path) {
  HostName host;
  if (!map_as_written(path, host))
    return std::nullopt;
  // Non-blocking, so that a pipe that a search found cannot hang the program.
  const int flags = O_RDONLY | O_NONBLOCK;
  int descriptor = open_host(host, flags);
  if (descriptor < 0 && missing(errno) && map_matched(path, host) && host.exists) {
    descriptor = open_host(host, flags);
  }
  return open_checked(descriptor, Use::reading);
}

std::optional<FileHandle> open_write(std::string_view path) {
  HostName host;
  // The folder's names answer for a name that is not there, without a call to the host.
  if (!map_matched(path, host) || !host.exists)
    return std::nullopt;
  return open_checked(open_host(host, O_WRONLY | O_NONBLOCK), Use::writing);
}

std::optional<FileHandle> create_file(std::string_view path) {
  let_size_limit_show_as_short_write();
  HostName host;
  if (!map_matched(path, host) || host.name.empty())
    return std::nullopt;
  int descriptor = open_host(host, O_WRONLY | O_CREAT | O_EXCL);
  if (descriptor >= 0) {
    keep_owner_write(descriptor);
    note_presence(host, true);
    struct stat info {};
    return handle_for(descriptor, info);
  }
  if (errno != EEXIST)
    return std::nullopt;
  // Someone else made the file since the folder was read: empty it if it may be written.
  auto existing = open_checked(open_host(host, O_WRONLY | O_NONBLOCK), Use::writing);
  if (existing && ::ftruncate(existing->descriptor, 0) != 0) {
    close_file(*existing);
    return std::nullopt;
  }
  if (existing)
    note_presence(host, true);
  return existing;
}

void close_file(FileHandle& handle) {
  if (handle.descriptor >= 0)
    close_descriptor(handle.descriptor);
  handle.descriptor = -1;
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

bool delete_file(std::string_view path) {
  HostName host;
  struct stat info {};
  if (!stat_existing(path, AT_SYMLINK_NOFOLLOW, host, info) || S_ISDIR(info.st_mode))
    return false;
  if (!S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
    return false;
  if (::unlinkat(host.folder, host.relative, 0) != 0)
    return false;
  note_presence(host, false);
  return true;
}

FileStamp get_stamp(const FileHandle& handle) {
  return handle.stamp;
}

bool set_stamp(const FileHandle& handle, FileStamp stamp) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {stamp.seconds, stamp.nanoseconds}};
  return ::futimens(handle.descriptor, times) == 0;
}

bool names_same_file(const FileHandle& open_file, std::string_view path) {
  HostName host;
  struct stat info {};
  if (!map_matched(path, host) || !host.exists)
    return false;
  if (::fstatat(host.folder, host.relative, &info, 0) != 0)
    return false;
  return static_cast<std::uint64_t>(info.st_dev) == open_file.identity.device &&
         static_cast<std::uint64_t>(info.st_ino) == open_file.identity.inode;
}

}  // namespace sys
