// The operating-system services of dupl: files, directory search, console and program end.
// Paths are given in the DOS form the command line uses (drive prefix, "\" or "/" between
// directories, any case); the host files implement how such a path reaches the host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace copy::sys {

// The date and time a copy carries over: the modification time, to the host's full resolution.
struct FileStamp {
  std::int64_t seconds = 0;
  long nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// Which file an open handle stands for, so that two names of one file can be told apart.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file as it stood at one moment. A file made later under the number of a deleted one has
// the same identity, but its status changed at another time, and most often its times and
// size differ too.
struct FileVersion {
  FileIdentity identity;
  FileStamp modified;
  FileStamp changed;
  std::uint64_t length = 0;
  bool operator==(const FileVersion&) const = default;
};

// An open file. The stamp, identity, permissions and length of an existing file are taken
// once, when it is opened; a new file has only its descriptor.
struct FileHandle {
  int descriptor = -1;
  FileStamp stamp;
  FileStamp change_time;
  FileIdentity identity;
  unsigned permissions = 0;  // the owner, group and other bits
  std::uint64_t length = 0;
  std::uint64_t links = 1;      // the names the file has
  unsigned owner = 0;           // the user the file belongs to
  bool may_have_holes = false;  // fewer blocks kept than its length needs
  std::size_t blocks_written = 0;
  // Not yet read or written since it was opened or sought, so already at its first byte.
  bool at_start = true;
};

// A file named inside a folder. The folder is DOS-style text (drive, directories, ending in a
// separator or colon, or empty for the current one); the name is one file name used exactly
// as it stands, never taken apart again, so that a name holding "\" or "X:" stays one name.
struct FilePlace {
  std::string_view folder;
  std::string_view name;
};
// A whole DOS-style path split at its last separator or drive colon.
FilePlace place_of_path(std::string_view dos_path);

enum class ReadStatus { data, end_of_file, failed };
struct ReadResult {
  ReadStatus status = ReadStatus::failed;
  std::size_t count = 0;
};

// A short write is its own outcome: it is how a full disk or a file-size limit shows.
enum class WriteStatus { complete, short_write, failed };

// What a directory entry says of its file, where the host tells it without a look at the file:
// `other` is neither a regular file nor a folder (a pipe, a device, a socket).
enum class EntryType { regular_file, folder, other, unknown };
// Whether a wildcard found the entry, or the specification named it exactly.
enum class MatchedBy { pattern, own_name };
struct FoundEntry {
  std::string_view name;
  EntryType type = EntryType::unknown;
  MatchedBy matched_by = MatchedBy::pattern;
};

// Regular files only: a folder is no file to copy (`not_a_file`, as is a name that has gone
// since it was found); a pipe, device or socket is there but never opened (`not_regular`);
// `unreadable` is a file the system would not open.
enum class SourceStatus { opened, not_a_file, not_regular, unreadable };
struct SourceResult {
  SourceStatus status = SourceStatus::not_a_file;
  FileHandle handle;
};

// What stands at a target's name, looked at without following a link: nothing, a writable
// regular file, a link, something that may not be replaced (a read-only file, a folder, a
// pipe or device, a name the system refuses), or, with no file of the exact spelling,
// several that differ from it only in case. A file that this run created is taken only by
// its exact spelling.
enum class TargetStatus { absent, existing, link, refused, case_twins };
struct TargetLook {
  TargetStatus status = TargetStatus::refused;
  // The file itself, or for a link the file it leads to, if any.
  std::optional<FileIdentity> identity;
  // The name as the folder holds it: the exact spelling or its one twin in another case.
  std::string_view stored_name;
  // For case twins, their names in byte order.
  std::span<const std::string> twins;
  // Of an existing file, as it stands now.
  FileVersion version;
};

// A copy written beside its target, private to its owner until it takes the target's
// place. Where the host allows, a copy to a new name is a file without a name until it is
// whole, so a run that is killed leaves nothing; else, and for a copy that is to replace a
// file, it has a name of its own (`name`), and a run that is killed leaves at most that
// file, which the next run writing into that folder removes once its writer has gone.
struct PendingCopy {
  FileHandle handle;
  std::string name;          // empty while it has none
  unsigned permissions = 0;  // the copy's, given when it takes its place
  bool permissions_given = false;
  // Once it has taken the target's name: the copy as it stands there, from its own handle
  // where it is still open then. None when another file took the name meanwhile.
  std::optional<FileVersion> placed;
};
// How a pending copy takes the target's name: as a new name, which fails with `name_taken`
// when a file of that name has appeared since it was looked at, or in place of the file
// there, in one step.
enum class Placing { new_name, replace };
// `not_written` when the copy's permissions could not be set or its close reported that
// data may have been lost: nothing then stands under the target's name.
enum class PlaceStatus { placed, name_taken, failed, not_written };

class HostPaths;

// `changed`: the name leads to another file, or to the same one written to since.
enum class DeleteStatus { deleted, changed, failed };

// Whether a link that stands at the last name of a path is followed to what it leads to.
enum class LinkAtName { followed, not_followed };

// The services that find files by their DOS-style places. What they learn of the folders
// (where each lies, the names in it, a few held open) lives in this object for one run.
class Files {
 public:
  Files();
  ~Files();
  Files(const Files&) = delete;
  Files(Files&&) = delete;
  Files& operator=(const Files&) = delete;

  // True for an existing directory, or with `followed` a link to one; false for a drive
  // ("X:") or a root ("\", "X:\") alone.
  bool is_directory(std::string_view path, LinkAtName links);
  // `type` is what the directory entry said.
  SourceResult open_read(FilePlace place, EntryType type);
  // Valid until the next call.
  TargetLook look_at_target(FilePlace place);
  // `permissions` are the source's; `placing` says how the copy will take its place.
  std::optional<PendingCopy> create_pending_copy(FilePlace target, unsigned permissions,
                                                 Placing placing);
  // Gives the copy its permissions, closes it and gives it the target's name.
  PlaceStatus place_pending_copy(PendingCopy& pending, FilePlace target, Placing placing);
  // What `place` names, not following a link: the status of a regular file, without
  // opening it (`descriptor` stays -1); none for anything else.
  std::optional<FileHandle> status_of(FilePlace place);
  // Gives the file at `from` (whose status is `source`) the name `to`, on the same file
  // system, as a pending copy takes its target's place, after the stale pending copies of
  // the target's folder have gone. The file gets the copy's permissions, unless it has other
  // names, which would see their mode change too.
  PlaceStatus move_file(FilePlace from, FilePlace to, Placing placing, const FileHandle& source);
  // The file that `place` names, as it stands now, if it is still the file `expected`.
  std::optional<FileVersion> version_if_same(FilePlace place, const FileIdentity& expected);
  // The device of the folder `place` lies in, if that folder exists.
  std::optional<std::uint64_t> device_of_folder(FilePlace place);
  // Closes and removes a pending copy that did not take its target's place.
  void discard_pending_copy(PendingCopy& pending, FilePlace target);
  // The folder of `place`, with its names, is on the device.
  bool flush_folder(FilePlace place);
  // The name as written, never a link's destination. Refused for a read-only file, as for a
  // missing one.
  bool delete_file(FilePlace place);
  // The same, only while the file the name leads to is still `version`.
  DeleteStatus delete_if_unchanged(FilePlace place, const FileVersion& version);
  // A batch of copies into the folder of `target`, each flushed to the device with the others
  // by `flush_copy` and `end_batch`. Where the host can flush a whole file system, the batch
  // holds the folder open from before its first copy is written, so that the flush at its end
  // reports every failure to write one of them out.
  void begin_batch(FilePlace target);
  // The copy at `place`, if it is still the file `copy`, is on the device, or is once its
  // batch ends well.
  bool flush_copy(FilePlace place, const FileIdentity& copy);
  // The batch's folder with its names, and where the host can its whole file system, are on
  // the device.
  bool end_batch(FilePlace target);

  HostPaths& paths() { return *paths_; }

 private:
  PlaceStatus rename_file(FilePlace from, FilePlace to, Placing placing);
  PlaceStatus link_unnamed(PendingCopy& pending, FilePlace target, Placing placing);
  // The copy's permissions: the source's less the umask, never without the owner's write bit.
  unsigned copy_permissions(unsigned source_permissions) const;

  std::unique_ptr<HostPaths> paths_;
  std::vector<std::string> looked_names_;  // of the latest look at a target
  unsigned pending_serial_ = 0;
  long process_ = 0;
  unsigned creation_mask_ = 0;  // the umask, read when the run starts
  unsigned user_ = 0;           // the effective user, read when the run starts
  int batch_folder_ = -1;       // the folder of the batch, where its file system is flushed
};

// A directory search, one at a time per object. The name yielded stays valid until the next
// call. A name without "*" or "?" yields one file: its exact spelling, else the first equal
// but for case in byte order (upper case before lower case).
class DirectorySearch {
 public:
  explicit DirectorySearch(Files& files);
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  void find_reset();
  std::optional<FoundEntry> find_match(std::string_view pattern);
  // After a search that yielded nothing: true when its folder or file exists but could not
  // be read (no permission, a path longer than the system takes), so that it is not
  // reported as missing.
  bool find_failed() const { return failed_; }

 private:
  bool open_folder_stream(std::string_view folder_text);
  std::optional<FoundEntry> find_one_name(FilePlace place);
  void close_search();

  Files& files_;
  void* stream_ = nullptr;  // the host's open directory
  bool restart_ = true;
  // Set when a name without wildcards has been answered: the search has nothing more.
  bool done_ = false;
  bool failed_ = false;
  std::string pattern_;
  std::string found_name_;
};

// False when the open file's size, modification time or change time differ from the time it
// was opened: someone wrote to it meanwhile.
bool unchanged_since_open(const FileHandle& handle);
// Without its owner's write permission: read-only, as the DOS attribute was, even for root.
bool is_read_only(const FileHandle& handle);
// False when the system reports that data may not have reached the file.
bool close_file(FileHandle& handle);
// The file's data and size are on the device.
bool flush_to_device(FileHandle& handle);
// The system may start writing the file's data to the device, so that a flush later waits
// for less; where it cannot, nothing is done.
void start_writeback(FileHandle& handle);

// Up to `count` bytes from `from`'s position to `to`'s, moved by the system itself without
// passing through the program. `unsupported` where the files or the host do not allow it,
// or on any failure but a full disk: the caller then goes on through a buffer, whose read
// and write tell the failure apart.
enum class RangeStatus { copied, end_of_file, no_space, unsupported };
struct RangeResult {
  RangeStatus status = RangeStatus::unsupported;
  std::uint64_t count = 0;
};
RangeResult copy_range(FileHandle& from, FileHandle& to, std::uint64_t count);

ReadResult read_block(FileHandle& handle, std::span<std::byte> buffer);
WriteStatus write_block(FileHandle& handle, std::span<const std::byte> data);
bool seek_start(FileHandle& handle);

FileStamp get_stamp(const FileHandle& handle);
bool set_stamp(const FileHandle& handle, FileStamp stamp);

// Where the file system keeps no data: the copy may skip such a run of zeros with a seek.
struct DataRun {
  std::uint64_t start = 0;  // the first byte of data at or after the offset asked about
  std::uint64_t end = 0;    // the end of that data: a hole or the end of the file
};
// None when the file holds no data from `offset` to its end. A host that reports no holes
// gives one run from `offset` to the end of the file.
std::optional<DataRun> next_data(const FileHandle& handle, std::uint64_t offset);
// True when the file system reports a hole somewhere in the file; the file is left at its
// first byte.
bool has_holes(FileHandle& handle);
std::uint64_t current_length(const FileHandle& handle);
bool seek_to(FileHandle& handle, std::uint64_t offset);
// Sets the file's length, so that a copy that ends in a hole has its full size.
bool set_length(FileHandle& handle, std::uint64_t length);

// A part of a message that is a name or path, for `Console::put_texts`.
struct Name {
  std::string_view text;
};

// The console of one run: standard output, where each line feed goes out as carriage return
// and line feed, the lines of standard input, and single keys from the controlling terminal.
// Output is held until a line of it is complete, so that a log keeps every finished line
// however the run ends, unless standard output is a terminal, where each text is shown at
// once; what is held is written out when the console goes.
class Console {
 public:
  Console() = default;
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void put_text(std::string_view text);
  // A name or path: control characters and bytes that are no UTF-8 text are shown escaped.
  void put_name(std::string_view name);
  // The pieces in turn, written out in one go.
  template <typename... Pieces>
  void put_texts(const Pieces&... pieces) {
    (append_piece(pieces), ...);
    write_finished_lines();
  }
  // Like put_text and put_name, and also on the controlling terminal when standard output is
  // not that terminal, so that a prompt is seen where its answer is read.
  void put_prompt(std::string_view text);
  void put_prompt_name(std::string_view name);
  // The next line of standard input, or none at the end of the list; valid until the next.
  std::optional<std::string_view> read_list_line();
  void discard_typeahead();
  // One key from the controlling terminal, unechoed; Ctrl-C is 3. With no terminal, 3.
  unsigned char read_raw_key();
  // The system's reason when something written to standard output could not be written (a
  // full disk, a closed output), once what is held has been written out.
  std::optional<std::string> output_failure();
  // The output held is written out first.
  [[noreturn]] void end_by_signal();
  [[noreturn]] void end_program(int code);

 private:
  void append_piece(std::string_view text);
  void append_piece(Name name);
  void put_bytes(std::string_view bytes);
  void flush_output();
  void write_finished_lines();
  std::string_view shown(std::string_view name);
  int next_input_byte();
  int controlling_terminal();
  int separate_terminal();
  void put_on_terminal(std::string_view text);

  std::array<char, 8192> output_{};
  std::size_t output_used_ = 0;
  int output_is_terminal_ = -1;  // -1: not yet asked
  bool line_ended_ = false;      // a line has ended since the output was last written
  std::array<char, 4096> input_{};
  std::size_t input_used_ = 0;
  std::size_t input_size_ = 0;
  std::string list_line_;
  std::string shown_;
  int output_error_ = 0;        // the reason the first write to standard output failed, or 0
  int terminal_ = -2;           // -2: not yet opened; -1: there is no controlling terminal
  int separate_terminal_ = -2;  // -2: not yet asked
};

// A line on standard error, for what cannot go to standard output.
void put_error_line(std::string_view text);

std::string decimal_text(std::uint64_t number);

// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT are only noted while the program runs, so that a copy
// in progress can delete its partial target before the program ends as the signal asks;
// a reader of the output that has gone (SIGPIPE) is ignored.
void watch_ending_signals();
bool ending_signal_pending();
// What the run's console holds is lost: within a run, `Console::end_by_signal`.
[[noreturn]] void end_by_signal();
// Ends by a signal that came meanwhile, else with `code`.
[[noreturn]] void end_program(int code);

}  // namespace copy::sys
