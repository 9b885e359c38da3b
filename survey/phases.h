// The survey's start-up and its phases, run once each in this order.
#pragma once

#include "survey/survey_state.h"

namespace survey {

void start_up(SurveyState& s);           // texts loaded, copy file opened, title page
void registration_form(SurveyState& s);  // the reader form with review
void flash_test(SurveyState& s);         // the phrase-flash test
void reading_passages(SurveyState& s);   // three passages with their questions
void final_report(SurveyState& s);       // report, printing, then on to "preview"

// The whole program.
void run_survey();

}  // namespace survey
