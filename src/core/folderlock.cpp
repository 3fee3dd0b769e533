#include "core/folderlock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "core/handover.hpp"
#include "trelk_lockfile.h"

namespace trelk::run {

namespace {

// True when the open file of descriptor fd holds an exclusive flock, read from the
// system's own account of the descriptor (/proc/self/fdinfo lists the locks that belong
// to that open file and no other): nothing is taken, converted or dropped. -1 when the
// account cannot be read (no /proc).
int holds_exclusive_flock(int fd) {
  const std::string info = "/proc/self/fdinfo/" + std::to_string(fd);
  const int in = ::open(info.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  std::string text;
  char buf[1024];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(in);
  // Lines such as "lock:\t1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF".
  for (std::size_t at = text.find("lock:"); at != std::string::npos; at = text.find("lock:", at + 1)) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.find(" FLOCK ") != std::string::npos && line.find(" WRITE ") != std::string::npos) return 1;
  }
  return 0;
}

// What the host of this call holds, by the descriptor it names in TRELK_LOCK_FD, against
// the lock file this call opened (fd): the one reading of the host's lock, which looks at
// the lock without touching it (read from the system's account of the descriptor,
// holds_exclusive_flock), so a host's lock stays exactly as it was.
//  - This: the descriptor is of the same file and its open file holds the exclusive flock
//    (without the system's account, a descriptor of the same file counts as the host's:
//    the lock this call's own open file could not take is then the host's);
//  - Other: its open file holds the exclusive flock of another regular file, so the lock
//    file the host locked no longer stands under its name;
//  - None: the variable names no descriptor, or one that holds no such lock (a shared
//    lock is none), or, for another file, the system gives no account of its locks.
enum class HostLock { None, This, Other };

HostLock host_lock(int fd) {
  const int host = named_descriptor(kHostLockVariable);
  if (host < 0) return HostLock::None;
  struct stat a {}, b {};
  if (::fstat(fd, &a) != 0 || ::fstat(host, &b) != 0) return HostLock::None;
  const bool same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  if (!same && !S_ISREG(b.st_mode)) return HostLock::None;
  const int held = holds_exclusive_flock(host);
  if (same) return held != 0 ? HostLock::This : HostLock::None;
  return held == 1 ? HostLock::Other : HostLock::None;
}

// The folder in which a call of this process runs, by device and inode: the one
// process-wide record of the engine. A call enters it before it takes any lock and
// leaves it when it drops them; while it is taken, a second call of the process is
// refused, in any folder, whatever the locks say: the working directory is the
// process's, and a host's threads that each change it for a call of their own would
// cross their runs (a host that holds the folder's lock for its calls and names it in
// TRELK_LOCK_FD lets every call of its process past the lock, not past this record).
struct FolderKey {
  dev_t dev;
  ino_t ino;
};
std::mutex g_busy_mutex;
bool g_busy = false;
FolderKey g_busy_folder{};

bool enter_folder(FolderKey k) {
  std::lock_guard<std::mutex> g(g_busy_mutex);
  if (g_busy) return false;
  g_busy = true;
  g_busy_folder = k;
  return true;
}

void leave_folder(FolderKey k) {
  std::lock_guard<std::mutex> g(g_busy_mutex);
  if (g_busy && g_busy_folder.dev == k.dev && g_busy_folder.ino == k.ino) g_busy = false;
}

// True when an open file of this process holds the exclusive flock of the folder (device
// and inode k): a host that locks the run folder itself for its calls. Another call of
// this process cannot be the holder (the process's record of its call keeps it out first).
bool process_holds_folder(FolderKey k) {
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return false;
  bool held = false;
  const int own = ::dirfd(d);
  while (!held) {
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    char* end = nullptr;
    const long v = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || v < 0 || v == own || v > 1000000000L) continue;
    const int fd = static_cast<int>(v);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != k.dev || st.st_ino != k.ino) continue;
    held = holds_exclusive_flock(fd) == 1;
  }
  ::closedir(d);
  return held;
}

}  // namespace

FolderLock::Outcome FolderLock::enter(const std::string& dir) {
  release();
  error_ = 0;
  const std::string folder = (dir.empty() || dir == ".") ? std::string(".") : dir;

  // The folder, opened once: its lock, the process's record and every opening made
  // through it (Names.dat) are of the one folder, whatever its path leads to later.
  dirfd_ = trelk_open_run_folder(folder.c_str());
  if (dirfd_ < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    error_ = errno;
    return Outcome::Refused;
  }
  struct stat fst {};
  if (::fstat(dirfd_, &fst) != 0) {
    error_ = errno;
    release();
    return Outcome::Refused;
  }

  // 1. This process: one call at a time, in any folder.
  const FolderKey key{fst.st_dev, fst.st_ino};
  if (!enter_folder(key)) {
    release();
    return Outcome::Busy;
  }
  entered_ = true;
  dev_ = key.dev;
  ino_ = key.ino;
  path_ = folder;
  return Outcome::Entered;
}

void FolderLock::adopt(FolderLock& other) {
  if (&other == this) return;
  release();
  fd_ = std::exchange(other.fd_, -1);
  dirfd_ = std::exchange(other.dirfd_, -1);
  folder_locked_ = std::exchange(other.folder_locked_, false);
  entered_ = std::exchange(other.entered_, false);
  dev_ = other.dev_;
  ino_ = other.ino_;
  error_ = other.error_;
  path_ = std::move(other.path_);
}

FolderLock::Outcome FolderLock::take(const std::string& dir) {
  if (!entered_ || fd_ >= 0) {
    if (const Outcome e = enter(dir); e != Outcome::Entered) return e;
  }
  error_ = 0;
  const std::string folder = path_;

  // 2 and 3. Other processes: the folder's flock, then the lock file's, as every taker
  // takes them (include/trelk_lockfile.h). A folder locked by an open file of this very
  // process is its host's (a host may lock the folder itself for its calls); a lock file
  // held on the descriptor the host names in TRELK_LOCK_FD is the host's lock for this call.
  trelk_folder_lock got {};
  const auto folder_host = [](int, void* self) -> int {
    const FolderLock* me = static_cast<const FolderLock*>(self);
    return process_holds_folder(FolderKey{me->dev_, me->ino_}) ? 1 : 0;
  };
  const auto file_host = [](int fd, void*) -> int { return host_lock(fd) == HostLock::This ? 1 : 0; };
  const trelk_lock_outcome out = trelk_lock_run_folder(dirfd_, folder.c_str(), folder_host, file_host, this, &got);
  if (got.error == ENOMEM) {
    release();
    throw std::bad_alloc();
  }
  folder_locked_ = got.folder_locked != 0;
  fd_ = got.file_fd;
  switch (out) {
    case TRELK_LOCK_HELD:
      // A host that holds the lock names it; a lock file that this call could take is then
      // another file than the host's (the host's was removed or replaced since it locked
      // it; or the host holds another folder's): the run goes on only under the lock the
      // host holds, never beside it under a file put in its place. The locks this call took
      // stay held until it has said why.
      if (host_lock(fd_) == HostLock::Other) {
        error_ = ESTALE;
        return Outcome::NotHosts;
      }
      return Outcome::Held;
    case TRELK_LOCK_HOST:
      return Outcome::Host;
    case TRELK_LOCK_UNLOCKED:
      error_ = got.error;
      return Outcome::Unlocked;
    case TRELK_LOCK_BUSY:
      release();
      return Outcome::Busy;
    case TRELK_LOCK_REFUSED:
      break;
  }
  error_ = got.error;
  release();
  return Outcome::Refused;
}

void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the open file
  fd_ = -1;
  if (dirfd_ >= 0) ::close(dirfd_);  // and the folder's with its descriptor
  dirfd_ = -1;
  folder_locked_ = false;
  if (entered_) leave_folder(FolderKey{dev_, ino_});
  entered_ = false;
  path_.clear();
}

}  // namespace trelk::run
