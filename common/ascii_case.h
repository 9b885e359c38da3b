// Case in ASCII only: the letters a to z and A to Z, every other byte as it is. Names on these
// programs' disks are told apart this way whatever the locale, and the PC's letters beyond
// ASCII keep their case. Needs nothing but the C++ library, so every folder may include it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ascii {

constexpr char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline void convert_to_upper(std::string& text) {
  for (char& c : text) c = upper(c);
}

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i]))
      return false;
  }
  return true;
}

}  // namespace ascii
