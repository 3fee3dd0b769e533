#include "run/files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "core/stoprequest.hpp"
#include "io/listread.hpp"
#include "shared/logtexts.hpp"
#include "trelk.h"

namespace trelk::run {

namespace fs = std::filesystem;

namespace {

std::string names_dat_path(const RunContext& ctx) {
  if (ctx.run.workdir.empty()) return "Names.dat";
  return (fs::path(ctx.run.workdir) / "Names.dat").string();
}

// The system's account of a user or of a group, as the rule of private groups reads it.
bool account_of(uid_t uid, Account& out) {
  std::string name;
  gid_t gid = 0;
  if (!user_account(uid, name, gid)) return false;
  out = Account{name, uid, gid};
  return true;
}

bool group_of(gid_t gid, GroupEntry& out) {
  GroupEntry g;
  g.gid = gid;
  if (!group_account(gid, g.name, g.members)) return false;
  out = std::move(g);
  return true;
}

// The users of the local password file (/etc/passwd), read through a reentrant reader so
// that no enumeration of the host's own is disturbed; an entry longer than the buffer is
// read again with a larger one (the reader leaves the file at the entry's start). False
// when it cannot be read to its end: a user left unread could have the group.
bool local_users(std::vector<Account>& out) {
  std::FILE* f = std::fopen("/etc/passwd", "re");
  if (f == nullptr) return false;
  std::vector<char> buf(16384);
  int err = 0;
  for (;;) {
    struct passwd pw {};
    struct passwd* got = nullptr;
    err = ::fgetpwent_r(f, &pw, buf.data(), buf.size(), &got);
    if (err == 0 && got != nullptr) {
      out.push_back(Account{pw.pw_name, pw.pw_uid, pw.pw_gid});
    } else if (err == ERANGE && buf.size() < (1u << 24)) {
      buf.resize(buf.size() * 2);
    } else {
      break;
    }
  }
  std::fclose(f);
  return err == ENOENT;
}

// Names.dat steers every file of the run (absolute names and ".." included), so only one
// that no other user could have written or put in its place is followed: a regular file,
// not a link, owned by the user the run runs as, that others may not write, and that its
// group may write only when the group is the owner's own (owners_private_group); and,
// when the host names the descriptor of its Names.dat in TRELK_NAMES_FD (handed, as the
// call took it at its start), that very file.
// Another member of a group-writable folder can rename a Names.dat over the host's: one
// of its own belongs to that member and is refused; one of the host's own user made
// elsewhere is not the file the host names. Empty when Names.dat may be followed, else
// why not.
std::string names_refusal(const struct stat& st, const HandedFile& handed) {
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_uid != ::geteuid()) return "owned by another user";
  if ((st.st_mode & S_IWOTH) != 0) return "writable by others";
  if ((st.st_mode & S_IWGRP) != 0) {
    Account owner;
    GroupEntry group;
    std::vector<Account> users;
    if (!account_of(st.st_uid, owner) || !group_of(st.st_gid, group) || !local_users(users) ||
        !owners_private_group(owner, group, users))
      return "writable by a group that others may belong to";
  }
  if (handed.named) {
    struct stat h {};
    if (handed.fd < 0 || ::fstat(handed.fd, &h) != 0) return "TRELK_NAMES_FD names no open file";
    if (h.st_dev != st.st_dev || h.st_ino != st.st_ino) return "not the file the host named in TRELK_NAMES_FD";
  }
  return std::string();
}

// The most of Names.dat that is read: its 28 records fill a few kilobytes.
constexpr std::size_t kNamesBytes = 1 << 20;

// Read the 28 records of Names.dat into FILENAMES, in the folder the call has entered
// (through its descriptor, so that a working directory changed or a folder swapped
// meanwhile under the same path is not read; by its path when no folder is entered, as
// when OPENFILES is called alone), without following a link and without
// waiting (a FIFO under the name holds no list). Missing when the file cannot be opened
// or read or ends before the 28th record; Refused when it may not be followed
// (names_refusal; a link under its name). FILENAMES is then left empty.
enum class Names { Read, Missing, Refused };

Names read_names(RunContext& ctx) {
  ctx.run.filenames = Filenames{};
  const int dir = ctx.run.folderlock.folder();
  const std::string path = names_dat_path(ctx);
  const int fd = ::openat(dir >= 0 ? dir : AT_FDCWD, dir >= 0 ? "Names.dat" : path.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return errno == ELOOP ? Names::Refused : Names::Missing;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return Names::Missing;
  }
  if (!names_refusal(st, handover(ctx).names()).empty()) {
    ::close(fd);
    return Names::Refused;
  }
  std::string text;
  bool ok = true;
  while (ok && text.size() < kNamesBytes) {
    char buf[8192];
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, kNamesBytes - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return Names::Missing;
  // The records are its lines (a carriage return before a line end dropped; a last line
  // without its line end counts), each cut or padded to its length.
  Filenames fn;
  std::size_t at = 0;
  for (int r = 1; r <= Filenames::kRecords; ++r) {
    if (at >= text.size()) return Names::Missing;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn.records(r) = io::fixed_width(line, static_cast<std::size_t>(Filenames::length(r)));
    at = end + 1;
  }
  fn.loaded = true;
  ctx.run.filenames = std::move(fn);
  return Names::Read;
}

// Records of the files the run writes (everything but the input data file, the stop
// file and the moment-curvature file, which it only reads).
constexpr int kOutputRecords[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                  19, 20, 21, 22, 23, 24, 25, 26, 28};

// An output named like the input data file would truncate the input before it is read.
bool output_hides_input(const RunContext& ctx) {
  const std::string input = file_path(ctx, frec::INPUTDATA);
  if (input.empty()) return false;
  for (int r : kOutputRecords) {
    const std::string out = file_path(ctx, r);
    if (!out.empty() && same_file(ctx, input, out)) return true;
  }
  return false;
}

struct Opening {
  int channel;
  int record;
  io::Access access;
  bool big;
};

// The files that stay open for the whole run, in their opening order: before the first
// progress record, and after it.
constexpr Opening kFirstOpenings[] = {
    {fch::INPUTDATA, frec::INPUTDATA, io::Access::Read, false},
    {fch::ECHOFILE, frec::ECHOFILE, io::Access::Write, false},
    {fch::RESULTSFILE, frec::RESULTSFILE, io::Access::Write, true},
    {fch::SUMMARYFILE, frec::SUMMARYFILE, io::Access::Write, false},
    {fch::PLOTFILE, frec::PLOTFILE, io::Access::Write, false},
    {fch::RUNTIMEFILE, frec::RUNTIMEFILE, io::Access::Write, false},
    {fch::STATUSFILE, frec::STATUSFILE, io::Access::Write, false},
    {fch::RESULTTABLES, frec::RESULTTABLES, io::Access::Write, true},
    {fch::LOADXFERFILE, frec::LOADXFERFILE, io::Access::Write, false},
    // Written by the host when it wants one; an empty one is created when missing. Read
    // only when it is the user's own file or a link of the user's own: another user's
    // could hand the run any file the user may read, and the echo would print its text
    // (another user's is left as it stands, and refused where the echo reads it: open_all).
    {fch::MOMCURVFILE, frec::MOMCURVFILE, io::Access::ReadOrCreate, false},
};
constexpr Opening kSecondOpenings[] = {
    {fch::ITERTRACE, frec::ITERTRACE, io::Access::Write, false},
    {fch::TZDEPTHFILE, frec::TZDEPTHFILE, io::Access::Write, false},
    {fch::STIFFDUMP, frec::STIFFDUMP, io::Access::Write, false},
    {fch::SUMMARYSCR, frec::SUMMARYSCR, io::Access::Write, false},
};

// A file of the set that cannot be opened is named in the runtime file when that file is
// open already; the host sees the file-error status. A file of another user that the run
// may not remove, a symbolic link, and an input data file that is not the one the host
// named (TRELK_INPUT_FD), are named (with the owner; as a link) even when they come before
// the runtime file, which is then opened for that line (and the end message): the run's
// user can act on them.
void name_unopened(RunContext& ctx, int record, int err) {
  io::Units& u = ctx.run.units;
  if (!u.is_open(fch::RUNTIMEFILE) && (err == io::kOthersToWrite || err == ELOOP || err == io::kNotExpected) &&
      record != frec::RUNTIMEFILE) {
    // An opening that succeeds refuses nothing: the owner kept is still the file's.
    if (open_file(ctx, fch::RUNTIMEFILE, frec::RUNTIMEFILE, io::Access::Write) != 0) return;
  }
  if (!u.is_open(fch::RUNTIMEFILE)) return;
  u.write_line(fch::RUNTIMEFILE, "     " TRELK_TEXT_FILE_ERROR);
  u.write_line(fch::RUNTIMEFILE, "     THE FILE CANNOT BE OPENED: " + file_path(ctx, record) + open_refusal(ctx, err));
  u.flush(fch::RUNTIMEFILE);
}

// Writes the message of a run refused before its files are opened into the runtime file,
// opened for it alone (the reports of an earlier run stay as they are), under the heading
// given; nothing where the runtime file cannot be opened.
void refuse_in_runtime_file(RunContext& ctx, const char* heading, const std::string& why) {
  io::Units& u = ctx.run.units;
  if (!u.is_open(fch::RUNTIMEFILE) && open_file(ctx, fch::RUNTIMEFILE, frec::RUNTIMEFILE, io::Access::Write) != 0)
    return;
  u.write_line(fch::RUNTIMEFILE, std::string("     ") + heading);
  u.write_line(fch::RUNTIMEFILE, "     " + why);
  u.flush(fch::RUNTIMEFILE);
}

// Why a host's lock is not the run folder's (FolderLock::Outcome::NotHosts): which file the
// descriptor that the host names in TRELK_LOCK_FD holds the lock of (another folder's lock
// file, or one removed since the host locked it) and whose, what stands under the lock
// file's name in the run folder and whose, and the step that mends it.
std::string hosts_lock_refusal(RunContext& ctx) {
  const int host = named_descriptor(TRELK_LOCK_FD_VARIABLE);
  struct stat h {}, here {};
  std::string held = "A FILE";
  if (host >= 0 && ::fstat(host, &h) == 0) {
    std::string where = descriptor_path(host);
    const std::string deleted = " (deleted)";
    if (h.st_nlink == 0 && where.size() > deleted.size() &&
        where.compare(where.size() - deleted.size(), deleted.size(), deleted) == 0)
      where.resize(where.size() - deleted.size());
    held = (where.empty() ? std::string() : where + ", ") + what_stands(h) +
           (h.st_nlink == 0 ? ", REMOVED SINCE THE HOST LOCKED IT" : "");
  }
  const int dir = ctx.run.folderlock.folder();
  const std::string folder = dir >= 0 ? descriptor_path(dir) : std::string();
  const std::string lock_file = (folder.empty() ? std::string() : folder + "/") + TRELK_LOCK_FILE;
  const std::string stands = ::fstatat(dir >= 0 ? dir : AT_FDCWD, TRELK_LOCK_FILE, &here, AT_SYMLINK_NOFOLLOW) == 0
                                 ? what_stands(here)
                                 : std::string("NOTHING");
  return "THE LOCK THE HOST NAMES IS NOT THE RUN FOLDER'S: " + handed_name(TRELK_LOCK_FD_VARIABLE, host) +
         " HOLDS THE LOCK OF " + held + "; UNDER THE NAME " + lock_file + " STANDS " + stands +
         ". THE RUN GOES ON ONLY UNDER ITS HOST'S LOCK OF THE FOLDER IT RUNS IN, SO IT READ NOTHING OF ITS INPUT."
         " HAVE THE HOST LOCK " + lock_file + " AS IT STANDS NOW (trelk_lock_run_folder OF trelk_lockfile.h) AND NAME"
         " THAT DESCRIPTOR IN TRELK_LOCK_FD (OR LEAVE THE VARIABLE UNSET), AND RUN AGAIN";
}

template <std::size_t N>
bool open_all(RunContext& ctx, const Opening (&list)[N]) {
  for (const Opening& o : list) {
    if (const int err = open_file(ctx, o.channel, o.record, o.access, io::Form::Formatted, o.big); err != 0) {
      // Another user's file, link or FIFO under the name of the moment-curvature data is
      // neither read nor removed (it may be a colleague's data in a shared folder): the
      // channel stays closed, and the echo, which alone reads that file, ends the run with
      // the file error where it comes to read it, naming it as this opening found it. A
      // run that reads no such data goes on.
      if (o.channel == fch::MOMCURVFILE && err == io::kOthersToRead) {
        ctx.run.mcv_refusal = open_refusal(ctx, err);
        continue;
      }
      name_unopened(ctx, o.record, err);
      return false;
    }
  }
  return true;
}

}  // namespace

bool owners_private_group(const Account& owner, const GroupEntry& group, const std::vector<Account>& users) {
  if (group.gid != owner.gid || group.name != owner.name) return false;
  for (const std::string& m : group.members)
    if (m != owner.name) return false;
  for (const Account& u : users)
    if (u.gid == group.gid && u.uid != owner.uid) return false;
  return true;
}

void OPENFILES(RunContext& ctx, int& status) {
  ctx.run.numconst.transmode = 1;

  // A missing, short or refused Names.dat, or one that names an output like the input
  // data file: nothing is opened, nothing made (not even the lock file). This first look
  // only decides that; the list the run follows is the one read once the folder is locked.
  const auto names_status = [](Names n) { return n == Names::Refused ? kStatusNamesRefused : kStatusFileError; };
  if (const Names n = read_names(ctx); n != Names::Read) {
    status = names_status(n);
    return;
  }
  if (output_hides_input(ctx)) {
    status = kStatusFileError;
    return;
  }
  // One run at a time in a folder: a run that finds another one there ends at once,
  // before it opens (and so empties) any file of the other's; so does a run whose lock
  // can be neither taken nor checked, as it could not keep another run out. Only a file
  // system without locks lets the run go on unlocked. Names.dat is then read again in the
  // folder locked: the list the run follows is the one of the folder it holds, read while
  // no other run can write it.
  const FolderLock::Outcome lock = ctx.run.folderlock.take(ctx.run.workdir);
  if (lock == FolderLock::Outcome::Busy || lock == FolderLock::Outcome::Refused) {
    ctx.run.filenames = Filenames{};
    status = kStatusFolderBusy;
    return;
  }
  if (const Names n = read_names(ctx); n != Names::Read) {
    status = names_status(n);
    return;
  }
  if (output_hides_input(ctx)) {
    status = kStatusFileError;
    return;
  }
  // Every file of the run with a relative name is opened in the folder locked, through
  // its descriptor: a host's thread that changes the working directory meanwhile moves
  // none of them.
  if (ctx.run.workdir.empty() || ctx.run.workdir == ".") ctx.run.units.set_folder(ctx.run.folderlock.folder());
  // A host whose named lock is another file than the folder's is refused as any run that
  // cannot be locked is; the call holds the folder's locks itself, so the runtime file is
  // no other run's, and says why where the host reads it.
  if (lock == FolderLock::Outcome::NotHosts) {
    refuse_in_runtime_file(ctx, "**** RUN FOLDER LOCK ****", hosts_lock_refusal(ctx));
    status = kStatusFolderBusy;
    return;
  }
  // The host's own request file, when it hands one, is read by every poll beside the stop
  // file; one that no poll can read refuses the run before anything of it is opened.
  if (const std::string why = handed_stop_refusal(ctx); !why.empty()) {
    refuse_in_runtime_file(ctx, TRELK_TEXT_FILE_ERROR, why);
    status = kStatusFileError;
    return;
  }
  ctx.run.stoprequest.arm(file_path(ctx, frec::STOPFILE), ctx.run.units.folder(), handed_stop_fd(ctx));

  if (!open_all(ctx, kFirstOpenings)) {
    status = kStatusFileError;
    return;
  }

  PROGWRITE(ctx, {" - ANALYSIS STARTED", ""});

  if (!open_all(ctx, kSecondOpenings)) {
    status = kStatusFileError;
    return;
  }

  // A stop request before the run: every file stays open, so the end of run can write
  // the stop message and the stop notice into them.
  if (STOPPOLL(ctx) == 1) status = kStatusStopped;
}

bool PROGOPEN(RunContext& ctx) { return open_progress(ctx); }

void PROGCLOSE(RunContext& ctx) { ctx.run.units.close(fch::PROGRESSFILE); }

void PROGWRITE(RunContext& ctx, std::initializer_list<std::string_view> lines) {
  if (!PROGOPEN(ctx)) return;
  for (std::string_view l : lines) ctx.run.units.write_line(fch::PROGRESSFILE, l);
  PROGCLOSE(ctx);
}

}  // namespace trelk::run
