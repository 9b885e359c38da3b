// The survey's start-up and its phases, run once each in this order.
#pragma once

#include "survey/survey_state.h"

namespace survey {

void start_up(SurveyState& state);           // texts loaded, copy file opened, title page
void registration_form(SurveyState& state);  // the reader form with review
void flash_test(SurveyState& state);         // the phrase-flash test
void reading_passages(SurveyState& state);   // three passages with their questions
void final_report(SurveyState& state);       // report, printing, then on to "preview"

// The whole program.
void run_survey();

}  // namespace survey
