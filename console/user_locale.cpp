// The character type of the user's locale. Only LC_CTYPE is taken: the programs' numbers are
// printed and read in the C form whatever the user's country.
#include "console/user_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace console {

void adopt_user_character_type() {
  std::setlocale(LC_CTYPE, "");
}

bool user_characters_are_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace console
