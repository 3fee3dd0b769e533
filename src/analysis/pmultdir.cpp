#include "analysis/pmultdir.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "analysis/grptreat.hpp"
#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "soil/grpfactors.hpp"

namespace trelk::analysis {

namespace {

// The sense of a predefined movement: -1 when it is negative, +1 otherwise.
double movement_sense(double v) { return v < 0.0 ? -1.0 : 1.0; }

// Recomputes the factors of both directions for the senses sY, sZ and keeps the Y pair
// as pair 0 (GRPPMULT1 writes it into pair 1).
void recompute(RunContext& ctx, double sY, double sZ) {
  soil::GRPPMULT1(ctx, sY);
  soil::GRPPMULT2(ctx, sZ);
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    A.PFACTP0(p) = A.PFACTP1(p);
    A.PFACTY0(p) = A.PFACTY1(p);
  }
}

// The rule of grptreat.hpp at the cap displacement u: how the pile heads move.
GroupLean heads_movement(RunContext& ctx, CapVecIn u, CapVecIn load) {
  auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  std::vector<HeadPos> heads;
  heads.reserve(static_cast<std::size_t>(n));
  for (int p = 1; p <= n; ++p) heads.push_back(HeadPos{A.PILEX(p), A.PILEY(p), A.PILEZ(p)});
  return group_lean(u, heads, ctx.state.capctl.CAPTOL, load);
}

// Option 1: each direction's factors blended from its two senses by the lean of the pile
// heads' movement, pair 1 kept as pair 0.
void follow_the_heads(RunContext& ctx, const GroupLean& g) {
  auto& A = ctx.run.arrays;
  soil::group_factors_blend(ctx, 0.5 * (1.0 + g.lean[0]), false);
  soil::group_factors_blend(ctx, 0.5 * (1.0 + g.lean[1]), true);
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  for (int p = 1; p <= n; ++p) {
    A.PFACTP0(p) = A.PFACTP1(p);
    A.PFACTY0(p) = A.PFACTY1(p);
  }
}

}  // namespace

void PMULTDIR(RunContext& ctx, CapVecIn u, CapVecIn load) {
  const auto& nc = ctx.run.numconst;
  const int opt = nc.grpopt;
  if (opt <= 0) return;

  double cY, cZ;
  if (opt == 3 || opt == 4) {
    if (opt == 3) recompute(ctx, movement_sense(nc.grpfac1), movement_sense(nc.grpfac2));
    cY = std::fabs(nc.grpfac1);
    cZ = std::fabs(nc.grpfac2);
    if (cY == 0.0 && cZ == 0.0) cY = cZ = 1.0;
  } else {
    // Every other option weighs the two directions by the pile heads' movement along each,
    // round-off weighing nothing; option 1 also blends each direction's factors by it.
    const GroupLean g = heads_movement(ctx, u, load);
    if (opt == 1) follow_the_heads(ctx, g);
    cY = g.weight[0];
    cZ = g.weight[1];
  }

  const double d = std::sqrt(cY * cY + cZ * cZ);
  cY = cY / d;
  cZ = cZ / d;

  auto& A = ctx.run.arrays;
  for (int p = 1; p <= nc.npiles; ++p) {
    const double py = A.PFACTP0(p) * cY, pz = A.PFACTP2(p) * cZ;
    const double yy = A.PFACTY0(p) * cY, yz = A.PFACTY2(p) * cZ;
    A.PFACTP1(p) = std::sqrt(py * py + pz * pz);
    A.PFACTY1(p) = std::sqrt(yy * yy + yz * yz);
  }
}

void PMULTDIR2D(RunContext& ctx, std::span<const double, 3> U, std::span<const double, 3> load) {
  if (ctx.run.numconst.grpopt != 1) return;
  auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  std::vector<HeadPos> heads;
  heads.reserve(static_cast<std::size_t>(n));
  for (int p = 1; p <= n; ++p)
    if (A.PILENROW(p) >= 1.0) heads.push_back(HeadPos{A.PILEHEADX(p), A.PILEHORZ(p), 0.0});
  const std::array<double, 6> u{U[0], U[1], 0.0, 0.0, 0.0, U[2]};
  const std::array<double, 6> l{load[0], load[1], 0.0, 0.0, 0.0, load[2]};
  const GroupLean g = group_lean(u, heads, ctx.state.capctl.CAPTOL, l);
  soil::group_factors_blend(ctx, 0.5 * (1.0 + g.lean[0]), false);
}

}  // namespace trelk::analysis
