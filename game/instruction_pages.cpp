// The fourteen instruction pages shown after "Y" at the title screen: the premise, then one
// or more pages for each part of a game in the order it is played, and a send-off.
#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"
#include "game/state.h"
#include "game/title_screen.h"

namespace game {
namespace {

// A heading, its underline of the same length, and the empty rows before the text.
std::vector<std::string> headed(const std::string& heading, int empty_rows,
                                std::vector<std::string> text) {
  // The parentheses in the underline matter: they ask for heading.size() dashes, so "SCRIPT" gets
  // six. With braces the two values would be taken as two characters.
  std::vector<std::string> lines{heading, std::string(heading.size(), '-')};
  // empty_rows must not be negative, because the cast would turn it into a huge count. With 2 the
  // text starts on row 5 of a page begun at row 1, with 1 on row 4.
  lines.insert(lines.end(), static_cast<std::size_t>(empty_rows), "");
  lines.insert(lines.end(), text.begin(), text.end());
  return lines;
}

// page counts from 0 and must stay below 14, the size of the palette's array, since operator[]
// does not check it. The reference points into the palette table, which lasts for the whole
// program.
const Ink& page_ink(std::size_t page) {
  return colours().instruction_pages[page];
}

// Builds the pages in the order they are shown. The number given to page_ink is the page's place
// in that order, so a page added in the middle shifts the numbers of all later ones and needs its
// own entry in every palette. Lines are broken by hand for the 40-column screen.
std::vector<InstructionPage> build_pages() {
  std::vector<InstructionPage> pages;
  pages.push_back(
      {page_ink(0),
       17,
       {"Welcome to MOVIE ZARNO, the game of the", "film business. You are a powerful",
        "producer in a town full of stars, and", "every studio script that matters lands",
        "on your desk before anyone else's."}});
  pages.push_back({page_ink(1),
                   13,
                   {"You decide which script to film, which", "stars to hire for its three leading",
                    "parts, and how much money to spend on", "making the picture."}});
  pages.push_back(
      {page_ink(2),
       9,
       {"Will your movie turn a profit, or sink", "your studio in red ink? Will it run for",
        "months in every theater in the land, or", "close after one sad week? Will clever",
        "casting carry it all the way to the", "Academy Awards? Will you end up rich",
        "beyond your dreams, or flat broke?"}});
  // The first two lines go on rows 5 and 6 and the last on row 8, which leaves row 7 empty without
  // an empty string in the list.
  pages.push_back({.ink = page_ink(3),
                   .start_row = 5,
                   .lines = {"Only the game itself can answer these",
                             "questions, one film at a time.", "Good luck, and \"break a leg!\""},
                   .last_line_row = 8});
  pages.push_back(
      {page_ink(4), 1,
       headed("SCRIPT", 2,
              {"At the start of every game three", "scripts are handed to you. Read the",
               "short description of each one and look", "at its three roles, then choose the one",
               "you want to produce."})});
  // The longest page: heading, underline, two empty rows and 17 lines of text end on row 21. Lines
  // added here move towards the pause prompt at the foot of the page.
  pages.push_back(
      {page_ink(5), 1,
       headed("CASTING", 2,
              {"Then comes the casting call, with a list", "of twelve actors and actresses who are",
               "free to work and the salary each one", "demands. You can hire only three of",
               "them. To cast a part, type the number", "shown next to the performer's name when",
               "the game asks who will play it, then", "press ENTER.", "",
               "Think about three things when you cast.", "How well does the performer suit the",
               "part? How much talent is there? Talent", "counts most when the awards come round.",
               "And how popular is the performer? A big", "star demands a big salary, but a big",
               "star also draws a big audience to the", "box office."})});
  // Carries on the casting page without a heading. Row 5 is where the text under a heading with
  // two empty rows begins, so both pages start their text at the same height.
  pages.push_back(
      {page_ink(6),
       5,
       {"Some parts can only be played by a man", "and some only by a woman. Others can be",
        "played by an actor or an actress, just", "as you like.", "",
        "Age matters too: not every performer", "fits every part. Still, a good make-up",
        "department can make the old look young", "and the young look old, so do not rule",
        "anyone out too quickly."}});
  pages.push_back(
      {page_ink(7), 1,
       headed("PRODUCTION COST", 2,
              {"The money you spend on production sets", "the quality of your film: its sets, its",
               "costumes, its effects and its crew.", "Spend too little and it will show.", "",
               "Quality usually wins at the box office,", "but not always. Now and then a small,",
               "cheap film makes a huge profit, while a", "costly picture with every advantage",
               "fails. Nothing in this business is ever", "certain.", "",
               "The total cost of your film is what you", "spend on production, plus the salaries",
               "of your three stars, plus any cost", "overruns along the way."})});
  pages.push_back(
      {page_ink(8), 1,
       headed("REVIEWS", 2,
              {"Before your film opens, it is screened", "for an audience and for the critics of",
               "the newspapers, magazines and TV.", "", "Their reviews may make your movie more",
               "popular or less. You have no control", "over what the critics say, so sit back",
               "and hope they had a good lunch before", "the show."})});
  // The $200,000 is plain text, not taken from a constant, so a change to the smallest revenue has
  // to be made here as well.
  pages.push_back(
      {page_ink(9), 1,
       headed("BOX OFFICE", 2,
              {"Then your film goes into wide release.", "Each week you see its weekly total and",
               "the grand total of its revenue so far.", "", "Some films hold up well and their",
               "takings drop slowly week after week.", "Others open big and then fade away",
               "fast.", "", "The smallest revenue a film can make is",
               "$200,000. A film that makes only that", "much is a bomb, and theaters will not",
               "keep it for long. Let us hope yours is", "not one of them."})});
  pages.push_back(
      {page_ink(10), 1,
       headed("OSCARS", 2,
              {"Every film, however poorly it did at", "the box office, has a chance to win an",
               "Academy Award.", "", "An Oscar lets you re-release your film,",
               "and the revenue of a re-release can", "make the difference between a profit",
               "and a loss. Good casting gives your", "film its best chance."})});
  pages.push_back(
      {page_ink(11), 1,
       headed("HIGH SCORES", 1,
              {"At the end of each game you learn how", "much your film made or lost. A very",
               "good result earns a place on the high", "score list.", "",
               "A very poor result earns a place too,", "on the low score list. When your film",
               "enters a list you are asked for your", "initials; please type your own, so the",
               "lists show who made which film.", "", "When a list holds the same title twice",
               "with the same initials, a marker is", "added to one of the entries so that",
               "you can tell the two films apart at a", "glance."})});
  // The key named here has to match the one end_menu accepts for the reset, R or r.
  pages.push_back(
      {page_ink(12), 1,
       headed("HIGH SCORE UTILITY", 1,
              {"The program has a utility that starts a", "new high score file, wiping out all the",
               "old scores. You choose it from the menu", "at the end of a game, by pressing R to",
               "reset the scores."})});
  // The two lines take rows 18 and 19, and show_page adds the title block after them.
  pages.push_back(
      {.ink = page_ink(13),
       .start_row = 18,
       .lines = {"Good luck in the movie business. The", "studio gates are open: go make a hit!"},
       .with_title_block = true});
  return pages;
}

// Draws one page and returns after its pause. The ink is set before the clear, so both the
// clearing and the text are done in the page's own colours.
void show_page(const InstructionPage& page) {
  use(page.ink);
  console::clear_screen();
  // A page that starts on row 1 is printed from where clear_screen leaves the cursor.
  if (page.start_row != 1) {
    console::locate(page.start_row, 1);
  }
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    // A last_line_row of 0 means that the last line simply follows the one before it.
    if (page.last_line_row != 0 && i + 1 == page.lines.size()) {
      console::locate(page.last_line_row, 1);
    }
    console::print_line(page.lines[i]);
  }
  // Drawn once the text is out, so the block's own cursor moves cannot displace the page's lines.
  if (page.with_title_block) {
    draw_title_block();
  }
  page_pause();
}

}  // namespace

// The pages are built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const std::vector<InstructionPage>& instruction_page_table() {
  static const std::vector<InstructionPage> pages = build_pages();
  return pages;
}

void show_instructions() {
  for (const InstructionPage& page : instruction_page_table()) {
    show_page(page);
  }
  // Takes the last page off the screen, so the caller goes on with an empty one.
  console::clear_screen();
}

}  // namespace game
