#include "core/folderlock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace trelk::run {

FolderLock::Outcome FolderLock::take(const std::string& dir) {
  release();
  const std::string path = (dir.empty() || dir == ".") ? std::string(kFolderLockName) : dir + "/" + kFolderLockName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return Outcome::Unlocked;
  }
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file
  if (::fcntl(fd, F_SETLK, &fl) == 0) {
    fd_ = fd;
    return Outcome::Held;
  }
  const int err = errno;
  // Closing drops nothing of this process: it holds no lock on the file, or the lock
  // would have been granted.
  ::close(fd);
  if (err == EACCES || err == EAGAIN) return Outcome::Busy;
  if (err == ENOMEM) throw std::bad_alloc();
  return Outcome::Unlocked;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  // The system drops every lock of this process on the file when one of its descriptors of
  // the file is closed (a host's own lock on it too: the run is over by then).
  ::close(fd_);
  fd_ = -1;
}

}  // namespace trelk::run
