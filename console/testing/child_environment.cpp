// The environment and argument lists of the programs the harnesses start.
#include "console/testing/child_environment.h"

#include <algorithm>

// Builds a changed copy of this process's environment as strings, and turns such a list into the
// null-ended pointer array exec takes.
extern char** environ;

namespace testing_harness {

std::vector<std::string> environment_without(std::initializer_list<std::string_view> dropped,
                                             const std::map<std::string, std::string>& settings) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // An entry without '=' is taken whole as its name.
    const std::string name = text.substr(0, text.find('='));
    const bool unwanted = std::find(dropped.begin(), dropped.end(), name) != dropped.end();
    // Names in `settings` are skipped here so that none appears twice.
    if (!unwanted && settings.count(name) == 0)
      kept.push_back(text);
  }
  for (const auto& [name, value] : settings) kept.push_back(name + "=" + value);
  return kept;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers lead into `texts`, which must outlive them unchanged.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace testing_harness
