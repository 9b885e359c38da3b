// What the pane wrapper and the tmux harness agree on.
#pragma once

namespace testing_tmux {

// Once the program has ended, the wrapper sets the pane's title to this (after a CAN, which ends
// any sequence the program left unfinished). tmux reads a pane's bytes in order, so when the
// title shows it, everything the program wrote is on the screen the harness reads.
inline constexpr char program_ended_title[] = "pane wrapper: the program has ended";

}  // namespace testing_tmux
