// The game's data files: the first byte of the input says which file it replaces (script texts,
// role requirements, a performer file) and which script is asked for; the shipped files stand
// for the others. Every input either reads or ends with the failure line naming the file.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "fuzz/fuzz_support.h"
#include "game/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  if (size == 0)
    return 0;
  const char* shipped[] = {"movies.dat", "moviesst.dat", "ACTOR.DAT", "ACTRESS.DAT"};
  for (const char* name : shipped) fuzz::copy_shipped(std::string("game/data/") + name, name);
  const int selector = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* replaced = shipped[selector % 4];
  fuzz::write_file(replaced, bytes);
  const int script = selector / 4 % game::script_count + 1;

  console::ScriptedConsole con;
  const console::RunOutcome outcome = con.run([&] {
    if (selector % 4 < 2) {
      const game::ScriptData script_data = game::read_script_data(script);
      for (int i = 2; i <= 6; ++i) {
        const std::size_t limit = i <= 3 ? game::description_limit : game::role_name_limit;
        fuzz::expect(
            console::character_count(script_data.lines[static_cast<std::size_t>(i)]) <= limit,
            "script lines fit their place");
      }
      return;
    }
    const bool actors = selector % 4 == 2;
    game::open_performer_file(1, replaced,
                              actors ? game::drawable_actors : game::drawable_actresses,
                              actors ? game::actor_sex_code : game::actress_sex_code);
    for (int draw = 0; draw < 20; ++draw) {
      const game::Performer performer =
          game::draw_performer(1, actors ? game::drawable_actors : game::drawable_actresses);
      fuzz::expect(!performer.name.empty(), "a drawn performer has a name");
    }
    console::close_all();
  });
  if (outcome.kind == console::RunOutcome::Kind::ended) {
    fuzz::expect(outcome.failure.has_value(), "a refused file is reported");
    fuzz::expect(!outcome.failure->file.empty(), "the failure names a file");
  }
  return 0;
}
