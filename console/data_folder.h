// Where the interactive programs find the data files they read: in the current folder first (a
// user's own copy wins), then in the data folder installed with the programs, which lies at a
// fixed place relative to the programs' own folder (so an installed tree can be moved whole).
#pragma once

#include <string>
#include <string_view>

namespace console {

// Finds the installed data folder from the running program (the path it was started by is the
// fallback where the system cannot tell). Called once at start-up.
void find_installed_data_folder(const std::string& started_as);
// The installed data folder for programs in this folder.
std::string installed_data_folder_for(std::string_view program_folder);
// The folder where programs in this folder look for the outside programs they start: one of
// this system's own (lib/games/<project> beside games/, libexec/<project> beside bin/), so that
// a program of another package with a generic name, in the folder all games share, is never
// taken for one.
std::string installed_helper_folder_for(std::string_view program_folder);
// Sets the folder directly (tests); empty means there is none.
void set_installed_data_folder(std::string folder);
// The folder found or set; empty when there is none.
const std::string& installed_data_folder();

enum class DataOrigin { current_folder, installed_folder, nowhere };
// Where a file read by this name comes from; nowhere when neither folder has it. A name with a
// folder in it is looked for only there.
DataOrigin data_file_origin(std::string_view name);

// The name of the project the programs belong to, and its version.
std::string_view project_name();
std::string_view project_version();

}  // namespace console
