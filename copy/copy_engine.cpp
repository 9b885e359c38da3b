// The copy engine: opens a matched source, looks at the target, copies in the system's own
// steps where it can and else through its one buffer, carries the date and time,
// recovers from a full target disk and deletes the source under -d (or, on one file
// system, moves it by a rename). A copy that would overwrite its own source or a file this
// run wrote, whose source cannot be read to the end, or whose target cannot be closed well,
// is given up with a message instead of losing data; a partial target is never left behind.
#include "copy/copy_engine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>

namespace copy {

namespace {

constexpr unsigned char ctrl_c = 3;

sys::FilePlace place_at(const JobPath& path, std::size_t slot) {
  std::string_view typed = path.typed;
  return {typed.substr(0, slot), typed.substr(slot)};
}

sys::FilePlace source_place(const CopyJob& job) {
  return place_at(job.source_path, job.source_name_slot);
}

// A matched name written into the target stays one name; a target file typed whole is a path.
sys::FilePlace target_place(const CopyJob& job) {
  if (job.target_name_slot)
    return place_at(job.target_path, *job.target_name_slot);
  return sys::place_of_path(job.target_path.typed);
}

sys::Name source_name(const CopyJob& job) {
  return {job.source_path.shown};
}

sys::Name target_name(const CopyJob& job) {
  return {job.target_path.shown};
}

void report_cant_create(sys::Console& console, const CopyJob& job) {
  console.put_texts("Can't create ", target_name(job), "\n");
}

void report_case_twins(sys::Console& console, const CopyJob& job,
                       std::span<const std::string> twins) {
  // The pieces are held until the line ends.
  console.put_texts("Can't create ", target_name(job), ": its name matches ");
  for (std::size_t i = 0; i < twins.size(); ++i)
    console.put_texts(i == 0 ? "" : i + 1 == twins.size() ? " and " : ", ", sys::Name{twins[i]});
  console.put_text("\n");
}

void report_source_deleted(sys::Console& console, const CopyJob& job) {
  if (!job.options.quiet)
    console.put_texts(source_name(job), " deleted\n");
}

void report_onto_itself(sys::Console& console, const CopyJob& job) {
  console.put_texts("Can't copy ", source_name(job), " onto itself\n");
}

}  // namespace

// An existing target must be neither the source itself nor a copy this run made before.
bool CopyEngine::may_overwrite(const CopyJob& job, const sys::FileHandle& source,
                               const sys::TargetLook& target) {
  if (target.identity == source.identity) {
    report_onto_itself(console_, job);
    return false;
  }
  if (written_.contains(target.version)) {
    console_.put_texts("Can't copy ", source_name(job), " onto ", target_name(job),
                       ", written earlier in this run\n");
    return false;
  }
  return true;
}

namespace {

enum class TargetKind { existing, new_file };

// The start of a copy's line, which its byte count ends.
void report_copy_start(sys::Console& console, const CopyJob& job, TargetKind kind) {
  if (!job.options.quiet) {
    console.put_texts(kind == TargetKind::existing ? "Overwriting " : "Copying ", source_name(job),
                      " --> ", target_name(job), " ... ");
  }
}

void report_bytes_copied(sys::Console& console, const CopyJob& job, std::uint64_t bytes) {
  if (!job.options.quiet)
    console.put_texts(sys::decimal_text(bytes), " bytes\n");
}

}  // namespace

struct CopyEngine::ChosenTarget {
  TargetKind kind = TargetKind::new_file;
  // The existing file's name where it differs from the target's in case; it goes once the
  // copy stands under the target's name.
  std::string twin;
};

// Whether the target may be written: refused with a message when what stands at its name
// is the source, a copy of this run, one of several names that differ only in case, a link,
// or anything but a writable file. Nothing is changed by the look.
std::optional<CopyEngine::ChosenTarget> CopyEngine::choose_target(const CopyJob& job,
                                                                  const sys::FileHandle& source) {
  const sys::FilePlace place = target_place(job);
  sys::TargetLook look = files_.look_at_target(place);
  switch (look.status) {
    case sys::TargetStatus::absent:
      return ChosenTarget{};
    case sys::TargetStatus::existing:
      if (!may_overwrite(job, source, look))
        return std::nullopt;
      return ChosenTarget{TargetKind::existing, look.stored_name == place.name
                                                    ? std::string()
                                                    : std::string(look.stored_name)};
    case sys::TargetStatus::case_twins:
      report_case_twins(console_, job, look.twins);
      return std::nullopt;
    case sys::TargetStatus::link:
      if (look.identity == source.identity) {
        report_onto_itself(console_, job);
        return std::nullopt;
      }
      break;
    case sys::TargetStatus::refused:
      break;
  }
  report_cant_create(console_, job);
  return std::nullopt;
}

namespace {

// What a failed copy left at the target's name: a new target's partial copy is gone, while
// an existing target was never touched, since the copy was written beside it.
std::string_view fate_of_target(TargetKind kind) {
  return kind == TargetKind::existing ? "unchanged" : "deleted";
}

void report_given_up(sys::Console& console, const CopyJob& job, CopyOutcome outcome,
                     TargetKind kind) {
  if (!job.options.quiet)
    console.put_text("\n");
  if (outcome == CopyOutcome::read_failed) {
    console.put_texts("Can't read ", source_name(job), "; ", target_name(job), " ",
                      fate_of_target(kind), "\n");
  } else {
    console.put_texts("Can't write ", target_name(job), "; ", fate_of_target(kind), "\n");
  }
}

void report_disk_full(sys::Console& console, const CopyJob& job, TargetKind kind) {
  console.discard_typeahead();
  console.put_prompt("\n\nTarget disk full; ");
  console.put_prompt_name(target_name(job).text);
  console.put_prompt(" ");
  console.put_prompt(fate_of_target(kind));
  console.put_prompt("\n");
}

// Returns when the user has changed disks; Ctrl-C ends the program with the source untouched.
void wait_for_disk_change(sys::Console& console) {
  console.put_prompt("Change disks; strike a key when ready (^C aborts): ");
  // A signal that came since the copy failed would otherwise wait for the key.
  if (sys::ending_signal_pending())
    console.end_by_signal();
  if (console.read_raw_key() == ctrl_c) {
    console.put_prompt("^C\n");
    console.end_program(1);
  }
  console.put_prompt("\n\n");
}

// A copy that is to replace its source under -d goes to the device with its batch; the
// system may start on it now, so that the batch's flush finds it written.
void start_writing_out(const CopyJob& job, sys::FileHandle& target, CopyOutcome outcome) {
  if (outcome == CopyOutcome::copied && job.options.delete_after)
    sys::start_writeback(target);
}

sys::Placing placing_for(TargetKind kind, const std::string& twin) {
  return kind == TargetKind::existing && twin.empty() ? sys::Placing::replace
                                                      : sys::Placing::new_name;
}

}  // namespace

// A file that took the target's name while the copy was made is replaced only if it could
// have been overwritten in the first place.
sys::PlaceStatus CopyEngine::place_over_newcomer(const CopyJob& job, const sys::FileHandle& source,
                                                 sys::PendingCopy& pending) {
  const sys::FilePlace place = target_place(job);
  sys::TargetLook look = files_.look_at_target(place);
  if (look.status != sys::TargetStatus::existing || look.stored_name != place.name ||
      *look.identity == source.identity || written_.contains(look.version))
    return sys::PlaceStatus::failed;
  return files_.place_pending_copy(pending, place, sys::Placing::replace);
}

// The whole copy takes the target's name: in one step over an existing file of that name,
// or as a new name, after which an old twin in another case goes.
sys::PlaceStatus CopyEngine::place_copy(const CopyJob& job, const sys::FileHandle& source,
                                        sys::PendingCopy& pending, const ChosenTarget& target) {
  const sys::FilePlace place = target_place(job);
  sys::PlaceStatus placed =
      files_.place_pending_copy(pending, place, placing_for(target.kind, target.twin));
  if (placed == sys::PlaceStatus::name_taken)
    placed = place_over_newcomer(job, source, pending);
  if (placed == sys::PlaceStatus::placed && !target.twin.empty())
    files_.delete_file({place.folder, target.twin});
  return placed;
}

// One attempt, written to a pending copy beside the target, which takes the target's place
// only when it is whole; otherwise it goes, and the old target stays as it was.
CopyEngine::Attempt CopyEngine::copy_once(const CopyJob& job, sys::FileHandle& source,
                                          const ChosenTarget& target, PlacedCopy& copy) {
  const sys::FilePlace place = target_place(job);
  auto pending =
      files_.create_pending_copy(place, source.permissions, placing_for(target.kind, target.twin));
  if (!pending) {
    report_cant_create(console_, job);
    return Attempt::given_up;
  }
  // Before the line starts, which the end of an earlier batch would otherwise break.
  if (job.options.delete_after)
    begin_copy_for_batch(job);
  report_copy_start(console_, job, target.kind);
  CopyResult result = copy_contents(source, pending->handle, copy_buffer_);
  CopyOutcome outcome = result.outcome;
  start_writing_out(job, pending->handle, outcome);
  sys::PlaceStatus placed = sys::PlaceStatus::failed;
  if (outcome == CopyOutcome::copied) {
    placed = place_copy(job, source, *pending, target);
    if (placed == sys::PlaceStatus::placed) {
      report_bytes_copied(console_, job, result.bytes);
      copy = {std::nullopt, result.bytes};
      if (pending->placed) {
        written_.note(*pending->placed);
        copy.identity = pending->placed->identity;
      }
      return Attempt::copied;
    }
    // Permissions that could not be set, or a close that may have lost data.
    if (placed == sys::PlaceStatus::not_written)
      outcome = CopyOutcome::close_failed;
  }
  files_.discard_pending_copy(*pending, place);
  if (outcome == CopyOutcome::interrupted)
    end_by_signal();
  if (outcome == CopyOutcome::write_failed)
    return Attempt::retry;
  if (outcome == CopyOutcome::copied) {
    if (!job.options.quiet)
      console_.put_text("\n");
    report_cant_create(console_, job);
  } else {
    report_given_up(console_, job, outcome, target.kind);
  }
  return Attempt::given_up;
}

// Copies until one attempt succeeds; none when the copy was given up and reported.
std::optional<PlacedCopy> CopyEngine::copy_until_done(const CopyJob& job, sys::FileHandle& source) {
  for (;;) {
    auto target = choose_target(job, source);
    if (!target)
      return std::nullopt;
    PlacedCopy copy;
    Attempt attempt = copy_once(job, source, *target, copy);
    if (attempt == Attempt::copied)
      return copy;
    if (attempt == Attempt::given_up)
      return std::nullopt;
    report_disk_full(console_, job, target->kind);
    // Ctrl-C at the prompt ends the program: what the batch waits for is done first.
    finish_batch();
    wait_for_disk_change(console_);
  }
}

namespace {

std::string place_text(sys::FilePlace place) {
  std::string text(place.folder);
  text.append(place.name);
  return text;
}

sys::FilePlace split_place(const std::string& text, std::size_t folder_size) {
  std::string_view all = text;
  return {all.substr(0, folder_size), all.substr(folder_size)};
}

}  // namespace

// The source goes with its batch, once the batch's copies are on the device: one flush for
// many files instead of two for each.
void CopyEngine::delete_later(const CopyJob& job, const sys::FileHandle& source,
                              const PlacedCopy& placed) {
  CopiedSource& copied = batch_.emplace_back();
  const sys::FilePlace from = source_place(job);
  copied.source = place_text(from);
  copied.source_folder_size = from.folder.size();
  copied.shown_source = job.source_path.shown;
  const sys::FilePlace to = target_place(job);
  copied.target = place_text(to);
  copied.target_folder_size = to.folder.size();
  copied.as_copied = {source.identity, source.stamp, source.change_time, source.length};
  copied.copy = placed.identity;
  copied.options = job.options;
  bytes_in_batch_ += placed.bytes;
  if (batch_.size() >= batch_files || bytes_in_batch_ >= batch_bytes)
    finish_batch();
}

// A source that changed since it was opened is kept: the copy may hold only part of the
// change. So is one whose copy could not be flushed to the device, or is no longer there.
bool CopyEngine::delete_source(const CopiedSource& copied) {
  const sys::Name shown{copied.shown_source};
  if (!copied.copy) {
    console_.put_texts("Can't delete ", shown, "\n");
    return false;
  }
  switch (files_.delete_if_unchanged(split_place(copied.source, copied.source_folder_size),
                                     copied.as_copied)) {
    case sys::DeleteStatus::deleted:
      if (!copied.options.quiet)
        console_.put_texts(shown, " deleted\n");
      return true;
    case sys::DeleteStatus::changed:
      console_.put_texts("Can't delete ", shown, ": it changed while it was copied\n");
      return false;
    case sys::DeleteStatus::failed:
      break;
  }
  console_.put_texts("Can't delete ", shown, "\n");
  return false;
}

// A batch's copies all lie in one folder: a copy to another folder ends the batch before it.
void CopyEngine::begin_copy_for_batch(const CopyJob& job) {
  const sys::FilePlace place = target_place(job);
  if (!batch_.empty() &&
      split_place(batch_.front().target, batch_.front().target_folder_size).folder != place.folder)
    finish_batch();
  if (batch_.empty())
    files_.begin_batch(place);
}

bool CopyEngine::finish_batch() {
  // The copies, then the folder that holds their names; a source goes only when both of its
  // copy's are on the device.
  if (!batch_.empty()) {
    const CopiedSource& first = batch_.front();
    for (CopiedSource& copied : batch_) {
      if (copied.copy &&
          !files_.flush_copy(split_place(copied.target, copied.target_folder_size), *copied.copy))
        copied.copy.reset();
    }
    if (!files_.end_batch(split_place(first.target, first.target_folder_size))) {
      for (CopiedSource& copied : batch_) copied.copy.reset();
    }
  }
  for (const CopiedSource& copied : batch_) {
    if (!delete_source(copied))
      some_source_kept_ = true;
  }
  batch_.clear();
  bytes_in_batch_ = 0;
  flush_moved_folders();
  return !some_source_kept_;
}

void CopyEngine::end_by_signal() {
  finish_batch();
  console_.end_by_signal();
}

// Under -d, where source and target lie on one file system, the source itself takes the
// target's name, as a move does: the same checks of the target, the same lines, and the
// copy's permissions. None when it cannot be moved so (another file system, a read-only
// source, a link, a folder that refuses), and the file is then copied and deleted.
std::optional<MatchResult> CopyEngine::move_by_rename(const CopyJob& job) {
  const sys::FilePlace place = target_place(job);
  // Folders on two file systems are known so without a look at the file.
  const auto target_device = files_.device_of_folder(place);
  if (target_device != files_.device_of_folder(source_place(job)))
    return std::nullopt;
  auto source = files_.status_of(source_place(job));
  if (!source || sys::is_read_only(*source) || target_device != source->identity.device)
    return std::nullopt;
  auto target = choose_target(job, *source);
  if (!target)
    return MatchResult::not_copied;
  if (files_.move_file(source_place(job), place, placing_for(target->kind, target->twin),
                       *source) != sys::PlaceStatus::placed)
    return std::nullopt;
  if (!target->twin.empty())
    files_.delete_file({place.folder, target->twin});
  if (auto moved = files_.version_if_same(place, source->identity))
    written_.note(*moved);
  moved_folders_.emplace(source_place(job).folder);
  moved_folders_.emplace(place.folder);
  report_copy_start(console_, job, target->kind);
  report_bytes_copied(console_, job, source->length);
  report_source_deleted(console_, job);
  return MatchResult::copied;
}

void CopyEngine::flush_moved_folders() {
  // The names have moved either way; a failed flush leaves them to the system's own time.
  for (const std::string& folder : moved_folders_) files_.flush_folder({folder, {}});
  moved_folders_.clear();
}

namespace {

enum class Progress { go_on, interrupted };

Progress check_signals() {
  return sys::ending_signal_pending() ? Progress::interrupted : Progress::go_on;
}

// How much of a file is to be copied from the files' positions on: `expected` bytes, which
// the system is asked to move in steps of its own while both files allow it, and at most
// `limit` bytes, the rest (or all, where the system cannot) through the copy buffer.
struct Stretch {
  std::uint64_t expected = 0;
  std::uint64_t limit = 0;
};

// The largest step the system is asked to copy at once: far fewer calls than the buffer
// takes, and short enough that a signal is seen within a moment.
constexpr std::uint64_t system_step = 8 * 1024 * 1024;

// Whether a step that moved `count` of the `asked` bytes ended the file: a regular file gives
// fewer bytes than asked only at its end, and the end is taken so once the bytes reach the
// length the file had when it was opened. Before that length a short step may be anything, and
// the copy reads on until the system reports the end; so no file ends early, and a file of the
// length it had costs no further call to learn that it ends there.
bool ends_at_expected_length(std::uint64_t bytes, std::uint64_t expected, std::uint64_t count,
                             std::uint64_t asked) {
  return count < asked && bytes >= expected;
}

// A signal that came with the last step still ends the copy, as it would before a further step.
CopyResult finished(CopyResult result) {
  if (check_signals() == Progress::interrupted)
    return {CopyOutcome::interrupted, result.bytes};
  return result;
}

CopyResult copy_stretch(sys::FileHandle& from, sys::FileHandle& to, Stretch stretch,
                        std::span<std::byte> buffer) {
  CopyResult result;
  // Asked for one byte more than the rest, the system tells the end with the last bytes.
  const std::uint64_t asked_past_end = stretch.limit > stretch.expected ? 1 : 0;
  while (result.bytes < stretch.expected) {
    if (check_signals() == Progress::interrupted)
      return {CopyOutcome::interrupted, result.bytes};
    const std::uint64_t asked =
        std::min(system_step, stretch.expected - result.bytes + asked_past_end);
    sys::RangeResult step = sys::copy_range(from, to, asked);
    if (step.status == sys::RangeStatus::no_space)
      return {CopyOutcome::write_failed, result.bytes};
    if (step.status != sys::RangeStatus::copied)
      break;  // the buffer tells an end, a read error and a write error apart
    result.bytes += step.count;
    if (ends_at_expected_length(result.bytes, stretch.expected, step.count, asked))
      return finished(result);
  }
  while (result.bytes < stretch.limit) {
    if (check_signals() == Progress::interrupted)
      return {CopyOutcome::interrupted, result.bytes};
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer.size(), stretch.limit - result.bytes));
    sys::ReadResult block = sys::read_block(from, buffer.first(wanted));
    if (block.status == sys::ReadStatus::end_of_file)
      return result;
    if (block.status == sys::ReadStatus::failed)
      return {CopyOutcome::read_failed, result.bytes};
    auto data = std::span<const std::byte>(buffer).first(block.count);
    if (sys::write_block(to, data) != sys::WriteStatus::complete)
      return {CopyOutcome::write_failed, result.bytes};
    result.bytes += block.count;
    if (ends_at_expected_length(result.bytes, stretch.expected, block.count, wanted))
      return finished(result);
  }
  return result;
}

// A source that the file system keeps with holes: each hole is passed over by a seek on
// both files instead of being read and written as zeros.
CopyResult copy_with_holes(sys::FileHandle& from, sys::FileHandle& to,
                           std::span<std::byte> buffer) {
  std::uint64_t position = 0;
  for (;;) {
    if (check_signals() == Progress::interrupted)
      return {CopyOutcome::interrupted, position};
    auto run = sys::next_data(from, position);
    if (!run) {
      // Nothing but a hole to the end: the target gets the source's length.
      std::uint64_t length = std::max(position, sys::current_length(from));
      if (!sys::set_length(to, length))
        return {CopyOutcome::write_failed, position};
      return {CopyOutcome::copied, length};
    }
    if (!sys::seek_to(from, run->start))
      return {CopyOutcome::read_failed, position};
    if (!sys::seek_to(to, run->start))
      return {CopyOutcome::write_failed, position};
    const std::uint64_t length = run->end - run->start;
    CopyResult data = copy_stretch(from, to, {length, length}, buffer);
    position = run->start + data.bytes;
    if (data.outcome != CopyOutcome::copied || data.bytes < length)
      return {data.outcome, position};
  }
}

// Every byte to the end, however long the file has grown since it was opened.
CopyResult copy_every_block(sys::FileHandle& from, sys::FileHandle& to,
                            std::span<std::byte> buffer) {
  return copy_stretch(from, to, {from.length, std::numeric_limits<std::uint64_t>::max()}, buffer);
}

}  // namespace

CopyResult copy_contents(sys::FileHandle& from, sys::FileHandle& to, std::span<std::byte> buffer) {
  if (!sys::seek_start(to))
    return {CopyOutcome::write_failed, 0};
  if (!sys::seek_start(from))
    return {CopyOutcome::read_failed, 0};
  CopyResult result =
      sys::has_holes(from) ? copy_with_holes(from, to, buffer) : copy_every_block(from, to, buffer);
  if (result.outcome == CopyOutcome::copied)
    sys::set_stamp(to, sys::get_stamp(from));
  return result;
}

MatchResult CopyEngine::copy_match(CopyJob& job, sys::FoundEntry entry) {
  if (sys::ending_signal_pending())
    end_by_signal();
  job.source_path.write_at(job.source_name_slot, entry.name);
  if (job.target_name_slot)
    job.target_path.write_at(*job.target_name_slot, entry.name);
  if (job.options.delete_after &&
      (entry.type == sys::EntryType::regular_file || entry.type == sys::EntryType::unknown)) {
    if (auto moved = move_by_rename(job))
      return *moved;
  }
  sys::SourceResult source = files_.open_read(source_place(job), entry.type);
  if (sys::ending_signal_pending())
    end_by_signal();
  // A pipe, device or socket that a wildcard found is passed over, as a folder is; named
  // on its own, it is there and is not copied.
  if (source.status == sys::SourceStatus::not_a_file ||
      (source.status == sys::SourceStatus::not_regular &&
       entry.matched_by == sys::MatchedBy::pattern))
    return MatchResult::skipped;
  if (source.status == sys::SourceStatus::unreadable) {
    console_.put_texts("Can't read ", source_name(job), "\n");
    return MatchResult::not_copied;
  }
  if (source.status == sys::SourceStatus::not_regular) {
    console_.put_texts("Can't read ", source_name(job), ": not a regular file\n");
    return MatchResult::not_copied;
  }
  auto copy = copy_until_done(job, source.handle);
  sys::close_file(source.handle);
  if (!copy)
    return MatchResult::not_copied;
  // A source to be deleted counts as copied here; one its batch keeps is counted by
  // `finish_batch`.
  if (job.options.delete_after)
    delete_later(job, source.handle, *copy);
  return MatchResult::copied;
}

}  // namespace copy
