#include "pile/pilesoil.hpp"

#include <cassert>
#include <cmath>
#include <string>

#include "core/context.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "pile/channels.hpp"
#include "shared/logtexts.hpp"

namespace trelk::pile {

namespace {

// A node may lie this far below the bottom of the deepest layer.
const double kBelowTol = sp(1e-8);

void below_soil(RunContext& ctx, int type, int code, int& status, PileEvents& ev) {
  static const io::Format fmt(
      "(/,/,/,5X,'" TRELK_TEXT_FATAL_ERROR "',/,5X,'THE PILE LENGTH, ',E10.2,'(',A3,')',', EXTENDS BELOW THE',/,5X,"
      "'BOTTOM OF THE DEEPEST LAYER.')");
  const std::string unit = ctx.tables.unitnames.ULEN3.substr(0, 3);
  const std::string text = io::format_to_string(fmt, ctx.tables.piletypes.PTLENGTH(type), unit);
  ev.add_record(kResultsFile, text);
  ev.add_record(kRuntimeFile, text);
  status = code;
  ev.raise_status(code);
}

void setup(RunContext& ctx, int pile, double head, int code, int& status, PileEvents& ev) {
  auto& A = ctx.run.arrays;
  const auto& sl = ctx.tables.soillayers;
  const auto& pt = ctx.tables.piletypes;
  const int type = A.PILEPROP(pile);
  assert(type >= 1 && type <= model::kMaxPileTypes);
  const int n = pt.PTNINC(type);
  assert(n >= 1 && n + 7 <= model::kNodeSlots);
  const int L = sl.NLAYER;
  assert(L >= 0 && L <= model::kMaxSoilLayers);

  // 1. The pile's map starts empty.
  for (int k = 1; k <= L; ++k) A.LAYNODE1(pile, k) = A.LAYNODE2(pile, k) = 0;

  // 2. Increments along the axis and in depth (the type's PTINCLEN holds the same h; it
  // is written once with the pile types, never from here).
  const double h = pt.PTLENGTH(type) / n;
  const double hv = ctx.run.anlctl.batter_ctl() == 1 ? h * std::cos(A.PILEANGLE(pile)) : h;

  // 3. Node 0 at the head.
  A.NODEXP(pile, 1) = head;
  A.NODEDEPTH(pile, 1) = head;

  // 4. User p-y curves: nodes only.
  if (ctx.run.anlctl.user_py_ctl() == 1 && A.PILEPYSET(pile) > 0) {
    for (int j = 2; j <= n + 1; ++j) {
      A.NODEXP(pile, j) = head + (j - 1) * h;
      A.NODEDEPTH(pile, j) = head + (j - 1) * hv;
    }
    return;
  }

  // Without soil layers every node lies below the (missing) soil.
  if (L < 1) {
    below_soil(ctx, type, code, status, ev);
    return;
  }

  // 5. Walk the nodes. first(L + 1) is scratch; T(L + 1) is the bottom of the deepest
  // layer (the soil tables are not changed).
  model::FixedArray<int, 1, model::kMaxSoilLayers + 1> first;
  model::FixedArray<int, 1, model::kMaxSoilLayers + 1> last;
  auto T = [&](int k) { return k <= L ? sl.XTOP(k) : sl.XBOT(L); };
  const double bottom = sl.XBOT(L);
  const double bottom_tol = bottom + kBelowTol;
  int i = 1;
  for (int j = 1; j <= n + 1; ++j) {
    if (j > 1) {
      A.NODEXP(pile, j) = A.NODEXP(pile, j - 1) + h;
      A.NODEDEPTH(pile, j) = A.NODEDEPTH(pile, j - 1) + hv;
    }
    const double d = A.NODEDEPTH(pile, j);
    if (d > bottom && d > bottom_tol) {
      below_soil(ctx, type, code, status, ev);
      return;
    }
    first(i) = j;
    // A node at or below the top of layer i is its first node; the index then moves on,
    // one layer per node at most.
    if (!(T(i) > d) && i <= L) {
      ++i;
      first(i) = j;
    }
  }

  // 6. Layers below the one reached at the tip.
  for (int k = i + 1; k <= L; ++k) first(k) = first(i);

  // 7. A head below the top of the first layer: the layers above the head get virtual
  // node numbers 0, -1, ..., counted upward in vertical increments.
  const double hd = A.NODEDEPTH(pile, 1);
  if (hd > T(1) && hv > 0.0) {
    int k = 1;
    for (int m = 1; m <= L; ++m) {
      if (T(m) < hd) k = m;
    }
    double p = hd - hv;
    int num = 0;
    for (int count = 0; count < kMaxVirtualPoints && !(p < T(1)); ++count) {
      if (p > T(k)) {
        first(k) = num;
      } else {
        --k;
        if (k < 1) break;
      }
      const double next = p - hv;
      if (!(next < p)) break;  // the step no longer moves the point
      p = next;
      --num;
    }
  }

  // 8. Last nodes.
  const double tip = A.NODEDEPTH(pile, n + 1);
  for (int k = 1; k <= L; ++k) last(k) = first(k + 1) - 1;
  for (int k = 1; k <= L; ++k) {
    if (sl.XBOT(k) >= tip) last(k) = n + 1;
  }
  last(L) = n + 1;

  // 9. From the deepest layer up: a layer of one node shared with the layer above is
  // empty.
  for (int k = L; k >= 2; --k) {
    if (first(k) == last(k) && last(k) == last(k - 1)) first(k) = last(k) = 0;
  }

  // 10. Store.
  for (int k = 1; k <= L; ++k) {
    A.LAYNODE2(pile, k) = first(k);
    A.LAYNODE1(pile, k) = last(k);
  }
}

}  // namespace

void PILESOIL(RunContext& ctx, int pile, int& status, PileEvents& ev) {
  status = 0;
  setup(ctx, pile, ctx.run.arrays.PILEX(pile), kStatusBelowSoil, status, ev);
}

void PILESOIL2D(RunContext& ctx, int pile, int& status, PileEvents& ev) {
  int own = 0;
  setup(ctx, pile, ctx.run.arrays.PILEHEADX(pile), kStatusBelowSoil2D, own, ev);
  if (status == 0) status = own;
}

}  // namespace trelk::pile
