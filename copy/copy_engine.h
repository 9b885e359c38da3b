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

// Every file a run has copied to, so that no later copy overwrites one of them. A copy is
// known by its place until an existing target has to be checked: most runs never overwrite
// anything and so need not ask the system which file each copy is.
class WrittenFiles {
 public:
  void note(sys::FilePlace place);
  bool contains(sys::Files& files, const sys::FileIdentity& identity);

 private:
  struct IdentityHash {
    std::size_t operator()(const sys::FileIdentity& identity) const {
      return std::hash<std::uint64_t>()(identity.inode * 31 + identity.device);
    }
  };
  struct Place {
    std::string text;  // folder then name
    std::size_t folder_size = 0;
  };
  std::unordered_set<sys::FileIdentity, IdentityHash> identities_;
  std::vector<Place> not_yet_identified_;
};

// The copy engine of one run: the file services it is handed, whose caches it shares with
// the search, and the files the run has written.
class CopyEngine {
 public:
  explicit CopyEngine(sys::Files& files) : files_(files) {}

  MatchResult copy_match(CopyJob& job, sys::FoundEntry entry);

 private:
  struct ChosenTarget;
  enum class Attempt { copied, given_up, retry };

  bool may_overwrite(const CopyJob& job, const sys::FileHandle& source,
                     const sys::FileIdentity& target);
  std::optional<ChosenTarget> choose_target(const CopyJob& job, const sys::FileHandle& source);
  sys::PlaceStatus place_over_newcomer(const CopyJob& job, const sys::FileHandle& source,
                                       sys::PendingCopy& pending);
  bool place_copy(const CopyJob& job, const sys::FileHandle& source, sys::PendingCopy& pending,
                  const ChosenTarget& target);
  Attempt copy_once(const CopyJob& job, sys::FileHandle& source, const ChosenTarget& target);
  bool copy_until_done(const CopyJob& job, sys::FileHandle& source);
  bool delete_source(const CopyJob& job, sys::FileHandle& source);

  sys::Files& files_;
  WrittenFiles written_;
};

// A failed write is taken as a full disk; a failed flush or close is a copy that may have
// lost data after the writes had been accepted.
enum class CopyOutcome { copied, write_failed, read_failed, close_failed, interrupted };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::copied;
  std::uint64_t bytes = 0;
};

// Every byte of `source` to `target` through the one copy buffer, then the source's stamp.
// Where the file system reports a hole in the source, the target gets a hole too.
CopyResult copy_contents(sys::FileHandle& source, sys::FileHandle& target);

}  // namespace copy
