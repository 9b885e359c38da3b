// Plays one game of zarno on the scripted console and prints, as JSON, every screen the game
// showed when it waited for a key, the key it was given, how the run ended (at the end menu,
// or with a failure) and the score file it left. The browser test gives the page the same keys
// and expects the same screens, the same end and the same file.
//
//   game_transcript        (in a folder with the game's data files; ZARNO_SEED fixes the game)
//
// The keys come from a simple player: no instructions, the first script, each role to the
// first candidate the game accepts, a budget of $5,000,000, the initials XYZ, Q)uit at a damaged
// score file (keeping it aside would name it by the time of day, which no two runs share), and
// any other key a space. The run stops at the end menu.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/character_set.h"
#include "console/host.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/screen_text.h"
#include "game/phases.h"

namespace {

using testing_support::shows;

// A game that has not reached its end menu after this many keys has gone wrong.
constexpr int most_keys = 3000;

struct Step {
  console::Screen screen;
  std::string key;  // empty at the end menu, where the run stops
};

class Player {
 public:
  // The next keys for this screen; nothing at the end menu.
  std::optional<std::string> keys_for(const console::Screen& screen) {
    if (shows(screen, "P)LAY AGAIN"))
      return std::nullopt;
    if (shows(screen, "THE SCORE FILE IS DAMAGED:"))
      return "q";
    if (shows(screen, "ENTER YOUR INITIALS:") && !initials_typed_) {
      initials_typed_ = true;
      return "xyz\r";
    }
    if (shows(screen, "Do you need instructions(Y/N)?"))
      return "n";
    if (shows(screen, "Which do you want to produce(1 - 3)?"))
      return "1";
    if (shows(screen, "production(") && !budget_typed_) {
      budget_typed_ = true;
      return "5000000\r";
    }
    if (shows(screen, "Who will you cast as the") && casting_roles_ < 3)
      return next_candidate(screen.row());
    return " ";
  }

 private:
  // Roles are asked three rows apart; a refused candidate is asked for again in place, and the
  // next candidate is tried.
  std::string next_candidate(int cursor_row) {
    if (cursor_row != role_row_) {
      role_row_ = cursor_row;
      candidate_ = 0;
    }
    ++candidate_;
    if (candidate_ > 12) {
      candidate_ = 0;
      ++casting_roles_;  // nobody fits: leave it to the game
    }
    return std::to_string(candidate_) + "\r";
  }

  bool initials_typed_ = false;
  bool budget_typed_ = false;
  int role_row_ = 0;
  int candidate_ = 0;
  int casting_roles_ = 0;
};

// The scripted console for everything but the keys, which the player chooses screen by screen.
class PlayingHost final : public console::Host {
 public:
  explicit PlayingHost(console::ScriptedConsole& scripted) : scripted_(scripted) {}

  std::vector<Step> steps;

  void present(const console::Screen& screen) override { scripted_.present(screen); }
  std::optional<std::string> take_key(console::KeyWait wait) override {
    if (wait != console::KeyWait::forever)
      return scripted_.take_key(wait);
    const console::Screen& screen = console::current_screen();
    if (pending_.empty() && static_cast<int>(steps.size()) < most_keys) {
      if (const auto keys = player_.keys_for(screen)) {
        for (char key : *keys) pending_.emplace_back(1, key);
      }
    }
    if (pending_.empty()) {
      steps.push_back(Step{screen, {}});
      return scripted_.take_key(wait);  // no key left: the run ends here
    }
    const std::string key = pending_.front();
    pending_.erase(pending_.begin());
    steps.push_back(Step{screen, key});
    return key;
  }
  void drop_typed_ahead() override { pending_.clear(); }
  double monotonic_seconds() override { return scripted_.monotonic_seconds(); }
  void sleep_until(double deadline, console::WaitPrecision precision) override {
    scripted_.sleep_until(deadline, precision);
  }
  console::LocalTime local_time() override { return scripted_.local_time(); }
  double hidden_seconds() override { return scripted_.hidden_seconds(); }
  std::optional<double> measured_exposure_seconds() override {
    return scripted_.measured_exposure_seconds();
  }
  console::Printer& printer() override { return scripted_.printer(); }
  [[noreturn]] void end(int status, const std::optional<console::Failure>& failure) override {
    scripted_.end(status, failure);
  }
  StartFailure start(const std::string& name, Program kind, const console::Screen& screen,
                     const std::vector<console::ChainValue>& chain) override {
    return scripted_.start(name, kind, screen, chain);
  }

 private:
  console::ScriptedConsole& scripted_;
  Player player_;
  std::vector<std::string> pending_;
};

// A JSON string of UTF-8 text.
std::string json_text(const std::string& text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += ch;
    }
  }
  return quoted + "\"";
}

// Each cell as the page shows it: the PC's characters beyond ASCII as their Unicode
// characters, control bytes as "?", and its look as foreground, background and blinking in
// hexadecimal.
std::string row_json(const console::Screen& screen, int row) {
  std::string text;
  std::string looks;
  constexpr char hex[] = "0123456789abcdef";
  for (int col = 1; col <= screen.width(); ++col) {
    const console::Cell& cell = screen.cell(row, col);
    const auto byte = static_cast<unsigned char>(cell.ch);
    if (byte >= 0x80)
      text += console::utf8_from_pc_text(std::string(1, cell.ch));
    else
      text += byte >= 0x20 && byte < 0x7f ? cell.ch : '?';
    looks += hex[cell.fg & 15];
    looks += hex[cell.bg & 15];
    looks += cell.blink ? '1' : '0';
  }
  return "{\"text\":" + json_text(text) + ",\"looks\":" + json_text(looks) + "}";
}

// The columns, the border's colour and the cursor (row and column, null when hidden), as the
// page draws them: after a text that exactly filled its row the cursor stays on the last column.
std::string frame_json(const console::Screen& screen) {
  const std::string cursor = screen.cursor_visible()
                                 ? "[" + std::to_string(screen.row()) + "," +
                                       std::to_string(std::min(screen.col(), screen.width())) + "]"
                                 : "null";
  return "{\"columns\":" + std::to_string(screen.width()) +
         ",\"border\":" + std::to_string(screen.border()) + ",\"cursor\":" + cursor + "}";
}

std::string file_text(const char* name) {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

int main() {
  console::ScriptedConsole scripted;
  PlayingHost host(scripted);
  console::install_host(&host);
  const console::RunOutcome outcome = scripted.run(game::run_game);
  console::install_host(&scripted);
  const bool at_end_menu = outcome.kind == console::RunOutcome::Kind::keys_exhausted &&
                           !host.steps.empty() && host.steps.back().key.empty();
  const bool failed = outcome.kind == console::RunOutcome::Kind::ended && outcome.failure;
  if (!at_end_menu && !failed) {
    std::fprintf(stderr, "game_transcript: the game neither reached its end menu nor failed\n");
    return 1;
  }
  std::string json = "{\"end\":";
  json += at_end_menu
              ? "{\"menu\":true}"
              : "{\"status\":" + std::to_string(outcome.status) +
                    ",\"message\":" + json_text(console::failure_message(*outcome.failure)) + "}";
  json += ",\"steps\":[";
  for (std::size_t i = 0; i < host.steps.size(); ++i) {
    const Step& step = host.steps[i];
    json += i == 0 ? "\n" : ",\n";
    json +=
        "{\"key\":" + json_text(step.key) + ",\"frame\":" + frame_json(step.screen) + ",\"rows\":[";
    for (int row = 1; row <= console::Screen::rows; ++row) {
      json += (row == 1 ? "" : ",") + row_json(step.screen, row);
    }
    json += "]}";
  }
  json += "],\n\"score_file\":" + json_text(file_text("TOPSC.dat")) + "}\n";
  std::fputs(json.c_str(), stdout);
  return 0;
}
