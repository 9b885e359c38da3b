// Text files 1 to 3 and record files in the current folder, under the names the programs use:
// an existing file is found whatever the case of its name, and a name ending in a dot has no
// extension. Input files are read whole when opened (they are small), which makes the end of
// the file, line ends and item separators simple to see.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/service_state.h"

namespace console {
namespace {

constexpr int file_numbers = 3;
constexpr char end_of_text = '\x1a';  // Ctrl-Z, which old editors left after the last line

enum class Mode { closed, input, output, records };

struct OpenFile {
  Mode mode = Mode::closed;
  std::string name;     // as the program gave it, for messages
  std::string content;  // input and record files
  std::size_t position = 0;
  std::FILE* output = nullptr;
  int record_length = 0;
};

std::array<OpenFile, file_numbers>& open_files() {
  static std::array<OpenFile, file_numbers> files;
  return files;
}

void fail(const char* operation, const std::string& file, const std::string& reason) {
  detail::report_failure(Failure{operation, file, reason});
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

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char ch) {
      return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The path of the file a program means by name: the exact name when such a file exists, else
// an existing one whose name differs only in case (the first in name order), else the name as
// given for a file to be created.
std::string resolve_name(std::string_view name) {
  std::string path(name);
  const bool dot_ended = path.size() > 1 && path.back() == '.' && path[path.size() - 2] != '.' &&
                         path[path.size() - 2] != '/';
  if (dot_ended)
    path.pop_back();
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
    if (same_name_ignoring_case(entry->d_name, base))
      matches.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  if (matches.empty())
    return path;
  std::sort(matches.begin(), matches.end());
  return slash == std::string::npos ? matches.front() : folder + matches.front();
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
};

// Opened without waiting (a FIFO would wait for a writer) and looked at before anything is read.
ReadResult read_whole(const std::string& path) {
  ReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.reason = system_reason(errno);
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
  ReadResult read = read_whole(resolve_name(name));
  if (!read.ok) {
    fail(read.operation, std::string(name), read.reason);
    return false;
  }
  OpenFile& file = *file_of(n);
  file = OpenFile{};
  file.mode = mode;
  file.name = std::string(name);
  file.content = std::move(read.content);
  file.record_length = record_length;
  if (mode == Mode::input && !file.content.empty() && file.content.back() == end_of_text) {
    file.content.pop_back();
  }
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
  if (past_end(file))
    return;
  if (file.content[file.position] == '\r')
    ++file.position;
  if (!past_end(file) && file.content[file.position] == '\n')
    ++file.position;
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

OpenFile* output_file(int n) {
  return file_open_as(n, Mode::output, "write", "no file is open for output");
}

// Closes one file; the failure of an output file's last write is returned, not reported.
int close_file(OpenFile& file) {
  int error = 0;
  if (file.mode == Mode::output && file.output) {
    errno = 0;
    if (std::ferror(file.output))
      error = errno ? errno : EIO;
    if (std::fclose(file.output) != 0 && error == 0)
      error = errno;
  }
  file = OpenFile{};
  return error;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void open_input(int n, std::string_view name) {
  open_for_reading(n, name, Mode::input, 0);
}

void open_output(int n, std::string_view name) {
  if (!check_free(n, name))
    return;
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

void close(int n) {
  OpenFile* file = file_of(n);
  if (!file)
    return;
  const std::string name = file->name;
  if (const int error = close_file(*file))
    fail("write", name, system_reason(error));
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
  std::string line;
  for (const LineItem& item : items) line += item.text();
  line += "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file->output) != line.size()) {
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

void detail::discard_open_files() {
  for (OpenFile& file : open_files()) close_file(file);
}

}  // namespace console
