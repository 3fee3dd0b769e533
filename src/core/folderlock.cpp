#include "core/folderlock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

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

// True when the host of this call holds the lock: the descriptor named by TRELK_LOCK_FD
// is one of the same file, and its open file holds the lock (taking it again on the open
// file that holds it succeeds; on any other it fails, as this call's own just did).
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
  return lock_exclusive(host) == 0;
}

}  // namespace

FolderLock::Outcome FolderLock::take(const std::string& dir) {
  release();
  error_ = 0;
  const std::string path = (dir.empty() || dir == ".") ? std::string(kFolderLockName) : dir + "/" + kFolderLockName;
  const int fd = trelk_open_lock_file(path.c_str());
  if (fd < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    error_ = errno;
    return Outcome::Refused;
  }
  const int err = lock_exclusive(fd);
  if (err == 0) {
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

void FolderLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // the lock goes with the open file
  fd_ = -1;
}

}  // namespace trelk::run
