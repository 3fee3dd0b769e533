#include "run/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/context.hpp"
#include "core/status.hpp"
#include "core/stoprequest.hpp"
#include "io/listread.hpp"
#include "shared/logtexts.hpp"

namespace trelk::run {

namespace fs = std::filesystem;

namespace {

std::string names_dat_path(const RunContext& ctx) {
  if (ctx.run.workdir.empty()) return "Names.dat";
  return (fs::path(ctx.run.workdir) / "Names.dat").string();
}

// Names.dat steers every file of the run (absolute names and ".." included), so only one
// that no other user could have written or put in its place is followed: a regular file,
// not a link, owned by the user the run runs as, that neither its group nor others may
// write. Another member of a group-writable folder can rename a Names.dat of its own over
// the host's; the file then belongs to that member and is refused. Empty when Names.dat
// may be followed, else why not.
std::string names_refusal(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_uid != ::geteuid()) return "owned by another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by other users";
  return std::string();
}

// The most of Names.dat that is read: its 28 records fill a few kilobytes.
constexpr std::size_t kNamesBytes = 1 << 20;

// Read the 28 records of Names.dat into FILENAMES, by its path or, in_locked_folder, in
// the folder the run has locked (through its descriptor, so that a folder swapped
// meanwhile under the same path is not read), without following a link and without
// waiting (a FIFO under the name holds no list). False when the file cannot be opened or
// read, is refused (names_refusal), or ends before the 28th record; FILENAMES is then
// left empty.
bool read_names(RunContext& ctx, bool in_locked_folder) {
  ctx.run.filenames = Filenames{};
  const int dir = in_locked_folder ? ctx.run.folderlock.folder() : -1;
  const std::string path = names_dat_path(ctx);
  const int fd = ::openat(dir >= 0 ? dir : AT_FDCWD, dir >= 0 ? "Names.dat" : path.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    return false;
  }
  struct stat st {};
  std::string text;
  bool ok = ::fstat(fd, &st) == 0 && names_refusal(st).empty();
  while (ok && text.size() < kNamesBytes) {
    char buf[8192];
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, kNamesBytes - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return false;
  // The records are its lines (a carriage return before a line end dropped; a last line
  // without its line end counts), each cut or padded to its length.
  Filenames fn;
  std::size_t at = 0;
  for (int r = 1; r <= Filenames::kRecords; ++r) {
    if (at >= text.size()) return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn.records(r) = io::fixed_width(line, static_cast<std::size_t>(Filenames::length(r)));
    at = end + 1;
  }
  fn.loaded = true;
  ctx.run.filenames = std::move(fn);
  return true;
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
    if (!out.empty() && same_file(input, out)) return true;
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
    // Written by the host when it wants one; an empty one is created when missing.
    {fch::MOMCURVFILE, frec::MOMCURVFILE, io::Access::ReadOrCreate, false},
};
constexpr Opening kSecondOpenings[] = {
    {fch::ITERTRACE, frec::ITERTRACE, io::Access::Write, false},
    {fch::TZDEPTHFILE, frec::TZDEPTHFILE, io::Access::Write, false},
    {fch::STIFFDUMP, frec::STIFFDUMP, io::Access::Write, false},
    {fch::SUMMARYSCR, frec::SUMMARYSCR, io::Access::Write, false},
};

// A file of the set that cannot be opened is named in the runtime file when that file is
// open already (a link under its name said as such); the host sees the file-error status.
void name_unopened(RunContext& ctx, int record, int err) {
  io::Units& u = ctx.run.units;
  if (!u.is_open(fch::RUNTIMEFILE)) return;
  u.write_line(fch::RUNTIMEFILE, "     " TRELK_TEXT_FILE_ERROR);
  u.write_line(fch::RUNTIMEFILE, "     THE FILE CANNOT BE OPENED: " + file_path(ctx, record) + open_refusal(err));
  u.flush(fch::RUNTIMEFILE);
}

template <std::size_t N>
bool open_all(RunContext& ctx, const Opening (&list)[N]) {
  for (const Opening& o : list) {
    if (const int err = open_file(ctx, o.channel, o.record, o.access, io::Form::Formatted, o.big); err != 0) {
      name_unopened(ctx, o.record, err);
      return false;
    }
  }
  return true;
}

}  // namespace

void OPENFILES(RunContext& ctx, int& status) {
  ctx.run.numconst.transmode = 1;

  // A missing, short or refused Names.dat, or one that names an output like the input
  // data file: nothing is opened, nothing made (not even the lock file). This first look
  // only decides that; the list the run follows is the one read once the folder is locked.
  if (!read_names(ctx, false) || output_hides_input(ctx)) {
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
  if (!read_names(ctx, true) || output_hides_input(ctx)) {
    status = kStatusFileError;
    return;
  }
  ctx.run.stoprequest.arm(file_path(ctx, frec::STOPFILE));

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

bool PROGOPEN(RunContext& ctx) {
  return open_file(ctx, fch::PROGRESSFILE, frec::PROGRESSFILE, io::Access::Replace) == 0;
}

void PROGCLOSE(RunContext& ctx) { ctx.run.units.close(fch::PROGRESSFILE); }

void PROGWRITE(RunContext& ctx, std::initializer_list<std::string_view> lines) {
  if (!PROGOPEN(ctx)) return;
  for (std::string_view l : lines) ctx.run.units.write_line(fch::PROGRESSFILE, l);
  PROGCLOSE(ctx);
}

}  // namespace trelk::run
