// The web page as the console's host: the screen model drawn into the page's text rows, keys
// taken from the page's keyboard events, waits that suspend the program (Asyncify) while the
// page goes on, and the start of another program as a move to its page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/screen.h"

namespace web {

class PageHost final : public console::Host {
 public:
  void present(const console::Screen& screen) override;
  std::optional<std::string> take_key(console::KeyWait wait) override;
  void drop_typed_ahead() override;
  double monotonic_seconds() override;
  void sleep_until(double monotonic_deadline, console::WaitPrecision precision) override;
  console::LocalTime local_time() override;
  // The page fits any window (it is scaled to it), so it never hides the screen behind a notice.
  double hidden_seconds() override { return 0; }
  std::optional<double> measured_exposure_seconds() override { return measured_exposure_; }
  console::Printer& printer() override;
  [[noreturn]] void end(int status, const std::optional<console::Failure>& failure) override;
  StartFailure start(const std::string& name, Program kind, const console::Screen& screen,
                     const std::vector<console::ChainValue>& chain) override;
  bool take_turn(const std::string& lock, console::TurnWait wait) override;
  void end_turn(const std::string& lock) override;
  void offer_replay(const std::string& setting, const std::string& value) override;

 private:
  void draw_row(const console::Screen& screen, int row);

  std::optional<console::Screen> shown_;
  std::optional<double> measured_exposure_;  // seconds, counted in frames by the page  // what the
                                             // page shows, so that only changes are sent
};

// The programs that have a page in the web edition; a start of any other is a start of a
// program that is not there.
bool has_page(const std::string& program);

}  // namespace web
