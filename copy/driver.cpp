// The driver: classifies the target, splits the source list at commas (or reads it line by
// line in list mode), carries drive and directory prefixes from one specification to the
// next, and reports a specification that matched nothing.
#include "copy/driver.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/ascii_case.h"
#include "copy/command_line.h"
#include "copy/copy_engine.h"
#include "copy/sys/sys.h"

namespace copy {

namespace {

constexpr std::string_view usage_lines =
    "Usage: dupl! [-diq] file,file,... target\n"
    "With multiple sources, target must be directory\n"
    "DUPL Version 2.3\n"
    "Written afresh for the studio disk by its own small team\n";

[[noreturn]] void show_usage(sys::Console& console) {
  console.put_text(usage_lines);
  console.end_program(1);
}

void show_help(sys::Console& console) {
  console.put_text(usage_lines);
  console.put_text(
      "\n"
      "Copies each file of a comma-separated list (wildcards * and ?) or, with -i, of\n"
      "the lines of standard input, to a target file, directory or drive.\n"
      "Options, in either case, combined (-dq) or apart, anywhere on the line:\n");
  for (const OptionLetter& option : option_letters) {
    const char word[] = {' ', ' ', '-', option.letter, '\0'};
    console.put_texts(word, "      ", option.meaning, "\n");
  }
  console.put_text(
      "  --help  this text\n"
      "Drives: X: stands for the folder named by the setting DUPL_DRIVE_X (X from A\n"
      "to Z).\n"
      "Return codes:\n"
      "  0  every file copied\n"
      "  1  usage error, or Ctrl-C at the disk-change prompt\n"
      "  2  not enough memory\n"
      "  3  some file not copied (not found, can't create, can't read or write, onto\n"
      "     itself, or onto a file written earlier in the run), or a source not\n"
      "     deleted\n");
}

bool asks_for_help(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--help")
      return true;
  }
  return false;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool has_wildcard_or_comma(std::string_view word) {
  return word.find_first_of("*?,") != std::string_view::npos;
}

// A directory target gets a backslash, or "/" when its word separates its folders by "/".
char separator_of(std::string_view word) {
  std::size_t last = word.find_last_of("\\/");
  return last == std::string_view::npos ? '\\' : word[last];
}

// False on a usage error.
bool classify_target(const std::vector<std::string>& words, const CommandLine& line, CopyJob& job,
                     sys::Files& files) {
  JobPath& target = job.target_path;
  if (line.target_index == 0) {
    job.target_name_slot = 0;
    return true;
  }
  target.typed = words[line.target_index];
  const char separator = separator_of(target.typed);
  std::size_t size = target.typed.size();
  const bool ends_in_separator = size > 0 && is_separator(target.typed.back());
  if (size > 1 && ends_in_separator && target.typed[size - 2] != ':') {
    target.typed.pop_back();
  }
  target.shown = target.typed;
  ascii::convert_to_upper(target.shown);
  // A link at the target's name is never followed where the target may be one file: it
  // names a folder only where the target must be one (several sources, or a word that ends
  // in a separator).
  const bool several_sources =
      line.options.list_mode || has_wildcard_or_comma(words[line.source_index]);
  const sys::LinkAtName links = several_sources || ends_in_separator
                                    ? sys::LinkAtName::followed
                                    : sys::LinkAtName::not_followed;
  if (files.is_directory(target.typed, links)) {
    target.write_at(target.typed.size(), std::string_view(&separator, 1));
    job.target_name_slot = target.typed.size();
  } else if (!target.typed.empty() &&
             (target.typed.back() == ':' || is_separator(target.typed.back()))) {
    job.target_name_slot = target.typed.size();
  } else {
    if (has_wildcard_or_comma(words[line.source_index]))
      return false;
    job.target_name_slot = std::nullopt;
  }
  return true;
}

// The drive and directory of the latest specification that named them.
struct Prefixes {
  std::string drive;
  std::string directory;
};

// What one run works with: the job, the prefixes carried from specification to
// specification, and the file services with the search and the engine that share them.
struct Run {
  CopyJob job;
  Prefixes prefixes;
  sys::Console console;
  sys::Files files;
  sys::DirectorySearch search{files};
  CopyEngine engine{files, console};
};

// How a specification is shown: the source list is upper-cased, list lines are shown as typed.
enum class ShownCase { as_typed, upper };

// Fills the job's source path from one specification; the name part may hold wildcards.
void compose_source(std::string_view specification, ShownCase shown_case, Prefixes& prefixes,
                    CopyJob& job) {
  std::string_view name_part = specification;
  if (name_part.size() >= 2 && name_part[1] == ':') {
    prefixes.drive.assign(name_part.substr(0, 2));
    prefixes.directory.clear();
    name_part.remove_prefix(2);
  }
  std::size_t last_separator = name_part.find_last_of("\\/");
  if (last_separator != std::string_view::npos) {
    prefixes.directory.assign(name_part.substr(0, last_separator + 1));
    name_part.remove_prefix(last_separator + 1);
  }
  JobPath& source = job.source_path;
  source.typed.assign(prefixes.drive);
  source.typed.append(prefixes.directory);
  job.source_name_slot = source.typed.size();
  source.typed.append(name_part);
  source.shown.assign(source.typed);
  if (shown_case == ShownCase::upper)
    ascii::convert_to_upper(source.shown);
}

// Whether every file of the run so far was copied.
enum class RunOutcome { all_copied, some_not_copied };

RunOutcome copy_specification(std::string_view specification, ShownCase shown_case, Run& run) {
  CopyJob& job = run.job;
  compose_source(specification, shown_case, run.prefixes, job);
  int match_count = 0;
  RunOutcome outcome = RunOutcome::all_copied;
  run.search.find_reset();
  // The search keeps its own state, so the names written into the source path don't disturb it.
  while (auto entry = run.search.find_match(job.source_path.typed)) {
    MatchResult result = run.engine.copy_match(job, *entry);
    if (result != MatchResult::skipped)
      ++match_count;
    if (result == MatchResult::not_copied)
      outcome = RunOutcome::some_not_copied;
  }
  if (match_count == 0) {
    // A folder or file that is there but cannot be read is not missing.
    if (run.search.find_failed())
      run.console.put_texts("Can't read ", sys::Name{job.source_path.shown}, "\n");
    else
      run.console.put_texts(sys::Name{job.source_path.shown}, ": Not found\n");
    outcome = RunOutcome::some_not_copied;
  }
  return outcome;
}

RunOutcome worse(RunOutcome a, RunOutcome b) {
  return a == RunOutcome::all_copied ? b : a;
}

RunOutcome copy_list_from_input(Run& run) {
  RunOutcome outcome = RunOutcome::all_copied;
  while (auto line = run.console.read_list_line()) {
    outcome = worse(outcome, copy_specification(*line, ShownCase::as_typed, run));
  }
  return outcome;
}

RunOutcome copy_source_list(std::string_view source_list, Run& run) {
  RunOutcome outcome = RunOutcome::all_copied;
  for (;;) {
    std::size_t comma = source_list.find(',');
    outcome =
        worse(outcome, copy_specification(source_list.substr(0, comma), ShownCase::upper, run));
    if (comma == std::string_view::npos)
      return outcome;
    source_list.remove_prefix(comma + 1);
  }
}

// Room for typical paths up front, so that the copy loop does not allocate per file.
void reserve_working_storage(CopyJob& job, Prefixes& prefixes) {
  constexpr std::size_t typical_path = 1024;
  for (std::string* text : {&job.source_path.shown, &job.source_path.typed, &job.target_path.shown,
                            &job.target_path.typed}) {
    text->reserve(typical_path);
  }
  prefixes.directory.reserve(typical_path);
}

}  // namespace

bool enough_memory_to_start() {
  // Far more than the words, paths and first folder caches take, and the room the runtime
  // needs to report a failed allocation later on.
  constexpr std::size_t start_memory = 256 * 1024;
  void* memory = std::malloc(start_memory);
  std::free(memory);
  return memory != nullptr;
}

int run_dupl(std::vector<std::string> words) {
  sys::watch_ending_signals();
  if (asks_for_help(words)) {
    sys::Console console;
    show_help(console);
    // As other tools do: help that did not reach its reader is a failure, and said where it can be.
    if (const std::optional<std::string> reason = console.output_failure()) {
      sys::put_error_line("dupl: write error: " + *reason);
      return 1;
    }
    return 0;
  }
  // The run's state, the copy buffer with it, lives on the heap: where it cannot be had, the
  // run ends as short of memory.
  auto run_state = std::make_unique<Run>();
  Run& run = *run_state;
  reserve_working_storage(run.job, run.prefixes);
  auto line = scan_words(words);
  if (!line)
    show_usage(run.console);
  run.job.options = line->options;
  if (!classify_target(words, *line, run.job, run.files))
    show_usage(run.console);
  RunOutcome outcome = line->options.list_mode ? copy_list_from_input(run)
                                               : copy_source_list(words[line->source_index], run);
  if (!run.engine.finish_batch())
    outcome = RunOutcome::some_not_copied;
  constexpr int some_file_not_copied = 3;
  return outcome == RunOutcome::all_copied ? 0 : some_file_not_copied;
}

}  // namespace copy
