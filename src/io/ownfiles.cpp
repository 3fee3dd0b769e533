#include "io/ownfiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "io/unit_impl.hpp"

namespace trelk::io {

namespace {

// The scratch file of the table made under path (relative names in the folder base), or
// nullptr when it made none there. The caller holds the ledger's lock.
const OwnFile* own_file(const WriteLedger& ledger, const std::string& path) {
  for (const OwnFile& o : ledger.own)
    if (o.path == path) return &o;
  return nullptr;
}

bool same_file(const struct stat& st, const OwnFile& o) { return st.st_dev == o.dev && st.st_ino == o.ino; }

// Closes fd, keeping the error that stood before the close: -1 with errno set to it.
int close_refused(int fd) {
  const int err = errno;
  ::close(fd);
  errno = err;
  return -1;
}

// The descriptor fd in blocking mode (a regular file: its reads and writes never wait).
int blocking(int fd) { return set_blocking(fd) ? fd : close_refused(fd); }

}  // namespace

int refused(int err) {
  errno = err;
  return -1;
}

bool set_blocking(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  return fl >= 0 && ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
}

// Keeps the owner and kind of a file of another user (st) that an opening refuses, for
// the message that names them; -1 with errno set to err. The caller does not hold the ledger's lock.
int refused_others(WriteLedger& ledger, const struct stat& st, int err) {
  {
    std::lock_guard<std::mutex> g(ledger.mtx);
    ledger.saw(st);
  }
  return refused(err);
}

// The folder of path: its part before the last slash, "." for a name without one.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A regular file or FIFO of another user: what a run never writes into.
bool of_others(const struct stat& st) {
  return (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) && st.st_uid != ::geteuid();
}

// Removes the file of another user (st) under path (in the folder base), so that the run
// makes its own afresh: only in a folder without the sticky bit, and where the user may
// remove it. 0 when it is gone; -1 with errno set otherwise: kOthersToWrite when it may
// not be removed, or the system's reason.
int remove_others(int base, const std::string& path, const struct stat& st, WriteLedger& ledger) {
  struct stat dir {};
  if (::fstatat(base, folder_of(path).c_str(), &dir, 0) != 0) return -1;
  if ((dir.st_mode & S_ISVTX) != 0) return refused_others(ledger, st, kOthersToWrite);
  if (::unlinkat(base, path.c_str(), 0) == 0 || errno == ENOENT) return 0;
  if (errno == EACCES || errno == EPERM || errno == EROFS) return refused_others(ledger, st, kOthersToWrite);
  return -1;
}

// Opens for reading what stands under path (in the folder base) when the name is the
// user's own: a regular file or FIFO of the user's, opened without following a link, or
// a symbolic link of the user's, whose target is opened as the link says (a relative one
// from the link's folder), the link read once, so that what it leads to is what the user
// made it lead to. Nothing of another user under the name is opened: -1 with errno set
// to kOthersToRead; ENOENT when nothing stands under the name or a link leads nowhere;
// otherwise the system's reason. The descriptor does not wait (O_NONBLOCK).
int open_mine(int base, const std::string& path, WriteLedger& ledger) {
  constexpr int kRead = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int held = ::openat(base, path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0) return -1;
    struct stat st {};
    if (::fstat(held, &st) != 0) {
      return close_refused(held);
    }
    if (st.st_uid != ::geteuid()) {
      ::close(held);
      return refused_others(ledger, st, kOthersToRead);
    }
    if (S_ISLNK(st.st_mode)) {
      std::string target(4096, '\0');
      const ssize_t n = ::readlinkat(held, "", target.data(), target.size());
      const int err = errno;
      ::close(held);
      if (n < 0) return refused(err);
      if (static_cast<std::size_t>(n) >= target.size()) return refused(ENAMETOOLONG);
      target.resize(static_cast<std::size_t>(n));
      const std::string to = target.front() == '/' ? target : folder_of(path) + "/" + target;
      return ::openat(base, to.c_str(), kRead);
    }
    // The very file looked at: a name changed since the look is looked at again.
    const int fd = ::openat(base, path.c_str(), kRead | O_NOFOLLOW);
    const int err = errno;
    ::close(held);
    if (fd < 0) return refused(err);
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) return fd;
    ::close(fd);
  }
  return refused(EAGAIN);
}

// Opens the scratch file path (in the folder base) for writing, empty: at its first
// opening in the run made afresh, mode 0600, and recorded as the run's own in the ledger;
// at a later one the file recorded, when the name still leads to it. -1 with errno set
// (ELOOP, EISDIR, kNotRegular, kNotOwn, kReplaced, or the system's reason).
int open_scratch(int base, const std::string& path, WriteLedger& ledger) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  std::lock_guard<std::mutex> g(ledger.mtx);
  const OwnFile* own = own_file(ledger, path);
  for (int attempt = 0; attempt < 4; ++attempt) {
    struct stat st {};
    if (::fstatat(base, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) return refused(ELOOP);
      if (S_ISDIR(st.st_mode)) return refused(EISDIR);
      if (!S_ISREG(st.st_mode)) return refused(kNotRegular);
      if (own != nullptr) {
        // The run's own file again, through a descriptor of the very file recorded.
        if (!same_file(st, *own)) return refused(kReplaced);
        const int fd = ::openat(base, path.c_str(), kFlags | O_NONBLOCK);
        if (fd < 0) return -1;
        struct stat now {};
        if (::fstat(fd, &now) != 0 || !same_file(now, *own)) {
          ::close(fd);
          return refused(kReplaced);
        }
        if (::ftruncate(fd, 0) != 0) {
          return close_refused(fd);
        }
        return blocking(fd);
      }
      if (st.st_uid != ::geteuid()) {
        ledger.saw(st);
        return refused(kNotOwn);
      }
      // A file of the user's own left by an earlier run: removed, so that nobody who
      // opened it then (it may have been writable by the group) holds a way into the file
      // the run keeps now.
      if (::unlinkat(base, path.c_str(), 0) != 0 && errno != ENOENT) return -1;
    } else if (errno != ENOENT) {
      return -1;
    } else if (own != nullptr) {
      return refused(kReplaced);  // the run's own file removed meanwhile
    }
    const int fd = ::openat(base, path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) continue;  // made by someone meanwhile: looked at again
    if (fd < 0) return -1;
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
      return close_refused(fd);
    }
    ledger.own.push_back(OwnFile{path, made.st_dev, made.st_ino, ::fcntl(fd, F_DUPFD_CLOEXEC, 3)});
    return fd;
  }
  return refused(EEXIST);
}

// Opens path (in the folder base) to read back what the run wrote: the scratch file the
// ledger recorded under the name, or, where it recorded none, a regular file of the
// user's own. -1 with errno set (ELOOP, EISDIR, kNotRegular, kNotOwn, kReplaced, or the
// system's reason).
int open_own(int base, const std::string& path, WriteLedger& ledger) {
  std::lock_guard<std::mutex> g(ledger.mtx);
  const OwnFile* own = own_file(ledger, path);
  const int fd = ::openat(base, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return (own != nullptr && errno == ENOENT) ? refused(kReplaced) : -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
  } else if (own != nullptr ? !same_file(st, *own) : st.st_uid != ::geteuid()) {
    err = own != nullptr ? kReplaced : kNotOwn;
    ledger.saw(st);
  }
  if (err != 0) {
    ::close(fd);
    return refused(err);
  }
  return fd;
}

}  // namespace trelk::io
