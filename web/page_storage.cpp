// The program's folder in the page, in memory. For files that last, the page (console.js)
// fills it from IndexedDB at the start and writes back what the program changed when asked, so
// keep_files() is called before every wait for the user and at the end.
#include "web/page_storage.h"

#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace web {
namespace {

// Where the build packs each page's data files (see web/CMakeLists.txt).
constexpr const char* packed_folder = "/packed";

bool kept = false;

// clang-format off
EM_ASYNC_JS(int, page_mount_kept_folder, (const char* path), {
  return await StudioPage.mountKeptFolder(UTF8ToString(path));
});
EM_ASYNC_JS(void, page_write_back, (), {
  await StudioPage.writeBack();
});
// clang-format on

// Copies one file whole with the C library's calls, returning 0 or the system's error number:
// the standard library's copy_file would bring its streams and their locales into the page, a
// fifth of its code, for this one use.
int copy_whole_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in)
    return errno;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) {
    const int error = errno;
    std::fclose(in);
    return error;
  }
  int error = 0;
  char buffer[4096];
  for (std::size_t count; error == 0 && (count = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    if (std::fwrite(buffer, 1, count, out) != count)
      error = errno;
  }
  if (error == 0 && std::ferror(in))
    error = EIO;
  if (std::fclose(out) != 0 && error == 0)
    error = errno;
  std::fclose(in);
  return error;
}

std::string lay_out_packed_files(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::exists(packed_folder, error))
    return {};
  for (const auto& entry : std::filesystem::directory_iterator(packed_folder, error)) {
    if (const int failure = copy_whole_file(entry.path(), folder / entry.path().filename()))
      return "copy " + entry.path().filename().string() + ": " + std::strerror(failure);
  }
  return error ? "read " + std::string(packed_folder) + ": " + error.message() : std::string();
}

}  // namespace

std::string prepare_folder(const std::string& program, Storage storage) {
  const std::filesystem::path folder = "/" + program;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return "create " + folder.string() + ": " + error.message();
  // A browser that keeps nothing for the page (storage turned off) still runs the program,
  // with the files of this visit only; the page says so on its console.
  if (storage == Storage::kept_in_browser)
    kept = page_mount_kept_folder(folder.c_str()) != 0;
  if (std::string failure = lay_out_packed_files(folder); !failure.empty())
    return failure;
  if (::chdir(folder.c_str()) != 0)
    return "enter " + folder.string() + ": " + std::strerror(errno);
  return {};
}

void keep_files() {
  if (kept)
    page_write_back();
}

}  // namespace web
