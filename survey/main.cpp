// QSTNR1: the reading-skills survey on the terminal.
#include "console/terminal/terminal.h"
#include "survey/phases.h"

int main(int argc, char** argv) {
  return console::run_program(
      argc, argv, {"QSTNR1", survey::help_text, "6 QSTNR1", survey::commands}, survey::run_survey);
}
