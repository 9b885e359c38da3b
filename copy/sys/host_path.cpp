// The mapping from DOS-style paths to host paths and its caches.
#include "copy/sys/host_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "common/ascii_case.h"
#include "copy/sys/host.h"

namespace copy::sys {
namespace {

// An empty host path means the current folder. The system calls refuse an empty path, so "." is
// passed instead. The pointer is into `host` and lasts only while that string is unchanged.
const char* host_text(const std::string& host) {
  return host.empty() ? "." : host.c_str();
}

bool is_directory_at(const std::string& host, struct stat& info) {
  return ::stat(host_text(host), &info) == 0 && S_ISDIR(info.st_mode);
}

void read_folder_names(FolderNames& folder) {
  // Set before the folder is opened, so a folder that cannot be listed is not tried again on each
  // lookup; `readable` tells the two outcomes apart.
  folder.read = true;
  DIR* directory = ::opendir(host_text(folder.host));
  if (directory == nullptr)
    return;
  folder.readable = true;
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..")
      continue;
    folder.names.set_present(name, Presence::present);
    // The test is for a value being there, not for a nonzero one, so a name with process number 0
    // counts too. Such a name is also in the index like any other entry.
    if (writer_of_pending_copy(name))
      folder.leftover_copies.emplace_back(name);
  }
  ::closedir(directory);
}

constexpr std::size_t folders_held_open = 8;

// The folder's descriptor, opened again if it was let go; -1 when it cannot be opened.
}  // namespace

HostPaths::~HostPaths() {
  for (FolderNames* folder : open_folders_) ::close(folder->descriptor);
}

// `open_folders_` is kept in order of use, the least recent in front. With A, B, C held, asking
// for A rotates the list to B, C, A, so B is the next to be closed. The list holds pointers to
// elements of `folders_`, so those elements must not move as more are added.
int HostPaths::descriptor_of(FolderNames& folder) {
  auto& held = open_folders_;
  auto found = std::find(held.begin(), held.end(), &folder);
  if (found != held.end()) {
    std::rotate(found, found + 1, held.end());
    return folder.descriptor;
  }
  int descriptor = host::open_folder(AT_FDCWD, host_text(folder.host));
  struct stat info {};
  // A folder replaced since it was first found is reached by its path instead.
  if (descriptor >= 0 && (::fstat(descriptor, &info) != 0 || info.st_dev != folder.device ||
                          info.st_ino != folder.inode)) {
    ::close(descriptor);
    descriptor = -1;
  }
  if (descriptor < 0)
    return -1;
  if (held.size() == folders_held_open) {
    ::close(held.front()->descriptor);
    held.front()->descriptor = -1;
    held.erase(held.begin());
    // The latest mapping may carry the descriptor just closed, and the system can give that number
    // to another file.
    latest_.valid = false;
  }
  folder.descriptor = descriptor;
  held.push_back(&folder);
  return descriptor;
}

// Folders are told apart by device and inode, not by text, so two spellings or links that lead to
// one folder share one listing and one descriptor. `host` keeps the spelling that came first.
FolderNames* HostPaths::folder_for(const struct stat& info, const std::string& host) {
  for (FolderNames& folder : folders_) {
    if (folder.device == info.st_dev && folder.inode == info.st_ino)
      return &folder;
  }
  FolderNames& folder = folders_.emplace_back();
  folder.device = info.st_dev;
  folder.inode = info.st_ino;
  folder.host = host;
  return &folder;
}

namespace {

// A folder that is not there as written is looked for among its parent's entries: of those
// equal but for case, the first in byte order; a file of the same name is passed over.
std::string_view find_folded_folder(const std::string& parent, std::string_view component,
                                    std::string& found) {
  DIR* directory = ::opendir(host_text(parent));
  if (directory == nullptr)
    return {};
  std::string candidate;
  struct stat info {};
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name(entry->d_name);
    // `found` must come in empty, as it holds the best name so far. If Src and then SRC are read
    // for "src" and both are folders, SRC replaces Src because 'R' sorts before 'r'. Names that
    // could not win are dropped before the costlier look at the file.
    if (!ascii::equal_ignoring_case(name, component) || (!found.empty() && name >= found))
      continue;
    candidate = parent;
    candidate.append(name);
    if (is_directory_at(candidate, info))
      found = name;
  }
  ::closedir(directory);
  return found;
}

// Runs of separators collapse and each component gets a closing slash: A\\B/C becomes A/B/C/. A
// leading separator adds nothing here, so the caller must have put the root into `host`. An empty
// directory leaves `host` as it was.
void append_components(std::string& host, std::string_view directory) {
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = start;
    while (end < directory.size() && !is_separator(directory[end])) ++end;
    if (end > start) {
      host.append(directory.substr(start, end - start));
      host.push_back('/');
    }
    start = end + 1;
  }
}

void match_components(std::string& host, std::string_view directory) {
  std::size_t start = 0;
  std::string candidate;
  std::string found;
  while (start < directory.size()) {
    std::size_t end = start;
    while (end < directory.size() && !is_separator(directory[end])) ++end;
    std::string_view component = directory.substr(start, end - start);
    start = end + 1;
    if (component.empty())
      continue;
    candidate = host;
    candidate.append(component);
    struct stat info {};
    bool special = component == "." || component == "..";
    // The spelling as written wins if it is a folder. Otherwise the parent, already matched in
    // `host`, is searched. With only Src/lib on disk, SRC\LIB gives Src/ and then Src/lib/. A
    // component without a match stays as written, so a path still results.
    if (!special && !is_directory_at(candidate, info)) {
      found.clear();
      if (!find_folded_folder(host, component, found).empty())
        component = found;
    }
    host.append(component);
    host.push_back('/');
  }
}

bool folder_of_drive(char drive, std::string& host) {
  std::string setting = "DUPL_DRIVE_";
  setting.push_back(ascii::upper(drive));
  const char* folder = std::getenv(setting.c_str());
  if (folder == nullptr || *folder == '\0')
    return false;
  host = folder;
  // The closing slash lets components be appended directly: /data becomes /data/.
  if (host.back() != '/')
    host.push_back('/');
  return true;
}

}  // namespace

// The folder text is a drive, directories, or both; its end is a separator or the colon.
DirectoryMapping* HostPaths::mapping_for(std::string_view folder_text) {
  char drive = 0;
  std::string_view directory = folder_text;
  if (directory.size() >= 2 && directory[1] == ':') {
    drive = directory[0];
    directory.remove_prefix(2);
  }
  std::string& key = key_scratch_;
  key.clear();
  // The first character is kept for the drive, with NUL for none. Without it C:SRC and the plain
  // folder CSRC would share a key. The directory's case and separators stay as given, so other
  // spellings get entries of their own, which can still point to the same folder.
  key.push_back(drive == 0 ? '\0' : ascii::upper(drive));
  key.append(directory);
  for (DirectoryMapping& mapping : directories_) {
    if (mapping.key == key)
      return &mapping;
  }
  std::string base;
  if (drive != 0) {
    // X:SRC and X:\SRC both lie in the drive's folder; there is no other current directory.
    if (!folder_of_drive(drive, base))
      return nullptr;
  } else if (!directory.empty() && is_separator(directory.front())) {
    base = "/";
  }
  std::string host = base;
  append_components(host, directory);
  struct stat info {};
  // The path as written costs one check. Only when that fails is the path built again from `base`,
  // component by component, with folders listed where needed.
  if (!is_directory_at(host, info)) {
    host = base;
    match_components(host, directory);
  }
  DirectoryMapping& mapping = directories_.emplace_back();
  mapping.key = key;
  mapping.host = std::move(host);
  // A folder that does not exist keeps its host path but gets a null `folder`, and that result is
  // cached as well.
  if (is_directory_at(mapping.host, info))
    mapping.folder = folder_for(info, mapping.host);
  return &mapping;
}

// A missing folder can hold no file, so the answer is absent; one that cannot be listed leaves it
// unknown. On a hit `name` is switched to the stored spelling, which the caller then puts into the
// path.
Known HostPaths::look_up_name(FolderNames* folder, std::string_view& name) {
  if (folder == nullptr)
    return Known::absent;
  if (!folder->read)
    read_folder_names(*folder);
  if (!folder->readable)
    return Known::unknown;
  if (auto stored = folder->names.find(name)) {
    name = *stored;
    return Known::present;
  }
  return Known::absent;
}

bool HostPaths::map_place(FilePlace place, HostName& result, NameMatch match) {
  // The system would read such a name only up to its NUL byte, as another file's name.
  if (place.folder.find('\0') != std::string_view::npos ||
      place.name.find('\0') != std::string_view::npos)
    return false;
  LatestMapping& cached = latest_;
  const bool match_name = match == NameMatch::in_any_case;
  if (cached.valid && cached.match_name == match_name && cached.name == place.name &&
      cached.folder_text == place.folder) {
    // The cached result points into `path_scratch_`, which still holds the text of that mapping.
    result = cached.result;
    return true;
  }
  // Dropped before the scratch path is rewritten, so an early return leaves no entry that
  // disagrees with it.
  cached.valid = false;
  DirectoryMapping* mapping = mapping_for(place.folder);
  if (mapping == nullptr)
    return false;
  std::string_view name = place.name;
  FolderNames* folder = mapping->folder;
  result.known = match_name ? look_up_name(folder, name) : Known::unknown;
  result.names = folder != nullptr && folder->readable ? &folder->names : nullptr;
  // `result` gets pointers and views into this shared string, so a caller must be done with it
  // before mapping another place.
  std::string& path = path_scratch_;
  path.assign(mapping->host);
  path.append(name);
  result.path = &path;
  result.name = std::string_view(path).substr(mapping->host.size());
  int descriptor = folder != nullptr && !name.empty() ? descriptor_of(*folder) : -1;
  if (descriptor >= 0) {
    result.folder = descriptor;
    result.relative = path.c_str() + mapping->host.size();
  } else {
    result.folder = AT_FDCWD;
    result.relative = host_text(path);
  }
  cached.folder_text.assign(place.folder);
  cached.name.assign(place.name);
  cached.match_name = match_name;
  cached.result = result;
  cached.valid = true;
  return true;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

DosPathParts split_dos_path(std::string_view path) {
  DosPathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path[0];
    path.remove_prefix(2);
  }
  std::size_t last = path.find_last_of("\\/");
  std::size_t name_start = last == std::string_view::npos ? 0 : last + 1;
  parts.directory = path.substr(0, name_start);
  parts.name = path.substr(name_start);
  return parts;
}

FilePlace place_of_path(std::string_view dos_path) {
  DosPathParts parts = split_dos_path(dos_path);
  return {dos_path.substr(0, dos_path.size() - parts.name.size()), parts.name};
}

bool is_drive_or_root(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':')
    path.remove_prefix(2);
  else if (path.empty())
    return false;
  return path.empty() || (path.size() == 1 && is_separator(path[0]));
}

bool HostPaths::map_as_written(FilePlace place, HostName& result) {
  return map_place(place, result, NameMatch::as_written);
}

bool HostPaths::map_matched(FilePlace place, HostName& result) {
  return map_place(place, result, NameMatch::in_any_case);
}

const NameIndex* HostPaths::names_of_folder(std::string_view folder_text) {
  DirectoryMapping* mapping = mapping_for(folder_text);
  FolderNames* folder = mapping == nullptr ? nullptr : mapping->folder;
  if (folder == nullptr)
    return nullptr;
  if (!folder->read)
    read_folder_names(*folder);
  return folder->readable ? &folder->names : nullptr;
}

std::optional<std::uint64_t> HostPaths::device_of_folder(std::string_view folder_text) {
  DirectoryMapping* mapping = mapping_for(folder_text);
  if (mapping == nullptr || mapping->folder == nullptr)
    return std::nullopt;
  return static_cast<std::uint64_t>(mapping->folder->device);
}

// This does not list the folder itself: the names are there only once a matched mapping or
// `names_of_folder` has read it. They are handed over once, and a second call gets an empty list.
std::vector<std::string> HostPaths::take_leftover_copies(std::string_view folder_text) {
  DirectoryMapping* mapping = mapping_for(folder_text);
  if (mapping == nullptr || mapping->folder == nullptr)
    return {};
  return std::exchange(mapping->folder->leftover_copies, {});
}

// Must stay in step with `writer_of_pending_copy`, which takes the process number back out of the
// name.
std::string pending_copy_name(long process, unsigned serial) {
  return ".dupl-" + std::to_string(process) + "-" + std::to_string(serial) + ".part";
}

std::optional<long> writer_of_pending_copy(std::string_view name) {
  constexpr std::string_view prefix = ".dupl-";
  constexpr std::string_view suffix = ".part";
  if (!name.starts_with(prefix) || !name.ends_with(suffix))
    return std::nullopt;
  // The prefix ends in a dash and the suffix has none, so the two cannot overlap and the length
  // cannot go below zero. From .dupl-123-4.part this leaves 123-4.
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  std::size_t dash = name.find('-');
  std::string_view pid = name.substr(0, dash);
  // Nine digits at most keep the number within a 32-bit `long`. The part after the dash need only
  // be nonempty; it is not checked for digits.
  if (dash == std::string_view::npos || pid.empty() || pid.size() > 9 ||
      name.substr(dash + 1).empty())
    return std::nullopt;
  long writer = 0;
  for (char c : pid) {
    if (c < '0' || c > '9')
      return std::nullopt;
    writer = writer * 10 + (c - '0');
  }
  return writer;
}

void HostPaths::note_presence(const HostName& host_name, Presence presence) {
  // The cached mapping may say absent for a file that now exists, or the reverse, so the next
  // request is worked out afresh from the updated index.
  latest_.valid = false;
  if (host_name.names != nullptr)
    host_name.names->set_present(host_name.name, presence);
}

}  // namespace copy::sys
