// RDQINTRO: the survey's launcher on the terminal.
#include "console/terminal/terminal.h"
#include "launcher/launcher.h"

int main(int argc, char** argv) {
  return console::run_program(argc, argv, {"RDQINTRO", launcher::help_text, "6 RDQINTRO"},
                              launcher::run_launcher);
}
