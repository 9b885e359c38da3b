// The screens the game draws without waiting for a key, and how long each stays up before the
// game goes on. Without a hold they would be replaced before the terminal ever showed them.
// Keys typed during a hold stay typed ahead for the next prompt.
#pragma once

namespace game {

enum class Hold {
  scripts_bought,  // the three "Buying script number" rows
  script_chosen,   // the chosen offer's digit after the question
  casting_call,    // the blinking CASTING CALL and PLEASE WAIT
  last_role_cast,  // role 3's cast line
  scores_reset,    // KISS THE OLD SCORES GOODBYE.....
  scores_kept,     // THE OLD SCORES ARE STILL INTACT.
};

// A message is held long enough to be read, an accepted answer long enough to be seen.
inline constexpr double message_seconds = 1.0;
inline constexpr double accepted_answer_seconds = 0.5;

constexpr double hold_seconds(Hold hold) {
  switch (hold) {
    case Hold::script_chosen:
    case Hold::last_role_cast:
      return accepted_answer_seconds;
    case Hold::scripts_bought:
    case Hold::casting_call:
    case Hold::scores_reset:
    case Hold::scores_kept:
      return message_seconds;
  }
  return message_seconds;
}

// Sends the screen to the terminal and keeps it there for the hold's time.
void hold_screen(Hold hold);

}  // namespace game
