// Inside tmux, which drops the line-width sequences, "auto" keeps the narrow screen without
// asking the terminal anything; "on" sends them all the same, as the user asked.
#include <gtest/gtest.h>

#include <string>

#include "console/testing/tmux_session.h"
#include "console/tests/test_programs.h"

namespace {

using testing_tmux::SessionOptions;
using testing_tmux::TmuxSession;

using console::testing_support::probe;
constexpr double patience_seconds = 60;

// What the second copy of the probe sends when it takes over the first one's 40-column screen.
std::string output_of_second_copy(const char* wide_setting) {
  SessionOptions options;
  options.columns = 80;
  options.rows = 25;
  if (wide_setting != nullptr)
    options.env["PROBE_WIDE"] = wide_setting;
  TmuxSession session({probe, "40"}, options);
  EXPECT_TRUE(session.wait_for_text("READY", patience_seconds)) << session.screen_text();
  session.start_recording_output();
  session.send_text("s");
  EXPECT_TRUE(session.wait_for_text("SECOND", patience_seconds)) << session.screen_text();
  std::string output;
  testing_tmux::wait_until(
      [&] {
        output = session.recorded_output();
        return output.find("SECOND") != std::string::npos;
      },
      patience_seconds);
  if (wide_setting == nullptr) {
    EXPECT_EQ(session.row(1).substr(20, 12), "COLOUR PROBE") << "the narrow screen, centred";
  }
  return output;
}

TEST(WideLinesInTmux, AutoKeepsTheNarrowScreenAndAsksNothing) {
  if (!testing_tmux::tmux_available())
    GTEST_SKIP() << "tmux is not installed";
  const std::string output = output_of_second_copy(nullptr);
  EXPECT_EQ(output.find("\x1b[>0q"), std::string::npos) << "no version query";
  EXPECT_EQ(output.find("\x1b[c"), std::string::npos) << "no device-attributes query";
  EXPECT_EQ(output.find("\x1b#6"), std::string::npos) << "no double-width line";
}

TEST(WideLinesInTmux, OnSendsEveryRowAsADoubleWidthLine) {
  if (!testing_tmux::tmux_available())
    GTEST_SKIP() << "tmux is not installed";
  const std::string output = output_of_second_copy("on");
  int lines = 0;
  for (std::size_t at = output.find("\x1b#6"); at != std::string::npos;
       at = output.find("\x1b#6", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 25);
  EXPECT_EQ(output.find("\x1b[>0q"), std::string::npos) << "no question when told";
}

}  // namespace
