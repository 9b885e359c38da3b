// What one program hands the next across a program start: its last screen and the chain values.
// Both travel as one line of printable ASCII (no spaces, quotes or control characters), so the
// text can pass through an environment variable or a command-line argument unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"

namespace console {

std::string encode_handover(const Screen& screen, const std::vector<ChainValue>& chain);

// Fills screen and chain from a text made by encode_handover. On a malformed text returns false
// and leaves both untouched.
bool decode_handover(std::string_view text, Screen& screen, std::vector<ChainValue>& chain);

// Takes in what the program that started this one handed on, as a text made by
// encode_handover: its screen and values become this program's (adopt_handover). A malformed
// text is passed over; returns whether one was taken in.
bool take_in_handover(std::string_view text);

}  // namespace console
