// The whole survey: the chain block as the launcher handed it on, start-up, then the phases.
#include "console/console.h"
#include "launcher/chain/chain_block.h"
#include "survey/phases.h"

namespace survey {

void run_survey() {
  SurveyState s;
  s.chain = launcher::chain_from_slots(console::received_chain());
  start_up(s);
  registration_form(s);
  flash_test(s);
  reading_passages(s);
  final_report(s);
}

}  // namespace survey
