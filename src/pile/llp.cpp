#include "pile/llp.hpp"
#include "pile/llpsolve.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <cstddef>
#include <string>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "kernels/matkernels.hpp"
#include "pile/axialresp.hpp"
#include "pile/channels.hpp"
#include "pile/eisecant.hpp"
#include "soil/pycache.hpp"
#include "soil/pycurve.hpp"
#include "soil/pyuser.hpp"
#include "soil/sectprops.hpp"
#include "soil/soilmove.hpp"
#include "soil/soilprops.hpp"

namespace trelk::pile {

namespace {

// Capacities and displacements at most this large count as 0.
const double kTiny = sp(1e-14);

constexpr std::size_t kSpanLen = model::kNodeSlots - 2;  // node numbers 0 .. 204 from slot 3

}  // namespace

namespace detail {

std::span<double> by_number(LlpSlots& a) { return std::span<double>(a.data() + 3, kSpanLen); }
model::NodeView<double> nv(LlpSlots& a) { return model::NodeView<double>(by_number(a)); }

void soil_movement_setup(RunContext& ctx, int pile, LlpScratch& w, bool both_components) {
  if (ctx.input.pileglobals.nsmv > 0) {
    LLPRESET(ctx, pile);
    soil::ZERONODES(ctx, pile, by_number(w.s1));
    soil::ZERONODES(ctx, pile, by_number(w.s2));
    soil::ZERONODES(ctx, pile, by_number(w.fsmov));
    soil::SOILMOVE1(ctx, pile, by_number(w.s1));
    if (both_components) soil::SOILMOVE2(ctx, pile, by_number(w.s2));
  }
  if (ctx.run.arrays.PILESMVFLG(pile) > 0) {
    soil::ZERONODES(ctx, pile, by_number(w.s1));
    soil::ZERONODES(ctx, pile, by_number(w.s2));
    soil::ZERONODES(ctx, pile, by_number(w.fsmov));
    NODEINTERP3(ctx, pile, by_number(w.s1));
    if (both_components) NODEINTERP4(ctx, pile, by_number(w.s2));
  }
}

namespace {

// The deflections the p-y curves read, into w.defl (slots 4 to n + 4): the resultant of
// the two planes' deflections, or in moving soil that of the displacement relative to the
// soil. A value that is not a finite number reaches the curves as 0.
void relative_deflections(int n, bool moving, LlpScratch& w) {
  for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
    const double d1 = moving ? w.y1[s] - w.s1[s] : w.y1[s];
    const double d2 = moving ? w.y2[s] - w.s2[s] : w.y2[s];
    const double r = std::sqrt(d1 * d1 + d2 * d2);
    w.defl[s] = std::isfinite(r) ? r : 0.0;
  }
}

// An unknown below the tip as an affine function of y(n+2) and y(n+3).
struct Aff {
  double c = 0.0, u = 0.0, v = 0.0;
};
Aff lin(double a, double b, const Aff& p, double cc, const Aff& q) {
  return {a + b * p.c + cc * q.c, b * p.u + cc * q.u, b * p.v + cc * q.v};
}

}  // namespace

// One bending plane: head deflection y0, the point above the head y(-1) = a + c y(1).
void solve_plane(int n, double h2, double h4, const LlpSlots& R, const LlpSlots& Q, const LlpSlots& Es,
                 const LlpSlots& wt, double y0, double a, double c, LlpScratch& w, LlpSlots& y) {
  LlpSlots& A = w.A;
  LlpSlots& B = w.B;
  LlpSlots& C = w.C;
  A[3] = a;
  B[3] = 0.0;
  C[3] = c;
  A[4] = y0;
  B[4] = 0.0;
  C[4] = 0.0;
  for (int i = 1; i <= n + 1; ++i) {
    const std::size_t s = static_cast<std::size_t>(i + 4);
    const double Rm = R[s - 1], R0 = R[s], Rp = R[s + 1];
    const double qh2 = Q[s] * h2;
    const double bp = (B[s - 2] - 2.0) * Rm - 2.0 * R0 + qh2;
    const double D = Es[s] * h4 + Rp + 4.0 * R0 + Rm - 2.0 * qh2 + bp * B[s - 1] + C[s - 2] * Rm;
    const double g = D == 0.0 ? 0.0 : -1.0 / D;
    C[s] = g * Rp;
    B[s] = g * (-2.0 * R0 - 2.0 * Rp + qh2 + bp * C[s - 1]);
    A[s] = g * (Rm * A[s - 2] - wt[s] * h4 + bp * A[s - 1]);
  }

  // Tip: zero moment and zero shear at node n, for u = y(n+2) and v = y(n+3).
  const std::size_t t = static_cast<std::size_t>(n + 4);  // slot of the tip
  const Aff v3{0.0, 0.0, 1.0}, u2{0.0, 1.0, 0.0};
  const Aff y1 = lin(A[t + 1], B[t + 1], u2, C[t + 1], v3);  // y(n+1)
  const Aff y0n = lin(A[t], B[t], y1, C[t], u2);             // y(n)
  const Aff ym1 = lin(A[t - 1], B[t - 1], y0n, C[t - 1], y1);  // y(n-1)
  const Aff ym2 = lin(A[t - 2], B[t - 2], ym1, C[t - 2], y0n);  // y(n-2)
  // moment: y(n-1) - 2 y(n) + y(n+1) = 0
  const Aff e1{ym1.c - 2.0 * y0n.c + y1.c, ym1.u - 2.0 * y0n.u + y1.u, ym1.v - 2.0 * y0n.v + y1.v};
  // shear, times the tip rigidity: R (y(n+2) - y(n-2)) + (Q h^2 - 2 R)(y(n+1) - y(n-1)) = 0
  const double Rt = R[t], ft = Q[t] * h2 - 2.0 * Rt;
  const Aff e2{Rt * (u2.c - ym2.c) + ft * (y1.c - ym1.c), Rt * (u2.u - ym2.u) + ft * (y1.u - ym1.u),
               Rt * (u2.v - ym2.v) + ft * (y1.v - ym1.v)};
  const double det = e1.u * e2.v - e1.v * e2.u;
  double u = 0.0, v = 0.0;
  if (det != 0.0) {
    u = (-e1.c * e2.v + e1.v * e2.c) / det;
    v = (-e2.c * e1.u + e2.u * e1.c) / det;
  }
  y[t + 3] = v;
  y[t + 2] = u;
  for (std::size_t s = t + 1; s >= 3; --s) y[s] = A[s] + B[s] * y[s + 1] + C[s] * y[s + 2];
  y[1] = y[2] = 0.0;
}

// The point above the head, y(-1) = a + c y(1), of one plane.
void head_condition(int code, double y0, double theta, double k, double R0, double h, double& a, double& c) {
  if (code == 1) {
    a = 2.0 * y0;
    c = -1.0;
  } else if (code == 2) {
    a = 2.0 * h * theta;
    c = 1.0;
  } else {
    const double d = 2.0 * R0 + k * h;
    a = (2.0 * theta * k * h * h + 4.0 * y0 * R0) / d;
    c = (k * h - 2.0 * R0) / d;
  }
}

namespace {

// The rigidities of one pile at its nodes, with the values they were looked up from.
class SectionStore final : public model::PileStore {
 public:
  std::vector<double> key;       // the pile type and its sections, the head, the node positions
  std::vector<double> ei1, ei2;  // by node k = 0..n
};

// The pile type with its sections' rigidities, the head and the node positions.
template <class Put>
void rigidity_inputs(const RunContext& ctx, int pile, int type, int n, Put put) {
  soil::pile_type_inputs(ctx, type, {&model::Psecttables::SECEI1, &model::Psecttables::SECEI2}, put);
  put(n);
  put(ctx.run.arrays.PILEHEADX(pile));
  for (int k = 0; k <= n; ++k) put(ctx.run.arrays.NODEXP(pile, k + 1));
}

#ifdef TRELK_CHECK_CACHES
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
#endif

}  // namespace

void section_rigidities(RunContext& ctx, int pile, int type, int n, LlpSlots& R1, LlpSlots* R2) {
  auto& A = ctx.run.arrays;
  auto& v = ctx.state.pilecache.sections;
  SectionStore* st = nullptr;
  if (pile >= 1 && static_cast<std::size_t>(pile) < v.size()) {
    auto& slot = v[static_cast<std::size_t>(pile)];
    if (!slot) slot = std::make_unique<SectionStore>();
    st = dynamic_cast<SectionStore*>(slot.get());
  }
  if (st != nullptr) {
    const auto inputs = [&](auto put) { rigidity_inputs(ctx, pile, type, n, put); };
    if (st->generation != ctx.state.pilecache.generation || !model::key_holds(st->key, inputs)) {
      model::key_keep(st->key, inputs);
      st->ei1.resize(static_cast<std::size_t>(n + 1));
      st->ei2.resize(static_cast<std::size_t>(n + 1));
      for (int k = 0; k <= n; ++k) {
        const double x = A.NODEXP(pile, k + 1);
        st->ei1[static_cast<std::size_t>(k)] = soil::PSECTEI1(ctx, pile, type, x);
        st->ei2[static_cast<std::size_t>(k)] = soil::PSECTEI2(ctx, pile, type, x);
      }
      st->generation = ctx.state.pilecache.generation;
    }
  }
  for (std::size_t s = 3; s <= static_cast<std::size_t>(n + 6); ++s) {
    const int k = std::clamp(static_cast<int>(s) - 4, 0, n);
    if (st != nullptr) {
      R1[s] = st->ei1[static_cast<std::size_t>(k)];
      if (R2 != nullptr) (*R2)[s] = st->ei2[static_cast<std::size_t>(k)];
#ifdef TRELK_CHECK_CACHES
      const double x = A.NODEXP(pile, k + 1);
      if (!same_bits(R1[s], soil::PSECTEI1(ctx, pile, type, x)) ||
          (R2 != nullptr && !same_bits((*R2)[s], soil::PSECTEI2(ctx, pile, type, x)))) {
        std::fprintf(stderr, "section store of pile %d does not match a fresh lookup\n", pile);
        std::abort();
      }
#endif
      continue;
    }
    const double x = A.NODEXP(pile, k + 1);
    R1[s] = soil::PSECTEI1(ctx, pile, type, x);
    if (R2 != nullptr) (*R2)[s] = soil::PSECTEI2(ctx, pile, type, x);
  }
}

double net_head_force(int n, double h, const LlpSlots& p, const LlpSlots& wt) {
  double sum = 0.0;
  for (int k = 0; k <= n; ++k) {
    const std::size_t s = static_cast<std::size_t>(k + 4);
    const double f = (k == 0 || k == n) ? 0.5 * h : h;
    sum += (p[s] - wt[s]) * f;
  }
  return sum;
}

void moving_soil_reactions(double P, double s1, double s2, double& r1, double& r2) {
  if (s1 == 0.0 && s2 == 0.0) return;
  const double sa = std::sqrt(s1 * s1 + s2 * s2);
  r1 = -P * s1 / sa;
  r2 = -P * s2 / sa;
}

void relative_soil_reactions(double P, double r1, double r2, double s1, double s2, double& c1, double& c2,
                             double& rr) {
  rr = (r1 * s1 + r2 * s2 > 0.0) ? -P : P;
  if (r1 * s2 == r2 * s1) {
    moving_soil_reactions(rr, s1, s2, c1, c2);
    return;
  }
  const double ra = std::sqrt(r1 * r1 + r2 * r2);
  c1 = P * r1 / ra;
  c2 = P * r2 / ra;
}

void no_closure(int pile, int itmax, bool to_results, PileEvents& ev) {
  static const io::Format fmt(
      "(/,/,5X,'** WARNING **  ','NO CLOSURE OF A LLP AFTER ',I5,2X,'ITERATIONS',10X,'PILE GROUP',I5)");
  const std::string text = io::format_to_string(fmt, itmax, pile);
  if (to_results) ev.add_record(kResultsFile, text);
  ev.add_record(kRuntimeFile, text);
  ev.raise_solver_status(kSolvPileOpen);
}

}  // namespace detail

using detail::by_number;
using detail::head_condition;
using detail::net_head_force;
using detail::relative_soil_reactions;
using detail::nv;
using detail::soil_movement_setup;
using detail::no_closure;
using detail::solve_plane;

void LLP(RunContext& ctx, int pile, double y01, double theta1, double y02, double theta2, double N, double T,
         double& V1, double& V2, double& M1, double& M2, int& status, std::span<const double, 6> ldisp,
         std::span<const double, 36> rot, const NodeSlots& axmove, const NodeSlots& axforce, PileEvents& ev,
         LlpScratch& w, const model::PileCall& call) {
  auto& A = ctx.run.arrays;
  V1 = V2 = M1 = M2 = 0.0;
  w.iterations = 0;

  // 1. Constants and cleared work arrays.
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
  for (LlpSlots* a : {&w.y1, &w.y2, &w.y1old, &w.y2old, &w.R1, &w.R2, &w.hinge1, &w.hinge2, &w.Q, &w.Es, &w.q1,
                      &w.q2, &w.s1, &w.s2, &w.w1, &w.w2, &w.A, &w.B, &w.C, &w.defl, &w.fsmov, &w.preac, &w.th1,
                      &w.th2, &w.M1, &w.M2, &w.V1, &w.V2, &w.p1, &w.p2, &w.stress, &w.rm, &w.rv})
    std::fill(a->begin(), a->begin() + static_cast<std::ptrdiff_t>(top + 1), 0.0);

  const auto& pc = ctx.state.pilecase;
  const bool userpy = ctx.run.anlctl.user_py_ctl() == 1 && A.PILEPYSET(pile) > 0;
  const bool nonlinear_ei = ctx.run.anlctl.nonlinear_ei_ctl() > 0;
  const bool profile = ctx.input.pileglobals.nsmv > 0;
  const bool moving = profile || A.PILESMVFLG(pile) > 0;

  // 2, 3. Soil movement from the profile, then from the case's stations.
  soil_movement_setup(ctx, pile, w, true);
  // 4. Distributed loads; the load term starts as the load.
  if (A.PILEDLDFLG(pile) != 0) {
    NODEINTERP(ctx, pile, by_number(w.q1));
    NODEINTERP2(ctx, pile, by_number(w.q2));
  }
  copy_used(w.q1, w.w1);
  copy_used(w.q2, w.w2);

  // 5. Initial soil moduli.
  if (userpy) {
    soil::SOILMOD(ctx, pile, w.defl, w.Es, nv(w.s1), nv(w.s2), nv(w.fsmov),
                  nv(w.preac));
  } else {
    const int L = ctx.tables.soillayers.NLAYER;
    int li = 1;
    for (int k = 0; k <= n; ++k) {
      const double d = A.NODEDEPTH(pile, k + 1);
      if (L >= 1 && li < L && d >= ctx.tables.soillayers.XTOP(li)) ++li;
      w.Es[static_cast<std::size_t>(k + 4)] =
          li == 1 ? 0.0 : soil::COHESIONAT2(ctx, d) * (d - A.PILEGROUND(pile) - A.PILEHEADX(pile));
    }
  }

  // 6. Axial force.
  const bool axvar = ctx.run.anlctl.axvarflag == 1 && A.PILELSUSER(pile) < 1;
  for (std::size_t s = 3; s <= static_cast<std::size_t>(n + 6); ++s) {
    if (axvar) {
      const int k = std::clamp(static_cast<int>(s) - 4, 0, n);
      w.Q[s] = axforce(k + 4);
    } else {
      w.Q[s] = N;
    }
  }

  // 7. Rigidities.
  detail::section_rigidities(ctx, pile, type, n, w.R1, &w.R2);
  if (nonlinear_ei) {
    EISECANT(ctx, pile, 0, N, w.R1, w.y1, w.hinge1);
    EISECANT(ctx, pile, 1, N, w.R2, w.y2, w.hinge2);
  }

  // 8. Head conditions.
  double a1 = 0.0, c1 = 0.0, a2 = 0.0, c2 = 0.0;
  head_condition(A.PILECONN(pile), y01, theta1, A.PILESPRZ(pile), w.R1[4], h, a1, c1);
  head_condition(A.PILECONNY(pile), y02, theta2, A.PILESPRY(pile), w.R2[4], h, a2, c2);

  // Iteration.
  bool closed = false;
  int it = 1;
  for (;;) {
    w.iterations = it;
    // 9. Rigidities from the previous deflections.
    if (pc.eiprevit == 1 && nonlinear_ei) {
      EISECANT(ctx, pile, 0, N, w.R1, w.y1, w.hinge1);
      EISECANT(ctx, pile, 1, N, w.R2, w.y2, w.hinge2);
    }
    // 10, 11. Both planes.
    solve_plane(n, h2, h4, w.R1, w.Q, w.Es, w.w1, y01, a1, c1, w, w.y1);
    solve_plane(n, h2, h4, w.R2, w.Q, w.Es, w.w2, y02, a2, c2, w, w.y2);
    // 12. Rigidities from the new deflections.
    if (pc.eiprevit == 0 && nonlinear_ei) {
      EISECANT(ctx, pile, 0, N, w.R1, w.y1, w.hinge1);
      EISECANT(ctx, pile, 1, N, w.R2, w.y2, w.hinge2);
    }
    // 13. Closure, never in the first iteration.
    if (it != 1) {
      const double tol = model::closure_tolerance(pc);
      closed = true;
      for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
        if (!(std::fabs(w.y1[s] - w.y1old[s]) < tol) || !(std::fabs(w.y2[s] - w.y2old[s]) < tol)) {
          closed = false;
          break;
        }
      }
      if (closed) break;
    }
    // 14. Iteration limit.
    ++it;
    if (it > pc.pitermax) {
      // To the results report in an ordinary analysis and at a pushover point, whose
      // ending moves the words of its analysis under the point's heading.
      no_closure(pile, pc.pitermax, pc.anlkind == 0, ev);
      break;
    }
    // A stop request ends the iteration where it stands (looked at every few passes).
    if (ctx.run.stoprequest.poll(it)) {
      ev.raise_status(kStatusStopped);
      return;
    }
    // 15. New soil moduli at the resultant deflection. A deflection that is not a finite
    // number (a first solution without any soil support) reaches the curves as 0. In
    // moving soil the curves read the size of the displacement relative to the soil, the
    // vector (y1 - s1, y2 - s2) in the pile's lateral plane, and are handed no movement of
    // their own (the load term below adds the push of the soil).
    detail::relative_deflections(n, moving, w);
    LlpSlots& cs1 = moving ? w.zero : w.s1;
    LlpSlots& cs2 = moving ? w.zero : w.s2;
    if (userpy) {
      soil::SOILMOD(ctx, pile, w.defl, w.Es, nv(cs1), nv(cs2), nv(w.fsmov),
                    nv(w.preac));
    } else {
      soil::PYCURVE(ctx, type, status, pile, pile, nv(w.defl), nv(w.Es), nv(cs1),
                    nv(cs2), nv(w.fsmov), nv(w.preac));
      if (status != 0) {
        ev.raise_status(status);
        return;
      }
    }
    if (moving) {
      for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
        w.w1[s] = w.Es[s] * w.s1[s] + w.q1[s];
        w.w2[s] = w.Es[s] * w.s2[s] + w.q2[s];
      }
    }
    copy_used(w.y1, w.y1old);
    copy_used(w.y2, w.y2old);
  }

  const int mode = call.storemode;
  // Without closure only the result pass goes on, to store the last iteration's results.
  if (!closed && mode != 1) return;

  // 16. Slopes, moments, shears, soil reactions.
  const auto plane_results = [&](const LlpSlots& y, const LlpSlots& R, LlpSlots& th, LlpSlots& M, LlpSlots& V,
                                 LlpSlots& p) {
    for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 5); ++s)
      M[s] = -R[s] * (y[s - 1] - 2.0 * y[s] + y[s + 1]) / h2;
    for (std::size_t s = 4; s <= static_cast<std::size_t>(n + 4); ++s) {
      th[s] = (y[s + 1] - y[s - 1]) / h2x;
      V[s] = s == 4 ? w.Q[s] * th[s] - (M[s + 1] - M[s]) / h : w.Q[s] * th[s] - (M[s + 1] - M[s - 1]) / h2x;
      p[s] = w.Es[s] * y[s];
    }
  };
  plane_results(w.y1, w.R1, w.th1, w.M1, w.V1, w.p1);
  plane_results(w.y2, w.R2, w.th2, w.M2, w.V2, w.p2);

  // 17. Head values: the trapezoidal sums of the net soil reaction.
  const double sum1 = net_head_force(n, h, w.p1, w.w1);
  const double sum2 = net_head_force(n, h, w.p2, w.w2);
  const double hm1 = w.M1[4], hm2 = w.M2[4];

  // 18, 19. Stresses and capacity ratios, which only the result pass stores.
  const double brf = pc.bendrf, srf = pc.shearrf;
  for (int k = 0; k <= n && mode == 1; ++k) {
    const std::size_t s = static_cast<std::size_t>(k + 4);
    const double x = A.NODEXP(pile, k + 1);
    double bend = 0.0;
    if (soil::PSECTNOSTR(ctx, pile, type, x) == 0) {
      const double I1 = soil::PSECTMOI1(ctx, pile, type, x), I2 = soil::PSECTMOI2(ctx, pile, type, x);
      if (soil::PSECTSHAPE(ctx, pile, type, x) > 1) {
        const double d1 = soil::PSECTDEPTH1(ctx, pile, type, x), d2 = soil::PSECTDEPTH2(ctx, pile, type, x);
        bend = std::fabs(w.M1[s] * d1 / (2.0 * I1)) + std::fabs(w.M2[s] * d2 / (2.0 * I2));
      } else {
        const double D = soil::PSECTDIAM(ctx, pile, type, x);
        const double b1 = w.M1[s] * D / (2.0 * I1), b2 = w.M2[s] * D / (2.0 * I2);
        bend = std::sqrt(b1 * b1 + b2 * b2);
      }
    }
    w.stress[s] = std::fabs(w.Q[s]) / soil::PSECTAREA(ctx, pile, type, x) + bend;
    const double mp1 = soil::PSECTMPL1(ctx, pile, type, x), mp2 = soil::PSECTMPL2(ctx, pile, type, x);
    w.rm[s] = (mp1 > kTiny && mp2 > kTiny) ? std::sqrt(std::pow(w.M1[s] / mp1, 2) + std::pow(w.M2[s] / mp2, 2)) / brf
                                           : 0.0;
    const double vb1 = soil::PSECTLIMB1(ctx, pile, type, x), vb2 = soil::PSECTLIMB2(ctx, pile, type, x);
    w.rv[s] = (vb1 > kTiny && vb2 > kTiny) ? std::sqrt(std::pow(w.V1[s] / vb1, 2) + std::pow(w.V2[s] / vb2, 2)) / srf
                                           : 0.0;
  }

  // 20. Head force and displacement in pile and global axes.
  const std::array<double, 6> fh{N, sum1, sum2, T, -hm2, hm1};
  std::array<double, 6> fg{}, dg{};
  analysis::MATVEC6(fg, rot, fh);
  analysis::MATVEC6(dg, rot, ldisp);

  if (closed) {
    V1 = sum1;
    V2 = sum2;
    M1 = hm1;
    M2 = hm2;
  }

  // 21. Storage by the write mode.
  if (mode == 2) {
    auto& K = A.EQKTOPC;
    K(pile, 1) = N;
    double k0 = 0.0;
    if (std::fabs(ldisp[0]) <= kTiny) {
      AXIALK0(ctx, pile, 1, k0);
      K(pile, 2) = k0;
    } else {
      K(pile, 2) = N / ldisp[0];
    }
    if (std::fabs(ldisp[3]) <= kTiny) {
      TORSK0(ctx, pile, 1, k0);
      K(pile, 3) = k0;
    } else {
      K(pile, 3) = T / ldisp[3];
    }
    K(pile, 4) = h;
    for (int k = 0; k <= n; ++k) {
      const std::size_t s = static_cast<std::size_t>(k + 4);
      A.EQKALONG(pile, k + 4, 1) = k * h;
      A.EQKALONG(pile, k + 4, 2) = std::fabs(w.y1[s]) <= kTiny ? w.Es[s] : w.p1[s] / w.y1[s];
      A.EQKALONG(pile, k + 4, 3) = std::fabs(w.y2[s]) <= kTiny ? w.Es[s] : w.p2[s] / w.y2[s];
    }
    return;
  }
  if (mode != 1) return;

  PHEADUPD(ctx, pile, w.stress[4], dg, ldisp, fg, fh);

  // 22. The node columns of the record, nodes 0 to n (the other slots are not stored):
  // the moments as -M, the soil reactions along the soil movement where the pile has
  // one, the capacity ratios only for a combination.
  const bool combo = ctx.state.casecount.combno != 0;
  for (LlpSlots* a : {&w.ax, &w.yr, &w.gx, &w.gy, &w.gz, &w.gr, &w.mz, &w.my, &w.mr, &w.vr, &w.r1, &w.r2, &w.rr})
    a->fill(0.0);
  for (int k = 0; k <= n; ++k) {
    const int s = k + 4;
    const auto e = static_cast<std::size_t>(s);
    const double y1 = w.y1[e], y2 = w.y2[e];
    w.ax[e] = axvar ? axmove(s) : 0.0;
    w.yr[e] = soil::RESULTANT(y1, y2);
    PILEROT(ctx, pile, w.ax[e], y1, y2, w.gx[e], w.gy[e], w.gz[e]);
    w.gr[e] = soil::RESULTANT(w.gy[e], w.gz[e]);
    w.mz[e] = -w.M1[e];
    w.my[e] = -w.M2[e];
    w.mr[e] = soil::RESULTANT(w.mz[e], w.my[e]);
    w.vr[e] = soil::RESULTANT(w.V1[e], w.V2[e]);
    double r1 = w.p1[e], r2 = w.p2[e];
    double rr = soil::RESULTANT(r1, r2);
    if (moving) relative_soil_reactions(std::fabs(w.preac[e]), y1 - w.s1[e], y2 - w.s2[e], w.s1[e], w.s2[e], r1, r2, rr);
    w.r1[e] = r1;
    w.r2[e] = r2;
    w.rr[e] = rr;
    if (!combo) w.rm[e] = w.rv[e] = 0.0;
  }

  // 23. The node record, the columns in the order of NODERES, stored for the pile.
  SAVELLPVEC(w.rec, {&w.ax, &w.y1, &w.y2, &w.yr, &w.gx, &w.gy, &w.gz, &w.gr, &w.mz, &w.my, &w.mr, &w.V1, &w.V2,
                     &w.vr, &w.r1, &w.r2, &w.rr, &w.Q, &w.stress, &w.R1, &w.R2, &w.q1, &w.q2, &w.rm, &w.rv, &w.th1,
                     &w.th2, &w.hinge1, &w.hinge2});
  SAVELLPNODE(ctx, pile, n + 4, w.rec);
}

}  // namespace trelk::pile
