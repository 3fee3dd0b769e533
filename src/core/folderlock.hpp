// The lock of a run folder: one run at a time in a folder.
//
// Two runs in one folder would write the same files and share the stop file, so a run
// keeps every other run out of its folder (the folder of Names.dat) from the opening of
// its file set to the end of the call, and a run that finds the folder busy touches
// nothing and ends at once. Three holds make the lock, taken in this order:
//
//  1. This process's record of the one call it runs (its folder by device and inode; the
//     one process-wide record of the engine, guarded by a mutex): a second call of the
//     same process, from another thread and in any folder, is refused whatever the locks
//     below say. The working directory is the process's: two calls that each change it
//     for a folder of their own would cross their files.
//  2. An exclusive flock on the run folder itself, held by the call: removing or replacing
//     the lock file cannot open the folder to another run while this one goes. A folder
//     that cannot be opened for reading or locked leaves the run to the lock file alone;
//     one locked by an open file of this very process is its host's (read from
//     /proc/self/fdinfo), and the lock file then decides.
//  3. An exclusive flock on the file trelk.lock of the folder. After taking it the run
//     checks that the name still leads to the file it locked (the same device and inode)
//     and starts over when it does not.
//
// Steps 2 and 3 are the protocol of include/trelk_lockfile.h, which trelk follows too: one
// order for every taker, so that two runs starting together never refuse each other.
// The folder is opened once, as the call's first step together with 1 (enter), before
// the call allocates anything or looks at Names.dat; the locks 2 and 3 follow (take), and
// the call's openings in that folder (Names.dat, and every file of the run with a
// relative name) are made through its descriptor (folder()).
//
// The locks belong to the open files, not to the process (flock), and the system drops
// them with the last descriptor of their open file, so a run that was killed never blocks
// the next. flock needs no write access, so every user who may read the lock file can
// take it: the file is created with the permissions the run's other files get (0666 less
// the umask, the group of a setgid folder), opened for writing where the user may and for
// reading otherwise, never through a symbolic link. The file stays in the folder after
// the run, empty.
//
// A host that holds the lock file's exclusive flock itself while it calls the engine (to
// keep its preparations and its reading of the results out of other runs' way, as trelk
// does) names the descriptor it holds it on in the environment variable TRELK_LOCK_FD;
// the run then goes on under the host's lock and leaves it held; a lock file that the call
// could take although the host names a held lock is another file than the host's (put in
// its place since), and the run is refused (NotHosts): it runs under its host's lock or not
// at all, and says why under the locks it took. The host's hold is read
// from the system's account of that descriptor (/proc/self/fdinfo), never by locking it,
// so a host's lock stays exactly as it was (a shared lock is not a hold: the run is then
// refused). The hand-over does not let a second call of the host's process in (1 above).
// The name of the lock file is TRELK_LOCK_FILE of include/trelk.h, spelled there alone.
// A process that holds a POSIX record lock (fcntl) on the file, the lock hosts took
// before, keeps the folder from other processes' runs too.
#pragma once

#include <sys/types.h>

#include <string>

#include "trelk.h"

namespace trelk::run {

// The name of the lock file in the run folder (declared for hosts in trelk.h).
inline constexpr const char* kFolderLockName = TRELK_LOCK_FILE;
// The environment variable in which a host names the descriptor it holds the lock on.
inline constexpr const char* kHostLockVariable = TRELK_LOCK_FD_VARIABLE;

class FolderLock {
 public:
  enum class Outcome {
    Held,      // this call holds the lock on its own descriptor
    Host,      // the host holds it for this call (the descriptor of TRELK_LOCK_FD)
    Busy,      // another run holds it (another process), or another call of this
               // process runs, in this folder or another
    Refused,   // the lock file can be neither opened nor locked (error() says why):
               // the folder cannot be kept from other runs, so the run does not start
    Unlocked,  // the file system has no locks (ENOLCK, EOPNOTSUPP): the run goes on
               // without one
    NotHosts,  // the host names in TRELK_LOCK_FD a lock it holds on another file than the
               // folder's lock file (another folder's, or one removed or replaced since the
               // host locked it): this call holds the folder's locks itself, so that no
               // other run is there, and the run is refused under them, saying why
    Entered,   // (enter) the folder is open and this call is the process's one call
  };

  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { release(); }

  // The first step of a call, before it looks at anything: opens the folder dir ("" or
  // "." for the working directory), so that the call's folder is fixed whatever the
  // working directory becomes, and enters the process's record of its one call (1
  // below). Entered, Busy (another call of the process runs) or Refused (the folder
  // cannot be opened). Memory that runs out throws std::bad_alloc.
  Outcome enter(const std::string& dir);
  // Takes over what `other` entered or holds (a call enters before its context is made).
  void adopt(FolderLock& other);
  bool entered() const { return entered_; }
  // Takes the lock of the folder without waiting: the folder entered (enter), or, when
  // none is, dir ("" or "." for the working directory), entered first. Memory that runs
  // out while the file is opened throws std::bad_alloc.
  Outcome take(const std::string& dir);
  // Drops what this call holds: its locks (closes their descriptors) and its entry in the
  // process's record of the call it runs; a host's lock stays held.
  void release();
  bool held() const { return fd_ >= 0; }
  // The run folder's descriptor from the entry (enter) and while the lock is taken (Held,
  // Host or Unlocked), for the openings that must be made in that folder; -1 otherwise.
  int folder() const { return dirfd_; }
  // The system's error code of the last Refused or Unlocked outcome (0 otherwise).
  int error() const { return error_; }

 private:
  int fd_ = -1;      // the lock file, locked by this call
  int dirfd_ = -1;   // the run folder, open from the entry until the release
  std::string path_;  // the folder's path as the call named it ("." for the working directory)
  bool folder_locked_ = false;  // its flock is this call's (not its host's)
  bool entered_ = false;  // this call is the one of the process's record
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  int error_ = 0;
};

}  // namespace trelk::run
