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
#include <vector>

#include "trelk_lockfile.h"

namespace trelk::run {

namespace {

int lock_exclusive(int fd) {
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

// True when another process holds a POSIX record lock on the file (the lock that hosts
// took on it before; the system leaves this process's own out of the answer).
bool record_lock_of_another_process(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file
  return ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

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

// True when the host of this call holds the lock: the descriptor named by TRELK_LOCK_FD
// is one of the same file, and its open file holds the exclusive flock. The check reads
// the lock without touching it, so a host's lock (a shared one too) stays as it was.
// Without the system's account of the descriptor the lock that this call's own open file
// could not take is the host's when the named descriptor is of the same file.
bool host_holds(int fd) {
  const char* named = std::getenv(kHostLockVariable);
  if (named == nullptr || *named == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(named, &end, 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > 1000000000L) return false;
  const int host = static_cast<int>(v);
  struct stat a {}, b {};
  if (::fstat(fd, &a) != 0 || ::fstat(host, &b) != 0) return false;
  if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
  const int held = holds_exclusive_flock(host);
  return held != 0;
}

// The folders in which a call of this process runs, by device and inode: the one
// process-wide record of the engine. A call enters its folder before it takes any lock
// and leaves it when it drops them, so that a second call of the process on a busy
// folder is refused whatever the locks say (a host that holds the folder's lock for its
// calls and names it in TRELK_LOCK_FD lets every call of its process past the lock).
struct FolderKey {
  dev_t dev;
  ino_t ino;
};
std::mutex g_busy_mutex;
std::vector<FolderKey> g_busy_folders;

bool enter_folder(FolderKey k) {
  std::lock_guard<std::mutex> g(g_busy_mutex);
  for (const FolderKey& b : g_busy_folders) {
    if (b.dev == k.dev && b.ino == k.ino) return false;
  }
  g_busy_folders.push_back(k);
  return true;
}

void leave_folder(FolderKey k) {
  std::lock_guard<std::mutex> g(g_busy_mutex);
  for (auto it = g_busy_folders.begin(); it != g_busy_folders.end(); ++it) {
    if (it->dev == k.dev && it->ino == k.ino) {
      g_busy_folders.erase(it);
      return;
    }
  }
}

// Takes an exclusive flock on the run folder itself, which no removal or replacement of
// a file in it can undo: 0 when taken (fd set), EWOULDBLOCK when another run holds it,
// another code when the folder cannot be opened or locked (the run then goes on with the
// lock file alone). The folder opened must be the one entered (same device and inode).
int lock_folder(const std::string& dir, FolderKey k, int& fd) {
  fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (st.st_dev != k.dev || st.st_ino != k.ino) {
    err = ESTALE;
  } else {
    err = lock_exclusive(fd);
  }
  if (err != 0) {
    ::close(fd);
    fd = -1;
  }
  return err;
}

// True when an open file of this process holds the exclusive flock of the folder (device
// and inode k): a host that locks the run folder itself for its calls. Another call of
// this process cannot be the holder (the record of busy folders keeps it out first).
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

// True while the name path leads to the file open on fd (the same device and inode): a
// lock file removed or replaced after it was opened is not the folder's lock any more.
bool name_leads_to(const std::string& path, int fd) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Attempts at the lock file when its name keeps being replaced under the run.
constexpr int kLockFileAttempts = 8;

}  // namespace

FolderLock::Outcome FolderLock::take(const std::string& dir) {
  release();
  error_ = 0;
  const std::string folder = (dir.empty() || dir == ".") ? std::string(".") : dir;
  const std::string path = (dir.empty() || dir == ".") ? std::string(kFolderLockName) : dir + "/" + kFolderLockName;

  // 1. This process: one call at a time in a folder.
  struct stat fst {};
  if (::stat(folder.c_str(), &fst) != 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    error_ = errno;
    return Outcome::Refused;
  }
  const FolderKey key{fst.st_dev, fst.st_ino};
  if (!enter_folder(key)) return Outcome::Busy;
  entered_ = true;
  dev_ = key.dev;
  ino_ = key.ino;

  const Outcome out = take_locks(folder, path);
  if (out != Outcome::Held && out != Outcome::Host && out != Outcome::Unlocked) release();
  return out;
}

FolderLock::Outcome FolderLock::take_locks(const std::string& folder, const std::string& path) {
  // 2. Other processes: the folder itself, which a removal of its lock file cannot replace.
  // A folder locked by an open file of this very process is its host's (a host may lock
  // the folder itself for its calls); the lock file below then decides.
  const int ferr = lock_folder(folder, FolderKey{dev_, ino_}, dirfd_);
  if (ferr == EWOULDBLOCK && !process_holds_folder(FolderKey{dev_, ino_})) return Outcome::Busy;
  if (ferr == ENOMEM) throw std::bad_alloc();

  // 3. The lock file, which hosts hold for their calls and name in TRELK_LOCK_FD. A name
  // that no longer leads to the file locked (removed or replaced meanwhile) is taken again.
  for (int attempt = 0; attempt < kLockFileAttempts; ++attempt) {
    const int fd = trelk_open_lock_file(path.c_str());
    if (fd < 0) {
      if (errno == ENOMEM) throw std::bad_alloc();
      error_ = errno;
      return Outcome::Refused;
    }
    const int err = lock_exclusive(fd);
    if (err == 0) {
      if (!name_leads_to(path, fd)) {
        ::close(fd);
        continue;
      }
      if (record_lock_of_another_process(fd)) {
        ::close(fd);
        return Outcome::Busy;
      }
      fd_ = fd;
      return Outcome::Held;
    }
    Outcome out = Outcome::Refused;
    if (err == EWOULDBLOCK) {
      out = host_holds(fd) ? Outcome::Host : Outcome::Busy;
    } else if (err == ENOLCK || err == EOPNOTSUPP) {
      out = Outcome::Unlocked;
      error_ = err;
    } else if (err == ENOMEM) {
      ::close(fd);
      throw std::bad_alloc();
    } else {
      error_ = err;
    }
    ::close(fd);  // this open file holds nothing: closing it drops no lock of anybody's
    return out;
  }
  error_ = ESTALE;  // the name kept leading to another file
  return Outcome::Refused;
}

void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the open file
  fd_ = -1;
  if (dirfd_ >= 0) ::close(dirfd_);
  dirfd_ = -1;
  if (entered_) leave_folder(FolderKey{dev_, ino_});
  entered_ = false;
}

}  // namespace trelk::run
