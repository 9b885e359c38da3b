// Running a program in the page. The page parameters stand for the settings a terminal user
// would put in the environment (zarno.html?seed=7 for ZARNO_SEED=7).
#include "web/run_in_page.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/handover.h"
#include "web/page_host.h"

namespace web {
namespace {

struct PageSetting {
  const char* parameter;  // in the page's address
  const char* setting;    // the environment setting it stands for
};
constexpr PageSetting page_settings[] = {{"seed", "ZARNO_SEED"}};

// clang-format off
EM_JS(char*, page_parameter, (const char* name), {
  return StudioPage.textForProgram(new URLSearchParams(location.search).get(UTF8ToString(name)));
});
EM_JS(char*, page_take_handover, (), {
  return StudioPage.textForProgram(StudioPage.takeHandover());
});
// clang-format on

std::optional<std::string> taken_text(char* text) {
  if (text == nullptr)
    return std::nullopt;
  std::string copy = text;
  std::free(text);
  return copy;
}

void apply_page_settings() {
  for (const PageSetting& setting : page_settings) {
    if (const auto value = taken_text(page_parameter(setting.parameter)))
      setenv(setting.setting, value->c_str(), 1);
  }
}

void adopt_handover_of_previous_page() {
  if (const auto text = taken_text(page_take_handover()))
    console::take_in_handover(*text);
}

}  // namespace

const char* page_parameter_of(const std::string& setting) {
  for (const PageSetting& page_setting : page_settings) {
    if (setting == page_setting.setting)
      return page_setting.parameter;
  }
  return nullptr;
}

int run_in_page(const PageProgram& program) {
  static PageHost host;
  apply_page_settings();
  console::install_host(&host);
  const std::string failure = prepare_folder(program.name, program.storage);
  if (!failure.empty())
    console::end_with_failure(console::Failure{"start", program.name, failure});
  adopt_handover_of_previous_page();
  host.present(console::current_screen());
  program.run();
  // A normal end hands over the print job and closes the files the way a program would, so
  // that a last write that fails ends in a failure message.
  console::end_print_job();
  console::close_all();
  host.end(0, std::nullopt);
}

}  // namespace web
