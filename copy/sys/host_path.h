// How a DOS-style path reaches the host: "\" and "/" both separate directories, a drive
// prefix "X:" stands for the folder named by the setting DUPL_DRIVE_X, and every component
// is matched without regard to case, an exact spelling first.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "copy/sys/name_index.h"
#include "copy/sys/sys.h"

namespace copy::sys {

bool is_separator(char c);

struct DosPathParts {
  char drive = 0;              // the letter before a colon, or 0
  std::string_view directory;  // up to and including the last separator
  std::string_view name;       // the rest
};
DosPathParts split_dos_path(std::string_view path);

// A drive alone ("X:") or a root alone ("\", "X:\").
bool is_drive_or_root(std::string_view path);

// Whether a name is known to be in its folder.
enum class Known { present, absent, unknown };

// One host path, valid until the next call of a mapping function of its `HostPaths`.
struct HostName {
  const std::string* path = nullptr;
  NameIndex* names = nullptr;    // the names of the directory the path lies in, if they are known
  std::string_view name;         // the last component as it stands in `path`
  Known known = Known::unknown;  // looked up only by `map_matched`
  // The same file for the host calls: a name relative to an open folder, so that the folders
  // on the way are not looked up again for every file.
  int folder = AT_FDCWD;
  const char* relative = ".";
};

// A pending copy is named ".dupl-PID-SERIAL.part" after the process that writes it.
std::string pending_copy_name(long process, unsigned serial);
// The process id in a pending copy's name; none for any other name.
std::optional<long> writer_of_pending_copy(std::string_view name);

// Read only when a name in the folder is first looked up, so a folder that is only
// searched is scanned once.
struct FolderNames {
  dev_t device = 0;
  ino_t inode = 0;
  int descriptor = -1;  // the folder itself while it is among the few held open
  std::string host;
  bool read = false;
  bool readable = false;  // its entries could be listed
  NameIndex names;
  std::vector<std::string> leftover_copies;
};
struct DirectoryMapping {
  std::string key;
  std::string host;  // empty for the current directory, else ending in "/"
  FolderNames* folder = nullptr;
};

// The mapping from DOS-style folder texts to host folders, with two caches: the host folder
// found for each directory text, and the names of each host folder, shared by every text
// that reaches it so that files this program creates or deletes are seen under any alias.
// Only a few folders are held open at a time, so a run may touch any number of folders.
class HostPaths {
 public:
  HostPaths() = default;
  ~HostPaths();
  HostPaths(const HostPaths&) = delete;
  HostPaths& operator=(const HostPaths&) = delete;

  // The folder matched, the name as given; false for a drive without a setting.
  bool map_as_written(FilePlace place, HostName& result);
  // The same, with the name looked up among the folder's names when they can be read.
  bool map_matched(FilePlace place, HostName& result);

  // The names of the folder `folder_text` names, read at first use; none when it cannot be
  // listed.
  const NameIndex* names_of_folder(std::string_view folder_text);
  // The device the folder lies on, if it exists.
  std::optional<std::uint64_t> device_of_folder(std::string_view folder_text);
  // The pending copies of earlier runs seen when the folder was listed; handed out once.
  std::vector<std::string> take_leftover_copies(std::string_view folder_text);

  // Keeps the directory's names in step with a file that this program created or removed.
  void note_presence(const HostName& host_name, Presence presence);

 private:
  // The latest mapping, reused while the same file is asked about again: the copy engine
  // asks several questions about one target in a row. Any change to a folder's names ends it.
  struct LatestMapping {
    bool valid = false;
    bool match_name = false;
    std::string folder_text;
    std::string name;
    HostName result;
  };
  enum class NameMatch { as_written, in_any_case };

  bool map_place(FilePlace place, HostName& result, NameMatch match);
  DirectoryMapping* mapping_for(std::string_view folder_text);
  FolderNames* folder_for(const struct stat& info, const std::string& host);
  int descriptor_of(FolderNames& folder);
  Known look_up_name(FolderNames* folder, std::string_view& name);

  std::deque<FolderNames> folders_;
  std::deque<DirectoryMapping> directories_;
  std::vector<FolderNames*> open_folders_;  // the latest used last
  LatestMapping latest_;
  std::string key_scratch_;
  std::string path_scratch_;
};

}  // namespace copy::sys
