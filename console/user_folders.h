// Folders that belong to the user rather than to the programs: the per-user data folder, the
// current folder, and a folder made with its missing parents before the first file goes there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

// The per-user data folder of this project: <project> under XDG_DATA_HOME (an absolute path
// only), else under ~/.local/share with the home folder from HOME (absolute) or the password
// data; nothing when none of them gives one.
std::optional<std::string> user_data_folder();
// A plain file where a part of the per-user data folder should be, so that no file can be kept
// in it: within the folder XDG_DATA_HOME (or HOME) names, a failure naming that setting; below
// it, one naming the data folder.
std::optional<Failure> user_data_folder_fault();

// The current folder as an absolute path, or "." when the system cannot tell it.
std::string current_folder();

// A name in a folder: "folder/name".
std::string path_in(std::string_view folder, std::string_view name);

// Makes the folder and any missing parents; the new folders are the user's alone. A failure
// ends the program naming the folder, unless a trap is armed.
void make_folder(const std::string& folder);

// Makes the folder as make_folder does, then refuses one that another user could read or put
// files into, as ssh refuses its own files: a symbolic link (to wherever someone pointed it), a
// folder that is not the user's own, or one its group or others may write to. A failure ends
// the program naming the folder and why, unless a trap is armed.
void make_private_folder(const std::string& folder);

// The names of the files in a folder (no folders), in byte order. A folder that cannot be read
// is a failure (ending the program unless a trap is armed), and gives none.
std::vector<std::string> file_names_in(const std::string& folder);

}  // namespace console
