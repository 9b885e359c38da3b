// Pattern matching with one backtracking point: the latest "*" seen.
#include "copy/sys/wildcard.h"

#include "common/ascii_case.h"

namespace copy::sys {

// Walks both strings once; on a mismatch it returns to the latest star and lets that star take one
// more character. An empty pattern matches only an empty name.
bool matches_pattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*")
    return true;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    // Tested before the literal comparison, so a star in the pattern stays a wildcard even where
    // the name itself holds a star.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || ascii::upper(pattern[p]) == ascii::upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // "*ab" on "aab": b meets the second a, so matching resumes after the star at name index 1
      // and succeeds.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace copy::sys
