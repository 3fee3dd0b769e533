// The lock of a run folder: one run at a time in a folder.
//
// Two runs in one folder would write the same files and share the stop file, so a run
// holds an exclusive lock on the file trelk.lock of its folder (the folder of Names.dat)
// from the opening of its file set to the end of the call, and a run that finds the lock
// held touches nothing and ends at once.
//
// The lock belongs to the open file, not to the process (flock): a second call of the
// same process on the same folder, from another thread, is refused as a call of another
// process is, and closing some other descriptor of the file drops nothing. flock needs no
// write access, so every user who may read the file can take it: the file is created
// with the permissions the run's other files get (0666 less the umask, the group of a
// setgid folder), opened for writing where the user may and for reading otherwise.
// The system drops the lock with the last descriptor of its open file, so a run that was
// killed never blocks the next. The file stays in the folder after the run, empty.
//
// A host that holds the lock itself while it calls the engine (to keep its preparations
// and its reading of the results out of other runs' way, as trelk does) names the
// descriptor it holds it on in the environment variable TRELK_LOCK_FD; the run then goes
// on under the host's lock and leaves it held. A process that holds a POSIX record lock
// (fcntl) on the file, the lock hosts took before, keeps the folder from other processes'
// runs too.
#pragma once

#include <sys/types.h>

#include <string>

namespace trelk::run {

// The name of the lock file in the run folder.
inline constexpr const char* kFolderLockName = "trelk.lock";
// The environment variable in which a host names the descriptor it holds the lock on.
inline constexpr const char* kHostLockVariable = "TRELK_LOCK_FD";

class FolderLock {
 public:
  enum class Outcome {
    Held,      // this call holds the lock on its own descriptor
    Host,      // the host holds it for this call (the descriptor of TRELK_LOCK_FD)
    Busy,      // another run holds it: another process, or another call of this one
    Refused,   // the lock file can be neither opened nor locked (error() says why):
               // the folder cannot be kept from other runs, so the run does not start
    Unlocked,  // the file system has no locks (ENOLCK, EOPNOTSUPP): the run goes on
               // without one
  };

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { release(); }

  // Takes the lock of the folder dir ("" or "." for the working directory) without
  // waiting. Memory that runs out while the file is opened throws std::bad_alloc.
  Outcome take(const std::string& dir);
  // Drops the lock this call holds (closes its descriptor); nothing when it holds none
  // (a host's lock stays held).
  void release();
  bool held() const { return fd_ >= 0; }
  // The system's error code of the last Refused or Unlocked outcome (0 otherwise).
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace trelk::run
