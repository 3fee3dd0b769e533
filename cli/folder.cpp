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

// The lock of the run folder: the exclusive flocks of the folder itself and of its file
// trelk.lock, taken in the one order every taker follows (include/trelk_lockfile.h), which
// the engine takes too. They belong to the open files, so trelk holds them from before it
// changes anything in the folder until it has printed its listing, and names the lock
// file's descriptor to the engine (TRELK_LOCK_FD), which then runs under it; the folder's
// descriptor is the one every file of the run is made and read through. The lock file is
// made with the permissions of the run's other files and opened for reading where it may
// not be written: every user who may run in the folder can take the lock. The system
// drops the locks with the process, so a killed run never blocks the next.
enum class Lock { Held, Busy, Refused, Unlocked };

// The process that holds a flock on the file of device dev and inode ino, from the
// system's table of locks; 0 when it cannot be told.
long flock_holder(dev_t dev, ino_t ino) {
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%ju", major(dev), minor(dev), static_cast<std::uintmax_t>(ino));
  std::ifstream in("/proc/locks");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string n, kind, adv, mode, pid, dev_ino;
    if (!(w >> n >> kind) || kind != "FLOCK") continue;  // "->" marks a waiter
    if (!(w >> adv >> mode >> pid >> dev_ino) || dev_ino != id) continue;
    char* end = nullptr;
    const long v = std::strtol(pid.c_str(), &end, 10);
    if (*end == '\0' && v > 0) return v;
  }
  return 0;
}

Lock lock_folder(int dir, const fs::path& folder, int& fd, std::string& why) {
  const fs::path path = folder / "trelk.lock";
  trelk_folder_lock got {};
  const trelk_lock_outcome out = trelk_lock_run_folder(dir, path.c_str(), nullptr, nullptr, nullptr, &got);
  fd = got.file_fd;
  switch (out) {
    case TRELK_LOCK_HELD:
    case TRELK_LOCK_HOST:  // no host of trelk's own: not met
      return Lock::Held;
    case TRELK_LOCK_BUSY: {
      const long holder = got.busy_pid > 0 ? static_cast<long>(got.busy_pid) : flock_holder(got.busy_dev, got.busy_ino);
      why = holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
      return Lock::Busy;
    }
    case TRELK_LOCK_UNLOCKED:
      why = std::strerror(got.error);
      return Lock::Unlocked;
    case TRELK_LOCK_REFUSED:
      break;
  }
  why = got.error == EINVAL ? std::string("it is not a regular file") : std::string(std::strerror(got.error));
  return Lock::Refused;
}

// Why the open of a file of the run failed, as said on the console.
std::string open_failure(int dir, const fs::path& f, int err) {
  struct stat st {};
  if (err == ELOOP || (stat_in(dir, f, st) && S_ISLNK(st.st_mode))) return "it is a symbolic link, which is not followed";
  if (err == EISDIR) return "it is a folder";
  return std::strerror(err);
}

}  // namespace

bool write_run_file(int dir, const fs::path& f, const std::string& text, Kind kind, std::string& why, int* kept) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  const int at = dir >= 0 ? dir : AT_FDCWD;
  const std::string name = dir >= 0 ? f.filename().string() : f.string();
  int fd = -1;
  if (kind == Kind::Fresh) {
    // Made afresh, by this user alone, whatever the umask: no other user may write it.
    fd = ::openat(at, name.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
  } else {
    fd = ::openat(at, name.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) fd = ::openat(at, name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    // A FIFO that nobody reads now: the stop request is held in it by trelk's own end of
    // it (the engine's next poll reads it); trelk's "0" goes nowhere (a FIFO holds no
    // stale request that it would clear).
    if (fd < 0 && errno == ENXIO && kind == Kind::StopFile) {
      if (text != "1\n") return true;
      fd = ::openat(at, name.c_str(), (kFlags & ~O_WRONLY) | O_RDWR);
    }
  }
  if (fd < 0) {
    why = open_failure(dir, f, errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const bool fifo = ok && S_ISFIFO(st.st_mode);
  if (ok && S_ISREG(st.st_mode)) {
    ok = ::ftruncate(fd, 0) == 0;
  } else if (ok && !(fifo && kind == Kind::StopFile)) {
    ::close(fd);
    why = "it is not a regular file";
    return false;
  }
  // Written without waiting: a FIFO whose reader takes nothing more does not hold trelk.
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int err = ok ? 0 : (errno ? errno : EIO);
  if (fifo && kept != nullptr && ok) {
    *kept = fd;  // the request stays in the pipe while trelk holds it open
    return true;
  }
  if (::close(fd) != 0 && ok) {
    why = std::strerror(errno);
    return false;
  }
  if (!ok) why = err == EAGAIN ? std::string("the FIFO takes nothing more now") : std::string(std::strerror(err));
  return ok;
}

int prepare_folder(Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd) {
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
  const int dir = fs::is_directory(run.folder, ec) ? trelk_open_run_folder(run.folder.c_str()) : -1;
  if (dir < 0) {
    const std::string why = made ? made.message() : (ec ? ec.message() : std::string("it is not a folder"));
    std::fprintf(stderr, "trelk: cannot create the run folder %s: %s (-d DIR runs it in another folder)\n",
                 visible(run.folder.string()).c_str(), why.c_str());
    return kExitCantCreate;
  }
  // Held to the end of the program: the folder's lock, and the folder every file of the
  // run is made and read through.
  run.folder_fd = dir;

  // One run at a time in the folder: the lock is taken before anything in it changes, and
  // a run going on there (another trelk, or another host's engine) is left alone. It is
  // held to the end of the listing; the engine runs under it.
  lock_fd = -1;
  std::string lock_why;
  switch (lock_folder(dir, run.folder, lock_fd, lock_why)) {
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
  // file and the copied moment-curvature data are written where they may be, else
  // replaced; Names.dat is always made afresh (a file of another user's is never written
  // in place: the engine follows only one that no other user could have written). A
  // symbolic link under a name of the run is removed, whatever it points at, so that
  // nothing is written outside the folder (a link under the moment-curvature name stays
  // when it leads to data and nothing is copied over it). Every change is checked before
  // the first is made: a file that can be neither replaced nor written refuses the run
  // with the folder as found.
  const fs::path stop_file = run.file_of(18);
  const fs::path names_file = run.folder / "Names.dat";
  struct stat dir_st {};
  const bool folder_ok = ::fstat(dir, &dir_st) == 0 && ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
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
  // What stands under a name of the run: Output, an output of the engine's; InPlace, a
  // file that trelk writes itself and keeps where it may (the copied moment-curvature
  // data, and the stop file, which may be a FIFO); Afresh, Names.dat, always replaced. A
  // folder in the way of a file trelk writes refuses the run now, before anything is
  // removed, and so does anything else that trelk could not write in place and may not
  // remove.
  enum class Plan { Output, InPlace, StopFile, Afresh };
  const auto plan_file = [&](const fs::path& f, Plan p) {
    struct stat st {};
    if (!refusal.empty() || !stat_in(dir, f, st)) return;
    const std::string fault = removal_fault(st);
    const auto remove_or_refuse = [&](const std::string& why_not) {
      if (fault.empty()) {
        plan.emplace_back(f, How::Remove);
      } else {
        refusal = why_not.empty() ? fault : why_not;
        refused = f;
      }
    };
    if (S_ISLNK(st.st_mode)) return remove_or_refuse(std::string());
    if (S_ISDIR(st.st_mode) && p != Plan::Output) {
      refusal = "it is a folder", refused = f;
      return;
    }
    switch (p) {
      case Plan::Afresh:
        return remove_or_refuse(std::string());
      case Plan::StopFile:
        if (S_ISFIFO(st.st_mode) || (S_ISREG(st.st_mode) && may_write_in(dir, f))) return;
        return remove_or_refuse(S_ISREG(st.st_mode) ? std::string(std::strerror(errno)) : std::string());
      case Plan::InPlace:
        if (S_ISREG(st.st_mode) && may_write_in(dir, f)) return;
        return remove_or_refuse(S_ISREG(st.st_mode) ? std::string(std::strerror(errno)) : std::string());
      case Plan::Output:
        break;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return;  // a folder, ...: left to the engine
    if (fault.empty()) {
      plan.emplace_back(f, How::Remove);
    } else if (S_ISREG(st.st_mode) && may_write_in(dir, f)) {
      plan.emplace_back(f, How::Empty);
    } else {
      refusal = may_write_in(dir, f) ? fault : std::string(std::strerror(errno));
      refused = f;
    }
  };
  for (const FileKind& k : kKinds) {
    const fs::path f = run.file(k);
    if (k.record == 18 || k.record == 27) continue;
    if (fs::is_regular_file(fs::symlink_status(f, ec)) && same_file(f, run.input)) continue;
    plan_file(f, Plan::Output);
  }
  // The moment-curvature file is replaced only by a copy; otherwise only what the engine
  // could not read as data goes: a link that leads nowhere (the engine would create its
  // file through it), a FIFO, a device or a socket (where it may be removed).
  if (copy_mcv) {
    plan_file(mcv_dst, Plan::InPlace);
  } else if (struct stat st {}; stat_in(dir, mcv_dst, st)) {
    if (S_ISLNK(st.st_mode) && !fs::exists(mcv_dst, ec)) {
      plan_file(mcv_dst, Plan::Output);
    } else if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && removal_fault(st).empty()) {
      plan.emplace_back(mcv_dst, How::Remove);
    }
  }
  plan_file(stop_file, Plan::StopFile);
  plan_file(names_file, Plan::Afresh);
  if (!refusal.empty()) {
    std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s; nothing in the folder was changed\n",
                 visible(refused.string()).c_str(), refusal.c_str());
    return kExitCantCreate;
  }
  for (const auto& [f, how] : plan) {
    int err = 0;
    if (how == How::Remove) {
      if (::unlinkat(dir, f.filename().c_str(), 0) != 0) err = errno;
    } else {
      const int fd = ::openat(dir, f.filename().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0) {
        ::close(fd);
      } else {
        err = errno;
      }
    }
    if (err != 0 && !(how == How::Remove && err == ENOENT)) {
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s\n", visible(f.string()).c_str(),
                   std::strerror(err));
      return kExitCantCreate;
    }
  }
  // The moment-curvature data beside the input, when there is some, then the stop file
  // and Names.dat, none of them through a link.
  const std::string stop_text = "0\n";
  const struct {
    const fs::path& file;
    const std::string& text;
    Kind kind;
  } writes[] = {{mcv_dst, mcv_text, Kind::Regular}, {stop_file, stop_text, Kind::StopFile}, {names_file, names, Kind::Fresh}};
  for (const auto& w : writes) {
    if (&w.file == &mcv_dst && !copy_mcv) continue;
    std::string why;
    if (!write_run_file(dir, w.file, w.text, w.kind, why)) {
      std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s\n", visible(w.file.string()).c_str(),
                   why.c_str());
      return kExitCantCreate;
    }
  }
  return 0;
}

}  // namespace trelk::cli
