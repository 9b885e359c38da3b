// dupl: copies files named by a list of specifications to a target file, directory or drive.
#include <new>
#include <string>
#include <vector>

#include "copy/driver.h"
#include "copy/sys/sys.h"

namespace {

[[noreturn]] void end_for_lack_of_memory() {
  copy::sys::Console console;
  console.put_text("not enough memory\n");
  console.end_program(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (!copy::enough_memory_to_start())
    end_for_lack_of_memory();
  try {
    std::vector<std::string> words(1);
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    copy::sys::end_program(copy::run_dupl(std::move(words)));
  } catch (const std::bad_alloc&) {
    end_for_lack_of_memory();
  }
}
