// The game's state record, the built-in script table and the helpers the phases share.
// Every phase reads and writes one GameState directly; indexed fields count from 1, so index 0
// of every array is unused, and an entry is reached by its number itself: game.star_names[role].
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

inline constexpr int script_count = 12;
inline constexpr int trait_count = 8;
inline constexpr int candidate_count = 12;
inline constexpr int screen_columns = 40;

// The traits the rules look at by number, and the sex codes of trait 1.
inline constexpr int sex_trait = 1;
inline constexpr int age_trait = 2;
inline constexpr int talent_trait = 3;
inline constexpr int popularity_trait = 4;
inline constexpr int music_trait = 7;
inline constexpr float male = 1;
inline constexpr float female = 9;
inline constexpr float either_sex = 5;

struct ScriptRow {
  const char* title;
  float minimum_budget;  // thousands of dollars
  float budget_cap;
};
// Row t (1-12) is script number t of the data files; entry 0 is unused.
extern const std::array<ScriptRow, script_count + 1> built_in_scripts;

using Traits = std::array<float, trait_count + 1>;  // traits 1-8

struct GameState {
  std::uint32_t seed = 0;  // the draws were seeded from it; ZARNO_SEED set to it replays the game
  float publicity = 0;
  std::string thousands_suffix;
  std::array<std::string, script_count + 1> script_titles{};
  std::array<std::array<float, 3>, script_count + 1> budget_limits{};  // [t][1] min, [t][2] cap

  std::array<std::array<std::string, 7>, 4> offer_lines{};   // [offer 1-3][line 1-6]
  std::array<std::array<Traits, 4>, 4> offer_role_traits{};  // [offer][role 1-3][trait]
  std::array<std::string, 7> script_lines{};                 // [1] is the film's title
  std::array<Traits, 4> role_traits{};                       // [role 1-3][trait]
  float budget_min = 0;
  float budget_cap = 0;

  std::int16_t actor_count = 0;
  std::array<std::string, candidate_count + 1> candidate_names{};
  std::array<Traits, candidate_count + 1> candidate_traits{};
  std::array<float, candidate_count + 1> candidate_pay{};
  std::array<std::string, 4> star_names{};
  std::array<Traits, 4> star_traits{};

  float total_cost = 0;
  float production_budget = 0;
  float effective_budget = 0;
  float total_gross = 0;
  float oscar_factor = 0;
  float rerelease_gross = 0;
  float score_page = 0;  // 1 first page shown, -1 the second, 0 before any

  const std::string& script_title() const { return script_lines[1]; }
};

// The game's draws. A whole number from 1 to n, each equally likely: floor(random() * n) + 1.
int draw_one_to(int n);
// A whole number from first to first + count - 1, each equally likely:
// floor(random() * count) + first.
float draw_from(float first, int count);

// Shared helpers of the phases.
std::string group_thousands(std::string_view digits);
std::string money_digits(float amount);  // whole, not negative, below 10,000,000
// Every amount is thousands of dollars: on screen its digits are followed by this.
inline constexpr std::string_view thousands_suffix = ",000";
// Digits as grouped for the screen, with ",000" after them.
std::string with_thousands(std::string_view digits);
// An amount as written after its "$": money_digits(amount), then ",000".
std::string money_text(float amount);
void print_wrapped(std::string_view message);
void press_key_to_continue();
void page_pause();
// Spaces from the print position to the end of the screen, then back to the print position:
// a typed answer asked again shows nothing of a refused one, however far it wrapped.
void blank_answer_area();

}  // namespace game
