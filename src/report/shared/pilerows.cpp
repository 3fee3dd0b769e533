/*
 * Writes a pile's block of eight rows to PILESCRATCH. PILEROWS writes R1 to R4 from the pile-top
 * values, then DEPTHTABLE writes D1 to D4 from the node table. Each pile must get PILEROWS before
 * DEPTHTABLE for the readers' block of eight to line up. HEADCOPY and COPYNODES fill the inputs
 * those two functions take. Forces are converted to the report's force unit while writing, so the
 * readers print them unchanged.
 */
#include "report/shared/pilerows.hpp"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "core/converters.hpp"
#include "io/format.hpp"
#include "report/common/envelope.hpp"
#include "report/shared/channels.hpp"

namespace trelk::report {

namespace {

constexpr int kQ = model::kNodeQuantities;
// 5 + 6 + 6 + 6 × (12 + 2) = 101 columns.
constexpr std::size_t kRowLenR1 = 101;  // spatial R1 and R3: six values, each followed by two blanks

const io::Format& fmt_r1() {
  static const io::Format f("(5X,I6,6X,1P,6(G12.5,2X))");
  return f;
}
const io::Format& fmt_r2() {
  static const io::Format f("(5X,I6,6X,1P,3(G12.5,2X),3(G12.5,2X),G12.5)");
  return f;
}
const io::Format& fmt_d1() {
  static const io::Format f("(1X,I8,2X,29(2X,E12.5))");
  return f;
}
const io::Format& fmt_d2() {
  static const io::Format f("(1X,4X,'x(',A2,')',1X,29(3X,F11.4))");
  return f;
}

// A lead item and the 29 quantity values, as one item list.
template <std::size_t... I>
std::array<io::Item, kQ + 1> row_items(io::Item lead, const double* v, std::index_sequence<I...>) {
  // The lead item comes first, then v[0] to v[kQ - 1].
  return {lead, io::Item(v[I])...};
}
std::array<io::Item, kQ + 1> row_items(io::Item lead, const double* v) {
  return row_items(lead, v, std::make_index_sequence<kQ>{});
}

// One R row: the pile number and n values (forces through KIPFROMLB when `force`).
void r_row(RunContext& ctx, const io::Format& f, int pile, int n, const double* vals, bool force,
           std::size_t length) {
  // Seven slots cover the six spatial forces plus the stress.
  double x[7];
  // When force is set every value is converted, the stress included.
  for (int i = 0; i < n; ++i) x[i] = force ? run::KIPFROMLB(ctx, vals[i]) : vals[i];
  io::Item items[8] = {pile, x[0], x[1], x[2], x[3], x[4], x[5], x[6]};
  std::string line = io::format_to_string(f, items, static_cast<std::size_t>(n + 1));
  // Padding gives the spatial R1 and R3 a fixed length; a length of 0 leaves the line as
  // formatted.
  if (line.size() < length) line.resize(length, ' ');
  ctx.run.units.write_line(kPileScratch, line);
}

}  // namespace

void COPYNODES(const model::Array<double, 3>& src, int p, NodeTable& T) {
  // Copies sizeof T.v bytes starting at element (p, 1, 1), so pile p's node table must be
  // contiguous in src from that element.
  std::memcpy(T.v, &src(p, 1, 1), sizeof T.v);
}

void HEADCOPY(const model::Array<double, 2>& global, const model::Array<double, 2>& local, int p,
              HeadRowValues& v) {
  for (int i = 1; i <= 6; ++i) {
    // Columns 1 to 6 of each source row are displacements and 7 to 12 are forces; the stress comes
    // only from column 13 of the global row.
    v.gdisp(i) = global(p, i);
    v.gforce(i) = global(p, 6 + i);
    v.ldisp(i) = local(p, i);
    v.lforce(i) = local(p, 6 + i);
  }
  v.stress = global(p, 13);
}

void PILEROWS(RunContext& ctx, int pile, int nval, const HeadRowValues& v) {
  // nval 3 marks the planar model; any other value writes six values per row.
  const bool planar = nval == 3;
  const int n = planar ? 3 : 6;
  const std::size_t len_r1 = planar ? 0 : kRowLenR1;  // the planar rows end after their last value

  double force[7];
  // The rows are written in the order R1 global displacements, R2 global forces and stress, R3
  // local displacements, R4 local forces and stress.
  r_row(ctx, fmt_r1(), pile, n, v.gdisp.v, false, len_r1);
  for (int i = 0; i < n; ++i) force[i] = v.gforce.v[i];
  // The stress follows the last force, so the planar R2 carries three forces with the stress as
  // its fourth value.
  force[n] = v.stress;
  r_row(ctx, fmt_r2(), pile, n + 1, force, true, 0);
  r_row(ctx, fmt_r1(), pile, n, v.ldisp.v, false, len_r1);
  for (int i = 0; i < n; ++i) force[i] = v.lforce.v[i];
  force[n] = v.stress;
  r_row(ctx, fmt_r2(), pile, n + 1, force, true, 0);
}

void DEPTHTABLE(RunContext& ctx, int pile, int L, int /*model*/, double h, const NodeTable& T) {
  // Zero-initialized, so an L below 4, which visits no node, writes rows of zeros.
  double vmin[kQ] = {}, vmax[kQ] = {}, dmin[kQ] = {}, dmax[kQ] = {};
  if (L > model::kNodeSlots) L = model::kNodeSlots;

  for (int k = 0; k <= L - 4; ++k) {
    const int s = k + 4;
    const double d = static_cast<double>(k) * h;
    // Node 0 seeds every extreme with its own value at depth 0.
    if (k == 0) {
      for (int q = 1; q <= kQ; ++q) {
        vmin[q - 1] = vmax[q - 1] = T(4, q);
        dmin[q - 1] = dmax[q - 1] = 0.0;
      }
    }
    // ENVMINMAX updates each extreme together with the distance d of the node where it occurs.
    for (int q = 1; q <= kQ; ++q) ENVMINMAX(vmin[q - 1], vmax[q - 1], T(s, q), dmin[q - 1], dmax[q - 1], d);
  }

  // Forces, moments, stresses, rigidities and distributed loads (quantities 9 to 23) in
  // the report's force unit; the extremes were found on the stored values.
  for (int q = 9; q <= 23; ++q) {
    vmin[q - 1] = run::KIPFROMLB(ctx, vmin[q - 1]);
    vmax[q - 1] = run::KIPFROMLB(ctx, vmax[q - 1]);
  }
  // Depths go through CNVDIV12 for every quantity.
  for (int q = 0; q < kQ; ++q) {
    dmin[q] = run::CNVDIV12(ctx, dmin[q]);
    dmax[q] = run::CNVDIV12(ctx, dmax[q]);
  }

  // The same unit label heads both depth rows, written inside x( ) by fmt_d2.
  const std::string_view label = ctx.tables.unitnames.ULARGE2;
  // D1 holds the minima, D2 their depths, D3 the maxima and D4 their depths, forming rows 5 to 8
  // of the block.
  auto d1 = row_items(io::Item(pile), vmin);
  io::write(ctx.run.units, kPileScratch, fmt_d1(), d1.data(), d1.size());
  auto d2 = row_items(io::Item(label), dmin);
  io::write(ctx.run.units, kPileScratch, fmt_d2(), d2.data(), d2.size());
  auto d3 = row_items(io::Item(pile), vmax);
  io::write(ctx.run.units, kPileScratch, fmt_d1(), d3.data(), d3.size());
  auto d4 = row_items(io::Item(label), dmax);
  io::write(ctx.run.units, kPileScratch, fmt_d2(), d4.data(), d4.size());
}

}  // namespace trelk::report
