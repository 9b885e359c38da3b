// Where an installed game keeps its scores. A game whose data files come from the current
// folder (the build's run folder, or a folder a player set up) keeps its score file there, as it
// always did; one whose data come from the installed data folder keeps it per user, in
// $XDG_DATA_HOME/<project>/ (by default ~/.local/share/<project>/).
#pragma once

#include <optional>
#include <string>

namespace game {

// The per-user folder when the game's data come from the installed folder; nothing when they
// come from the current folder (or when neither XDG_DATA_HOME nor a home folder gives one).
std::optional<std::string> per_user_score_folder();

// The folder from XDG_DATA_HOME (an absolute path), else from HOME (or the user's home in the
// password data); nothing when none of them gives one.
std::optional<std::string> user_score_folder();

// Makes the folder and any missing parents before scores are first written there; the new
// folders are the user's alone. A failure ends the program naming the folder.
void make_score_folder(const std::string& folder);

}  // namespace game
