/*
 * Chooses which node-result quantities get a column and writes the along-pile headings and rows.
 * ENVSELECT fills the flags that ENVHEADER and ENVDEPTHROW then read, so it must run first for the
 * case being reported. ENVCOLSEL builds its own flags and writes RESULTTABLES on its own. Values
 * in RESULTSFILE are converted to report units, while RESULTTABLES keeps internal units.
 */
#include "report/shared/alongpile.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "core/converters.hpp"
#include "io/format.hpp"
#include "report/common/labels.hpp"
#include "report/common/print.hpp"
#include "report/shared/channels.hpp"

namespace trelk::report {

namespace {

constexpr int kQ = model::kNodeQuantities;

// The z and y-z components, which the planar model does not have.
constexpr int kPlanarOff[] = {3, 4, 7, 8, 10, 11, 13, 14, 16, 17, 21, 23};
// The axial displacement, the displacements in global axes and the axial force.
constexpr int kAxialOff[] = {1, 5, 6, 7, 8, 18};

// A row of 1 + 30 × 12 = 361 characters fits within the buffer.
constexpr int kRowBuffer = 500;  // longest row: a blank and 30 fields of 12

// These are the quantities converted through KIPFROMLB.
inline bool force_like(int q) { return q >= 9 && q <= 23; }

const io::Format& fmt_colsel_flags() {
  static const io::Format f("(I10, 30I5)");
  return f;
}
const io::Format& fmt_colsel_row() {
  static const io::Format f("(6X, 1P, 30G16.8)");
  return f;
}

template <std::size_t... I>
std::array<io::Item, sizeof...(I)> zero_items(std::index_sequence<I...>) {
  // Builds one item of 0.0 per index of the sequence.
  return {(static_cast<void>(I), io::Item(0.0))...};
}

}  // namespace

int ENVSELECT(RunContext& ctx, int flag, int usercurve, int axvar, int model, ColFlags& flags) {
  const int comb = ctx.state.casecount.combno;
  const int idx = ctx.state.casecount.caseno;
  flags.fill(0);

  // Points at the selection array to copy, and stays null when the current index is outside the
  // tables.
  const model::FixedArray<int, 1, model::InputLimits::kSelections>* sel = nullptr;
  if (flag == 0) {
    if (comb == 0) {
      if (idx >= 1 && idx <= model::InputLimits::kCases) sel = &ctx.input.caseset.lcase(idx).resultsel;
    } else {
      if (idx >= 1 && idx <= model::InputLimits::kCombs) sel = &ctx.input.caseset.lcomb(idx).resultsel;
    }
  } else {
    // The envelope flags come from the case set when no combination is current, and otherwise from
    // the combination set.
    sel = comb == 0 ? &ctx.input.runcount.envcasesel : &ctx.input.runcount.envcombsel;
  }
  if (sel) {
    // Only the first 25 input flags are copied; flags 26 to 29 are cleared next.
    for (int q = 1; q <= 25; ++q) flags(q) = (*sel)(q);
  }
  for (int q = 26; q <= 29; ++q) flags(q) = 0;
  if (model == 2) {
    for (int q : kPlanarOff) flags(q) = 0;
  }
  // Every later rule only clears flags, so the order of the rules does not change the result.
  if (usercurve > 0 || axvar == 0) {
    for (int q : kAxialOff) flags(q) = 0;
  }
  if (comb == 0) {
    flags(24) = 0;
    flags(25) = 0;
  }
  return comb;
}

void ENVHEADER(RunContext& ctx, int /*model*/, int kind, const ColFlags& flags) {
  // Kinds 1 and 4 go to SUMMARYFILE, 2 goes to SUMMARYSCR, and 0, 3 or any other kind goes to
  // RESULTSFILE.
  const int u = (kind == 1 || kind == 4) ? kSummaryFile : (kind == 2 ? kSummaryScr : kResultsFile);
  const Colheads& h = ctx.tables.colheads;
  const bool depth = kind == 0;
  // Pile tables indent 3 on the summary kinds 1 and 2 and 7 otherwise; the depth table of kind 0
  // uses 2 blanks and a 10-wide cell instead.
  const int lead = (kind == 1 || kind == 2) ? 3 : 7;

  auto lead_in = [&](const std::string& depth_cell, const std::string& pile_cell) {
    if (depth) {
      PRTBLANK(ctx, u, 2);
      PRTSTR10(ctx, u, depth_cell);
    } else {
      PRTBLANK(ctx, u, lead);
      PRTSTR6(ctx, u, pile_cell);
    }
  };
  auto cells = [&](const model::FixedArray<std::string, 1, kNumHeads>& row) {
    for (int q = 1; q <= kQ; ++q) {
      if (flags(q) > 0) PRTSTR10(ctx, u, row(q));
    }
    PRTEOL(ctx, u);
  };

  PRTEOL(ctx, u);
  lead_in(h.XHEAD, h.PILEHEAD);
  cells(h.COLHEAD1);
  lead_in(h.BLANKHEAD, h.BLANK6);
  cells(h.COLHEAD2);
  lead_in(h.LARGEHEAD, h.BLANK6);
  cells(h.COLUNIT);
  // Kinds 3 and 4 get no row of asterisks.
  if (kind == 0 || kind == 1 || kind == 2) {
    lead_in(h.STARS10, h.STARS6);
    for (int q = 1; q <= kQ; ++q) {
      if (flags(q) > 0) PRTSTR10(ctx, u, h.STARS10);
    }
    PRTEOL(ctx, u);
  }
}

void ENVDEPTHROW(RunContext& ctx, const ColFlags& flags, int L, int m, int /*model*/, double h,
                 const NodeTable& T) {
  if (L < 4) return;
  if (L > model::kNodeSlots) L = model::kNodeSlots;
  const int n = L - 4;
  // For example, L = 14 gives n = 10, and with m = 3 the loop prints slots 4, 7, 10 and 13, that
  // is nodes 0, 3, 6 and 9. With m = 20, m becomes 10 and nodes 0 and 10 print. With m ≤ 0, next
  // never again exceeds slot 4, so only node 0 prints.
  if (n < m) m = n;

  std::string buf(kRowBuffer, ' ');
  int next = 4;
  for (int s = 4; s <= L; ++s) {
    if (s != next) continue;
    next = s + m;
    int p = 0;
    FMTBLANK(buf, 1, p);
    FMTREAL(buf, 12, 4, run::CNVDIV12(ctx, static_cast<double>(s - 4) * h), p);
    for (int q = 1; q <= kQ; ++q) {
      if (flags(q) <= 0) continue;
      const double v = force_like(q) ? run::KIPFROMLB(ctx, T(s, q)) : T(s, q);
      FMTREAL(buf, 12, 4, v, p);
    }
    // Only the p formatted characters are written, so the row has no trailing blanks.
    ctx.run.units.write_line(kResultsFile, std::string_view(buf.data(), static_cast<std::size_t>(p)));
  }
}

void ENVCOLSEL(RunContext& ctx, int L, int usercurve, int axvar, int comb, int model, double h,
               const NodeTable& T) {
  int f[kQ + 1];
  // Starts from every quantity, ignoring the input flags.
  for (int q = 1; q <= kQ; ++q) f[q] = 1;
  if (model == 2) {
    for (int q : kPlanarOff) f[q] = 0;
    // Besides the z and y-z components, the planar model drops quantities 27 and 29.
    f[27] = 0;
    f[29] = 0;
  }
  if (usercurve > 0 || axvar == 0) {
    for (int q : kAxialOff) f[q] = 0;
  }
  if (comb == 0) {
    f[24] = 0;
    f[25] = 0;
  }

  auto items = zero_items(std::make_index_sequence<kQ + 1>{});
  // The flag record opens with the count kQ, followed by one flag per quantity.
  items[0] = io::Item(kQ);
  for (int q = 1; q <= kQ; ++q) items[static_cast<std::size_t>(q)] = io::Item(f[q]);
  io::write(ctx.run.units, kResultTables, fmt_colsel_flags(), items.data(), items.size());

  if (L > model::kNodeSlots) L = model::kNodeSlots;
  // Node k is held in slot k + 4; an L below 4 gives no rows, only the flag record.
  for (int k = 0; k <= L - 4; ++k) {
    std::size_t n = 0;
    // The distance k*h stays in internal units, unlike in ENVDEPTHROW.
    items[n++] = io::Item(static_cast<double>(k) * h);
    for (int q = 1; q <= kQ; ++q) {
      if (f[q] != 1) continue;
      double v = T(k + 4, q);
      if (std::fabs(v) < 1e-50) v = 0.0;
      items[n++] = io::Item(v);
    }
    // n counts the distance plus the flagged values, so each row has one field more than the
    // number of flags equal to 1.
    io::write(ctx.run.units, kResultTables, fmt_colsel_row(), items.data(), n);
  }
}

}  // namespace trelk::report
