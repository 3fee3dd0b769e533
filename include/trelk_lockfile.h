/* The opening of a run folder's lock file (trelk.lock), shared by the engine's folder lock
   and the host program trelk, so that both open it alike. Not installed: it is no part of
   the interface that include/trelk.h gives a host.

   The file at path is opened for taking the lock (flock): created when missing with the
   permissions every file of the run gets (0666 less the umask; the folder's group in a
   setgid folder), for writing where the user may and for reading otherwise (the lock
   needs no write access, so every user who may read the file can take it), never through
   a symbolic link (nothing is made outside the folder), never waiting on a FIFO, never
   becoming the controlling terminal, closed on exec. Returns the descriptor, or -1 with
   errno set when it cannot be opened (EINVAL: not a regular file). */
#ifndef TRELK_LOCKFILE_H
#define TRELK_LOCKFILE_H

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static inline int trelk_open_lock_file(const char* path) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int fd = open(path, O_RDWR | O_CREAT | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int first = errno;
    fd = open(path, O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT) errno = first; /* it could not be made: say why */
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

#endif
