#include "drivers/capsolve2d.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "analysis/capmember.hpp"
#include "analysis/capresolution.hpp"
#include "analysis/fvec2d.hpp"
#include "analysis/nodescale.hpp"
#include "analysis/pmultdir.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "core/stoprequest.hpp"
#include "drivers/capsolve2d_end.hpp"
#include "drivers/capsolve_end.hpp"
#include "drivers/hostfiles.hpp"
#include "drivers/loadsteps.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "kernels/matkernels.hpp"
#include "model/channels.hpp"
#include "model/codes.hpp"
#include "pile/pileevents.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;

using V3 = std::array<double, 3>;
using M3 = std::array<double, 9>;  // 3 x 3 by columns
using V6 = std::array<double, 6>;
using M6 = std::array<double, 36>;  // 6 x 6 by columns

// Element (i, j) of a 3 x 3 matrix by columns, counted from 1.
double& el(M3& K, int i, int j) { return K[static_cast<std::size_t>((j - 1) * 3 + (i - 1))]; }
double el(const M3& K, int i, int j) { return K[static_cast<std::size_t>((j - 1) * 3 + (i - 1))]; }

// Constants of the iteration as the single-precision values they enter with.
const double kFloor = sp(1e-10);         // convergence floor of the increments and step sums
const double kSingular = sp(1e-14);      // |det| at or below it: singular tangent
const double kNoGround = -sp(1e-6);      // mean ground position at or above it: cap not embedded
const double kStepUS = sp(1e-5);         // translation step of the tangent (every system but SI)
const double kStepSI = sp(0.0254) * sp(1e-5);  // translation step of the tangent in SI
const double kStepRot = sp(1e-3) * sp(1e-5);   // rotation step of the tangent

// How one iteration ended: converged, not converged (the next may follow), failed (the
// step ends at once), or the analysis ends at once (status set).
enum class Outcome { Converged, NotConverged, Failed, Abort };

// The working values of one analysis: what the iterations change (WorkValues, which a
// pass of the load steps set aside keeps) and what they work on.
struct WorkValues {
  V3 BASE{};   // U at the last converged level
  V3 S{};      // sum of the increments of the current step
  V6 SX{};     // constrained run: step sum of the increments of the bordered system
  V6 RX{};     // constrained run: running sum (kept over failed steps too)
  V3 delta{};   // difference steps of the three components
  V3 delta0{};  // their nominal sizes
  bool swung = false;  // an increment of the current step has swung back (the steps follow the increments)
  SwingGuard swing;  // halves an increment that swings back over the previous one
  StepBalance balance;  // the step's state against its load
  M6 border{};  // constrained run: the point's constraint rows alone (a zero tangent)
  V3 pforce{};  // constrained run: the point's forces on the cap, as last solved (0 otherwise)
};

struct Work : WorkValues {
  RunContext& ctx;
  const CapForces2D& forces;
  CapLoopState2D& st;
  int& status;
  int kind;
  std::span<const double, 3> load;
  std::span<const double, 3> ptload;
  std::span<double, 3> ptdisp;
  std::span<const double, 2> ptcoord;
  std::span<const int, 3> flags;
};

// ---- Records --------------------------------------------------------------------------

void progress(Work& w, int i) {
  static const io::Format kCasePlain(
      "('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,' STEP:',I5,' TCUR:',F10.4,' ITERATION:',"
      "I5,/)");
  static const io::Format kCombPlain(
      "('- ANALYSIS FOR LOAD COMB ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,' STEP:',I5,' TCUR:',F10.4,' ITERATION:',"
      "I5,/)");
  static const io::Format kCasePoint(
      "('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,' POINT:',I3,'/',I3,' STEP:',I5,' TCUR:',"
      "F9.3,' ITERATION:',I5,/)");
  static const io::Format kCombPoint(
      "('- ANALYSIS FOR LOAD COMB ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,' POINT:',I3,'/',I3,' STEP:',I5,' TCUR:',"
      "F9.3,' ITERATION:',I5,/)");
  static const io::Format kCaseDof(
      "('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',"
      "F10.4,' ITERATION:',I5,/)");
  static const io::Format kCombDof(
      "('- ANALYSIS FOR LOAD COMB ',I3,'/',I3,' (',I2,'/',I2,' proc.)',/,' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',"
      "F10.4,' ITERATION:',I5,/)");

  RunContext& ctx = w.ctx;
  const auto& rc = ctx.input.runcount;
  const auto& sc = ctx.state.stepctl;
  const bool comb = w.kind == 1;
  const int index = ctx.state.casecount.caseno;
  const int count = comb ? rc.ncombs : rc.ncases;
  const int thr = ctx.run.ompctl.NTHREADS, procs = ctx.run.ompctl.NPROCS;
  const int P = sc.PTINDEX, N = sc.PTCOUNT;
  const int levelpts = ctx.state.pilecase.levelpts;
  const int target = ctx.state.targethist.THACTIVE;
  if (N == 1 || P == N) {
    write_progress(ctx, comb ? kCombPlain : kCasePlain, index, count, thr, procs, w.st.step, w.st.TCUR, i);
  } else if (target == 1 || levelpts == 1) {
    const int total = levelpts == 1 ? N - 1 : sc.LOOPINDEX;
    write_progress(ctx, comb ? kCombPoint : kCasePoint, index, count, thr, procs, P, total, w.st.step, w.st.TCUR,
                   i);
  } else {
    write_progress(ctx, comb ? kCombDof : kCaseDof, index, count, thr, procs, P, sc.LOOPINDEX, w.st.step,
                   w.st.TCUR, i);
  }
}

// The rows of a matrix to ITERTRACE, each with its number.
void trace_tangent(RunContext& ctx, const M3& K) {
  static const io::Format kSS("('SS  ',I1,7E18.10)");
  for (int r = 1; r <= 3; ++r) io::write(ctx.run.units, fch::ITERTRACE, kSS, r, el(K, r, 1), el(K, r, 2), el(K, r, 3));
}

void trace_bordered(RunContext& ctx, const M6& A) {
  static const io::Format kSE("('SE  ',I1,7E18.10)");
  for (int r = 1; r <= 6; ++r) {
    auto a = [&](int c) { return A[static_cast<std::size_t>((c - 1) * 6 + (r - 1))]; };
    io::write(ctx.run.units, fch::ITERTRACE, kSE, r, a(1), a(2), a(3), a(4), a(5), a(6));
  }
}

void trace6(RunContext& ctx, const io::Format& f, const V6& v) {
  io::write(ctx.run.units, fch::ITERTRACE, f, v[0], v[1], v[2], v[3], v[4], v[5]);
}

void trace3(RunContext& ctx, const io::Format& f, const V3& v) {
  io::write(ctx.run.units, fch::ITERTRACE, f, v[0], v[1], v[2]);
}

void trace_constrained(RunContext& ctx, const V6& dX, const V6& R6, const V6& SX, const V6& RX, const V6& W6) {
  static const io::Format kDDUV("('DDUV ',7E18.10)");
  static const io::Format kDFUV("('DFUV ',7E18.10)");
  static const io::Format kUDUV("('UDUV ',7E18.10)");
  static const io::Format kDUV("('DUV  ',7E18.10)");
  static const io::Format kFFUV("('FFUV ',7E18.10)");
  static const io::Format kRUV("('RUV  ',7E18.10)");
  V6 sum{};
  for (std::size_t k = 0; k < 6; ++k) sum[k] = R6[k] + W6[k];
  trace6(ctx, kDDUV, dX);
  trace6(ctx, kDFUV, R6);
  trace6(ctx, kUDUV, SX);
  trace6(ctx, kDUV, RX);
  trace6(ctx, kFFUV, sum);
  trace6(ctx, kRUV, W6);
}

void trace_ordinary(RunContext& ctx, const V3& dU, const V3& R, const V3& S, const V3& U, const V3& FA,
                    const V3& F) {
  static const io::Format kDDV("('DDV  ',7E18.10)");
  static const io::Format kDFV("('DFV  ',7E18.10)");
  static const io::Format kUDV("('UDV  ',7E18.10)");
  static const io::Format kDV("('DV   ',7E18.10)");
  static const io::Format kFV("('FV   ',7E18.10)");
  static const io::Format kRV("('RV   ',7E18.10)");
  trace3(ctx, kDDV, dU);
  trace3(ctx, kDFV, R);
  trace3(ctx, kUDV, S);
  trace3(ctx, kDV, U);
  trace3(ctx, kFV, FA);
  trace3(ctx, kRV, F);
}

// The warning scratch file that cannot be opened ends the run as a file error.
void scratch_error(RunContext& ctx, int& status) {
  const std::string path = run::file_path(ctx, model::frec::WARNSCRATCH);
  cap_file_error(ctx, "THE WARNING SCRATCH FILE CANNOT BE OPENED: " + path + run::refusal_of(ctx, path), status);
}

// ---- The cap term of an embedded cap ------------------------------------------------

// The equivalent lateral load on the cap at the displacement U: H and M (sign of U2, 0
// counting as positive) and the position of H. The main evaluation of an iteration takes
// the means of the piles' ground-line positions and soil resistances at cap level, which
// its group evaluation has just stored; the perturbed ones use those means. |U2| goes to
// the cap-movement word, which the next group evaluation's curves read.
void passive_load(Work& w, const V3& U, bool main, double& H, double& M, double& pos) {
  RunContext& ctx = w.ctx;
  const auto& A = ctx.run.arrays;
  const int n = ctx.run.numconst.npiles;
  if (main) {
    double sg = 0.0, sp_ = 0.0;
    for (int p = 1; p <= n; ++p) {
      sg += A.PILEGRDX(p);
      sp_ += A.PILEGRDX1(p);
    }
    w.st.GM = n >= 1 ? sg / n : 0.0;
    w.st.PM = n >= 1 ? sp_ / n : 0.0;
  }
  ctx.run.anlctl.capdefl = std::fabs(U[1]);
  const double X0 = n >= 1 ? A.PILEHEADX(n) : 0.0;
  const double GM = w.st.GM, PM = w.st.PM;
  H = M = 0.0;
  pos = X0;
  if (!ctx.input.cappassin.equivalent_load(ctx.run.anlctl.embedded_cap_ctl()) || GM >= kNoGround) return;

  const double E = std::fabs(GM);
  const double T = ctx.input.caprec.capthkx;
  double L, PT;
  if (E > T) {
    L = T;
    PT = PM * (E - T) / E;
  } else {
    L = E;
    PT = 0.0;
  }
  H = (PM + PT) * 0.5 * L;
  M = ((L / 2.0 - X0) * PT + (PM - PT) * 0.5 * (L / 3.0 - X0)) * L;
  if (U[1] < 0.0) {
    H = -H;
    M = -M;
  }
  if (std::fabs(H) > 0.0) pos = X0 - ((PT * L + (PM - PT) * L / 3.0) * 0.5 * L) / std::fabs(H);
}

// The six perturbed displacements of the tangent, in their order: -d1 e1, -d2 e2, -d3 e3,
// +d1 e1, +d2 e2, +d3 e3. Column j of a difference takes evaluations j and j + 3.
V3 perturbed(const Work& w, const V3& U, int k) {
  V3 Up = U;
  const std::size_t c = static_cast<std::size_t>(k % 3);
  Up[c] += (k < 3 ? -1.0 : 1.0) * w.delta[c];
  return Up;
}

// Once an increment has swung back, the answer lies within the last increments, where
// the group's response can be far from linear: piles moving with soft clay resist like a
// cube root of their displacement relative to the soil. A central difference over the
// nominal steps then takes the chord across the answer, and the iteration circles about
// it at some third of the step for good (2.5e-7 m against a pile tolerance of 1e-9 m).
// The translation steps shrink to the size of the latest translation increment, never
// below the pile tolerance (a smaller difference measures the pile solutions' own
// convergence, not the response) nor above the nominal size; the rotation step in the
// same proportion.
void follow_increment(Work& w, const V3& dU) {
  const double h = w.delta0[0], tol = w.ctx.state.pilecase.piletol;
  const double lo = tol > 0.0 ? std::min(tol, h) : h;
  const double s = std::min(std::max(std::hypot(dU[0], dU[1]), lo), h) / h;
  for (std::size_t c = 0; c < 3; ++c) w.delta[c] = s * w.delta0[c];
}

// SOLVSTAT, its value-4 bit ignored, says a lateral solution did not close or user
// curves are too short.
bool failed_pile_solution(int solvstat) { return (solvstat & ~pile::kSolvAxialNoConverge) == pile::kSolvPileOpen; }

bool eval(Work& w, const CapForce2D& f, V3& F, const V3& U) {
  f(w.ctx, F, U, w.status);
  return w.status == 0;
}

// F := G less the cap's force at U (G where no cap term acts): the equivalent passive load
// of an embedded cap (main as for passive_load) or the embedded-cap member's force; hp and
// hppos: the size of the cap's horizontal force, as reported (it always opposes the
// horizontal movement of the cap), and its position. False when an evaluation set the
// status word.
bool cap_force(Work& w, const V3& U, const V3& G, bool main, V3& F, double& hp, double& hppos) {
  RunContext& ctx = w.ctx;
  F = G;
  if (ctx.run.anlctl.embedded_cap_ctl() < 1) return true;
  const int mode = ctx.input.cappassin.springs;
  const int n = ctx.run.numconst.npiles;
  if (mode == 0) {
    double H, M;
    passive_load(w, U, main, H, M, hppos);
    F = {G[0], G[1] + H, G[2] - M};
    hp = std::fabs(H);
  } else if (mode == 1) {
    V3 FM{};
    if (!eval(w, w.forces.member, FM, U)) return false;
    F = {G[0] - FM[0], G[1] - FM[1], G[2] - FM[2]};
    hp = std::fabs(FM[1]);
    hppos = std::fabs(FM[1]) > 0.0 ? FM[2] / FM[1] : (n >= 1 ? ctx.run.arrays.PILEX(n) : 0.0);
  }
  return true;
}

// The cap term at U: F := G less the cap's force, KC := the cap force's tangent by the
// same six perturbations, each of which evaluates the group force first (its value is
// not used). False when an evaluation set the status word.
bool cap_term(Work& w, const V3& U, const V3& G, V3& F, M3& KC) {
  RunContext& ctx = w.ctx;
  F = G;
  KC.fill(0.0);
  if (ctx.run.anlctl.embedded_cap_ctl() < 1) return true;
  const int mode = ctx.input.cappassin.springs;
  if (mode != 0 && mode != 1) return true;
  double hp = 0.0, hppos = 0.0;
  if (!cap_force(w, U, G, true, F, hp, hppos)) return false;
  w.st.rep.last.HP = hp;
  w.st.rep.last.HPPOS = hppos;
  std::array<V3, 6> C{};  // the cap's force at the six perturbed displacements
  V3 Gp{};
  for (int k = 0; k < 6; ++k) {
    const V3 Up = perturbed(w, U, k);
    if (!eval(w, w.forces.group, Gp, Up)) return false;
    if (mode == 0) {
      double H, M, pos;
      passive_load(w, Up, false, H, M, pos);
      C[static_cast<std::size_t>(k)] = {0.0, -H, M};
    } else if (!eval(w, w.forces.member, C[static_cast<std::size_t>(k)], Up)) {
      return false;
    }
  }
  for (int j = 1; j <= 3; ++j) {
    const V3& minus = C[static_cast<std::size_t>(j - 1)];
    const V3& plus = C[static_cast<std::size_t>(j + 2)];
    const double d = w.delta[static_cast<std::size_t>(j - 1)];
    for (int r = 1; r <= 3; ++r)
      el(KC, r, j) = (plus[static_cast<std::size_t>(r - 1)] - minus[static_cast<std::size_t>(r - 1)]) * 0.5 / d;
  }
  return true;
}

// ---- The increment --------------------------------------------------------------------

// In a constrained run's first iteration: each coupling term limited to half the
// magnitude of its row's diagonal term, keeping its sign and the symmetry of its pair;
// row 1 (terms 12 then 13), row 2 (21 then 23), row 3 (31 then 32).
void limit_coupling(M3& K) {
  static constexpr int kOrder[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  for (int r = 1; r <= 3; ++r) {
    const double lim = std::fabs(el(K, r, r)) * 0.5;
    for (int c : kOrder[r - 1]) {
      const double v = el(K, r, c);
      if (std::fabs(v) > lim) {
        const double t = std::copysign(lim, v);
        el(K, r, c) = t;
        el(K, c, r) = t;
      }
    }
  }
}

// dU := K^-1 R by the adjugate; false when |det K| is at or below the singular limit.
bool solve3(const M3& K, const V3& R, V3& dU) {
  auto k = [&](int i, int j) { return el(K, i, j); };
  const double det = k(1, 1) * (k(2, 2) * k(3, 3) - k(2, 3) * k(3, 2)) +
                     k(1, 2) * (k(2, 3) * k(3, 1) - k(2, 1) * k(3, 3)) +
                     k(1, 3) * (k(2, 1) * k(3, 2) - k(2, 2) * k(3, 1));
  if (!(std::fabs(det) > kSingular)) return false;
  M3 inv{};
  el(inv, 1, 1) = (k(2, 2) * k(3, 3) - k(2, 3) * k(3, 2)) / det;
  el(inv, 1, 2) = (k(1, 3) * k(3, 2) - k(1, 2) * k(3, 3)) / det;
  el(inv, 1, 3) = (k(1, 2) * k(2, 3) - k(1, 3) * k(2, 2)) / det;
  el(inv, 2, 1) = (k(2, 3) * k(3, 1) - k(2, 1) * k(3, 3)) / det;
  el(inv, 2, 2) = (k(1, 1) * k(3, 3) - k(1, 3) * k(3, 1)) / det;
  el(inv, 2, 3) = (k(1, 3) * k(2, 1) - k(1, 1) * k(2, 3)) / det;
  el(inv, 3, 1) = (k(2, 1) * k(3, 2) - k(2, 2) * k(3, 1)) / det;
  el(inv, 3, 2) = (k(1, 2) * k(3, 1) - k(1, 1) * k(3, 2)) / det;
  el(inv, 3, 3) = (k(1, 1) * k(2, 2) - k(1, 2) * k(2, 1)) / det;
  MATVEC3(dU, inv, R);
  return true;
}

// ---- The floors of the increment test ------------------------------------------------

// The absolute floors of the increment test, for the translations and the rotation:
// 1e-10, the increment the pile solutions cannot resolve (an increment at or below it is
// converged whatever its ratio), and with the alternative tolerances their largest
// component. The one source of the test and of the balance's allowance of the state it
// accepts.
struct Floors {
  IncrementFloors disp, rot;
};

Floors increment_floors(const RunContext& ctx) {
  const auto& cc = ctx.state.capctl;
  const CapResolution floor = cap_resolution(ctx, true);
  const bool alt = cc.ALTTOLSW == 1;
  Floors f;
  f.disp = {std::max(kFloor, floor.disp), kFloor, alt, cc.CAPTOLDSP};
  f.rot = {std::max(kFloor, floor.rot), kFloor, alt, cc.CAPTOLROT};
  return f;
}

// ---- The balance of the accepted state ---------------------------------------------------

// The resisting force at U (the group force less the cap's force) and its residual
// against the step's load (in a constrained run less the point's forces as the last
// increment solved them). The equivalent passive load of an embedded cap is that of the
// state U itself: from the means over the piles of the group evaluation at U (a main
// evaluation), as the residual of an iteration at U takes them, not from those of the
// iterate before. The evaluation lies outside the iteration's own force evaluation: it
// counts no pile failures and keeps no warning records; the solver status, the
// cap-deflection word and the means (GM, PM) of the iteration stay. A pile solution that
// does not close there misses the balance.
Outcome accepted_balance(Work& w, const V3& U) {
  RunContext& ctx = w.ctx;
  const int solvstat = ctx.state.pilestatus.solvstat;
  const double capdefl = ctx.run.anlctl.capdefl;
  const double gm = w.st.GM, pm = w.st.PM;
  V3 G{}, F{};
  bool done = eval(w, w.forces.group, G, U);
  bool closed = !failed_pile_solution(ctx.state.pilestatus.solvstat);
  F = G;
  if (done) {
    double hp = 0.0, hppos = 0.0;  // not reported
    done = cap_force(w, U, G, true, F, hp, hppos);
    closed = closed && !failed_pile_solution(ctx.state.pilestatus.solvstat);
  }
  ctx.state.pilestatus.solvstat = solvstat;
  ctx.run.anlctl.capdefl = capdefl;
  w.st.GM = gm;
  w.st.PM = pm;
  if (!done) return Outcome::Abort;
  V3 R{};
  for (std::size_t k = 0; k < 3; ++k) R[k] = w.st.FA[k] - F[k] - w.pforce[k];
  // The absolute floors of the increment test: an increment below them passes whatever
  // its ratio, and the state may be out of balance by the force of such a movement.
  const Floors floors = increment_floors(ctx);
  const double tol = balance_tolerance(ctx.state.capctl.CAPTOL);
  if (closed && w.balance.holds(R, tol, w.st.K, floors.disp.allowance(), floors.rot.allowance()))
    return Outcome::Converged;
  unbalanced_step_note(ctx, w.balance.size(R), w.balance.scale());
  return Outcome::NotConverged;
}

// ---- One iteration --------------------------------------------------------------------

Outcome iterate(Work& w, int i, V3& U) {
  RunContext& ctx = w.ctx;
  CapLoopState2D& st = w.st;
  const double TCUR = st.TCUR, START = st.START;

  // 1, 2, 3. Counters, the progress record and the stop poll.
  ctx.state.pilestatus.failcount(1) = ctx.state.pilestatus.failcount(2) = 0;
  ctx.state.pilestatus.solvstat = 0;
  progress(w, i);
  if (run::STOPPOLL(ctx) == 1) {
    w.status = kStatusStopped;
    return Outcome::Abort;
  }

  // 4, 5. The soil-movement profile at the step level, the loads along the piles at the
  // step level and their soil movements on the ramp.
  ctx.state.pilecall.inforce = 1;
  scale_soil_profile(ctx, TCUR);
  const double f = i <= 10 ? START + i * (TCUR - START) / 10.0 : TCUR;
  NODESCALE(ctx, TCUR);
  NODESCALE2(ctx, f);

  // 6. The main group evaluation, its pile warnings on the scratch file.
  if (run::open_file(ctx, fch::WARNSCRATCH, model::frec::WARNSCRATCH, io::Access::Write) != 0) {
    ctx.state.pilecall.inforce = 0;
    scratch_error(ctx, w.status);
    return Outcome::Abort;
  }
  V3 G{};
  w.forces.group(ctx, G, U, w.status);
  ctx.run.units.close(fch::WARNSCRATCH);
  ctx.state.pilecall.inforce = 0;
  if (w.status != 0) return Outcome::Abort;
  note_pile_failures(ctx, st, i);

  // 7. A lateral solution that did not close or user curves too short end the step.
  if (failed_pile_solution(ctx.state.pilestatus.solvstat)) return Outcome::Failed;

  // 8. The applied load at the step level.
  for (std::size_t k = 0; k < 3; ++k) st.FA[k] = TCUR * w.load[k];
  if (st.CONSTR == 1) {
    for (std::size_t k = 0; k < 3; ++k) {
      st.PT[k] = TCUR * w.ptload[k];
      w.ptdisp[k] = TCUR * st.D0[k];
    }
  }

  // 9. The cap term of an embedded cap.
  V3 F{};
  M3 KC{};
  if (!cap_term(w, U, G, F, KC)) return Outcome::Abort;
  st.F = F;

  // 10. The residual.
  V3 R{};
  for (std::size_t k = 0; k < 3; ++k) R[k] = st.FA[k] - F[k];
  if (i == 1) w.balance.start(R, st.FA, group_extent(ctx, true));
  io::write_list(ctx.run.units, fch::ITERTRACE);
  io::write_list(ctx.run.units, fch::ITERTRACE, i);

  // 11. The tangent by central differences of the group force, less the cap's tangent.
  std::array<V3, 6> Gp{};
  for (int k = 0; k < 6; ++k) {
    const V3 Up = perturbed(w, U, k);
    if (!eval(w, w.forces.group, Gp[static_cast<std::size_t>(k)], Up)) return Outcome::Abort;
  }
  M3 K{};
  for (int j = 1; j <= 3; ++j) {
    const V3& minus = Gp[static_cast<std::size_t>(j - 1)];
    const V3& plus = Gp[static_cast<std::size_t>(j + 2)];
    const double d = w.delta[static_cast<std::size_t>(j - 1)];
    for (int r = 1; r <= 3; ++r)
      el(K, r, j) =
          (plus[static_cast<std::size_t>(r - 1)] - minus[static_cast<std::size_t>(r - 1)]) * 0.5 / d - el(KC, r, j);
  }
  if (failed_pile_solution(ctx.state.pilestatus.solvstat)) return Outcome::Failed;

  // 12, 13. The last tangent, its trace, and the averaged coupling of iteration 1.
  st.K = K;
  trace_tangent(ctx, K);
  if (i == 1) {
    for (auto [r, c] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
      const double mean = (el(K, r, c) + el(K, c, r)) / 2.0;
      el(K, r, c) = el(K, c, r) = mean;
    }
  }

  // 14. The increment.
  V3 dU{};
  V6 dX{}, R6{}, W6{};
  bool singular = false;
  if (st.CONSTR == 1) {
    if (i == 1) limit_coupling(K);
    M6 A{};
    PNTCONSTR2D(A, K, w.ptcoord, w.flags);
    trace_bordered(ctx, A);
    int flag = 0;
    MATINV(A, 6, 6, flag);
    if (flag != 0) {
      singular = true;
    } else {
      PNTRESID2D(R6, W6, R, F, w.ptdisp, U, w.ptcoord, w.flags);
      st.rep.last.W6 = W6;
      st.rep.last.W6SET = 1;
      TRANSF6(dX, A, R6, 1);
      dU = {dX[0], dX[1], dX[2]};
      // The forces on the cap of the point's constraint forces just solved (dX 4 to 6).
      static constexpr M3 kNoTangent{};
      PNTCONSTR2D(w.border, kNoTangent, w.ptcoord, w.flags);
      point_forces(w.border, std::span<const double>(dX).subspan(3, 3), w.pforce);
      if (i == 1) w.balance.widen(w.pforce);
    }
  } else {
    singular = !solve3(K, R, dU);
  }
  if (singular) {
    singular_tangent_warning(ctx);
    ctx.state.pilestatus.solvstat = kSolvSingularCap;
    return Outcome::Failed;
  }
  // A swinging increment halved (not in a constrained run, whose point forces are solved
  // whole). The residuals compare once the node soil movements are no longer ramped.
  if (st.CONSTR != 1 && w.swing.check(dU, R, st.SMOVE != 1 || i > 10)) w.swung = true;
  if (w.swung) follow_increment(w, dU);

  // 15, 16. The update and its trace.
  for (std::size_t k = 0; k < 3; ++k) {
    U[k] += dU[k];
    w.S[k] += dU[k];
  }
  if (st.CONSTR == 1) {
    for (std::size_t k = 0; k < 3; ++k) {
      w.SX[k] += dX[k];
      w.RX[k] += dX[k];
    }
    for (std::size_t k = 3; k < 6; ++k) w.SX[k] = w.RX[k] = dX[k];
    trace_constrained(ctx, dX, R6, w.SX, w.RX, W6);
  } else {
    trace_ordinary(ctx, dU, R, w.S, U, st.FA, F);
  }

  // 17, 18. The measures and their runtime lines.
  double incD, incR, totD, totR, maxD, maxR;
  UVNORMS2D(dU, incD, incR);
  UVNORMS2D(w.S, totD, totR);
  UVMAXABS2D(dU, maxD, maxR);
  const double errD = totD != 0.0 ? incD / totD : incD;
  const double errR = totR != 0.0 ? incR / totR : incR;
  static const io::Format kIter("(5X,'ITERATION ',I4)");
  static const io::Format kDsp("(5X,'          ',4X,'- ErrDsp ',E13.5,', IncDsp ',E13.5,', TotDsp ',E13.5)");
  static const io::Format kRot("(5X,'          ',4X,'- ErrRot ',E13.5,', IncRot ',E13.5,', TotRot ',E13.5)");
  static const io::Format kMax("(5X,'          ',4X,'- MaxDsp ',E13.5,', MaxRot ',E13.5)");
  const auto& cc = ctx.state.capctl;
  io::write(ctx.run.units, fch::RUNTIMEFILE, kIter, i);
  io::write(ctx.run.units, fch::RUNTIMEFILE, kDsp, errD, incD, totD);
  io::write(ctx.run.units, fch::RUNTIMEFILE, kRot, errR, incR, totR);
  if (cc.ALTTOLSW == 1) io::write(ctx.run.units, fch::RUNTIMEFILE, kMax, maxD, maxR);
  ctx.run.units.flush(fch::RUNTIMEFILE);

  // 19. Convergence.
  if (i == 1) return Outcome::NotConverged;
  if (st.SMOVE == 1 && i < 12) return Outcome::NotConverged;
  const Floors floors = increment_floors(ctx);
  const bool dsp = floors.disp.passes(errD, cc.CAPTOL, incD, totD, maxD);
  const bool rot = floors.rot.passes(errR, cc.CAPTOL, incR, totR, maxR);
  if (!(dsp && rot)) return Outcome::NotConverged;
  // The increments pass; the state reached must carry the load as well (in a constrained
  // run with the point's forces, which take up what the piles leave).
  return accepted_balance(w, U);
}

// The planar model's part of the load-step loop: a step runs its iterations; the
// converged displacement is kept at every converged step.
class PlanarSteps final : public StepModel {
 public:
  explicit PlanarSteps(Work& w) : w_(w) {}

  StepEnd run_step(const LoadSteps& ls, bool guarded) override {
    static const io::Format kStep("(5X,'STEP ',I5,', TCUR ',F10.4,', DTCUR ',F10.4)");
    RunContext& ctx = w_.ctx;
    io::write(ctx.run.units, fch::RUNTIMEFILE, kStep, ls.step, ls.TCUR, ls.DT);
    ctx.run.units.flush(fch::RUNTIMEFILE);
    w_.S.fill(0.0);
    w_.SX.fill(0.0);
    ctx.state.pyreport.pyprint = 0;
    w_.swing.reset(guarded);
    w_.swung = false;
    w_.delta = w_.delta0;

    for (int i = 1;; ++i) {
      w_.st.ITER = i;
      const Outcome o = iterate(w_, i, w_.st.U);
      if (o == Outcome::Abort) return StepEnd::Abort;
      if (o == Outcome::Converged) return StepEnd::Converged;
      if (o == Outcome::Failed || i > ctx.state.capctl.CAPITMAX) return StepEnd::Failed;
    }
  }

  bool swing_halved() const override { return w_.swing.halved(); }

  void keep_converged() override {
    w_.st.rep.keep();
    for (std::size_t c = 0; c < 3; ++c) w_.BASE[c] += w_.S[c];
    w_.st.U = w_.BASE;
  }

  void back_to_converged() override { w_.st.U = w_.BASE; }

  void restart() override {
    w_.BASE = {};
    w_.RX = {};
    w_.st.rep = {};
    back_to_converged();
  }

  void set_pass_aside() override {
    st_aside_ = w_.st;
    values_aside_ = w_;
  }

  void put_pass_back() override {
    w_.st = st_aside_;
    static_cast<WorkValues&>(w_) = values_aside_;
  }

 private:
  Work& w_;
  // A pass of the load steps set aside: the loop state and the iteration's working values.
  CapLoopState2D st_aside_;
  WorkValues values_aside_;
};

}  // namespace

CapForces2D cap_forces_2d() {
  CapForces2D f;
  f.group = [](RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> U, int& status) {
    FVEC2D(ctx, F, U, status);
  };
  f.member = [](RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> U, int& status) {
    CAPMEMBER2D(ctx, F, U, status);
  };
  return f;
}

bool capsolve2d_loop(RunContext& ctx, int kind, int& status, std::span<const double, 3> load,
                     std::span<const double, 3> ptload, std::span<double, 3> ptdisp,
                     std::span<const double, 2> ptcoord, std::span<const int, 3> dofflags, CapLoopState2D& st,
                     const CapForces2D& forces) {
  static const io::Format kGlobal("(/,'     GLOBAL ITERATIONS')");
  st = CapLoopState2D{};
  // Every evaluation of the group force first brings the group factors of option 1 up to
  // date at its displacement, so that the force, and the tangent by its differences,
  // follow the cap's movement.
  CapForces2D following = forces;
  following.group = [&forces, load](RunContext& c, std::span<double, 3> F, std::span<const double, 3> U, int& s) {
    PMULTDIR2D(c, U, load);
    forces.group(c, F, U, s);
  };
  Work w{{}, ctx, following, st, status, kind, load, ptload, ptdisp, ptcoord, dofflags};

  // Entry.
  ctx.state.pilecall.storemode = 0;
  ctx.state.pilestatus.failcount.fill(0);
  ctx.state.pilecall.inforce = 0;
  io::write(ctx.run.units, fch::RUNTIMEFILE, kGlobal);
  ctx.run.units.flush(fch::RUNTIMEFILE);
  ctx.state.smovelevel.smvfac = 1.0;
  NODECOPY(ctx);
  NODECOPY2(ctx, st.SMOVE);

  // A case (never a combination) with a point of definition is a constrained run.
  const int k = ctx.state.casecount.caseno;
  const auto& cases = ctx.input.loadinput.lcase;
  st.CONSTR = (kind == 0 && k >= 1 && k <= cases.extent() && cases(k).CASEPTDEF > 0) ? 1 : 0;
  for (std::size_t c = 0; c < 3; ++c) st.D0[c] = ptdisp[c];
  st.U.fill(0.0);
  for (std::size_t c = 0; c < 3; ++c) st.FA[c] = load[c];

  const double h = ctx.run.numconst.unitsys == model::unitsys::kSI ? kStepSI : kStepUS;
  w.delta = {h, h, kStepRot};
  w.delta0 = w.delta;

  PlanarSteps steps(w);
  return run_load_steps(ctx, st, steps, status);
}

void CAPSOLVE2D(RunContext& ctx, int& kind, int& /*word*/, int& status, std::span<double, 3> loadout,
                std::span<double, 3> dispout, std::span<double, 3> load, std::span<double, 3> ptload,
                std::span<double, 3> ptdisp, std::span<double, 2> ptcoord, std::span<int, 3> dofflags) {
  CapLoopState2D st;
  if (!capsolve2d_loop(ctx, kind, status, load, ptload, ptdisp, ptcoord, dofflags, st, cap_forces_2d())) return;
  capsolve2d_ending(ctx, st, kind, status, loadout, dispout, load, ptload, ptdisp, ptcoord, dofflags);
}

}  // namespace trelk::analysis
