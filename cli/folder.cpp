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

#include "clearing.hpp"
#include "text.hpp"
#include "trelk.h"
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

// Reads the regular file open on fd into text; false with why when a read fails.
bool read_whole(int fd, std::string& text, std::string& why) {
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

// The permissions of the copy of data whose status is src, made in a folder where new
// files get the group gid: readable by its user, and by the group or others only where
// the data is (the group only when it is the data's own group, others whenever the data's
// others may read it): the copy is never readable by more users than its source.
mode_t copy_mode(const struct stat& src, gid_t gid) {
  mode_t m = S_IRUSR | S_IWUSR;
  if ((src.st_mode & S_IROTH) != 0) {
    m |= S_IRGRP | S_IROTH;
  } else if ((src.st_mode & S_IRGRP) != 0 && src.st_gid == gid) {
    m |= S_IRGRP;
  }
  return m;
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

// The user the process pid runs as (its effective user, from the system's table of
// processes); false when it cannot be told (the process gone, no /proc).
bool process_user(long pid, uid_t& uid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream w(line.substr(4));
    unsigned long real = 0, effective = 0;
    if (!(w >> real >> effective)) return false;
    uid = static_cast<uid_t>(effective);
    return true;
  }
  return false;
}

}  // namespace

std::string lock_file_fault(int dir, int held) {
  struct stat st {}, mine {};
  if (::fstatat(dir, TRELK_LOCK_FILE, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::string();
  // What stands there and whose, so that the user knows what to remove or whom to ask.
  if (S_ISLNK(st.st_mode)) return "it is " + what_and_whose(st) + ", which is not followed";
  if (!S_ISREG(st.st_mode)) return "it is " + what_and_whose(st);
  if (held >= 0 && ::fstat(held, &mine) == 0 && same_entry(mine, st)) return std::string();
  const bool unreadable = ::faccessat(dir, TRELK_LOCK_FILE, R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
  // Before trelk holds a lock, a regular file keeps it out only when it cannot be read
  // (the lock needs no more).
  if (held < 0 && !unreadable) return std::string();
  std::string kind = held >= 0 ? "it is another file than the one trelk locked, " + what_and_whose(st)
                                : "it is " + what_and_whose(st);
  if (unreadable) kind += ", which the user may not read";
  return kind;
}

namespace {

Lock lock_folder(int dir, const fs::path& folder, int& fd, std::string& why) {
  const fs::path path = folder / TRELK_LOCK_FILE;
  trelk_folder_lock got {};
  const trelk_lock_outcome out = trelk_lock_run_folder(dir, path.c_str(), nullptr, nullptr, nullptr, &got);
  fd = got.file_fd;
  switch (out) {
    case TRELK_LOCK_HELD:
    case TRELK_LOCK_HOST:  // no host of trelk's own: not met
      return Lock::Held;
    case TRELK_LOCK_BUSY: {
      // The process that holds the lock, and whose it is, where they can be told.
      const long holder = got.busy_pid > 0 ? static_cast<long>(got.busy_pid) : flock_holder(got.busy_dev, got.busy_ino);
      uid_t owner = 0;
      const bool known = holder > 0 && process_user(holder, owner);
      why = holder > 0 ? " (process " + std::to_string(holder) + (known ? " of " + whose(owner) : std::string()) + ")"
                       : std::string();
      return Lock::Busy;
    }
    case TRELK_LOCK_UNLOCKED:
      why = std::strerror(got.error);
      return Lock::Unlocked;
    case TRELK_LOCK_REFUSED:
      break;
  }
  why = lock_file_fault(dir, -1);
  if (why.empty()) why = got.error == EINVAL ? std::string("it is not a regular file") : std::string(std::strerror(got.error));
  return Lock::Refused;
}

// Says that the run folder is, or is reached through, the symbolic link `link` of another
// user (owner), which trelk does not follow: it could lead to any folder the user may
// write (a private one), and the run would write its files there.
int refuse_folder_link(const fs::path& folder, const fs::path& link, uid_t owner) {
  const bool itself = link.lexically_normal() == folder.lexically_normal();
  const std::string where = itself ? std::string("is") : "leads through " + visible(link.string()) + ",";
  std::fprintf(stderr,
               "trelk: the run folder %s %s a symbolic link of %s, which trelk does not follow (it could lead to any "
               "folder you may write, and the run would write its files there); nothing was written. Remove the link "
               "(or have its owner remove it) and run again, or choose another run folder with -d\n",
               visible(folder.string()).c_str(), where.c_str(), whose(owner).c_str());
  return kExitCantCreate;
}

// Says that the run folder open on dir cannot be written (err: why): what it is and whose,
// and the step that lets a run go on there: a folder of the user's own that is closed to
// writing is opened by the user, another user's by its owner; a file system mounted
// read-only takes no run. Another run folder (-d DIR) serves in every case.
void unwritable_folder(int dir, const fs::path& folder, int err) {
  struct stat st {};
  const bool known = ::fstat(dir, &st) == 0;
  const std::string name = visible(folder.string());
  std::string what = known ? "it is " + what_and_whose(st) + ", which you may not write (" + std::strerror(err) + ")"
                           : std::string(std::strerror(err));
  std::string step;
  if (err == EROFS) {
    what = std::string("it is on a file system mounted read-only (") + std::strerror(err) + ")";
    step = "Run in another folder (-d DIR)";
  } else if (known && st.st_uid == ::geteuid()) {
    step = "Give yourself write permission on it (chmod u+w " + name + ") and run again, or run in another folder "
           "(-d DIR)";
  } else {
    step = "Have its owner give you write permission on it and run again, or run in another folder (-d DIR)";
  }
  std::fprintf(stderr, "trelk: the run folder %s cannot be written: %s; nothing in it was changed. %s\n", name.c_str(),
               what.c_str(), step.c_str());
}

// What stands under the name of a file of the run that trelk cannot write there (st), as
// said on the console: what it is and whose, and for a link that trelk does not follow it.
std::string standing(const struct stat& st) {
  return "it is " + what_and_whose(st) + (S_ISLNK(st.st_mode) ? ", which is not followed" : "");
}

// Why the open of a file of the run failed, as said on the console: what stands under its
// name and whose (something put there after trelk looked), with the system's reason where
// that is not already said by what stands there; the reason alone where nothing does.
std::string open_failure(int dir, const fs::path& f, int err) {
  struct stat st {};
  if (!stat_in(dir, f, st)) return err == ELOOP ? std::string("it is a symbolic link, which is not followed")
                                                : std::string(std::strerror(err));
  const bool said = err == EEXIST || err == ELOOP || err == EISDIR || err == ENXIO || S_ISLNK(st.st_mode);
  return standing(st) + (said ? std::string() : " (" + std::string(std::strerror(err)) + ")");
}

}  // namespace

bool write_run_file(int dir, const fs::path& f, const std::string& text, Kind kind, std::string& why, int* kept,
                    mode_t mode) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  const int at = dir >= 0 ? dir : AT_FDCWD;
  const std::string name = dir >= 0 ? f.filename().string() : f.string();
  int fd = -1;
  if (kind == Kind::Fresh) {
    // Made afresh, by this user alone, whatever the umask: no other user may write it.
    fd = ::openat(at, name.c_str(), kFlags | O_CREAT | O_EXCL, mode & 0644);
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
  // Never into another user's file (one put under the name after trelk looked): its owner
  // could change it while the engine reads it, and its text is that user's.
  if (ok && kind == Kind::StopFile && (fifo || S_ISREG(st.st_mode)) && st.st_uid != ::geteuid()) {
    ::close(fd);
    why = standing(st);
    return false;
  }
  if (ok && S_ISREG(st.st_mode)) {
    ok = ::ftruncate(fd, 0) == 0;
  } else if (ok && !(fifo && kind == Kind::StopFile)) {
    ::close(fd);
    why = standing(st) + ", not a regular file";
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
  if ((fifo || kind == Kind::Fresh) && kept != nullptr && ok) {
    *kept = fd;  // a request stays in the pipe while trelk holds it open; a file made stays known
    return true;
  }
  if (::close(fd) != 0 && ok) {
    why = std::strerror(errno);
    return false;
  }
  if (!ok) why = err == EAGAIN ? std::string("the FIFO takes nothing more now") : std::string(std::strerror(err));
  return ok;
}

StopWrite put_stop_request(int dir, const fs::path& f, const std::string& text, int* kept) {
  StopWrite out;
  const std::string name = f.filename().string();
  struct stat st {};
  uid_t removed = 0;
  bool removed_other = false;  // another user's file removed, the user's own made
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) &&
      st.st_uid != ::geteuid()) {
    // Another user's file is never written into: it is removed and made afresh where the
    // folder has no sticky bit and the user may remove it, as the engine does with the
    // files it writes; otherwise it stays as it is.
    const std::string whose = "it is the file of " + cli::whose(st.st_uid);
    struct stat folder {};
    if (::fstat(dir, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0) {
      out.why = whose + ", which trelk may not remove (the folder lets only a file's owner remove it)";
      return out;
    }
    if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
      out.why = whose + ", which trelk may not remove (" + std::strerror(errno) + ")";
      return out;
    }
    removed = st.st_uid;
    removed_other = true;
  }
  out.written = write_run_file(dir, f, text, Kind::StopFile, out.why, kept);
  if (out.written && removed_other) out.removed = " was the file of " + whose(removed);
  return out;
}

namespace {

// ---- The parts of prepare_folder, each of one step ----

// Every name the run gives a file in the run folder fits the folder's longest file name:
// 0, or the exit code with the reason said.
int check_name_lengths(const Run& run) {
  const long name_max = longest_name(run.folder);
  std::vector<std::string> folder_names{"Names.dat", TRELK_LOCK_FILE};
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
  return 0;
}

// The moment-curvature data beside the input (in_dir), read into data where there is some
// to copy: 0, or the exit code with the reason said.
// The data beside the input is the run's when it is the user's own (a file, or a link of
// the user's, which is followed) or the input owner's file (the one who gives the input
// gives its data): one rule, wherever the run folder is. Anything else there (a file or
// link that another user put beside the input, in a folder that others may write) is
// refused before anything changes, naming it and its owner, with the ways on that work (a
// copy of the input with or without the data, in a folder of the user's own, where the
// data is the user's). Where the run folder is the input's own folder the data is the run
// folder's NAME.mcv: the user's own stays where it stands, the input owner's is read and
// made afresh as a copy of the user's (the engine reads that name only from a file of the
// user's own). What stands beside the input is looked at once, and what is decided on is
// what is read: the walk holds each folder and link it looked at, and the data is opened
// only as the very file looked at (another put under its name meanwhile, or one made there
// after the look, is never read unchecked).
int take_data_beside(const Run& run, const fs::path& in_dir, DataBeside& data) {
  data.src = in_dir / (run.stem + ".mcv");
  const fs::path& src = data.src;
  const uid_t me = ::geteuid();
  const uid_t input_owner = run.input_fd >= 0 ? run.input_st.st_uid : me;
  Reached got = reach(src, follows_links_of, true);
  struct Close {
    Reached& r;
    ~Close() {
      if (r.fd >= 0) ::close(r.fd);
      if (r.look >= 0) ::close(r.look);
    }
  } close_got{got};
  const struct stat& beside = got.entry;
  if (got.has_entry && (S_ISREG(beside.st_mode) || S_ISLNK(beside.st_mode)) && beside.st_uid != me &&
      (S_ISLNK(beside.st_mode) || beside.st_uid != input_owner)) {
    const std::string what =
        what_and_whose(beside) + (S_ISLNK(beside.st_mode) ? ", which trelk does not follow" : std::string());
    const std::string taken = input_owner == me
                                  ? std::string("a file or link of your own (the input is yours)")
                                  : "a file or link of your own, or a file of the input's owner" + account_words(input_owner);
    std::fprintf(stderr,
                 "trelk: the moment-curvature data %s beside the input is %s; the data beside the input is taken "
                 "only from %s; nothing was changed. To run with this data, copy the input and the data into a "
                 "folder of your own and run the copy there; to run without it, copy the input alone\n",
                 visible(src.string()).c_str(), what.c_str(), taken.c_str());
    return kExitCantCreate;
  }
  if (!got.link.empty()) {
    std::fprintf(stderr,
                 "trelk: the moment-curvature data %s beside the input leads through %s, a symbolic link of %s, "
                 "which trelk does not follow (it could lead to any file you may read, and the copy would hand its "
                 "text on); nothing was changed. Copy the data into a file of your own beside the input, or the "
                 "input and the data into a folder of your own, and run again\n",
                 visible(src.string()).c_str(), visible(got.link.string()).c_str(), whose(got.link_owner).c_str());
    return kExitCantCreate;
  }
  data.in_place = got.has_entry && same_file(-1, run.file_of(27), src);
  data.own_in_place = data.in_place && beside.st_uid == me;
  // Nothing to copy where there is no regular file (missing, a link that leads nowhere, a
  // FIFO, a device); refused where the data cannot be read (or links lead round in a loop).
  std::string why;
  if (!data.own_in_place && got.found && S_ISREG(got.st.st_mode)) {
    if (got.fd < 0) {
      why = got.err == EAGAIN ? std::string("it was replaced while trelk read it") : std::strerror(got.err);
    } else if (read_whole(got.fd, data.text, why)) {
      data.copy = true;
      data.st = got.st;
    }
  } else if (!data.own_in_place && !got.found && got.err == ELOOP) {
    why = std::strerror(got.err);
  }
  if (!why.empty()) {
    std::fprintf(stderr, "trelk: cannot read the moment-curvature data %s: %s; nothing was changed\n",
                 visible(src.string()).c_str(), why.c_str());
    return kExitCantCreate;
  }
  return 0;
}

// The symbolic link that the walk to the run folder ended on (r: a link of the user's own
// or root's, followed, that leads to nothing), said as such with where it leads and the
// step; the link on the way named where it is not the run folder itself.
int refuse_link_to_nothing(const fs::path& folder, const Reached& r) {
  const bool itself = r.where.lexically_normal() == folder.lexically_normal();
  const std::string where = itself ? std::string("is") : "leads through " + visible(r.where.string()) + ",";
  std::string target;
  const int at = r.look >= 0 ? r.look : -1;
  if (at >= 0) {
    std::string to(4096, '\0');
    const ssize_t n = ::readlinkat(at, "", to.data(), to.size());
    if (n > 0) target = ", to " + visible(to.substr(0, static_cast<std::size_t>(n)));
  }
  const bool mine = r.entry.st_uid == ::geteuid();
  std::fprintf(stderr,
               "trelk: the run folder %s %s a symbolic link of %s%s, which leads to no folder (%s); nothing was "
               "written. %s, and run again, or choose another run folder with -d\n",
               visible(folder.string()).c_str(), where.c_str(), whose(r.entry.st_uid).c_str(), target.c_str(),
               std::strerror(ENOENT),
               mine ? "Make the folder it leads to, or remove the link"
                    : "Have its owner make the folder it leads to, or remove the link");
  return kExitCantCreate;
}

// Says that the run folder is, or is reached through, the symbolic link `link` (of the
// user's own or root's, st: its status; to: where it leads) that leads where the user may
// not search (a folder on its way closed to the user, Permission denied): whether what it
// leads to exists cannot be told from there, so no folder is made through it.
int refuse_link_to_closed(const fs::path& folder, const fs::path& link, const struct stat& st, const std::string& to) {
  const bool itself = link.lexically_normal() == folder.lexically_normal();
  const std::string where = itself ? std::string("is") : "leads through " + visible(link.string()) + ",";
  const bool mine = st.st_uid == ::geteuid();
  std::fprintf(stderr,
               "trelk: the run folder %s %s a symbolic link of %s, to %s, which leads to no folder that you may reach "
               "(%s: a folder on its way may not be searched by you); nothing was written. %s, or have the folders on "
               "its way opened to you, and run again, or choose another run folder with -d\n",
               visible(folder.string()).c_str(), where.c_str(), whose(st.st_uid).c_str(), visible(to).c_str(),
               std::strerror(EACCES), mine ? "Remove the link" : "Have its owner remove the link");
  return kExitCantCreate;
}

// The first symbolic link on the way to the run folder (the folder itself included) that
// trelk follows (the user's own or root's) and whose walk ends where the user may not
// search: its path as given (link), its status and where it leads; false when none.
bool link_to_closed(const fs::path& folder, fs::path& link, struct stat& st, std::string& to) {
  fs::path at;
  for (const fs::path& part : folder) {
    at /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::lstat(at.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode) || !follows_links_of(st.st_uid)) continue;
    Reached r = reach(at, follows_links_of, false);
    if (r.look >= 0) ::close(r.look);
    if (r.found || r.err != EACCES) continue;
    std::string text(4096, '\0');
    const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
    to = n > 0 ? text.substr(0, static_cast<std::size_t>(n)) : std::string();
    link = at;
    return true;
  }
  return false;
}

// Makes the run folder where it is missing and opens it (run.folder_fd): the folder, and
// every folder on the way to it, reached only through symbolic links of the user's own or
// of the system's administrator (a link of another user, which a member of a folder that
// others may write can put under the run folder's name, could send the run's files into
// any folder the user may write), made a part at a time (make_folder), so that a link put
// there meanwhile leads nowhere either, and opened as the very folder the walk reached. A
// folder the user may not write holds no run of the user's, locked or not: said as such,
// before anything is tried in it. 0, or the exit code with the reason said.
int open_run_folder(Run& run) {
  Reached made = make_folder(run.folder, follows_links_of);
  struct Close {
    Reached& r;
    ~Close() {
      if (r.look >= 0) ::close(r.look);
    }
  } close_made{made};
  if (!made.link.empty()) return refuse_folder_link(run.folder, made.link, made.link_owner);
  if (!made.found && made.err == ENOENT && made.has_entry && S_ISLNK(made.entry.st_mode)) {
    // The walk's last entry, a link it followed, leads nowhere: looked at again without
    // following it, for its target.
    made.look = ::open(made.where.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    return refuse_link_to_nothing(run.folder, made);
  }
  if (made.found && !S_ISDIR(made.st.st_mode)) {
    std::fprintf(stderr,
                 "trelk: the run folder %s is not a folder: it is %s; nothing was changed. Choose a run folder with "
                 "-d DIR: a folder, or a name under which nothing stands (trelk makes the folder)\n",
                 visible(run.folder.string()).c_str(), what_and_whose(made.st).c_str());
    return kExitCantCreate;
  }
  // Opened for reading where the user may, else by the descriptor that names it (as
  // trelk_open_run_folder).
  int dir = -1;
  if (made.found) {
    dir = ::openat(made.look, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (dir < 0 && errno == EACCES) {
      dir = made.look;
      made.look = -1;
    } else if (dir < 0) {
      made.err = errno;
    }
  }
  if (dir < 0 && made.err == EACCES) {
    // A link of the user's own (or root's) that leads where the user may not search: said
    // as a link that leads to no folder, with the step that fits it.
    fs::path link;
    struct stat st {};
    std::string to;
    if (link_to_closed(run.folder, link, st, to)) return refuse_link_to_closed(run.folder, link, st, to);
  }
  if (dir < 0) {
    std::fprintf(stderr, "trelk: cannot create the run folder %s: %s (-d DIR runs it in another folder)\n",
                 visible(run.folder.string()).c_str(), std::strerror(made.err != 0 ? made.err : ENOTDIR));
    return kExitCantCreate;
  }
  // Held to the end of the program: the folder's lock, and the folder every file of the
  // run is made and read through.
  run.folder_fd = dir;
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    unwritable_folder(dir, run.folder, errno);
    return kExitCantCreate;
  }
  return 0;
}

// Takes the lock of the run folder (lock_fd, named to the engine in TRELK_LOCK_FD; held
// to the end of the listing, the engine running under it) before anything in it changes:
// a run going on there (another trelk, or another host's engine) is left alone, and said
// with its process and whose it is. A lock file that cannot be locked is in the way
// (lock_item), said with everything else in the way. 0, or the exit code with the reason
// said.
int lock_run_folder(Run& run, int& lock_fd, std::vector<InTheWay>& lock_item) {
  lock_fd = -1;
  std::string why;
  switch (lock_folder(run.folder_fd, run.folder, lock_fd, why)) {
    case Lock::Busy:
      std::fprintf(stderr,
                   "trelk: the run folder %s is in use by another run%s; nothing in it was changed. Wait until that "
                   "run has ended, or choose another run folder with -d\n",
                   visible(run.folder.string()).c_str(), why.c_str());
      return kExitCantCreate;
    case Lock::Refused: {
      InTheWay e{run.folder / TRELK_LOCK_FILE, {}, Blocks::LockFile, why};
      if (!stat_in(run.folder_fd, e.file, e.st)) e.st.st_uid = ::geteuid();
      lock_item.push_back(e);
      return 0;
    }
    case Lock::Unlocked:
      std::fprintf(stderr,
                   "trelk: the file system of the run folder %s has no locks (%s): the run goes on unlocked, and "
                   "nothing keeps another run out of the folder meanwhile\n",
                   visible(run.folder.string()).c_str(), why.c_str());
      return 0;
    case Lock::Held:
      ::setenv(TRELK_LOCK_FD_VARIABLE, std::to_string(lock_fd).c_str(), 1);
      run.lock_fd = lock_fd;
      return 0;
  }
  return 0;
}

// Makes the files of the run that trelk writes, none of them through a link: the
// moment-curvature data beside the input, when there is some to copy (readable by no more
// users than its source; the group of a new file is the folder's in a setgid folder), the
// stop file ("0"), Names.dat (held open, named to the engine in TRELK_NAMES_FD, so that it
// follows that file alone) and the runtime log (made afresh with the permissions of the
// run's other files: the engine writes into this file, and trelk reads the run's log
// through its descriptor; not where the input stands under its name). Something put under
// one of their names after the clearing refuses the run, named with whose it is and the
// step. 0, or the exit code with the reason said.
int make_run_files(Run& run, const struct stat& folder_st, const DataBeside& data, const std::string& names) {
  const int dir = run.folder_fd;
  // The step that clears a name where something was put after trelk looked (st: what
  // stands there now): the user's own file the user removes; another user's the user
  // removes too where the folder lets the user, else (a sticky folder) only its owner can,
  // or the run goes to another folder.
  const auto clearing_step = [&](const struct stat& st) -> std::string {
    if (st.st_uid == ::geteuid()) return ". Remove it and run again";
    if (only_owner_removes(folder_st, st))
      return ", which the folder lets only its owner remove. Have its owner remove it and run again, or run in another "
             "folder (-d DIR)";
    return ". Remove it (or have its owner remove it) and run again";
  };
  const fs::path mcv_file = run.file_of(27), stop_file = run.file_of(18), names_file = run.folder / "Names.dat";
  const fs::path log_file = run.file_of(10);
  const std::string stop_text = "0\n";
  const gid_t new_gid = (folder_st.st_mode & S_ISGID) != 0 ? folder_st.st_gid : ::getegid();
  const struct {
    const fs::path& file;
    const std::string& text;
    Kind kind;
    int* kept;
    mode_t mode;
    bool made;
  } writes[] = {{mcv_file, data.text, Kind::Fresh, nullptr, copy_mode(data.st, new_gid), data.copy},
                {stop_file, stop_text, Kind::StopFile, nullptr, 0644, true},
                {names_file, names, Kind::Fresh, &run.names_fd, 0644, true}};
  for (const auto& w : writes) {
    if (!w.made) continue;
    std::string why;
    if (!write_run_file(dir, w.file, w.text, w.kind, why, w.kept, w.mode)) {
      struct stat st {};
      const bool stands = stat_in(dir, w.file, st);
      std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s%s\n", visible(w.file.string()).c_str(),
                   why.c_str(), stands ? clearing_step(st).c_str() : "");
      return kExitCantCreate;
    }
  }
  if (run.names_fd >= 0) ::setenv(TRELK_NAMES_FD_VARIABLE, std::to_string(run.names_fd).c_str(), 1);
  struct stat in_place {};
  if (stat_in(dir, log_file, in_place) && S_ISREG(in_place.st_mode) && same_entry(in_place, run.input_st)) return 0;
  run.log_fd = ::openat(dir, log_file.filename().c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        0666);
  if (run.log_fd < 0) {
    const int err = errno;
    struct stat st {};
    const bool stands = stat_in(dir, log_file, st);
    std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s%s\n", visible(log_file.string()).c_str(),
                 open_failure(dir, log_file, err).c_str(), stands ? clearing_step(st).c_str() : "");
    return kExitCantCreate;
  }
  return 0;
}

}  // namespace

void drop_unwritten_log(const Run& run) {
  if (run.log_fd < 0 || run.folder_fd < 0) return;
  struct stat own {}, named {};
  const std::string name = run.file_of(10).filename().string();
  if (::fstat(run.log_fd, &own) == 0 && own.st_size == 0 &&
      ::fstatat(run.folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_entry(named, own)) {
    ::unlinkat(run.folder_fd, name.c_str(), 0);
  }
}

int prepare_folder(Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd, OthersFiles* others) {
  // The run folder is looked at before anything else: a link of another user under its
  // name, or on the way to it, refuses the run before anything is made.
  if (const Reached f = reach(run.folder, follows_links_of, false); !f.link.empty()) {
    if (f.look >= 0) ::close(f.look);
    return refuse_folder_link(run.folder, f.link, f.link_owner);
  } else if (f.look >= 0) {
    ::close(f.look);
  }
  // What can be told before the folder is touched: the names fit it, and the data beside
  // the input, when there is some to copy, can be read.
  if (const int code = check_name_lengths(run); code != 0) return code;
  DataBeside data;
  if (const int code = take_data_beside(run, in_dir, data); code != 0) return code;
  if (const int code = open_run_folder(run); code != 0) return code;
  std::vector<InTheWay> lock_item;
  if (const int code = lock_run_folder(run, lock_fd, lock_item); code != 0) return code;
  struct stat folder_st {};
  if (::fstat(run.folder_fd, &folder_st) != 0 || ::faccessat(run.folder_fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    unwritable_folder(run.folder_fd, run.folder, errno);
    return kExitCantCreate;
  }
  // The clearing, planned whole before its first change (clearing.hpp): whatever stands in
  // the way (the lock file among it) refuses the run in one refusal, the folder as found.
  Clearing clearing = plan_clearing(run, run.folder_fd, folder_st, data);
  clearing.in_the_way.insert(clearing.in_the_way.begin(), lock_item.begin(), lock_item.end());
  if (!clearing.in_the_way.empty()) return refuse_in_the_way(run, folder_st, clearing, data);
  if (const int code = carry_out(run.folder_fd, clearing); code != 0) return code;
  if (others != nullptr) *others = std::move(clearing.others);
  return make_run_files(run, folder_st, data, names);
}

}  // namespace trelk::cli
