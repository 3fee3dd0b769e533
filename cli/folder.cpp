#include "folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "shared/logtexts.hpp"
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

// The moment-curvature data beside the input, as trelk copies it into the run folder.
enum class Data { None, Read, Refused };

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
  std::string kind = held >= 0 ? "it is another file than the one trelk locked" : "it is a file";
  kind += ", " + what_and_whose(st);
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

// True when the run's input echo (a regular file of the user's own, read without following
// a link or waiting on a FIFO) holds the heading of the moment-curvature data read: the
// heading as its own line, as the echo writes it among its tables (after the first table's
// heading), never text of the input's title, which stands above every table and may hold
// any words.
bool echo_read_mcv(const Run& run) {
  static const std::string kHeading = std::string("       ") + TRELK_TEXT_MCV_HEADING;
  static const std::string kTable = "     * TABLE ";
  bool read = false, tables = false;
  const int fd = ::openat(run.folder_fd, run.file_of(6).filename().c_str(), kReadFlags);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    each_line(fd, [&](const std::string& line) {
      if (line.rfind(kTable, 0) == 0) tables = true;
      std::string bare = line;
      while (!bare.empty() && bare.back() == ' ') bare.pop_back();
      read = tables && bare == kHeading;
      return !read;
    });
  }
  if (fd >= 0) ::close(fd);
  return read;
}

void say_removed_data(const Run& run, const RemovedData& r, int status) {
  // An empty file held no data: nothing of it is lost, and nothing is said.
  if (!r.removed || !r.held) return;
  const bool read = echo_read_mcv(run);
  if (!read && status == TRELK_STATUS_COMPLETED) return;
  const std::string was = visible(r.file.string()) + " in the run folder was " + what_and_whose(r.st);
  if (read) {
    std::fprintf(stderr,
                 "trelk: %s, which the run does not read: trelk removed it, and the run read an empty file of its own "
                 "in its place. To run with that data, copy it into a file of your own under this name and run again\n",
                 was.c_str());
  } else {
    std::fprintf(stderr,
                 "trelk: %s, which the run does not read: trelk removed it; the run ended (status %d) before it read "
                 "any moment-curvature data. If your input reads such data (a nonlinear cross section), copy it into "
                 "a file of your own under this name and run again\n",
                 was.c_str(), status);
  }
}

void say_model(const Run& run, const OthersModel& m, int status) {
  struct stat now {};
  const bool there = stat_in(run.folder_fd, m.file, now);
  // A file of the user's own there now is another file than the other user's (a new file
  // may take the number of the one removed: the owner tells them apart).
  const bool own_model = there && S_ISREG(now.st_mode) && now.st_uid == ::geteuid();
  const std::string file = visible(m.file.string());
  if (own_model) {
    // A model-writing run replaced the other user's file: said, without any advice.
    if (!m.removed)
      std::fprintf(stderr, "trelk: the run wrote its slab model %s in the place of %s\n", file.c_str(),
                   what_and_whose(m.st).c_str());
    return;
  }
  // A solving run that found no model it reads ends with the file error; nothing is said
  // after any other end (an input without a cap slab, a model written).
  if (status != TRELK_STATUS_FILE_ERROR) return;
  std::array<long, 3> key{};
  if (!slab_file(run.stem, m.file.filename().string(), key) || std::string(kSlabKinds[key[2]].ext) != ".sfe") return;
  if (m.removed) {
    std::fprintf(stderr,
                 "trelk: %s in the run folder was %s, which the run does not follow: trelk removed it (what it led to "
                 "is as it was). To solve the model it led to, copy that into a file of your own under this name, or "
                 "write your own model with the cap-slab option 2 (control value 4), and run again\n",
                 file.c_str(), what_and_whose(m.st).c_str());
    return;
  }
  if (!there || !same_entry(now, m.st) || now.st_uid != m.st.st_uid) return;
  // The other user's file, kept. What the user can do depends on the folder: where only a
  // file's owner may remove or replace it (a sticky folder), a copy of it can stand under
  // its name only in another run folder.
  struct stat folder {};
  const bool sticky = ::fstat(run.folder_fd, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && ::geteuid() != 0 &&
                      folder.st_uid != ::geteuid();
  std::fprintf(stderr,
               "trelk: %s in the run folder is %s; the run reads no slab model of another user, and trelk left it as "
               "it is. %s\n",
               file.c_str(), what_and_whose(m.st).c_str(),
               sticky ? "To solve that model, copy it under this name into a run folder of your own and run there (-d "
                        "DIR); to write your own model (the cap-slab option 2, control value 4), have its owner remove "
                        "it, or run in another folder (-d DIR)"
                      : "To solve that model, copy it into a file of your own and rename the copy to this name, or "
                        "write your own model with the cap-slab option 2 (control value 4), which replaces it, and run "
                        "again");
}

}  // namespace

void say_others_files(const Run& run, const OthersFiles& others, int status) {
  say_removed_data(run, others.mcv, status);
  for (const OthersModel& m : others.models) say_model(run, m, status);
}

void drop_unwritten_log(const Run& run) {
  if (run.log_fd < 0 || run.folder_fd < 0) return;
  struct stat own {}, named {};
  const std::string name = run.file_of(10).filename().string();
  if (::fstat(run.log_fd, &own) == 0 && own.st_size == 0 &&
      ::fstatat(run.folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_entry(named, own)) {
    ::unlinkat(run.folder_fd, name.c_str(), 0);
  }
}

int prepare_folder(Run& run, const fs::path& in_dir, const std::string& names, int& lock_fd,
                   OthersFiles* others) {
  // The run folder (beside the input, or -d DIR), and every folder on the way to it, is
  // reached only through symbolic links of the user's own or of the system's
  // administrator: a link of another user (a member of a folder that others may write
  // can put one under the run folder's name) could send the run's files into any folder
  // the user may write. Said before anything else; the folder is then made and opened
  // by the same rule, a part at a time (make_folder), so that a link put there meanwhile
  // leads nowhere either.
  if (const Reached f = reach(run.folder, follows_links_of, false); !f.link.empty()) {
    if (f.look >= 0) ::close(f.look);
    return refuse_folder_link(run.folder, f.link, f.link_owner);
  } else if (f.look >= 0) {
    ::close(f.look);
  }
  // What can be told before the folder is touched: every name the run gives a file there
  // fits the folder's longest file name, and the moment-curvature data beside the input,
  // when there is some to copy, can be read.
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
  const fs::path mcv_src = in_dir / (run.stem + ".mcv");
  const fs::path mcv_dst = run.file_of(27);
  std::string mcv_text, mcv_why;
  struct stat mcv_st {};
  // The data beside the input is the run's when it is the user's own (a file, or a link
  // of the user's, which is followed) or the input's owner's file (the one who gives the
  // input gives its data): one rule, wherever the run folder is. Anything else there (a
  // file or link that another user put beside the input, in a folder that others may
  // write) is refused before anything changes, naming it and its owner, with the ways on
  // that work (a copy of the input with or without the data, in a folder of the user's
  // own, where the data is the user's). Where the run folder is the input's own folder
  // the data is the run folder's NAME.mcv: the user's own stays where it stands, the
  // input's owner's is read and made afresh as a copy of the user's (the engine reads
  // that name only from a file of the user's own).
  // What stands beside the input is looked at once, and what is decided on is what is
  // read: the walk holds each folder and link it looked at, and the data is opened only
  // as the very file looked at (another put under its name meanwhile, or one made there
  // after the look, is never read unchecked).
  const uid_t me = ::geteuid();
  const uid_t input_owner = run.input_fd >= 0 ? run.input_st.st_uid : me;
  Reached got = reach(mcv_src, follows_links_of, true);
  struct Close {
    Reached& r;
    ~Close() {
      if (r.fd >= 0) ::close(r.fd);
      if (r.look >= 0) ::close(r.look);
    }
  } close_got{got};
  const bool has_beside = got.has_entry;
  const struct stat& beside = got.entry;
  if (has_beside && (S_ISREG(beside.st_mode) || S_ISLNK(beside.st_mode)) && beside.st_uid != me &&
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
                 visible(mcv_src.string()).c_str(), what.c_str(), taken.c_str());
    return kExitCantCreate;
  }
  if (!got.link.empty()) {
    std::fprintf(stderr,
                 "trelk: the moment-curvature data %s beside the input leads through %s, a symbolic link of %s, "
                 "which trelk does not follow (it could lead to any file you may read, and the copy would hand its "
                 "text on); nothing was changed. Copy the data into a file of your own beside the input, or the "
                 "input and the data into a folder of your own, and run again\n",
                 visible(mcv_src.string()).c_str(), visible(got.link.string()).c_str(),
                 whose(got.link_owner).c_str());
    return kExitCantCreate;
  }
  const bool is_in_place = has_beside && same_file(-1, mcv_dst, mcv_src);
  const bool own_in_place = is_in_place && beside.st_uid == me;
  // None when there is no regular file to copy (missing, a link that leads nowhere, a
  // FIFO, a device); Refused when the data cannot be read (or links lead round in a loop).
  Data mcv = Data::None;
  if (!own_in_place && got.found && S_ISREG(got.st.st_mode)) {
    if (got.fd < 0) {
      mcv_why = got.err == EAGAIN ? std::string("it was replaced while trelk read it") : std::strerror(got.err);
      mcv = Data::Refused;
    } else {
      mcv = read_whole(got.fd, mcv_text, mcv_why) ? Data::Read : Data::Refused;
      mcv_st = got.st;
    }
  } else if (!own_in_place && !got.found && got.err == ELOOP) {
    mcv_why = std::strerror(got.err);
    mcv = Data::Refused;
  }
  if (mcv == Data::Refused) {
    std::fprintf(stderr, "trelk: cannot read the moment-curvature data %s: %s; nothing was changed\n",
                 visible(mcv_src.string()).c_str(), mcv_why.c_str());
    return kExitCantCreate;
  }
  const bool copy_mcv = mcv == Data::Read;

  Reached made = make_folder(run.folder, follows_links_of);
  if (!made.link.empty()) return refuse_folder_link(run.folder, made.link, made.link_owner);
  if (made.found && !S_ISDIR(made.st.st_mode)) {
    ::close(made.look);
    std::fprintf(stderr, "trelk: %s exists and is not a folder\n", visible(run.folder.string()).c_str());
    return kExitCantCreate;
  }
  // The folder made or found, opened as the very folder the walk reached: for reading
  // where the user may, else by the descriptor that names it (as trelk_open_run_folder).
  int dir = -1;
  if (made.found) {
    dir = ::openat(made.look, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (dir < 0 && errno == EACCES) {
      dir = made.look;
      made.look = -1;
    } else if (dir < 0) {
      made.err = errno;
    }
    if (made.look >= 0) ::close(made.look);
  }
  if (dir < 0) {
    std::fprintf(stderr, "trelk: cannot create the run folder %s: %s (-d DIR runs it in another folder)\n",
                 visible(run.folder.string()).c_str(), std::strerror(made.err != 0 ? made.err : ENOTDIR));
    return kExitCantCreate;
  }
  // Held to the end of the program: the folder's lock, and the folder every file of the
  // run is made and read through.
  run.folder_fd = dir;
  // A folder the user may not write holds no run of the user's, locked or not: said as such
  // (the lock file could not be made there either), before anything is tried in it.
  if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    unwritable_folder(dir, run.folder, errno);
    return kExitCantCreate;
  }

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
                   "out; nothing in it was changed. Remove %s (or have its owner remove it) and run again, or choose "
                   "another run folder with -d\n",
                   visible(run.folder.string()).c_str(), visible((run.folder / TRELK_LOCK_FILE).string()).c_str(),
                   lock_why.c_str(), visible((run.folder / TRELK_LOCK_FILE).string()).c_str());
      return kExitCantCreate;
    case Lock::Unlocked:
      std::fprintf(stderr,
                   "trelk: the file system of the run folder %s has no locks (%s): the run goes on unlocked, and "
                   "nothing keeps another run out of the folder meanwhile\n",
                   visible(run.folder.string()).c_str(), lock_why.c_str());
      break;
    case Lock::Held:
      ::setenv(TRELK_LOCK_FD_VARIABLE, std::to_string(lock_fd).c_str(), 1);
      run.lock_fd = lock_fd;
      break;
  }

  // The files of an earlier run are replaced: an output is removed (what is listed at the
  // end is then this run's); the stop file is written where it is the user's own and may
  // be written (or is a FIFO of the user's own), else replaced; Names.dat, the copied
  // moment-curvature data and the runtime log are always made afresh. A file of another
  // user under a name of the run is never emptied or written in place (the engine would
  // read it back or follow it, and that user could change it meanwhile): where the
  // folder lets only a file's owner remove it (a sticky folder), it refuses the run. A
  // symbolic link under a name of the run is removed, whatever it points at, so that
  // nothing is written outside the folder (a link of the user's own under the name of data
  // the run reads, the moment-curvature data or the slab model, stays when it leads to a
  // file and nothing is copied over it). The cap-slab stage's files are checked with the
  // rest: nothing of another user's stays under any name the run opens, but for another
  // user's slab model, which stays for the engine's rules (below). Every change is checked
  // before the first is made: a file that cannot be replaced refuses the run with the
  // folder as found.
  const fs::path stop_file = run.file_of(18);
  const fs::path names_file = run.folder / "Names.dat";
  const fs::path log_file = run.file_of(10);
  struct stat dir_st {};
  if (::fstat(dir, &dir_st) != 0 || ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    unwritable_folder(dir, run.folder, errno);
    return kExitCantCreate;
  }
  // Why the entry st of the folder may not be removed, naming what it is and whose; empty
  // when it may.
  const auto removal_fault = [&](const struct stat& st) -> std::string {
    const uid_t me = ::geteuid();
    if ((dir_st.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir_st.st_uid != me)
      return "it is " + what_and_whose(st) + ", which the folder lets only its owner remove (" +
             std::strerror(EPERM) + ")";
    return std::string();
  };
  // The step that clears a name of the run where something was put after trelk looked (st:
  // what stands there now): the user's own file the user removes; another user's the user
  // removes too where the folder lets the user, else (a sticky folder) only its owner can,
  // or the run goes to another folder.
  const auto clearing_step = [&](const struct stat& st) -> std::string {
    if (st.st_uid == ::geteuid()) return ". Remove it and run again";
    if (!removal_fault(st).empty())
      return ", which the folder lets only its owner remove. Have its owner remove it and run again, or run in another "
             "folder (-d DIR)";
    return ". Remove it (or have its owner remove it) and run again";
  };
  std::vector<fs::path> plan;  // removed, in this order
  std::string refusal;
  fs::path refused;
  // What stands under a name of the run: Output, an output of the engine's; StopFile, the
  // stop file, which trelk writes in place where it is the user's own (a host may read the
  // requests as a FIFO); Afresh, a file trelk makes anew (Names.dat, the copied data, the
  // runtime log). A folder in the way of a file trelk writes refuses the run now, before
  // anything is removed, and so does anything else that trelk may not remove and could
  // not write in place.
  enum class Plan { Output, StopFile, Afresh };
  const auto plan_file = [&](const fs::path& f, Plan p) {
    struct stat st {};
    if (!refusal.empty() || !stat_in(dir, f, st)) return;
    const std::string fault = removal_fault(st);
    const auto remove_or_refuse = [&](const std::string& why_not) {
      if (fault.empty()) {
        plan.push_back(f);
      } else {
        refusal = why_not.empty() ? fault : why_not;
        refused = f;
      }
    };
    if (S_ISLNK(st.st_mode)) return remove_or_refuse(std::string());
    if (S_ISDIR(st.st_mode) && p != Plan::Output) {
      refusal = "it is " + what_and_whose(st), refused = f;
      return;
    }
    const bool mine = st.st_uid == ::geteuid();
    switch (p) {
      case Plan::Afresh:
        return remove_or_refuse(std::string());
      case Plan::StopFile:
        if (mine && (S_ISFIFO(st.st_mode) || (S_ISREG(st.st_mode) && may_write_in(dir, f)))) return;
        return remove_or_refuse(mine && S_ISREG(st.st_mode) ? std::string(std::strerror(errno)) : std::string());
      case Plan::Output:
        break;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return;  // a folder, ...: left to the engine
    remove_or_refuse(std::string());
  };
  // The input itself may stand under the name of an output (the engine refuses that run):
  // it is neither removed nor made afresh.
  const auto is_input = [&](const fs::path& f) {
    struct stat st {};
    return stat_in(dir, f, st) && S_ISREG(st.st_mode) && same_entry(st, run.input_st);
  };
  for (const FileKind& k : kKinds) {
    const fs::path f = run.file(k);
    if (k.record == 18 || k.record == 27) continue;
    if (is_input(f)) continue;
    plan_file(f, k.record == 10 ? Plan::Afresh : Plan::Output);
  }
  // A file the run reads that trelk does not make (the moment-curvature data where there
  // is none beside the input to copy, the slab model that a solving run reads) stays only
  // when it is the user's own: a regular file of the user's, or a link of the user's that
  // leads to a file (the engine says what it cannot read there). Anything of another user
  // under its name (a file, a link, a FIFO) goes, or refuses the run where it may not be
  // removed, so that the run reads nothing another user put there; so does what the
  // engine could not read as data: a link of the user's that leads nowhere (the engine
  // would create its file through it), a FIFO, a device or a socket. A folder is left to
  // the engine.
  // Another user's regular file under the name of a slab model is the exception: it is
  // left as it stands, never removed (it may be the only copy of a colleague's model). The
  // engine takes it as its rules say: a solving run reads no model of another user and
  // ends with the file error, the file kept; a model-writing run (the cap-slab option 2)
  // replaces it with its own where the folder lets it, as any file it writes. trelk says
  // after the run which of the two befell it (say_others_files).
  // The moment-curvature data of another user that the plan removes is said once the run
  // has shown whether it reads such data (most inputs read none: the engine then makes the
  // file empty).
  const auto plan_data = [&](const fs::path& f, bool model) {
    struct stat st {}, to {};
    if (!refusal.empty() || !stat_in(dir, f, st) || S_ISDIR(st.st_mode)) return;
    const bool mine = st.st_uid == ::geteuid();
    const bool followed = S_ISLNK(st.st_mode) && ::fstatat(dir, f.filename().c_str(), &to, 0) == 0;
    const bool data = S_ISREG(st.st_mode) || followed;
    if (mine && data) return;
    if (model && S_ISREG(st.st_mode)) {
      if (others != nullptr) others->models.push_back({f, st});
      return;
    }
    const std::size_t planned = plan.size();
    plan_file(f, Plan::Afresh);
    if (mine || plan.size() == planned || others == nullptr) return;
    if (model) {
      if (S_ISLNK(st.st_mode)) others->models.push_back({f, st, true});
      return;
    }
    // Whether what was removed held data: a file that was not empty, or a link to one (an
    // empty file is what a run that reads no such data leaves there).
    const bool held = S_ISREG(st.st_mode) ? st.st_size > 0 : followed && S_ISREG(to.st_mode) && to.st_size > 0;
    others->mcv = RemovedData{true, f, st, held};
  };
  // A file of the cap-slab stage that the run writes (the slab listing, step data and log,
  // the solution's files): a file or FIFO of the user's own is the engine's to write; a
  // link (whatever it points at) or anything of another user goes, or refuses the run
  // where it may not be removed.
  const auto plan_slab = [&](const fs::path& f) {
    struct stat st {};
    if (!refusal.empty() || !stat_in(dir, f, st) || S_ISDIR(st.st_mode)) return;
    if (st.st_uid == ::geteuid() && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) return;
    plan_file(f, Plan::Afresh);
  };
  if (copy_mcv) {
    plan_file(mcv_dst, Plan::Afresh);
  } else {
    plan_data(mcv_dst, false);
  }
  // The cap-slab stage's files of this input's name (of every load case and combination)
  // and the slab solution's files, as the folder holds them now.
  std::vector<fs::path> slab_names;
  for (const char* n : kSlabSolutionFiles) slab_names.push_back(run.folder / n);
  for (fs::path& f : slab_entries(dir, run.folder, run.stem)) slab_names.push_back(std::move(f));
  for (const fs::path& f : slab_names) {
    std::array<long, 3> key{};
    const bool model = slab_file(run.stem, f.filename().string(), key) && kSlabKinds[key[2]].model;
    if (is_input(f)) continue;
    if (model) {
      plan_data(f, true);
    } else {
      plan_slab(f);
    }
  }
  plan_file(stop_file, Plan::StopFile);
  plan_file(names_file, Plan::Afresh);
  if (!refusal.empty()) {
    // The input's owner's data in the input's own folder, which trelk may not replace by
    // a copy of the user's: another run folder takes the copy.
    // Otherwise what stands there goes by its owner's hand, or the run goes elsewhere.
    const bool data_in_place = is_in_place && !own_in_place && refused == mcv_dst;
    struct stat st {};
    const bool others = stat_in(dir, refused, st) && st.st_uid != ::geteuid();
    std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s; nothing in the folder was changed%s\n",
                 visible(refused.string()).c_str(), refusal.c_str(),
                 data_in_place ? ". The run reads the data of the input's owner from a copy of your own: -d DIR runs "
                                 "it in another folder, into which trelk copies it"
                 : others      ? ". Have its owner remove it and run again, or run in another folder (-d DIR)"
                               : ". Remove it and run again, or run in another folder (-d DIR)");
    return kExitCantCreate;
  }
  for (const fs::path& f : plan) {
    if (::unlinkat(dir, f.filename().c_str(), 0) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "trelk: cannot replace %s in the run folder: %s\n", visible(f.string()).c_str(),
                   std::strerror(errno));
      return kExitCantCreate;
    }
  }
  // The moment-curvature data beside the input, when there is some, then the stop file
  // and Names.dat, none of them through a link. The copy is readable by no more users
  // than its source (the group of a new file is the folder's in a setgid folder); Names.dat
  // stays open, named to the engine (TRELK_NAMES_FD), so that it follows that file alone.
  const std::string stop_text = "0\n";
  const gid_t new_gid = (dir_st.st_mode & S_ISGID) != 0 ? dir_st.st_gid : ::getegid();
  const struct {
    const fs::path& file;
    const std::string& text;
    Kind kind;
    int* kept;
    mode_t mode;
  } writes[] = {{mcv_dst, mcv_text, Kind::Fresh, nullptr, copy_mcv ? copy_mode(mcv_st, new_gid) : mode_t{0600}},
                {stop_file, stop_text, Kind::StopFile, nullptr, 0644},
                {names_file, names, Kind::Fresh, &run.names_fd, 0644}};
  for (const auto& w : writes) {
    if (&w.file == &mcv_dst && !copy_mcv) continue;
    std::string why;
    if (!write_run_file(dir, w.file, w.text, w.kind, why, w.kept, w.mode)) {
      // Something put under the name after the clearing above (another user's file, link
      // or FIFO, or the user's own): named, with what to do.
      struct stat st {};
      const bool stands = stat_in(dir, w.file, st);
      std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s%s\n", visible(w.file.string()).c_str(),
                   why.c_str(), stands ? clearing_step(st).c_str() : "");
      return kExitCantCreate;
    }
  }
  if (run.names_fd >= 0) ::setenv(TRELK_NAMES_FD_VARIABLE, std::to_string(run.names_fd).c_str(), 1);
  // The runtime log, made afresh with the permissions of the run's other files: the
  // engine writes into this file, and trelk reads the run's log through its descriptor
  // (a file put under the name during the run is not the run's). Not where the input
  // stands under its name.
  if (!is_input(log_file)) {
    run.log_fd = ::openat(dir, log_file.filename().c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (run.log_fd < 0) {
      // Something put under the log's name after the clearing (another user's file, in a
      // folder that lets only its owner remove it): named, whose, and what to do.
      const int err = errno;
      struct stat st {};
      const bool stands = stat_in(dir, log_file, st);
      std::fprintf(stderr, "trelk: cannot write %s into the run folder: %s%s\n", visible(log_file.string()).c_str(),
                   open_failure(dir, log_file, err).c_str(), stands ? clearing_step(st).c_str() : "");
      return kExitCantCreate;
    }
  }
  return 0;
}

}  // namespace trelk::cli
