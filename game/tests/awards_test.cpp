// The awards and the re-release: who may win, which film is credited, who presents, what the
// awards are worth and what the re-release takes, on the scripted console with performer files
// made for each test.
#include "game/awards.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "game/phases.h"
#include "game/tests/ending_test_support.h"

namespace game {
namespace {

using ending_tests::performer_record;
using ending_tests::ScratchFolder;
using ending_tests::write_file;

// Sex codes as trait 1 holds them. The first digit of each performer record written below must
// agree: '1' in the actor file, '9' in the actress file.
constexpr float male = 1;
constexpr float female = 9;
const char* const actor_presenter = "Ivo Presenter";
const char* const actress_presenter = "Una Presenter";

// One star's share of the two acting awards. The sex goes into star trait 1, and the two talents
// into trait 3 of the star and of the role. An award looks at their sum, so {male, 20, 20} counts
// 40.
struct StarSetup {
  float sex;
  float talent;
  float role_talent;
};

// Four actors (candidate 1 hired as star 1, candidate 2 as star 3) and eight actresses
// (candidate 5 hired as star 2). Unhired candidates are too old for nothing, too young for
// "FINAL REUNION" and unmusical, so the credited-film rule has work to do.
GameState awards_film(const StarSetup& star1, const StarSetup& star2, const StarSetup& star3) {
  GameState game;
  // The re-release screen prints this after the digits of the takings, which is why the tests
  // expect a figure ending in ",000".
  game.thousands_suffix = ",000";
  for (int t = 1; t <= script_count; ++t) {
    // The titles have to be filled in by number, because the credited-film rules go by title
    // number while the player's own film is known by its text.
    game.script_titles[t] = built_in_scripts[t].title;
  }
  game.script_lines[1] = "SPACE WARS";
  game.actor_count = 4;
  for (int c = 1; c <= candidate_count; ++c) {
    const bool actor = c <= game.actor_count;
    game.candidate_names[c] = (actor ? "Actor " : "Actress ") + std::to_string(c);
    // Index 0 is unused. Age is trait 2, here 3 and so under the 5 that an actress needs for
    // "FINAL REUNION". Trait 7 is 2, under the 5 that the musical needs.
    game.candidate_traits[c] = {0, actor ? male : female, 3, 5, 5, 5, 5, 2, 5};
  }
  game.star_names = {"", "Actor 1", "Actress 5", "Actor 2"};
  // A hired candidate's name is left empty, as the star carries it now. That leaves Actor 3 and
  // Actor 4 as the only actors who can win without being stars.
  game.candidate_names[1].clear();
  game.candidate_names[5].clear();
  game.candidate_names[2].clear();
  const StarSetup stars[] = {star1, star2, star3};
  // The array counts from 0 and the game's tables from 1, hence n - 1.
  for (int n = 1; n <= 3; ++n) {
    game.star_traits[n][1] = stars[n - 1].sex;
    game.star_traits[n][3] = stars[n - 1].talent;
    // Code 5 lets either sex play the role, so only the star's own trait 1 can decide which acting
    // award the star is up for.
    game.role_traits[n][1] = 5;
    game.role_traits[n][3] = stars[n - 1].role_talent;
  }
  // Below 20000, the re-release takings start from a drawn base of 9501 to 29500 instead of a
  // percentage of the gross. The bounds checked over many seeds rest on this value.
  game.total_gross = 10000;
  return game;
}

// Performer files in which every record but one holds a name of this game's cast, so a
// presenter drawn by the rules can only be the one outsider.
void write_performer_files(const GameState& game) {
  // All three stars go into both lists whatever their sex, so a star's name is refused as
  // presenter in either file. With this cast the list has five names: the stars, Actor 3 and Actor
  // 4.
  std::vector<std::string> actor_names = {game.star_names[1], game.star_names[2],
                                          game.star_names[3]};
  for (int c = 1; c <= game.actor_count; ++c) {
    if (!game.candidate_names[c].empty()) {
      actor_names.push_back(game.candidate_names[c]);
    }
  }
  std::vector<std::string> actress_names = {game.star_names[1], game.star_names[2],
                                            game.star_names[3]};
  for (int c = game.actor_count + 1; c <= candidate_count; ++c) {
    if (!game.candidate_names[c].empty()) {
      actress_names.push_back(game.candidate_names[c]);
    }
  }
  std::string actors;
  // 76 actors and 64 actresses are the fewest records with which the files open; one record less
  // ends the program.
  for (int r = 1; r <= 76; ++r) {
    // The remainder repeats the cast names over the file: with five names, record 1 gets index 1
    // and record 5 gets index 0. Record 40 alone holds the outsider.
    const std::string name = r == 40 ? actor_presenter : actor_names[r % actor_names.size()];
    actors += performer_record(name, "13555555");
  }
  std::string actresses;
  for (int r = 1; r <= 64; ++r) {
    const std::string name = r == 30 ? actress_presenter : actress_names[r % actress_names.size()];
    actresses += performer_record(name, "93555555");
  }
  // The names carry no path, so each test makes its ScratchFolder before calling this.
  write_file("ACTOR.DAT", actors);
  write_file("ACTRESS.DAT", actresses);
}

// What the ceremony showed, read from the frames on screen whenever a key was asked for.
struct CeremonyShown {
  std::vector<std::string> presenters;  // row 6, in award order
  std::string actress;                  // row 11 after "Actress is "
  std::string actress_film;             // row 12 after " for "
  std::string actor;
  std::string actor_film;
  std::string picture;  // row 11 from column 6
  // Both re-release rows are read from the console as the run left it, not from a frame kept at a
  // key wait.
  std::string rerelease_row10;
  std::string rerelease_row15;
};

// Only spaces at the end go. Those in front stay, so a presenter still shows the six columns
// before the name. A blank row gives an empty string.
std::string trimmed(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// "<missing>" matches no star, film or candidate, so a label that is absent or misspelt on screen
// fails the comparison instead of passing as an empty name.
std::string after(const std::string& row, const std::string& label) {
  const std::size_t at = row.find(label);
  return at == std::string::npos ? "<missing>" : trimmed(row.substr(at + label.size()));
}

// Walks the frames in the order shown and tells the awards apart by how row 10 begins. The fields
// of an award keep their empty default if its frame never came up, and a later frame of the same
// award overwrites an earlier one.
CeremonyShown ceremony_shown(const console::ScriptedConsole& con) {
  CeremonyShown shown;
  for (const console::Screen& frame : con.presented()) {
    const std::string row10 = frame.row_text(10);
    const bool award_shown = row10.find(" The winner of") == 0 || row10.find(" The award") == 0;
    // A presenter is added once per award frame that carries the key prompt, so entries 0, 1 and 2
    // are the first, second and final award only while each award waits for one key.
    if (award_shown && frame.row_text(24).find("HIT ANY KEY") != std::string::npos) {
      shown.presenters.push_back(trimmed(frame.row_text(6)));
    }
    if (row10.find(" The winner of the Oscar for Best") == 0) {
      shown.actress = after(frame.row_text(11), "  Actress is ");
      shown.actress_film = after(frame.row_text(12), "   for ");
    } else if (row10.find(" The winner of the Academy Award for") == 0) {
      shown.actor = after(frame.row_text(11), "  Best Actor is ");
      shown.actor_film = after(frame.row_text(12), "   for ");
    } else if (row10.find(" The award for Best Picture goes to") == 0) {
      // Columns count from 1 and the string from 0, so position 5 is column 6, where the film's
      // title begins.
      shown.picture = trimmed(frame.row_text(11).substr(5));
    }
  }
  shown.rerelease_row10 = trimmed(con.row_text(10));
  shown.rerelease_row15 = trimmed(con.row_text(15));
  return shown;
}

console::RunOutcome run_awards(console::ScriptedConsole& con, GameState& game) {
  // Six keys cover the invitation, the three awards and the two waits of a re-release. They are
  // typed before the run, and a seventh wait would end it as keys_exhausted, not as returned.
  con.type(std::string(6, ' '));
  return con.run([&] {
    console::set_width(40);
    academy_awards(game);
  });
}

// The award value the screens show: 0.4 an acting award won by a star, 1 best picture,
// anything above 1 counting as 1.3.
float factor_shown(const GameState& game, const CeremonyShown& shown) {
  float factor = 0;
  for (const std::string& winner : {shown.actress, shown.actor}) {
    if (winner == game.star_names[1] || winner == game.star_names[2] ||
        winner == game.star_names[3]) {
      // Added in float, as 0.4f twice is exactly 0.8f. The tests compare this result with the
      // game's factor without a tolerance.
      factor += 0.4f;
    }
  }
  if (shown.picture == game.script_title()) {
    factor += 1;
  }
  return factor > 1 ? 1.3f : factor;
}

TEST(AwardCeremony, OutcomesFollowTheRules) {
  struct Case {
    const char* name;
    // Talent plus role talent, summed over the three stars, is 0 when nobody wins, 20 in the cases
    // with acting awards only, and 200 or 400 when the picture wins. That keeps every case outside
    // the range from 22 to 150, where the draw decides.
    StarSetup star1, star2, star3;
    const char* actress;  // "" for an unhired candidate
    const char* actor;
    bool picture;
    float factor;
  };
  // Talent sums above 35 always win an acting award and 0 never does; a picture score above
  // 150 always wins and 21 or less never does (negative talents keep it down where needed).
  const Case cases[] = {
      {"nobody wins", {male, 0, 0}, {female, 0, 0}, {male, 0, 0}, "", "", false, 0},
      {"a male star never wins best actress",
       {male, 20, 20},
       {female, 0, 0},
       {male, -10, -10},
       "",
       "Actor 1",
       false,
       0.4f},
      {"a female star never wins best actor",
       {male, 0, 0},
       {female, 20, 20},
       {male, -10, -10},
       "Actress 5",
       "",
       false,
       0.4f},
      {"the first qualifying star wins",
       {male, 20, 20},
       {female, -30, -30},
       {male, 20, 20},
       "",
       "Actor 1",
       false,
       0.4f},
      {"star 3 wins when star 1 falls short",
       {male, 0, 0},
       {female, -10, -10},
       {male, 20, 20},
       "",
       "Actor 2",
       false,
       0.4f},
      {"both acting awards",
       {male, 20, 20},
       {female, 20, 20},
       {male, -30, -30},
       "Actress 5",
       "Actor 1",
       false,
       0.8f},
      {"best picture and one acting award",
       {male, 100, 100},
       {female, 0, 0},
       {male, 0, 0},
       "",
       "Actor 1",
       true,
       1.3f},
      {"best picture and both acting awards",
       {male, 100, 100},
       {female, 100, 100},
       {male, 0, 0},
       "Actress 5",
       "Actor 1",
       true,
       1.3f},
  };
  for (const Case& c : cases) {
    // The outcomes are certain by the limits above, so they must hold whichever numbers are drawn.
    // Three seeds show that they don't hang on one lucky sequence.
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      ScratchFolder folder;
      console::ScriptedConsole con;
      GameState game = awards_film(c.star1, c.star2, c.star3);
      write_performer_files(game);
      console::seed_random(seed);
      ASSERT_EQ(run_awards(con, game).kind, console::RunOutcome::Kind::returned) << con.dump();
      const CeremonyShown shown = ceremony_shown(con);
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      if (*c.actress != '\0') {
        EXPECT_EQ(shown.actress, c.actress);
        EXPECT_EQ(shown.actress_film, "SPACE WARS");
      } else {
        EXPECT_EQ(shown.actress.rfind("Actress ", 0), 0u) << shown.actress;
        // Actress 5 was hired as star 2, so her name here would mean that a star won without the
        // talent, or that a hired candidate was still in the draw.
        EXPECT_NE(shown.actress, "Actress 5");
      }
      if (*c.actor != '\0') {
        EXPECT_EQ(shown.actor, c.actor);
        EXPECT_EQ(shown.actor_film, "SPACE WARS");
      } else {
        EXPECT_TRUE(shown.actor == "Actor 3" || shown.actor == "Actor 4") << shown.actor;
      }
      EXPECT_EQ(shown.picture == "SPACE WARS", c.picture) << shown.picture;
      EXPECT_FLOAT_EQ(game.oscar_factor, c.factor);
      // Compared exactly: the caption's names and the stored factor must come from the same
      // outcome, not merely lie close together.
      EXPECT_EQ(game.oscar_factor, factor_shown(game, shown));
    }
  }
}

TEST(AwardCeremony, PresentersAreNeverCandidatesOrStars) {
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    ScratchFolder folder;
    console::ScriptedConsole con;
    GameState game = awards_film({male, 5, 5}, {female, 5, 5}, {male, 5, 5});
    write_performer_files(game);
    console::seed_random(seed);
    ASSERT_EQ(run_awards(con, game).kind, console::RunOutcome::Kind::returned) << con.dump();
    const CeremonyShown shown = ceremony_shown(con);
    // An assertion that stops the test, since the three entries are indexed right after it.
    ASSERT_EQ(shown.presenters.size(), 3u) << con.dump();
    // Row 6 holds the name from column 7.
    EXPECT_EQ(shown.presenters[0], std::string(6, ' ') + actor_presenter);
    EXPECT_EQ(shown.presenters[1], std::string(6, ' ') + actress_presenter);
    // The first award takes its presenter from the actors and the second from the actresses. The
    // final one may come from either file, so both outsiders are accepted.
    EXPECT_TRUE(shown.presenters[2] == std::string(6, ' ') + actor_presenter ||
                shown.presenters[2] == std::string(6, ' ') + actress_presenter);
  }
}

TEST(AwardCeremony, CandidateWinnersAreCreditedWithAllowedFilms) {
  // Films are gathered over all 40 seeds because a single ceremony shows one film per award. The
  // checks after the loop then speak about the whole range of draws.
  std::set<std::string> actress_films;
  std::set<std::string> actor_films;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    ScratchFolder folder;
    console::ScriptedConsole con;
    GameState game = awards_film({male, 0, 0}, {female, 0, 0}, {male, 0, 0});
    write_performer_files(game);
    console::seed_random(seed);
    ASSERT_EQ(run_awards(con, game).kind, console::RunOutcome::Kind::returned) << con.dump();
    const CeremonyShown shown = ceremony_shown(con);
    actress_films.insert(shown.actress_film);
    actor_films.insert(shown.actor_film);
    EXPECT_NE(shown.picture, "SPACE WARS");
    EXPECT_NE(shown.picture, "SLASHER NIGHTS");
    EXPECT_NE(shown.picture, "BONKERS!");
  }
  // The musical is on this list but not among the picture checks above: it is refused to these
  // winners for their trait 7 of 2, and best picture has no winner's traits to look at.
  for (const char* never : {"SPACE WARS", "SLASHER NIGHTS", "BONKERS!", "I'VE GOT MUSIC"}) {
    EXPECT_EQ(actress_films.count(never), 0u) << never;
    EXPECT_EQ(actor_films.count(never), 0u) << never;
  }
  EXPECT_EQ(actress_films.count("FINAL REUNION"), 0u) << "the actresses are all under age 5";
  // This one must turn up, not just be permitted. The actors are as young as the actresses, so
  // seeing the title proves that age doesn't bar them. Fixed seeds make the result repeatable.
  EXPECT_EQ(actor_films.count("FINAL REUNION"), 1u) << "the age rule is the actresses' only";
}

TEST(AwardCeremony, ScreensAgreeWithTheFactorAndTheReRelease) {
  std::set<float> factors_seen;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    ScratchFolder folder;
    console::ScriptedConsole con;
    // Each star counts 9 + 9 = 18 and the three together 54, both inside the ranges where the draw
    // decides. Every award can therefore be won or lost from seed to seed.
    GameState game = awards_film({male, 9, 9}, {female, 9, 9}, {male, 9, 9});
    write_performer_files(game);
    console::seed_random(seed);
    ASSERT_EQ(run_awards(con, game).kind, console::RunOutcome::Kind::returned) << con.dump();
    const CeremonyShown shown = ceremony_shown(con);
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(game.oscar_factor, factor_shown(game, shown));
    factors_seen.insert(game.oscar_factor);
    if (game.oscar_factor == 0) {
      EXPECT_EQ(shown.rerelease_row15, "Your movie will not be re-released.");
      EXPECT_EQ(game.total_gross, 10000);
      EXPECT_EQ(game.rerelease_gross, 0);
    } else {
      // A gross of 10000 takes between floor(f * 9501) and floor(f * 29500 + 499).
      EXPECT_GE(game.rerelease_gross, console::floor(game.oscar_factor * 9501));
      // The top is the highest base, 29500, times the factor, plus an extra of at most 499 that
      // the factor doesn't touch. For 0.4 that is 11800 + 499 = 12299, and the lowest takings are
      // floor(3800.4) = 3800.
      EXPECT_LE(game.rerelease_gross, console::floor(game.oscar_factor * 29500 + 499));
      EXPECT_EQ(game.total_gross, 10000 + game.rerelease_gross);
      EXPECT_EQ(shown.rerelease_row10,
                "The re-release grosses $" + money_digits(game.rerelease_gross) + ",000");
    }
  }
  // Every value the awards can be worth turned up, best picture alone (1) among them.
  EXPECT_EQ(factors_seen, (std::set<float>{0, 0.4f, 0.8f, 1, 1.3f}));
}

TEST(AwardCeremony, InvitationFrame) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  GameState game = awards_film({male, 0, 0}, {female, 0, 0}, {male, 0, 0});
  write_performer_files(game);
  // No key is typed, so the run stops at the first wait and leaves the invitation on the screen to
  // be read.
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 academy_awards(game);
               })
                .kind,
            console::RunOutcome::Kind::keys_exhausted);
  const std::string edge = "+-------------------------------------+";
  EXPECT_EQ(con.text_at(1, 1, 39), edge);
  EXPECT_EQ(con.text_at(22, 1, 39), edge);
  for (int row = 2; row <= 21; ++row) {
    EXPECT_EQ(con.text_at(row, 1, 1), "!") << row;
    EXPECT_EQ(con.text_at(row, 39, 1), "!") << row;
  }
  const struct {
    int row;
    int col;
    std::string text;
  } lines[] = {
      {4, 3, "*  I  n  v  i  t  a  t  i  o  n   *"}, {7, 4, "= = = = = = = = = = = = = = = = ="},
      {11, 5, "The Academy of Motion Pictures"},     {13, 6, "Arts and Sciences cordially"},
      {15, 4, "invites you to attend its annual"},   {17, 8, "Academy Awards ceremony."},
  };
  for (const auto& line : lines) {
    EXPECT_EQ(con.text_at(line.row, line.col, static_cast<int>(line.text.size())), line.text);
    // The blank just before each text shows that it starts in that column and isn't the tail of
    // something longer.
    EXPECT_EQ(con.text_at(line.row, line.col - 1, 1), " ") << "row " << line.row;
  }
  EXPECT_EQ(con.row_text(24), " PRESS A KEY TO ATTEND" + std::string(18, ' '));
  // The last column is past the prompt's text, so this shows the background colour reaching the
  // end of the row.
  EXPECT_EQ(con.cell(24, 40).bg, 4);
  EXPECT_EQ(con.cell(4, 3).fg, 14);
}

// The first frame shown while a key was awaited whose row 10 begins with the text.
const console::Screen* frame_with_row10(const console::ScriptedConsole& con,
                                        const std::string& start) {
  for (const console::Screen& frame : con.presented()) {
    if (frame.row_text(10).rfind(start, 0) == 0) {
      return &frame;
    }
  }
  // No such frame gives null, so callers assert on the result before they read from it.
  return nullptr;
}

// Fills a text out to the 40 columns of a whole row, so a comparison also proves the rest of the
// row blank. The text may not be longer than 40: the subtraction is unsigned and would wrap round.
std::string padded(const std::string& text) {
  return text + std::string(40 - text.size(), ' ');
}

TEST(AwardCeremony, ScreensAtTheirRowsAndColours) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  // The actress star always wins, no actor does, and the film takes best picture.
  GameState game = awards_film({male, 0, 0}, {female, 100, 100}, {male, 0, 0});
  write_performer_files(game);
  console::seed_random(5);
  ASSERT_EQ(run_awards(con, game).kind, console::RunOutcome::Kind::returned) << con.dump();

  const console::Screen* actress = frame_with_row10(con, " The winner of the Oscar for Best");
  ASSERT_NE(actress, nullptr) << con.dump();
  EXPECT_EQ(actress->row_text(2), padded("    Welcome to the annual Academy"));
  EXPECT_EQ(actress->row_text(3), padded("         Awards presentation."));
  EXPECT_EQ(actress->row_text(5), padded("   Here to present the first award is "));
  EXPECT_EQ(actress->row_text(6), padded(std::string(6, ' ') + actor_presenter));
  EXPECT_EQ(actress->row_text(11), padded("  Actress is Actress 5"));
  EXPECT_EQ(actress->row_text(12), padded("   for SPACE WARS"));
  EXPECT_EQ(actress->row_text(24), padded(" HIT ANY KEY TO CONTINUE"));
  EXPECT_EQ(actress->cell(2, 5).fg, 0);
  EXPECT_EQ(actress->cell(11, 1).fg, 0);
  // "  Actress is " takes 13 columns, so the name starts in column 14. In the same way "   for "
  // takes 7 and the film starts in column 8.
  EXPECT_EQ(actress->cell(11, 14).fg, 1) << "the winner in blue";
  EXPECT_EQ(actress->cell(12, 4).fg, 0) << "\" for \" in black";
  EXPECT_EQ(actress->cell(12, 8).fg, 4) << "the film in red";
  EXPECT_EQ(actress->cell(24, 2).fg, 0);
  for (const auto& [row, col] : {std::pair{1, 1}, {11, 14}, {12, 8}, {20, 40}, {25, 1}}) {
    EXPECT_EQ(actress->cell(row, col).bg, 7) << row << "," << col;
  }

  const console::Screen* actor = frame_with_row10(con, " The winner of the Academy Award for");
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->row_text(2), padded("")) << "a screen of its own";
  EXPECT_EQ(actor->row_text(5), padded("   Here to award the next Oscar is"));
  EXPECT_EQ(actor->row_text(6), padded(std::string(6, ' ') + actress_presenter));
  // Only the first 22 characters are compared, as the digit that follows is 3 or 4 by the draw.
  // The actor's film is drawn too, so just its label is checked below.
  EXPECT_EQ(actor->row_text(11).substr(0, 22), "  Best Actor is Actor ");
  EXPECT_EQ(actor->cell(11, 17).fg, 1);
  EXPECT_EQ(actor->row_text(12).substr(0, 7), "   for ");
  EXPECT_EQ(actor->cell(12, 8).fg, 4);

  const console::Screen* picture = frame_with_row10(con, " The award for Best Picture goes to");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->row_text(2), padded(""));
  EXPECT_EQ(picture->row_text(5), padded("   Here to award the final Oscar is"));
  EXPECT_EQ(picture->row_text(11), padded("     SPACE WARS"));
  EXPECT_EQ(picture->cell(11, 6).fg, 4);
  EXPECT_EQ(picture->cell(24, 2).fg, 0) << "black again for the prompt";

  // Two waits on the re-release screen: after its announcement and after the takings.
  std::vector<const console::Screen*> rerelease;
  // Both frames carry the same heading on row 5, so that row finds them, and the order of the
  // frames tells the announcement from the takings.
  for (const console::Screen& frame : con.presented()) {
    if (frame.row_text(5) == padded("Because of the Oscars, your movie")) {
      rerelease.push_back(&frame);
    }
  }
  ASSERT_EQ(rerelease.size(), 2u) << con.dump();
  EXPECT_EQ(rerelease[0]->row_text(6), padded("will be re-released."));
  // The takings row is still blank at the first wait; the figure appears only after that key.
  EXPECT_EQ(rerelease[0]->row_text(10), padded(""));
  EXPECT_EQ(rerelease[0]->row_text(24), padded(" HIT ANY KEY TO CONTINUE"));
  EXPECT_EQ(rerelease[1]->row_text(10),
            padded("The re-release grosses $" + money_digits(game.rerelease_gross) + ",000"));
  EXPECT_EQ(rerelease[1]->cell(10, 1).fg, 6);
  EXPECT_EQ(rerelease[1]->cell(10, 1).bg, 0);
  EXPECT_FLOAT_EQ(game.oscar_factor, 1.3f);
}

TEST(CreditedFilm, RefusedTitles) {
  GameState game = awards_film({male, 0, 0}, {female, 0, 0}, {male, 0, 0});
  game.script_lines[1] = "QUEST FOR HONOR";  // title 8
  // The braces set every other trait to 0, so a verdict can rest only on sex, age and trait 7.
  auto winner = [](std::int16_t sex, std::int16_t age, std::int16_t trait7) {
    WinnerTraits traits{};
    traits[1] = sex;
    traits[2] = age;
    traits[7] = trait7;
    return traits;
  };
  struct Case {
    int f;
    WinnerTraits traits;
    bool allowed;
  };
  // Titles 2 and 7 are refused to anyone. Title 9 wants a trait 7 of at least 5, so 4 fails and 5
  // passes. Title 6 wants an age of at least 5, but only from an actress: an actor aged 0 may have
  // it.
  const Case cases[] = {
      {8, winner(1, 5, 5), false},  // the player's own film
      {2, winner(1, 5, 5), false}, {7, winner(9, 5, 5), false}, {9, winner(1, 5, 4), false},
      {9, winner(9, 5, 5), true},  {6, winner(9, 4, 5), false}, {6, winner(9, 5, 5), true},
      {6, winner(1, 0, 0), true},  {1, winner(9, 0, 0), true},  {12, winner(1, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(film_allowed(game, c.f, c.traits), c.allowed) << "title " << c.f;
  }
  // For best picture only the player's film and the two never-credited titles are refused.
  for (int f = 1; f <= script_count; ++f) {
    EXPECT_EQ(picture_film_allowed(game, f), f != 8 && f != 2 && f != 7) << "title " << f;
  }
}

TEST(WinningStar, FirstQualifyingStarOfTheRightSex) {
  GameState game = awards_film({male, 9, 9}, {female, 9, 9}, {male, 9, 9});
  // Talent 9 in a role asking 9 wins when the threshold is 6 to 17.
  EXPECT_EQ(winning_star(game, 1, 17), 1);
  // The sum must be above the threshold: 9 + 9 = 18 beats 17 but not 18, and 0 means that no star
  // won. Star 3 has the same sum, so star 1 winning at 17 shows that the lower number goes first.
  EXPECT_EQ(winning_star(game, 1, 18), 0);
  EXPECT_EQ(winning_star(game, 9, 6), 2);
  game.star_traits[1][3] = 0;
  // Star 1 now counts 0 + 9 = 9, which is not above 10, so the search moves on. It passes over
  // star 2 for her sex and ends at star 3 with 18.
  EXPECT_EQ(winning_star(game, 1, 10), 3);
}

TEST(ReRelease, OscarFactorCap) {
  EXPECT_FLOAT_EQ(capped_oscar_factor(0.4f), 0.4f);
  EXPECT_FLOAT_EQ(capped_oscar_factor(0.4f + 0.4f), 0.8f);
  // Exactly 1 is left alone; only a sum above 1 becomes 1.3. Best picture by itself is thus worth
  // less than with an acting award.
  EXPECT_EQ(capped_oscar_factor(1), 1);
  EXPECT_EQ(capped_oscar_factor(0.4f + 1), 1.3f);
  EXPECT_EQ(capped_oscar_factor(0.4f + 0.4f + 1), 1.3f);
}

TEST(ReRelease, TakingsBands) {
  struct Case {
    float total_gross;
    float draw;
    float factor;
  };
  // Stands for the highest draw, just under 1. It reaches the last step of each band without going
  // over: floor(0.99999 * 20000) is 19999, and adding 9501 gives 29500.
  const float top = 0.99999f;
  // Under 20000 the gross itself doesn't matter, so 10000 and 19999 both give 9501. From 20000 to
  // 80000 the share is 20 to 39 percent, and above that 15 to 20 percent, so 80001 at draw 0 gives
  // 12000.15.
  const Case cases[] = {
      {10000, 0, 9501},      {10000, top, 29500},  {19999, 0, 9501},
      {20000, 0, 4000},      {20000, top, 7800},   // exactly 20000: 20 % to 39 %
      {80000, 0, 16000},     {80000, top, 31200},  // exactly 80000: 20 % to 39 %
      {80001, 0, 12000.15f}, {100000, top, 20000},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(takings_factor(c.total_gross, c.draw), c.factor)
        << c.total_gross << " draw " << c.draw;
  }
  EXPECT_EQ(rerelease_takings(0.4f, 10000, 0, 0), 3800);
  // 0.4 * 29500 = 11800, plus floor(0.99999 * 500) = 499. The result is whole, as the fraction is
  // dropped at the end.
  EXPECT_EQ(rerelease_takings(0.4f, 10000, top, top), 12299);
  EXPECT_EQ(rerelease_takings(1.3f, 50000, 0, 0), 13000);
}

// The base comes from the first draw and the band's share from the second: with the two draws
// apart, each takings figure tells them apart.
TEST(ReRelease, BaseAndBandEachFromTheirOwnDraw) {
  struct Case {
    float oscar_factor;
    float total_gross;
    // Scaled to a whole number from 0 to 499 and added after the factor is applied: in the third
    // case 499 is added in full, not 0.8 of it.
    float base_draw;
    // Picks the step inside the band that the gross falls in. Swapping it with the other draw
    // would change every figure in the table.
    float band_draw;
    float takings;  // worked by hand
  };
  const Case cases[] = {
      // floor(0.4 * (floor(0.5 * 20000) + 9501) + floor(0 * 500)) = floor(7800.4)
      {0.4f, 10000, 0, 0.5f, 7800},
      // floor(1 * (floor(0 * 20) + 20) * 50000 / 100 + floor(0.5 * 500)) = 10000 + 250
      {1, 50000, 0.5f, 0, 10250},
      // floor(0.8 * (floor(0 * 6) + 15) * 100000 / 100 + floor(0.999 * 500)) = 12000 + 499
      {0.8f, 100000, 0.999f, 0, 12499},
      // floor(0.4 * (floor(0.999 * 6) + 15) * 100000 / 100 + 0) = floor(0.4 * 20000)
      {0.4f, 100000, 0, 0.999f, 8000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rerelease_takings(c.oscar_factor, c.total_gross, c.base_draw, c.band_draw), c.takings)
        << "factor " << c.oscar_factor << ", gross " << c.total_gross << ", draws " << c.base_draw
        << " and " << c.band_draw;
  }
}

}  // namespace
}  // namespace game
