// The signals that end a program at once: Ctrl-C, a kill, a hang-up, Ctrl-\. The terminal guard
// gives the terminal back on each, and a file replacement holds them off until it is done.
#pragma once

#include <csignal>

namespace console {

inline constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace console
