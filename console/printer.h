// The printer as a host gives it to the console's services: the lines of one print job, then the
// job handed over. Each host has its own: the machine's printer (console/native/), the page's
// download (web/) and the record the scripted console keeps for the tests.
#pragma once

#include <string_view>

namespace console {

class Printer {
 public:
  virtual ~Printer() = default;

  // One line of the job under way, in the PC's characters; the first line begins a job. A
  // failure goes through the console's failure path.
  virtual void line(std::string_view pc_text) = 0;
  // Hands the job over (nothing when no line was printed); a refusal is a print failure.
  virtual void end_job() = 0;
  // Hands the job over without a word: the program is ending and can report nothing more.
  virtual void discard_job() = 0;
};

}  // namespace console
