// Shared inside the console library only: the failure path that every service takes, and the
// resets that give a test a fresh set of services. Programs do not include this.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"

namespace console::detail {

// Records the failure in the armed trap (the first one only), or else ends the program with it.
void report_failure(const Failure& failure);
// Ends the program through the host; whatever is still open is let go first, since nothing can
// be reported after.
[[noreturn]] void end_program(int status, const std::optional<Failure>& failure);
// No trap armed and no failure recorded.
void reset_failure_trap();

// Files: everything closed without reporting, for an ending program or a fresh test.
void discard_open_files();
// Writes past the file-size limit fail with EFBIG instead of killing the program.
void ignore_file_size_signal();
// The print job handed over quietly (an ending program can report nothing more).
void discard_print_job();

// The command the program was started by, for command_started_as().
void note_started_as(std::string_view command);

// Every service back to its state at program start: screen, files, print job, received values,
// trap, random generator.
void reset_services();

}  // namespace console::detail
