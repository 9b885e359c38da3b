#include "console/command_line.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/data_folder.h"

namespace console {
namespace {

// The holder named in the LICENSE file shipped beside the programs.
constexpr std::string_view copyright_line = "Copyright (c) 2026 The studio disk developers";
constexpr std::string_view licence_line =
    "Licence MIT: free to use, copy, change and share, with no warranty.";

enum class Request { run, help, version, command, refused };

// A setting given on the command line, to be made before the program runs.
struct GivenSetting {
  std::string_view setting;
  std::string value;
};

struct Reading {
  Request request = Request::run;
  std::string refusal;                      // for refused: what was wrong, with the word
  const ProgramCommand* command = nullptr;  // for command
  std::vector<GivenSetting> settings;       // for run
};

Reading answered(Request request, const ProgramCommand* command = nullptr) {
  return Reading{request, {}, command, {}};
}

Reading refused(std::string what, std::string_view word) {
  return Reading{
      Request::refused, std::move(what) + " '" + printable_text(word) + "'", nullptr, {}};
}

const ProgramCommand* command_named(const ProgramAbout& about, const std::string& word) {
  for (const ProgramCommand& command : about.commands) {
    if (command.word == word)
      return &command;
  }
  return nullptr;
}

// The setting a word names, as "--seed" or "--seed=7".
const ProgramSetting* setting_named(const ProgramAbout& about, std::string_view word) {
  const std::string_view name = word.substr(0, word.find('='));
  for (const ProgramSetting& setting : about.settings) {
    if (setting.word == name)
      return &setting;
  }
  return nullptr;
}

// One word that starts with a single "-": letters of short options, taken in order.
Reading read_short_options(std::string_view word) {
  // Every branch returns, so the first letter decides: "-hV" shows help, "-Vh" the version, and
  // "-xh" is refused for x.
  for (const char letter : word.substr(1)) {
    if (letter == 'h')
      return answered(Request::help);
    if (letter == 'V')
      return answered(Request::version);
    // The view covers only the loop's own letter, which is enough because refused copies it into
    // its string before returning.
    return refused("invalid option --", std::string_view(&letter, 1));
  }
  return refused("extra operand", word);  // "-" alone is an operand
}

// Words must match in full, so "--hel" is refused. The two built-in words are tested first, and a
// program's command of the same name would never be reached.
Reading read_long_option(const ProgramAbout& about, const std::string& word) {
  if (word == "--help")
    return answered(Request::help);
  if (word == "--version")
    return answered(Request::version);
  if (const ProgramCommand* command = command_named(about, word))
    return answered(Request::command, command);
  return refused("unrecognised option", word);
}

// The value of a setting's word, from the word itself ("--seed=7") or the next one; the word
// after it is then used up.
std::optional<std::string> setting_value(const std::vector<std::string>& arguments,
                                         std::size_t& at) {
  const std::string& word = arguments[at];
  if (const std::size_t equals = word.find('='); equals != std::string::npos)
    return word.substr(equals + 1);
  if (at + 1 >= arguments.size())
    return std::nullopt;
  return arguments[++at];
}

// The words in order, as getopt would take them: the first option that answers wins, "--" ends
// the options, and the programs take no operands.
Reading read_arguments(const ProgramAbout& about, const std::vector<std::string>& arguments) {
  bool options_ended = false;
  std::vector<GivenSetting> settings;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    if (!options_ended && word == "--") {
      options_ended = true;
    } else if (options_ended || !word.starts_with("-")) {
      return refused("extra operand", word);
    } else if (const ProgramSetting* setting = setting_named(about, word)) {
      const std::optional<std::string> value = setting_value(arguments, at);
      if (!value)
        return refused("option needs a value:", setting->word);
      if (!setting->takes(*value)) {
        return refused(
            std::string(setting->word) + " takes " + std::string(setting->values_taken) + ", not",
            *value);
      }
      settings.push_back(GivenSetting{setting->setting, *value});
    } else if (word.starts_with("--")) {
      return read_long_option(about, word);
    } else {
      return read_short_options(word);
    }
  }
  Reading reading = answered(Request::run);
  reading.settings = std::move(settings);
  return reading;
}

void show_usage(const ProgramAbout& about, std::ostream& stream) {
  stream << "Usage: " << about.name << " [--help | --version";
  for (const ProgramCommand& command : about.commands) stream << " | " << command.word;
  stream << "]";
  for (const ProgramSetting& setting : about.settings)
    stream << " [" << setting.word << " " << setting.value_name << "]";
  stream << "\n";
}

// The folder stands alone on its line, which is then as long as the folder: a line cut short or
// broken would not be a path to copy. What is said about it goes on the line before.
std::string installed_folder_lines() {
  const std::string& folder = installed_data_folder();
  if (folder.empty())
    return "the programs, which could not be found.\n";
  struct stat info {};
  const bool there = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return std::string(there ? "the programs:\n" : "the programs, which is not there:\n") + "  " +
         folder + "\n";
}

// "  -h, --help     what it does", the words in one column.
std::string option_line(std::string_view words, std::string_view help) {
  constexpr std::size_t word_column = 17;
  std::string line = "  " + std::string(words);
  // "-h, --help" makes 12 characters with the indent and gets 5 spaces, so its help starts after
  // 17. Words that reach the column or pass it still get one space.
  line.append(line.size() < word_column ? word_column - line.size() : 1, ' ');
  return line + std::string(help) + "\n";
}

void show_help(const ProgramAbout& about, std::ostream& out) {
  show_usage(about, out);
  out << about.description << "\n\n"
      << "Data files are read from the current folder, else from the folder installed with\n"
      << installed_folder_lines() << "\n"
      << option_line("-h, --help", "show this help and end")
      << option_line("-V, --version", "show the version and end");
  for (const ProgramCommand& command : about.commands)
    out << option_line("    " + std::string(command.word), command.help);
  for (const ProgramSetting& setting : about.settings) {
    out << option_line("    " + std::string(setting.word) + " " + std::string(setting.value_name),
                       setting.help);
  }
  out << "\nFull description: man " << about.manual << "\n";
}

void show_version(const ProgramAbout& about, std::ostream& out) {
  out << about.name << " (" << project_name() << ") " << project_version() << "\n"
      << copyright_line << "\n"
      << licence_line << "\n";
}

void show_refusal(const ProgramAbout& about, const std::string& refusal, std::ostream& errors) {
  errors << about.name << ": " << refusal << "\n";
  show_usage(about, errors);
  errors << "Try '" << about.name << " --help' for more information.\n";
}

// The system's error number of a write that failed, or 0.
int write_whole(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(descriptor, text.data(), text.size());
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return errno;
    if (count == 0)
      return EIO;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

int written_or_failed(std::string_view text, int descriptor, std::string_view name, int status) {
  if (const int error = write_whole(descriptor, text); error != 0) {
    const std::string line = std::string(name) + ": write error: " + std::strerror(error) + "\n";
    write_whole(STDERR_FILENO, line);
    return write_failure_status;
  }
  return status;
}

}  // namespace

std::optional<int> answer_arguments(const std::vector<std::string>& arguments,
                                    const ProgramAbout& about, std::ostream& out,
                                    std::ostream& errors) {
  const Reading reading = read_arguments(about, arguments);
  switch (reading.request) {
    case Request::run:
      for (const GivenSetting& given : reading.settings)
        ::setenv(std::string(given.setting).c_str(), given.value.c_str(), 1);
      return std::nullopt;
    case Request::help:
      show_help(about, out);
      return out.flush() ? 0 : 1;
    case Request::version:
      show_version(about, out);
      return out.flush() ? 0 : 1;
    case Request::command: {
      const int status = reading.command->answer(out, errors);
      return out.flush() ? status : 1;
    }
    case Request::refused:
      break;
  }
  show_refusal(about, reading.refusal, errors);
  return usage_error_status;
}

std::optional<int> answer_command_line(int argc, char** argv, const ProgramAbout& about) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  if (arguments.empty())
    return std::nullopt;
  find_installed_data_folder(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  // The answer is written in one piece at the end, so that a write that fails is seen, with the
  // system's reason, rather than lost in a stream's state.
  std::ostringstream out;
  const std::optional<int> status = answer_arguments(arguments, about, out, std::cerr);
  if (!status)
    return std::nullopt;
  std::cerr.flush();
  return written_or_failed(out.str(), STDOUT_FILENO, about.name, *status);
}

}  // namespace console
