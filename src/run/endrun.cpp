#include "run/endrun.hpp"

#include <cstdio>
#include <new>

#include "core/context.hpp"
#include "core/status.hpp"
#include "core/timing.hpp"
#include "io/listread.hpp"
#include "report/common/print.hpp"
#include "run/files.hpp"
#include "shared/logtexts.hpp"

namespace trelk::run {

namespace {

constexpr const char* kErrorHead = "    * ERROR IN ANALYSIS *";
constexpr const char* kStopped = "     *** ANALYSIS STOPPED BY USER ***";
constexpr const char* kLostWrite = "    A WRITE FAILED (FILE SYSTEM FULL OR DEVICE ERROR): ";
constexpr const char* kNoReader = "    A WRITE FAILED (NO PROCESS READS THIS FIFO): ";

// The message lines of a status, without the writer's blank.
std::vector<std::string> message_lines(int status) {
  const auto beyond = [](const char* what) {
    return std::vector<std::string>{kErrorHead, "    CURRENT DEPTH IS BEYOND THE EXTENT", what};
  };
  switch (status) {
    case kStatusOk:
      return {"    ANALYSIS COMPLETED"};
    case kStatusBadSecondArg:
      return {kErrorHead, "    1, UNKNOWN CODE"};
    case kStatusBadFirstArg:
      return {kErrorHead, "    2, UNKNOWN CODE"};
    case kStatusPileBelowLayers:
      return {kErrorHead, "    PILE LENGTH EXTENDS BELOW THE BOTTOM", "    OF THE DEEPEST LAYER, NODE"};
    case kStatusStopped:
      return {kStopped};
    case kStatusReserved12:
      return {kErrorHead, "    12, UNKNOWN CODE"};
    case kStatusPileBelowLayers2D:
      return {kErrorHead, "    PILE LENGTH EXTENDS BELOW THE BOTTOM", "    OF THE DEEPEST LAYER, NODE2D"};
    case kStatusZeroDeterminant:
      return {kErrorHead, "    DETERMINANT OF STIFFNESS MATRIX IS ZERO"};
    case kStatusWeakRockZeroStrength:
      return {kErrorHead, "    WEAK ROCK, THE COHESIVE STRENGTH IS ZERO"};
    case kStatusBeyondUnitWeight:
      return beyond("    OF INPUT CURVE FOR UNIT WEIGHT");
    case kStatusBeyondCohesion:
      return beyond("    OF INPUT CURVE FOR COHESION");
    case kStatusBeyondPhi:
      return beyond("    OF INPUT CURVE FOR FRICTION ANGLE");
    case kStatusBeyondSideFriction:
      return beyond("    OF INPUT CURVE FOR SIDE FRICTION");
    case kStatusBeyondTipResistance:
      return beyond("    OF INPUT CURVE FOR SIDE RESISTANCE");
    case kStatusBeyondBphi:
      return beyond("    OF INPUT CURVE FOR FRICTION ANGLE");
    case kStatusSiltZeroPhi:
      return {kErrorHead, "    SILT, THE FRICTION ANGLE IS ZERO"};
    case kStatusSiltSlope:
      return {kErrorHead, "    SILT, SLOPE ANGLE GREATER THAN FRICTION ANGLE"};
    case kStatusSandZeroPhi:
      return {kErrorHead, "    SAND, THE FRICTION ANGLE IS ZERO"};
    case kStatusSandSlope:
      return {kErrorHead, "    SAND, SLOPE ANGLE GREATER THAN FRICTION ANGLE"};
    case kStatusLsE50Zero:
      return {kErrorHead, "     LS CURVE, E50 VALUE IS ZERO"};
    case kStatusLsCohesionZero:
      return {kErrorHead, "      LS CURVE, COHESION VALUE IS ZERO"};
    case kStatusTrE50Zero:
      return {kErrorHead, "     TORQUE CURVE, E50 VALUE IS ZERO"};
    case kStatusTrCohesionZero:
      return {kErrorHead, "     TORQUE CURVE, COHESION VALUE IS ZERO"};
    case kStatusAxialForceConvergence:
      return {kErrorHead, "     CONVERGENCE ERROR, ", "     WHILE COMPUTING AXIAL FORCES ALONG PILE"};
    // The engine's own failures (outside the table) get texts of their own.
    case kStatusAllocFail:
      return {kErrorHead, "    NOT ENOUGH MEMORY: AN ALLOCATION FAILED"};
    case kStatusFileError:
      return {kErrorHead, "    A FILE OF THE RUN CANNOT BE OPENED, READ OR WRITTEN"};
    case kStatusInputError:
      return {kErrorHead, "    ERROR IN THE INPUT DATA FILE"};
    case kStatusNoSettle:
      return {kErrorHead, "    AN ITERATION DID NOT SETTLE WITHIN ITS BOUND"};
    case kStatusInternalError:
      return {kErrorHead, "    INTERNAL ERROR OF THE ENGINE"};
    case kStatusSlabFailed:
      return {kErrorHead, "    THE FINITE-ELEMENT SOLUTION OF THE CAP SLAB FAILED:",
              "    SEE ITS LISTING FILE, THE INPUT FILE'S NAME WITH .slt"};
    // Written only where the call holds the folder's locks itself and its host names
    // another lock (the reason above it); a run that finds the folder busy opens no file
    // (the runtime file is the other run's).
    case kStatusFolderBusy:
      return {kErrorHead, "    THE RUN FOLDER IS NOT LOCKED FOR THIS RUN: IT DID NOT START"};
    // Never written either: the run opens no file before it has followed Names.dat.
    case kStatusNamesRefused:
      return {kErrorHead, "    Names.dat IS NOT FOLLOWED: ANOTHER USER COULD HAVE WRITTEN IT"};
    default:
      return {kErrorHead, "    " + std::to_string(status) + ", UNKNOWN CODE"};
  }
}

// A failure of the run's ending itself (memory, a lost write) replaces a status that says
// the run completed or was stopped; an earlier failure stands.
void outrank(int& status, int failure) {
  if (status == kStatusOk || status == kStatusStopped) status = failure;
}

// The summary scratch file that cannot be read back: the file-error status and its
// message in the runtime file, above the end message. An earlier failure stands, with
// its own message as the last one of the file.
void scratch_lost(RunContext& ctx, const char* what, int& status, const std::string& why = std::string()) {
  if (status != kStatusOk && status != kStatusStopped) return;
  io::Units& u = ctx.run.units;
  u.write_line(fch::RUNTIMEFILE, "     " TRELK_TEXT_FILE_ERROR);
  u.write_line(fch::RUNTIMEFILE, std::string("     THE SUMMARY SCRATCH FILE CANNOT BE ") + what + ": " +
                                     file_path(ctx, frec::SUMMARYSCR) + why);
  outrank(status, kStatusFileError);
}

// Append the summary collected during the run to the summary file: each scratch line
// taken as 120 characters, written up to its last non-blank character and ended with
// one blank more. The run wrote the scratch file, so a copy that cannot open or read it
// loses part of the summary: that is a failure of the run, never a shorter summary under
// a status that says the run completed (memory that runs out throws, as everywhere).
void copy_summary(RunContext& ctx, bool scratch_written, int& status) {
  io::Units& u = ctx.run.units;
  for (int i = 0; i < 4; ++i) u.write_line(fch::SUMMARYFILE, "");
  u.write_line(fch::SUMMARYFILE, std::string(17, ' ') + TRELK_TEXT_SUMMARY_HEADING);
  // Only a scratch file that this run opened (and so emptied) is copied: a run that
  // failed before opening it must not copy what an earlier run left on disk.
  if (!scratch_written) return;
  if (const int err = open_file(ctx, fch::SUMMARYSCR, frec::SUMMARYSCR, io::Access::ReadOwn); err != 0) {
    scratch_lost(ctx, "OPENED", status, open_refusal(ctx, err));
    return;
  }
  std::string line;
  while (u.read_line(fch::SUMMARYSCR, line)) {
    const std::string text = io::fixed_width(line, 120);
    u.append(fch::SUMMARYFILE, std::string_view(text).substr(0, static_cast<std::size_t>(TRIMLEN120(text))));
    report::PRTEOL(ctx, fch::SUMMARYFILE);
  }
  if (u.read_failed(fch::SUMMARYSCR)) scratch_lost(ctx, "READ", status);
  u.close(fch::SUMMARYSCR);
}

}  // namespace

std::vector<std::string> end_message(int status) {
  std::vector<std::string> out;
  for (std::string& l : message_lines(status)) out.push_back(" " + l);
  return out;
}

int TRIMLEN120(std::string_view line) {
  if (line.size() > 120) line = line.substr(0, 120);
  std::size_t n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  return n == 0 ? 1 : static_cast<int>(n);
}

namespace {

// The fault's own text under the internal-error message, one line per line of it, each
// indented as the message; a control character is shown as '?', so that the file stays
// plain text whatever the text holds.
std::vector<std::string> fault_lines(const std::string& fault) {
  std::vector<std::string> out;
  std::string cur;
  const auto put = [&] {
    if (!cur.empty()) out.push_back("     " + cur);
    cur.clear();
  };
  for (char c : fault) {
    if (c == '\n') {
      put();
    } else {
      cur.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    }
  }
  put();
  return out;
}

// The line that names the file whose write failed, with why: a FIFO that no process reads
// (none came within the pipe wait, or the one that read it has gone), a FIFO or device
// that took nothing within the pipe wait, else a full file system or a device error.
std::string lost_write(const io::Units& u, const std::string& lost) {
  switch (u.failed_why()) {
    case io::kNoReader:
      return kNoReader + lost;
    case io::kTookNothing: {
      char wait[32];
      std::snprintf(wait, sizeof wait, "%g", static_cast<double>(u.pipe_wait()) / 1000.0);
      return std::string("    A WRITE FAILED (THE FIFO OR DEVICE TOOK NOTHING FOR ") + wait + " S): " + lost;
    }
    default:
      return kLostWrite + lost;
  }
}

// The lines that end the runtime file: the line of five blanks, the end message of the
// status, with the file-error status the file whose write failed, with the internal-error
// status the fault's text, and the time report.
std::vector<std::string> ending_lines(RunContext& ctx, int status, const std::string& lost) {
  std::vector<std::string> lines{TRELK_TEXT_END_MARK};
  for (std::string& l : end_message(status)) lines.push_back(std::move(l));
  if (status == kStatusFileError && !lost.empty()) lines.push_back(" " + lost_write(ctx.run.units, lost));
  if (status == kStatusInternalError) {
    for (std::string& l : fault_lines(ctx.run.fault)) lines.push_back(std::move(l));
  }
  lines.push_back(time_line(ctx.run.ompctl.ELAPSED));
  lines.push_back(processor_line(ctx.run.ompctl.NTHREADSMAX, ctx.run.ompctl.NPROCS));
  return lines;
}

// Writes the ending of the status into the runtime file and hands it to the file; false
// when it did not land whole (a lost write, or memory while it was being formed).
bool put_ending(RunContext& ctx, int& status, const std::string& lost) {
  io::Units& u = ctx.run.units;
  try {
    for (const std::string& l : ending_lines(ctx, status, lost)) u.write_line(fch::RUNTIMEFILE, l);
  } catch (const std::bad_alloc&) {
    outrank(status, kStatusAllocFail);
    return false;
  }
  if (!u.write_failed(fch::RUNTIMEFILE)) return true;
  outrank(status, kStatusFileError);
  return false;
}

}  // namespace

void ENDMSG(RunContext& ctx, int& status) {
  io::Units& u = ctx.run.units;
  // Closing the files takes time of its own (a report into a pipe waits for its reader at
  // most the pipe wait): the run's time reported below includes it.
  const double closing = wall_clock(ctx);

  // Everything but the runtime file first, so that the status is final before its end
  // message is written: the stop notice, the summary copy, then every file closed with
  // its writes checked.
  try {
    if (status == kStatusStopped) {
      for (int c : {fch::RESULTSFILE, fch::SUMMARYFILE}) {
        u.write_line(c, "      ");
        u.write_line(c, std::string(" ") + kStopped);
      }
    }
    const bool scratch_written = u.is_open(fch::SUMMARYSCR);
    u.close(fch::SUMMARYSCR);
    copy_summary(ctx, scratch_written, status);
  } catch (const std::bad_alloc&) {
    outrank(status, kStatusAllocFail);
  }
  for (int c : {fch::INPUTDATA, fch::RESULTSFILE, fch::ECHOFILE, fch::SUMMARYFILE, fch::PLOTFILE, fch::STATUSFILE,
                fch::RESULTTABLES, fch::STIFFPOINTS, fch::LOADXFERFILE, fch::ITERTRACE, fch::TZDEPTHFILE,
                fch::CURVEDATA, fch::STIFFDUMP, fch::SUMMARYSCR, fch::MOMCURVFILE}) {
    u.close(c);
  }
  // The files a stage left open stay open for it, their writes handed to the file.
  for (int c = 0; c <= io::Units::kMaxChannel; ++c) {
    if (c != fch::RUNTIMEFILE) u.write_failed(c);
  }
  std::string lost;
  try {
    lost = u.failed_file();
  } catch (const std::bad_alloc&) {
    outrank(status, kStatusAllocFail);
  }
  if (!lost.empty()) outrank(status, kStatusFileError);
  ctx.run.ompctl.ELAPSED += wall_clock(ctx) - closing;

  // The end message and the time report. An ending that does not land whole is cut off
  // again, so that the file never holds an end message other than the status's; the
  // ending of the status it then takes is tried once more.
  const long mark = u.mark(fch::RUNTIMEFILE);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (put_ending(ctx, status, lost)) break;
    if (mark < 0 || !u.cut(fch::RUNTIMEFILE, mark)) break;
    try {
      if (lost.empty() && status == kStatusFileError) lost = u.path(fch::RUNTIMEFILE);
    } catch (const std::bad_alloc&) {
      outrank(status, kStatusAllocFail);
    }
  }
  u.close(fch::RUNTIMEFILE);
}

}  // namespace trelk::run
