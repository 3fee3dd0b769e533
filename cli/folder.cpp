#include "folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "text.hpp"
#include "trelk_lockfile.h"

namespace trelk::cli {

namespace {

// The longest file name that the folder (or, while it does not exist, the folder that
// will hold it) may have; 255 where the system does not say.
long longest_name(const fs::path& folder) {
  fs::path at = folder.empty() ? fs::path(".") : folder;
  std::error_code ec;
  while (!fs::is_directory(at, ec) && at.has_relative_path() && at.has_parent_path() && at.parent_path() != at)
    at = at.parent_path();
  if (!fs::is_directory(at, ec)) at = ".";
  errno = 0;
  const long n = ::pathconf(at.c_str(), _PC_NAME_MAX);
  return n > 0 ? n : 255;
}

// Reads the whole file at p; false with errno set when it cannot be opened or read.
bool read_whole(const fs::path& p, std::string& text) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// The lock of the run folder (the file trelk.lock there): an exclusive flock, which the
// engine takes too. It belongs to the open file, so trelk holds it from before it changes
// anything in the folder until it has printed its listing, and names the descriptor to
// the engine (TRELK_LOCK_FD), which then runs under it. The file is made with the
// permissions of the run's other files and opened for reading where it may not be
// written: every user who may run in the folder can take the lock. The system drops the
// lock with the process, so a killed run never blocks the next.
enum class Lock { Held, Busy, Refused, Unlocked };


// The process that holds a flock on the file of fd, from the system's table of locks; 0
// when it cannot be told.
long flock_holder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%ju", major(st.st_dev), minor(st.st_dev), static_cast<std::uintmax_t>(st.st_ino));
  std::ifstream in("/proc/locks");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string n, kind, adv, mode, pid, dev;
    if (!(w >> n >> kind) || kind != "FLOCK") continue;  // "->" marks a waiter
    if (!(w >> adv >> mode >> pid >> dev) || dev != id) continue;
    char* end = nullptr;
    const long v = std::strtol(pid.c_str(), &end, 10);
    if (*end == '\0' && v > 0) return v;
  }
  return 0;
}

// The run folder itself is locked too (an exclusive flock on the folder, as the engine
// takes it): the lock file can be removed while a run holds it (a careless clean-up, or
// anyone who may write a folder without the sticky bit), and a second run would then lock
// a new file of the same name and clear the first run's files; the folder cannot be
// replaced under a run. True when held: its descriptor stays open, like the lock file's,
// until trelk exits, and the engine finds the folder locked by its own process. False when
// another run holds it (holder its process where the system's table tells it).
bool lock_folder_itself(const fs::path& folder, long& holder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (dfd < 0) return true;  // the lock file alone keeps other runs out
  int r = 0;
  do {
    r = ::flock(dfd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  const bool busy = errno == EWOULDBLOCK;  // otherwise a folder that takes no lock
  if (busy) holder = flock_holder(dfd);
  ::close(dfd);
  return !busy;
}

Lock lock_folder(const fs::path& folder, int& fd, std::string& why) {
  const fs::path path = folder / "trelk.lock";
  fd = trelk_open_lock_file(path.c_str());
  if (fd < 0) {
    why = errno == EINVAL ? std::string("it is not a regular file") : std::string(std::strerror(errno));
    return Lock::Refused;
  }
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  const int err = r == 0 ? 0 : errno;
  long holder = 0;
  if (err == 0) {
    // A process that holds the record lock (fcntl) that hosts took before holds the folder too.
    struct flock who {};
    who.l_type = F_WRLCK;
    who.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &who) != 0 || who.l_type == F_UNLCK) {
      if (lock_folder_itself(folder, holder)) return Lock::Held;
    } else {
      holder = who.l_pid;
    }
  } else if (err == EWOULDBLOCK) {
    holder = flock_holder(fd);
  }
  ::close(fd);
  fd = -1;
  if (err == 0 || err == EWOULDBLOCK) {
    why = holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
    return Lock::Busy;
  }
  why = std::strerror(err);
  return err == ENOLCK || err == EOPNOTSUPP ? Lock::Unlocked : Lock::Refused;
}

}  // namespace

bool write_run_file(const fs::path& f, const std::string& text, bool fifo_ok, std::string& why) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(f.c_str(), kFlags | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) fd = ::open(f.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  // A FIFO that nobody reads yet: wait for its reader, as a pipe's writer does.
  if (fd < 0 && errno == ENXIO && fifo_ok) fd = ::open(f.c_str(), kFlags);
  if (fd < 0) {
    struct stat st {};
    if (errno == ELOOP || (::lstat(f.c_str(), &st) == 0 && S_ISLNK(st.st_mode))) {
      why = "it is a symbolic link, which is not followed";
    } else if (errno == EISDIR) {
      why = "it is a folder";
    } else {
      why = std::strerror(errno);
    }
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && S_ISREG(st.st_mode)) {
    ok = ::ftruncate(fd, 0) == 0;
  } else if (ok && S_ISFIFO(st.st_mode) && fifo_ok) {
    ok = ::fcntl(fd, F_SETFL, 0) == 0;  // its writes wait for the reader
  } else if (ok) {
    ::close(fd);
    why = "it is not a regular file";
    return false;
  }
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int err = ok ? 0 : (errno ? errno : EIO);
  if (::close(fd) != 0 && ok) {
    why = std::strerror(errno);
    return false;
  }
  if (!ok) why = std::strerror(err);
  return ok;
}

int prepare_folder(const Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd) {
  std::error_code ec;
  // What can be told before the folder is touched: every name the run gives a file there
  // fits the folder's longest file name, and the moment-curvature data beside the input,
  // when there is some to copy, can be read.
  const long name_max = longest_name(run.folder);
  std::vector<std::string> folder_names{"Names.dat", "trelk.lock"};
  for (const FileKind& k : kKinds) folder_names.push_back(run.stem + k.ext);
  for (const std::string& n : folder_names) {
    if (static_cast<long>(n.size()) > name_max) {
      std::fprintf(stderr,
                   "trelk: the name %s has %zu characters, more than the %ld a file name may have in the run folder "
                   "%s; nothing was changed. Shorten the input's name\n",
                   visible(n).c_str(), n.size(), name_max, visible(run.folder.string()).c_str());
      return kExitCantCreate;
    }
  }
  const fs::path mcv_src = in_dir / (run.stem + ".mcv");
  const fs::path mcv_dst = run.file_of(27);
  const bool copy_mcv = fs::is_regular_file(mcv_src, ec) && !same_file(mcv_src, mcv_dst);
  std::string mcv_text;
  if (copy_mcv && !read_whole(mcv_src, mcv_text)) {
    std::fprintf(stderr, "trelk: cannot read the moment-curvature data %s: %s; nothing was changed\n",
                 visible(mcv_src.string()).c_str(), std::strerror(errno));
    return kExitCantCreate;
  }

  if (fs::exists(run.folder, ec) && !fs::is_directory(run.folder, ec)) {
    std::fprintf(stderr, "trelk: %s exists and is not a folder\n", visible(run.folder.string()).c_str());
    return kExitCantCreate;
  }
  std::error_code made;
  fs::create_directories(run.folder, made);
  if (!fs::is_directory(run.folder, ec)) {
    const std::string why = made ? made.message() : (ec ? ec.message() : std::string("it is not a folder"));
    std::fprintf(stderr, "trelk: cannot create the run folder %s: %s\n", visible(run.folder.string()).c_str(),
                 why.c_str());
    return kExitCantCreate;
  }

  // One run at a time in the folder: the lock is taken before anything in it changes, and
  // a run going on there (another trelk, or another host's engine) is left alone. It is
  // held to the end of the listing; the engine runs under it.
  lock_fd = -1;
  std::string lock_why;
  switch (lock_folder(run.folder, lock_fd, lock_why)) {
    case Lock::Busy:
      std::fprintf(stderr,
                   "trelk: the run folder %s is in use by another run%s; nothing in it was changed. Wait until that "
                   "run has ended, or choose another run folder with -d\n",
                   visible(run.folder.string()).c_str(), lock_why.c_str());
      return kExitCantCreate;
    case Lock::Refused:
      std::fprintf(stderr,
                   "trelk: the lock of the run folder %s cannot be taken (%s: %s), so another run could not be kept "
                   "out; nothing in it was changed\n",
                   visible(run.folder.string()).c_str(), visible((run.folder / "trelk.lock").string()).c_str(),
                   lock_why.c_str());
      return kExitCantCreate;
    case Lock::Unlocked:
      std::fprintf(stderr,
                   "trelk: the file system of the run folder %s has no locks (%s): the run goes on unlocked, and "
                   "nothing keeps another run out of the folder meanwhile\n",
                   visible(run.folder.string()).c_str(), lock_why.c_str());
      break;
    case Lock::Held:
      ::setenv("TRELK_LOCK_FD", std::to_string(lock_fd).c_str(), 1);
      break;
  }

  // The files of an earlier run are replaced: an output is removed (what is listed at the
  // end is then this run's), or emptied where it may be written but not removed; the stop
  // file and Names.dat are written where they may be, else replaced. A symbolic link under
  // a name of the run is removed, whatever it points at, so that nothing is written outside
  // the folder (a link under the moment-curvature name stays when it leads to data and
  // nothing is copied over it). Every change is checked before the first is made: a file
  // that can be neither replaced nor written refuses the run with the folder as found.
  const fs::path stop_file = run.file_of(18);
  const fs::path names_file = run.folder / "Names.dat";
  struct stat dir_st {};
  const bool folder_ok = ::stat(run.folder.c_str(), &dir_st) == 0 &&
                         ::faccessat(AT_FDCWD, run.folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const int folder_errno = errno;
  if (!folder_ok) {
    std::fprintf(stderr, "trelk: cannot write into the run folder %s: %s; nothing in it was changed\n",
                 visible(run.folder.string()).c_str(), std::strerror(folder_errno));
    return kExitCantCreate;
  }
  // Why the entry st of the folder may not be removed; empty when it may.
  const auto removal_fault = [&](const struct stat& st) -> std::string {
    const uid_t me = ::geteuid();
    if ((dir_st.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir_st.st_uid != me)
      return std::string(std::strerror(EPERM)) + " (the folder lets only a file's owner remove it)";
    return std::string();
  };
  enum class How { Remove, Empty };
  std::vector<std::pair<fs::path, How>> plan;
  std::string refusal;
  fs::path refused;
  // in_place: a file that trelk writes itself (Names.dat, the stop file, the copied
  // moment-curvature data), kept where it may be written; a folder in its way refuses the
  // run now, before anything is removed.
  const auto plan_file = [&](const fs::path& f, bool in_place) {
    struct stat st {};
    if (!refusal.empty() || ::lstat(f.c_str(), &st) != 0) return;
    const std::string fault = removal_fault(st);
    if (S_ISLNK(st.st_mode)) {
      if (!fault.empty()) refusal = fault, refused = f;
      else plan.emplace_back(f, How::Remove);
      return;
    }
    if (S_ISDIR(st.st_mode) && in_place) {
      refusal = "it is a folder", refused = f;
      return;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return;  // a folder, ...: left to the engine
    if (in_place && may_write(f)) return;
    if (fault.empty()) {
      plan.emplace_back(f, How::Remove);
    } else if (S_ISREG(st.st_mode) && may_write(f)) {
      plan.emplace_back(f, How::Empty);
    } else {
      refusal = may_write(f) ? fault : std::string(std::strerror(errno));
      refused = f;
    }
  };
  for (const FileKind& k : kKinds) {
    const fs::path f = run.file(k);
    if (k.record == 18 || k.record == 27) continue;
    if (fs::is_regular_file(fs::symlink_status(f, ec)) && same_file(f, run.input)) continue;
    plan_file(f, false);
  }
  // The moment-curvature file is replaced only by a copy; otherwise only a link that leads
  // nowhere goes (the engine would create its file through it).
  if (copy_mcv || (fs::is_symlink(fs::symlink_status(mcv_dst, ec)) && !fs::exists(mcv_dst, ec)))
    plan_file(mcv_dst, copy_mcv);
  plan_file(stop_file, true);
  plan_file(names_file, true);
  if (!refusal.empty()) {
    std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s; nothing in the folder was changed\n",
                 visible(refused.string()).c_str(), refusal.c_str());
    return kExitCantCreate;
  }
  for (const auto& [f, how] : plan) {
    bool ok = true;
    if (how == How::Remove) {
      ok = fs::remove(f, ec) && !ec;
    } else {
      const int fd = ::open(f.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      ok = fd >= 0;
      if (ok) ::close(fd);
      if (!ok) ec.assign(errno, std::generic_category());
    }
    if (!ok) {
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s\n", visible(f.string()).c_str(),
                   ec.message().c_str());
      return kExitCantCreate;
    }
  }
  // The moment-curvature data beside the input, when there is some, then the stop file
  // and Names.dat, none of them through a link.
  const std::string stop_text = "0\n";
  const struct {
    const fs::path& file;
    const std::string& text;
    bool fifo_ok;
  } writes[] = {{mcv_dst, mcv_text, false}, {stop_file, stop_text, true}, {names_file, names, false}};
  for (const auto& w : writes) {
    if (&w.file == &mcv_dst && !copy_mcv) continue;
    std::string why;
    if (!write_run_file(w.file, w.text, w.fifo_ok, why)) {
      std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s\n", visible(w.file.string()).c_str(),
                   why.c_str());
      return kExitCantCreate;
    }
  }
  return 0;
}

}  // namespace trelk::cli
