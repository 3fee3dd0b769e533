/* The lock of a run folder, taken one way by every taker: the engine's folder lock
   (src/core/folderlock.cpp), the host program trelk (cli/folder.cpp) and any host that
   holds the lock itself across its calls (include/trelk.h): installed beside trelk.h, so
   that such a host takes the locks in the one order below with trelk_lock_run_folder
   (passing NULL hooks) and names the lock file's descriptor (file_fd) in
   TRELK_LOCK_FD_VARIABLE while it calls ITRELK. Plain C, every function static inline, on
   the POSIX.1-2008 interfaces (openat, fstatat; a compiler's default GNU mode gives them,
   strict ISO C needs _POSIX_C_SOURCE 200809L defined before the first system header).

   Two runs in one folder would write the same files and share the stop file, so a run
   keeps every other run out of its folder with two exclusive flocks, taken in this order
   and never waited for:

     1. the run folder itself (its open descriptor), which no removal or replacement of a
        file in it can undo;
     2. the file TRELK_LOCK_FILE of the folder (include/trelk.h), which hosts hold
        across their calls and name to the engine in TRELK_LOCK_FD; after taking it the
        taker checks that the name still leads to the file it locked, and starts over
        when it does not.

   One order for every taker: two runs that start together meet at the folder first, so
   one of them gets both locks and the other refuses at once, having taken none (two
   takers in opposite orders could each hold one lock and refuse each other).

   The locks belong to the open files (flock), so the system drops them with the last
   descriptor of their open file: a run that was killed never blocks the next. flock needs
   no write access, so every user who may read the lock file can take it. A folder that
   cannot be opened for reading (only a descriptor that locks nothing, O_PATH, could be
   had) or locked leaves the run to the lock file alone. */
#ifndef TRELK_LOCKFILE_H
#define TRELK_LOCKFILE_H

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "trelk.h"

/* The lock file TRELK_LOCK_FILE of the folder open on dirfd (or at path when dirfd is -1),
   opened for taking the lock: created when missing with the permissions every file of
   the run gets (0666 less the umask; the folder's group in a setgid folder), for writing
   where the user may and for reading otherwise, never through a symbolic link (nothing is
   made outside the folder), never waiting on a FIFO, never becoming the controlling
   terminal, closed on exec. Returns the descriptor, or -1 with errno set when it cannot
   be opened (EINVAL: not a regular file). */
static inline int trelk_open_lock_file_at(int dirfd, const char* path) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  const int at = dirfd >= 0 ? dirfd : AT_FDCWD;
  const char* name = dirfd >= 0 ? TRELK_LOCK_FILE : path;
  int fd;
  if (name == NULL) { /* no folder and no path: nothing to open */
    errno = EINVAL;
    return -1;
  }
  fd = openat(at, name, O_RDWR | O_CREAT | flags, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int first = errno;
    fd = openat(at, name, O_RDONLY | flags);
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

/* What stands under the name of the lock file of the folder open on dirfd (or at path when
   dirfd is -1), a symbolic link not followed: 0, or -1 with errno set. A NULL path with no
   folder names nothing (EINVAL); tested here, next to the call, so that a host's build that
   passes NULL for path, as trelk_lock_run_folder is called beside a folder, finds no path
   of the code that hands NULL on (gcc's -Wnonnull, at -O1 and up). */
static inline int trelk_stat_lock_file_at(int dirfd, const char* path, struct stat* st) {
  const int at = dirfd >= 0 ? dirfd : AT_FDCWD;
  const char* name = dirfd >= 0 ? TRELK_LOCK_FILE : path;
  if (name == NULL) {
    errno = EINVAL;
    return -1;
  }
  return fstatat(at, name, st, AT_SYMLINK_NOFOLLOW);
}

/* The run folder at path opened for its lock and for the openings made in it: for
   reading where the user may, else a descriptor that only names the folder (O_PATH: it
   serves the openings, not the lock). -1 with errno set when it is no folder. */
static inline int trelk_open_run_folder(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
#ifdef O_PATH /* Linux, where the system's headers give it (_GNU_SOURCE) */
  if (fd < 0 && errno == EACCES) fd = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  return fd;
}

enum trelk_lock_outcome {
  TRELK_LOCK_HELD = 0,     /* this taker holds the lock file (file_fd) and, where it could be
                              locked, the folder (folder_locked) */
  TRELK_LOCK_HOST = 1,     /* the lock file is held by the taker's host (the hook said so);
                              the folder as under HELD */
  TRELK_LOCK_BUSY = 2,     /* another run holds the folder or the lock file (busy_dev and
                              busy_ino name which; busy_pid the process of a record lock) */
  TRELK_LOCK_REFUSED = 3,  /* the lock file can be neither opened nor locked (error) */
  TRELK_LOCK_UNLOCKED = 4  /* the file system has no locks (ENOLCK, EOPNOTSUPP: error) */
};

struct trelk_folder_lock {
  int folder_locked; /* 1 when the flock of the folder is this taker's (on its dirfd) */
  int file_fd;       /* the lock file, locked by this taker; -1 when it holds none */
  int error;         /* the system's reason of REFUSED and UNLOCKED */
  dev_t busy_dev;    /* BUSY: the folder or lock file that another run holds */
  ino_t busy_ino;
  pid_t busy_pid;    /* BUSY: the process of a POSIX record lock (fcntl) on the lock file;
                        0 when it is a flock, whose holder the system's table of locks tells */
};

/* Tells whether the lock that another open file holds on fd (the folder, or the lock file)
   is the taker's own host's: nonzero when it is. */
typedef int (*trelk_lock_hook)(int fd, void* arg);

static inline int trelk_flock_exclusive(int fd) {
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

/* Takes the lock of the folder open on dirfd (trelk_open_run_folder; path names the lock
   file when dirfd is -1, and may be NULL otherwise): its flock, then the lock file's, each
   without waiting; no folder and no path is REFUSED (EINVAL). folder_host and
   file_host (may be NULL) say when a lock held by another open file is the host's of this
   taker (the engine in a host that locks the folder for its calls); a taker with no host
   passes NULL. On any outcome but HELD, HOST and UNLOCKED this taker holds nothing. A
   process that holds a POSIX record lock (fcntl) on the lock file, the lock hosts took
   before, keeps the folder too. */
static inline enum trelk_lock_outcome trelk_lock_run_folder(int dirfd, const char* path, trelk_lock_hook folder_host,
                                                            trelk_lock_hook file_host, void* arg,
                                                            struct trelk_folder_lock* out) {
  struct stat st;
  int attempt;
  out->folder_locked = 0;
  out->file_fd = -1;
  out->error = 0;
  out->busy_dev = 0;
  out->busy_ino = 0;
  out->busy_pid = 0;

  /* 1. The folder. */
  if (dirfd >= 0) {
    const int err = trelk_flock_exclusive(dirfd);
    if (err == 0) {
      out->folder_locked = 1;
    } else if (err == EWOULDBLOCK && !(folder_host != NULL && folder_host(dirfd, arg))) {
      if (fstat(dirfd, &st) == 0) {
        out->busy_dev = st.st_dev;
        out->busy_ino = st.st_ino;
      }
      return TRELK_LOCK_BUSY;
    } else if (err == ENOMEM) {
      out->error = err;
      return TRELK_LOCK_REFUSED;
    }
    /* Otherwise (a descriptor that locks nothing, a folder that takes no lock, or a lock
       held by this taker's host) the lock file decides. */
  }

  /* 2. The lock file. A name that no longer leads to the file locked (removed or replaced
     meanwhile) is taken again. */
  for (attempt = 0; attempt < 8; ++attempt) {
    struct stat a, b;
    int err;
    const int fd = trelk_open_lock_file_at(dirfd, path);
    if (fd < 0) {
      out->error = errno;
      break;
    }
    err = trelk_flock_exclusive(fd);
    if (err == 0) {
      const int same = fstat(fd, &a) == 0 && trelk_stat_lock_file_at(dirfd, path, &b) == 0 &&
                       a.st_dev == b.st_dev && a.st_ino == b.st_ino;
      struct flock who;
      if (!same) {
        close(fd);
        continue;
      }
      who.l_type = F_WRLCK;
      who.l_whence = SEEK_SET;
      who.l_start = 0;
      who.l_len = 0;
      who.l_pid = 0;
      if (fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK) {
        out->busy_dev = a.st_dev;
        out->busy_ino = a.st_ino;
        out->busy_pid = who.l_pid;
        close(fd);
        if (out->folder_locked) flock(dirfd, LOCK_UN);
        out->folder_locked = 0;
        return TRELK_LOCK_BUSY;
      }
      out->file_fd = fd;
      return TRELK_LOCK_HELD;
    }
    if (err == EWOULDBLOCK) {
      const int host = file_host != NULL && file_host(fd, arg);
      if (!host && fstat(fd, &a) == 0) {
        out->busy_dev = a.st_dev;
        out->busy_ino = a.st_ino;
      }
      close(fd); /* this open file holds nothing: closing it drops no lock of anybody's */
      if (host) return TRELK_LOCK_HOST;
      if (out->folder_locked) flock(dirfd, LOCK_UN);
      out->folder_locked = 0;
      return TRELK_LOCK_BUSY;
    }
    close(fd);
    out->error = err;
    if (err == ENOLCK || err == EOPNOTSUPP) return TRELK_LOCK_UNLOCKED;
    break;
  }
  if (out->error == 0) out->error = ESTALE; /* the name kept leading to another file */
  if (out->folder_locked) flock(dirfd, LOCK_UN);
  out->folder_locked = 0;
  return TRELK_LOCK_REFUSED;
}

#endif
