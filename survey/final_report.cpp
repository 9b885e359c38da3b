// Placeholder for the survey phase; filled in shortly.
#include "survey/phases.h"

namespace survey {

void final_report(SurveyState& s) { (void)s; }

}  // namespace survey
