// The sneak preview and the reviews: the layout of the stars' names, the rating, the critics'
// rows and what their verdicts do to publicity.
#include "game/preview_reviews.h"

#include <gtest/gtest.h>

#include "console/scripted/scripted_console.h"
#include "game/driver.h"
#include "game/phases.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;

// A new game with just the title and the three stars filled in, which is what the preview and
// review screens are tested with. Slot 0 of the names is a filler, so stars are numbered from 1.
// Publicity stays at the 3 that a new game starts with.
game::GameState film(const std::string& title, const std::string& first, const std::string& second,
                     const std::string& third) {
  game::GameState game;
  game::start_new_game(game, 0);
  game.script_lines[1] = title;
  game.star_names = {"", first, second, third};
  return game;
}

const std::string full_a = "Bartholomew Quenstock";  // 21 characters, the whole field
const std::string full_b = "Evangeline Thornquist";

// The expected places are those of two swaps made in order. Start with the first star alone, the
// second left and the third right. If the second name is full, it trades with the one standing
// alone; if the third is full, it then trades with whoever stands alone. With both full, the
// second moves to alone and then on to the right, and the first ends up left. A full first name
// needs no swap.
TEST(PreviewNameLayout, AFullFieldNameStandsAloneOnRow13) {
  const struct {
    const char* description;
    std::string first, second, third;
    std::string alone, left, right;
  } cases[] = {
      {"no full name", "Kip Hollowell", "Lulu  Marchbank", "Fern Whitlock", "Kip Hollowell",
       "Lulu  Marchbank", "Fern Whitlock"},
      {"second full", "Kip Rue", full_a, "Fern W", full_a, "Kip Rue", "Fern W"},
      {"third full", "Kip Rue", "Fern W", full_a, full_a, "Fern W", "Kip Rue"},
      {"both full", "Kip Rue", full_a, full_b, full_b, "Kip Rue", full_a},
      {"first full", full_a, "Fern W", "Kip Rue", full_a, "Fern W", "Kip Rue"},
      {"all full", full_a, full_b, "Wilhelmina Brackensey", "Wilhelmina Brackensey", full_a,
       full_b},
  };
  for (const auto& c : cases) {
    // The list passed has an empty slot 0, the same numbering as star_names.
    const game::PreviewNames names = game::preview_name_layout({"", c.first, c.second, c.third});
    EXPECT_EQ(names.alone, c.alone) << c.description;
    EXPECT_EQ(names.left, c.left) << c.description;
    EXPECT_EQ(names.right, c.right) << c.description;
  }
}

TEST(SneakPreview, ScreenWithASevenTwentyOneAndSixCharacterCast) {
  ScriptedConsole con;
  game::GameState game = film("SPACE WARS", "Kip Rue", full_a, "Fern W");
  // Escape serves as the "any key" here; other tests use a space, a letter or return.
  con.type("\x1b");
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 // A colour other than the preview's own is set first, so the colour checks below
                 // cannot pass on a leftover setting.
                 console::set_colour(15, 0);
                 game::show_sneak_preview(game);
               })
                .kind,
            RunOutcome::Kind::returned);
  EXPECT_EQ(con.text_at(3, 7, 26), "Major Studio Sneak Preview");
  EXPECT_EQ(con.cell(3, 7).fg, 6);
  EXPECT_EQ(con.text_at(5, 19, 2), "of");
  // The title in reverse colours from column 20 - floor(10 / 2).
  EXPECT_EQ(con.text_at(8, 14, 12), " SPACE WARS ");
  // The reversed colours begin with the first letter in column 15; column 14 keeps its background
  // of 0, so the bar does not spill over to the left.
  EXPECT_EQ(con.cell(8, 15).fg, 0);
  EXPECT_EQ(con.cell(8, 15).bg, 6);
  EXPECT_EQ(con.cell(8, 14).bg, 0);
  EXPECT_EQ(con.text_at(11, 16, 8), "starring");
  // The name is 21 characters, so it starts at column 20 - floor(21 / 2) = 10. Reading from column
  // 9 also takes in a blank on either side, proving that nothing else touches the name.
  EXPECT_EQ(con.text_at(13, 9, 23), " " + full_a + " ");
  // The pair is 7 + 3 + 6 = 16 characters, starting at column 20 - 8 = 12, again read with a blank
  // at both ends.
  EXPECT_EQ(con.text_at(15, 11, 18), " Kip Rue & Fern W ");
  const std::string rating = con.text_at(18, 30, 10);
  // No seed is set here, so any of the three ratings may come up. They are compared at ten
  // columns, padding included, which keeps "PG" apart from "PG13".
  EXPECT_TRUE(rating == "Rated PG  " || rating == "Rated PG13" || rating == "Rated R   ") << rating;
  EXPECT_EQ(con.text_at(24, 1, 24), " HIT ANY KEY TO CONTINUE");
  EXPECT_EQ(con.cell(24, 2).fg, 6);
  EXPECT_EQ(game.publicity, 3);  // the rating changes nothing
}

// With the second and third names full, the third takes row 13 and the other two share row 15. At
// 31 characters the pair still fits in the row.
TEST(SneakPreview, TwoFullNamesOnRow15StartAtColumn1AndWrap) {
  ScriptedConsole con;
  game::GameState game = film("BONKERS!", "Kip Rue", full_a, full_b);
  con.type(" ");
  con.run([&] {
    console::set_width(40);
    game::show_sneak_preview(game);
  });
  EXPECT_EQ(con.text_at(13, 10, 21), full_b);
  // 7 + 3 + 21 is 31 characters: column 20 - 15 = 5.
  EXPECT_EQ(con.text_at(15, 5, 31), "Kip Rue & " + full_a);
  EXPECT_EQ(con.text_at(8, 16, 8), "BONKERS!");
}

// Centring would give 20 - floor(45 / 2) = -2, which is off the screen, so the start is held at
// column 1. The first 40 characters fill row 15 and the last five, "quist", run on to row 16.
TEST(SneakPreview, APairLongerThanTheRowStartsAtColumn1) {
  ScriptedConsole con;
  game::GameState game = film("BONKERS!", full_a, full_b, "Wilhelmina Brackensey");
  con.type(" ");
  con.run([&] {
    console::set_width(40);
    game::show_sneak_preview(game);
  });
  EXPECT_EQ(con.text_at(13, 10, 21), "Wilhelmina Brackensey");
  const std::string pair = full_a + " & " + full_b;  // 45 characters
  EXPECT_EQ(con.row_text(15), pair.substr(0, 40));
  EXPECT_EQ(con.text_at(16, 1, 6), pair.substr(40) + " ");
}

TEST(SneakPreview, RatingsComeInAllThreeKinds) {
  // Collects the rating of each seed's film. Comparing whole sets works both ways: a rating that
  // is not drawn in 30 films fails, and so does a fourth text.
  std::set<std::string> ratings;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    ScriptedConsole con;
    game::GameState game = film("BONKERS!", "A", "B", "C");
    con.type("x");
    con.run([&] {
      console::seed_random(seed);
      console::set_width(40);
      game::show_sneak_preview(game);
    });
    ratings.insert(con.text_at(18, 30, 10));
  }
  EXPECT_EQ(ratings, (std::set<std::string>{"Rated PG  ", "Rated PG13", "Rated R   "}));
}

// Covers the ten possible draws. The bands are 2, 3, 3 and 2 draws wide, and their changes add up
// to -6 - 3 + 3 + 4 = -2 over the ten, so reviews lean slightly against the film.
TEST(Verdict, DrawsMapToTextsAndPublicityChanges) {
  const struct {
    int r;
    const char* text;
    float change;
  } cases[] = {
      {1, "HATED IT!", -3},       {2, "HATED IT!", -3},       {3, "DIDN'T LIKE IT.", -1},
      {4, "DIDN'T LIKE IT.", -1}, {5, "DIDN'T LIKE IT.", -1}, {6, "LIKED IT.", 1},
      {7, "LIKED IT.", 1},        {8, "LIKED IT.", 1},        {9, "LOVED IT!", 2},
      {10, "LOVED IT!", 2},
  };
  for (const auto& c : cases) {
    const game::Verdict verdict = game::verdict_for_draw(c.r);
    EXPECT_STREQ(verdict.text, c.text) << c.r;
    EXPECT_EQ(verdict.publicity_change, c.change) << c.r;
  }
}

// Works the publicity out again from the screen alone: starting at 5, it adds the change for each
// verdict it reads and compares the sum with the game. A verdict shown but not counted, or counted
// with another value, fails.
TEST(Reviews, NineSourcesOnOddRowsAndPublicityMovesByTheirVerdicts) {
  const char* sources[] = {
      "THE NY TIMES ", "ENTERTAINMENT TONIGHT ", "MILO FENTRA ", "OTTO BRASKE ", "SNEAK PREVIEWS ",
      "ZED VORN ",     "TIME MAGAZINE ",         "NEWSWEEK ",    "LA TIMES "};
  const struct {
    const char* text;
    float change;
  } verdicts[] = {{"LOVED IT!", 2}, {"LIKED IT.", 1}, {"DIDN'T LIKE IT.", -1}, {"HATED IT!", -3}};
  std::set<std::string> verdicts_seen;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    ScriptedConsole con;
    game::GameState game = film("BONKERS!", "A", "B", "C");
    game.publicity = 5;  // as a production event may have left it
    con.type("\r");
    ASSERT_EQ(con.run([&] {
                   console::seed_random(seed);
                   console::set_width(40);
                   game::show_reviews(game);
                 })
                  .kind,
              RunOutcome::Kind::returned);
    EXPECT_EQ(con.text_at(1, 1, 22), "THE REVIEWS ARE IN... ");
    EXPECT_EQ(con.cell(1, 1).fg, 9);
    float expected = 5;
    for (int i = 0; i < 9; ++i) {
      // The sources stand on rows 3, 5 and so on to 19.
      const int row = 3 + 2 * i;
      const std::string source = sources[i];
      EXPECT_EQ(con.text_at(row, 1, static_cast<int>(source.size())), source);
      // The verdict follows its source directly, the source's trailing space being the gap. "ZED
      // VORN " is 9 characters, so its verdict is read from column 10 for the remaining 31.
      const std::string verdict = con.text_at(row, static_cast<int>(source.size()) + 1,
                                              40 - static_cast<int>(source.size()));
      bool known = false;
      for (const auto& v : verdicts) {
        // No verdict text begins with another, so a row matches one entry at most and is added
        // once.
        if (verdict.rfind(v.text, 0) == 0) {
          expected += v.change;
          known = true;
          verdicts_seen.insert(v.text);
        }
      }
      EXPECT_TRUE(known) << verdict;
      EXPECT_EQ(con.row_text(row + 1), std::string(40, ' ')) << row + 1;
    }
    EXPECT_EQ(game.publicity, expected) << con.dump();
    EXPECT_EQ(con.text_at(23, 1, 34), " HIT ANY KEY TO RELEASE THE MOVIE ");
  }
  // The 20 films give 180 verdicts, and all four kinds have to turn up among them.
  EXPECT_EQ(verdicts_seen.size(), 4u);
}

TEST(Reviews, PublicityMayEndBelowZero) {
  // Over many films the verdicts reach both sides of zero; nothing bounds them here.
  float lowest = 100;
  // The two extremes start far outside the reachable range, so the first film replaces both.
  float highest = -100;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    ScriptedConsole con;
    game::GameState game = film("BONKERS!", "A", "B", "C");
    con.type("q");
    con.run([&] {
      console::seed_random(seed);
      game::show_reviews(game);
    });
    lowest = std::min(lowest, game.publicity);
    highest = std::max(highest, game.publicity);
    // From 3, nine verdicts of -3 give -24 and nine of +2 give 21; no film can land outside these.
    EXPECT_GE(game.publicity, 3 - 27);
    EXPECT_LE(game.publicity, 3 + 18);
  }
  EXPECT_LT(lowest, 0);
  EXPECT_GT(highest, 3);
}

// No key is typed, so the run can end only by running out of keys at the closing prompt.
TEST(Reviews, TheScreenWaitsForAKey) {
  ScriptedConsole con;
  game::GameState game = film("BONKERS!", "A", "B", "C");
  EXPECT_EQ(con.run([&] { game::show_reviews(game); }).kind, RunOutcome::Kind::keys_exhausted);
}

}  // namespace
