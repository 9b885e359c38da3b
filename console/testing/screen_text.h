// Whether a screen shows a text anywhere: a screen the scripted console kept, or the rows read
// back from a real terminal. Every program's tests share it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace testing_support {

inline bool shows(const std::vector<std::string>& rows, std::string_view text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos)
      return true;
  }
  return false;
}

inline bool shows(const console::Screen& screen, std::string_view text) {
  for (int row = 1; row <= console::Screen::rows; ++row) {
    if (screen.row_text(row).find(text) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace testing_support
