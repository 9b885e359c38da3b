// The copy engine: one matched file copied as the job describes.
#pragma once

#include <cstdint>
#include <string_view>

#include "copy/copy_job.h"
#include "copy/sys/sys.h"

namespace copy {

// What became of one match: skipped (its source could not be opened, so it does not count),
// copied, or counted but not copied (or, under -d, its source not deleted).
enum class MatchResult { skipped, copied, not_copied };

MatchResult copy_match(CopyJob& job, sys::FoundEntry entry);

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
