// The whole survey: the chain block as the launcher handed it on, start-up, then the phases;
// the session's file is kept from the moment the form is complete.
#include "console/console.h"
#include "launcher/chain/chain_block.h"
#include "survey/phases.h"
#include "survey/session_file.h"

namespace survey {

void run_survey() {
  run_survey_offering(nullptr);
}

void run_survey_offering(ResultsOffer offer) {
  SurveyState state;
  state.offer_results = offer;
  state.chain = launcher::chain_from_slots(console::received_chain());
  start_up(state);
  registration_form(state);
  begin_session_file(state);
  flash_test(state);
  reading_passages(state);
  final_report(state);
}

}  // namespace survey
