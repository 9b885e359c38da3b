// Running a program in the web page: the page's settings taken in, the program's folder laid
// out, the hand-over from the page that started this one adopted, the page host installed.
#pragma once

#include <functional>
#include <string>

#include "web/page_storage.h"

namespace web {

struct PageProgram {
  const char* name;  // as other programs start it, and the name of its page
  Storage storage;
  std::function<void()> run;
};

// Returns only if the program could not be set up; its end and its successor's start leave the
// program suspended while the page shows what follows.
int run_in_page(const PageProgram& program);

// The page parameter that stands for an environment setting (seed for ZARNO_SEED), or nullptr.
const char* page_parameter_of(const std::string& setting);

}  // namespace web
