// Text files 1 to 3 and record files, under the names the programs use (a file that is read and
// not in the current folder comes from the installed data folder, see data_folder.h):
// an existing file is found whatever the case of its name, and a name ending in a dot has no
// extension. Input files are read whole when opened (they are small), which makes the end of
// the file, line ends and item separators simple to see. A file is replaced whole through a
// temporary file of its own beside it, so that a reader finds the old contents or the new ones.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "console/character_set.h"
#include "console/console.h"
#include "console/data_folder.h"
#include "console/fault_hooks.h"
#include "console/host.h"
#include "console/service_state.h"
#include "posix_files/temporary_files.h"

namespace console {
namespace {

constexpr int file_numbers = 3;
constexpr char end_of_text = '\x1a';  // Ctrl-Z, which old editors left after the last line
constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";  // left by some editors at the start

// No data file of these programs comes near this; a file that is larger (or never ends, like a
// device) is refused rather than read until memory runs out.
constexpr std::size_t largest_file = 1024 * 1024;

enum class Mode { closed, input, output, replacement, records };

struct OpenFile {
  Mode mode = Mode::closed;
  std::string name;     // as the program gave it, for messages
  std::string content;  // input and record files
  std::size_t position = 0;
  int lines_passed = 0;  // line ends read past
  int line_of_last = 0;  // the line the last text or item came from
  std::FILE* output = nullptr;
  std::string target;     // a replacement: the file it replaces
  std::string temporary;  // and the file it is written to until then
  bool write_failed = false;
  int record_length = 0;
};

std::array<OpenFile, file_numbers>& open_files() {
  static std::array<OpenFile, file_numbers> files;
  return files;
}

void fail(const char* operation, const std::string& file, const std::string& reason,
          FailureKind kind = FailureKind::other) {
  detail::report_failure(Failure{operation, file, reason, kind});
}

std::string system_reason(int error) {
  return std::strerror(error);
}

std::string number_name(int n) {
  return "#" + std::to_string(n);
}

bool valid_number(int n) {
  return n >= 1 && n <= file_numbers;
}

OpenFile* file_of(int n) {
  return valid_number(n) ? &open_files()[static_cast<std::size_t>(n - 1)] : nullptr;
}

// The file open under number n in the mode the operation needs, or a failure of the operation.
OpenFile* file_open_as(int n, Mode mode, const char* operation, const char* missing) {
  OpenFile* file = file_of(n);
  if (!file || file->mode != mode) {
    fail(operation, number_name(n), std::string(missing) + " under number " + std::to_string(n));
    return nullptr;
  }
  return file;
}

// ---- names

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The path of the file a program means by name: the exact name when such a file exists, else
// an existing one whose name differs only in case (the first in name order), else the name as
// given for a file to be created.
std::string resolve_name(std::string_view name) {
  const std::string path = name_on_host(name);
  if (path.empty() || exists(path))
    return path;
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* directory = ::opendir(folder.c_str());
  if (!directory)
    return path;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(directory)) {
    if (ascii::equal_ignoring_case(entry->d_name, base))
      matches.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  if (matches.empty())
    return path;
  std::sort(matches.begin(), matches.end());
  return slash == std::string::npos ? matches.front() : folder + matches.front();
}

// Where a file the program reads by this name is: the current folder first, then the installed
// data folder. A name with a folder in it is only looked for there.
struct ReadPath {
  std::string path;
  DataOrigin origin = DataOrigin::nowhere;
};

// Whether the current folder is the installed data folder itself (a user who went there): its
// files are then the installed ones.
bool in_installed_folder(const std::string& installed) {
  struct stat here {};
  struct stat there {};
  return !installed.empty() && ::stat(".", &here) == 0 && ::stat(installed.c_str(), &there) == 0 &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

ReadPath path_to_read(std::string_view name) {
  const std::string& installed = installed_data_folder();
  const std::string here = resolve_name(name);
  if (exists(here)) {
    const bool installed_here =
        name.find('/') == std::string_view::npos && in_installed_folder(installed);
    return {here, installed_here ? DataOrigin::installed_folder : DataOrigin::current_folder};
  }
  if (name.find('/') == std::string_view::npos && !installed.empty()) {
    const std::string there = resolve_name(installed + "/" + std::string(name));
    if (exists(there))
      return {there, DataOrigin::installed_folder};
  }
  return {here, DataOrigin::nowhere};
}

// ---- opening

bool check_free(int n, std::string_view name) {
  OpenFile* file = file_of(n);
  if (!file) {
    fail("open", std::string(name), "there is no file number " + std::to_string(n));
    return false;
  }
  if (file->mode != Mode::closed) {
    fail("open", std::string(name), "file number " + std::to_string(n) + " is already open");
    return false;
  }
  return true;
}

// Data and score files are regular files. Anything else under such a name is refused at once: a
// FIFO would hold the program until someone writes to it, a device may never end.
std::string kind_refused(const struct stat& info) {
  if (S_ISREG(info.st_mode))
    return {};
  if (S_ISDIR(info.st_mode))
    return system_reason(EISDIR);
  if (S_ISFIFO(info.st_mode))
    return "a FIFO, not a regular file";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
    return "a device, not a regular file";
  return "not a regular file";
}

// The whole content of an existing file, or the failure's operation and reason.
struct ReadResult {
  bool ok = false;
  std::string content;
  const char* operation = "open";
  std::string reason;
  FailureKind kind = FailureKind::other;
};

// Opened without waiting (a FIFO would wait for a writer) and looked at before anything is read.
ReadResult read_whole(const std::string& path) {
  ReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.reason = system_reason(error);
    if (error == ENOENT)
      result.kind = FailureKind::not_there;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.reason = system_reason(errno);
    ::close(fd);
    return result;
  }
  if (std::string refused = kind_refused(info); !refused.empty()) {
    ::close(fd);
    result.reason = std::move(refused);
    return result;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0) {
      result.reason = system_reason(errno);
      result.operation = "read";
      ::close(fd);
      return result;
    }
    if (count == 0)
      break;
    result.content.append(buffer, static_cast<std::size_t>(count));
    if (result.content.size() > largest_file) {
      ::close(fd);
      result.content.clear();
      result.reason = "the file is larger than " + std::to_string(largest_file) +
                      " bytes, more than any data file holds";
      result.operation = "read";
      return result;
    }
  }
  ::close(fd);
  result.ok = true;
  return result;
}

// An output file, created or emptied, or the reason it cannot be. Nothing is emptied before the
// file is known to be a regular one; a FIFO without a reader is refused rather than waited on.
struct WriteOpen {
  std::FILE* stream = nullptr;
  std::string reason;
};

WriteOpen open_for_writing(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    return {nullptr, error == ENXIO ? "a FIFO, not a regular file" : system_reason(error)};
  }
  struct stat info {};
  std::string refused = ::fstat(fd, &info) == 0 ? kind_refused(info) : system_reason(errno);
  if (refused.empty() && ::ftruncate(fd, 0) != 0)
    refused = system_reason(errno);
  if (refused.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    refused = system_reason(errno);
  std::FILE* stream = refused.empty() ? ::fdopen(fd, "w") : nullptr;
  if (stream == nullptr) {
    if (refused.empty())
      refused = system_reason(errno);
    ::close(fd);
    return {nullptr, refused};
  }
  return {stream, {}};
}

bool open_for_reading(int n, std::string_view name, Mode mode, int record_length) {
  if (!check_free(n, name))
    return false;
  ReadResult read = read_whole(path_to_read(name).path);
  if (!read.ok) {
    fail(read.operation, std::string(name), read.reason, read.kind);
    return false;
  }
  if (std::string_view(read.content).starts_with(byte_order_mark))
    read.content.erase(0, byte_order_mark.size());
  OpenFile& file = *file_of(n);
  file = OpenFile{};
  file.mode = mode;
  file.name = std::string(name);
  file.content = std::move(read.content);
  file.record_length = record_length;
  if (mode == Mode::input && !file.content.empty() && file.content.back() == end_of_text) {
    file.content.pop_back();
  }
  // The programs' texts are in the PC set, one byte a character; a text file written by a
  // modern editor in UTF-8 is taken into it. Record files keep their bytes: their fields are
  // counted in bytes.
  if (mode == Mode::input)
    file.content = pc_text_of_file(file.content);
  return true;
}

// ---- reading text

OpenFile* input_file(int n) {
  return file_open_as(n, Mode::input, "read", "no file is open for input");
}

bool past_end(const OpenFile& file) {
  return file.position >= file.content.size();
}

bool at_line_end(const OpenFile& file) {
  return !past_end(file) &&
         (file.content[file.position] == '\n' || file.content[file.position] == '\r');
}

// Steps over one line end: CR LF, LF, or a CR on its own.
void skip_line_end(OpenFile& file) {
  if (!at_line_end(file))
    return;
  if (file.content[file.position] == '\r')
    ++file.position;
  if (!past_end(file) && file.content[file.position] == '\n')
    ++file.position;
  ++file.lines_passed;
}

OpenFile* readable_file(int n) {
  OpenFile* file = input_file(n);
  if (!file)
    return nullptr;
  if (past_end(*file)) {
    fail("read", file->name, "no more data in the file");
    return nullptr;
  }
  return file;
}

std::string quoted_item(OpenFile& file) {
  ++file.position;  // the opening quote
  std::string item;
  while (!past_end(file) && !at_line_end(file) && file.content[file.position] != '"') {
    item += file.content[file.position++];
  }
  if (!past_end(file) && file.content[file.position] == '"')
    ++file.position;
  // Whatever stands between the closing quote and the separator belongs to no item.
  while (!past_end(file) && !at_line_end(file) && file.content[file.position] != ',')
    ++file.position;
  return item;
}

std::string plain_item(OpenFile& file) {
  std::string item;
  while (!past_end(file) && !at_line_end(file) && file.content[file.position] != ',') {
    item += file.content[file.position++];
  }
  while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
  return item;
}

void skip_separator(OpenFile& file) {
  if (past_end(file))
    return;
  if (file.content[file.position] == ',') {
    ++file.position;
  } else {
    skip_line_end(file);
  }
}

// ---- writing

// A write past the file-size limit (ulimit -f) would kill the program with SIGXFSZ, leaving the
// terminal raw; ignored, it fails with EFBIG and is reported like a full disk.
void ignore_file_size_signal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

OpenFile* output_file(int n) {
  OpenFile* file = file_of(n);
  if (file && file->mode == Mode::replacement)
    return file;
  return file_open_as(n, Mode::output, "write", "no file is open for output");
}

struct CloseResult {
  const char* operation = "write";
  int error = 0;
};

FaultHooks fault_hooks;

int flush_to_disk(std::FILE* output) {
  const int result = ::fsync(fileno(output));
  if (fault_hooks.flush_fails != nullptr && fault_hooks.flush_fails()) {
    errno = EIO;
    return -1;
  }
  return result;
}

int finish_writing(std::FILE* output, bool to_disk) {
  int error = 0;
  errno = 0;
  if (std::ferror(output))
    error = errno ? errno : EIO;
  if (std::fflush(output) != 0 && error == 0)
    error = errno;
  if (to_disk && error == 0 && flush_to_disk(output) != 0)
    error = errno;
  if (std::fclose(output) != 0 && error == 0)
    error = errno;
  return error;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// After a rename the folder's entry is pushed to the disk too, so that a crash cannot bring the
// old file back: until then the new file is not safely written, and a disk's error says so. A
// file system that cannot sync a folder (it refuses the call) has nothing more to do.
int sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (fault_hooks.folder_flush_fails != nullptr && fault_hooks.folder_flush_fails())
    error = EIO;
  return error == EINVAL || error == ENOTSUP ? 0 : error;
}

// A replacement takes its target's place only when all of it is on the disk; otherwise the
// temporary file goes and the target stays as it was.
CloseResult finish_replacement(OpenFile& file) {
  if (const int error = finish_writing(file.output, true)) {
    ::unlink(file.temporary.c_str());
    return CloseResult{"write", error};
  }
  if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    const int error = errno;
    ::unlink(file.temporary.c_str());
    return CloseResult{"rename", error};
  }
  if (const int error = sync_folder(folder_of(file.target)))
    return CloseResult{"write", error};
  return {};
}

// Closes one file; the failure of an output file's last write is returned, not reported.
CloseResult close_file(OpenFile& file) {
  CloseResult result;
  if (file.mode == Mode::output && file.output) {
    result.error = finish_writing(file.output, false);
  } else if (file.mode == Mode::replacement && file.output) {
    result = finish_replacement(file);
  }
  file = OpenFile{};
  return result;
}

// Abandons a replacement: the target stays as it was.
void discard_file(OpenFile& file) {
  if (file.mode == Mode::replacement && file.output) {
    std::fclose(file.output);
    ::unlink(file.temporary.c_str());
    file = OpenFile{};
    return;
  }
  close_file(file);
}

std::string base_name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of a file of this name in the folder of the given path, written the same way.
std::string path_beside(const std::string& path, const std::string& name) {
  return path.find('/') == std::string::npos ? name : folder_of(path) + "/" + name;
}

// A replacement's temporary file is hidden beside the file and says who writes it:
// ".<file name>.<writer's process id>-<serial>.new".
constexpr std::string_view temporary_suffix = ".new";

std::string temporary_name(const std::string& base, unsigned serial) {
  return "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(serial) +
         std::string(temporary_suffix);
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The writer's mark of a temporary file, "<process id>-<serial>", as its process id; none for a
// mark of any other form.
std::optional<pid_t> writer_in_mark(std::string_view mark) {
  const std::size_t dash = mark.find('-');
  if (dash == std::string_view::npos || !all_digits(mark.substr(dash + 1)))
    return std::nullopt;
  const std::string_view id = mark.substr(0, dash);
  long writer = 0;
  if (!all_digits(id) || id.size() > 9 ||
      std::from_chars(id.data(), id.data() + id.size(), writer).ec != std::errc{} || writer < 1)
    return std::nullopt;
  return static_cast<pid_t>(writer);
}

// The writer of a temporary file of a replacement of `base` (whatever the case of the name, as
// both reach one file), or none for a name of any other form.
std::optional<pid_t> writer_of_temporary(std::string_view entry, std::string_view base) {
  const std::size_t fixed = 1 + base.size() + 1;  // ".<base>."
  if (entry.size() <= fixed + temporary_suffix.size() || entry.front() != '.' ||
      !ascii::equal_ignoring_case(entry.substr(1, base.size()), base) || entry[fixed - 1] != '.' ||
      !entry.ends_with(temporary_suffix))
    return std::nullopt;
  return writer_in_mark(entry.substr(fixed, entry.size() - fixed - temporary_suffix.size()));
}

// The writer of a temporary file of a replacement of any file: ".<name>.<mark>.new" with a name
// of at least one character.
std::optional<pid_t> writer_of_any_temporary(std::string_view entry) {
  if (entry.size() < 2 || entry.front() != '.' || !entry.ends_with(temporary_suffix))
    return std::nullopt;
  const std::string_view rest = entry.substr(0, entry.size() - temporary_suffix.size());
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos || dot < 2)
    return std::nullopt;
  return writer_in_mark(rest.substr(dot + 1));
}

// Whether this program is writing the temporary file itself: one of its open replacements.
posix_files::WrittenHere written_here(const std::string& temporary) {
  const bool open_here =
      std::any_of(open_files().begin(), open_files().end(), [&](const OpenFile& file) {
        return file.mode == Mode::replacement && file.temporary == temporary;
      });
  return open_here ? posix_files::WrittenHere::yes : posix_files::WrittenHere::no;
}

// A new file of a name no other writer uses, created as the files rule says (never an existing
// file, never through a link, held by this writer while it runs).
int create_temporary(const std::string& target, std::string& temporary, unsigned permissions) {
  static unsigned serial = 0;
  const std::string base = base_name_of(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path_beside(target, temporary_name(base, ++serial));
    const int fd = posix_files::create_temporary(AT_FDCWD, temporary.c_str(), permissions);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

std::string link_end_text(const std::string& link) {
  char end[4096];
  const ssize_t length = ::readlink(link.c_str(), end, sizeof end - 1);
  return length > 0 ? std::string(end, static_cast<std::size_t>(length)) : std::string("?");
}

// Where the replacement of a file found under this path goes: the path itself, or for a
// symbolic link the regular file at its end, so that a shared or synced copy reached through a
// link gets the new contents and the link stays.
ReplacementTarget target_of(const std::string& path, std::string_view name) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    return ReplacementTarget{path, folder_of(path), std::nullopt};
  const std::string leads_to = "a link to " + link_end_text(path);
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    // A loop of links has no end to name: the system's reason says it all.
    const int error = errno;
    const std::string why =
        error == ENOENT ? leads_to + ", which is not there" : system_reason(error);
    return ReplacementTarget{path, folder_of(path), Failure{"open", std::string(name), why}};
  }
  const std::string end(resolved);
  if (::stat(end.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ReplacementTarget{
        path, folder_of(path),
        Failure{"open", std::string(name), leads_to + ", which is not a regular file"}};
  }
  return ReplacementTarget{end, folder_of(end), std::nullopt};
}

// No new file can be made in the folder: the failure names the folder, since the file itself
// may well be writable.
Failure folder_refused(std::string_view name, const std::string& folder, int error) {
  return Failure{"write", std::string(name),
                 "no new file can be made in its folder " + folder + ": " + system_reason(error)};
}

// The nearest folder of the path that exists (the path itself when it does), and the first part
// of it that is there but no folder, if any.
struct ExistingFolder {
  std::string folder;
  std::string not_a_folder;  // what stands there instead, as the failure says it
};

ExistingFolder nearest_existing_folder(const std::string& path) {
  std::string folder = path;
  for (;;) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
      return S_ISDIR(info.st_mode) ? ExistingFolder{folder, {}}
                                   : ExistingFolder{{}, folder + " is not a folder"};
    }
    if (errno != ENOENT && errno != ENOTDIR)
      return ExistingFolder{folder, {}};
    if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      return ExistingFolder{
          {}, folder + " is a link to " + link_end_text(folder) + ", which is not there"};
    const std::string parent = folder_of(folder);
    if (parent == folder)
      return ExistingFolder{folder, {}};
    folder = parent;
  }
}

// A rename needs only the folder's permission: a file the user may not write (read-only, or
// another user's) would be replaced all the same. It is refused as opening it to write would
// be; a file not there yet is made.
int replacement_refused(const std::string& target) {
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
    return 0;
  return errno;
}

// The replacement keeps the permissions of the file it replaces.
void copy_permissions(const std::string& target, int fd) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    ::fchmod(fd, info.st_mode & 07777);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void open_input(int n, std::string_view name) {
  open_for_reading(n, name, Mode::input, 0);
}

void open_output(int n, std::string_view name) {
  if (!check_free(n, name))
    return;
  ignore_file_size_signal();
  const WriteOpen opened = open_for_writing(resolve_name(name));
  if (!opened.stream)
    return fail("open", std::string(name), opened.reason);
  std::FILE* output = opened.stream;
  OpenFile& file = *file_of(n);
  file = OpenFile{};
  file.mode = Mode::output;
  file.name = std::string(name);
  file.output = output;
}

void set_fault_hooks(const FaultHooks& hooks) {
  fault_hooks = hooks;
}

void open_replacement(int n, std::string_view name, FileAccess access) {
  if (!check_free(n, name))
    return;
  ignore_file_size_signal();
  const ReplacementTarget place = target_of(resolve_name(name), name);
  if (place.failure)
    return detail::report_failure(*place.failure);
  const std::string& target = place.file;
  if (const int refused = replacement_refused(target))
    return fail("open", std::string(name), system_reason(refused));
  std::string temporary;
  // A file for its owner alone is never readable by others, not even while it is written.
  const bool owner_only = access == FileAccess::owner_only;
  const int fd = create_temporary(target, temporary, owner_only ? 0600 : 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS)
      return detail::report_failure(folder_refused(name, place.folder, error));
    return fail("open", std::string(name), system_reason(error));
  }
  if (owner_only)
    ::fchmod(fd, S_IRUSR | S_IWUSR);
  else
    copy_permissions(target, fd);
  std::FILE* output = ::fdopen(fd, "w");
  if (!output) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail("open", std::string(name), system_reason(error));
  }
  OpenFile& file = *file_of(n);
  file = OpenFile{};
  file.mode = Mode::replacement;
  file.name = std::string(name);
  file.output = output;
  file.target = target;
  file.temporary = temporary;
}

ReplacementTarget replacement_target(std::string_view name) {
  return target_of(resolve_name(name), name);
}

std::optional<Failure> replacement_obstacle(std::string_view name) {
  const ReplacementTarget place = replacement_target(name);
  if (place.failure)
    return place.failure;
  const ExistingFolder there = nearest_existing_folder(place.folder);
  if (!there.not_a_folder.empty())
    return Failure{"write", std::string(name), there.not_a_folder};
  // A folder still to be made is made in the nearest one there is.
  if (::faccessat(AT_FDCWD, there.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return folder_refused(name, there.folder, errno);
  if (const int refused = replacement_refused(place.file))
    return Failure{"open", std::string(name), system_reason(refused)};
  return std::nullopt;
}

std::optional<Failure> rename_file(std::string_view name, std::string_view new_name) {
  const std::string from = resolve_name(name);
  const std::string to = path_beside(from, base_name_of(std::string(new_name)));
  struct stat info {};
  // Beside it under the lock that the callers take: nothing else of theirs is making the name.
  if (::lstat(to.c_str(), &info) == 0)
    return Failure{"rename", std::string(name), to + " is there already"};
  if (::rename(from.c_str(), to.c_str()) != 0)
    return Failure{"rename", std::string(name), system_reason(errno)};
  sync_folder(folder_of(to));
  return std::nullopt;
}

void remove_abandoned_replacements(std::string_view name) {
  const std::string target = replacement_target(name).file;
  const std::string base = base_name_of(target);
  DIR* directory = ::opendir(folder_of(target).c_str());
  if (!directory)
    return;
  std::vector<std::pair<std::string, pid_t>> left;
  while (const dirent* entry = ::readdir(directory)) {
    if (const std::optional<pid_t> writer = writer_of_temporary(entry->d_name, base))
      left.emplace_back(path_beside(target, entry->d_name), *writer);
  }
  ::closedir(directory);
  // What cannot be removed (another user's, in a folder that keeps them) is left as it is.
  for (const auto& [path, writer] : left)
    posix_files::remove_if_abandoned(AT_FDCWD, path.c_str(), writer, written_here(path));
}

std::vector<std::string> abandoned_replacements_in(std::string_view folder) {
  const std::string place(folder);
  std::vector<std::string> abandoned;
  DIR* directory = ::opendir(place.c_str());
  if (!directory)
    return abandoned;
  while (const dirent* entry = ::readdir(directory)) {
    const std::optional<pid_t> writer = writer_of_any_temporary(entry->d_name);
    const std::string path = place + "/" + entry->d_name;
    if (writer && posix_files::is_abandoned(AT_FDCWD, path.c_str(), *writer, written_here(path)))
      abandoned.push_back(path);
  }
  ::closedir(directory);
  std::sort(abandoned.begin(), abandoned.end());
  return abandoned;
}

void remove_abandoned_replacements_in(std::string_view folder) {
  // What cannot be removed (another user's, in a folder that keeps them) is left as it is.
  const std::string place(folder);
  DIR* directory = ::opendir(place.c_str());
  if (!directory)
    return;
  std::vector<std::pair<std::string, pid_t>> left;
  while (const dirent* entry = ::readdir(directory)) {
    if (const std::optional<pid_t> writer = writer_of_any_temporary(entry->d_name))
      left.emplace_back(place + "/" + entry->d_name, *writer);
  }
  ::closedir(directory);
  for (const auto& [path, writer] : left)
    posix_files::remove_if_abandoned(AT_FDCWD, path.c_str(), writer, written_here(path));
}

void close(int n) {
  OpenFile* file = file_of(n);
  if (!file)
    return;
  const std::string name = file->name;
  if (file->write_failed) {
    // A write has already failed and been reported: the file must not replace anything.
    discard_file(*file);
    return;
  }
  const CloseResult result = close_file(*file);
  if (result.error != 0)
    fail(result.operation, name, system_reason(result.error));
}

std::size_t character_count(std::string_view text) {
  // A text file in UTF-8 is read into the PC set, one byte a character.
  return text.size();
}

bool file_exists(std::string_view name) {
  return exists(resolve_name(name));
}

int line_number(int n) {
  const OpenFile* file = file_of(n);
  return file ? file->line_of_last : 0;
}

void close_all() {
  for (int n = 1; n <= file_numbers; ++n) close(n);
}

bool at_end(int n) {
  const OpenFile* file = input_file(n);
  return !file || past_end(*file);
}

std::string read_text_line(int n) {
  OpenFile* file = readable_file(n);
  if (!file)
    return {};
  file->line_of_last = file->lines_passed + 1;
  std::string line;
  while (!past_end(*file) && !at_line_end(*file)) line += file->content[file->position++];
  skip_line_end(*file);
  return line;
}

std::string read_item(int n) {
  OpenFile* file = readable_file(n);
  if (!file)
    return {};
  while (!past_end(*file) &&
         (file->content[file->position] == ' ' || file->content[file->position] == '\t')) {
    ++file->position;
  }
  file->line_of_last = file->lines_passed + 1;
  const bool quoted = !past_end(*file) && file->content[file->position] == '"';
  std::string item = quoted ? quoted_item(*file) : plain_item(*file);
  skip_separator(*file);
  return item;
}

float read_number_item(int n) {
  return value_of(read_item(n));
}

void write_line(int n, std::initializer_list<LineItem> items) {
  OpenFile* file = output_file(n);
  if (!file)
    return;
  std::string text;
  for (const LineItem& item : items) text += item.text();
  // Written in UTF-8, the form a file with characters beyond ASCII is read back from, so a line
  // read from a file in the PC set and written again means the same on the next read.
  const std::string line = utf8_from_pc_text(text) + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file->output) != line.size()) {
    file->write_failed = true;
    fail("write", file->name, system_reason(errno));
  }
}

void open_records(int n, std::string_view name, int record_length) {
  if (record_length < 1) {
    return fail("open", std::string(name),
                "record length " + std::to_string(record_length) + " is not positive");
  }
  open_for_reading(n, name, Mode::records, record_length);
}

namespace {

OpenFile* record_file(int n) {
  return file_open_as(n, Mode::records, "read", "no record file is open");
}

}  // namespace

int record_count(int n) {
  const OpenFile* file = record_file(n);
  if (!file)
    return 0;
  return static_cast<int>(file->content.size() / static_cast<std::size_t>(file->record_length));
}

std::string get_record(int n, int k) {
  const OpenFile* file = record_file(n);
  if (!file)
    return {};
  const auto length = static_cast<std::size_t>(file->record_length);
  if (k < 1 || k > record_count(n)) {
    fail("read", file->name,
         "there is no record " + std::to_string(k) + " (the file holds " +
             std::to_string(record_count(n)) + ")");
    return std::string(length, ' ');
  }
  return file->content.substr(static_cast<std::size_t>(k - 1) * length, length);
}

FileLock::FileLock(std::string_view name) : name_(name) {
  descriptor_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // Another user's lock file in a shared folder is taken as well: a lock needs no writing.
  if (descriptor_ < 0 && errno == EACCES)
    descriptor_ = ::open(name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor_ < 0)
    fail("open", name_, system_reason(errno));
}

FileLock::~FileLock() {
  if (held_)
    current_host().end_turn(name_);
  if (descriptor_ >= 0)
    ::close(descriptor_);  // lets the lock go with it
}

bool FileLock::take_turn_once() {
  if (current_host().take_turn(name_, TurnWait::once))
    return held_ = true;
  ::flock(descriptor_, LOCK_UN);  // the turn is another's: so is the lock, for now
  return false;
}

bool FileLock::take_within(double seconds) {
  if (descriptor_ < 0)
    return false;
  constexpr double retry_seconds = 0.02;
  Host& host = current_host();
  const double give_up = host.monotonic_seconds() + seconds;
  for (;;) {
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) {
      if (take_turn_once())
        return true;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      fail("lock", name_, system_reason(errno));
      return false;
    }
    const double now = host.monotonic_seconds();
    if (now >= give_up)
      return false;
    host.sleep_until(std::min(now + retry_seconds, give_up), WaitPrecision::ordinary);
  }
}

void FileLock::take() {
  if (descriptor_ < 0 || held_)
    return;
  while (::flock(descriptor_, LOCK_EX) != 0) {
    if (errno != EINTR)
      return fail("lock", name_, system_reason(errno));
  }
  current_host().take_turn(name_, TurnWait::until_taken);
  held_ = true;
}

DataOrigin data_file_origin(std::string_view name) {
  return path_to_read(name).origin;
}

void detail::discard_open_files() {
  for (OpenFile& file : open_files()) discard_file(file);
}

void detail::ignore_file_size_signal() {
  console::ignore_file_size_signal();
}

}  // namespace console
