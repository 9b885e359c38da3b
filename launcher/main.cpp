// RDQINTRO: the survey's launcher on the terminal.
#include "console/command_line.h"
#include "console/terminal.h"
#include "launcher/launcher.h"

namespace {

constexpr console::ProgramAbout about{
    "RDQINTRO",
    "The reading-skills survey: asks which kind of computer is in use, shows the introduction\n"
    "pages and starts the survey (QSTNR1).",
    "6 RDQINTRO"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = console::answer_command_line(argc, argv, about))
    return *status;
  return console::run_on_terminal(argv[0], launcher::run_launcher);
}
