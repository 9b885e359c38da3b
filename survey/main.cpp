// QSTNR1: the reading-skills survey on the terminal.
#include "console/terminal.h"
#include "survey/phases.h"

namespace {

constexpr console::ProgramAbout about{
    "QSTNR1",
    "The reading-skills survey: a reader form, a phrase-flash test, three reading passages\n"
    "with questions, and a report that can be paged and printed. It is started by RDQINTRO,\n"
    "which hands it the colour choice and the speed of the computer.",
    "6 QSTNR1"};

}  // namespace

int main(int argc, char** argv) {
  return console::run_program(argc, argv, about, survey::run_survey);
}
