// The mapping from DOS-style paths to host paths, with two caches: the host folder found for
// each directory text, and the names of each host folder, shared by every text that reaches
// it so that files this program creates or deletes are seen under any alias.
#include "host_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>

namespace sys {
namespace {

// Read only when a name in the folder is first looked up, so a folder that is only searched
// is scanned once.
struct FolderNames {
  dev_t device = 0;
  ino_t inode = 0;
  int descriptor = -1;  // the folder itself, held open for the whole run
  std::string host;
  bool read = false;
  NameIndex names;
};

struct DirectoryMapping {
  std::string key;
  std::string host;  // empty for the current directory, else ending in "/"
  FolderNames* folder = nullptr;
};

std::deque<FolderNames> folder_cache;
std::deque<DirectoryMapping> directory_cache;
std::string key_scratch;
std::string path_scratch;

bool is_directory_at(const std::string& host, struct stat& info) {
  const char* name = host.empty() ? "." : host.c_str();
  return ::stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

void read_folder_names(const std::string& host, NameIndex& names) {
  DIR* directory = ::opendir(host.empty() ? "." : host.c_str());
  if (directory == nullptr)
    return;
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..")
      names.set_present(name, true);
  }
  ::closedir(directory);
}

FolderNames* folder_for(const struct stat& info, const std::string& host) {
  for (FolderNames& folder : folder_cache) {
    if (folder.device == info.st_dev && folder.inode == info.st_ino)
      return &folder;
  }
  FolderNames& folder = folder_cache.emplace_back();
  folder.device = info.st_dev;
  folder.inode = info.st_ino;
  folder.host = host;
  folder.descriptor = ::open(host.empty() ? "." : host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return &folder;
}

// A folder that is not there as written is looked for among its parent's entries; a file
// of the same name in another case is passed over.
std::string_view find_folded_folder(const std::string& parent, std::string_view component,
                                    std::string& found) {
  DIR* directory = ::opendir(parent.empty() ? "." : parent.c_str());
  if (directory == nullptr)
    return {};
  std::string candidate;
  struct stat info {};
  while (const dirent* entry = ::readdir(directory)) {
    if (!equal_ignoring_case(entry->d_name, component))
      continue;
    candidate = parent;
    candidate.append(entry->d_name);
    if (is_directory_at(candidate, info)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(directory);
  return found;
}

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
  setting.push_back(fold_case(drive));
  const char* folder = std::getenv(setting.c_str());
  if (folder == nullptr || *folder == '\0')
    return false;
  host = folder;
  if (host.back() != '/')
    host.push_back('/');
  return true;
}

DirectoryMapping* mapping_for(char drive, std::string_view directory) {
  key_scratch.clear();
  key_scratch.push_back(drive == 0 ? '\0' : fold_case(drive));
  key_scratch.append(directory);
  for (DirectoryMapping& mapping : directory_cache) {
    if (mapping.key == key_scratch)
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
  if (!is_directory_at(host, info)) {
    host = base;
    match_components(host, directory);
  }
  DirectoryMapping& mapping = directory_cache.emplace_back();
  mapping.key = key_scratch;
  mapping.host = std::move(host);
  if (is_directory_at(mapping.host, info))
    mapping.folder = folder_for(info, mapping.host);
  return &mapping;
}

// The latest mapping, reused while the same path is asked about again: the copy engine asks
// several questions about one target in a row. Any change to a folder's names ends it.
struct LatestMapping {
  bool valid = false;
  bool match_last = false;
  std::string dos_path;
  HostName result;
};
LatestMapping latest;

bool map_path(std::string_view dos_path, HostName& result, bool match_last) {
  if (latest.valid && latest.match_last == match_last && latest.dos_path == dos_path) {
    result = latest.result;
    return true;
  }
  latest.valid = false;
  DosPathParts parts = split_dos_path(dos_path);
  DirectoryMapping* mapping = mapping_for(parts.drive, parts.directory);
  if (mapping == nullptr)
    return false;
  std::string_view name = parts.name;
  result.exists = false;
  FolderNames* folder = mapping->folder;
  if (match_last && folder != nullptr && !folder->read) {
    read_folder_names(folder->host, folder->names);
    folder->read = true;
  }
  result.names = folder != nullptr && folder->read ? &folder->names : nullptr;
  if (match_last && result.names != nullptr) {
    if (auto stored = result.names->find(name)) {
      name = *stored;
      result.exists = true;
    }
  }
  path_scratch.assign(mapping->host);
  path_scratch.append(name);
  result.path = &path_scratch;
  result.name = std::string_view(path_scratch).substr(mapping->host.size());
  if (folder != nullptr && folder->descriptor >= 0 && !name.empty()) {
    result.folder = folder->descriptor;
    result.relative = path_scratch.c_str() + mapping->host.size();
  } else {
    result.folder = AT_FDCWD;
    result.relative = path_scratch.empty() ? "." : path_scratch.c_str();
  }
  latest.dos_path.assign(dos_path);
  latest.match_last = match_last;
  latest.result = result;
  latest.valid = true;
  return true;
}

}  // namespace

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

bool is_drive_or_root(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':')
    path.remove_prefix(2);
  else if (path.empty())
    return false;
  return path.empty() || (path.size() == 1 && is_separator(path[0]));
}

bool map_as_written(std::string_view dos_path, HostName& result) {
  return map_path(dos_path, result, false);
}

bool map_matched(std::string_view dos_path, HostName& result) {
  return map_path(dos_path, result, true);
}

void note_presence(const HostName& host_name, bool present) {
  latest.valid = false;
  if (host_name.names != nullptr)
    host_name.names->set_present(host_name.name, present);
}

}  // namespace sys
