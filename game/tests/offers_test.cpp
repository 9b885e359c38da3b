// The script offers: three different titles with their texts, the bands on screen and the
// keys that choose.
#include "game/offers.h"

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

game::GameState new_game() {
  game::GameState game;
  game::start_new_game(game, 0);
  return game;
}

// Reads the twelve scripts into slots 1 to 12, leaving slot 0 empty so that an index is also a
// script number. The reading runs inside a console of its own. The test that calls this sets up
// its DataFolder first, and that order must stay.
std::array<game::ScriptData, 13> all_script_data() {
  std::array<game::ScriptData, 13> data{};
  ScriptedConsole reader;
  reader.run([&] {
    for (std::size_t t = 1; t <= 12; ++t) {
      data[t] = game::read_script_data(static_cast<int>(t));
    }
  });
  return data;
}

// Compares what draw_offers puts in the game with the same scripts read directly, so a title
// paired with another script's texts or traits is caught. The reference data is read once, before
// the loop over the seeds.
TEST(DrawOffers, ThreeDifferentTitlesWithTheirOwnTextsWhateverTheSeed) {
  game_test::DataFolder folder;
  const std::array<game::ScriptData, 13> scripts = all_script_data();
  std::set<std::string> titles_seen;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    ScriptedConsole con;
    game::GameState game = new_game();
    ASSERT_EQ(con.run([&] {
                   console::seed_random(seed);
                   game::draw_offers(game);
                 })
                  .kind,
              RunOutcome::Kind::returned);
    std::set<std::string> titles;
    for (std::size_t o = 1; o <= 3; ++o) {
      titles.insert(game.offer_lines[o][1]);
      titles_seen.insert(game.offer_lines[o][1]);
      std::size_t t = 1;
      // Looks up the script number of the offered title. The search stops at 12 whether or not it
      // matched, so the assertion after the loop is what catches an unknown title.
      while (t < 12 && game::built_in_scripts[t].title != game.offer_lines[o][1]) {
        ++t;
      }
      ASSERT_EQ(game::built_in_scripts[t].title, game.offer_lines[o][1]);
      // The texts are those of the title's own group.
      for (std::size_t i = 2; i <= 6; ++i) {
        EXPECT_EQ(game.offer_lines[o][i], scripts[t].lines[i]);
      }
      EXPECT_EQ(game.offer_role_traits[o], scripts[t].role_traits);
    }
    // A set drops duplicates, so a size of 3 means that no two of the offers share a title.
    EXPECT_EQ(titles.size(), 3u) << "seed " << seed;
  }
  EXPECT_EQ(titles_seen.size(), 12u);  // every title can be offered
}

TEST(DrawOffers, BuyingLinesReadOneTwoThreeInBlueRedMagenta) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game = new_game();
  con.run([&] {
    console::seed_random(3);
    console::set_width(40);
    game::draw_offers(game);
  });
  const int colours[] = {1, 4, 5};
  for (int o = 1; o <= 3; ++o) {
    // Offers 1 to 3 are announced on rows 3 to 5.
    const int row = o + 2;
    // The text is 21 characters, then the digit and a space, which makes the 23 columns read here.
    EXPECT_EQ(con.text_at(row, 1, 23), "Buying script number " + std::to_string(o) + " ")
        << con.dump();
    EXPECT_EQ(con.cell(row, 1).fg, colours[o - 1]);
    EXPECT_EQ(con.cell(row, 1).bg, 0);
  }
  EXPECT_EQ(con.row_text(1), std::string(40, ' '));
  EXPECT_EQ(con.row_text(2), std::string(40, ' '));
}

// Builds three offers by hand, without files or random draws, so tests can name exact rows and
// limits. Scripts 1, 7 and 12 are used. Line two carries the script number, and the traits start
// with the offer number ("12345678", "22345678", "32345678"), so mixing up two offers shows in
// both the lines and the traits.
game::GameState offered_game() {
  game::GameState game = new_game();
  const int picks[] = {1, 7, 12};
  for (std::size_t o = 1; o <= 3; ++o) {
    const int t = picks[o - 1];
    game.offer_lines[o][1] = game.script_titles[static_cast<std::size_t>(t)];
    game.offer_lines[o][2] = "Line two of script " + std::to_string(t);
    game.offer_lines[o][3] = "Line three";
    game.offer_lines[o][4] = "first role";
    game.offer_lines[o][5] = "second role";
    game.offer_lines[o][6] = "third role";
    for (std::size_t r = 1; r <= 3; ++r) {
      game.offer_role_traits[o][r] = game_test::traits_of(std::to_string(o) + "2345678");
    }
  }
  return game;
}

TEST(ShowOffers, ThreeBandsOfSevenRowsAndTheQuestion) {
  ScriptedConsole con;
  game::GameState game = offered_game();
  // Texts that end exactly in column 40 are the edge case for wrapping: an extra line break after
  // a full row would push the rest of the band down. The first text fills row 3, the second fills
  // row 21 after its indent of 10.
  game.offer_lines[1][2] = std::string(40, 'D');  // a description that fills its row
  game.offer_lines[3][6] = std::string(30, 'R');  // a role name that fills its row
  con.run([&] {
    console::set_width(40);
    game::show_offers(game);
  });
  const int colours[] = {1, 4, 5};
  for (int o = 1; o <= 3; ++o) {
    // The bands start on rows 1, 8 and 15, and the last one ends on row 21.
    const int top = 7 * (o - 1) + 1;
    const int colour = colours[o - 1];
    EXPECT_EQ(con.row_text(top), std::string(40, '_'));
    EXPECT_EQ(con.cell(top, 1).fg, 7);
    EXPECT_EQ(con.cell(top, 1).bg, 0);
    const std::string title = game.offer_lines[static_cast<std::size_t>(o)][1];
    // The number prefix, such as " 1)  ", is five characters wide, so the title follows from
    // column 6.
    EXPECT_EQ(con.text_at(top + 1, 1, 5 + static_cast<int>(title.size())),
              " " + std::to_string(o) + ")  " + title);
    // The first and last columns stand for the whole row: the colour must run to the right edge,
    // past the end of the text. The title row has the band colour on 7, and the five rows below
    // have it the other way round.
    for (int col : {1, 40}) {
      EXPECT_EQ(con.cell(top + 1, col).fg, colour);
      EXPECT_EQ(con.cell(top + 1, col).bg, 7);
      for (int row = top + 2; row <= top + 6; ++row) {
        EXPECT_EQ(con.cell(row, col).fg, 7) << row;
        EXPECT_EQ(con.cell(row, col).bg, colour) << row;
      }
    }
    // The label before the first role is ten characters, the same width as the indent of the other
    // roles, so the names line up from column 11.
    EXPECT_EQ(con.text_at(top + 4, 1, 20), "*Roles==> first role");
    EXPECT_EQ(con.text_at(top + 5, 1, 21), "          second role");
  }
  EXPECT_EQ(con.row_text(2), " 1)  SPACE WARS" + std::string(25, ' '));
  EXPECT_EQ(con.row_text(3), std::string(40, 'D'));
  // Line three directly under the full row shows that no blank row slipped in between.
  EXPECT_EQ(con.row_text(4), "Line three" + std::string(30, ' '));
  EXPECT_EQ(con.row_text(21), std::string(10, ' ') + std::string(30, 'R'));
  EXPECT_EQ(con.row_text(22), std::string(40, ' '));
  EXPECT_EQ(con.text_at(23, 1, 33), "You have been sent three scripts.");
  EXPECT_EQ(con.text_at(24, 1, 36), "Which do you want to produce(1 - 3)?");
  EXPECT_EQ(con.cell(23, 1).fg, 2);
  EXPECT_EQ(con.cell(23, 1).bg, 0);
}

// Keys are taken one at a time until a digit from 1 to 3 arrives, so "-1" chooses 1 once the minus
// is refused, and return does not end the wait. The escape and the "2" are separate literals
// because a hexadecimal escape would otherwise absorb the digit.
TEST(ChooseOffer, OnlyTheDigitsOneToThreeChoose) {
  const struct {
    const char* keys;
    std::size_t chosen;
  } cases[] = {
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"04 xq\r3", 3},
      {"9\x1b"
       "2",
       2},
      {"-1", 1},
  };
  for (const auto& c : cases) {
    ScriptedConsole con;
    game::GameState game = offered_game();
    con.type(c.keys);
    const RunOutcome outcome = con.run([&] {
      console::set_width(40);
      // The offers are drawn first because the check at the end reads the digit's place after the
      // question, column 37.
      game::show_offers(game);
      game::choose_offer(game);
    });
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned) << c.keys;
    EXPECT_EQ(game.script_lines, game.offer_lines[c.chosen]) << c.keys;
    EXPECT_EQ(game.role_traits, game.offer_role_traits[c.chosen]) << c.keys;
    // The accepted digit stands after the question; refused keys left no trace.
    EXPECT_EQ(con.text_at(24, 37, 4), std::to_string(c.chosen) + "   ") << c.keys;
  }
}

TEST(ChooseOffer, KeysThatDoNotChooseLeaveThePlayerWaiting) {
  ScriptedConsole con;
  game::GameState game = offered_game();
  con.type("0459 \r");
  // The length is given explicitly, since a string built from the literal alone would stop at the
  // leading null character. Both characters form one key, and its "H" must not be taken as a
  // separate answer.
  con.type_key(std::string("\0H", 2));
  const RunOutcome outcome = con.run([&] { game::choose_offer(game); });
  // Running out of keys is the sign that the question was still waiting, and the empty title shows
  // that no offer was copied meanwhile.
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_TRUE(game.script_title().empty());
}

// The limits come from the chosen title, here scripts 1, 7 and 12. They are in thousands, so 5000
// is 5,000,000.
TEST(ChooseOffer, TheChosenTitleBringsItsBudgetLimits) {
  const struct {
    const char* key;
    float minimum;
    float cap;
  } cases[] = {{"1", 5000, 30000}, {"2", 250, 7000}, {"3", 1000, 15000}};
  for (const auto& c : cases) {
    ScriptedConsole con;
    game::GameState game = offered_game();  // offer 2 is "BONKERS!"
    con.type(c.key);
    con.run([&] { game::choose_offer(game); });
    EXPECT_EQ(game.budget_min, c.minimum) << c.key;
    EXPECT_EQ(game.budget_cap, c.cap) << c.key;
  }
}

TEST(OfferScripts, TheWholePhaseLeavesTheChosenScript) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game = new_game();
  con.type("2");
  const RunOutcome outcome = con.run([&] {
    console::seed_random(11);
    console::set_width(40);
    game::offer_scripts(game);
  });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned);
  EXPECT_EQ(game.script_lines, game.offer_lines[2]);
  // Offer 2 has its title on row 9, one below the band's rule on row 8.
  EXPECT_EQ(con.text_at(9, 1, 5 + static_cast<int>(game.script_title().size())),
            " 2)  " + game.script_title());
  // The titles drawn are not spelled out here, so the limits are tested loosely: a real range,
  // with a minimum no lower than that of "BONKERS!".
  EXPECT_GT(game.budget_cap, game.budget_min);
  EXPECT_GE(game.budget_min, 250);
}

}  // namespace
