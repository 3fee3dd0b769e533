#include "run/files.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/listread.hpp"

namespace trelk::run {

namespace fs = std::filesystem;

namespace {

std::string names_dat_path(const RunContext& ctx) {
  if (ctx.run.workdir.empty()) return "Names.dat";
  return (fs::path(ctx.run.workdir) / "Names.dat").string();
}

// Read the 28 records of Names.dat into FILENAMES. False when the file cannot be opened
// or ends before the 28th record; FILENAMES is then left empty.
bool read_names(RunContext& ctx) {
  ctx.run.filenames = Filenames{};
  io::Units& u = ctx.run.units;
  if (open_path(ctx, fch::NAMESFILE, names_dat_path(ctx), io::Access::Read) != 0) return false;
  Filenames fn;
  bool ok = true;
  std::string line;
  for (int r = 1; r <= Filenames::kRecords; ++r) {
    if (!u.read_line(fch::NAMESFILE, line)) {
      ok = false;
      break;
    }
    fn.records(r) = io::fixed_width(line, static_cast<std::size_t>(Filenames::length(r)));
  }
  u.close(fch::NAMESFILE);
  if (!ok) return false;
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
  u.write_line(fch::RUNTIMEFILE, "     **** FILE ERROR ****");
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

  // A missing or short Names.dat: nothing is opened, nothing written.
  if (!read_names(ctx)) {
    status = kStatusFileError;
    return;
  }
  ctx.run.stoprequest.arm(file_path(ctx, frec::STOPFILE));
  // Refuse an output named like the input data file before any file is opened.
  if (output_hides_input(ctx)) {
    status = kStatusFileError;
    return;
  }
  // One run at a time in a folder: a run that finds another one there ends at once,
  // before it opens (and so empties) any file of the other's; so does a run whose lock
  // can be neither taken nor checked, as it could not keep another run out. Only a file
  // system without locks lets the run go on unlocked.
  const FolderLock::Outcome lock = ctx.run.folderlock.take(ctx.run.workdir);
  if (lock == FolderLock::Outcome::Busy || lock == FolderLock::Outcome::Refused) {
    status = kStatusFolderBusy;
    return;
  }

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
  return open_file(ctx, fch::PROGRESSFILE, frec::PROGRESSFILE, io::Access::Write) == 0;
}

void PROGCLOSE(RunContext& ctx) { ctx.run.units.close(fch::PROGRESSFILE); }

void PROGWRITE(RunContext& ctx, std::initializer_list<std::string_view> lines) {
  if (!PROGOPEN(ctx)) return;
  for (std::string_view l : lines) ctx.run.units.write_line(fch::PROGRESSFILE, l);
  PROGCLOSE(ctx);
}

int STOPPOLL(RunContext& ctx) {
  int value = 0;
  if (open_file(ctx, fch::STOPFILE, frec::STOPFILE, io::Access::Read) != 0) return 0;
  io::ListReader in(ctx.run.units, fch::STOPFILE);
  io::ReadError err;
  if (!in.read({&value}, err)) value = 0;
  ctx.run.units.close(fch::STOPFILE);
  if (value == 1) ctx.run.stoprequest.set();
  return value;
}

}  // namespace trelk::run
