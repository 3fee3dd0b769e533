/*
 * Keeps one pile's node results and head values in the model arrays with their running envelopes,
 * and adds three services: copying node springs, turning a vector into global axes, and building
 * the soil-movement profile in pile axes. SAVELLPVEC first fills a NodeRecord column by column.
 * SAVELLPNODE then stores its slots 4 to last, resetting NODERESA and NODERESB while ENVCOUNT is 1
 * and widening them after. PHEADUPD handles the head values the same way. LLPRESET writes the
 * pile's profile rows from the input depths and the current movement levels.
 */
#include "pile/noderes.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/context.hpp"

namespace trelk::pile {

namespace {

// The value the PI word holds during every analysis; a constant here, so that the pile
// loops never write the shared word.
constexpr double kPi = 3.141592653589793;
// The model word's value that selects the planar projection in LLPRESET.
constexpr int kPlanarModel = 2;

}  // namespace

void SAVELLPVEC(NodeRecord& rec, const std::array<const NodeColumn*, model::kNodeQuantities>& cols) {
  for (int q = 1; q <= model::kNodeQuantities; ++q) {
    const NodeColumn* c = cols[static_cast<std::size_t>(q - 1)];
    assert(c != nullptr);
    // Element 0 of a column is unused, so record slot s takes column element s for s = 1 to
    // kNodeSlots.
    for (int s = 1; s <= model::kNodeSlots; ++s) rec(s, q) = (*c)[static_cast<std::size_t>(s)];
  }
}

void SAVELLPNODE(RunContext& ctx, int pile, int last, const NodeRecord& rec) {
  auto& A = ctx.run.arrays;
  assert(last <= model::kNodeSlots);
  // The clamp keeps the loop inside the arrays when asserts are compiled out.
  last = std::min(last, model::kNodeSlots);
  const bool first = ctx.state.casecount.envcount == 1;
  // Slots 1 to 3 lie above the head and are never stored.
  for (int s = 4; s <= last; ++s) {
    for (int q = 1; q <= model::kNodeQuantities; ++q) {
      const double v = rec(s, q);
      double& lo = A.NODERESA(pile, s, q);
      double& hi = A.NODERESB(pile, s, q);
      // A first pass copies the values, so extremes from before the envelope restart cannot
      // survive.
      if (first) {
        lo = v;
        hi = v;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      A.NODERES(pile, s, q) = v;
    }
  }
}

void PHEADUPD(RunContext& ctx, int pile, double stress, std::span<const double, 6> gdisp,
              std::span<const double, 6> ldisp, std::span<const double, 6> gforce, std::span<const double, 6> lforce) {
  auto& A = ctx.run.arrays;
  for (int i = 1; i <= 6; ++i) {
    A.PHEADVAL1(pile, i) = ldisp[i - 1];
    A.PHEADVAL1(pile, i + 6) = lforce[i - 1];
    A.PHEADVAL2(pile, i) = gdisp[i - 1];
    A.PHEADVAL2(pile, i + 6) = gforce[i - 1];
  }
  A.PHEADVAL1(pile, 13) = stress;
  A.PHEADVAL2(pile, 13) = stress;
  const bool first = ctx.state.casecount.envcount == 1;
  // The values are read back after being written, so all 13 head values (6 displacements, 6
  // forces, stress) enter the envelope.
  for (int i = 1; i <= model::kHeadValues; ++i) {
    const double v1 = A.PHEADVAL1(pile, i), v2 = A.PHEADVAL2(pile, i);
    if (first) {
      A.PHEADMAX1(pile, i) = A.PHEADMIN1(pile, i) = v1;
      A.PHEADMAX2(pile, i) = A.PHEADMIN2(pile, i) = v2;
    } else {
      A.PHEADMAX1(pile, i) = std::max(A.PHEADMAX1(pile, i), v1);
      A.PHEADMIN1(pile, i) = std::min(A.PHEADMIN1(pile, i), v1);
      A.PHEADMAX2(pile, i) = std::max(A.PHEADMAX2(pile, i), v2);
      A.PHEADMIN2(pile, i) = std::min(A.PHEADMIN2(pile, i), v2);
    }
  }
}

void PILEVEC(const RunContext& ctx, int pile, std::span<double> dst) {
  const auto& A = ctx.run.arrays;
  const int n = ctx.tables.piletypes.PTNINC(A.PILEPROP(pile));
  // Node count bounded by dst: for n = 10 and a dst of 8, only nodes 0 to 7 are copied.
  const int count = std::min(n + 1, static_cast<int>(dst.size()));
  for (int k = 0; k < count; ++k) dst[static_cast<std::size_t>(k)] = A.EQKNODE(pile, k + 1);
}

void PILEROT(const RunContext& ctx, int pile, double x, double y, double z, double& X, double& Y, double& Z) {
  const auto& A = ctx.run.arrays;
  const double a = A.PILEALPHA(pile), b = A.PILEBETA(pile), t = A.PILETHETA(pile);
  // The rotation turns (y, z) by theta, then (x, y1) by beta, then (u, z1) by alpha; with all
  // three angles 0 it gives X = -y, Y = x, Z = z.
  const double y1 = y * std::cos(t) - z * std::sin(t);
  const double z1 = y * std::sin(t) + z * std::cos(t);
  X = x * std::sin(b) - y1 * std::cos(b);
  const double u = x * std::cos(b) + y1 * std::sin(b);
  Y = u * std::cos(a) - z1 * std::sin(a);
  Z = u * std::sin(a) + z1 * std::cos(a);
}

void LLPRESET(RunContext& ctx, int pile) {
  const int m = ctx.input.pileglobals.nsmv;
  if (m <= 0) return;
  // The input reader refuses a profile of more than 25 points, the size of the pile's
  // profile rows.
  assert(m <= model::kSmvProfilePoints);
  const int np = std::min(m, model::kSmvProfilePoints);
  auto& A = ctx.run.arrays;
  const auto& sm = ctx.input.soilmove;
  const auto& level = ctx.state.smovelevel;
  // The first np profile points are cleared before filling; in the planar model SMVPROFV2 stays 0.
  for (int j = 1; j <= np; ++j) A.SMVPROFX(pile, j) = A.SMVPROFV1(pile, j) = A.SMVPROFV2(pile, j) = 0.0;
  const bool planar = ctx.run.anlctl.model == kPlanarModel;
  for (int j = 1; j <= np; ++j) {
    A.SMVPROFX(pile, j) = sm.depth(j);
    const double Yj = level.worky(j), Zj = level.workz(j);
    if (planar) {
      // Across the battered pile in the plane; there is no second component.
      A.SMVPROFV1(pile, j) = Yj * std::sin(kPi / 2.0 - A.PILEANGLE(pile));
    } else {
      // The horizontal movement projected on the pile's local y and z axes.
      const double a = A.PILEALPHA(pile), b = A.PILEBETA(pile), t = A.PILETHETA(pile);
      // The movement is split along and across the direction alpha, the along-part scaled by sin
      // beta, and the pair is then turned by theta onto local y and z.
      const double u = (Yj * std::cos(a) + Zj * std::sin(a)) * std::sin(b);
      const double w = Zj * std::cos(a) - Yj * std::sin(a);
      A.SMVPROFV1(pile, j) = u * std::cos(t) + w * std::sin(t);
      A.SMVPROFV2(pile, j) = w * std::cos(t) - u * std::sin(t);
    }
  }
}

}  // namespace trelk::pile
