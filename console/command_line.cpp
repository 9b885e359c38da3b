#include "console/command_line.h"

#include <sys/stat.h>

#include <iostream>
#include <string>

#include "console/data_folder.h"

namespace console {
namespace {

void show_usage(const ProgramAbout& about, std::ostream& stream) {
  stream << "Usage: " << about.name << " [--help | --version";
  for (const ProgramCommand& command : about.commands) stream << " | " << command.word;
  stream << "]\n";
}

const ProgramCommand* command_named(const ProgramAbout& about, const std::string& word) {
  for (const ProgramCommand& command : about.commands) {
    if (command.word == word)
      return &command;
  }
  return nullptr;
}

std::string installed_folder_text() {
  const std::string& folder = installed_data_folder();
  if (folder.empty())
    return "(not found)";
  struct stat info {};
  const bool there = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return there ? folder : folder + " (not there)";
}

// "  --word     what it does", the words in one column.
std::string option_line(std::string_view word, std::string_view help) {
  constexpr std::size_t word_column = 13;
  std::string line = "  " + std::string(word);
  line.append(line.size() < word_column ? word_column - line.size() : 1, ' ');
  return line + std::string(help) + "\n";
}

void show_help(const ProgramAbout& about, std::ostream& out) {
  show_usage(about, out);
  out << about.description << "\n"
      << "Data files are read from the current folder, else from the folder installed with the\n"
      << "programs: " << installed_folder_text() << "\n"
      << option_line("--help", "show this help and end")
      << option_line("--version", "show the version and end");
  for (const ProgramCommand& command : about.commands)
    out << option_line(command.word, command.help);
  out << "Full description: man " << about.manual << "\n";
}

bool is_option(const ProgramAbout& about, const std::string& argument) {
  return argument == "--help" || argument == "--version" || command_named(about, argument);
}

std::string refusal(const ProgramAbout& about, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!is_option(about, argument))
      return "unknown argument \"" + argument + "\"";
  }
  return "one option at a time";
}

}  // namespace

std::optional<int> answer_arguments(const std::vector<std::string>& arguments,
                                    const ProgramAbout& about, std::ostream& out,
                                    std::ostream& errors) {
  if (arguments.empty())
    return std::nullopt;
  if (arguments.size() == 1 && arguments.front() == "--help") {
    show_help(about, out);
    return out.flush() ? 0 : 1;
  }
  if (arguments.size() == 1 && arguments.front() == "--version") {
    out << about.name << " (" << project_name() << ") " << project_version() << "\n";
    return out.flush() ? 0 : 1;
  }
  if (arguments.size() == 1) {
    if (const ProgramCommand* command = command_named(about, arguments.front())) {
      const int status = command->answer(out, errors);
      return out.flush() ? status : 1;
    }
  }
  errors << about.name << ": " << refusal(about, arguments) << "\n";
  show_usage(about, errors);
  return usage_error_status;
}

std::optional<int> answer_command_line(int argc, char** argv, const ProgramAbout& about) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  if (!arguments.empty())
    find_installed_data_folder(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  return answer_arguments(arguments, about, std::cout, std::cerr);
}

}  // namespace console
