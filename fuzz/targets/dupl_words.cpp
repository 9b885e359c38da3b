// dupl's command line, wildcards and paths. The first byte chooses what the rest is: words of a
// command line (one per line), a pattern and a name (split at the first NUL) matched against a
// plain reference matcher, or a DOS path split into drive, directory and name.
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "copy/command_line.h"
#include "copy/sys/host_path.h"
#include "copy/sys/wildcard.h"
#include "fuzz/fuzz_support.h"

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The rules written out the slow, obvious way: "*" any run, "?" one character, letters
// without regard to case, and "*.*" every name.
bool reference_match(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*")
    return true;
  std::vector<std::vector<char>> memo(pattern.size() + 1, std::vector<char>(name.size() + 1, 2));
  auto match = [&](auto&& self, std::size_t p, std::size_t n) -> bool {
    char& known = memo[p][n];
    if (known != 2)
      return known == 1;
    bool result;
    if (p == pattern.size()) {
      result = n == name.size();
    } else if (pattern[p] == '*') {
      result = self(self, p + 1, n) || (n < name.size() && self(self, p, n + 1));
    } else {
      result = n < name.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n])) &&
               self(self, p + 1, n + 1);
    }
    known = result ? 1 : 0;
    return result;
  };
  return match(match, 0, 0);
}

void command_line(std::string_view text) {
  std::vector<std::string> words{""};
  std::size_t start = 0;
  while (start <= text.size() && words.size() < 64) {
    const std::size_t end = text.find('\n', start);
    words.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  const auto scanned = copy::scan_words(std::span<const std::string>(words));
  if (!scanned)
    return;
  fuzz::expect(scanned->source_index < words.size(), "the source is one of the words");
  fuzz::expect(scanned->target_index < words.size(), "the target is one of the words");
  // In list mode the source position is never read; the word once taken as the source list
  // may have become the target.
  fuzz::expect(scanned->options.list_mode || scanned->target_index == 0 ||
                   scanned->target_index != scanned->source_index,
               "source and target are different words");
}

void wildcard(std::string_view text) {
  const std::size_t split = text.find('\0');
  if (split == std::string_view::npos || split > 64 || text.size() - split > 65)
    return;
  const std::string_view pattern = text.substr(0, split);
  const std::string_view name = text.substr(split + 1);
  fuzz::expect(copy::sys::matches_pattern(pattern, name) == reference_match(pattern, name),
               "the matcher agrees with the reference");
}

void dos_path(std::string_view path) {
  const copy::sys::DosPathParts parts = copy::sys::split_dos_path(path);
  const bool drive_form = path.size() >= 2 && path[1] == ':';
  const std::string_view rest = drive_form ? path.substr(2) : path;
  fuzz::expect(std::string(parts.directory) + std::string(parts.name) == rest,
               "directory and name make up the path");
  fuzz::expect(parts.name.find_first_of("\\/") == std::string_view::npos,
               "the name holds no separator");
  (void)copy::sys::is_drive_or_root(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      command_line(text);
      break;
    case 1:
      wildcard(text);
      break;
    default:
      dos_path(text);
      break;
  }
  return 0;
}
