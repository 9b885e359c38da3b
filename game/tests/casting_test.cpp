// The casting call: the candidates drawn, their list and pay, and the rules of casting a role.
#include "game/casting.h"

#include <gtest/gtest.h>

#include <set>

#include "console/scripted/scripted_console.h"
#include "game/data_files.h"
#include "game/driver.h"
#include "game/phases.h"
#include "game_test_support.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;
using game_test::traits_of;

// Reads the names of a performer file made of 29-byte records with no separators. The loop
// condition leaves out an incomplete record at the end.
std::set<std::string> names_in(const std::string& file) {
  std::set<std::string> names;
  const std::string bytes = game_test::read_file(game_test::data_source_folder() + "/" + file);
  for (std::size_t at = 0; at + 29 <= bytes.size(); at += 29) {
    names.insert(game::performer_name(bytes.substr(at, 29)));
  }
  return names;
}

game::GameState chosen_script(const std::string& title) {
  game::GameState game;
  game::start_new_game(game, 0);
  game.script_lines = {"",
                       title,
                       "one",
                       "two",
                       "young rebel pilot",
                       "exiled princess of Vantor",
                       "captain of the stolen starship"};
  return game;
}

TEST(CastingHeader, ShowsTheTitleCentredAndBlinking) {
  const struct {
    const char* title;
    // The column is 20 less half the quoted length, rounded down. SPACE WARS has 12 characters
    // with its quotes and starts at 14, and the odd length of 21 starts at 10.
    int quote_column;
  } cases[] = {{"SPACE WARS", 14}, {"BONKERS!", 15}, {"EXECUTIVE DECISIONS", 10}};
  for (const auto& c : cases) {
    ScriptedConsole con;
    const game::GameState game = chosen_script(c.title);
    con.run([&] {
      console::set_width(40);
      game::show_casting_header(game);
    });
    EXPECT_EQ(con.text_at(7, 14, 12), "CASTING CALL");
    EXPECT_TRUE(con.cell(7, 14).blink);
    EXPECT_EQ(con.cell(7, 14).fg, 15);
    EXPECT_EQ(con.text_at(10, 19, 3), "FOR");
    const std::string quoted = std::string("\"") + c.title + "\"";
    EXPECT_EQ(con.text_at(13, c.quote_column, static_cast<int>(quoted.size())), quoted)
        << con.dump();
    EXPECT_EQ(con.text_at(20, 15, 11), "PLEASE WAIT");
    EXPECT_EQ(con.cell(20, 15).fg, 7);
    // The waiting line must not inherit the blinking of the heading above it.
    EXPECT_FALSE(con.cell(20, 15).blink);
  }
}

TEST(DrawCandidates, FourToEightActorsThenActressesAllDifferent) {
  game_test::DataFolder folder;
  const std::set<std::string> actors = names_in("ACTOR.DAT");
  const std::set<std::string> actresses = names_in("ACTRESS.DAT");
  std::set<int> counts_seen;
  // Eighty seeds are used so that each of the five possible actor counts turns up. The check after
  // the loop fails if one is missing.
  for (std::uint32_t seed = 1; seed <= 80; ++seed) {
    ScriptedConsole con;
    game::GameState game = chosen_script("SPACE WARS");
    ASSERT_EQ(con.run([&] {
                   console::seed_random(seed);
                   game::draw_candidates(game);
                 })
                  .kind,
              RunOutcome::Kind::returned);
    ASSERT_GE(game.actor_count, 4);
    ASSERT_LE(game.actor_count, 8);
    counts_seen.insert(game.actor_count);
    std::set<std::string> distinct;
    for (std::size_t i = 1; i <= 12; ++i) {
      const std::string& name = game.candidate_names[i];
      distinct.insert(name);
      // Actors fill the list from the front and actresses take the rest up to 12, so actor_count
      // alone tells which file a candidate came from.
      const bool actor = static_cast<int>(i) <= game.actor_count;
      EXPECT_EQ((actor ? actors : actresses).count(name), 1u) << name;
      EXPECT_EQ(game.candidate_traits[i][1], actor ? 1 : 9) << name;
    }
    // A set drops repeated names, so 12 entries mean that nobody was drawn twice.
    EXPECT_EQ(distinct.size(), 12u) << "seed " << seed;
  }
  EXPECT_EQ(counts_seen, (std::set<int>{4, 5, 6, 7, 8}));
}

// The third digit is talent and the fourth popularity. For "10930000" at 300 that is 4.5 + 3 =
// 7.5, rounded down to 7, and 2100. Pay below 100 is raised by 100, not set to 100, so 99 becomes
// 199.
TEST(SalaryDemand, FloorOfHalfTalentPlusPopularityTimesTheMultiplier) {
  const struct {
    const char* traits;
    float multiplier;
    float pay;
  } cases[] = {
      {"10000000", 330, 100},                           // nothing at all: the least pay
      {"10100000", 330, 100},                           // floor(0.5) is 0
      {"10010000", 31, 131},                            // 31 is below 100: raised by 100
      {"10030000", 33, 199},                            // 99 is raised as well
      {"10040000", 31, 124},   {"10500000", 100, 200},  // floor(2.5) is 2
      {"10930000", 300, 2100},                          // floor(7.5) is 7
      {"10990000", 330, 4290},                          // the most: 13 times 330
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::salary_demand(traits_of(c.traits), c.multiplier), c.pay) << c.traits;
  }
}

TEST(CandidateList, NumbersNamesAndPayLineUpInTheirColours) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game = chosen_script("SPACE WARS");
  con.run([&] {
    console::seed_random(21);
    console::set_width(40);
    game::draw_candidates(game);
    game::show_candidate_list(game);
  });
  EXPECT_EQ(con.text_at(1, 6, 4), "NAME");
  EXPECT_EQ(con.text_at(1, 34, 3), "PAY");
  EXPECT_EQ(con.cell(1, 6).fg, 15);
  EXPECT_EQ(con.row_text(2), std::string(40, ' '));
  for (int i = 1; i <= 12; ++i) {
    // Row 1 is the heading and row 2 is blank, so candidate 1 stands on row 3 and candidate 12 on
    // row 14.
    const int row = i + 2;
    const std::size_t index = static_cast<std::size_t>(i);
    // The number in print form (sign place, digits, a space) ends in column 3.
    const std::string number = (i < 10 ? "  " : " ") + std::to_string(i) + " ) ";
    EXPECT_EQ(con.text_at(row, 1, 6), number) << con.dump();
    const std::string& name = game.candidate_names[index];
    EXPECT_EQ(con.text_at(row, 7, static_cast<int>(name.size())), name);
    const float pay = game.candidate_pay[index];
    EXPECT_GE(pay, 100);
    EXPECT_LE(pay, 4290);
    std::string digits = game::money_digits(pay);
    // Three-digit pay gets two spaces, one for the missing digit and one for the missing comma. "
    // 100" is then as wide as "4,290" and both end in the same column.
    if (digits.size() < 4) {
      digits = "  " + digits;
    }
    EXPECT_EQ(con.text_at(row, 30, 10), "$" + digits + ",000") << con.dump();
    EXPECT_EQ(con.cell(row, 7).fg, i <= game.actor_count ? 9 : 12) << i;
  }
  EXPECT_EQ(con.row_text(15), std::string(40, ' '));
  // The list leaves the cursor on row 16, where the first casting question belongs.
  EXPECT_EQ(console::cursor_row(), 16);
}

TEST(CandidateList, PayAlwaysEndsAtColumn39) {
  ScriptedConsole con;
  game::GameState game = chosen_script("SPACE WARS");
  game.actor_count = 6;
  for (std::size_t i = 1; i <= 12; ++i) {
    game.candidate_names[i] = i == 1 ? "Bartholomew Quenstock" : "Name " + std::to_string(i);
    // The actors have the highest talent and popularity, so their pay can have three or four
    // digits depending on the multiplier. The actresses come to 0 and get the least pay.
    game.candidate_traits[i] = traits_of(i <= 6 ? "19990000" : "90000000");
  }
  con.run([&] {
    console::seed_random(2);
    console::set_width(40);
    game::show_candidate_list(game);
  });
  // This name has 21 characters and ends in column 27, which still leaves a gap before the dollar
  // sign in column 30.
  EXPECT_EQ(con.text_at(3, 1, 27), "  1 ) Bartholomew Quenstock");
  EXPECT_EQ(con.text_at(14, 1, 6), " 12 ) ");
  for (int row = 3; row <= 14; ++row) {
    EXPECT_EQ(con.text_at(row, 30, 1), "$") << con.dump();
    EXPECT_EQ(con.text_at(row, 36, 5), ",000 ") << con.dump();
  }
  // The actresses with nothing to offer ask the least: $  100,000.
  EXPECT_EQ(con.text_at(10, 30, 10), "$  100,000");
}

// A cast of six actors and six actresses with known names and traits.
game::GameState cast_ready(float role1_sex, float role2_sex, float role3_sex) {
  game::GameState game = chosen_script("SPACE WARS");
  game.actor_count = 6;
  const char* names[] = {"",
                         "Actor One",
                         "Actor Two",
                         "Actor Three",
                         "Actor Four",
                         "Actor Five",
                         "Actor Six",
                         "Actress Seven",
                         "Actress Eight",
                         "Actress Nine",
                         "Actress Ten",
                         "Actress Eleven",
                         "Bartholomew Quenstock"};
  for (std::size_t i = 1; i <= 12; ++i) {
    game.candidate_names[i] = names[i];
    // The candidate's number goes into one of the digits, so no two have the same traits and
    // comparing star_traits shows who was copied.
    game.candidate_traits[i] =
        traits_of(i <= 6 ? "1" + std::to_string(i) + "555555" : "9455555" + std::to_string(i % 10));
    // Pay is 100 times the number, so the total cost also shows who was hired.
    game.candidate_pay[i] = static_cast<float>(100 * i);
  }
  game.role_traits[1][1] = role1_sex;
  game.role_traits[2][1] = role2_sex;
  game.role_traits[3][1] = role3_sex;
  return game;
}

TEST(CastRole, RefusedAnswersAreAskedAgainUntilOneFits) {
  const struct {
    const char* answers;  // lines typed for role 1, each ended by Enter
    std::size_t hired;
  } cases[] = {
      {"3\r", 3},
      {" 3\r", 3},              // leading space skipped
      {"7x\r", 7},              // the number at the start counts
      {"0\r13\r-1\r\r5\r", 5},  // out of range and empty
      {"007\r1 2\r2\r", 2},     // three characters or more
      {"ab\r12\r", 12},
  };
  for (const auto& c : cases) {
    ScriptedConsole con;
    game::GameState game = cast_ready(5, 5, 5);
    con.type(c.answers);
    const RunOutcome outcome = con.run([&] {
      console::set_width(40);
      game::cast_role(game, 1);
    });
    // The run returns only if one of the typed answers is accepted. If the last were refused as
    // well, it would end for lack of keys.
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned) << c.answers;
    // Hiring blanks the name in the list, so the expected one is taken from a newly built cast.
    EXPECT_EQ(game.star_names[1], cast_ready(5, 5, 5).candidate_names[c.hired]) << c.answers;
    EXPECT_TRUE(game.candidate_names[c.hired].empty());
    EXPECT_EQ(game.total_cost, static_cast<float>(100 * c.hired));
    // The star takes over the candidate's whole set of traits, and the candidate keeps them. Only
    // the name is cleared.
    EXPECT_EQ(game.star_traits[1], game.candidate_traits[c.hired]);
  }
}

TEST(CastRole, SexCodesDecideWhoMayPlayARole) {
  const struct {
    float role_sex;
    const char* answers;
    std::size_t hired;
  } cases[] = {
      {1, "8\r12\r4\r", 4},  // a male role refuses actresses
      {9, "1\r6\r9\r", 9},   // a female role refuses actors
      {5, "1\r", 1},         // either
      {5, "11\r", 11},
  };
  for (const auto& c : cases) {
    ScriptedConsole con;
    game::GameState game = cast_ready(c.role_sex, 5, 5);
    con.type(c.answers);
    ASSERT_EQ(con.run([&] { game::cast_role(game, 1); }).kind, RunOutcome::Kind::returned);
    EXPECT_EQ(game.star_names[1], cast_ready(5, 5, 5).candidate_names[c.hired]) << c.answers;
  }
}

TEST(CastRole, AnAlreadyHiredCandidateIsAskedAgain) {
  ScriptedConsole con;
  game::GameState game = cast_ready(5, 5, 5);
  // Role 1 takes candidate 4. Roles 2 and 3 each try 4 again, are refused, and take 5 and 6. The
  // total of 1500 shows that the refused attempts cost nothing.
  con.type("4\r4\r5\r4\r6\r");
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 game::cast_role(game, 1);
                 game::cast_role(game, 2);
                 game::cast_role(game, 3);
               })
                .kind,
            RunOutcome::Kind::returned);
  EXPECT_EQ(game.star_names[1], "Actor Four");
  EXPECT_EQ(game.star_names[2], "Actor Five");
  EXPECT_EQ(game.star_names[3], "Actor Six");
  EXPECT_EQ(game.total_cost, 400 + 500 + 600);
}

TEST(CastRole, PromptsAndCastLinesStandOnTheirRows) {
  ScriptedConsole con;
  game::GameState game = cast_ready(1, 9, 5);
  con.type("2\r12\r8\r");
  con.run([&] {
    console::set_width(40);
    console::set_colour(15, 0);
    console::clear_screen();
    game::cast_role(game, 1);
    game::cast_role(game, 2);
    game::cast_role(game, 3);
  });
  // Each role has three rows: the question on 16, 19 or 22 and the answer on the row below. Once
  // the answer is accepted, the cast line replaces it.
  EXPECT_EQ(con.text_at(16, 1, 25), "Who will you cast as the ");
  EXPECT_EQ(con.row_text(17), "young rebel pilot:  Actor Two" + std::string(11, ' '));
  EXPECT_EQ(con.text_at(19, 1, 24), "Who will you cast as the");
  // 25 + 3 + 21 is 49 characters: the first word of the role name goes, and the 42 left wrap.
  EXPECT_EQ(con.row_text(20), "princess of Vantor:  Bartholomew Quensto");
  EXPECT_EQ(con.text_at(21, 1, 3), "ck ");
  EXPECT_EQ(con.text_at(22, 1, 24), "Who will you cast as the");
  // "captain of the stolen starship" with this star would need 30 + 3 + 13 = 46 characters.
  // Without its first word the line has 38 and fits.
  EXPECT_EQ(con.row_text(23), "of the stolen starship:  Actress Eight  ");
  EXPECT_EQ(game.star_names[2], "Bartholomew Quenstock");
}

TEST(CastRole, ARefusedLongAnswerLeavesNoTraceBesideTheNextOne) {
  ScriptedConsole con;
  game::GameState game = cast_ready(5, 5, 5);
  game.script_lines[4] = "hero";
  // The 3 is typed without Enter, so the run stops in the middle of the second answer and the
  // screen shows what the first one left behind.
  con.type("12345\r3");
  con.run([&] {
    console::set_width(40);
    game::cast_role(game, 1);
  });
  // Waiting for the rest of the second answer: only the "3" stands after the role name.
  EXPECT_EQ(con.row_text(17), "hero 3" + std::string(34, ' '));
}

TEST(CastRole, ARefusedAnswerThatWrappedOverRowsBelowLeavesThemEmpty) {
  ScriptedConsole con;
  game::GameState game = cast_ready(5, 5, 5);
  // Role 1 is asked on rows 16-17; 120 characters after "young rebel pilot " reach row 20,
  // past row 19 where role 2 is asked next.
  con.type(std::string(120, 'x') + "\r3");
  con.run([&] {
    console::set_width(40);
    game::cast_role(game, 1);
  });
  EXPECT_EQ(con.row_text(17), "young rebel pilot 3" + std::string(21, ' '));
  for (int row = 18; row <= 20; ++row) {
    EXPECT_EQ(con.row_text(row), std::string(40, ' ')) << row << "\n" << con.dump();
  }
}

TEST(CastRole, AnAnswerLongerThanTheScreenHoldsNeverScrollsTheCandidateList) {
  ScriptedConsole con;
  game::GameState game = cast_ready(5, 5, 5);
  // Role 3 is asked on rows 22-23; 200 characters would run past row 25.
  con.type(std::string(200, 'x') + "\r3");
  con.run([&] {
    console::set_width(40);
    console::locate(1, 6);
    // Stands in for the list heading, since this test does not draw the list itself.
    console::print_text("NAME");
    game::cast_role(game, 3);
  });
  EXPECT_EQ(con.text_at(1, 6, 4), "NAME") << con.dump();
}

// The role and the star are joined by a colon and two spaces, and the limit is 40. "masked
// caretaker" gives 16 + 3 + 21 = 40 and stays whole, while one more letter makes 41 and costs the
// first word. The double space inside a star's name is kept.
TEST(CastLine, DropsTheFirstWordOnlyWhenTheLineIsTooLong) {
  const struct {
    const char* role;
    const char* star;
    const char* line;
  } cases[] = {
      {"hero", "Ann Example", "hero:  Ann Example"},
      {"masked groundskeeper", "Bartholomew Quenstock", "groundskeeper:  Bartholomew Quenstock"},
      {"masked caretaker", "Evangeline Thornquist", "masked caretaker:  Evangeline Thornquist"},
      {"masked caretakers", "Evangeline Thornquist", "caretakers:  Evangeline Thornquist"},
      {"captain of the stolen starship", "Dusty  Tamble", "of the stolen starship:  Dusty  Tamble"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::cast_line(c.role, c.star), c.line) << c.role;
  }
}

TEST(CastingCall, TheWholePhaseHiresThreeAndSumsTheirPay) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game = chosen_script("SPACE WARS");
  // With 5 for all three roles the typed answers are accepted whatever sexes the seed puts at
  // these numbers.
  game.role_traits[1][1] = 5;
  game.role_traits[2][1] = 5;
  game.role_traits[3][1] = 5;
  con.type("1\r2\r12\r");
  ASSERT_EQ(con.run([&] {
                 console::seed_random(8);
                 console::set_width(40);
                 game::casting_call(game);
               })
                .kind,
            RunOutcome::Kind::returned);
  EXPECT_FALSE(game.star_names[1].empty());
  EXPECT_TRUE(game.candidate_names[1].empty());
  EXPECT_TRUE(game.candidate_names[2].empty());
  EXPECT_TRUE(game.candidate_names[12].empty());
  EXPECT_FALSE(game.candidate_names[3].empty());
  // The amounts are whole numbers, so the float sum is exact and can be compared directly.
  EXPECT_EQ(game.total_cost,
            game.candidate_pay[1] + game.candidate_pay[2] + game.candidate_pay[12]);
  // Trait 1 comes from the drawn record. There are at most 8 actors, so the last place on the list
  // belongs to an actress for any seed.
  EXPECT_EQ(game.star_traits[3][1], 9);  // candidate 12 is always an actress
}

}  // namespace
