// The copy engine: one matched file copied as the job describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// The copy engine of one run: the file services it is handed, whose caches it shares with
// the search, and the files the run has written.
class CopyEngine {
 public:
  explicit CopyEngine(sys::Files& files) : files_(files) {}

  MatchResult copy_match(CopyJob& job, sys::FoundEntry entry);
  // The folders that files were moved out of and into are flushed to the device once, at
  // the end of the run or before the program may end at the disk-change prompt.
  void flush_moved_folders();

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
  Attempt copy_once(const CopyJob& job, sys::FileHandle& source, const ChosenTarget& target);
  bool copy_until_done(const CopyJob& job, sys::FileHandle& source);
  bool delete_source(const CopyJob& job, sys::FileHandle& source);
  std::optional<MatchResult> move_by_rename(const CopyJob& job);

  sys::Files& files_;
  WrittenFiles written_;
  std::unordered_set<std::string> moved_folders_;
};

// A failed write is taken as a full disk; a failed flush or close is a copy that may have
// lost data after the writes had been accepted.
enum class CopyOutcome { copied, write_failed, read_failed, close_failed, interrupted };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::copied;
  std::uint64_t bytes = 0;
};

// Every byte of `source` to `target`, in the system's own steps where both files allow it and
// else through the one copy buffer, then the source's stamp.
// Where the file system reports a hole in the source, the target gets a hole too.
CopyResult copy_contents(sys::FileHandle& source, sys::FileHandle& target);

}  // namespace copy
