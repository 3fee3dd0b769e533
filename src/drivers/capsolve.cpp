// The spatial cap analysis from its entry to the end of its load-step loop.
//
// The rigid cap has six displacements at the origin. The full load is applied in load
// steps; within a step Newton iterations on the six displacements (or, with a point of
// definition, on the twelve unknowns of the bordered system) run until the increment is
// small. A step that fails is halved and retried from the last converged level; below
// the smallest step the analysis ends on the part of the load it reached. The endings
// (status line, tables, result pass) follow in capsolve_end.cpp.
//
// Everything here is of fixed size and runs on the calling thread; the parallel work is
// inside the group force and the group tangent, whose shared words (SOLVSTAT, the failure
// counters, the warning file) are read only after their loops have ended.
#include "drivers/hostfiles.hpp"
#include "drivers/capsolve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "analysis/capresolution.hpp"
#include "analysis/capterm.hpp"
#include "analysis/groupforce.hpp"
#include "analysis/nodescale.hpp"
#include "analysis/pmultdir.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "core/stoprequest.hpp"
#include "drivers/capsolve_end.hpp"
#include "drivers/loadsteps.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "kernels/matkernels.hpp"
#include "kernels/pntkernels.hpp"
#include "model/caseload.hpp"
#include "model/channels.hpp"
#include "model/filenames.hpp"
#include "slab/slabstage.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;
namespace frec = model::frec;

// Convergence floors and the late-iteration floor, as single-precision values.
const double kFloorTiny = sp(1e-12);
const double kFloorLate = sp(1e-8);

// How one iteration ended.
enum class Iter { Next, Converged, Failed, Return };

// The moment of a progress record.
enum class Moment { Iteration, Step, Loop };

template <std::size_t N, std::size_t... I>
std::array<io::Item, N> items_of(const double* v, std::index_sequence<I...>) {
  return {io::Item(v[I])...};
}

template <std::size_t N>
void write_values(RunContext& ctx, int ch, const io::Format& f, const double* v) {
  const auto items = items_of<N>(v, std::make_index_sequence<N>{});
  io::write(ctx.run.units, ch, f, items.data(), N);
}

template <std::size_t... I>
std::array<io::Item, 13> se_row_items(int r, const double* row, std::index_sequence<I...>) {
  return {io::Item(r), io::Item(row[I * 12])...};
}

// ---- Progress records and the stop poll ------------------------------------------------

#define TRELK_CASE_HEAD "('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,"
#define TRELK_COMB_HEAD "('- ANALYSIS FOR LOAD COMB ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,"

// The template of a record: [combination][moment][form: 0 plain, 1 POINT, 2 DOF].
const io::Format& progress_format(int comb, Moment m, int form) {
  static const io::Format c_it_plain(TRELK_CASE_HEAD "' STEP:',I5,' TCUR:',F10.4,' ITERATION:',I5,/)");
  static const io::Format c_it_point(TRELK_CASE_HEAD "' POINT:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' ITERATION:',I5,/)");
  static const io::Format c_it_dof(TRELK_CASE_HEAD "' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' ITERATION:',I5,/)");
  static const io::Format c_st_plain(TRELK_CASE_HEAD "' STEP:',I5,' TCUR:',F10.4,' COMPLETED',/)");
  static const io::Format c_st_point(TRELK_CASE_HEAD "' POINT:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' COMPLETED',/)");
  static const io::Format c_st_dof(TRELK_CASE_HEAD "' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' COMPLETED',/)");
  static const io::Format c_lp_plain(TRELK_CASE_HEAD "' STEP:',I5,' COMPLETED',/)");
  static const io::Format c_lp_point(TRELK_CASE_HEAD "' POINT:',I3,'/',I3,' STEP:',I5,' COMPLETED',/)");
  static const io::Format c_lp_dof(TRELK_CASE_HEAD "' DOF:',I3,'/',I3,' STEP:',I5,' COMPLETED',/)");
  static const io::Format m_it_plain(TRELK_COMB_HEAD "' STEP:',I5,' TCUR:',F10.4,' ITERATION:',I5,/)");
  static const io::Format m_it_point(TRELK_COMB_HEAD "' POINT:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' ITERATION:',I5,/)");
  static const io::Format m_it_dof(TRELK_COMB_HEAD "' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' ITERATION:',I5,/)");
  static const io::Format m_st_plain(TRELK_COMB_HEAD "' STEP:',I5,' TCUR:',F10.4,' COMPLETED',/)");
  static const io::Format m_st_point(TRELK_COMB_HEAD "' POINT:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' COMPLETED',/)");
  static const io::Format m_st_dof(TRELK_COMB_HEAD "' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' COMPLETED',/)");
  static const io::Format m_lp_plain(TRELK_COMB_HEAD "' STEP:',I5,' COMPLETED',/)");
  static const io::Format m_lp_point(TRELK_COMB_HEAD "' POINT:',I3,'/',I3,' STEP:',I5,' COMPLETED',/)");
  static const io::Format m_lp_dof(TRELK_COMB_HEAD "' DOF:',I3,'/',I3,' STEP:',I5,' COMPLETED',/)");
  static const io::Format* const table[2][3][3] = {
      {{&c_it_plain, &c_it_point, &c_it_dof}, {&c_st_plain, &c_st_point, &c_st_dof}, {&c_lp_plain, &c_lp_point, &c_lp_dof}},
      {{&m_it_plain, &m_it_point, &m_it_dof}, {&m_st_plain, &m_st_point, &m_st_dof}, {&m_lp_plain, &m_lp_point, &m_lp_dof}}};
  return *table[comb != 0 ? 1 : 0][static_cast<int>(m)][form];
}

// One progress record: PROGRESSFILE replaced by this record alone. A file that cannot
// be opened skips the record. step: the step number; level: TCUR or START; iter: the
// iteration (Iteration records only). A combination always writes the plain forms.
void progress(RunContext& ctx, int kind, Moment m, int step, double level, int iter) {
  const model::Stepctl& sc = ctx.state.stepctl;
  const int targeton = ctx.state.targethist.THACTIVE;
  const int levelpts = ctx.state.pilecase.levelpts;
  int form = 0;
  int count = 0;
  if (kind == 0 && !(sc.PTCOUNT == 1 || sc.PTINDEX == sc.PTCOUNT)) {
    if (targeton == 1) {
      form = 1;
      count = levelpts == 1 ? sc.PTCOUNT - 1 : sc.LOOPINDEX;
    } else if (levelpts == 1) {
      form = 1;
      count = sc.PTCOUNT - 1;
    } else {
      form = 2;
      count = sc.LOOPINDEX;
    }
  }
  const model::Runcount& rc = ctx.input.runcount;
  const int total = kind == 0 ? rc.ncases : rc.ncombs;
  const int caseno = ctx.state.casecount.caseno;
  const io::Format& f = progress_format(kind, m, form);
  const int thr = ctx.run.ompctl.NTHREADS;
  const int procs = ctx.run.ompctl.NPROCS;
  if (form == 0) {
    switch (m) {
      case Moment::Iteration: write_progress(ctx, f, caseno, total, thr, procs, step, level, iter); break;
      case Moment::Step: write_progress(ctx, f, caseno, total, thr, procs, step, level); break;
      case Moment::Loop: write_progress(ctx, f, caseno, total, thr, procs, step); break;
    }
  } else {
    switch (m) {
      case Moment::Iteration:
        write_progress(ctx, f, caseno, total, thr, procs, sc.PTINDEX, count, step, level, iter);
        break;
      case Moment::Step: write_progress(ctx, f, caseno, total, thr, procs, sc.PTINDEX, count, step, level); break;
      case Moment::Loop: write_progress(ctx, f, caseno, total, thr, procs, sc.PTINDEX, count, step); break;
    }
  }
}

// The stop poll: true when STOPFILE holds the value 1. A file that cannot be opened or
// read counts as no request.
bool stop_requested(RunContext& ctx) { return run::STOPPOLL(ctx) == 1; }

// ---- Runtime lines and warnings ------------------------------------------------------

void flush_runtime(RunContext& ctx) { ctx.run.units.flush(fch::RUNTIMEFILE); }


// A failed force evaluation: SOLVSTAT 1 (a lateral pile solution did not close) or 5
// (user p-y curves shorter than a pile); the value 4 (an axial distribution) is ignored.
bool evaluation_failed(const RunContext& ctx) { return (ctx.state.pilestatus.solvstat & ~kSolveStatusAxialNoConvergence) == 1; }

// ---- The group-factor update and the added tangent terms --------------------------------

// Iteration step 3: the group reduction factors of the current movement direction
// (GFOPT > 0).
void update_group_factors(RunContext& ctx, const CapLoopState& st, std::span<const double, 6> load) {
  if (ctx.run.numconst.grpopt <= 0) return;
  PMULTDIR(ctx, st.u, load);
}

// Iteration step 12: the force and tangent of an embedded cap (the passive resistance on
// its face, or the embedded-cap member), added to F and K; Fc and the position of the
// passive force are kept in st for the cap table.
void add_embedded_cap_terms(RunContext& ctx, CapLoopState& st, const CapGroup& group, int& status) {
  add_cap_term(ctx, st.F, st.K, st.u, st.dU, st.i, st.N, st.rep.last.Fc, st.rep.last.passive_pos, status,
               group.force);
}

// Iteration step 13: with GFOPT > 0, from iteration 11 (up to 20 for a pure torsion) the
// central-difference tangent of the whole group force is added to K.
void add_numerical_tangent(RunContext& ctx, CapLoopState& st, std::span<const double, 6> load, const CapGroup& group,
                           int& status) {
  add_group_tangent(ctx, st.K, st.u, st.dU, load, st.i, st.N, st.TORONLY, status, group.force);
}

// ---- One iteration -----------------------------------------------------------------

struct Work {
  std::array<double, 36> K{};    // tangent being solved (symmetrised, limited, inverted)
  std::array<double, 144> SE{};  // bordered matrix of the point of definition
  std::array<double, 12> r12{}, f12{}, neg{};
  std::array<double, 6> ucopy{};
  SwingGuard swing;  // halves an increment that swings back over the previous one
  StepBalance balance;  // the step's state against its load
  std::array<double, 144> border{};  // the point's constraint rows alone (a zero tangent)
  std::array<double, 6> pforce{};    // the point's forces on the cap, as last solved (0 without a point)
};

// The forces on the cap of the constraint forces at the point of definition that the last
// increment solved (dX 7 to 12).
void solved_point_forces(const CapLoopState& st, std::span<const double, 3> ptcoord,
                         std::span<const int, 6> dofflags, Work& w) {
  static constexpr std::array<double, 36> kNoTangent{};
  PNTCONSTR(w.border, kNoTangent, ptcoord, dofflags);
  point_forces(w.border, std::span<const double>(st.dX).subspan(6, 6), w.pforce);
}

// The increment: dU (and dX in point-of-definition mode) from the tangent st.K and the
// residual st.R. False on a singular matrix (its warnings written, SOLVSTAT 2).
bool increment(RunContext& ctx, CapLoopState& st, Work& w, std::span<const double, 6> ptdisp,
               std::span<const double, 3> ptcoord, std::span<const int, 6> dofflags) {
  static const io::Format se_row("('SE ',I2,12E13.5)");
  auto& u = ctx.run.units;
  io::write_list(u, fch::ITERTRACE);
  io::write_list(u, fch::ITERTRACE, st.i);

  w.K = st.K;
  Mat1<double> K{w.K, 6};
  if (st.i == 1) {
    // The tangent of the first iteration of a step is made symmetric.
    for (int a = 1; a <= 6; ++a) {
      for (int b = a + 1; b <= 6; ++b) {
        const double m = 0.5 * (K(a, b) + K(b, a));
        K(a, b) = m;
        K(b, a) = m;
      }
    }
  }

  int flag = 0;
  if (st.ptmode == 0) {
    MATINV(w.K, 6, 6, flag);
    if (flag == 1) return false;
    MATVEC6(st.dU, w.K, st.R);
    return true;
  }

  if (st.i == 1) {
    // Off-diagonal terms limited to half the diagonal of their row, row by row.
    for (int r = 1; r <= 6; ++r) {
      const double lim = 0.5 * std::fabs(K(r, r));
      for (int c = 1; c <= 6; ++c) {
        if (c == r || !(std::fabs(K(r, c)) > lim)) continue;
        const double v = std::copysign(lim, K(r, c));
        K(r, c) = v;
        K(c, r) = v;
      }
    }
  }
  PNTCONSTR(w.SE, w.K, ptcoord, dofflags);
  for (int r = 1; r <= 12; ++r) {
    const auto items = se_row_items(r, w.SE.data() + (r - 1), std::make_index_sequence<12>{});
    io::write(u, fch::ITERTRACE, se_row, items.data(), items.size());
  }
  MATINV(w.SE, 12, 12, flag);
  if (flag == 1) return false;
  PNTRESID(st.r12, st.rep.last.f12, st.R, st.F, ptdisp, st.u, ptcoord, dofflags);
  MATVEC12T(st.dX, w.SE, st.r12);
  std::copy_n(st.dX.begin(), 6, st.dU.begin());
  return true;
}

void trace_update(RunContext& ctx, const CapLoopState& st, std::span<const double, 6> load, Work& w) {
  constexpr int ch = fch::ITERTRACE;
  if (st.ptmode != 0) {
    static const io::Format ddu("('DDUV ',12E13.5)");
    static const io::Format dfu("('DFUV ',12E13.5)");
    static const io::Format udu("('UDUV ',12E13.5)");
    static const io::Format duv("('DUV  ',12E13.5)");
    static const io::Format ffu("('FFUV ',12E13.5)");
    static const io::Format ruv("('RUV  ',12E13.5)");
    const std::array<double, 12>& f12 = st.rep.last.f12;
    for (std::size_t k = 0; k < 12; ++k) w.neg[k] = -(f12[k] + st.r12[k]);
    write_values<12>(ctx, ch, ddu, st.dX.data());
    write_values<12>(ctx, ch, dfu, st.r12.data());
    write_values<12>(ctx, ch, udu, st.dXstep.data());
    write_values<12>(ctx, ch, duv, st.X.data());
    write_values<12>(ctx, ch, ffu, w.neg.data());
    write_values<12>(ctx, ch, ruv, f12.data());
    return;
  }
  static const io::Format ddv("('DDV  ',7E13.5)");
  static const io::Format dfv("('DFV  ',7E13.5)");
  static const io::Format udv("('UDV  ',7E13.5)");
  static const io::Format dv("('DV   ',7E13.5)");
  static const io::Format fv("('FV   ',7E13.5)");
  static const io::Format rv("('RV   ',7E13.5)");
  write_values<6>(ctx, ch, ddv, st.dU.data());
  write_values<6>(ctx, ch, dfv, st.R.data());
  write_values<6>(ctx, ch, udv, st.dUstep.data());
  write_values<6>(ctx, ch, dv, st.u.data());
  write_values<6>(ctx, ch, fv, load.data());
  write_values<6>(ctx, ch, rv, st.F.data());
}

// The absolute floors of the increment test in iteration i, for the translations and the
// rotations: 1e-12, the increment the pile solutions cannot resolve (an increment at or
// below it is converged whatever its ratio), after iteration 40 also 1e-8, and with the
// alternative tolerances their largest component. The one source of the test and of the
// balance's allowance of the state it accepts.
struct Floors {
  IncrementFloors disp, rot;
};

Floors increment_floors(RunContext& ctx, int i) {
  const model::Capctl& cc = ctx.state.capctl;
  const CapResolution floor = cap_resolution(ctx, false);
  const double late = i > 40 ? kFloorLate : 0.0;
  const bool alt = cc.ALTTOLSW == 1;
  Floors f;
  f.disp = {std::max({kFloorTiny, floor.disp, late}), std::max(kFloorTiny, late), alt, cc.CAPTOLDSP};
  f.rot = {std::max({kFloorTiny, floor.rot, late}), std::max(kFloorTiny, late), alt, cc.CAPTOLROT};
  return f;
}

// The norms of the increment, their runtime lines and the convergence test.
Iter convergence(RunContext& ctx, const CapLoopState& st) {
  static const io::Format iteration("(5X,'ITERATION ',I4)");
  static const io::Format errdsp("(5X,'          ',4X,'- ErrDsp ',E13.5,', IncDsp ',E13.5,', TotDsp ',E13.5)");
  static const io::Format errrot("(5X,'          ',4X,'- ErrRot ',E13.5,', IncRot ',E13.5,', TotRot ',E13.5)");
  static const io::Format maxdsp("(5X,'          ',4X,'- MaxDsp ',E13.5,', MaxRot ',E13.5)");
  double incT = 0, incR = 0, totT = 0, totR = 0, maxT = 0, maxR = 0;
  UVNORMS(st.dU, incT, incR);
  UVNORMS(st.dUstep, totT, totR);
  UVMAXABS(st.dU, maxT, maxR);
  const double errT = totT != 0.0 ? incT / totT : incT;
  const double errR = totR != 0.0 ? incR / totR : incR;

  auto& u = ctx.run.units;
  io::write(u, fch::RUNTIMEFILE, iteration, st.i);
  flush_runtime(ctx);
  io::write(u, fch::RUNTIMEFILE, errdsp, errT, incT, totT);
  io::write(u, fch::RUNTIMEFILE, errrot, errR, incR, totR);
  const model::Capctl& cc = ctx.state.capctl;
  const bool alt = cc.ALTTOLSW == 1;
  if (alt) io::write(u, fch::RUNTIMEFILE, maxdsp, maxT, maxR);

  // Iteration 1 is never tested; with soil movement at the nodes none up to 11 is (the
  // movement is still being ramped). An untested iteration is always followed by the next.
  if (st.i == 1 || (st.SMOVE == 1 && st.i <= 11)) return Iter::Next;
  const Floors floors = increment_floors(ctx, st.i);
  const bool passT = floors.disp.passes(errT, cc.CAPTOL, incT, totT, maxT);
  const bool passR = floors.rot.passes(errR, cc.CAPTOL, incR, totR, maxR);
  if (passT && passR) return Iter::Converged;
  // A step thus runs at most CAPITMAX + 1 iterations (at least the untested ones).
  return st.i <= cc.CAPITMAX ? Iter::Next : Iter::Failed;
}

enum class Balance { Holds, Misses, Abort };

// The group force (and the cap term) at the state the increments accepted, st.u, and its
// residual against the step's load (at a point of definition less the point's forces as
// the last increment solved them). The evaluation is the iteration's kind of pass over the
// piles, outside the iteration's own force evaluation: it counts no pile failures and keeps
// no warning records; the solver status and the cap-deflection word of the iteration stay.
// A pile solution that does not close there misses the balance.
Balance accepted_balance(RunContext& ctx, const CapLoopState& st, std::span<const double, 6> load,
                         const CapGroup& group, Work& w, int& status) {
  const int solvstat = ctx.state.pilestatus.solvstat;
  const double capdefl = ctx.run.anlctl.capdefl;
  std::array<double, 6> F{}, Fc{}, R{};
  w.ucopy = st.u;
  // The group factors of that state, as the endings bring them up to date at the state they
  // report (the next iteration, or the next step's first, sets them again at its own).
  update_group_factors(ctx, st, load);
  group.force(ctx, F, w.ucopy, status);
  bool closed = !evaluation_failed(ctx);
  if (status == 0 && cap_term_force(ctx, Fc, w.ucopy, status, group.force)) {
    for (std::size_t k = 0; k < 6; ++k) F[k] += Fc[k];
    closed = closed && !evaluation_failed(ctx);
  }
  ctx.state.capmemstate.member = 0;
  ctx.state.pilestatus.solvstat = solvstat;
  ctx.run.anlctl.capdefl = capdefl;
  if (status != 0) return Balance::Abort;
  for (std::size_t k = 0; k < 6; ++k) R[k] = -(load[k] + F[k]) - w.pforce[k];
  // The absolute floors of the increment test: an increment below them passes whatever
  // its ratio, and the state may be out of balance by the force of such a movement.
  const Floors floors = increment_floors(ctx, st.i);
  const double tol = balance_tolerance(ctx.state.capctl.CAPTOL);
  if (closed && w.balance.holds(R, tol, st.K, floors.disp.allowance(), floors.rot.allowance())) return Balance::Holds;
  unbalanced_step_note(ctx, w.balance.size(R), w.balance.scale());
  return Balance::Misses;
}

Iter iterate(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> load,
             std::span<const double, 6> ptload, std::span<double, 6> ptdisp, std::span<const double, 3> ptcoord,
             std::span<const int, 6> dofflags, const CapGroup& group, Work& w) {
  ++st.i;
  ctx.state.pilestatus.solvstat = 0;
  for (int k = 1; k <= 3; ++k) ctx.state.pilestatus.failcount(k) = 0;

  progress(ctx, kind, Moment::Iteration, st.step, st.TCUR, st.i);
  if (stop_requested(ctx)) {
    status = kStatusStopped;
    return Iter::Return;
  }

  update_group_factors(ctx, st, load);

  // The force evaluation of the iteration: the soil-movement profile at the step level,
  // the distributed loads at the step level, the node soil movements ramped from the
  // last converged level over the first ten iterations.
  ctx.state.pilecall.inforce = 1;
  scale_soil_profile(ctx, st.TCUR);
  const double f = st.i <= 10 ? st.START + st.i * (st.TCUR - st.START) / 10.0 : st.TCUR;
  NODESCALE(ctx, st.TCUR);
  NODESCALE2(ctx, f);

  // WARNSCRATCH holds the pile warnings of the latest force evaluation only.
  if (run::open_file(ctx, fch::WARNSCRATCH, frec::WARNSCRATCH, io::Access::Write) != 0) {
    ctx.state.pilecall.inforce = 0;
    const std::string path = run::file_path(ctx, frec::WARNSCRATCH);
    cap_file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE OPENED: " + path + run::refusal_of(ctx, path), status);
    return Iter::Return;
  }
  group.force(ctx, st.F, st.u, status);
  const bool lost = ctx.run.units.write_failed(fch::WARNSCRATCH);
  ctx.run.units.close(fch::WARNSCRATCH);
  ctx.state.pilecall.inforce = 0;
  if (status != 0) return Iter::Return;
  if (lost) {
    cap_file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE WRITTEN: " + run::file_path(ctx, frec::WARNSCRATCH),
                   status);
    return Iter::Return;
  }
  note_pile_failures(ctx, st, st.i);
  if (evaluation_failed(ctx)) return Iter::Failed;

  for (std::size_t k = 0; k < 6; ++k) load[k] = st.L0[k] * st.TCUR;
  if (st.ptmode != 0) {
    for (std::size_t k = 0; k < 6; ++k) {
      ptdisp[k] = st.D0[k] * st.TCUR;
      st.PT[k] = ptload[k] * st.TCUR;
    }
  }

  // The larger difference steps with soil-movement profile points, or at a point of
  // definition.
  st.N = ctx.input.pileglobals.nsmv > 0 ? 1 : (st.ptmode != 0 ? 1 : 0);

  w.ucopy = st.u;
  group.tangent(ctx, st.K, st.u, st.dU, st.i, st.N, status);
  st.u = w.ucopy;
  if (status != 0) return Iter::Return;
  add_embedded_cap_terms(ctx, st, group, status);
  if (status != 0) return Iter::Return;
  st.K_eq = st.K;
  add_numerical_tangent(ctx, st, load, group, status);
  if (status != 0) return Iter::Return;

  for (std::size_t k = 0; k < 6; ++k) st.R[k] = -(load[k] + st.F[k]);
  if (st.i == 1) w.balance.start(st.R, load, group_extent(ctx, false));
  ctx.state.capmemstate.member = 0;
  if (evaluation_failed(ctx)) return Iter::Failed;

  if (!increment(ctx, st, w, ptdisp, ptcoord, dofflags)) {
    singular_tangent_warning(ctx);
    ctx.state.pilestatus.solvstat = 2;
    return Iter::Failed;
  }
  if (st.ptmode != 0) {
    // The point's forces just solved, for the balance of the state reached; those of the
    // step's first iteration widen its scale.
    solved_point_forces(st, ptcoord, dofflags, w);
    if (st.i == 1) w.balance.widen(w.pforce);
  } else {
    // A swinging increment halved (not with a point of definition, whose point forces are
    // solved whole). The residuals of two iterations compare once the node soil movements
    // are no longer ramped, and never with group factors, which follow the cap's movement
    // from one iteration to the next.
    w.swing.check(st.dU, st.R, ctx.run.numconst.grpopt <= 0 && (st.SMOVE != 1 || st.i > 10));
  }

  for (std::size_t k = 0; k < 6; ++k) {
    st.u[k] += st.dU[k];
    st.dUstep[k] += st.dU[k];
  }
  if (st.ptmode != 0) {
    for (std::size_t k = 0; k < 6; ++k) {
      st.X[k] += st.dX[k];
      st.dXstep[k] += st.dX[k];
    }
    // The point forces are solved whole in every iteration, not as increments.
    for (std::size_t k = 6; k < 12; ++k) {
      st.X[k] = st.X0[k] + st.dX[k];
      st.dXstep[k] = st.dX[k];
    }
  }

  trace_update(ctx, st, load, w);
  const Iter out = convergence(ctx, st);
  if (out != Iter::Converged) return out;
  // The increments pass; the state reached must carry the load as well (at a point of
  // definition with the point's forces, which take up what the piles leave).
  switch (accepted_balance(ctx, st, load, group, w, status)) {
    case Balance::Holds: return Iter::Converged;
    case Balance::Abort: return Iter::Return;
    case Balance::Misses: break;
  }
  return st.i <= ctx.state.capctl.CAPITMAX ? Iter::Next : Iter::Failed;
}

// The spatial model's part of the load-step loop: a step runs its iterations on the
// state; the converged displacements and point unknowns are kept at every converged step;
// after every step its COMPLETED progress record, and a trace file that could not be
// written ends the run.
class SpatialSteps final : public StepModel {
 public:
  SpatialSteps(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> load,
               std::span<const double, 6> ptload, std::span<double, 6> ptdisp, std::span<const double, 3> ptcoord,
               std::span<const int, 6> dofflags, const CapGroup& group)
      : ctx_(ctx), st_(st), kind_(kind), status_(status), load_(load), ptload_(ptload), ptdisp_(ptdisp),
        ptcoord_(ptcoord), dofflags_(dofflags), group_(group) {}

  StepEnd run_step(const LoadSteps& ls, bool guarded) override {
    static const io::Format step_line("(5X,'STEP ',I5,', TCUR ',F10.4,', DTCUR ',F10.4)");
    auto& u = ctx_.run.units;
    io::write_list(u, fch::RUNTIMEFILE);
    io::write(u, fch::RUNTIMEFILE, step_line, ls.step, ls.TCUR, ls.DT);
    flush_runtime(ctx_);

    st_.dU = {};
    st_.dX = {};
    st_.dUstep = {};
    st_.dXstep = {};
    st_.i = 0;
    w_.swing.reset(guarded);
    Iter out = Iter::Next;
    while (out == Iter::Next)
      out = iterate(ctx_, st_, kind_, status_, load_, ptload_, ptdisp_, ptcoord_, dofflags_, group_, w_);
    if (out == Iter::Return) {
      ctx_.state.pilecall.inforce = 0;
      ctx_.state.pilecall.storemode = 0;
      return StepEnd::Abort;
    }
    return out == Iter::Converged ? StepEnd::Converged : StepEnd::Failed;
  }

  bool swing_halved() const override { return w_.swing.halved(); }

  void keep_converged() override {
    for (std::size_t k = 0; k < 6; ++k) st_.Uconv[k] += st_.dUstep[k];
    st_.u = st_.Uconv;
    for (std::size_t k = 0; k < 12; ++k) st_.X0[k] += st_.dXstep[k];
    st_.X = st_.X0;
    st_.rep.keep();
  }

  void back_to_converged() override {
    st_.u = st_.Uconv;
    st_.X = st_.X0;
  }

  void restart() override {
    st_.Uconv = {};
    st_.X0 = {};
    st_.rep = {};
    back_to_converged();
  }

  void set_pass_aside() override {
    st_aside_ = st_;
    w_aside_ = w_;
  }

  void put_pass_back() override {
    st_ = st_aside_;
    w_ = w_aside_;
  }

  bool step_done(const LoadSteps& ls) override {
    progress(ctx_, kind_, Moment::Step, ls.step, ls.START, 0);
    auto& u = ctx_.run.units;
    if (!u.write_failed(fch::ITERTRACE)) return true;
    cap_file_error(ctx_, "THE ITERATION TRACE FILE CANNOT BE WRITTEN: " + u.path(fch::ITERTRACE), status_);
    ctx_.state.pilecall.storemode = 0;
    return false;
  }

 private:
  RunContext& ctx_;
  CapLoopState& st_;
  int kind_;
  int& status_;
  std::span<double, 6> load_;
  std::span<const double, 6> ptload_;
  std::span<double, 6> ptdisp_;
  std::span<const double, 3> ptcoord_;
  std::span<const int, 6> dofflags_;
  const CapGroup& group_;
  Work w_;
  // A pass of the load steps set aside: the loop state and the iteration's working values.
  CapLoopState st_aside_;
  Work w_aside_;
};

}  // namespace

void loop_progress(RunContext& ctx, int kind, int step) { progress(ctx, kind, Moment::Loop, step, 0.0, 0); }

void slab_progress(RunContext& ctx, int kind, int step, double tcur, int iter) {
  static const io::Format c_slab(TRELK_CASE_HEAD "' SLAB STEP:',I5,' TCUR:',F10.4,' ITERATION:',I5,/)");
  static const io::Format m_slab(TRELK_COMB_HEAD "' SLAB STEP:',I5,' TCUR:',F10.4,' ITERATION:',I5,/)");
  const model::Runcount& rc = ctx.input.runcount;
  const int total = kind == 0 ? rc.ncases : rc.ncombs;
  write_progress(ctx, kind == 0 ? c_slab : m_slab, ctx.state.casecount.caseno, total, 1, ctx.run.ompctl.NPROCS, step,
                 tcur, iter);
}

CapGroup pile_group() {
  return CapGroup{FVEC, STIFF};
}

bool capsolve_loop(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> load,
                   std::span<const double, 6> ptload, std::span<double, 6> ptdisp, std::span<const double, 3> ptcoord,
                   std::span<const int, 6> dofflags, const CapGroup& group) {
  static const io::Format global("(/,'     GLOBAL ITERATIONS')");
  auto& u = ctx.run.units;

  // Entry.
  for (int k = 1; k <= 3; ++k) ctx.state.pilestatus.failcount(k) = 0;
  ctx.state.pilecall.inforce = 0;
  ctx.state.capmemstate.member = 0;

  // The cap-slab option hands the case to the slab stage, which replaces the analysis.
  if (ctx.input.capmode.slabopt > 0) {
    const std::span<const double, 6> resultant(load);
    if (ctx.seams.slabprobe) {
      ctx.seams.slabprobe(ctx, resultant, status);
    } else {
      // The slab's reported state in the words of the ordinary ending.
      slab::SlabEnding ending;
      ending.pile_failures = [&ctx](int& s) { return pile_failures(ctx, s); };
      ending.range = [&ctx](double t, double r) { range_warning(ctx, t, r); };
      slab::SLABSTAGE(ctx, resultant, status,
                      [&ctx, kind](int step, double tcur, int iter) { slab_progress(ctx, kind, step, tcur, iter); },
                      ending);
    }
    ctx.state.pilecall.storemode = 0;
    return false;
  }

  st = CapLoopState{};
  std::copy(load.begin(), load.end(), st.L0.begin());
  std::copy(ptdisp.begin(), ptdisp.end(), st.D0.begin());
  const int caseno = ctx.state.casecount.caseno;
  st.ptmode = (kind == 0 && caseno >= 1 && caseno <= model::InputLimits::kCases &&
               ctx.input.loadinput.lcase(caseno).CASEPTDEF > 0)
                  ? 1
                  : 0;

  ctx.state.pilestatus.solvstat = 0;
  ctx.state.pyreport.pyprint = 0;
  io::write(u, fch::RUNTIMEFILE, global);
  flush_runtime(ctx);

  ctx.state.smovelevel.smvfac = 1.0;
  st.TORONLY = model::TORSIONONLY(load.data());
  NODECOPY(ctx);
  NODECOPY2(ctx, st.SMOVE);

  SpatialSteps steps(ctx, st, kind, status, load, ptload, ptdisp, ptcoord, dofflags, group);
  return run_load_steps(ctx, st, steps, status);
}

void CAPSOLVE(RunContext& ctx, int& kind, int& /*index*/, int& status, std::span<double, 6> loadout,
              std::span<double, 6> dispout, std::span<double, 6> load, std::span<double, 6> ptload,
              std::span<double, 6> ptdisp, std::span<double, 3> ptcoord, std::span<int, 6> dofflags) {
  CapLoopState st;
  if (!capsolve_loop(ctx, st, kind, status, load, ptload, ptdisp, ptcoord, dofflags, pile_group())) return;
  capsolve_ending(ctx, st, kind, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags);
}

}  // namespace trelk::analysis
