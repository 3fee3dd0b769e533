// Soil movement at the nodes of a pile.
#include "soil/soilmove.hpp"

#include <algorithm>

#include "core/context.hpp"

namespace trelk::soil {

namespace {

// A profile segment thinner than this takes the mean of its two points (1e-5 as a single).
constexpr double kThinSegment = 9.999999747378752e-6;

// Node numbers 1..n+1 of the pile that the span holds: the last one, or 0.
int last_node(const RunContext& ctx, int pile, std::size_t size) {
  const int type = ctx.run.arrays.PILEPROP(pile);
  if (type < 1 || type > model::kMaxPileTypes) return 0;
  const int n = std::clamp(ctx.tables.piletypes.PTNINC(type), 0, model::kNodeSlots - 7);
  return std::min(n + 1, static_cast<int>(size) - 1);
}

// One movement component V (SMVPROFV1 or SMVPROFV2) of the pile's profile at its nodes.
void soilmove(const RunContext& ctx, int pile, const model::Array<double, 2>& V, std::span<double> out) {
  const auto& A = ctx.run.arrays;
  const int jend = last_node(ctx, pile, out.size());
  const int np = std::clamp(ctx.input.pileglobals.nsmv, 0, model::kSmvProfilePoints);
  const double ground = A.PILEHEADX(pile) + A.PILEGROUND(pile);
  const double fac = ctx.state.smovelevel.smvfac;
  int v = 2;  // running index of the call: the nodes come down the pile
  for (int i = 1; i <= jend; ++i) {
    const double w = A.NODEDEPTH(pile, i);
    out[i] = 0.0;
    if (np < 1 || ground > w || w < A.SMVPROFX(pile, 1) || w > A.SMVPROFX(pile, np)) continue;
    if (np == 1) {  // a profile of one point: the node lies on it
      out[i] = V(pile, 1) * fac;
      continue;
    }
    while (v < np && w > A.SMVPROFX(pile, v)) ++v;
    const double x0 = A.SMVPROFX(pile, v - 1), x1 = A.SMVPROFX(pile, v);
    const double v0 = V(pile, v - 1), v1 = V(pile, v);
    double val;
    if (x1 - x0 < kThinSegment) {
      val = 0.5 * (v0 + v1);
    } else {
      val = v0 + (v1 - v0) * (w - x0) / (x1 - x0);
    }
    out[i] = val * fac;
  }
}

}  // namespace

void SOILMOVE1(const RunContext& ctx, int pile, std::span<double> out) {
  soilmove(ctx, pile, ctx.run.arrays.SMVPROFV1, out);
}

void SOILMOVE2(const RunContext& ctx, int pile, std::span<double> out) {
  soilmove(ctx, pile, ctx.run.arrays.SMVPROFV2, out);
}

void ZERONODES(const RunContext& ctx, int pile, std::span<double> out) {
  const int jend = last_node(ctx, pile, out.size());
  for (int i = 1; i <= jend; ++i) out[i] = 0.0;
}

}  // namespace trelk::soil
