#include "run/endrun.hpp"

#include "core/context.hpp"
#include "core/status.hpp"
#include "core/timing.hpp"
#include "io/listread.hpp"
#include "report/common/print.hpp"
#include "run/files.hpp"

namespace trelk::run {

namespace {

constexpr const char* kErrorHead = "    * ERROR IN ANALYSIS *";
constexpr const char* kStopped = "     *** ANALYSIS STOPPED BY USER ***";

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
    case kStatusFileError:
      return {kErrorHead, "    A FILE OF THE RUN CANNOT BE OPENED OR READ"};
    case kStatusInputError:
      return {kErrorHead, "    ERROR IN THE INPUT DATA FILE"};
    case kStatusNoSettle:
      return {kErrorHead, "    AN ITERATION DID NOT SETTLE WITHIN ITS BOUND"};
    case kStatusInternalError:
      return {kErrorHead, "    INTERNAL ERROR OF THE ENGINE (FORMAT TEMPLATE)"};
    case kStatusSlabFailed:
      return {kErrorHead, "    THE FINITE-ELEMENT SOLUTION OF THE CAP SLAB FAILED:",
              "    SEE ITS LISTING FILE, THE INPUT FILE'S NAME WITH .slt"};
    default:
      return {kErrorHead, "    " + std::to_string(status) + ", UNKNOWN CODE"};
  }
}

// Append the summary collected during the run to the summary file: each scratch line
// taken as 120 characters, written up to its last non-blank character and ended with
// one blank more.
void copy_summary(RunContext& ctx, bool scratch_written) {
  io::Units& u = ctx.run.units;
  for (int i = 0; i < 4; ++i) u.write_line(fch::SUMMARYFILE, "");
  u.write_line(fch::SUMMARYFILE, std::string(17, ' ') + "*****" + std::string(5, ' ') +
                                    "SUMMARY FOR LOAD CASES AND COMBINATIONS " + std::string(5, ' ') + "*****");
  // Only a scratch file that this run opened (and so emptied) is copied: a run that
  // failed before opening it must not copy what an earlier run left on disk.
  if (!scratch_written) return;
  if (open_file(ctx, fch::SUMMARYSCR, frec::SUMMARYSCR, io::Access::Read) != 0) return;
  std::string line;
  while (u.read_line(fch::SUMMARYSCR, line)) {
    const std::string text = io::fixed_width(line, 120);
    u.append(fch::SUMMARYFILE, std::string_view(text).substr(0, static_cast<std::size_t>(TRIMLEN120(text))));
    report::PRTEOL(ctx, fch::SUMMARYFILE);
  }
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

void ENDMSG(RunContext& ctx, int& status) {
  io::Units& u = ctx.run.units;

  u.write_line(fch::RUNTIMEFILE, "     ");
  for (const std::string& l : end_message(status)) u.write_line(fch::RUNTIMEFILE, l);
  u.flush(fch::RUNTIMEFILE);

  TIMEREPORT(ctx);

  if (status == kStatusStopped) {
    for (int c : {fch::RESULTSFILE, fch::SUMMARYFILE}) {
      u.write_line(c, "      ");
      u.write_line(c, std::string(" ") + kStopped);
    }
  }

  const bool scratch_written = u.is_open(fch::SUMMARYSCR);
  u.close(fch::SUMMARYSCR);
  copy_summary(ctx, scratch_written);

  for (int c : {fch::INPUTDATA, fch::RESULTSFILE, fch::ECHOFILE, fch::SUMMARYFILE, fch::PLOTFILE, fch::RUNTIMEFILE,
                fch::STATUSFILE, fch::RESULTTABLES, fch::STIFFPOINTS, fch::LOADXFERFILE, fch::ITERTRACE,
                fch::TZDEPTHFILE, fch::CURVEDATA, fch::STIFFDUMP, fch::SUMMARYSCR, fch::MOMCURVFILE}) {
    u.close(c);
  }
}

}  // namespace trelk::run
