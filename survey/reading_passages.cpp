// Placeholder for the survey phase; filled in shortly.
#include "survey/phases.h"

namespace survey {

void reading_passages(SurveyState& s) { (void)s; }

}  // namespace survey
