#include "loadtransfer/axdist.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"
#include "loadtransfer/unitres.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "soil/soildefaults.hpp"
#include "soil/soilprops.hpp"

namespace trelk::loadtransfer {

namespace soilcode = model::soilcode;

namespace {

// Half-width of the central difference of the search, and the smallest tip movement at
// which it is used whole (below it the step is half the movement).
const double kSearchStep = sp(1e-6);

// Writes the node values of one march into the node slots: the lower node of every
// accepted segment, and the head once the top segment is accepted. March node j (1 the
// head) is node j - 1, in slot j + 3.
void store_march(const MarchResult& r, int n, NodeSlots& movement, NodeSlots& load) {
  for (int seg = 1; seg <= r.segments; ++seg) {
    const int j = n + 2 - seg;
    movement(j + 3) = r.move(j);
    load(j + 3) = r.load(j);
  }
  if (r.segments == n) {
    movement(4) = r.move(1);
    load(4) = r.load(1);
  }
}

bool clay_tip(int code) { return code <= soilcode::kStiffClay || code == soilcode::kStiffClayK || code == soilcode::kSoftClayJ || code == soilcode::kSoftClayK; }

}  // namespace

void raise_solver_status(RunContext& ctx, int value) { io::combine_solver_status(ctx.state.pilestatus.solvstat, value); }

double axdist_tip_capacity(RunContext& ctx, int kind, int& code, double xt, double zt, double area, double c,
                           double phi, int& status) {
  const int units = ctx.run.numconst.unitsys;
  const double given = area * soil::TIPMAXAT(ctx, xt, status);
  if (status != 0) return 0.0;
  if (c > sp(0.1) && phi < 1e-4) code = 3;  // cohesive soil at the tip: taken as clay
  double q = given;
  if (clay_tip(code)) {
    if (q < 1e-10) q = 9.0 * c * area;
    return q;
  }
  if (q < 1e-10) {
    // The sand estimate, without a cohesion term.
    const double gamma = soil::AVGUNITWT(ctx, xt, status);
    if (status != 0) return 0.0;
    const double nq = bearing_nq(phi);
    if (kind == kDrilledShaft) {
      bool sand_value;
      const double qs = drilled_sand_tip(units, phi, gamma, zt, nq, sand_value);
      if (phi < sp(0.5236))
        q = qs;  // a token resistance, not scaled by the area
      else if (sand_value)
        q = qs * area;
    } else {
      const double z = zt < 1e-10 ? 1.0 : zt;
      q = gamma * z * nq * area;
    }
  }
  if (code == soilcode::kUserCurves || code == soilcode::kVuggyLimestone || code == soilcode::kWeakRock || code == soilcode::kLiquefiedSand) {
    q = given;
    if (q < 1e-10) q = 9.0 * c * area;
  }
  return q;
}

void AXCURVES(RunContext& ctx, int pile, int property, double d, int& status, AxialScratch& s) {
  if (status != 0) return;
  s.passes = 0;
  s.nodes.count = 0;
  if (!pile_geometry(ctx, property, pile, s.pg, status)) return;
  build_section_list(ctx, property, s.pg, s.sl);
  build_node_curves(ctx, s.pg, true, s.nodes, status);
}

void AXSOLVE(RunContext& ctx, int pile, int property, double d, int& status, AxialScratch& s) {
  if (status != 0) return;
  const PileGeometry& pg = s.pg;
  const int units = ctx.run.numconst.unitsys;
  // Nodes 1 and 2 at the ground line: the friction of the segments next to the head is
  // interpolated from the ground line down.
  s.nodes.x(1) = pg.g;
  s.nodes.x(2) = pg.g;
  build_section_list(ctx, property, pg, s.sl);

  // Tip: the area by the sign of the head movement, the soft-clay e50 default whatever
  // the soil, the capacity by code.
  const double area = d >= 0.0 ? pg.Atip : sp(1e-4);
  const double xt = pg.h + pg.Lv;
  const double zt = pg.Lv - pg.g0;
  int code = ctx.tables.soillayers.KSOIL(tip_layer(ctx, xt));
  const double c = soil::COHESIONAT(ctx, xt, status);
  if (status != 0) return;
  double e50 = soil::E50AT(ctx, xt);
  if (e50 <= 0.0) soil::E50DEFAULT(c, e50, units);
  const double phi = soil::PHIAT(ctx, xt, status);
  if (status != 0) return;
  const double qtip = axdist_tip_capacity(ctx, pg.kind, code, xt, zt, area, c, phi, status);
  if (status != 0) return;
  QWCURVE(ctx, pg.kind, code, qtip, pg.D1, pg.Dtip, e50, s.nodes.phi(s.nodes.count), s.tip, status);
}

void AXDIST(RunContext& ctx, int pile, int property, double d, int& status, AxialScratch& s,
            NodeSlots& movement, NodeSlots& load) {
  s.solvstat = 0;
  if (status != 0) return;
  s.passes = 0;
  const PileGeometry& pg = s.pg;
  const int n = pg.n;

  // The tables of the pile's own generated curve.
  const auto& a = ctx.run.arrays;
  int row = 0;
  if (a.PILELSUSER.allocated() && pile >= 1 && pile <= a.PILELSUSER.upper(1)) row = -a.PILELSUSER(pile);
  if (row < 1 || !a.AXTRCURV2.allocated() || !a.AXTRCURV4.allocated() || row > a.AXTRCURV2.upper(1) ||
      row > a.AXTRCURV4.upper(1) || a.AXTRCURV2.upper(2) < kAxTablePoints ||
      a.AXTRCURV4.upper(2) < kAxTablePoints) {
    static const io::Format fmt("(/,29X,\"**** WARNING ****\",/,5X,A)");
    io::write(ctx.run.units, model::fch::RUNTIMEFILE, fmt,
              "AXIAL LOAD DISTRIBUTION: PILE " + std::to_string(pile) + " HAS NO GENERATED LOAD-SETTLEMENT CURVE");
    status = kStatusInputError;
    return;
  }
  if (!std::isfinite(d)) {
    raise_solver_status(ctx, kSolveStatusAxialNoConvergence);
    s.solvstat = kSolveStatusAxialNoConvergence;
    return;
  }
  auto H = [&](int i) { return a.AXTRCURV4(row, i); };  // head movements
  auto T = [&](int i) { return a.AXTRCURV2(row, i); };  // tip movements

  // The starting tip movement: interpolated in the tables, with the bracket around d;
  // beyond either end of the tables a single pass at the end point.
  bool single = false;
  double v = 0.0, hlo = 0.0, tlo = 0.0, hhi = 0.0, thi = 0.0;
  auto line_at_d = [&]() {
    const double span = hhi - hlo;
    if (!(span != 0.0)) return 0.5 * (tlo + thi);  // degenerate bracket: its middle
    return tlo + (d - hlo) * (thi - tlo) / span;
  };
  if (d < H(1)) {
    v = T(1);
    single = true;
  } else if (d > H(kAxTablePoints)) {
    v = T(kAxTablePoints);
    single = true;
  } else {
    int l = 2;
    while (l <= kAxTablePoints && !(d < H(l))) ++l;
    if (l > kAxTablePoints) l = kAxTablePoints;  // d equals the last head movement
    hlo = H(l - 1);
    tlo = T(l - 1);
    hhi = H(l);
    thi = T(l);
    v = line_at_d();
  }

  const MarchGeometry mg{n, pg.L, pg.Lv, pg.dl, pg.dlv, pg.h};
  bool unsettled = false;
  // One march at tip movement w (a magnitude): its head movement, signed like v.
  auto march = [&](double w, double sign) {
    const double tl = tip_load_at(s.tip, w);
    if (!axial_march(s.nodes, s.sl, mg, tl, w, s.mr, true)) unsettled = true;
    store_march(s.mr, n, movement, load);
    return s.mr.segments == n ? sign * s.mr.move(1) : sign * s.mr.move(n + 2 - s.mr.segments);
  };

  bool converged = false;
  for (int pass = 1; pass <= kAxdistMaxPasses; ++pass) {
    s.passes = pass;
    const double av = std::abs(v);
    const double delta = av < kSearchStep ? av / 2.0 : kSearchStep;
    const double sign = v < 0.0 ? -1.0 : 1.0;
    const double Hm = march(av - delta, sign);
    const double Hp = march(av + delta, sign);
    const double H0 = march(av, sign);
    if (single) {
      converged = true;
      break;
    }
    const double err = std::abs(d - H0);
    const double ad = std::abs(d);
    if (ad >= 1e-14 ? (err <= 0.0001 * ad || (pass >= 12 && err <= 0.001 * ad)) : err <= 0.0001) {
      converged = true;
      break;
    }
    if (pass == kAxdistMaxPasses) break;  // the last pass stands
    // Narrow the bracket, then the straight line through its ends at d, or the Newton
    // step on the central difference when it stays inside the bracket.
    if (H0 > d) {
      hhi = H0;
      thi = v;
    } else {
      hlo = H0;
      tlo = v;
    }
    double next = line_at_d();
    if (Hp != Hm) {
      const double s_ = d >= 0.0 ? 1.0 : -1.0;
      const double newton = s_ * (av + (d - H0) * (2.0 * delta) / (Hp - Hm));
      if (newton >= std::min(tlo, thi) && newton <= std::max(tlo, thi)) next = newton;
    }
    v = next;
  }

  // The marches work with magnitudes: a tip movement that is not above zero (pull-out)
  // turns every node value round.
  if (!(v > 0.0)) {
    for (int k = 4; k <= n + 4; ++k) {
      movement(k) = -movement(k);
      load(k) = -load(k);
    }
  }
  if (!converged || unsettled) {
    raise_solver_status(ctx, kSolveStatusAxialNoConvergence);
    s.solvstat = kSolveStatusAxialNoConvergence;
  }
}

}  // namespace trelk::loadtransfer
