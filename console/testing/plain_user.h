// Parts of tests that must run as a player without privileges: the superuser may write any file
// whatever its permissions, so under it a protected file proves nothing. The part runs in a
// child process: as "nobody" when the tests run as the superuser, else as the tests' own user.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

inline constexpr uid_t nobody = 65534;

inline bool running_as_superuser() {
  return ::geteuid() == 0;
}

// The user a part runs as.
inline uid_t plain_user() {
  return running_as_superuser() ? nobody : ::geteuid();
}

// Gives a file or folder to the plain user (nothing to do when that is the tests' own user).
inline void give_to_plain_user(const std::filesystem::path& path) {
  if (running_as_superuser()) {
    [[maybe_unused]] const int changed = ::lchown(path.c_str(), nobody, nobody);
  }
}

// Runs the part in a child process as the plain user and gives back what it returned, or
// nothing when the child could not become that user or did not end of itself.
inline std::optional<std::string> run_as_plain_user(const std::function<std::string()>& part) {
  int said[2];
  if (::pipe(said) != 0) {
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(said[0]);
    if (running_as_superuser() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
      ::_exit(125);
    }
    const std::string answer = part();
    const bool sent =
        ::write(said[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(said[1]);
  std::string answer;
  char buffer[512];
  for (;;) {
    const ssize_t count = ::read(said[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(said[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return answer;
}

}  // namespace testing_support
