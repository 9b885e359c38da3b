// Reading the game's data files: the script texts ("movies.dat"), the role requirements
// ("moviesst.dat") and the two performer files ("ACTOR.DAT", "ACTRESS.DAT"). A file that is
// missing, too short or breaks its layout ends the program with a failure naming the file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/state.h"

namespace game {

inline constexpr std::string_view script_text_file = "movies.dat";
inline constexpr std::string_view role_requirement_file = "moviesst.dat";
inline constexpr int lines_per_script = 5;
inline constexpr int description_limit = 40;
inline constexpr int role_name_limit = 30;

inline constexpr std::string_view actor_file = "ACTOR.DAT";
inline constexpr std::string_view actress_file = "ACTRESS.DAT";
inline constexpr int performer_record_length = 29;
inline constexpr int performer_name_width = 21;
inline constexpr int drawable_actors = 76;  // the game draws from records 1 to 76
inline constexpr int drawable_actresses = 64;
inline constexpr char actor_sex_code = '1';
inline constexpr char actress_sex_code = '9';

// Lines 2-6 of a script (two description lines, then the three role names) at [2]..[6], and
// the requirements of its three roles at [1]..[3]; index 0 and lines [0], [1] are unused.
struct ScriptData {
  std::array<std::string, 7> lines{};
  std::array<Traits, 4> role_traits{};
};

// Reads script t (1-12) of both script files through text files 1 and 2, which are open only
// while it runs. The whole of each file is read and checked, so a bad group fails whichever
// script is drawn.
ScriptData read_script_data(int t);

struct Performer {
  std::string name;
  Traits traits{};
};

// The name field up to its first run of three spaces (the whole field when there is none).
std::string performer_name(std::string_view record);
// A trait character that is not a digit counts as 0.
float trait_value(char character);
Performer performer_from_record(std::string_view record);

// Opens a performer file as record file n and checks the records the game draws from: there
// must be at least `drawable` of them, each with a name and the file's sex code, and at least
// twelve different names among them so that every draw loop of the game ends.
void open_performer_file(int n, std::string_view name, int drawable, char sex_code);
// A random record from 1 to record_count of the open performer file n.
Performer draw_performer(int n, int record_count);

// Reads each data file as the phases do, so that one that is missing or broken ends the program
// at start-up, with the message the phase would have given, before anything is shown.
void check_data_files();

}  // namespace game
