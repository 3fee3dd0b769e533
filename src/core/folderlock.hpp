// The lock of a run folder: one run at a time in a folder.
//
// Two runs in one folder would write the same files and share the stop file, so a run
// holds an advisory write lock on the file trelk.lock of its folder (the folder of
// Names.dat) from the opening of its file set to the end of the call, and a run that
// finds the lock held by another process touches nothing and ends at once. The lock is a
// POSIX record lock (fcntl): the system drops it with the process that holds it, so a
// run that was killed never blocks the next; a host that took the same lock before it
// prepared the folder (trelk does) is the same process, and its run goes on. The file
// stays in the folder after the run, empty.
#pragma once

#include <string>

namespace trelk::run {

// The name of the lock file in the run folder.
inline constexpr const char* kFolderLockName = "trelk.lock";

class FolderLock {
 public:
  enum class Outcome {
    Held,      // this process holds the lock
    Busy,      // another process holds it: the folder is in use by another run
    Unlocked,  // the lock file cannot be made or locked (a read-only folder, a file
               // system without locks): the run goes on as it would without the lock
  };

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { release(); }

  // Takes the lock of the folder dir ("" or "." for the working directory) without
  // waiting. Memory that runs out while the file is opened throws std::bad_alloc.
  Outcome take(const std::string& dir);
  // Drops the lock (closes the file); nothing when it is not held.
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace trelk::run
