#include "pile/llp2d.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/single_precision.hpp"
#include "kernels/matkernels.hpp"
#include "pile/axialresp.hpp"
#include "pile/eisecant.hpp"
#include "pile/llpsolve.hpp"
#include "report/common/envelope.hpp"
#include "soil/pycurve.hpp"
#include "soil/pyuser.hpp"
#include "soil/sectprops.hpp"
#include "soil/soilmove.hpp"

namespace trelk::pile {

namespace {

// Capacities and displacements at most this large count as 0.
const double kTiny = sp(1e-14);


using detail::by_number;
using detail::nv;

// Soil moduli at the deflections y (slots 4 to n + 4); a deflection that is not a finite
// number reaches the curves as 0. The curves read the deflection relative to the soil as
// the deflection along the movement less the movement's size, so where the soil moves
// in the negative direction the deflection reaches them with its sign turned: the
// relative deflection is then |y - s| in either direction, and the reaction they return
// is negative where the pile has moved past the soil. Returns the p-y status (user
// curves: always 0; their short-curve report does not end the solution).
int soil_moduli(RunContext& ctx, int pile, int type, int n, bool userpy, const LlpSlots& y, LlpScratch& w,
                int& status) {
  for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
    const double v = std::isfinite(y[s]) ? y[s] : 0.0;
    w.defl[s] = w.s1[s] < 0.0 ? -v : v;
  }
  if (userpy) {
    soil::SOILMOD(ctx, pile, w.defl, w.Es, nv(w.s1), nv(w.s2), nv(w.fsmov), nv(w.preac));
    return 0;
  }
  soil::PYCURVE(ctx, type, status, pile, pile, nv(w.defl), nv(w.Es), nv(w.s1), nv(w.s2), nv(w.fsmov),
                nv(w.preac));
  return status;
}

}  // namespace

void PHEADUPD2D(RunContext& ctx, int pile, std::span<const double, 6> global, std::span<const double, 6> local,
                double stress) {
  auto& A = ctx.run.arrays;
  std::array<double, 7> g{}, l{};
  for (std::size_t i = 0; i < 6; ++i) {
    g[i] = global[i];
    l[i] = local[i];
  }
  g[6] = l[6] = stress;
  const bool first = ctx.state.casecount.envcount == 1;
  for (int i = 1; i <= 7; ++i) {
    const double gv = g[static_cast<std::size_t>(i - 1)], lv = l[static_cast<std::size_t>(i - 1)];
    if (first) {
      A.PHEADMAX2(pile, i) = A.PHEADMIN2(pile, i) = gv;
      A.PHEADMAX1(pile, i) = A.PHEADMIN1(pile, i) = lv;
    }
    report::ENVMAX(A.PHEADMAX2(pile, i), gv);
    report::ENVMIN(A.PHEADMIN2(pile, i), gv);
    report::ENVMAX(A.PHEADMAX1(pile, i), lv);
    report::ENVMIN(A.PHEADMIN1(pile, i), lv);
    A.PHEADVAL2(pile, i) = gv;
    A.PHEADVAL1(pile, i) = lv;
  }
}

void SAVELLPVEC2D(NodeRecord& rec, const PlanarNodeColumns& c) {
  // The columns the planar model does not fill are zero.
  static const LlpSlots zero{};
  SAVELLPVEC(rec, {c.axmove, c.defl,     &zero,     &zero,    c.gx,     c.gy,    &zero, &zero,  c.moment, &zero,
                   &zero,    c.shear,    &zero,     &zero,    c.reaction, &zero, &zero, c.axforce, c.stress,
                   c.rigidity, &zero,    c.load,    &zero,    c.mratio, c.vratio, c.slope, &zero, c.hinge, &zero});
}

void LLP2D(RunContext& ctx, int pile, double y0, double r, double N, double& V, double& M, int& status,
           std::span<const double, 3> d, std::span<const double, 9> T, const NodeSlots& axmove,
           const NodeSlots& axforce, PileEvents& ev, LlpScratch& w, const model::PileCall& call) {
  auto& A = ctx.run.arrays;
  w.iterations = 0;

  // 1. Constants, cleared work arrays, the caller's axial arrays.
  const int type = A.PILEPROP(pile);
  const int n = ctx.tables.piletypes.PTNINC(type);
  const double h = ctx.tables.piletypes.PTINCLEN(type);
  if (n < 1 || n + 7 > model::kNodeSlots) return;
  const double h2 = h * h, h4 = h2 * h2, h2x = 2.0 * h;
  const std::size_t top = static_cast<std::size_t>(n + 7);
  // A work array's slots 0 to top copied: the slots beyond the pile's are never read.
  const auto copy_used = [top](const LlpSlots& from, LlpSlots& to) {
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(top + 1), to.begin());
  };
  for (LlpSlots* a : {&w.y1, &w.y1old, &w.R1, &w.R2, &w.hinge1, &w.Q, &w.Es, &w.q1, &w.s1, &w.s2, &w.w1, &w.A,
                      &w.B, &w.C, &w.defl, &w.fsmov, &w.preac, &w.th1, &w.M1, &w.M2, &w.V1, &w.p1, &w.p2,
                      &w.stress, &w.rm, &w.rv, &w.ax, &w.axf, &w.gx, &w.gy})
    std::fill(a->begin(), a->begin() + static_cast<std::ptrdiff_t>(top + 1), 0.0);
  for (std::size_t s = 1; s <= top; ++s) {
    w.ax[s] = axmove(static_cast<int>(s));
    w.axf[s] = axforce(static_cast<int>(s));
  }

  const auto& pc = ctx.state.pilecase;
  const bool userpy = ctx.run.anlctl.user_py_ctl() == 1 && A.PILEPYSET(pile) > 0;
  const bool nonlinear_ei = ctx.run.anlctl.nonlinear_ei_ctl() > 0;
  const bool profile = ctx.input.pileglobals.nsmv > 0;
  const bool moving = profile || A.PILESMVFLG(pile) > 0;

  // 2, 3. Soil movement (its first component) from the profile, then the case's stations.
  detail::soil_movement_setup(ctx, pile, w, false);
  // 4. Distributed load; the load term starts as the load.
  if (A.PILEDLDFLG(pile) != 0) NODEINTERP(ctx, pile, by_number(w.q1));
  copy_used(w.q1, w.w1);

  // 5. Initial soil moduli.
  if (userpy) {
    for (int k = 1; k <= n; ++k) w.Es[static_cast<std::size_t>(k + 4)] = k * h;
  } else {
    for (int k = 0; k <= n; ++k) {
      const float ratio = static_cast<float>(k) / static_cast<float>(n);
      w.M2[static_cast<std::size_t>(k + 4)] = (1.0 - static_cast<double>(ratio)) * y0;
    }
    if (soil_moduli(ctx, pile, type, n, false, w.M2, w, status) != 0) {
      ev.raise_status(status);
      return;
    }
    std::fill(w.M2.begin(), w.M2.begin() + static_cast<std::ptrdiff_t>(top + 1), 0.0);
  }

  // 6. Axial force.
  const bool axvar = ctx.run.anlctl.axvarflag == 1 && A.PILELSUSER(pile) < 1;
  for (std::size_t s = 3; s <= static_cast<std::size_t>(n + 6); ++s) {
    if (axvar) {
      const std::size_t from = std::clamp<std::size_t>(s, 4, static_cast<std::size_t>(n + 4));
      w.Q[s] = w.axf[from];
    } else {
      w.Q[s] = N;
    }
  }

  // 7. Rigidities: R used by the solution, R' (w.R2) what the soil update copies into R.
  detail::section_rigidities(ctx, pile, type, n, w.R1, nullptr);
  std::copy(w.R1.begin() + 3, w.R1.begin() + n + 7, w.R2.begin() + 3);
  if (nonlinear_ei) EISECANT(ctx, pile, 0, N, w.R1, w.y1, w.hinge1);

  // 8. Head condition: the pile slope follows the cap rotation r.
  double a = 0.0, c = 0.0;
  detail::head_condition(A.PILECONN(pile), y0, -r, A.PILESPRZ(pile), w.R1[4], h, a, c);

  // Iteration.
  bool closed = false;
  int it = 1;
  for (;;) {
    w.iterations = it;
    // 9. Rigidities from the previous deflections.
    if (nonlinear_ei && pc.eiprevit == 1) EISECANT(ctx, pile, 0, N, w.R1, w.y1, w.hinge1);
    // 10 - 12. The previous deflections, then the solution.
    copy_used(w.y1, w.y1old);
    detail::solve_plane(n, h2, h4, w.R1, w.Q, w.Es, w.w1, y0, a, c, w, w.y1);
    // 13. Secant rigidities from the new deflections, used after the soil update.
    if (nonlinear_ei && pc.eiprevit == 0) EISECANT(ctx, pile, 0, N, w.R2, w.y1, w.hinge1);
    // 14. Closure, never in the first iteration. At the pile tolerance: the closure
    // tolerance below it (model::closure_tolerance) belongs to the cap slab's piles, and a
    // planar group never has a cap slab.
    if (it != 1) {
      closed = true;
      for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
        if (!(std::fabs(w.y1[s] - w.y1old[s]) < pc.piletol)) {
          closed = false;
          break;
        }
      }
      if (closed) break;
    }
    // 15. Iteration limit.
    ++it;
    if (it > pc.pitermax) {
      // To the results report in an ordinary analysis and at a pushover point, whose
      // ending moves the words of its analysis under the point's heading.
      detail::no_closure(pile, pc.pitermax, pc.anlkind <= 0, ev);
      break;
    }
    // A stop request ends the iteration where it stands (looked at every few passes).
    if (ctx.run.stoprequest.poll(it)) {
      ev.raise_status(kStatusStopped);
      return;
    }
    // 16. New soil moduli, load term, rigidities.
    if (soil_moduli(ctx, pile, type, n, userpy, w.y1, w, status) != 0) {
      ev.raise_status(status);
      return;
    }
    if (moving)
      for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) w.w1[s] = w.Es[s] * w.s1[s] + w.q1[s];
    std::copy(w.R2.begin() + 4, w.R2.begin() + n + 6, w.R1.begin() + 4);
  }

  const int mode = call.storemode;
  // Without closure only the result pass goes on, to store the last iteration's results.
  if (!closed && mode != 1) return;

  // 17. Slopes, moments, shears, soil reactions.
  for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 5); ++s) {
    w.th1[s] = (w.y1[s + 1] - w.y1[s - 1]) / h2x;
    w.M1[s] = -w.R1[s] * (w.y1[s - 1] - 2.0 * w.y1[s] + w.y1[s + 1]) / h2;
  }
  for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
    w.V1[s] = s == 4 ? w.Q[s] * w.th1[s] - (w.M1[s + 1] - w.M1[s]) / h
                     : w.Q[s] * w.th1[s] - (w.M1[s + 1] - w.M1[s - 1]) / h2x;
    w.p1[s] = w.Es[s] * w.y1[s];
  }

  // 18. Head values: the net soil reaction by the trapezoidal rule.
  const double force = detail::net_head_force(n, h, w.p1, w.w1);
  const double moment = w.M1[4];

  // 19, 20. Stresses and capacity ratios, which only the result pass stores.
  const double brf = pc.bendrf, srf = pc.shearrf;
  for (int k = 0; k <= n && mode == 1; ++k) {
    const std::size_t s = static_cast<std::size_t>(k + 4);
    const double x = A.NODEXP(pile, k + 1);
    double bend = 0.0;
    if (soil::PSECTNOSTR(ctx, pile, type, x) == 0) {
      const double I = soil::PSECTMOI1(ctx, pile, type, x);
      const double depth = soil::PSECTSHAPE(ctx, pile, type, x) > 1 ? soil::PSECTDEPTH1(ctx, pile, type, x)
                                                                     : soil::PSECTDIAM(ctx, pile, type, x);
      bend = std::fabs(w.M1[s]) * depth / (2.0 * I);
    }
    w.stress[s] = bend + std::fabs(w.Q[s]) / soil::PSECTAREA(ctx, pile, type, x);
    const double mp = soil::PSECTMPL(ctx, pile, type, x), vb = soil::PSECTLIMB(ctx, pile, type, x);
    w.rm[s] = mp > kTiny ? std::fabs(w.M1[s]) / mp / brf : 0.0;
    w.rv[s] = vb > kTiny ? std::fabs(w.V1[s]) / vb / srf : 0.0;
  }

  // 21. Outputs, then storage by the write mode.
  if (closed) {
    V = force;
    M = moment;
  }
  const double u = d[0];
  if (mode == 2) {
    auto& K = A.EQKTOPC;
    K(pile, 1) = N;
    if (std::fabs(u) <= kTiny) {
      double k0 = 0.0;
      AXIALK0(ctx, pile, 1, k0);
      K(pile, 2) = k0;
    } else {
      K(pile, 2) = N / u;
    }
    K(pile, 3) = h;
    for (int k = 0; k <= n; ++k) {
      const std::size_t s = static_cast<std::size_t>(k + 4);
      A.EQKALONG(pile, k + 4, 1) = k * h;
      A.EQKALONG(pile, k + 4, 2) = std::fabs(w.y1[s]) <= kTiny ? w.Es[s] : w.p1[s] / w.y1[s];
    }
    return;
  }
  if (mode != 1) return;

  // 22. Pile-head values.
  const double b = A.PILEANGLE(pile);
  const std::array<double, 3> fl{N, force, moment};
  std::array<double, 3> fg{};
  analysis::MATVEC3(fg, T, fl);
  const std::array<double, 6> local{u, y0, r, N, force, moment};
  const std::array<double, 6> global{u * std::cos(b) - y0 * std::sin(b), u * std::sin(b) + y0 * std::cos(b), r,
                                     fg[0], fg[1], moment};
  PHEADUPD2D(ctx, pile, global, local, w.stress[4]);

  // 23. Node columns. PILEALPHA holds radians.
  const bool combo = ctx.state.casecount.combno != 0;
  const double t = -A.PILEALPHA(pile);
  const double ct = std::cos(t), st = std::sin(t);
  for (int k = 0; k <= n; ++k) {
    const std::size_t s = static_cast<std::size_t>(k + 4);
    w.M2[s] = -w.M1[s];
    if (!combo) w.rm[s] = w.rv[s] = 0.0;
    w.p2[s] = w.p1[s];
    if (moving) {
      double unused = 0.0;
      detail::moving_soil_reactions(w.preac[s], w.s1[s], 0.0, w.p2[s], unused);
    }
    if (!axvar) {
      w.ax[s] = 0.0;
      w.axf[s] = N;
    }
    w.gx[s] = w.ax[s] * ct + w.y1[s] * st;
    w.gy[s] = w.y1[s] * ct - w.ax[s] * st;
  }
  // Only nodes 0 to n are stored: clear the caller's values outside them.
  for (LlpSlots* a : {&w.ax, &w.axf}) {
    for (std::size_t s = 1; s <= 3; ++s) (*a)[s] = 0.0;
    for (std::size_t s = static_cast<std::size_t>(n + 5); s <= top; ++s) (*a)[s] = 0.0;
  }

  // 24. The node record.
  SAVELLPVEC2D(w.rec, PlanarNodeColumns{&w.ax, &w.y1, &w.gx, &w.gy, &w.M2, &w.V1, &w.p2, &w.axf, &w.stress, &w.R1,
                                        &w.q1, &w.rm, &w.rv, &w.th1, &w.hinge1});
  SAVELLPNODE(ctx, pile, n + 4, w.rec);
}

}  // namespace trelk::pile
