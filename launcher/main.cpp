// RDQINTRO: the survey's launcher on the terminal.
#include "console/terminal.h"
#include "launcher/launcher.h"

int main(int, char** argv) {
  return console::run_on_terminal(argv[0], launcher::run_launcher);
}
