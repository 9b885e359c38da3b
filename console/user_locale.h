// The user's locale as far as characters go: whether the terminal and the printer take UTF-8.
#pragma once

namespace console {

// Takes the character type of the user's locale (LC_CTYPE alone: numbers keep their C form) and
// says whether it is UTF-8. Called once by the terminal host before the terminal is set up.
void adopt_user_character_type();

// The locale's characters are UTF-8 (after adopt_user_character_type; "C" before it).
bool user_characters_are_utf8();

}  // namespace console
