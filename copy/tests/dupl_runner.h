// Runs the built dupl as a process in a temporary folder, with no controlling terminal, and
// collects what it writes and the code it ends with.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace copy {

struct RunResult {
  int exit_code = -1;  // -1 when the run ended by a signal
  int signal = 0;      // the signal that ended the run, or 0
  std::string output;
};

struct RunOptions {
  std::filesystem::path directory;
  std::string input;
  // DUPL_DRIVE_x settings; every other drive setting is removed for the run.
  std::vector<std::pair<char, std::filesystem::path>> drives;
  // A file-size limit on the run in bytes (0: none).
  unsigned long file_size_limit = 0;
  // The umask of the run; none keeps the test's own.
  std::optional<mode_t> creation_mask = std::nullopt;
  // A limit on the run's open descriptors (0: none).
  unsigned long open_file_limit = 0;
  // The user and group the run takes on after entering its folder; none keeps the test's.
  std::optional<uid_t> user = std::nullopt;
};

// The settings of a dupl child: drive settings, current folder and file-size limit.
void prepare_child(const RunOptions& options);
[[noreturn]] void exec_dupl(const std::vector<std::string>& arguments);
// The driver linked into the test, run in this (child) process to its end.
[[noreturn]] void run_linked_dupl(const std::vector<std::string>& arguments);
// A set-up for a child that makes every move by rename fail, as between two file systems,
// so that -d copies and deletes.
void copy_instead_of_moving();

RunResult run_dupl(const std::vector<std::string>& arguments, const RunOptions& options);

// What a started child writes to `output_fd` until it closes it (the descriptor is closed
// then), and how the child ended.
RunResult collect_run(pid_t child, int output_fd);

// The same run, but of the driver linked into the test, in a forked child that calls
// `set_up` first: for the fault hooks of the file services.
RunResult run_dupl_in_child(const std::vector<std::string>& arguments, const RunOptions& options,
                            void (*set_up)());

// A user without privileges for a run when the tests run as root, so that permissions bind;
// none when they do not.
std::optional<uid_t> unprivileged_user();

// A fresh folder under /tmp, removed with everything in it at the end of a test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path path(const std::string& relative) const { return root_ / relative; }
  void write(const std::string& relative, const std::string& contents) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  void make_folder(const std::string& relative) const;
  // Names in a folder, sorted.
  std::vector<std::string> names_in(const std::string& relative) const;
  // Gives the folder and everything in it to `user`.
  void give_to(uid_t user) const;

 private:
  std::filesystem::path root_;
};

// The permission bits of the file `path` names (not following a link).
mode_t mode_of(const std::filesystem::path& path);

// The text dupl writes for `lines`, each ended with carriage return and line feed.
std::string crlf_lines(const std::vector<std::string>& lines);

// The output's lines without their line ends, sorted, for runs whose matches come in
// directory order.
std::vector<std::string> sorted_lines(const std::string& output);

std::string dupl_program();

// The words joined by spaces, to name a case.
std::string words_of(const std::vector<std::string>& words);

}  // namespace copy
