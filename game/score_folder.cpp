/*
 * Chooses a per-user score folder by where the game's data was found, leaving path lookup and
 * folder creation to the console helpers.
 */
#include "game/score_folder.h"

#include "console/data_folder.h"
#include "console/user_folders.h"
#include "game/data_files.h"

namespace game {

std::optional<std::string> user_score_folder() {
  return console::user_data_folder();
}

std::optional<std::string> per_user_score_folder() {
  // The script text file alone is looked up here; its origin stands for that of all the data
  // files.
  if (console::data_file_origin(script_text_file) != console::DataOrigin::installed_folder)
    return std::nullopt;
  return user_score_folder();
}

void make_score_folder(const std::string& folder) {
  console::make_folder(folder);
}

}  // namespace game
