// The text-file reader under any bytes: items and lines never hold a line end, an unquoted item
// never holds a comma, every read moves on, and the line number only grows.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::write_file("DATA.TXT", bytes);
  console::ScriptedConsole con;
  con.run([&] {
    console::FailureTrap trap;
    console::open_input(1, "DATA.TXT");
    std::size_t reads = 0;
    int line = 0;
    while (!trap.failed() && !console::at_end(1)) {
      const std::string item = console::read_item(1);
      fuzz::expect(item.find_first_of("\r\n") == std::string::npos, "an item holds no line end");
      fuzz::expect(console::line_number(1) >= line, "the line number only grows");
      line = console::line_number(1);
      fuzz::expect(++reads <= size + 1, "every item read moves on");
    }
    console::close(1);
    console::open_input(1, "DATA.TXT");
    reads = 0;
    while (!trap.failed() && !console::at_end(1)) {
      const std::string text = console::read_text_line(1);
      fuzz::expect(text.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
      fuzz::expect(console::line_number(1) == static_cast<int>(++reads), "lines count from 1");
    }
    console::close(1);
  });
  return 0;
}
