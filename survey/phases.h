// The survey's start-up and its phases, run once each in this order.
#pragma once

#include <string_view>

#include "console/command_line.h"
#include "survey/results_table.h"
#include "survey/survey_state.h"

namespace survey {

void start_up(SurveyState& state);           // texts loaded, copy file opened, title page
void registration_form(SurveyState& state);  // the reader form with review
void flash_test(SurveyState& state);         // the phrase-flash test
void reading_passages(SurveyState& state);   // three passages with their questions
void final_report(SurveyState& state);       // report, printing, then on to "preview"

// The whole program. The web page also offers the session's results to save.
void run_survey();
void run_survey_offering(ResultsOffer offer);

// What --help says of the program, under its usage line.
inline constexpr std::string_view help_text =
    "The reading-skills survey: a reader form, a phrase-flash test, three reading\n"
    "passages with questions, and a report that can be paged and printed. It is\n"
    "started by RDQINTRO, which hands it the colour choice and the speed of the\n"
    "computer.";

// The command-line words of the survey's own.
inline constexpr console::ProgramCommand commands[] = {
    {"--results", "write the sessions kept in the results folder as one table",
     write_results_table}};

}  // namespace survey
