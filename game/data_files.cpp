// Reading and checking the game's data files.
#include "game/data_files.h"

#include <set>

#include "console/console.h"

namespace game {
namespace {

constexpr int requirement_count = script_count * 3 * trait_count;  // 288
// draw_new_candidate redraws until it meets a name not yet listed, so too few names would keep it
// looping; twelve would fill the whole candidate list from one file.
constexpr int distinct_names_needed = candidate_count;

[[noreturn]] void fail_file(std::string_view file, std::string reason) {
  console::end_with_failure({"read", std::string(file), std::move(reason)});
}

// A whole number from 0 to 9, written as one digit; -1 for anything else.
int requirement_digit(const std::string& item) {
  // The length test refuses items such as "10", "-1" and an empty one before item[0] is looked at.
  if (item.size() != 1 || item[0] < '0' || item[0] > '9') {
    return -1;
  }
  return item[0] - '0';
}

void read_script_texts(int t, ScriptData& data) {
  for (int group = 1; group <= script_count; ++group) {
    for (int i = 1; i <= lines_per_script; ++i) {
      const std::string line = console::read_text_line(1);
      const int line_number = (group - 1) * lines_per_script + i;
      const int limit = i <= 2 ? description_limit : role_name_limit;
      if (console::character_count(line) > static_cast<std::size_t>(limit)) {
        fail_file(script_text_file, "line " + std::to_string(line_number) + " is longer than " +
                                        std::to_string(limit) + " characters");
      }
      if (group == t) {
        // The shift by one puts the descriptions at [2] and [3] and role r at [3 + r]. Lines of
        // other groups are checked and then dropped.
        data.lines[i + 1] = line;
      }
    }
  }
}

void read_role_requirements(int t, ScriptData& data) {
  for (int index = 0; index < requirement_count; ++index) {
    // The numbers run trait by trait, then role by role, then script by script. With 8 traits,
    // index 100 gives group 100 / 24 + 1 = 5, role 12 % 3 + 1 = 1 and trait 100 % 8 + 1 = 5,
    // reported as number 101.
    const int group = index / (3 * trait_count) + 1;
    const int role = index / trait_count % 3 + 1;
    const int trait = index % trait_count + 1;
    const int digit = requirement_digit(console::read_item(2));
    const std::string where = "number " + std::to_string(index + 1);
    if (digit < 0) {
      fail_file(role_requirement_file, where + " is not a whole number from 0 to 9");
    }
    const float code = static_cast<float>(digit);
    // Casting compares sex codes for equality, so a stray code such as 3 could leave a role that
    // no candidate may play. Small whole numbers are exact as floats, which makes != reliable
    // here.
    if (trait == sex_trait && code != male && code != either_sex && code != female) {
      fail_file(role_requirement_file, where + " is a sex code other than 1, 9 or 5");
    }
    if (group == t) {
      data.role_traits[role][trait] = code;
    }
  }
}

}  // namespace

ScriptData read_script_data(int t) {
  ScriptData data;
  console::open_input(1, script_text_file);
  console::open_input(2, role_requirement_file);
  read_script_texts(t, data);
  read_role_requirements(t, data);
  // Both numbers are released before returning, since the performer files are later opened as
  // number 1.
  console::close(1);
  console::close(2);
  return data;
}

std::string performer_name(std::string_view record) {
  const std::string_view field = record.substr(0, performer_name_width);
  // A name of 19 or 20 characters keeps the one or two spaces after it: the layout cannot
  // tell them from the name, which is why the shipped files hold no such names.
  return std::string(field.substr(0, field.find("   ")));
}

float trait_value(char character) {
  return character >= '0' && character <= '9' ? static_cast<float>(character - '0') : 0.0f;
}

Performer performer_from_record(std::string_view record) {
  Performer performer;
  performer.name = performer_name(record);
  for (int k = 1; k <= trait_count; ++k) {
    // Traits follow the name directly: trait 1 is at offset 21 and trait 8 at 28, the last byte of
    // a 29-byte record.
    const std::size_t at = static_cast<std::size_t>(performer_name_width + k - 1);
    performer.traits[k] = at < record.size() ? trait_value(record[at]) : 0;
  }
  return performer;
}

void open_performer_file(int n, std::string_view name, int drawable, char sex_code) {
  console::open_records(n, name, performer_record_length);
  const int records = console::record_count(n);
  // Tested before the loop so that get_record is not asked for a record past the end. Records
  // after the drawable ones are not checked.
  if (records < drawable) {
    fail_file(name, "holds " + std::to_string(records) + " records of " +
                        std::to_string(performer_record_length) + " bytes; the game draws from " +
                        std::to_string(drawable));
  }
  std::set<std::string> names;
  for (int k = 1; k <= drawable; ++k) {
    const std::string record = console::get_record(n, k);
    const std::string where = "record " + std::to_string(k);
    const std::string performer = performer_name(record);
    if (performer.empty() || performer[0] == ' ') {
      fail_file(name, where + " has no name at its start");
    }
    // The length is tested first, so the sex code at offset 21 is not read from a shorter record.
    if (record.size() < static_cast<std::size_t>(performer_record_length) ||
        record[performer_name_width] != sex_code) {
      fail_file(name, where + " does not have the sex code " + std::string(1, sex_code));
    }
    // Repeated names are accepted but count once towards the twelve.
    names.insert(performer);
  }
  if (static_cast<int>(names.size()) < distinct_names_needed) {
    fail_file(name, "has only " + std::to_string(names.size()) + " different names in its first " +
                        std::to_string(drawable) + " records");
  }
}

Performer draw_performer(int n, int record_count) {
  // record_count must not exceed the count checked when the file was opened, or unchecked records
  // could be drawn.
  return performer_from_record(console::get_record(n, draw_one_to(record_count)));
}

void check_data_files() {
  // Any script number would do, since the whole of both files is checked; the result is dropped.
  read_script_data(1);
  open_performer_file(1, actor_file, drawable_actors, actor_sex_code);
  console::close(1);
  open_performer_file(1, actress_file, drawable_actresses, actress_sex_code);
  console::close(1);
}

}  // namespace game
