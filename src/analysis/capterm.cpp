#include "analysis/capterm.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/cappassive.hpp"
#include "analysis/groupforce.hpp"
#include "analysis/numstiff.hpp"
#include "core/context.hpp"

namespace trelk::analysis {

bool add_cap_term(RunContext& ctx, CapVec F, CapMat K, CapVec u, CapVecIn dU, int iter, int numflag, CapVec Fc,
                  double& pos, int& status) {
  return add_cap_term(ctx, F, K, u, dU, iter, numflag, Fc, pos, status, FVEC);
}

bool add_cap_term(RunContext& ctx, CapVec F, CapMat K, CapVec u, CapVecIn dU, int iter, int numflag, CapVec Fc,
                  double& pos, int& status, const CapForce& fvec) {
  std::fill(Fc.begin(), Fc.end(), 0.0);
  if (ctx.run.anlctl.embedded_cap_ctl() <= 0) return false;
  const int mode = ctx.input.cappassin.springs;
  std::array<double, 36> Kc{};
  if (mode == 0) {
    CAPPASSIVE(ctx, Fc, u, status, fvec);
    NUMSTIFFCAP(ctx, Kc, u, dU, iter, numflag, status, fvec);
  } else if (mode == 1) {
    CAPMEMBER(ctx, Fc, u, status);
    CAPJACOB(ctx, Kc, u, dU, iter, numflag, status, fvec);
  } else {
    return false;
  }
  for (std::size_t i = 0; i < 6; ++i) F[i] += Fc[i];
  for (std::size_t k = 0; k < 36; ++k) K[k] += Kc[k];
  const int n = ctx.run.numconst.npiles;
  pos = passive_position(Fc, n >= 1 ? ctx.run.arrays.PILEX(n) : 0.0);
  return true;
}

bool cap_term_force(RunContext& ctx, CapVec Fc, CapVecIn u, int& status, const CapForce& fvec) {
  std::fill(Fc.begin(), Fc.end(), 0.0);
  if (ctx.run.anlctl.embedded_cap_ctl() <= 0) return false;
  const int mode = ctx.input.cappassin.springs;
  if (mode == 0) {
    CAPPASSIVE(ctx, Fc, u, status, fvec);
  } else if (mode == 1) {
    CAPMEMBER(ctx, Fc, u, status);
  } else {
    return false;
  }
  return true;
}

double passive_position(CapVecIn Fc, double none) {
  const double fy = Fc[1], fz = Fc[2];
  if (fz == 0.0 && fy == 0.0) return none;
  if (fz == 0.0) return Fc[5] / fy;
  if (fy == 0.0) return -Fc[4] / fz;
  // The height x of the resultant (0, fy, fz) whose moment (0, -x fz, x fy) comes closest to
  // the moments carried, each direction weighted by its force: a component at round-off
  // level has no weight.
  return (Fc[5] * fy - Fc[4] * fz) / (fy * fy + fz * fz);
}

// The group's numerical tangent costs twelve group-force evaluations, the dearest step of
// an iteration, so the cap iteration spends it only where it pays: from iteration 11 of a
// load step on, once the ten equal parts of the first ten iterations have carried the
// applied load to the step's level and the iteration closes in on the answer at a load
// that no longer moves. A load of pure torsion (toronly) has it up to iteration 20 only:
// from iteration 21 on its tangent is the piles' own. The rule decides how the iteration
// gets to the answer; the group factors themselves never depend on the iteration count.
bool group_tangent_due(const RunContext& ctx, int iter, int toronly) {
  return ctx.run.numconst.grpopt > 0 && iter > 10 && (iter <= 20 || toronly == 0);
}

bool add_group_tangent(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
                       int toronly, int& status) {
  return add_group_tangent(ctx, K, u, dU, load, iter, numflag, toronly, status, FVEC);
}

bool add_group_tangent(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, CapVecIn load, int iter, int numflag,
                       int toronly, int& status, const CapForce& fvec) {
  if (!group_tangent_due(ctx, iter, toronly)) return false;
  std::array<double, 36> Kn{};
  NUMSTIFF(ctx, Kn, u, dU, load, iter, numflag, status, fvec);
  for (std::size_t k = 0; k < 36; ++k) K[k] += Kn[k];
  return true;
}

}  // namespace trelk::analysis
