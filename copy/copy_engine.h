// The copy engine: one matched file copied as the job describes.
#pragma once

#include <cstdint>
#include <string_view>

#include "copy_job.h"
#include "sys/sys.h"

// Copies the matched file `name`; true when the match counts (its source could be opened).
bool copy_match(CopyJob& job, std::string_view name);

enum class CopyOutcome { copied, write_failed, read_failed };
struct CopyResult {
  CopyOutcome outcome = CopyOutcome::copied;
  std::uint64_t bytes = 0;
};

// Every byte of `source` to `target` through the one copy buffer, then the source's stamp.
CopyResult copy_contents(sys::FileHandle& source, sys::FileHandle& target);
