// RDQINTRO: the survey's launcher on the terminal.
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
  return console::run_program(argc, argv, about, launcher::run_launcher);
}
