// The path a reader walks, on a real terminal in tmux at 80 x 25: the launcher's menu and
// introduction, the survey's title page in colour, the reader form filled in, one entry
// corrected at the review, and the form accepted, which begins the session's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/testing/tmux_session.h"
#include "console/testing/work_folder.h"

namespace {

using testing_tmux::SessionOptions;
using testing_tmux::TmuxSession;

class WalkThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_tmux::tmux_available())
      GTEST_SKIP() << "tmux is not installed";
  }

  void start(int rows) {
    SessionOptions options;
    options.columns = 80;
    options.rows = rows;
    options.working_directory = RUN_DIR;
    options.erase = testing_tmux::Erase::every_cell_written;  // blank cells keep their colour
    options.env["SURVEY_RESULTS"] = results().string();       // never the run folder's results/
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{std::string(RUN_DIR) + "/RDQINTRO"}, options);
  }

  // Waits for the text, then presses a key: what the page waited for.
  void see_then_press(const std::string& text, const std::string& key) {
    ASSERT_TRUE(session->wait_for_text(text)) << "waiting for " << text << "\n"
                                              << session->screen_text();
    session->send_text(key);
  }

  // Types one form entry and Enter, then waits until the entry stands alone on its row.
  void type_entry(int n, const std::string& text) {
    session->send_text(text);
    session->send_keys("Enter");
    ASSERT_TRUE(testing_tmux::wait_until([&] {
      const std::string row = session->row(n + 8);
      return row.find("(Enter)") == std::string::npos && row.find(text) != std::string::npos;
    })) << "entry "
        << n << "\n"
        << session->screen_text();
  }

  bool contains_all(const std::vector<std::string>& texts) const {
    const std::string shown = session->screen_text();
    for (const std::string& text : texts) {
      if (shown.find(text) == std::string::npos)
        return false;
    }
    return true;
  }

  std::filesystem::path results() const { return work_.path() / "results"; }

  // The session files begun in the results folder.
  std::vector<std::filesystem::path> kept_files() const {
    std::vector<std::filesystem::path> files;
    std::error_code none_yet;
    for (const auto& entry : std::filesystem::directory_iterator(results(), none_yet))
      files.push_back(entry.path());
    return files;
  }

  testing_support::WorkFolder work_;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(WalkThrough, FromTheMenuToAnAcceptedForm) {
  start(25);
  see_then_press("Enter Selection", "9");  // ignored
  ASSERT_TRUE(session->wait_for_text("3 - IBM PC-AT"));
  session->send_text("2");
  see_then_press(std::string(63, '_'), "k");  // the cover
  see_then_press("WELCOME TO THE READING SKILLS SURVEY", "k");
  see_then_press("HOW THE SURVEY RUNS", "k");
  see_then_press("THE READING PASSAGES", "k");
  // Page 4 starts the survey at once; its first prompt stands under the page.
  ASSERT_TRUE(session->wait_for_text("Press any key to continue.")) << session->screen_text();
  EXPECT_NE(session->screen_text().find("HOW LONG IT TAKES"), std::string::npos);
  EXPECT_EQ(session->row(22).substr(28, 26), "Press any key to continue.");
  session->send_text("k");

  ASSERT_TRUE(session->wait_for_text("PRESS ANY KEY TO BEGIN")) << session->screen_text();
  const std::string title_row = session->row(6);
  const auto title_col = static_cast<int>(title_row.find("READING SKILLS SURVEY")) + 1;
  ASSERT_GT(title_col, 0);
  const testing_tmux::ShownCell title = session->cell(6, title_col);
  EXPECT_EQ(title.fg, 4) << "blue text";
  EXPECT_EQ(title.bg, 7) << "on light grey";
  EXPECT_EQ(session->cell(6, title_col - 1).bg, 7) << "the blank before the title too";
  const auto heading_col = static_cast<int>(session->row(8).find("QUESTIONNAIRE")) + 1;
  EXPECT_EQ(session->cell(8, heading_col).fg, 1) << "headings in red";
  session->send_text("k");

  ASSERT_TRUE(session->wait_for_text("READER REGISTRATION FORM")) << session->screen_text();
  type_entry(1, "Ann");
  type_entry(2, "Leigh");
  type_entry(3, "f");
  type_entry(4, "Hill Road School");
  type_entry(5, "Orton");
  session->send_text("8");
  session->send_keys("Enter");

  ASSERT_TRUE(session->wait_for_text("press X")) << session->screen_text();
  EXPECT_NE(session->row(11).find("<3> F"), std::string::npos) << session->screen_text();
  session->send_text("2");
  ASSERT_TRUE(session->wait_for_text("Type the new answer for item 2:")) << session->screen_text();
  // The field under the question comes later in the same update.
  EXPECT_TRUE(testing_tmux::wait_until([&] {
    return session->row(19).substr(30, 27) == std::string(20, '.') + "(Enter)";
  })) << session->screen_text();
  session->send_text("Brook");
  session->send_keys("Enter");
  ASSERT_TRUE(testing_tmux::wait_until([&] {
    return session->row(10).find("<2> Brook") != std::string::npos;
  })) << session->screen_text();
  EXPECT_NE(session->row(9).find("<1> Ann"), std::string::npos);
  session->send_text("x");
  // Accepted: the survey goes on past the form.
  ASSERT_TRUE(testing_tmux::wait_until([&] {
    return session->screen_text().find("(   )") == std::string::npos;
  })) << session->screen_text();
  EXPECT_EQ(session->screen_text().find("READER REGISTRATION FORM"), std::string::npos);
  EXPECT_FALSE(session->program_exited());
  // The session has its file from here on, under the name as corrected, marked incomplete.
  ASSERT_TRUE(testing_tmux::wait_until([&] { return kept_files().size() == 1; }));
  const std::filesystem::path kept = kept_files().front();
  EXPECT_TRUE(kept.filename().string().ends_with("_Ann-Brook.csv")) << kept;
  std::ifstream in(kept, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find(",summary,"), std::string::npos) << text;
  EXPECT_NE(text.find(",state,incomplete\r\n"), std::string::npos) << text;
}

// The windows terminals open with: 24 rows, tmux's pane of 23 in them, and the fewest the
// programs take, 20: every page of the launcher and the form asks in sight, and an entry is
// typed where its dots are.
TEST_F(WalkThrough, InTwentyToTwentyFourRowsEveryPromptIsInSight) {
  for (const int rows : {24, 23, 20}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    start(rows);
    ASSERT_TRUE(session->wait_for_text("Enter Selection")) << session->screen_text();
    ASSERT_TRUE(testing_tmux::wait_until([&] {
      return contains_all({"1 - ", "2 - ", "3 - IBM PC-AT"});
    })) << session->screen_text();
    session->send_text("2");
    see_then_press(std::string(63, '_'), "k");
    see_then_press("WELCOME TO THE READING SKILLS SURVEY", "k");
    see_then_press("HOW THE SURVEY RUNS", "k");
    see_then_press("THE READING PASSAGES", "k");
    see_then_press("Press any key to continue.", "k");
    see_then_press("PRESS ANY KEY TO BEGIN", "k");
    ASSERT_TRUE(session->wait_for_text("READER REGISTRATION FORM")) << session->screen_text();
    for (const char* entry : {"Ann", "Leigh", "f", "Hill Road School", "Orton", "8"}) {
      ASSERT_TRUE(testing_tmux::wait_until([&] {
        return session->cursor_visible() &&
               session->row(session->cursor_row()).find("(Enter)") != std::string::npos;
      })) << entry
          << "\n"
          << session->screen_text();
      session->send_text(entry);
      session->send_keys("Enter");
    }
    ASSERT_TRUE(session->wait_for_text("press X")) << session->screen_text();
    EXPECT_TRUE(contains_all({"<1> Ann", "<2> Leigh", "<4> Hill Road School", "<6> 8"}))
        << session->screen_text();
    session->send_text("x");
    ASSERT_TRUE(testing_tmux::wait_until([&] {
      return session->screen_text().find("READER REGISTRATION FORM") == std::string::npos;
    })) << session->screen_text();
    EXPECT_EQ(session->screen_text().find("This window has"), std::string::npos);
    EXPECT_FALSE(session->program_exited());
  }
}

}  // namespace
