// The copy engine: opens a matched source, names and opens the target, copies through the one
// static buffer, carries the date and time, recovers from a full target disk and deletes the
// source under -d. A copy that would overwrite its own source, or whose source cannot be read
// to the end, is given up with a message instead of losing data.
#include "copy_engine.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t copy_block_size = 32256;
std::array<std::byte, copy_block_size> copy_buffer;

constexpr unsigned char ctrl_c = 3;

void report_cant_create(const CopyJob& job) {
  sys::put_texts("Can't create ", job.target_path.shown, "\n");
}

// Opens an existing target or creates a new one; none after reporting that neither could be.
std::optional<sys::FileHandle> open_target(const CopyJob& job) {
  const std::string& target = job.target_path.typed;
  bool target_existed = true;
  auto handle = sys::open_write(target);
  if (!handle) {
    handle = sys::create_file(target);
    target_existed = false;
  }
  if (!handle) {
    report_cant_create(job);
    return std::nullopt;
  }
  if (!job.quiet) {
    sys::put_texts(target_existed ? "Overwriting " : "Copying ", job.source_path.shown, " --> ",
                   job.target_path.shown, " ... ");
  }
  if (target_existed) {
    // The old file goes first, so its space is free for the copy and its attributes go too.
    sys::close_file(*handle);
    sys::delete_file(target);
    handle = sys::create_file(target);
    if (!handle)
      report_cant_create(job);
  }
  return handle;
}

void report_read_error(const CopyJob& job) {
  if (!job.quiet)
    sys::put_text("\n");
  sys::put_texts("Can't read ", job.source_path.shown, "; ", job.target_path.shown, " deleted\n");
}

// Returns when the user has changed disks; Ctrl-C ends the program with the source untouched.
void wait_for_disk_change(const CopyJob& job) {
  sys::discard_typeahead();
  sys::put_texts("\n\nTarget disk full; ", job.target_path.shown, " deleted\n",
                 "Change disks; strike a key when ready (^C aborts): ");
  if (sys::read_raw_key() == ctrl_c) {
    sys::put_text("^C\n");
    sys::end_program(1);
  }
  sys::put_text("\n\n");
}

// Copies until one attempt succeeds; false when the copy was given up and reported.
bool copy_until_done(const CopyJob& job, sys::FileHandle& source) {
  for (;;) {
    auto target = open_target(job);
    if (!target)
      return false;
    CopyResult result = copy_contents(source, *target);
    sys::close_file(*target);
    if (result.outcome == CopyOutcome::copied) {
      if (!job.quiet)
        sys::put_texts(sys::decimal_text(result.bytes), " bytes\n");
      return true;
    }
    // No partial copy is ever left behind.
    sys::delete_file(job.target_path.typed);
    if (result.outcome == CopyOutcome::read_failed) {
      report_read_error(job);
      return false;
    }
    wait_for_disk_change(job);
  }
}

void delete_source(const CopyJob& job, sys::FileHandle& source) {
  sys::close_file(source);
  if (!sys::delete_file(job.source_path.typed)) {
    sys::put_texts("Can't delete ", job.source_path.shown, "\n");
  } else if (!job.quiet) {
    sys::put_texts(job.source_path.shown, " deleted\n");
  }
}

}  // namespace

CopyResult copy_contents(sys::FileHandle& from, sys::FileHandle& to) {
  CopyResult result;
  if (!sys::seek_start(to))
    return {CopyOutcome::write_failed, 0};
  if (!sys::seek_start(from))
    return {CopyOutcome::read_failed, 0};
  for (;;) {
    sys::ReadResult block = sys::read_block(from, copy_buffer);
    if (block.status == sys::ReadStatus::end_of_file)
      break;
    if (block.status == sys::ReadStatus::failed)
      return {CopyOutcome::read_failed, result.bytes};
    auto data = std::span<const std::byte>(copy_buffer).first(block.count);
    if (sys::write_block(to, data) != sys::WriteStatus::complete) {
      return {CopyOutcome::write_failed, result.bytes};
    }
    result.bytes += block.count;
  }
  sys::set_stamp(to, sys::get_stamp(from));
  return result;
}

bool copy_match(CopyJob& job, std::string_view name) {
  job.source_path.write_at(job.source_name_slot, name);
  auto source = sys::open_read(job.source_path.typed);
  if (!source)
    return false;
  if (job.target_name_slot)
    job.target_path.write_at(*job.target_name_slot, name);
  // Recognised before anything is deleted or created, so the source stays whole.
  if (sys::names_same_file(*source, job.target_path.typed)) {
    sys::put_texts("Can't copy ", job.source_path.shown, " onto itself\n");
    sys::close_file(*source);
    return true;
  }
  if (copy_until_done(job, *source) && job.delete_after)
    delete_source(job, *source);
  sys::close_file(*source);
  return true;
}
