// The one rule for temporary files that a writer keeps beside the file it will replace, for
// every layer that writes such files (the console's replacements, dupl's pending copies): how a
// writer creates one, and when another writer's file may be taken away. Each file's name says
// its writer's process id, in a form of the caller's own; this rule is about what the file is
// and who still holds it.
//
// A writer creates its file new, never an existing one and never through a link someone left
// under the name, and holds a lock on it for as long as it runs. A file left in a folder may go
// only when all of these hold:
// - it is a regular file, reached without following a link;
// - no process has the writer's id: a process that this one may not signal (another user's)
//   is running, so is any whose state cannot be told; or the id is this process's own and the
//   caller is not writing the file itself (a process of the same id left it earlier);
// - no one holds a lock on it (a writer whose id reads differently here, such as one in
//   another process namespace, still holds its lock).
// Needs only the C++ library in this header; the folder is a descriptor of an open folder, or
// the system's "current folder" value (AT_FDCWD) for a path.
#pragma once

namespace posix_files {

// Opens a new file `name` in `folder` for writing, with the permissions given (less the
// umask), and takes the writer's lock on it. Gives the descriptor, or -1 with errno set: EEXIST
// when anything, a link included, has the name.
int create_temporary(int folder, const char* name, unsigned permissions);

// Whether the calling process is itself writing a file that bears its own id.
enum class WrittenHere { no, yes };

enum class Removal { removed, kept };

// Whether `name` in `folder` is abandoned by the rule above, for a caller that reports such
// files rather than removing them.
bool is_abandoned(int folder, const char* name, long writer, WrittenHere here);

// Removes `name` from `folder` when the file is abandoned by the rule above; `writer` is the id
// its name gives. Anything the system refuses to remove is kept.
Removal remove_if_abandoned(int folder, const char* name, long writer, WrittenHere here);

}  // namespace posix_files
