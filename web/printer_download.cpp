// The printer in the page: the lines of a print job are gathered, and when the job is handed
// over the page offers them as a text file to save and as a printout of the page, in UTF-8
// (the PC's letters beyond ASCII as their Unicode characters).
#include "web/printer_download.h"

#include <emscripten.h>

#include <string>

#include "console/character_set.h"

namespace web {
namespace {

// clang-format off
EM_JS(void, page_offer_printout, (const char* text), {
  StudioPage.offerPrintout(UTF8ToString(text));
});
// clang-format on

class DownloadPrinter final : public console::Printer {
 public:
  void line(std::string_view pc_text) override {
    job_.append(console::utf8_from_pc_text(pc_text)).append("\r\n");
  }
  void end_job() override {
    if (job_.empty())
      return;
    page_offer_printout(job_.c_str());
    job_.clear();
  }
  // Offering a download cannot fail, so an ending program hands the job over as ever.
  void discard_job() override { end_job(); }

 private:
  std::string job_;
};

}  // namespace

console::Printer& download_printer() {
  static DownloadPrinter printer;
  return printer;
}

}  // namespace web
