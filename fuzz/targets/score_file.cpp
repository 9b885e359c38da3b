// The score file: any bytes under its name either end the program with the failure line or
// load; what loads, saved and loaded again, gives the same tables and the same check verdict,
// and so does every later round.
#include "game/score_file.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "fuzz/fuzz_support.h"
#include "game/score_tables.h"

namespace {

// When loaded is false the load was cut short, so board is to be read only after loaded has been
// checked.
struct Loaded {
  bool loaded = false;
  game::ScoreBoard board;
};

// Each load gets a console and a board of its own, so nothing carries over from one round to the
// next except the file on disk. A refused file ends the run early, which shows as an outcome other
// than returned.
Loaded load() {
  console::ScriptedConsole con;
  Loaded result;
  const console::RunOutcome outcome = con.run([&] { game::load_score_file(result.board); });
  result.loaded = outcome.kind == console::RunOutcome::Kind::returned;
  return result;
}

void save(const game::ScoreBoard& board) {
  console::ScriptedConsole con;
  // The copy leaves the caller's board as it was loaded, ready to be compared with what the next
  // load gives.
  game::ScoreBoard saved = board;
  saved.entries_this_game.clear();
  std::optional<console::Failure> failure;
  const console::RunOutcome outcome = con.run([&] { failure = game::save_score_file(saved); });
  fuzz::expect(outcome.kind == console::RunOutcome::Kind::returned && !failure,
               "a loaded file saves");
}

bool plain_text(const std::string& text) {
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up could be negative and count as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '"')
      return false;
  }
  return true;
}

// Here a is the board before the save and b the one loaded after it. With exact false, titles and
// initials holding control characters or quotes are not compared; with exact true every text must
// match.
void expect_same_tables(const game::ScoreBoard& a, const game::ScoreBoard& b, bool exact) {
  for (int table = 1; table <= game::score_table_count; ++table) {
    for (int rank = 1; rank <= game::score_rank_count; ++rank) {
      const game::ScoreEntry& x = a.score_tables[table][rank];
      const game::ScoreEntry& y = b.score_tables[table][rank];
      fuzz::expect(std::isfinite(y.value) && std::fabs(y.value) <= game::largest_score_value,
                   "stored values are finite and in range");
      if (exact || plain_text(x.title))
        fuzz::expect(x.title == y.title, "titles read back");
      if (exact || plain_text(x.initials))
        fuzz::expect(x.initials == y.initials, "initials read back");
      // The print form keeps seven significant digits.
      const float written = console::value_of(console::number_text(x.value));
      fuzz::expect(y.value == written || (exact && x.value == y.value), "values read back");
    }
  }
  fuzz::expect(a.check_failed == b.check_failed, "the check verdict stays");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  // An earlier input may have left its score file in the scratch folder.
  std::filesystem::remove("TOPSC.dat");
  fuzz::write_file("TOPSC.dat", std::string_view(reinterpret_cast<const char*>(data), size));
  const Loaded first = load();
  if (!first.loaded)
    return 0;
  save(first.board);
  const Loaded second = load();
  fuzz::expect(second.loaded, "a saved file loads");
  // The first save may change awkward text and drop digits, so only the second round is held to an
  // exact match.
  expect_same_tables(first.board, second.board, false);
  save(second.board);
  const Loaded third = load();
  fuzz::expect(third.loaded, "a file saved twice loads");
  expect_same_tables(second.board, third.board, true);
  return 0;
}
