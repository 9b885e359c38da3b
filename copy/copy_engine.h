// The copy engine: one matched file copied as the job describes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "copy/copy_job.h"
#include "copy/sys/sys.h"

namespace copy {

// What became of one match: skipped (its source could not be opened, so it does not count),
// copied, or counted but not copied (or, under -d, its source not deleted).
enum class MatchResult { skipped, copied, not_copied };

// Every file a run has copied to, so that no later copy overwrites one of them. Each is
// known as it stood once it was placed, taken from its own handle (or, for a move, from the
// status of the file moved), never by looking its name up again: a file that another process
// made since in a reused inode is not one of the run's.
class WrittenFiles {
 public:
  void note(const sys::FileVersion& version) { versions_.insert(version); }
  bool contains(const sys::FileVersion& version) const { return versions_.contains(version); }

 private:
  struct VersionHash {
    std::size_t operator()(const sys::FileVersion& version) const {
      return std::hash<std::uint64_t>()(version.identity.inode * 31 + version.identity.device);
    }
  };
  std::unordered_set<sys::FileVersion, VersionHash> versions_;
};

inline constexpr std::size_t copy_block_size = 32256;

// A copy that stands under its target's name: the file, if it is still the one there, and
// its size.
struct PlacedCopy {
  std::optional<sys::FileIdentity> identity;
  std::uint64_t bytes = 0;
};

// Under -d, a source whose copy has taken its place, to be deleted once the copy is on the
// device. Places are kept as folder then name in one text.
struct CopiedSource {
  std::string source;
  std::size_t source_folder_size = 0;
  std::string shown_source;
  std::string target;
  std::size_t target_folder_size = 0;
  sys::FileVersion as_copied;  // the source as it was opened
  std::optional<sys::FileIdentity> copy;
  Options options;
};

// The copy engine of one run: the file services it is handed, whose caches it shares with
// the search, the files the run has written, and the sources waiting for their batch.
class CopyEngine {
 public:
  CopyEngine(sys::Files& files, sys::Console& console) : files_(files), console_(console) {}

  MatchResult copy_match(CopyJob& job, sys::FoundEntry entry);
  // Ends the work that waits for a batch: its copies are flushed to the device and their
  // sources deleted, and the folders that files were moved out of and into are flushed.
  // Called at the end of the run, and by the engine itself before the program may end.
  // False when some source of the run so far could not be deleted.
  bool finish_batch();

  // Under -d, copies whose sources wait to be deleted until the batch's copies are on the
  // device together: at most so many files, or bytes, at once.
  static constexpr std::size_t batch_files = 64;
  static constexpr std::uint64_t batch_bytes = 64 * 1024 * 1024;

 private:
  struct ChosenTarget;
  enum class Attempt { copied, given_up, retry };

  bool may_overwrite(const CopyJob& job, const sys::FileHandle& source,
                     const sys::TargetLook& target);
  std::optional<ChosenTarget> choose_target(const CopyJob& job, const sys::FileHandle& source);
  sys::PlaceStatus place_over_newcomer(const CopyJob& job, const sys::FileHandle& source,
                                       sys::PendingCopy& pending);
  sys::PlaceStatus place_copy(const CopyJob& job, const sys::FileHandle& source,
                              sys::PendingCopy& pending, const ChosenTarget& target);
  Attempt copy_once(const CopyJob& job, sys::FileHandle& source, const ChosenTarget& target,
                    PlacedCopy& placed);
  std::optional<PlacedCopy> copy_until_done(const CopyJob& job, sys::FileHandle& source);
  void begin_copy_for_batch(const CopyJob& job);
  void delete_later(const CopyJob& job, const sys::FileHandle& source, const PlacedCopy& placed);
  bool delete_source(const CopiedSource& copied);
  std::optional<MatchResult> move_by_rename(const CopyJob& job);
  void flush_moved_folders();
  [[noreturn]] void end_by_signal();

  sys::Files& files_;
  sys::Console& console_;
  // The one buffer that every copy the system cannot make itself goes through.
  std::array<std::byte, copy_block_size> copy_buffer_{};
  WrittenFiles written_;
  std::unordered_set<std::string> moved_folders_;
  std::vector<CopiedSource> batch_;
  std::uint64_t bytes_in_batch_ = 0;
  bool some_source_kept_ = false;
};

// A failed write is taken as a full disk; a failed flush or close is a copy that may have
// lost data after the writes had been accepted.
enum class CopyOutcome { copied, write_failed, read_failed, close_failed, interrupted };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::copied;
  std::uint64_t bytes = 0;
};

// Every byte of `source` to `target`, in the system's own steps where both files allow it and
// else through `buffer`, then the source's stamp.
// Where the file system reports a hole in the source, the target gets a hole too.
CopyResult copy_contents(sys::FileHandle& source, sys::FileHandle& target,
                         std::span<std::byte> buffer);

}  // namespace copy
