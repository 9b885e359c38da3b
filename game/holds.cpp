// Holding a screen: sent at once, then left as it is for the hold's time.
#include "game/holds.h"

#include "console/console.h"

namespace game {

void hold_screen(Hold hold) {
  console::wait_seconds(hold_seconds(hold));
}

}  // namespace game
