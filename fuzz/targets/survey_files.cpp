// The survey's text table and copy file: the first byte of the input says which of the two it
// replaces; the survey starts up on it (every key wait answered) and either shows its title
// page or ends with the failure line naming the file.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "fuzz/fuzz_support.h"
#include "launcher/chain/chain_block.h"
#include "survey/phases.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  if (size == 0)
    return 0;
  fuzz::copy_shipped("survey/data/RDQVERB1", "RDQVERB1");
  fuzz::copy_shipped("survey/data/RDQCOPY1", "RDQCOPY1");
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::write_file(data[0] % 2 == 0 ? "RDQVERB1" : "RDQCOPY1", bytes);

  console::ScriptedConsole con;
  con.type("kk");
  survey::SurveyState state;
  const console::RunOutcome outcome = con.run([&] {
    state.chain = launcher::chain_from_slots(console::received_chain());
    survey::start_up(state);
    survey::registration_form(state);
  });
  if (outcome.kind == console::RunOutcome::Kind::ended) {
    fuzz::expect(outcome.failure.has_value(), "a refused file is reported");
    fuzz::expect(outcome.failure->file == "RDQVERB1." || outcome.failure->file == "RDQCOPY1.",
                 "the failure names the file");
  }
  return 0;
}
