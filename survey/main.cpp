// QSTNR1: the reading-skills survey on the terminal.
#include "console/terminal.h"
#include "survey/phases.h"

int main(int, char** argv) {
  return console::run_on_terminal(argv[0], survey::run_survey);
}
