// The word scan. Every word is scanned before anything is copied, so an option takes effect
// wherever it stands.
#include "copy/command_line.h"

namespace copy {

namespace {

char upper_letter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool take_option_letter(char letter, CommandLine& line) {
  switch (upper_letter(letter)) {
    case 'D':
      line.delete_after = true;
      return true;
    case 'Q':
      line.quiet = true;
      return true;
    case 'I':
      if (line.list_mode)
        return true;  // given twice: still list mode, and no word moves to the target
      if (line.source_index != 0) {
        // The word taken so far as the source list becomes the target.
        if (line.target_index != 0)
          return false;
        line.target_index = line.source_index;
      } else {
        // The first word stands in the source position, which list mode never reads.
        line.source_index = 1;
      }
      line.list_mode = true;
      return true;
    default:
      return false;
  }
}

bool take_positional_word(std::size_t position, CommandLine& line) {
  if (line.source_index != 0 || line.list_mode) {
    if (line.target_index != 0)
      return false;
    line.target_index = position;
  } else {
    line.source_index = position;
  }
  return true;
}

}  // namespace

std::optional<CommandLine> scan_words(std::span<const std::string> words) {
  CommandLine line;
  for (std::size_t position = 1; position < words.size(); ++position) {
    const std::string& word = words[position];
    if (!word.empty() && word.front() == '-') {
      for (std::size_t i = 1; i < word.size(); ++i) {
        if (!take_option_letter(word[i], line))
          return std::nullopt;
      }
    } else if (!take_positional_word(position, line)) {
      return std::nullopt;
    }
  }
  if (line.source_index == 0)
    return std::nullopt;
  return line;
}

}  // namespace copy
