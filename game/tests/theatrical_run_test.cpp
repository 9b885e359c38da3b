// The theatrical run: the opening arithmetic on its worked cases, one week's takings, and whole
// runs on the scripted console, whose screens must add up to what the phase stored.
#include "game/theatrical_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "game/phases.h"

namespace game {
namespace {

// Every role asks for the same level in traits 3-8 and every star has another.
GameState film_with(float requirement, float star_level) {
  GameState game;
  game.script_lines[1] = "SPACE WARS";
  // Roles, stars and traits are counted from 1, so the blank name at index 0 only keeps the
  // numbering in step.
  game.star_names = {"", "Ada Quill", "Bram Tolliver", "Cleo Marsh"};
  for (int role = 1; role <= 3; ++role) {
    // Trait 1 gets fixed values instead of the two parameters. The casting fit leaves traits 1 and
    // 2 out, so these mismatches must not move any worked figure below.
    game.role_traits[role][1] = 5;
    game.star_traits[role][1] = role == 2 ? 9 : 1;
    for (int trait = 2; trait <= trait_count; ++trait) {
      game.role_traits[role][trait] = requirement;
      game.star_traits[role][trait] = star_level;
    }
  }
  // These two values give the bonuses of the worked opening, 320 for publicity and 80 for budget.
  // Tests that want a different opening overwrite them after the call, so changing them here
  // changes the expected sums.
  game.publicity = 3;
  game.effective_budget = 8000;
  return game;
}

// The appeal is a running sum: each role adds its traits 3 and 4, then the whole is multiplied by
// 1.1 and floored. With 5 everywhere: 10 becomes 11, 21 becomes 23, and 33 becomes 36. Flooring
// after each role matters, and since every result is a whole number the floats can be compared
// exactly.
TEST(ScriptAppeal, CompoundsEachRoleByElevenTenths) {
  struct Case {
    float talent_and_popularity;
    float appeal;
  };
  for (const Case c : {Case{5, 36}, Case{9, 63}, Case{0, 0}, Case{1, 6}}) {
    EXPECT_EQ(script_appeal(film_with(c.talent_and_popularity, 9)), c.appeal)
        << "requirements " << c.talent_and_popularity;
  }
  // Role 1 is multiplied three times, role 3 once: floor(floor(floor(18*1.1)*1.1)*1.1) = 22.
  GameState only_role_one = film_with(0, 9);
  only_role_one.role_traits[1][3] = 9;
  only_role_one.role_traits[1][4] = 9;
  EXPECT_EQ(script_appeal(only_role_one), 22);
  // The mirror case shows that the order of the roles counts: the same 18 points entering last are
  // multiplied once, 19.8 floored to 19, against 22 when they enter first.
  GameState only_role_three = film_with(0, 9);
  only_role_three.role_traits[3][3] = 9;
  only_role_three.role_traits[3][4] = 9;
  EXPECT_EQ(script_appeal(only_role_three), 19);
}

// The parts are checked before the total, so a failure shows which one moved. The total is 38
// times the sum of appeal and casting fit, plus both bonuses: 36 * 38 + 320 + 80 = 1768.
TEST(OpeningPotential, WorkedOpening) {
  const GameState game = film_with(5, 5);
  EXPECT_EQ(script_appeal(game), 36);
  EXPECT_EQ(casting_fit(game), 0);
  EXPECT_EQ(publicity_bonus(game.publicity), 320);
  EXPECT_EQ(budget_bonus(game.effective_budget), 80);
  EXPECT_EQ(opening_potential(game), 1768);
}

TEST(CastingFit, CountsOnlyShortfallsInTraitsThreeToEight) {
  GameState game = film_with(7, 9);
  EXPECT_EQ(casting_fit(game), 0) << "stars above every requirement earn nothing";
  // Kept as the baseline, so that the checks after the miscasting measure the effect of one
  // changed trait alone.
  const float well_cast = opening_potential(game);

  game.star_traits[2][3] = 4;  // talent 4 where 7 is asked
  EXPECT_EQ(casting_fit(game), -3);
  // Each missing point costs 38 in the potential, so 3 points cost 114. The opening gross counts
  // the potential eightfold, which makes 912 on the next line; both calls pass the same random
  // value, so the draw cancels out.
  EXPECT_EQ(well_cast - opening_potential(game), 114);
  EXPECT_EQ(opening_gross(well_cast, 0.5f) - opening_gross(opening_potential(game), 0.5f), 912);

  GameState sex_and_age = film_with(7, 9);
  sex_and_age.star_traits[1][1] = 0;
  sex_and_age.star_traits[1][2] = 0;
  EXPECT_EQ(casting_fit(sex_and_age), 0) << "traits 1 and 2 take no part";

  // One point short in each of the six counted traits of a single star gives -6: shortfalls add
  // up, and the surplus of the other two stars does not offset them.
  GameState every_skill = film_with(7, 9);
  for (int trait = 3; trait <= trait_count; ++trait) {
    every_skill.star_traits[3][trait] = 6;
  }
  EXPECT_EQ(casting_fit(every_skill), -6);
}

// Publicity gives 50 plus 90 per point, so 3 gives 320 and -1 gives 50 - 90 = -40. The budget
// gives one point per full hundred, rounded down: 12999 gives 129 and 99 gives nothing.
TEST(OpeningBonuses, PublicityAndBudget) {
  EXPECT_EQ(publicity_bonus(-1), -40);
  EXPECT_EQ(publicity_bonus(0), 50);
  EXPECT_EQ(publicity_bonus(3), 320);
  EXPECT_EQ(budget_bonus(12999), 129);
  EXPECT_EQ(budget_bonus(99), 0);
  EXPECT_EQ(budget_bonus(30000), 300);
}

TEST(WeeklyTakings, WorkedWeekOne) {
  // An opening draw of 500 comes from random() values in [499/950, 500/950).
  const float before_week_one = opening_gross(1500, 499.5f / 950);
  EXPECT_EQ(before_week_one, 8000);
  // The weekly draw comes off first and the percentage drop is taken from what is left: (8000 -
  // 100) * 0.93 = 7347. The other order would give 7340.
  const float week_one = next_weekly_gross(before_week_one, 100, weekly_drop_rate(2));
  EXPECT_EQ(week_one, 7347);
  EXPECT_EQ(money_digits(week_one), "7,347");
}

TEST(WeeklyTakings, DropRatesAndTheFloorOf200) {
  // After the draw of 100 an even 10000 is left, so the results show the rates directly: profile 1
  // loses 2 percent and profile 3 loses 15 percent.
  EXPECT_EQ(next_weekly_gross(10100, 100, weekly_drop_rate(1)), 9800);
  EXPECT_EQ(next_weekly_gross(10100, 100, weekly_drop_rate(3)), 8500);
  EXPECT_EQ(next_weekly_gross(300, 100, weekly_drop_rate(1)), 200) << "exactly 200 stays";
  EXPECT_EQ(next_weekly_gross(250, 100, weekly_drop_rate(1)), 200);
  // The largest weekly draw on a gross that is already negative: the floor also lifts results far
  // below zero, so no week can show a loss.
  EXPECT_EQ(next_weekly_gross(-5000, 1299, weekly_drop_rate(3)), 200);
}

// The percentage taken off is floored: each case has a fraction of a half or more, which a
// rounding would carry up and take a thousand dollars more.
TEST(WeeklyTakings, ThePercentageDropIsFloored) {
  struct Case {
    float weekly_gross;
    float taken_off;
    int run_profile;
    float week;  // worked by hand
  };
  const Case cases[] = {
      {9950, 100, 2, 9161},  // 9850 - floor(689.5)
      {1010, 100, 3, 774},   // 910 - floor(136.5)
      {1135, 100, 1, 1015},  // 1035 - floor(20.7)
      {1300, 100, 2, 1116},  // 1200 - floor(84.0): nothing to round
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_weekly_gross(c.weekly_gross, c.taken_off, weekly_drop_rate(c.run_profile)),
              c.week)
        << c.weekly_gross << " less " << c.taken_off << ", profile " << c.run_profile;
  }
}

// The limit is inclusive, and the floor of 200 lies below it. A week that had to be lifted to the
// floor is therefore the last one.
TEST(WeeklyTakings, FiveHundredHoldsTheFilmOver) {
  EXPECT_TRUE(stays_in_theaters(500));
  EXPECT_FALSE(stays_in_theaters(499));
  EXPECT_FALSE(stays_in_theaters(200));
}

// The maps are ordered by week number, so their last key is the length of the run. A week
// presented in more than one frame keeps the rows of the latest.
struct RunShown {
  std::map<int, std::string> weekly;  // week number -> the weekly line as shown
  std::map<int, std::string> total;
};

// Row 1 names the week, row 7 holds its takings and row 12 the total, each time a key is asked.
RunShown weeks_shown(const console::ScriptedConsole& con) {
  RunShown shown;
  for (const console::Screen& frame : con.presented()) {
    const std::string row1 = frame.row_text(1);
    // String positions count from 0 and screen columns from 1, so position 16 is column 17. Frames
    // without the week heading there, such as the closing message, are skipped.
    if (row1.substr(16, 5) != "WEEK ") {
      continue;
    }
    // The number is printed with a leading space for its sign; stoi skips that space and stops at
    // the first character after the digits.
    const int week = std::stoi(row1.substr(21));
    shown.weekly[week] = frame.row_text(7);
    shown.total[week] = frame.row_text(12);
  }
  return shown;
}

// Turns a shown amount back into the thousands that the game state stores: "$200,000 " is read up
// to the space as 200000 and gives 200. The row must hold a dollar sign followed by a figure,
// since stof throws when there are no digits.
float amount_in(const std::string& row) {
  std::string digits;
  for (std::size_t i = row.find('$') + 1; i < row.size() && row[i] != ' '; ++i) {
    if (row[i] != ',') {
      digits += row[i];
    }
  }
  // The figure ends in the ",000" of the thousands.
  return std::stof(digits) / 1000;
}

void run_release(console::ScriptedConsole& con, GameState& game) {
  // More keys than a run is expected to ask for. If they did run out, the outcome would not be
  // "returned" and the assertion below would report it with the screen.
  con.type(std::string(200, ' '));
  const console::RunOutcome outcome = con.run([&] {
    console::set_width(40);
    run_theatrical_release(game);
  });
  // A fatal assertion leaves only this helper, not the test that called it, so callers still run
  // their own checks afterwards.
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
}

TEST(TheatricalRun, ScreensAddUpToTheStoredGross) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    console::ScriptedConsole con;
    GameState game = film_with(6, 7);
    console::seed_random(seed);
    run_release(con, game);
    const RunShown shown = weeks_shown(con);
    ASSERT_FALSE(shown.weekly.empty());
    const int weeks = shown.weekly.rbegin()->first;
    // The keys are distinct week numbers, so as many entries as the highest number means that no
    // week is missing.
    ASSERT_EQ(static_cast<int>(shown.weekly.size()), weeks) << "weeks 1 to the last, each shown";
    float sum = 0;
    for (const auto& [week, row] : shown.weekly) {
      EXPECT_EQ(row.substr(0, 16), "WEEKLY GROSS - $");
      const float takings = amount_in(row);
      EXPECT_GE(takings, 200);
      // The run must go on exactly as long as the takings reach 500: an earlier week below that,
      // or a last week at or above it, means the loop ended at the wrong place.
      if (week < weeks) {
        EXPECT_GE(takings, 500) << "seed " << seed << " week " << week;
      } else {
        EXPECT_LT(takings, 500) << "seed " << seed << ": the last week falls below 500";
      }
      sum += takings;
      // Each week's total must already include that week, so the sum is updated before this
      // comparison.
      EXPECT_EQ(amount_in(shown.total.at(week)), sum) << "week " << week;
    }
    EXPECT_EQ(game.total_gross, sum);
    EXPECT_EQ(con.row_text(14).substr(0, 12), "Subtotal = $");
    EXPECT_EQ(amount_in(con.row_text(14)), sum);
    std::string message;
    // The message wraps over several rows, so they are joined before the search. With this title
    // and cast the words searched for stay together on one row.
    for (int row = 10; row <= 13; ++row) {
      message += con.row_text(row);
    }
    EXPECT_NE(message.find("after " + std::to_string(weeks) + " weeks."), std::string::npos)
        << con.dump();
  }
}

// Only a negative publicity counts as -1: a film the reviews left at 0 keeps its bonus of 50.
// The worked film (requirements 5, stars meeting them, budget 8000) then opens at a potential
// of 36 * 38 + bonus + 80, and week 1 follows from the phase's first three draws.
TEST(TheatricalRun, OnlyANegativePublicityCountsAsMinusOne) {
  struct Case {
    float publicity;
    float stored;
    float potential;  // worked by hand
  };
  const Case cases[] = {{-5, -1, 1408}, {-1, -1, 1408}, {0, 0, 1498}, {1, 1, 1588}};
  for (const Case& c : cases) {
    SCOPED_TRACE("publicity " + std::to_string(c.publicity));
    console::ScriptedConsole con;
    GameState game = film_with(5, 5);
    game.publicity = c.publicity;
    console::seed_random(11);
    const float opening_draw = console::random();
    const float profile_draw = console::random();
    const float week_one_draw = console::random();
    console::seed_random(11);
    run_release(con, game);
    EXPECT_EQ(game.publicity, c.stored);
    const float before_week_one = (c.potential - std::floor(opening_draw * 950 + 1)) * 8;
    const float rates[] = {0.02f, 0.07f, 0.15f};
    const float rate = rates[static_cast<int>(std::floor(profile_draw * 3))];
    float week_one = before_week_one - (std::floor(week_one_draw * 1200) + 100);
    week_one = std::max(200.0f, week_one - std::floor(week_one * rate));
    const RunShown shown = weeks_shown(con);
    ASSERT_TRUE(shown.weekly.count(1));
    EXPECT_EQ(amount_in(shown.weekly.at(1)), week_one) << shown.weekly.at(1);
  }
}

TEST(TheatricalRun, HopelessFilmEarnsTheFloorForOneWeek) {
  console::ScriptedConsole con;
  // Every star misses all six counted traits by 9, so the casting fit is -162 against an appeal of
  // 63. That makes (63 - 162) * 38 = -3762 before the publicity penalty, so whatever is drawn the
  // first week falls to the floor and ends the run.
  GameState game = film_with(9, 0);
  game.publicity = -5;
  game.effective_budget = 0;
  console::seed_random(7);
  run_release(con, game);
  EXPECT_EQ(game.publicity, -1) << "a negative publicity is stored back as -1";
  const RunShown shown = weeks_shown(con);
  ASSERT_EQ(shown.weekly.size(), 1u);
  EXPECT_EQ(shown.weekly.at(1).substr(0, 27), "WEEKLY GROSS - $200,000    ");
  EXPECT_EQ(shown.total.at(1).substr(0, 24), "TOTAL GROSS - $200,000  ");
  EXPECT_EQ(game.total_gross, 200);

  // The closing message starts at row 10, column 4, and runs on over the next rows.
  EXPECT_EQ(con.text_at(10, 1, 4), "   \"");
  const std::string expected =
      "\"SPACE WARS\" starring Ada Quill, Bram Tolliver and Cleo Marsh has been pulled from "
      "theaters after 1 weeks.";
  // Wrapping pads the rows with spaces, so the wording is compared without them first. The exact
  // rows checked afterwards settle where the lines break.
  auto without_spaces = [](const std::string& text) {
    std::string kept;
    for (char c : text) {
      if (c != ' ') {
        kept += c;
      }
    }
    return kept;
  };
  std::string shown_rows;
  for (int row = 10; row <= 13; ++row) {
    shown_rows += con.row_text(row);
  }
  EXPECT_EQ(without_spaces(shown_rows), without_spaces(expected)) << con.dump();
  // The first piece has the 37 columns from column 4 and ends at a word's end, keeping the
  // last column free as every piece does: "Bram" and its space would reach column 40.
  EXPECT_EQ(con.row_text(10), "   \"SPACE WARS\" starring Ada Quill,     ");
  EXPECT_EQ(con.row_text(11), "Bram Tolliver and Cleo Marsh has been   ");
  EXPECT_EQ(con.row_text(12), "pulled from theaters after 1 weeks." + std::string(5, ' '));
  EXPECT_EQ(con.row_text(13), std::string(40, ' '));
  EXPECT_EQ(con.row_text(14).substr(0, 20), "Subtotal = $200,000 ");
  EXPECT_EQ(con.cell(14, 1).fg, 12) << "light red on black for the whole phase";
  EXPECT_EQ(con.cell(14, 1).bg, 0);
}

TEST(TheatricalRun, ALongMessageReachingRow14PutsTheSubtotalBelowIt) {
  console::ScriptedConsole con;
  GameState game = film_with(9, 0);
  // The title and names are long enough to push the message onto a fifth row, the one where the
  // subtotal otherwise stands.
  game.script_lines[1] = "EXECUTIVE DECISIONS";
  game.star_names = {"", "Bartholomew Quimbyson", "Henrietta Vandersloot", "Maximilian Drewcombe"};
  game.publicity = -1;
  game.effective_budget = 0;
  console::seed_random(7);
  run_release(con, game);
  EXPECT_EQ(con.row_text(10), "   \"EXECUTIVE DECISIONS\" starring       ");
  EXPECT_EQ(con.row_text(11), "Bartholomew Quimbyson, Henrietta        ");
  EXPECT_EQ(con.row_text(12), "Vandersloot and Maximilian Drewcombe    ");
  EXPECT_EQ(con.row_text(13), "has been pulled from theaters after 1   ");
  // The week count stays readable: the subtotal goes to the first row below the message.
  EXPECT_EQ(con.row_text(14), "weeks.                                  ");
  EXPECT_EQ(con.row_text(15), "Subtotal = $200,000                     ");
}

// The draws come in a fixed order: the opening figure, the run profile, then one per week.
TEST(TheatricalRun, RandomDrawsInTheirOrder) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    // The expected figures are worked out first with the game's own functions, then the generator
    // is seeded again so that the release gets the same draws. An added, dropped or swapped draw
    // would shift the later figures.
    GameState game = film_with(6, 7);
    console::seed_random(seed);
    float expected = opening_gross(opening_potential(game), console::random());
    const float drop_rate =
        weekly_drop_rate(static_cast<int>(console::floor(console::random() * 3) + 1));
    std::vector<float> weeks;
    do {
      // The weekly draw lies between 100 and 1299. The loop tests at its end because the first
      // week is shown even when it already falls below the limit.
      expected =
          next_weekly_gross(expected, console::floor(console::random() * 1200) + 100, drop_rate);
      weeks.push_back(expected);
    } while (stays_in_theaters(expected));

    console::ScriptedConsole con;
    console::seed_random(seed);
    run_release(con, game);
    const RunShown shown = weeks_shown(con);
    ASSERT_EQ(shown.weekly.size(), weeks.size()) << "seed " << seed;
    for (std::size_t week = 1; week <= weeks.size(); ++week) {
      EXPECT_EQ(amount_in(shown.weekly.at(static_cast<int>(week))), weeks[week - 1])
          << "seed " << seed << " week " << week;
    }
  }
}

TEST(TheatricalRun, WeekLineKeepsTheNumbersPrintForm) {
  console::ScriptedConsole con;
  GameState game = film_with(5, 5);
  console::seed_random(3);
  run_release(con, game);
  const RunShown shown = weeks_shown(con);
  ASSERT_GE(shown.weekly.size(), 1u);
  // "WEEK " then the sign space, the digits and one space, from column 17.
  const console::Screen* first = nullptr;
  for (const console::Screen& frame : con.presented()) {
    // Two spaces stand before the digit, one from the text and one for the sign. The space after
    // it rules out weeks 10 to 19.
    if (frame.row_text(1).substr(16, 8) == "WEEK  1 ") {
      first = &frame;
      break;
    }
  }
  ASSERT_NE(first, nullptr) << con.dump();
  EXPECT_EQ(first->row_text(24).substr(0, 24), " HIT ANY KEY TO CONTINUE");
}

}  // namespace
}  // namespace game
