// The hand-over text from the environment: decoded, encoded and decoded again, it must give the
// same screen and values; whatever decodes is in range for the screen.
#include "console/handover.h"

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  console::Screen screen;
  std::vector<console::ChainValue> chain;
  if (!console::decode_handover(text, screen, chain))
    return 0;
  fuzz::expect(screen.width() == 40 || screen.width() == 80, "the width is one of the two");
  fuzz::expect(screen.row() >= 1 && screen.row() <= console::Screen::rows, "the row is on screen");
  fuzz::expect(screen.col() >= 1 && screen.col() <= screen.width() + 1, "the column is on screen");
  const std::string encoded = console::encode_handover(screen, chain);
  console::Screen again;
  std::vector<console::ChainValue> chain_again;
  fuzz::expect(console::decode_handover(encoded, again, chain_again), "an encoded text decodes");
  fuzz::expect(again == screen, "the screen comes back");
  fuzz::expect(console::encode_handover(again, chain_again) == encoded, "the values come back");
  return 0;
}
