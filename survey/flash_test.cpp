// Placeholder for the survey phase; filled in shortly.
#include "survey/phases.h"

namespace survey {

void flash_test(SurveyState& s) { (void)s; }

}  // namespace survey
