// File services on POSIX. Each call is wrapped once, retried on EINTR, and reduced to the
// small result the copy engine needs; errno never leaves this file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "copy/sys/fault_hooks.h"
#include "copy/sys/host.h"
#include "copy/sys/host_path.h"
#include "copy/sys/sys.h"
#include "posix_files/temporary_files.h"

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

// Whether this user may write the file: another user's file that only its owner may write is
// read-only here too, although a writable folder would let its name be replaced or removed.
// The user's own file is writable by its owner's permission, which the system need not be
// asked about again.
bool user_may_write(const HostName& host, unsigned owner, mode_t mode, uid_t user) {
  if (owner == user)
    return (mode & S_IWUSR) != 0;
  return ::faccessat(host.folder, host.relative, W_OK, AT_EACCESS) == 0;
}

bool user_may_write(const HostName& host, const struct stat& info, uid_t user) {
  return user_may_write(host, info.st_uid, info.st_mode, user);
}

FileIdentity identity_in(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileVersion version_in(const struct stat& info) {
  host::Stamp modified = host::modification_time(info);
  host::Stamp changed = host::change_time(info);
  return {identity_in(info),
          {modified.seconds, modified.nanoseconds},
          {changed.seconds, changed.nanoseconds},
          info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0};
}

FileHandle handle_for(int descriptor, const struct stat& info) {
  FileHandle handle;
  handle.descriptor = descriptor;
  host::Stamp stamp = host::modification_time(info);
  handle.stamp = {stamp.seconds, stamp.nanoseconds};
  host::Stamp changed = host::change_time(info);
  handle.change_time = {changed.seconds, changed.nanoseconds};
  handle.identity = identity_in(info);
  handle.permissions = static_cast<unsigned>(info.st_mode & 0777);
  handle.length = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  handle.links = static_cast<std::uint64_t>(info.st_nlink);
  handle.owner = static_cast<unsigned>(info.st_uid);
  constexpr std::uint64_t block_unit = 512;
  handle.may_have_holes = static_cast<std::uint64_t>(info.st_blocks) * block_unit < handle.length;
  return handle;
}

// The system's flush of a file or folder to the device, or the test's in its place.
bool flush_descriptor(int descriptor) {
  if (fault_hooks.flush != nullptr)
    return fault_hooks.flush(descriptor) == 0;
  return retry_interrupted([&] { return ::fsync(descriptor); }) == 0;
}

bool close_descriptor(int descriptor) {
  // Retrying close on EINTR could close a descriptor another call has since reused; an
  // interrupted close has released the descriptor but may not have written the data.
  return ::close(descriptor) == 0;
}

// What a source that is not a regular file is: a folder is passed over, anything else is
// there but not to be read.
SourceResult not_regular(const struct stat& info) {
  return {S_ISDIR(info.st_mode) ? SourceStatus::not_a_file : SourceStatus::not_regular, {}};
}

// The handle of a regular file; anything else is closed again (the file may have been
// replaced between the look and the open).
SourceResult open_checked(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    close_descriptor(descriptor);
    return {SourceStatus::unreadable, {}};
  }
  if (!S_ISREG(info.st_mode)) {
    close_descriptor(descriptor);
    return not_regular(info);
  }
  return {SourceStatus::opened, handle_for(descriptor, info)};
}

SourceResult source_failure(int error) {
  return {missing(error) ? SourceStatus::not_a_file : SourceStatus::unreadable, {}};
}

unsigned read_creation_mask() {
  mode_t value = ::umask(0);
  ::umask(value);
  return static_cast<unsigned>(value);
}

// The status of the file `place` names, looked for as written and then in any case.
bool stat_in_any_case(HostPaths& paths, FilePlace place, LinkAtName links, struct stat& info) {
  const int flags = links == LinkAtName::followed ? 0 : AT_SYMLINK_NOFOLLOW;
  HostName host;
  if (!paths.map_as_written(place, host))
    return false;
  if (::fstatat(host.folder, host.relative, &info, flags) == 0)
    return true;
  if (!missing(errno) || !paths.map_matched(place, host) || host.known != Known::present)
    return false;
  return ::fstatat(host.folder, host.relative, &info, flags) == 0;
}

// A file that is there, as the target's look reports it; a link is never followed but to
// learn whether it leads to a regular file.
TargetLook look_of(const HostName& host, const struct stat& info, std::string_view stored,
                   uid_t user) {
  if (S_ISLNK(info.st_mode)) {
    struct stat leads_to {};
    if (stat_host(host, leads_to) && S_ISREG(leads_to.st_mode))
      return {TargetStatus::link, identity_in(leads_to), stored, {}, {}};
    return {TargetStatus::link, std::nullopt, stored, {}, {}};
  }
  if (!writable_regular_file(info) || !user_may_write(host, info, user))
    return {TargetStatus::refused, std::nullopt, stored, {}, {}};
  return {TargetStatus::existing, identity_in(info), stored, {}, version_in(info)};
}

// The one twin of a name in another case, looked at as the target; `names` keeps its name.
TargetLook look_at_twin(HostPaths& paths, FilePlace place, std::string_view twin,
                        std::vector<std::string>& names, uid_t user) {
  names.assign(1, std::string(twin));
  HostName host;
  struct stat info {};
  if (!paths.map_as_written({place.folder, names.front()}, host) ||
      ::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return {TargetStatus::absent, std::nullopt, place.name, {}, {}};
  return look_of(host, info, names.front(), user);
}

// The pending copies that earlier runs left in the folder when they were killed go, as the
// files rule says. A name of this run's own id may be a copy it is writing: such names stay.
void remove_leftover_copies(HostPaths& paths, std::string_view folder_text, long process) {
  for (const std::string& name : paths.take_leftover_copies(folder_text)) {
    const std::optional<long> writer = writer_of_pending_copy(name);
    HostName host;
    if (!writer || !paths.map_as_written({folder_text, name}, host))
      continue;
    const auto here =
        *writer == process ? posix_files::WrittenHere::yes : posix_files::WrittenHere::no;
    if (posix_files::remove_if_abandoned(host.folder, host.relative, *writer, here) ==
        posix_files::Removal::removed)
      paths.note_presence(host, Presence::absent);
  }
}

int rename_host(const std::string& from, int from_folder, const HostName& to, Placing placing) {
  if (placing == Placing::replace)
    return ::renameat(from_folder, from.c_str(), to.folder, to.relative);
  host::NoReplace done =
      host::rename_without_replacing(from_folder, from.c_str(), to.folder, to.relative);
  if (done != host::NoReplace::unsupported)
    return done == host::NoReplace::renamed ? 0 : -1;
  // A second name, which the system gives only where none exists, then the first removed.
  if (::linkat(from_folder, from.c_str(), to.folder, to.relative, 0) == 0)
    return ::unlinkat(from_folder, from.c_str(), 0);
  if (errno == EEXIST)
    return -1;
  struct stat info {};
  if (::fstatat(to.folder, to.relative, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(from_folder, from.c_str(), to.folder, to.relative);
}

}  // namespace

void set_fault_hooks(const FaultHooks& hooks) {
  fault_hooks = hooks;
}

Files::Files()
    : paths_(std::make_unique<HostPaths>()),
      process_(static_cast<long>(::getpid())),
      creation_mask_(read_creation_mask()),
      user_(static_cast<unsigned>(::geteuid())) {
  // Past a file-size limit the system would end the program, leaving a partial copy behind;
  // ignored, the signal lets the write come back short, which is taken as a full disk.
  ::signal(SIGXFSZ, SIG_IGN);
}

Files::~Files() {
  if (batch_folder_ >= 0)
    close_descriptor(batch_folder_);
}

bool Files::is_directory(std::string_view path, LinkAtName links) {
  if (path.empty() || is_drive_or_root(path))
    return false;
  struct stat info {};
  return stat_in_any_case(*paths_, place_of_path(path), links, info) && S_ISDIR(info.st_mode);
}

SourceResult Files::open_read(FilePlace place, EntryType type) {
  HostName host;
  if (!paths_->map_as_written(place, host) || type == EntryType::folder)
    return {};
  if (type == EntryType::other)
    return {SourceStatus::not_regular, {}};
  // Looked at first, unless its entry says so, so that a pipe or device is never opened:
  // opening a pipe would take its data from a writer waiting on it.
  struct stat info {};
  if (type != EntryType::regular_file) {
    if (!stat_host(host, info))
      return source_failure(errno);
    if (!S_ISREG(info.st_mode))
      return not_regular(info);
  }
  // Non-blocking, in case a pipe has taken the file's place since.
  int descriptor = open_host(host, O_RDONLY | O_NONBLOCK);
  if (descriptor < 0)
    return source_failure(errno);
  return open_checked(descriptor);
}

bool unchanged_since_open(const FileHandle& handle) {
  struct stat info {};
  if (::fstat(handle.descriptor, &info) != 0)
    return false;
  FileHandle now = handle_for(handle.descriptor, info);
  return now.length == handle.length && now.stamp.seconds == handle.stamp.seconds &&
         now.stamp.nanoseconds == handle.stamp.nanoseconds &&
         now.change_time.seconds == handle.change_time.seconds &&
         now.change_time.nanoseconds == handle.change_time.nanoseconds;
}

TargetLook Files::look_at_target(FilePlace place) {
  // Read before the first look, so that a file this run creates is known as its own.
  const NameIndex* names = paths_->names_of_folder(place.folder);
  HostName host;
  if (!paths_->map_as_written(place, host) || host.name.empty())
    return {};
  struct stat info {};
  if (::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) == 0)
    return look_of(host, info, place.name, user_);
  if (!missing(errno))
    return {};
  std::vector<std::string_view> twins =
      names == nullptr ? std::vector<std::string_view>{} : names->twins(place.name);
  if (twins.empty())
    return {TargetStatus::absent, std::nullopt, place.name, {}, {}};
  if (twins.size() == 1)
    return look_at_twin(*paths_, place, twins.front(), looked_names_, user_);
  looked_names_.assign(twins.begin(), twins.end());
  return {TargetStatus::case_twins, std::nullopt, place.name, looked_names_, {}};
}

std::optional<PendingCopy> Files::create_pending_copy(FilePlace target, unsigned permissions,
                                                      Placing placing) {
  remove_leftover_copies(*paths_, target.folder, process_);
  PendingCopy pending;
  pending.permissions = copy_permissions(permissions);
  pending.handle.identity.device = paths_->device_of_folder(target.folder).value_or(0);
  HostName host;
  if (placing == Placing::new_name && paths_->map_as_written({target.folder, "."}, host)) {
    // Nobody can open a file without a name, so it may have its permissions from the start,
    // where the umask leaves them so.
    const auto mode = static_cast<mode_t>((permissions & 0777) | S_IWUSR);
    int descriptor = host::open_unnamed(host.folder, host.relative, mode);
    if (descriptor >= 0) {
      pending.handle.descriptor = descriptor;
      pending.permissions_given = (mode & ~creation_mask_) == pending.permissions;
      return pending;
    }
  }
  // A name of this process's is taken only by a run of the same number that was killed.
  for (int attempt = 0; attempt < 100; ++attempt) {
    pending.name = pending_copy_name(process_, pending_serial_++);
    if (!paths_->map_as_written({target.folder, pending.name}, host))
      return std::nullopt;
    int descriptor = posix_files::create_temporary(host.folder, host.relative, 0600);
    if (descriptor < 0 && errno == EEXIST)
      continue;
    if (descriptor < 0)
      return std::nullopt;
    pending.handle.descriptor = descriptor;
    return pending;
  }
  return std::nullopt;
}

bool is_read_only(const FileHandle& handle) {
  return (handle.permissions & S_IWUSR) == 0;
}

unsigned Files::copy_permissions(unsigned source_permissions) const {
  return (source_permissions & 0777 & ~creation_mask_) | S_IWUSR;
}

PlaceStatus Files::place_pending_copy(PendingCopy& pending, FilePlace target, Placing placing) {
  if (!pending.permissions_given) {
    if (::fchmod(pending.handle.descriptor, static_cast<mode_t>(pending.permissions)) != 0)
      return PlaceStatus::not_written;
    pending.permissions_given = true;
  }
  if (pending.name.empty())
    return link_unnamed(pending, target, placing);
  // Its identity from its own handle; the rename then changes its status once more.
  struct stat info {};
  const bool known = ::fstat(pending.handle.descriptor, &info) == 0;
  if (pending.handle.descriptor >= 0 && !close_file(pending.handle))
    return PlaceStatus::not_written;
  PlaceStatus placed = rename_file({target.folder, pending.name}, target, placing);
  if (placed == PlaceStatus::placed && known)
    pending.placed = version_if_same(target, identity_in(info));
  return placed;
}

// An unnamed copy gets the target's name if that is free; one that is to replace a file
// gets a pending name first, then takes the target's in one step.
PlaceStatus Files::link_unnamed(PendingCopy& pending, FilePlace target, Placing placing) {
  HostName host;
  std::string name = placing == Placing::new_name ? std::string(target.name)
                                                  : pending_copy_name(process_, pending_serial_++);
  if (!paths_->map_as_written({target.folder, name}, host) || host.name.empty())
    return PlaceStatus::failed;
  if (host::name_unnamed(pending.handle.descriptor, host.folder, host.relative) != 0)
    return errno == EEXIST ? PlaceStatus::name_taken : PlaceStatus::failed;
  if (placing == Placing::replace) {
    pending.name = std::move(name);
    return place_pending_copy(pending, target, placing);
  }
  struct stat info {};
  if (::fstat(pending.handle.descriptor, &info) == 0)
    pending.placed = version_in(info);
  if (!close_file(pending.handle)) {
    ::unlinkat(host.folder, host.relative, 0);
    return PlaceStatus::not_written;
  }
  paths_->note_presence(host, Presence::created_by_run);
  return PlaceStatus::placed;
}

std::optional<FileHandle> Files::status_of(FilePlace place) {
  HostName host;
  struct stat info {};
  if (!paths_->map_as_written(place, host) ||
      ::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode))
    return std::nullopt;
  return handle_for(-1, info);
}

PlaceStatus Files::move_file(FilePlace from, FilePlace to, Placing placing,
                             const FileHandle& source) {
  if (fault_hooks.move_refused != nullptr && fault_hooks.move_refused())
    return PlaceStatus::failed;
  // A source this user may not write is copied, and then not deleted.
  HostName source_host;
  if (!paths_->map_as_written(from, source_host) ||
      !user_may_write(source_host, source.owner, static_cast<mode_t>(source.permissions), user_))
    return PlaceStatus::failed;
  remove_leftover_copies(*paths_, to.folder, process_);
  PlaceStatus moved = rename_file(from, to, placing);
  const unsigned wanted = copy_permissions(source.permissions);
  // The mode belongs to the file, not to a name: with other names it stays as it was.
  if (moved != PlaceStatus::placed || wanted == (source.permissions & 0777) || source.links > 1)
    return moved;
  HostName host;
  if (paths_->map_as_written(to, host)) {
    // The file is already in place under its new name: a mode that cannot be changed stays as
    // the source had it, which is no reason to call the move failed.
    [[maybe_unused]] const int changed =
        ::fchmodat(host.folder, host.relative, static_cast<mode_t>(wanted), 0);
  }
  return moved;
}

std::optional<std::uint64_t> Files::device_of_folder(FilePlace place) {
  return paths_->device_of_folder(place.folder);
}

PlaceStatus Files::rename_file(FilePlace from, FilePlace to, Placing placing) {
  HostName from_host;
  if (!paths_->map_as_written(from, from_host))
    return PlaceStatus::failed;
  const int from_folder = from_host.folder;
  const std::string from_relative = from_host.relative;
  HostName to_host;
  if (!paths_->map_as_written(to, to_host) || to_host.name.empty())
    return PlaceStatus::failed;
  if (rename_host(from_relative, from_folder, to_host, placing) != 0)
    return errno == EEXIST ? PlaceStatus::name_taken : PlaceStatus::failed;
  paths_->note_presence(to_host, Presence::created_by_run);
  if (paths_->map_as_written(from, from_host))
    paths_->note_presence(from_host, Presence::absent);
  return PlaceStatus::placed;
}

void Files::discard_pending_copy(PendingCopy& pending, FilePlace target) {
  close_file(pending.handle);
  HostName host;
  if (!pending.name.empty() && paths_->map_as_written({target.folder, pending.name}, host))
    ::unlinkat(host.folder, host.relative, 0);
}

bool Files::flush_folder(FilePlace place) {
  HostName host;
  if (!paths_->map_as_written({place.folder, "."}, host))
    return false;
  int descriptor = open_host(host, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) {
    // A folder that may be written but not read cannot be opened to flush it alone.
    ::sync();
    return true;
  }
  bool flushed = flush_descriptor(descriptor);
  close_descriptor(descriptor);
  return flushed;
}

std::optional<FileVersion> Files::version_if_same(FilePlace place, const FileIdentity& expected) {
  HostName host;
  struct stat info {};
  if (!paths_->map_as_written(place, host) ||
      ::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      identity_in(info) != expected)
    return std::nullopt;
  return version_in(info);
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
  return flush_descriptor(handle.descriptor);
}

void start_writeback(FileHandle& handle) {
  host::start_writeback(handle.descriptor);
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

RangeResult copy_range(FileHandle& from, FileHandle& to, std::uint64_t count) {
  if (fault_hooks.system_copy_refused != nullptr && fault_hooks.system_copy_refused())
    return {};
  from.at_start = false;
  to.at_start = false;
  // A new file has only the device of the folder it was made in.
  const auto systems = from.identity.device == to.identity.device ? host::FileSystems::same
                                                                  : host::FileSystems::different;
  ssize_t copied = retry_interrupted(
      [&] { return host::copy_file_range(from.descriptor, to.descriptor, count, systems); });
  if (copied == 0)
    return {RangeStatus::end_of_file, 0};
  if (copied < 0) {
    const bool full = errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
    return {full ? RangeStatus::no_space : RangeStatus::unsupported, 0};
  }
  ++to.blocks_written;
  if (fault_hooks.after_write != nullptr)
    fault_hooks.after_write(to.blocks_written);
  return {RangeStatus::copied, static_cast<std::uint64_t>(copied)};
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

// A name that may be deleted, as `info` says what stands there: a link, or a file this user
// may write, never a folder.
bool may_delete(const HostName& host, const struct stat& info, unsigned user) {
  if (S_ISLNK(info.st_mode))
    return true;
  return !S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) != 0 &&
         user_may_write(host, info, user);
}

bool Files::delete_file(FilePlace place) {
  HostName host;
  struct stat info {};
  if (!paths_->map_as_written(place, host) ||
      ::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !may_delete(host, info, user_) || ::unlinkat(host.folder, host.relative, 0) != 0)
    return false;
  paths_->note_presence(host, Presence::absent);
  return true;
}

DeleteStatus Files::delete_if_unchanged(FilePlace place, const FileVersion& version) {
  HostName host;
  struct stat info {};
  if (!paths_->map_as_written(place, host) ||
      ::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return DeleteStatus::failed;
  // A link goes as a name, once the file it leads to is the one copied.
  struct stat leads_to {};
  const struct stat* file = &info;
  if (S_ISLNK(info.st_mode)) {
    if (!stat_host(host, leads_to))
      return DeleteStatus::changed;
    file = &leads_to;
  }
  if (version_in(*file) != version)
    return DeleteStatus::changed;
  if (!may_delete(host, info, user_) || ::unlinkat(host.folder, host.relative, 0) != 0)
    return DeleteStatus::failed;
  paths_->note_presence(host, Presence::absent);
  return DeleteStatus::deleted;
}

void Files::begin_batch(FilePlace target) {
  if (batch_folder_ >= 0)
    close_descriptor(batch_folder_);
  batch_folder_ = -1;
  HostName host;
  if (!host::flushes_file_systems())
    return;  // each copy is flushed on its own
  if (paths_->map_as_written({target.folder, "."}, host))
    batch_folder_ = open_host(host, O_RDONLY | O_DIRECTORY);
}

bool Files::end_batch(FilePlace target) {
  if (batch_folder_ < 0)
    return flush_folder(target);
  bool flushed =
      fault_hooks.flush != nullptr
          ? fault_hooks.flush(batch_folder_) == 0
          : retry_interrupted([&] { return host::flush_file_system(batch_folder_); }) == 0;
  close_descriptor(batch_folder_);
  batch_folder_ = -1;
  return flushed;
}

bool Files::flush_copy(FilePlace place, const FileIdentity& copy) {
  HostName host;
  if (!paths_->map_as_written(place, host))
    return false;
  // With the whole file system to be flushed, the copy need only still be there.
  if (batch_folder_ >= 0) {
    struct stat info {};
    return ::fstatat(host.folder, host.relative, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           identity_in(info) == copy;
  }
  int descriptor = open_host(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0)
    return false;
  struct stat info {};
  FileHandle handle;
  handle.descriptor = descriptor;
  const bool flushed =
      ::fstat(descriptor, &info) == 0 && identity_in(info) == copy && flush_to_device(handle);
  close_descriptor(descriptor);
  return flushed;
}

FileStamp get_stamp(const FileHandle& handle) {
  return handle.stamp;
}

bool set_stamp(const FileHandle& handle, FileStamp stamp) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {stamp.seconds, stamp.nanoseconds}};
  return ::futimens(handle.descriptor, times) == 0;
}

}  // namespace copy::sys
