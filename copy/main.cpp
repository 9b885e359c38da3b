// dupl: copies files named by a list of specifications to a target file, directory or drive.
#include <new>
#include <string>
#include <vector>

#include "driver.h"
#include "sys/sys.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string> words(1);
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    sys::end_program(run_dupl(std::move(words)));
  } catch (const std::bad_alloc&) {
    sys::put_text("not enough memory\n");
    sys::end_program(2);
  }
}
