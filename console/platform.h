// The few calls of the console services that differ between systems. Each host has a file of
// its own in platform/: linux.cpp uses what Linux and glibc offer, posix.cpp only what POSIX
// and ncurses guarantee, so that a port to another system starts from the second.
#pragma once

#include <time.h>

#include <string>

namespace console::platform {

// A pipe whose two ends are closed in any program this one starts. False (errno set) on failure.
bool open_pipe(int ends[2]);

// Takes away a pending instance of a signal that this thread blocks, without waiting when none
// is pending.
void discard_pending_signal(int signal_number);

enum class SleepEnd { deadline_reached, interrupted };
// Sleeps until the monotonic clock reaches the deadline, or until a signal arrives.
SleepEnd sleep_until_monotonic(const timespec& deadline);

// Makes the curses library size the screen from the terminal itself, before any LINES or COLUMNS
// left in the environment. Called before the screen is set up.
void size_screen_from_terminal();

// The running program's file, as exactly as the system tells it; the path it was started by is
// the fallback (found on PATH when it holds no slash). Empty when it cannot be found.
std::string executable_path(const std::string& started_as);

// The same found from the path alone (the same on every host).
std::string path_started_as(const std::string& started_as);

}  // namespace console::platform
