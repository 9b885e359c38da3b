// The installed data folder and the folder of the outside programs, found from the running
// program's own folder.
#include "console/data_folder.h"

#include <filesystem>
#include <utility>

#include "console/platform.h"

namespace console {
namespace {

// Keeps the installed data folder in one string for the whole process, empty until start-up or a
// direct set fills it. Finding it cuts the program's path to its folder and joins a relative part;
// readers get a reference to the shared string, so a later set shows through it.
std::string& data_folder() {
  static std::string folder;
  return folder;
}

std::string folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

}  // namespace

void find_installed_data_folder(const std::string& started_as) {
  const std::string program = platform::executable_path(started_as);
  // An unknown program path must stay empty here: joined to an empty folder, the relative part
  // alone would name a place under the current folder.
  data_folder() = program.empty() ? std::string() : installed_data_folder_for(folder_of(program));
}

std::string installed_data_folder_for(std::string_view program_folder) {
  const std::filesystem::path folder =
      std::filesystem::path(program_folder) / DATA_FOLDER_FROM_PROGRAMS;
  // Works on the text alone, so "/usr/games/../share" becomes "/usr/share" without the disk being
  // asked; links are not followed and the folder need not exist.
  return folder.lexically_normal().string();
}

// Depends on its argument alone and leaves the stored data folder untouched.
std::string installed_helper_folder_for(std::string_view program_folder) {
  const std::filesystem::path folder =
      std::filesystem::path(program_folder) / HELPER_FOLDER_FROM_PROGRAMS;
  return folder.lexically_normal().string();
}

void set_installed_data_folder(std::string folder) {
  data_folder() = std::move(folder);
}

const std::string& installed_data_folder() {
  return data_folder();
}

std::string_view project_name() {
  return PROJECT_NAME;
}

std::string_view project_version() {
  return PROJECT_VERSION;
}

}  // namespace console
