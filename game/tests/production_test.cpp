// The production phase: budget answers, the grouped-amount reading, the production events and
// the cost overrun.
#include "game/production.h"

#include <gtest/gtest.h>

#include "console/scripted/scripted_console.h"
#include "game/driver.h"
#include "game/phases.h"
#include "game_test_support.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;

// Amounts are in thousands: the last group must be there but is dropped, not rounded, so
// "5,000,999" gives 5000. Counted from the end, a comma is needed before each group of three, and
// a leading one as in ",250,000" is accepted. Signs, spaces and full stops are refused rather than
// skipped.
TEST(ParseGroupedAmount, CommasAtTheirPlacesAndTheLastThreeDigitsIgnored) {
  const struct {
    const char* text;
    bool ok;
    float amount;
  } cases[] = {
      {"250,000", true, 250},      {"5,000,000", true, 5000},
      {"30,000,000", true, 30000}, {"5,000,999", true, 5000},
      {"12,345,678", true, 12345}, {"999,999,999", true, 999999},
      {",250,000", true, 250},     {"5000,000", false, 0},
      {"5000000", false, 0},       {"5.000.000", false, 0},
      {"$5,000,000", false, 0},    {"5,000,00", false, 0},
      {"5,00,000", false, 0},      {" 250,000", false, 0},
      {"250,000 ", false, 0},      {"", false, 0},
      {"1,000", true, 1},
  };
  for (const auto& c : cases) {
    const game::GroupedAmount parsed = game::parse_grouped_amount(c.text);
    EXPECT_EQ(parsed.ok, c.ok) << c.text;
    // The amount of a refused text is not looked at, so the zeros in the table are just fillers.
    if (c.ok) {
      EXPECT_EQ(parsed.amount, c.amount) << c.text;
    }
  }
}

// Two readings are tried here. Grouped text goes by its commas; other text is read as a number
// from the front, ignoring what follows it, then divided by 1000 and floored. "12345678" becomes
// 12345.678 and so 12345. The result must lie between the script's minimum and 30000. Length
// matters too: "250,000" is accepted while the six characters of "250000" are refused.
TEST(AcceptedBudget, AnswersAcceptedAndRefused) {
  const struct {
    const char* answer;
    float budget_min;
    float accepted;  // 0 when refused
  } cases[] = {
      {"5000000", 5000, 5000},     {"5,000,000", 5000, 5000},
      {"4999999", 5000, 0},  // 4999.999 is below the minimum and has no commas
      {"4,999,999", 5000, 0},      {"30000000", 5000, 30000},
      {"30,000,000", 5000, 30000}, {"30000999", 5000, 30000},  // 30000.999 floors to 30000
      {"30001000", 5000, 0},       {"30,001,000", 5000, 0},
      {"250,000", 250, 250},       {"250000", 250, 0},  // six characters
      {"5,000", 250, 0},           {"12345678", 250, 12345},
      {"$5000000", 5000, 0},       {"5000000.5", 5000, 5000},
      {"  5000000", 5000, 5000},  // leading spaces skipped
      {"5000000 ", 5000, 5000},    {"5000000abc", 5000, 5000},
      {"-5000000", 250, 0},        {"", 250, 0},
      {"123456789012", 250, 0},  // twelve characters
      {"10000000000", 250, 0},   // eleven characters, far above the largest budget
      {"999,999", 250, 999},       {"1200000", 1200, 1200},
      {"1199999", 1200, 0},        {"4999999.9", 5000, 0},
      {"5000000.", 5000, 5000},    {"\t5000000", 5000, 5000},
      {"5000.0E3", 5000, 5000},    {"5000.0D3", 5000, 5000},  // the old double exponent
      {"5.0E+006", 5000, 5000},    {"5000000E", 5000, 5000},  // a letter without digits
      {"5000000E-", 5000, 5000},   {"99999999E99", 250, 0},   // far beyond any budget
      {"+5000000", 5000, 5000},    {"1,2,000,000", 250, 0},
  };
  for (const auto& c : cases) {
    const std::optional<float> budget = game::accepted_budget(c.answer, c.budget_min);
    // Zero can mark a refusal because it lies below every minimum in the table, so it is never an
    // accepted budget.
    if (c.accepted == 0) {
      EXPECT_FALSE(budget.has_value()) << c.answer << " gave " << budget.value_or(-1);
    } else {
      // This must stop the test on failure, since reading an empty optional in the next check is
      // undefined.
      ASSERT_TRUE(budget.has_value()) << c.answer;
      EXPECT_EQ(*budget, c.accepted) << c.answer;
    }
  }
}

// A game as it stands after casting, with salaries of 1500, that is $1,500,000. The second star's
// traits are set because the wording of event 6 depends on them; "94555555" gives the athlete. The
// minimum and cap are passed in so that each test can pick its own range.
game::GameState cast_game(float budget_min, float budget_cap) {
  game::GameState game;
  game::start_new_game(game, 0);
  game.script_lines[1] = "BONKERS!";
  game.budget_min = budget_min;
  game.budget_cap = budget_cap;
  game.star_names = {"", "Bartholomew Quenstock", "Dee Dee  Sparrowhawk", "Kip Hollowell"};
  game.star_traits[2] = game_test::traits_of("94555555");
  game.total_cost = 1500;
  return game;
}

TEST(BudgetQuestion, ShowsTheSalariesAndTheRangeThenAsksAgainInPlace) {
  ScriptedConsole con;
  game::GameState game = cast_game(5000, 30000);
  // The first answer is above the largest budget, the second just below the minimum, and the third
  // is the minimum itself. The first is also longer than the last, so leftover digits would show
  // behind it.
  con.type("123456789\r4999999\r5000000\r");
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 game::ask_production_budget(game);
               })
                .kind,
            RunOutcome::Kind::returned);
  EXPECT_EQ(game.production_budget, 5000);
  EXPECT_EQ(game.effective_budget, 5000);
  // The last answer stands alone after the "$": nothing of the longer answers before it.
  EXPECT_EQ(con.row_text(5), "$5000000" + std::string(32, ' '));
  EXPECT_EQ(con.cell(5, 1).fg, 15);
}

TEST(BudgetQuestion, ARefusedAnswerThatWrappedLeavesNoRowBehind) {
  ScriptedConsole con;
  game::GameState game = cast_game(5000, 30000);
  // The 101 characters fill rows 5 and 6 and put 21 more on row 7, so a refusal has to clear three
  // rows, not just the one where the question began.
  con.type(std::string(100, '7') + "\r5000000\r");  // "$" and 100 digits reach row 7
  con.run([&] {
    console::set_width(40);
    game::ask_production_budget(game);
  });
  EXPECT_EQ(game.production_budget, 5000);
  EXPECT_EQ(con.row_text(5), "$5000000" + std::string(32, ' '));
  EXPECT_EQ(con.row_text(6), std::string(40, ' '));
  EXPECT_EQ(con.row_text(7), std::string(40, ' ')) << con.dump();
}

// Two figures are kept apart: production_budget is the money spent, and effective_budget is the
// smaller of that and the cap. With a cap of 7000, spending 30000 counts as 7000, while 7000 and
// 250 count in full.
TEST(BudgetQuestion, ABudgetAboveTheCapIsSpentButCountsOnlyToTheCap) {
  const struct {
    const char* answer;
    float budget;
    float effective;
  } cases[] = {{"30000000\r", 30000, 7000}, {"7,000,000\r", 7000, 7000}, {"250,000\r", 250, 250}};
  for (const auto& c : cases) {
    ScriptedConsole con;
    game::GameState game = cast_game(250, 7000);
    con.type(c.answer);
    con.run([&] { game::ask_production_budget(game); });
    EXPECT_EQ(game.production_budget, c.budget) << c.answer;
    EXPECT_EQ(game.effective_budget, c.effective) << c.answer;
  }
}

// The bands cover 1 to 100 without gap or overlap, 31 + 40 + 15 + 8 + 4 + 2 draws. High draws are
// the good ones, and the dearest overrun comes up for two draws in a hundred.
TEST(Overrun, DrawsMapToTheirMessagesAndFractions) {
  const struct {
    int first;
    int last;
    const char* message;
    float fraction;
  } bands[] = {
      {70, 100, "The movie comes in on budget", 0},
      {30, 69, "The production went 2% over budget", 0.02f},
      {15, 29, "The production went 5% over budget", 0.05f},
      {7, 14, "The production went 10% over budget", 0.1f},
      {3, 6, "The production went 20% over budget", 0.2f},
      {1, 2, "The production went 30% over budget", 0.3f},
  };
  for (const auto& band : bands) {
    // Both ends of a band are included, so the draws on either side of each boundary are tested.
    for (int q = band.first; q <= band.last; ++q) {
      const game::Overrun overrun = game::overrun_for_draw(q);
      EXPECT_STREQ(overrun.message, band.message) << q;
      EXPECT_EQ(overrun.fraction, band.fraction) << q;
    }
  }
}

// Only the increase is floored, then added to the budget: 1234 * 0.2 is 246.8, giving 1234 + 246 =
// 1480. Precision matters in the first case. 0.02f is slightly less than 0.02, so the same product
// in double precision would fall just short of 100 and give 5099. On 49 the increase floors to
// nothing.
TEST(Overrun, TheIncreaseIsFlooredInSinglePrecision) {
  const struct {
    float budget;
    float fraction;
    float after;
  } cases[] = {
      {5000, 0.02f, 5100},  // 5000 * 0.02f rounds to exactly 100 in single precision
      {333, 0.3f, 432},     // floor(99.9)
      {250, 0.05f, 262},    // floor(12.5)
      {30000, 0.3f, 39000}, {30000, 0.1f, 33000}, {1234, 0.2f, 1480},
      {999, 0.02f, 1018},   {7000, 0, 7000},      {49, 0.02f, 49},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::budget_after_overrun(c.budget, c.fraction), c.after)
        << c.budget << " " << c.fraction;
  }
}

// Each event starts from publicity 3 and a total cost of 1500. Events 1 and 3 take 2 publicity; 2,
// 6 and 7 add 3, 2 and 1. Events 4 and 5 leave publicity alone and add 200 and 450 to the cost,
// matching the $200,000 and $450,000 in their texts. Draws 8 to 10 print nothing and change
// nothing.
TEST(ProductionEvent, MessagesFromRow8AndTheirEffects) {
  const struct {
    int r;
    std::vector<std::string> rows;  // rows 8 on
    float publicity;
    float total_cost;
  } cases[] = {
      {1,
       {"Bartholomew Quenstock has been", "arrested for possession of cocaine.",
        "The bad publicity could hurt the", "movie."},
       1,
       1500},
      {2,
       {"Dee Dee  Sparrowhawk is suing the", "National Enquirer. The publicity could",
        "be good for the movie."},
       6,
       1500},
      {3, {"A stunt man is killed while filming.", "The publicity could be bad."}, 1, 1500},
      {4,
       {"Kip Hollowell is injured in a car", "accident. The delay will cost you", "$200,000."},
       3,
       1700},
      {5,
       {"Bartholomew Quenstock hates the", "director. Getting a new one will cost", "$450,000."},
       3,
       1950},
      {6,
       {"Dee Dee  Sparrowhawk has started", "dating a famous athlete. The publicity",
        "could be good for the movie."},
       5,
       1500},
      {7,
       {"Bartholomew Quenstock has just written", "an autobiography. The publicity could",
        "be good for the movie."},
       4,
       1500},
      {8, {""}, 3, 1500},
      {9, {""}, 3, 1500},
      {10, {""}, 3, 1500},
  };
  for (const auto& c : cases) {
    ScriptedConsole con;
    game::GameState game = cast_game(250, 7000);
    con.run([&] {
      console::set_width(40);
      game::apply_production_event(game, c.r);
    });
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string expected = c.rows[i];
      expected.resize(40, ' ');
      const int row = 8 + static_cast<int>(i);
      std::string shown = con.row_text(row);
      // Each piece keeps the space it was split at.
      EXPECT_EQ(shown.substr(0, c.rows[i].size()), c.rows[i]) << "event " << c.r << "\n"
                                                              << con.dump();
      // Trims the padding so that the next check also rejects stray text after the message. On a
      // blank row find_last_not_of returns npos, and adding 1 wraps to 0, so the whole string is
      // erased; the silent events rely on this.
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(shown, c.rows[i]) << "event " << c.r;
    }
    // Draws from 8 up print nothing, so there is no text colour to check.
    if (c.r < 8) {
      EXPECT_EQ(con.cell(8, 1).fg, 3) << "event " << c.r;
    }
    EXPECT_EQ(game.publicity, c.publicity) << "event " << c.r;
    EXPECT_EQ(game.total_cost, c.total_cost) << "event " << c.r;
  }
}

// The same event as in the table, but a first trait digit of 1 instead of 9 turns the athlete into
// a singer. The wording also breaks elsewhere: "dating a famous" would need 41 columns with this
// name, so "famous" moves to row 9.
TEST(ProductionEvent, ASingerWhenTheSecondStarIsAnActor) {
  ScriptedConsole con;
  game::GameState game = cast_game(250, 7000);
  game.star_names[2] = "Kip Hollowell";
  game.star_traits[2] = game_test::traits_of("14555555");
  con.run([&] {
    console::set_width(40);
    game::apply_production_event(game, 6);
  });
  EXPECT_EQ(con.text_at(8, 1, 36), "Kip Hollowell has started dating a  ");
  EXPECT_EQ(con.text_at(9, 1, 15), "famous singer. ");
}

TEST(Production, TheWholePhaseAddsTheBudgetAfterOverrunToTheTotalCost) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    ScriptedConsole con;
    game::GameState game = cast_game(5000, 30000);
    // One refused answer, one accepted answer, and a space for the closing key prompt.
    con.type("nothing\r10,000,000\r ");
    ASSERT_EQ(con.run([&] {
                   console::seed_random(seed);
                   console::set_width(40);
                   game::production(game);
                 })
                  .kind,
              RunOutcome::Kind::returned);
    EXPECT_EQ(con.row_text(1), "Total cost of salaries: $1,500,000" + std::string(6, ' '));
    EXPECT_EQ(con.text_at(3, 1, 33), "How much do you want to spend on:");
    EXPECT_EQ(con.text_at(4, 1, 40), "production(5,000,000-30,000,000)" + std::string(8, ' '));
    EXPECT_EQ(con.cell(1, 1).fg, 13);
    // One overrun message on row 14, and the budget raised by what it says.
    const struct {
      const char* message;
      float raised;
    } overruns[] = {{"The movie comes in on budget", 10000},
                    {"The production went 2% over budget", 10200},
                    {"The production went 5% over budget", 10500},
                    {"The production went 10% over budget", 11000},
                    {"The production went 20% over budget", 12000},
                    {"The production went 30% over budget", 13000}};
    std::string overrun = con.row_text(14);
    overrun.erase(overrun.find_last_not_of(' ') + 1);
    // Stays 0 if row 14 holds none of the known messages, and the budget check then fails and
    // prints the text found.
    float raised = 0;
    for (const auto& o : overruns) {
      if (overrun == o.message) {
        raised = o.raised;
      }
    }
    EXPECT_EQ(game.production_budget, raised) << overrun;
    // The overrun raises the cost but not what the budget is worth to the film, so this stays at
    // the amount typed, which is below the cap.
    EXPECT_EQ(game.effective_budget, 10000);
    // What remains after salaries and the raised budget is the event's own cost. With a 5% overrun
    // and the injured star, the total is 1500 + 10500 + 200 = 12200, leaving 200. A budget added
    // twice, or added before the overrun, would leave some other figure.
    const float event_cost = game.total_cost - 1500 - raised;
    EXPECT_TRUE(event_cost == 0 || event_cost == 200 || event_cost == 450) << event_cost;
    // The total is kept in thousands, so the last three digits are printed as a fixed ",000".
    const std::string total = "TOTAL COST = $" + game::money_digits(game.total_cost) + ",000";
    EXPECT_EQ(con.text_at(19, 1, static_cast<int>(total.size())), total);
    EXPECT_EQ(con.text_at(24, 1, 24), " HIT ANY KEY TO CONTINUE");
  }
}

}  // namespace
