#include "drivers/capsolve_end.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "analysis/groupforce.hpp"
#include "analysis/nodescale.hpp"
#include "analysis/pmultdir.hpp"
#include "analysis/targetcheck.hpp"
#include "capstiff/eqstiff.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "drivers/capenv.hpp"
#include "drivers/capsolve.hpp"
#include "drivers/estimation.hpp"
#include "drivers/pushover.hpp"
#include "io/format.hpp"
#include "kernels/matkernels.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"
#include "report/shared/piletask.hpp"
#include "report/spatial/envewr.hpp"
#include "shared/logtexts.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;
namespace frec = model::frec;

constexpr int kRuntime = fch::RUNTIMEFILE;
constexpr int kResults = fch::RESULTSFILE;
constexpr int kSummary = fch::SUMMARYFILE;
constexpr int kSummaryScr = fch::SUMMARYSCR;
constexpr int kTables = fch::RESULTTABLES;
constexpr int kStatus = fch::STATUSFILE;

// Length of a line of the warning scratch file as it is read back and copied.
constexpr std::size_t kWarnLine = 256;

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;

double kip(const RunContext& ctx, double x) { return run::KIPFROMLB(ctx, x); }
double div12(const RunContext& ctx, double x) { return run::CNVDIV12(ctx, x); }

// Ordinary analysis (no stiffness estimation, no pushover point): the long warnings go to
// the results report as well as to the runtime file.
bool ordinary_case(const RunContext& ctx) { return ctx.state.pilecase.anlkind <= 0 && ctx.state.pilecase.levelpts <= 0; }

// A file of this ending that cannot be opened or read: the message in the runtime file
// and the file-error status; the caller ends the analysis at once.
void file_error(RunContext& ctx, std::string_view file, std::string_view what, int record, int& status) {
  const std::string path = run::file_path(ctx, record);
  cap_file_error(ctx,
                 "THE " + std::string(file) + " CANNOT BE " + std::string(what) + ": " + path +
                     (what == "OPENED" ? run::refusal_of(ctx, path) : std::string()),
                 status);
}

// ---- 2. Piles that may fail --------------------------------------------------------------

// The long warnings (results report) and the short ones (runtime file) for the three
// counters of the last force evaluation, then the pile warnings of that evaluation copied
// from WARNSCRATCH. A pushover point keeps what an ordinary run writes to the results
// report in `point_lines`, line by line, for its ending to write under the point's
// heading. False (with the file-error status) when the scratch file cannot be read back.
bool piles_may_fail(RunContext& ctx, int& status, PointLines& point_lines) {
  static const io::Format long_bearing(
      "(/,5X,'** WARNING **  ','SOME PILES MAY FAIL IN BEARING!',/,5X,15X,'AXIAL DISPLACEMENT ESTIMATED IS LARGER "
      "THAN',/,5X,15X,'MAXIMUM DISPLACEMENT DEFINED',' IN AXIAL LOAD-DISPLACEMENT CURVE')");
  static const io::Format long_pullout(
      "(/,5X,'** WARNING **  ','SOME PILES MAY FAIL IN PULL OUT!',/,5X,15X,'AXIAL DISPLACEMENT ESTIMATED IS "
      "SMALLER THAN',/,5X,15X,'MINIMUM DISPLACEMENT DEFINED',' IN AXIAL LOAD-DISPLACEMENT CURVE')");
  static const io::Format long_torsion(
      "(/,5X,'** WARNING **  ','SOME PILES MAY FAIL IN TORSION!',/,5X,15X,'TORSIONAL ROTATION ESTIMATED IS "
      "LARGER/SMALLER',/,5X,15X,'THAN MAXIMUM/MINIMUM ROTATION DEFINED',' IN TORQUE-ROTATION CURVE')");
  static const io::Format reached_bearing("(/,5X,'** WARNING **  ','SOME PILES REACHED MAXIMUM',' IN BEARING!')");
  static const io::Format reached_pullout("(/,5X,'** WARNING **  ','SOME PILES REACHED MAXIMUM',' IN PULL OUT!')");
  static const io::Format reached_torsion("(/,5X,'** WARNING **  ','SOME PILES REACHED MAXIMUM',' IN TORSION!')");
  static const io::Format fail_bearing("(/,5X,'** WARNING **  ','SOME PILES MAY FAIL IN BEARING!')");
  static const io::Format fail_pullout("(/,5X,'** WARNING **  ','SOME PILES MAY FAIL IN PULL OUT!')");
  static const io::Format fail_torsion("(/,5X,'** WARNING **  ','SOME PILES MAY FAIL IN TORSION!')");
  static const io::Format a256("(A256)");

  const io::Format* const longs[3] = {&long_bearing, &long_pullout, &long_torsion};
  const io::Format* const reached[3] = {&reached_bearing, &reached_pullout, &reached_torsion};
  const io::Format* const fails[3] = {&fail_bearing, &fail_pullout, &fail_torsion};

  auto& a = ctx.run.anlctl;
  const bool to_results = ordinary_case(ctx);
  const bool to_point = ctx.state.pilecase.levelpts > 0;
  const bool capacity = a.beyond_curve_rule_ctl() == 1;
  for (int w = 1; w <= 3; ++w) {
    if (ctx.state.pilestatus.failcount(w) <= 0) continue;
    if (to_results) io::write(ctx.run.units, kResults, *longs[w - 1]);
    if (to_point) keep_point_lines(point_lines, io::format_to_string(*longs[w - 1]));
    io::write(ctx.run.units, kRuntime, capacity ? *reached[w - 1] : *fails[w - 1]);
    ctx.state.pilestatus.solvstat = 3;
  }
  ctx.run.units.flush(kRuntime);
  if (ctx.state.pilestatus.solvstat != 3) return true;

  // Three lines per counted warning, the counters in the same order; each line read as
  // 256 characters (cut or filled with blanks) and written so.
  if (run::open_file(ctx, fch::WARNSCRATCH, frec::WARNSCRATCH, io::Access::ReadOwn) != 0) {
    file_error(ctx, "WARNING SCRATCH FILE", "OPENED", frec::WARNSCRATCH, status);
    return false;
  }
  std::string line;
  for (int w = 1; w <= 3; ++w) {
    for (int c = 0; c < ctx.state.pilestatus.failcount(w); ++c) {
      for (int k = 0; k < 3; ++k) {
        if (!ctx.run.units.read_line(fch::WARNSCRATCH, line) || ctx.run.units.read_failed(fch::WARNSCRATCH)) {
          ctx.run.units.close(fch::WARNSCRATCH);
          file_error(ctx, "WARNING SCRATCH FILE", "READ", frec::WARNSCRATCH, status);
          return false;
        }
        line.resize(kWarnLine, ' ');
        if (to_results) io::write(ctx.run.units, kResults, a256, line);
        if (to_point) keep_point_lines(point_lines, io::format_to_string(a256, line));
        io::write(ctx.run.units, kRuntime, a256, line);
      }
    }
  }
  ctx.run.units.close(fch::WARNSCRATCH);
  ctx.run.units.flush(kRuntime);
  // The run converged all the same: a run of the target-deflection control keeps its
  // state (only a failed run marks the point failed).
  return true;
}

// The run ended below the full load (beyond the tolerance 1e-14).
bool partial_level(const RunContext& ctx, const CapLoopState& st) { return st.START - 1.0 < -ctx.run.numconst.tol14; }

// ---- 7. Target ending ----------------------------------------------------------------------

// The result pass at the final cap displacement (write mode set by the caller), with
// PILESCRATCH open and emptied meanwhile. False when the pass cannot run or a pile fails
// in it (status set).
bool result_pass(RunContext& ctx, const CapLoopState& st, int& status);

// A run of a stiffness-level point under the target-deflection control that converged at
// the full load: the check of the deflection reached against the target, and for an
// accepted run the equivalent stiffness: the matrix at the origin and the equivalent pile
// springs of a pass at the final displacement, on EQSTIFFFILE (opened and headed by the
// load-case run).
void target_ending(RunContext& ctx, const CapLoopState& st, int& status, CapVecIn load, CapVec loadout,
                   CapVec dispout) {
  for (std::size_t k = 0; k < 6; ++k) {
    loadout[k] = load[k];
    dispout[k] = st.u[k];
  }
  if (!target_accepted(ctx, st.u)) return;

  // The stiffness output: the tangent without the group's numerical tangent, then the
  // equivalent springs of every pile from a pass at the final displacement.
  write_eq_matrix(ctx, st.K_eq, 6);
  ctx.state.pilecall.storemode = 2;
  if (!result_pass(ctx, st, status)) return;
  ctx.state.reportwords.PRINTOPT = ctx.state.capctl.PRINTOPT;
  ctx.state.reportwords.PRINTSTEP = ctx.state.capctl.PRINTSTEP;
  capstiff::EQSTIFFOUT(ctx);
  if (ctx.run.units.write_failed(fch::EQSTIFFFILE)) {
    file_error(ctx, "EQUIVALENT STIFFNESS FILE", "WRITTEN", frec::EQSTIFFFILE, status);
    return;
  }
  ctx.state.pilecall.storemode = 0;
  target_status_line(ctx);
  range_warning(ctx, st.u);
}

// ---- 4. Failure ending: no load step converged ---------------------------------------

void failure_ending(RunContext& ctx, const ReportMark& words, double tried) {
  static const io::Format line3("('    3 NO CONVERGENCE ON PILE CAP')");
  // A run of the target control with runs after it: the group does not carry the load of
  // the last step tried, and the next run follows.
  if (target_none_carried(ctx, tried)) return;
  io::write(ctx.run.units, kStatus, line3);
  if (ctx.state.pilecase.levelpts > 0) pushover_failure_lines(ctx, words);
  if (ctx.state.targethist.THACTIVE == 1) ctx.state.targethist.THSTATE = -1;
}

// ---- 8. Ordinary ending -----------------------------------------------------------------

// 5 blanks and three values in 19 columns with 5 significant digits.
void three_values(RunContext& ctx, int ch, double a, double b, double c) {
  PRTBLANK(ctx, ch, 5);
  PRTREAL(ctx, ch, 19, 5, a);
  PRTREAL(ctx, ch, 19, 5, b);
  PRTREAL(ctx, ch, 19, 5, c);
  PRTEOL(ctx, ch);
}

// 4. The point of definition: its coordinates, the loads and the displacements there.
// markers: the results report shows the DOFFLAGS markers after the units (M1 after the
// loads, M2 after the displacements and rotations); the summary shows none.
void point_section(RunContext& ctx, int ch, bool markers, Coord3In pc, const std::array<double, 6>& G,
                   const std::array<double, 6>& D, const std::array<char, 6>& M1, const std::array<char, 6>& M2) {
  static const io::Format title("(/,/,5X,'* POINT OF DEFINITION',' DISPLACEMENT/LOADS *')");
  static const io::Format coords("(/,/,10X,'  COORD. X ,',A2,6X,'   COORD. Y ,',A2,5X,'   COORD. Z ,',A2)");
  static const io::Format loads("(/,/,5X,'* CONCENTRATED LOAD',' AT SPECIFIED POINT *')");
  static const io::Format fhead_m(
      "(/,/,11X,'VERT. LOAD,',A4,A1,3X,'HOR. LOAD Y,',A4,A1,2X,'HOR. LOAD Z,',A4,A1)");
  static const io::Format fhead("(/,/,11X,'VERT. LOAD,',A4,4X,'HOR. LOAD Y,',A4,3X,'HOR. LOAD Z,',A4)");
  static const io::Format mhead_m(
      "(/,10X,'MOMENT X ,',A3,A1,A2,A1,3X,'MOMENT Y,',A3,A1,A2,A1,3X,'MOMENT Z,',A3,A1,A2,A1)");
  static const io::Format mhead("(/,10X,'MOMENT X ,',A3,A1,A2,4X,'MOMENT Y,',A3,A1,A2,4X,'MOMENT Z,',A3,A1,A2)");
  static const io::Format disp("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT SPECIFIED POINT *')");
  static const io::Format dhead_m(
      "(/,/,10X,'  VERTICAL ,',A2,A1,5X,'HORIZONTAL Y,',A2,A1,4X,'HORIZONTAL Z,',A2,A1)");
  static const io::Format dhead("(/,/,10X,'  VERTICAL ,',A2,6X,'HORIZONTAL Y,',A2,5X,'HORIZONTAL Z,',A2)");
  static const io::Format rhead_m(
      "(/,10X,'ANGLE ROT. X,',A3,A1,3X,'ANGLE ROT. Y,',A3,A1,3X,'ANGLE ROT. Z,',A3,A1)");
  static const io::Format rhead("(/,10X,'ANGLE ROT. X,',A3,4X,'ANGLE ROT. Y,',A3,4X,'ANGLE ROT. Z,',A3)");
  const auto& un = ctx.tables.unitnames;
  auto m1 = [&](int i) { return std::string_view(&M1[static_cast<std::size_t>(i - 1)], 1); };
  auto m2 = [&](int i) { return std::string_view(&M2[static_cast<std::size_t>(i - 1)], 1); };

  io::write(ctx.run.units, ch, title);
  io::write(ctx.run.units, ch, coords, un.ULARGE2, un.ULARGE2, un.ULARGE2);
  three_values(ctx, ch, div12(ctx, pc[0]), div12(ctx, pc[1]), div12(ctx, pc[2]));

  io::write(ctx.run.units, ch, loads);
  if (markers) {
    io::write(ctx.run.units, ch, fhead_m, un.UFORCEK4, m1(1), un.UFORCEK4, m1(2), un.UFORCEK4, m1(3));
  } else {
    io::write(ctx.run.units, ch, fhead, un.UFORCEK4, un.UFORCEK4, un.UFORCEK4);
  }
  three_values(ctx, ch, kip(ctx, G[0]), kip(ctx, G[1]), kip(ctx, G[2]));
  if (markers) {
    io::write(ctx.run.units, ch, mhead_m, un.UFORCEK3, un.UDASH, un.ULEN2, m1(4), un.UFORCEK3, un.UDASH, un.ULEN2, m1(5),
              un.UFORCEK3, un.UDASH, un.ULEN2, m1(6));
  } else {
    io::write(ctx.run.units, ch, mhead, un.UFORCEK3, un.UDASH, un.ULEN2, un.UFORCEK3, un.UDASH, un.ULEN2, un.UFORCEK3,
              un.UDASH, un.ULEN2);
  }
  three_values(ctx, ch, kip(ctx, G[3]), kip(ctx, G[4]), kip(ctx, G[5]));

  io::write(ctx.run.units, ch, disp);
  if (markers) {
    io::write(ctx.run.units, ch, dhead_m, un.ULEN2, m2(1), un.ULEN2, m2(2), un.ULEN2, m2(3));
  } else {
    io::write(ctx.run.units, ch, dhead, un.ULEN2, un.ULEN2, un.ULEN2);
  }
  three_values(ctx, ch, D[0], D[1], D[2]);
  if (markers) {
    io::write(ctx.run.units, ch, rhead_m, un.URAD, m2(4), un.URAD, m2(5), un.URAD, m2(6));
  } else {
    io::write(ctx.run.units, ch, rhead, un.URAD, un.URAD, un.URAD);
  }
  three_values(ctx, ch, D[3], D[4], D[5]);
}

// 5, 7. The equivalent load and the cap displacement at the origin (results report and
// summary).
void origin_blocks(RunContext& ctx, int ch, CapVecIn load, CapVecIn u) {
  static const io::Format title("(/,/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format fhead("(/,/,11X,'VERT. LOAD,',A4,4X,'HOR. LOAD Y,',A4,3X,'HOR. LOAD Z,',A4)");
  static const io::Format mhead("(/,10X,'MOMENT X ,',A3,A1,A2,4X,'MOMENT Y,',A3,A1,A2,4X,'MOMENT Z,',A3,A1,A2)");
  static const io::Format disp("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  static const io::Format dhead("(/,/,10X,'  VERTICAL ,',A2,6X,'HORIZONTAL Y,',A2,5X,'HORIZONTAL Z,',A2)");
  static const io::Format rhead("(/,10X,'ANGLE ROT. X,',A3,4X,'ANGLE ROT. Y,',A3,4X,'ANGLE ROT. Z,',A3)");
  const auto& un = ctx.tables.unitnames;
  io::write(ctx.run.units, ch, title);
  io::write(ctx.run.units, ch, fhead, un.UFORCEK4, un.UFORCEK4, un.UFORCEK4);
  three_values(ctx, ch, kip(ctx, load[0]), kip(ctx, load[1]), kip(ctx, load[2]));
  io::write(ctx.run.units, ch, mhead, un.UFORCEK3, un.UDASH, un.ULEN2, un.UFORCEK3, un.UDASH, un.ULEN2, un.UFORCEK3,
            un.UDASH, un.ULEN2);
  three_values(ctx, ch, kip(ctx, load[3]), kip(ctx, load[4]), kip(ctx, load[5]));
  io::write(ctx.run.units, ch, disp);
  io::write(ctx.run.units, ch, dhead, un.ULEN2, un.ULEN2, un.ULEN2);
  three_values(ctx, ch, u[0], u[1], u[2]);
  io::write(ctx.run.units, ch, rhead, un.URAD, un.URAD, un.URAD);
  three_values(ctx, ch, u[3], u[4], u[5]);
}

// 6. The summary scratch: one line of six values for the load and one for the
// displacement (7 blanks, 15 columns with 5 significant digits).
void summary_scratch(RunContext& ctx, CapVecIn load, CapVecIn u) {
  static const io::Format title("(/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format lhead(
      "(8X,3X,'LOAD X,',A3,2X,3X,'LOAD Y,',A3,2X,3X,'LOAD Z,',A3,2X,1X,' MOM X,',A3,A1,A2,1X,1X,' MOM Y,',A3,A1,"
      "A2,1X,1X,' MOM Z,',A3,A1,A2)");
  static const io::Format disp("(/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  static const io::Format dhead(
      "(8X,4X,'DISP X,',A2,2X,4X,'DISP Y,',A2,2X,4X,'DISP Z,',A2,2X,3X,' ROT X,',A3,2X,3X,' ROT Y,',A3,2X,3X,"
      "' ROT Z,',A3)");
  const auto& un = ctx.tables.unitnames;
  const int ch = kSummaryScr;
  io::write(ctx.run.units, ch, title);
  io::write(ctx.run.units, ch, lhead, un.UFORCEK3, un.UFORCEK3, un.UFORCEK3, un.UFORCEK3, un.UDASH, un.ULEN2,
            un.UFORCEK3, un.UDASH, un.ULEN2, un.UFORCEK3, un.UDASH, un.ULEN2);
  PRTBLANK(ctx, ch, 7);
  for (std::size_t k = 0; k < 6; ++k) PRTREAL(ctx, ch, 15, 5, kip(ctx, load[k]));
  PRTEOL(ctx, ch);
  io::write(ctx.run.units, ch, disp);
  io::write(ctx.run.units, ch, dhead, un.ULEN2, un.ULEN2, un.ULEN2, un.URAD, un.URAD, un.URAD);
  PRTBLANK(ctx, ch, 7);
  for (std::size_t k = 0; k < 6; ++k) PRTREAL(ctx, ch, 15, 5, u[k]);
  PRTEOL(ctx, ch);
}

// 11. The passive resistance on an embedded cap, from the values the embedded-cap term of
// the last iteration saved (of the last converged step when the loop ended on the smallest
// step, so that they belong to the level reached).
void passive_block(RunContext& ctx, const CapLoopState& st, int printopt) {
  static const io::Format title("(/,/,5X,'* PASSIVE RESISTANCE IN PILE CAP *')");
  static const io::Format head(
      "(/,5X,8X,'HOR. LOAD Y,',A3,4X,'HOR. LOAD Z,',A3,6X,'POSITION,',A3,6X,'EQ. DIAM,',A3)");
  static const io::Format tables("('* PASSIVE RESISTANCE IN PILE CAP *')");
  const CapReported& rep = st.rep.reported(st);
  const std::array<double, 6>& Fc = rep.Fc;
  const double pos = rep.passive_pos;
  const double hy = std::fabs(Fc[1]), hz = std::fabs(Fc[2]);
  if (printopt >= 0) {
    const auto& un = ctx.tables.unitnames;
    for (int ch : {kResults, kSummary}) {
      io::write(ctx.run.units, ch, title);
      io::write(ctx.run.units, ch, head, un.UFORCEK3, un.UFORCEK3, un.ULARGE3, un.ULARGE3);
      PRTBLANK(ctx, ch, 5);
      PRTREAL(ctx, ch, 19, 5, kip(ctx, hy));
      PRTREAL(ctx, ch, 19, 5, kip(ctx, hz));
      PRTREAL(ctx, ch, 19, 5, div12(ctx, pos));
      PRTREAL(ctx, ch, 19, 5, div12(ctx, ctx.input.caprec.capeqdiam));
      PRTEOL(ctx, ch);
    }
  }
  io::write(ctx.run.units, kTables, tables);
  PRTREAL(ctx, kTables, 18, 8, hy);
  PRTBLANK(ctx, kTables, 5);
  PRTREAL(ctx, kTables, 18, 8, hz);
  PRTBLANK(ctx, kTables, 5);
  PRTREAL(ctx, kTables, 18, 8, pos);
  PRTEOL(ctx, kTables);
}

// 12. The result pass: every pile stores its node results and pile-head values at the
// final cap displacement (write mode 1), with PILESCRATCH open and emptied meanwhile.
// False when the pass cannot run or a pile fails in it (status set).
bool result_pass(RunContext& ctx, const CapLoopState& st, int& status) {
  if (run::open_file(ctx, fch::PILESCRATCH, frec::PILESCRATCH, io::Access::Write) != 0) {
    file_error(ctx, "PILE SCRATCH FILE", "OPENED", frec::PILESCRATCH, status);
    return false;
  }
  std::array<double, 6> force{};
  FVEC(ctx, force, st.u, status);
  ctx.run.units.close(fch::PILESCRATCH);
  return status == 0;
}

void ordinary_ending(RunContext& ctx, CapLoopState& st, int& status, CapVec load, CapVecIn ptload, CapVec ptdisp,
                     Coord3In ptcoord, CapFlagsIn dofflags) {
  static const io::Format scr_title("(/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  static const io::Format title("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  static const io::Format iters("(/,/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4)");
  static const io::Format iters_rt("(/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4,/)");
  static const io::Format tablem("(/,/,/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
  static const io::Format tablem_scr("(/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");

  // 1.
  reduction_factors(ctx, false);

  // 2. The load (and the point values) at the level reached.
  const double start = st.START;
  for (std::size_t k = 0; k < 6; ++k) load[k] = st.L0[k] * start;
  if (st.ptmode != 0) {
    for (std::size_t k = 0; k < 6; ++k) {
      st.PT[k] = ptload[k] * start;
      ptdisp[k] = st.D0[k] * start;
    }
  }

  // 3.
  io::write(ctx.run.units, kSummaryScr, scr_title);
  io::write(ctx.run.units, kResults, title);

  // 4. Point of definition: the equivalent load at the origin is the negated group force
  // of the last solve, with the given point forces put in place. When the loop ended on the
  // smallest step the last solve belongs to the level that failed: the table takes that of
  // the level reached, to which the displacement and the point values belong.
  if (st.ptmode != 0) {
    const std::array<double, 12>& f12 = st.rep.reported(st).f12;
    VECNEG6(std::span<const double, 6>(f12.data(), 6), load);
    std::array<double, 6> D{}, G{};
    std::array<char, 6> M1{}, M2{};
    int found = 0;
    PNTTOORIG(st.u, load, ptcoord, D, G, st.PT, dofflags, found);
    DOFFLAGS(ctx, dofflags, M1, M2);
    if (found == 1) {
      point_section(ctx, kResults, true, ptcoord, G, D, M1, M2);
      point_section(ctx, kSummary, false, ptcoord, G, D, M1, M2);
    }
  }

  // 5.
  origin_blocks(ctx, kResults, load, st.u);
  io::write(ctx.run.units, kResults, iters, st.i);
  io::write(ctx.run.units, kRuntime, iters_rt, st.i);
  ctx.run.units.flush(kRuntime);

  // 6 to 8.
  summary_scratch(ctx, load, st.u);
  // The deflection reached in the controlled degree of freedom, only while the target
  // control runs: an ordinary run leaves the target record as an earlier case left it.
  auto& th = ctx.state.targethist;
  if (th.THACTIVE == 1 && th.THDOF >= 1 && th.THDOF <= 6)
    th.THACHIEVED = st.u[static_cast<std::size_t>(th.THDOF - 1)];
  io::write(ctx.run.units, kSummary, title);
  origin_blocks(ctx, kSummary, load, st.u);
  report::cap_table_rows(ctx, load, st.u);  // 8. as computed, no conversion

  // 9.
  double P[6], U[6];
  for (std::size_t k = 0; k < 6; ++k) {
    P[k] = load[k];
    U[k] = st.u[k];
  }
  CAPENVUPD(ctx, P, U);

  // 10.
  level_status(ctx, start - 1.0 < -ctx.run.numconst.tol14, start);
  range_warning(ctx, st.u);

  // 11.
  ctx.state.pilecall.storemode = 1;
  const int printopt = ctx.state.capctl.PRINTOPT;
  const int passmode = ctx.input.cappassin.springs;
  if (ctx.run.anlctl.embedded_cap_ctl() > 0 && (passmode == 0 || passmode == 1)) passive_block(ctx, st, printopt);
  if (printopt > 0) {
    io::write(ctx.run.units, kResults, tablem);
    io::write(ctx.run.units, kSummary, tablem);
    io::write(ctx.run.units, kSummaryScr, tablem_scr);
  }

  // 12.
  if (!result_pass(ctx, st, status)) return;

  // 13. The pile tables (TABLE M onwards) of the report writer.
  ctx.state.reportwords.PRINTOPT = printopt;
  ctx.state.reportwords.PRINTSTEP = ctx.state.capctl.PRINTSTEP;
  ctx.state.reportwords.status = 0;
  report::ENVEWR(ctx, 0, 0);
  if (ctx.state.reportwords.status != 0) {
    status = ctx.state.reportwords.status;
    return;
  }

  // 14.
  ctx.state.casecount.envcount += 1;
}

}  // namespace

void cap_file_error(RunContext& ctx, const std::string& what, int& status) {
  ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_FILE_ERROR);
  ctx.run.units.write_line(kRuntime, "     " + what);
  ctx.run.units.flush(kRuntime);
  status = kStatusFileError;
}

void reduction_factors(RunContext& ctx, bool planar) {
  static const io::Format predefined(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE',1X,'GROUPS, COMBINED Y AND Z DIRECTIONS',/,7X,'USING A "
      "PREDEFINED MOVEMENT',7X,'                                 ',/,7X,'     GROUP NO     P-FACTOR     Y-FACTOR  "
      "      ',/)");
  static const io::Format movement(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE',1X,'GROUPS, COMBINED Y AND Z DIRECTIONS',/,7X,'ESTIMATED "
      "USING MOVEMENT IN',1X,'THE DIRECTION OF PILE CAP DISPLACEMENTS',/,7X,'                                 ',/,7X,"
      "'     GROUP NO     P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format predefined2d(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE',1X,'GROUPS',/,7X,'USING A PREDEFINED MOVEMENT',7X,'        "
      "                         ',/,7X,'     GROUP NO     P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format movement2d(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE',1X,'GROUPS',/,7X,'ESTIMATED USING MOVEMENT IN',1X,'THE "
      "DIRECTION OF PILE CAP DISPLACEMENTS',/,7X,'                                 ',/,7X,'     GROUP NO     "
      "P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format tables("(7X,'*REDUCTION FACTORS FOR CLOSELY-SPACED PILE*')");
  const int opt = ctx.run.numconst.grpopt;
  if (opt <= 0) return;
  const bool given = opt == 3 || opt == 4;
  const io::Format& heading = planar ? (given ? predefined2d : movement2d) : (given ? predefined : movement);
  io::write(ctx.run.units, kResults, heading);
  io::write(ctx.run.units, kSummary, heading);
  io::write(ctx.run.units, kTables, tables);
  const auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  for (int p = 1; p <= n; ++p) {
    for (int ch : {kResults, kSummary}) {
      PRTBLANK(ctx, ch, 12);
      PRTINT(ctx, ch, 5, p);
      PRTBLANK(ctx, ch, 5);
      PRTREAL(ctx, ch, 12, 4, A.PFACTP1(p));
      PRTBLANK(ctx, ch, 1);
      PRTREAL(ctx, ch, 12, 4, A.PFACTY1(p));
      PRTEOL(ctx, ch);
    }
    PRTINT(ctx, kTables, 10, p);
    PRTBLANK(ctx, kTables, 4);
    PRTREAL(ctx, kTables, 18, 8, A.PFACTP1(p));
    PRTBLANK(ctx, kTables, 4);
    PRTREAL(ctx, kTables, 18, 8, A.PFACTY1(p));
    PRTEOL(ctx, kTables);
  }
}

void level_status(RunContext& ctx, bool partial, double start) {
  static const io::Format warning(
      "(/,5X,'** WARNING **  ','  TRELK COULD NOT GET SOLUTION FOR 100% OF THE LOAD',/,5X,'               ','  "
      "RESULTS ARE FOR ',F8.2,'% OF THE TOTAL LOAD',/)");
  static const io::Format line1("('    1 ANALYSIS COMPLETED')");
  static const io::Format line2("('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')");
  if (!partial) {
    io::write(ctx.run.units, kStatus, line1);
    return;
  }
  const double pct = 100.0 * start;
  for (int ch : {kRuntime, kResults, kSummary}) io::write(ctx.run.units, ch, warning, pct);
  ctx.run.units.flush(kRuntime);
  io::write(ctx.run.units, kStatus, line2, pct);
  NODESCALE(ctx, start);
  NODESCALE2(ctx, start);
  // The soil-movement profile in use follows: the iterations left it at the level of the
  // last step attempted.
  scale_soil_profile(ctx, start);
}

void range_warning(RunContext& ctx, std::span<const double> u) {
  const std::size_t nt = u.size() == 6 ? 3 : 2;
  double t2 = 0.0, r2 = 0.0;
  for (std::size_t k = 0; k < u.size(); ++k) (k < nt ? t2 : r2) += u[k] * u[k];
  range_warning(ctx, std::sqrt(t2), std::sqrt(r2));
}

bool pile_failures(RunContext& ctx, int& status) {
  PointLines none;
  return piles_may_fail(ctx, status, none);
}

void range_warning(RunContext& ctx, double t, double r) {
  static const io::Format warning(
      "(/,5X,'** WARNING **  ','" TRELK_TEXT_BEYOND_RANGE "',/,5X,'               ','  CAP TRANSLATION ',E13.5,"
      "', LONGEST PILE ',E13.5,/,5X,'               ','  CAP ROTATION    ',E13.5,', BOUND (RAD)  ',E13.5,/)");
  const auto& A = ctx.run.arrays;
  const auto& types = ctx.tables.piletypes;
  double longest = 0.0;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    const int ty = A.PILEPROP(p);
    if (ty >= types.PTLENGTH.lower() && ty <= types.PTLENGTH.upper()) longest = std::max(longest, types.PTLENGTH(ty));
  }
  // Unknown lengths (no pile type) bound nothing.
  const bool moved = longest > 0.0 && t > longest;
  if (!moved && !(r > kRangeRotation)) return;
  for (int ch : {kRuntime, kResults, kSummary}) io::write(ctx.run.units, ch, warning, t, longest, r, kRangeRotation);
  ctx.run.units.flush(kRuntime);
}

void capsolve_ending(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> loadout,
                     std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
                     std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags) {
  // 1. The progress record after the loop.
  loop_progress(ctx, kind, st.step);

  // The group factors of the displacement reported, in place of those of the last update
  // of the iteration (of the iterate before the last, or of a failed attempt above the
  // level reached): the printed factors and the result pass are those of the state the
  // analysis reports, which the pile-head forces then carry in balance. The full load
  // stands for the load of the level: only the direction of its FY and FZ is read.
  if (ctx.run.numconst.grpopt > 0) PMULTDIR(ctx, st.u, st.L0);

  PointLines point_lines;
  if (piles_may_fail(ctx, status, point_lines)) {
    // 3. The choice of the ending.
    const auto& th = ctx.state.targethist;
    if (st.SSTOP == kStepsSmallest && st.step == 1) {
      if (ctx.state.stepctl.ESTMODE == 2) {
        // the failure ending of a flexibility run, with its point records
        estimation_ending(ctx, st, load, status);
      } else {
        failure_ending(ctx, st.words, last_tried(st));
      }
    } else if (ctx.state.stepctl.ESTMODE == 2) {
      estimation_ending(ctx, st, load, status);
    } else if (ctx.state.pilecase.levelpts > 0) {
      capsolve_pushover_ending(ctx, st, kind, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags, {},
                               point_lines);
    } else if (th.THACTIVE == 1 && th.THSTATE > 0 && no_step_converged(st)) {
      // A target run without any converged level (a first step above the whole load).
      failure_ending(ctx, st.words, last_tried(st));
    } else if (th.THACTIVE == 1 && th.THSTATE > 0 && !partial_level(ctx, st)) {
      target_ending(ctx, st, status, load, loadout, dispout);
    } else if (th.THACTIVE == 1 && th.THSTATE > 0 && target_short(ctx, st.u, st.START, last_tried(st))) {
      // A run of the target control that stopped short of its load while further runs
      // are allowed: a run of the point at the level it reached, which the next run
      // follows. The load handed back is that of the level reached.
      for (std::size_t k = 0; k < 6; ++k) {
        loadout[k] = st.L0[k] * st.START;
        dispout[k] = st.u[k];
      }
    } else {
      if (th.THACTIVE == 1) {
        // The last allowed run of the target control (or the run its point ends on) that
        // ended at part of its load has failed: it is reported at the level reached and
        // its point is marked failed. The load handed
        // back is that of the level reached, which the displacement belongs to.
        const bool partial = partial_level(ctx, st);
        for (std::size_t k = 0; k < 6; ++k) {
          loadout[k] = partial ? st.L0[k] * st.START : load[k];
          dispout[k] = st.u[k];
        }
        if (partial) ctx.state.targethist.THSTATE = -1;
      }
      ordinary_ending(ctx, st, status, load, ptload, ptdisp, ptcoord, dofflags);
    }
  }

  // 9. Common exit.
  ctx.state.pilecall.storemode = 0;
}

}  // namespace trelk::analysis
