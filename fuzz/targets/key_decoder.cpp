// The key decoder under any bytes from the terminal: every key is a non-empty text, a key
// without a character is "\0" and at least one more byte, and decoding is a function of the
// bytes alone.
#include "console/terminal/key_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> keys = console::decode_keys(bytes);
  std::size_t total = 0;
  for (const std::string& key : keys) {
    fuzz::expect(!key.empty(), "no key is empty");
    fuzz::expect(key[0] != '\0' || key.size() >= 2, "a key without a character has a code");
    total += key.size();
  }
  fuzz::expect(keys.size() <= size, "no more keys than bytes");
  fuzz::expect(total <= 2 * size, "keys come from the bytes");
  fuzz::expect(console::decode_keys(bytes) == keys, "the same bytes give the same keys");
  (void)console::ends_in_unfinished_sequence(bytes);
  return 0;
}
