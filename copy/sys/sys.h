// The operating-system services of dupl: files, directory search, console and program end.
// Paths are given in the DOS form the command line uses (drive prefix, "\" or "/" between
// directories, any case); the host files implement how such a path reaches the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sys {

// The date and time a copy carries over: the modification time, to the host's full resolution.
struct FileStamp {
  std::int64_t seconds = 0;
  long nanoseconds = 0;
};

// Which file an open handle stands for, so that two names of one file can be told apart.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// An open file. The stamp and identity are taken once, when a file is opened for reading.
struct FileHandle {
  int descriptor = -1;
  FileStamp stamp;
  FileIdentity identity;
  // Not yet read or written since it was opened or sought, so already at its first byte.
  bool at_start = true;
};

enum class ReadStatus { data, end_of_file, failed };
struct ReadResult {
  ReadStatus status = ReadStatus::failed;
  std::size_t count = 0;
};

// A short write is its own outcome: it is how a full disk or a file-size limit shows.
enum class WriteStatus { complete, short_write, failed };

// Directory search: one at a time. The name yielded stays valid until the next call.
void find_reset();
std::optional<std::string_view> find_match(std::string_view pattern);

// True for an existing directory; false for a drive ("X:") or a root ("\", "X:\") alone.
bool is_directory(std::string_view path);

// Regular files only: a directory, device or pipe cannot be opened for reading.
std::optional<FileHandle> open_read(std::string_view path);
// An existing, writable regular file. A file without its owner's write permission is
// read-only here, whoever runs the program.
std::optional<FileHandle> open_write(std::string_view path);
// A new empty file with normal permissions; an existing writable file is emptied.
std::optional<FileHandle> create_file(std::string_view path);
void close_file(FileHandle& handle);

ReadResult read_block(FileHandle& handle, std::span<std::byte> buffer);
WriteStatus write_block(FileHandle& handle, std::span<const std::byte> data);
bool seek_start(FileHandle& handle);
// Refused for a read-only file, as for a missing one.
bool delete_file(std::string_view path);

FileStamp get_stamp(const FileHandle& handle);
bool set_stamp(const FileHandle& handle, FileStamp stamp);
// True when `path` names the very file that `open_file` is, by whatever name or link.
bool names_same_file(const FileHandle& open_file, std::string_view path);

// Console. Each line feed written goes out as carriage return and line feed.
void put_text(std::string_view text);
template <typename... Texts>
void put_texts(const Texts&... texts) {
  (put_text(std::string_view(texts)), ...);
}
std::string decimal_text(std::uint64_t number);
// The next line of standard input, or none at the end of the list.
std::optional<std::string_view> read_list_line();
void discard_typeahead();
// One key from the controlling terminal, unechoed; Ctrl-C is 3. With no terminal, 3.
unsigned char read_raw_key();
[[noreturn]] void end_program(int code);

}  // namespace sys
