// Turning the bytes a terminal sends for the keyboard into the keys the programs compare.
// Pure: no I/O, so that a table of cases can pin it down.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {

// The keys in the bytes of one read from the terminal. Enter (CR or LF) is "\r", Backspace and
// Delete-left (DEL or BS) are "\b", a lone Escape at the end of the read is "\x1b". Function,
// cursor and editing keys become a text starting with '\0' (the PC form: "\0" and the key's scan
// code, e.g. "\0H" for the up arrow), which no prompt lists; sequences we do not know become
// "\0" followed by their bytes without the Escape.
std::vector<std::string> decode_keys(std::string_view bytes);

// The bytes stop inside an escape sequence (or at a lone Escape): the host looks once more,
// without waiting, for the rest of it before decoding.
bool ends_in_unfinished_sequence(std::string_view bytes);

}  // namespace console
