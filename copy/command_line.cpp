// The word scan. Every word is scanned before anything is copied, so an option takes effect
// wherever it stands.
#include "copy/command_line.h"

#include "common/ascii_case.h"

namespace copy {

namespace {

const OptionLetter* option_for(char letter) {
  for (const OptionLetter& option : option_letters) {
    if (ascii::upper(option.letter) == ascii::upper(letter))
      return &option;
  }
  return nullptr;
}

// List mode also moves a word: the one taken so far as the source list becomes the target,
// or the first word stands in the source position, which list mode never reads.
bool enter_list_mode(CommandLine& line) {
  if (line.options.list_mode)
    return true;  // given twice: still list mode, and no word moves to the target
  if (line.source_index != 0) {
    if (line.target_index != 0)
      return false;
    line.target_index = line.source_index;
  } else {
    line.source_index = 1;
  }
  return true;
}

bool take_option_letter(char letter, CommandLine& line) {
  const OptionLetter* option = option_for(letter);
  if (option == nullptr)
    return false;
  if (option->flag == &Options::list_mode && !enter_list_mode(line))
    return false;
  line.options.*option->flag = true;
  return true;
}

bool take_positional_word(std::size_t position, CommandLine& line) {
  if (line.source_index != 0 || line.options.list_mode) {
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
