// Readers who press at random through the phrase-flash test, on the scripted console with its
// virtual clock, over the shipped flash items and texts: how many of them the results page gives
// a flash figure, and how many it tells "Well done".
//
//   chance_readers [readers] [seed]     10,000 readers and seed 1 by default
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/tests/survey_folder.h"
#include "survey/texts.h"

namespace {

constexpr char flash_copy_name[] = "FLASHCPY";  // the flash test's blocks of the copy file

survey::SurveyState reader_state(const std::vector<std::string>& text_table) {
  survey::SurveyState state;
  for (std::size_t k = 0; k < text_table.size() && k < state.text_table.size(); ++k) {
    state.text_table[k] = text_table[k];
  }
  state.palette = survey::palette_for("1");
  state.form_entries[1] = "Robin";
  state.form_entries[2] = "Chance";
  return state;
}

struct ResultsPage {
  bool flash_figure = false;
  bool well_done = false;
  bool rose_past_level_1 = false;  // by the rise rule, counted or not
};

// One reader through the instructions and the twenty items, to the results page.
ResultsPage random_reader(const std::vector<std::string>& text_table, std::mt19937& random) {
  std::uniform_int_distribution<int> choice(1, 4);
  console::ScriptedConsole con;
  survey::SurveyState state = reader_state(text_table);
  std::string keys = "xx";
  for (int n = 1; n <= survey::flash_items; ++n) keys += "r" + std::to_string(choice(random));
  con.type(keys);
  con.run([&state] {
    console::open_input(survey::copy_file, flash_copy_name);
    survey::flash_test(state);
  });
  ResultsPage page;
  page.flash_figure =
      con.row_text(10).find(state.text(survey::texts::flash_figure_start)) != std::string::npos;
  page.well_done = con.text_at(6, 9, 80).starts_with(state.text(survey::texts::well_done));
  page.rose_past_level_1 = state.flash_levels[1].completed;
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  const int readers = argc > 1 ? std::atoi(argv[1]) : 10000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1u;
  if (readers <= 0) {
    std::fprintf(stderr, "usage: chance_readers [readers] [seed]\n");
    return 2;
  }
  const std::vector<std::string> text_table =
      survey_testing::file_lines(survey_testing::shipped_data("RDQVERB1"));
  const survey_testing::SurveyFolder folder;
  folder.write_lines(flash_copy_name, survey_testing::shipped_flash_blocks());

  std::mt19937 random(seed);
  int given_figure = 0;
  int told_well_done = 0;
  int rose_past_level_1 = 0;
  for (int i = 0; i < readers; ++i) {
    const ResultsPage page = random_reader(text_table, random);
    given_figure += page.flash_figure ? 1 : 0;
    told_well_done += page.well_done ? 1 : 0;
    rose_past_level_1 += page.rose_past_level_1 ? 1 : 0;
  }

  std::printf("%d readers pressing 1 to 4 at random through the phrase-flash test (seed %u)\n",
              readers, seed);
  std::printf("%.1f %% completed level 1 by the rise rule, before guessing is weighed\n",
              100.0 * rose_past_level_1 / readers);
  std::printf("%.1f %% given a flash figure, %.1f %% told well done\n",
              100.0 * given_figure / readers, 100.0 * told_well_done / readers);
  return 0;
}
