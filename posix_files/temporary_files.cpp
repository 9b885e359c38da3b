// The rule of temporary_files.h on POSIX: the writer's lock is a record lock over the whole
// file, which the system lets go when the writer ends, however it ends.
#include "posix_files/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace posix_files {
namespace {

int open_retrying(int folder, const char* name, int flags, mode_t mode = 0) {
  int descriptor = -1;
  do {
    descriptor = ::openat(folder, name, flags | O_CLOEXEC, mode);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// A file system without record locks leaves the file unlocked; the writer's id still guards it.
void take_writers_lock(int descriptor) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(descriptor, F_SETLK, &lock);
}

// Asked, not taken: looking changes no one's hold on the file.
bool locked_by_a_writer(int descriptor) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_GETLK, &lock) != 0)
    return true;  // what cannot be asked is taken as held
  return lock.l_type != F_UNLCK;
}

// Only "no such process" says the writer is gone; EPERM is a process of another user.
bool no_process_has(long writer) {
  if (writer < 1 || static_cast<long>(static_cast<pid_t>(writer)) != writer)
    return false;
  return ::kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
}

bool writer_has_gone(long writer, WrittenHere here) {
  if (writer == static_cast<long>(::getpid()))
    return here == WrittenHere::no;
  return no_process_has(writer);
}

// The file opened when it is abandoned, else -1. Opened without following a link and without
// waiting on a FIFO, then looked at through the descriptor: what is looked at is what was opened.
int open_if_abandoned(int folder, const char* name, long writer, WrittenHere here) {
  if (!writer_has_gone(writer, here))
    return -1;
  const int descriptor = open_retrying(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0)
    return -1;
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && !locked_by_a_writer(descriptor))
    return descriptor;
  ::close(descriptor);
  return -1;
}

}  // namespace

int create_temporary(int folder, const char* name, unsigned permissions) {
  const int descriptor = open_retrying(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                       static_cast<mode_t>(permissions & 07777));
  if (descriptor >= 0)
    take_writers_lock(descriptor);
  return descriptor;
}

bool is_abandoned(int folder, const char* name, long writer, WrittenHere here) {
  const int descriptor = open_if_abandoned(folder, name, writer, here);
  if (descriptor < 0)
    return false;
  ::close(descriptor);
  return true;
}

Removal remove_if_abandoned(int folder, const char* name, long writer, WrittenHere here) {
  const int descriptor = open_if_abandoned(folder, name, writer, here);
  if (descriptor < 0)
    return Removal::kept;
  const bool removed = ::unlinkat(folder, name, 0) == 0;
  ::close(descriptor);
  return removed ? Removal::removed : Removal::kept;
}

}  // namespace posix_files
