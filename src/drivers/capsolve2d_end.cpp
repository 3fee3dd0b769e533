#include "drivers/capsolve2d_end.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/fvec2d.hpp"
#include "analysis/nodescale.hpp"
#include "analysis/pmultdir.hpp"
#include "analysis/targetcheck.hpp"
#include "capstiff/eqstiff.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "drivers/capenv.hpp"
#include "drivers/capsolve_end.hpp"
#include "drivers/estimation.hpp"
#include "drivers/pushover.hpp"
#include "io/format.hpp"
#include "kernels/matkernels.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"
#include "report/planar/envewr2d.hpp"
#include "report/shared/piletask.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;
namespace frec = model::frec;
using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;
using V3 = std::array<double, 3>;

// SOLVSTAT after the load steps when piles may fail in bearing or pull-out.
constexpr int kSolvPilesMayFail = 3;

// The copied pile warnings are read and written as records of 256 characters.
constexpr std::size_t kWarnRecord = 256;

// ---- Files of the ending ---------------------------------------------------------------

void file_error(RunContext& ctx, const std::string& what, int record, int& status) {
  // An opening refused says what stood under the name and whose it was.
  const std::string path = run::file_path(ctx, record);
  const bool opened = what.ends_with("CANNOT BE OPENED");
  cap_file_error(ctx, what + ": " + path + (opened ? run::refusal_of(ctx, path) : std::string()), status);
}

// ---- The kinds of run -------------------------------------------------------------------

bool estimation_run(const RunContext& ctx) { return ctx.state.stepctl.ESTMODE == 2; }
bool pushover_level(const RunContext& ctx) { return ctx.state.pilecase.levelpts > 0; }
bool target_run_to_check(const RunContext& ctx) {
  return ctx.state.targethist.THACTIVE == 1 && ctx.state.targethist.THSTATE > 0;
}

// ---- The piles that may fail -------------------------------------------------------------

// The warnings of the bearing and the pull-out counts of the last main evaluation. A
// pushover point keeps the results-report lines in `point_lines` for its ending to write
// under the point's heading.
void failing_pile_warnings(RunContext& ctx, PointLines& point_lines) {
  static const io::Format kBearingLong(
      "(/,5X,'** WARNING **  ','SOME PILES, MAY FAIL IN BEARING!',/,5X,15X,'AXIAL DISPLACEMENT ESTIMATED IS LARGER "
      "THAN',/,5X,15X,'MAXIMUM DISPLACEMENT DEFINED',' IN LOAD-SETTLEMENT CURVE')");
  static const io::Format kBearingShort("(/,5X,'** WARNING **  ','SOME PILES, MAY FAIL IN BEARING!')");
  static const io::Format kPullLong(
      "(/,5X,'** WARNING **  ','SOME PILES, MAY FAIL IN PULL OUT!',/,5X,15X,'AXIAL DISPLACEMENT ESTIMATED IS SMALLER "
      "THAN',/,5X,15X,'MINIMUM DISPLACEMENT DEFINED',' IN LOAD-SETTLEMENT CURVE')");
  static const io::Format kPullShort("(/,5X,'** WARNING **  ','SOME PILES, MAY FAIL IN PULL OUT!')");
  const bool to_point = pushover_level(ctx);
  if (ctx.state.pilestatus.failcount(1) > 0) {
    if (to_point) {
      keep_point_lines(point_lines, io::format_to_string(kBearingLong));
    } else {
      io::write(ctx.run.units, fch::RESULTSFILE, kBearingLong);
    }
    io::write(ctx.run.units, fch::RUNTIMEFILE, kBearingShort);
    ctx.state.pilestatus.solvstat = kSolvPilesMayFail;
  }
  if (ctx.state.pilestatus.failcount(2) > 0) {
    if (to_point) {
      keep_point_lines(point_lines, io::format_to_string(kPullLong));
    } else {
      io::write(ctx.run.units, fch::RESULTSFILE, kPullLong);
    }
    io::write(ctx.run.units, fch::RUNTIMEFILE, kPullShort);
    ctx.state.pilestatus.solvstat = kSolvPilesMayFail;
  }
}

// The pile warnings of the last main evaluation, three lines per counted bearing and then
// pull-out warning, copied from the warning scratch file to the results and the runtime
// file (a pushover point keeps the results-report lines in `point_lines`). A file that
// cannot be opened, or that ends or fails before the counted lines are read, ends the run
// as a file error. False when the status word was set.
bool copy_pile_warnings(RunContext& ctx, int& status, PointLines& point_lines) {
  static const io::Format kLine("(A256)");
  if (ctx.state.pilestatus.solvstat != kSolvPilesMayFail) return true;
  if (run::open_file(ctx, fch::WARNSCRATCH, frec::WARNSCRATCH, io::Access::ReadOwn) != 0) {
    file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE OPENED", frec::WARNSCRATCH, status);
    return false;
  }
  const int lines = 3 * (std::max(ctx.state.pilestatus.failcount(1), 0) + std::max(ctx.state.pilestatus.failcount(2), 0));
  std::string line;
  for (int k = 1; k <= lines; ++k) {
    if (!ctx.run.units.read_line(fch::WARNSCRATCH, line)) {
      ctx.run.units.close(fch::WARNSCRATCH);
      file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE READ BACK", frec::WARNSCRATCH, status);
      return false;
    }
    // A record of 256 characters: a longer line is cut, a shorter one filled with blanks.
    line.resize(kWarnRecord, ' ');
    if (pushover_level(ctx)) {
      keep_point_lines(point_lines, io::format_to_string(kLine, line));
    } else {
      io::write(ctx.run.units, fch::RESULTSFILE, kLine, line);
    }
    io::write(ctx.run.units, fch::RUNTIMEFILE, kLine, line);
  }
  ctx.run.units.close(fch::WARNSCRATCH);
  // The run goes on: a run of the target-deflection control keeps its state (only a
  // failed run marks the point failed).
  return true;
}

// ---- No converged step ------------------------------------------------------------------

void no_converged_step(RunContext& ctx, int& status, const ReportMark& words, double tried) {
  static const io::Format kNoConvergence("('    3 NO CONVERGENCE ON PILE CAP')");
  // A run of the target control with runs after it: the group does not carry the load of
  // the last step tried, and the next run follows.
  if (!estimation_run(ctx) && !pushover_level(ctx) && target_none_carried(ctx, tried)) return;
  if (estimation_run(ctx)) estimation_failure_records(ctx, 3, status);
  io::write(ctx.run.units, fch::STATUSFILE, kNoConvergence);
  if (pushover_level(ctx)) {
    pushover_failure_lines(ctx, words);
    return;
  }
  if (ctx.state.targethist.THACTIVE == 1) ctx.state.targethist.THSTATE = -1;
}

// ---- The target ending ------------------------------------------------------------------

// A run of a stiffness-level point under the target-deflection control that converged at
// the full load: the check of the deflection reached against the target, and for an
// accepted run the equivalent stiffness: the matrix at the origin and the equivalent pile
// springs of a pass at the final displacement, on EQSTIFFFILE (opened and headed by the
// load-case run). WRITEMODE is 0 on return.
void target_ending(RunContext& ctx, const CapLoopState2D& st, int& status, std::span<double, 3> loadout,
                   std::span<double, 3> dispout) {
  ctx.state.pilecall.storemode = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    loadout[k] = st.FA[k];
    dispout[k] = st.U[k];
  }
  if (!target_accepted(ctx, st.U)) return;

  // The stiffness output: the last tangent, then the equivalent springs of every pile row
  // from a pass at the final displacement.
  write_eq_matrix(ctx, st.K, 3);
  ctx.state.pilecall.storemode = 2;
  if (run::open_file(ctx, fch::PILESCRATCH, frec::PILESCRATCH, io::Access::Write) != 0) {
    file_error(ctx, "THE PILE SCRATCH FILE CANNOT BE OPENED", frec::PILESCRATCH, status);
    ctx.state.pilecall.storemode = 0;
    return;
  }
  V3 G{};
  FVEC2D(ctx, G, st.U, status);
  ctx.run.units.close(fch::PILESCRATCH);
  if (status != 0) {
    ctx.state.pilecall.storemode = 0;
    return;
  }
  ctx.state.reportwords.PRINTOPT = ctx.state.capctl.PRINTOPT;
  ctx.state.reportwords.PRINTSTEP = ctx.state.capctl.PRINTSTEP;
  capstiff::EQSTIFFOUT2D(ctx);
  ctx.state.pilecall.storemode = 0;
  if (ctx.run.units.write_failed(fch::EQSTIFFFILE)) {
    file_error(ctx, "THE EQUIVALENT STIFFNESS FILE CANNOT BE WRITTEN", frec::EQSTIFFFILE, status);
    return;
  }
  target_status_line(ctx);
  range_warning(ctx, st.U);
}

// ---- Rows of the cap tables -------------------------------------------------------------

// 10 blanks and three values in width 18 with 5 significant digits.
void row18(RunContext& ctx, int ch, const V3& v) {
  PRTBLANK(ctx, ch, 10);
  for (double x : v) PRTREAL(ctx, ch, 18, 5, x);
  PRTEOL(ctx, ch);
}

// 7 blanks and three values in width 15 with 5 significant digits.
void row15(RunContext& ctx, int ch, const V3& v) {
  PRTBLANK(ctx, ch, 7);
  for (double x : v) PRTREAL(ctx, ch, 15, 5, x);
  PRTEOL(ctx, ch);
}

// A load vector as printed: forces and moment through the kip switch.
V3 printed_load(const RunContext& ctx, const V3& F) {
  return {run::KIPFROMLB(ctx, F[0]), run::KIPFROMLB(ctx, F[1]), run::KIPFROMLB(ctx, F[2])};
}

// The tables of the point of definition: its coordinates, the loads and the displacements
// there, each unit followed by the marker of the quantity the case gives.
void point_tables(RunContext& ctx, int ch, std::span<const double, 2> point, const V3& fp, const V3& up,
                  const std::array<char, 3>& m, const std::array<char, 3>& n) {
  static const io::Format kTitle("(/,/,5X,'* POINT OF DEFINITION',' DISPLACEMENT/LOADS *')");
  static const io::Format kCoord("(/,/,10X,'  COORD. X ,',A2,6X,'   COORD. Y ,',A2)");
  static const io::Format kLoadTitle("(/,/,5X,'* CONCENTRATED LOAD',' AT SPECIFIED POINT *')");
  static const io::Format kLoadHead(
      "(/,13X,'VERT. LOAD,',A4,A1,3X,'HORI. LOAD,',A4,A1,3X,'MOMENT,',A3,A1,A2,A1)");
  static const io::Format kDispTitle(
      "(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT SPECIFIED POINT *')");
  static const io::Format kDispHead("(/,16X,'VERTICAL,',A2,A1,5X,'HORIZONTAL,',A2,A1,4X,'ROTATION,',A3,A1)");
  const auto& u = ctx.tables.unitnames;
  auto mark = [](const std::array<char, 3>& v, int k) { return std::string_view(&v[static_cast<std::size_t>(k)], 1); };

  io::write(ctx.run.units, ch, kTitle);
  io::write(ctx.run.units, ch, kCoord, u.ULARGE2, u.ULARGE2);
  PRTBLANK(ctx, ch, 5);
  PRTREAL(ctx, ch, 19, 5, run::CNVDIV12(ctx, point[0]));
  PRTREAL(ctx, ch, 19, 5, run::CNVDIV12(ctx, point[1]));
  PRTEOL(ctx, ch);

  io::write(ctx.run.units, ch, kLoadTitle);
  io::write(ctx.run.units, ch, kLoadHead, u.UFORCEK4, mark(m, 0), u.UFORCEK4, mark(m, 1), u.UFORCEK3, u.UDASH, u.ULEN2,
            mark(m, 2));
  row18(ctx, ch, printed_load(ctx, fp));

  io::write(ctx.run.units, ch, kDispTitle);
  io::write(ctx.run.units, ch, kDispHead, u.ULEN2, mark(n, 0), u.ULEN2, mark(n, 1), u.URAD, mark(n, 2));
  row18(ctx, ch, up);
}

// The load and the displacement at the origin (results and summary files).
void origin_tables(RunContext& ctx, int ch, const V3& FA, const V3& U) {
  static const io::Format kLoadTitle("(/,/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format kLoadHead("(/,13X,'VERT. LOAD,',A4,4X,'HORI. LOAD,',A4,4X,'MOMENT,',A3,A1,A2)");
  static const io::Format kDispTitle("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  static const io::Format kDispHead("(/,16X,'VERTICAL,',A2,6X,'HORIZONTAL,',A2,5X,'ROTATION,',A3)");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, ch, kLoadTitle);
  io::write(ctx.run.units, ch, kLoadHead, u.UFORCEK4, u.UFORCEK4, u.UFORCEK3, u.UDASH, u.ULEN2);
  row18(ctx, ch, printed_load(ctx, FA));
  io::write(ctx.run.units, ch, kDispTitle);
  io::write(ctx.run.units, ch, kDispHead, u.ULEN2, u.ULEN2, u.URAD);
  row18(ctx, ch, U);
}

// The passive resistance of an embedded cap at the last main evaluation, or, when the loop
// ended on the smallest step, at the last main evaluation of the level reached (the later
// ones belong to a level that failed). Without any iteration no evaluation was made: no
// force, at the position that the cap term gives when it finds none.
void passive_resistance(RunContext& ctx, const CapLoopState2D& st, int printopt) {
  static const io::Format kTitle("(/,/,5X,'* PASSIVE RESISTANCE IN PILE CAP *')");
  static const io::Format kHead("(/,5X,9X,'HORI. LOAD,',A3,6X,'POSITION,',A3,6X,'EQ. DIAM,',A3)");
  static const io::Format kTables("('* PASSIVE RESISTANCE IN PILE CAP *')");
  const int mode = ctx.input.cappassin.springs;
  if (ctx.run.anlctl.embedded_cap_ctl() < 1 || mode > 1) return;
  const int n = ctx.run.numconst.npiles;
  const CapReported2D& rep = st.rep.reported(st);
  double H = rep.HP, pos = rep.HPPOS;
  if (st.ITER == 0) {
    H = 0.0;
    pos = n >= 1 ? (mode == 0 ? ctx.run.arrays.PILEHEADX(n) : ctx.run.arrays.PILEX(n)) : 0.0;
  }
  if (printopt >= 0) {
    const auto& u = ctx.tables.unitnames;
    for (int ch : {fch::RESULTSFILE, fch::SUMMARYFILE}) {
      io::write(ctx.run.units, ch, kTitle);
      io::write(ctx.run.units, ch, kHead, u.UFORCEK3, u.ULARGE2, u.ULARGE2);
      PRTBLANK(ctx, ch, 10);
      PRTREAL(ctx, ch, 18, 5, run::KIPFROMLB(ctx, H));
      PRTREAL(ctx, ch, 18, 5, run::CNVDIV12(ctx, pos));
      PRTREAL(ctx, ch, 18, 5, run::CNVDIV12(ctx, ctx.tables.capanl.capwid));
      PRTEOL(ctx, ch);
    }
  }
  io::write(ctx.run.units, fch::RESULTTABLES, kTables);
  PRTREAL(ctx, fch::RESULTTABLES, 18, 8, H);
  PRTBLANK(ctx, fch::RESULTTABLES, 5);
  PRTREAL(ctx, fch::RESULTTABLES, 18, 8, pos);
  PRTEOL(ctx, fch::RESULTTABLES);
}

// ---- The ordinary results -------------------------------------------------------------

void ordinary_results(RunContext& ctx, CapLoopState2D& st, int& status, std::span<const double, 3> load,
                      std::span<const double, 3> ptload, std::span<double, 3> ptdisp,
                      std::span<const double, 2> ptcoord, std::span<const int, 3> dofflags) {
  static const io::Format kTableL("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  static const io::Format kIterations("(/,/,10X,'NUMBER OF ITERATIONS = ',I3)");
  static const io::Format kGlobalIterations("(/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4,/)");
  static const io::Format kScrLoadTitle("(/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format kScrLoadHead("(8X,3X,'LOAD X,',A3,2X,3X,'LOAD Y,',A3,2X,1X,' MOM Z,',A3,A1,A2)");
  static const io::Format kScrDispTitle("(/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  static const io::Format kScrDispHead("(8X,4X,'DISP X,',A2,2X,4X,'DISP Y,',A2,2X,3X,' ROT Z,',A3)");
  static const io::Format kTableM("(/,/,/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");

  const double START = st.START;
  const auto& u = ctx.tables.unitnames;

  // 1. The group reduction factors.
  reduction_factors(ctx, true);

  // 2. The results at the level reached.
  V3 FA{};
  V3 PT{};
  for (std::size_t k = 0; k < 3; ++k) FA[k] = START * load[k];
  if (st.CONSTR == 1) {
    for (std::size_t k = 0; k < 3; ++k) {
      PT[k] = START * ptload[k];
      ptdisp[k] = START * st.D0[k];
    }
  }

  // 3. The cap table.
  io::write(ctx.run.units, fch::RESULTSFILE, kTableL);

  // 4. A constrained run reports the resisting force of its last solved iteration at the
  // origin, the given point loads in place of its forces where the case gives them. A run
  // that solved no iteration (a first step above the whole load) has none: it reports
  // the load of the level reached, which is then zero. When the loop ended on the
  // smallest step its last solve belongs to a level that failed: the force is that of the
  // last converged step, the level START to which U belongs.
  const V3 U = st.U;
  if (st.CONSTR == 1) {
    const CapReported2D& rep = st.rep.reported(st);
    if (rep.W6SET == 1) VECCOPY3(std::span<const double, 3>(rep.W6.data(), 3), FA);
    V3 up{}, fp{};
    int moved = 0;
    PNTTOORIG2D(U, FA, ptcoord, up, fp, PT, dofflags, moved);
    std::array<char, 3> m{}, n{};
    DOFFLAGS2D(ctx, dofflags, m, n);
    if (moved == 1) {
      point_tables(ctx, fch::RESULTSFILE, ptcoord, fp, up, m, n);
      point_tables(ctx, fch::SUMMARYFILE, ptcoord, fp, up, m, n);
    }
  }

  // 5, 6. The load and the displacement at the origin, and the iteration count.
  origin_tables(ctx, fch::RESULTSFILE, FA, U);
  io::write(ctx.run.units, fch::RESULTSFILE, kIterations, st.ITER);
  io::write(ctx.run.units, fch::RUNTIMEFILE, kGlobalIterations, st.ITER);
  ctx.run.units.flush(fch::RESULTSFILE);
  ctx.run.units.flush(fch::RUNTIMEFILE);

  // 7. The summary scratch file.
  io::write(ctx.run.units, fch::SUMMARYSCR, kScrLoadTitle);
  io::write(ctx.run.units, fch::SUMMARYSCR, kScrLoadHead, u.UFORCEK3, u.UFORCEK3, u.UFORCEK3, u.UDASH, u.ULEN2);
  row15(ctx, fch::SUMMARYSCR, printed_load(ctx, FA));
  io::write(ctx.run.units, fch::SUMMARYSCR, kScrDispTitle);
  io::write(ctx.run.units, fch::SUMMARYSCR, kScrDispHead, u.ULEN2, u.ULEN2, u.URAD);
  row15(ctx, fch::SUMMARYSCR, U);

  // 8. The deflection reached in the controlled degree of freedom, only while the target
  // control runs and only for one of the three cap components: an ordinary run leaves the
  // target record as it is, whatever an earlier case left in it.
  auto& th = ctx.state.targethist;
  if (th.THACTIVE == 1 && th.THDOF >= 1 && th.THDOF <= 3) th.THACHIEVED = U[static_cast<std::size_t>(th.THDOF - 1)];

  // 9, 10. The summary file and the result tables.
  io::write(ctx.run.units, fch::SUMMARYFILE, kTableL);
  origin_tables(ctx, fch::SUMMARYFILE, FA, U);
  report::cap_table_rows(ctx, FA, U);

  // 11. The cap envelope.
  const double L3[3] = {FA[0], FA[1], FA[2]};
  const double D3[3] = {U[0], U[1], U[2]};
  CAPENVUPD2D(ctx, L3, D3);

  // 12. The status line at the level reached.
  level_status(ctx, !(START >= 1.0 - ctx.run.numconst.tol14), START);
  range_warning(ctx, U);

  // 13, 14, 15. The result mode, the passive resistance and the pile table heading.
  ctx.state.pilecall.storemode = 1;
  const int printopt = ctx.state.capctl.PRINTOPT;
  passive_resistance(ctx, st, printopt);
  if (printopt > 0) {
    io::write(ctx.run.units, fch::RESULTSFILE, kTableM);
    io::write(ctx.run.units, fch::SUMMARYFILE, kTableM);
  }

  // 16. The result pass: every pile row stores its results at U; then the pile tables.
  if (run::open_file(ctx, fch::PILESCRATCH, frec::PILESCRATCH, io::Access::Write) != 0) {
    file_error(ctx, "THE PILE SCRATCH FILE CANNOT BE OPENED", frec::PILESCRATCH, status);
    return;
  }
  V3 G{};
  FVEC2D(ctx, G, U, status);
  ctx.run.units.close(fch::PILESCRATCH);
  if (status != 0) return;

  ctx.state.reportwords.PRINTOPT = printopt;
  ctx.state.reportwords.PRINTSTEP = ctx.state.capctl.PRINTSTEP;
  ctx.state.reportwords.status = 0;
  report::ENVEWR2D(ctx, 0, 0);
  if (ctx.state.reportwords.status != 0) {
    status = ctx.state.reportwords.status;
    return;
  }
  if (ctx.state.stepctl.ESTMODE == 0) ++ctx.state.casecount.envcount;
}

}  // namespace

void capsolve2d_ending(RunContext& ctx, CapLoopState2D& st, int kind, int& status,
                       std::span<double, 3> loadout, std::span<double, 3> dispout,
                       std::span<double, 3> load, std::span<double, 3> ptload, std::span<double, 3> ptdisp,
                       std::span<double, 2> ptcoord, std::span<int, 3> dofflags) {
  // The group factors of option 1 at the displacement reported, for the factors printed
  // and every pass over the piles that follows (the iterations left those of their last
  // evaluation).
  PMULTDIR2D(ctx, st.U, load);

  // 1, 2. The piles that may fail and their warnings.
  PointLines point_lines;
  failing_pile_warnings(ctx, point_lines);
  if (!copy_pile_warnings(ctx, status, point_lines)) return;

  // 3. No load step converged: the status line and nothing more.
  if (st.SSTOP == kStepsSmallest && st.step == 1) {
    no_converged_step(ctx, status, st.words, last_tried(st));
    return;
  }

  // 4, 5, 6. The endings of the special runs.
  if (estimation_run(ctx)) {
    // the point records and status line (the failure ending without a converged level)
    estimation_ending_2d(ctx, st, load, status);
    return;
  }
  if (pushover_level(ctx)) {
    capsolve2d_pushover_ending(ctx, st, kind, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags, {},
                               point_lines);
    return;
  }
  if (ctx.state.targethist.THACTIVE == 1) {
    const bool partial = st.START < 1.0 - ctx.run.numconst.tol14;
    if (target_run_to_check(ctx) && no_step_converged(st)) {
      // A target run without any converged level (a first step above the whole load).
      no_converged_step(ctx, status, st.words, last_tried(st));
      return;
    }
    if (target_run_to_check(ctx) && !partial) {
      target_ending(ctx, st, status, loadout, dispout);
      return;
    }
    if (target_run_to_check(ctx) && target_short(ctx, st.U, st.START, last_tried(st))) {
      // A run that stopped short of its load while further runs are allowed: a run of the
      // point at the level it reached, which the next run follows.
      ctx.state.pilecall.storemode = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        loadout[k] = st.START * load[k];
        dispout[k] = st.U[k];
      }
      return;
    }
    // The last allowed run of the target control (or the run its point ends on) that
    // ended at part of its load has failed: it is reported at the level reached and its
    // point is marked failed. The load handed back is that of the level reached, which
    // the displacement belongs to.
    for (std::size_t k = 0; k < 3; ++k) {
      loadout[k] = partial ? st.START * load[k] : st.FA[k];
      dispout[k] = st.U[k];
    }
    if (partial) ctx.state.targethist.THSTATE = -1;
  }

  // 7. The ordinary results at the level reached.
  ordinary_results(ctx, st, status, load, ptload, ptdisp, ptcoord, dofflags);
}

}  // namespace trelk::analysis
