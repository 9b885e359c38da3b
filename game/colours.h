// The game's colours by what they are for. Each role is a foreground (16 to 31 its blinking
// form) and a background, or a foreground alone where the role writes on the background in
// force. The colours stand in one table, so that another palette (high contrast, say) is one
// more table of the same roles rather than an edit of every screen.
#pragma once

#include <array>

namespace game {

inline constexpr int background_in_force = -1;

struct Ink {
  int foreground;
  int background = background_in_force;
};

struct Palette {
  Ink title_page;
  // The instruction pages, in their order.
  std::array<Ink, 14> instruction_pages;
  // The script offers: the page, the rule above each offer and the question under them; each
  // offer's own colour (1 to 3), its title line in that colour on the band's paper and its
  // other lines in the paper's colour on it.
  Ink offers_page;
  Ink offer_rule;
  Ink offers_question;
  std::array<int, 4> offer_bands;  // [0] unused
  int offer_paper;
  // The casting call: the page, its heading and its words; the list of candidates, its
  // headings, the actors' rows and the actresses'.
  Ink casting_page;
  Ink casting_heading;
  Ink casting_text;
  Ink candidate_headings;
  Ink actors;
  Ink actresses;
  // Production: the salaries, the budget typed, the cost overrun, an event of the shooting.
  Ink salary_total;
  Ink budget_entry;
  Ink cost_overrun;
  Ink production_event;
  // The sneak preview and its film's title, the reviews.
  Ink preview;
  Ink preview_title;
  Ink reviews;
  // The theatrical run: the page, the weeks.
  Ink run_page;
  Ink run_weeks;
  // The awards: the invitation, the ceremony's page, a winner named, the words between, the
  // winning film, the re-release.
  Ink invitation;
  Ink ceremony;
  Ink award_winner;
  Ink award_words;
  Ink award_film;
  Ink rerelease;
  // The score pages: the tables, the repeat letter after a player's initials, the end menu's
  // bar, and the reset of the scores: its heading and its words.
  Ink score_page;
  Ink repeat_letter;
  Ink end_menu_bar;
  Ink reset_heading;
  Ink reset_text;
  // "PRESS ANY KEY TO CONTINUE" at the foot of a page.
  Ink pause_prompt;
};

inline constexpr Palette standard_palette{
    .title_page = {1, 7},
    .instruction_pages = {{{7, 1},
                           {9, 2},
                           {0, 3},
                           {7, 4},
                           {14, 5},
                           {0, 6},
                           {4, 7},
                           {14, 1},
                           {0, 2},
                           {0, 3},
                           {11, 4},
                           {3, 5},
                           {0, 7},
                           {1, 7}}},
    .offers_page = {7, 0},
    .offer_rule = {7, 0},
    .offers_question = {2},
    .offer_bands = {0, 1, 4, 5},
    .offer_paper = 7,
    .casting_page = {7},
    .casting_heading = {31, 0},
    .casting_text = {7, 0},
    .candidate_headings = {15, 0},
    .actors = {9, 0},
    .actresses = {12, 0},
    .salary_total = {13, 0},
    .budget_entry = {15, 0},
    .cost_overrun = {15, 0},
    .production_event = {3, 0},
    .preview = {6, 0},
    .preview_title = {0, 6},
    .reviews = {9, 0},
    .run_page = {7, 0},
    .run_weeks = {12, 0},
    .invitation = {14, 4},
    .ceremony = {0, 7},
    .award_winner = {1},
    .award_words = {0},
    .award_film = {4},
    .rerelease = {6, 0},
    .score_page = {11, 0},
    .repeat_letter = {9, 0},
    .end_menu_bar = {0, 1},
    .reset_heading = {0, 7},
    .reset_text = {7, 0},
    .pause_prompt = {0},
};

// The palette the game draws with.
const Palette& colours();
// Sets the colour of what is printed next.
void use(const Ink& ink);

}  // namespace game
