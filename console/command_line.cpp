#include "console/command_line.h"

#include <sys/stat.h>

#include <iostream>
#include <string>

#include "console/data_folder.h"

namespace console {
namespace {

void show_usage(const ProgramAbout& about, std::ostream& stream) {
  stream << "Usage: " << about.name << " [--help | --version]\n";
}

std::string installed_folder_text() {
  const std::string& folder = installed_data_folder();
  if (folder.empty())
    return "(not found)";
  struct stat info {};
  const bool there = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return there ? folder : folder + " (not there)";
}

void show_help(const ProgramAbout& about, std::ostream& out) {
  show_usage(about, out);
  out << about.description << "\n"
      << "Data files are read from the current folder, else from the folder installed with the\n"
      << "programs: " << installed_folder_text() << "\n"
      << "  --help     show this help and end\n"
      << "  --version  show the version and end\n"
      << "Full description: man " << about.manual << "\n";
}

bool is_option(const std::string& argument) {
  return argument == "--help" || argument == "--version";
}

std::string refusal(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!is_option(argument))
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
  errors << about.name << ": " << refusal(arguments) << "\n";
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
