#include "analysis/nodeloads.hpp"

#include <algorithm>
#include <cmath>

#include "core/context.hpp"
#include "model/input_records.hpp"
#include "model/tables.hpp"

namespace trelk::analysis {

namespace {

using model::I32;
using model::InputLimits;

constexpr double kHalfPi = 1.5707963267948966;
// Depth tolerance of the set ends: 1e-8 as a single-precision value.
constexpr double kSetTol = 9.99999993922529e-9;

// The tables one kind of record writes, and the sets it reads.
struct NodeTables {
  model::Array<double, 2>& zdir;  // value in the pile's z direction
  model::Array<double, 2>& ydir;  // value in the pile's y direction
  model::Array<double, 2>& pos;   // station positions
  model::Array<I32, 1>& flag;     // stations of the pile's table
  const model::Array<I32, 1>& setn;
  const model::Array<double, 3>& set;
  bool distributed;               // distributed loads (axial resultant, AXIS 0 = pile axes)
};

NodeTables dload_tables(RunContext& ctx) {
  auto& A = ctx.run.arrays;
  return {A.NDDLOAD1, A.NDDLOAD2, A.NDDLOAD3, A.PILEDLDFLG, A.DLDSETN, A.DLDSET, true};
}

NodeTables smove_tables(RunContext& ctx) {
  auto& A = ctx.run.arrays;
  return {A.NDSMOV1, A.NDSMOV2, A.NDSMOV3, A.PILESMVFLG, A.SMVSETN, A.SMVSET, false};
}

// Piles whose rows the node tables hold.
int table_piles(const RunContext& ctx) { return std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles); }

bool spatial(const RunContext& ctx) { return ctx.run.anlctl.model != 2; }

// Both components of piles 1..n to 0 (one contiguous block: each pile's stations are
// contiguous and the piles follow one another), and the pile's station count to 0.
void clear(const RunContext& ctx, NodeTables& t) {
  const int n = table_piles(ctx);
  if (n < 1) return;
  std::fill_n(&t.zdir(1, 1), static_cast<std::size_t>(n) * model::kNodeCols, 0.0);
  std::fill_n(&t.ydir(1, 1), static_cast<std::size_t>(n) * model::kNodeCols, 0.0);
  for (int p = 1; p <= n; ++p) t.flag(p) = 0;
}

// The records of case k at the given scale added to the tables of one kind.
void add_records(RunContext& ctx, NodeTables& t, int k, double scale) {
  if (k < 1 || k > InputLimits::kCases) return;
  const model::CaseSettings& cs = ctx.input.caseset.lcase(k);
  const model::CaseLoads& cl = ctx.input.loadinput.lcase(k);
  const int nrec = std::min(t.distributed ? cs.ndload : cs.nsmove, InputLimits::kDLoads);
  const bool axial = t.distributed && cs.axglobal == 1;
  const bool sp = spatial(ctx);
  const int n = table_piles(ctx);
  auto& A = ctx.run.arrays;

  for (int r = 1; r <= nrec; ++r) {
    const model::Dload& d = t.distributed ? cl.dload(r) : cl.smove(r);
    const double sY = d.FACTOR_Y * scale;
    const double sZ = d.FACTOR_Z * scale;
    const bool pile_axes = t.distributed ? d.AXIS == 0 : d.AXIS == 1;

    // The pile range from the smaller to the larger pile; without an increment only its
    // first and last piles.
    const int last = d.END_PILE == 0 ? d.INI_PILE : d.END_PILE;
    const long lo = std::min(d.INI_PILE, last);
    const long hi = std::max(d.INI_PILE, last);
    long step = d.INC_PILE;
    if (step == 0) step = hi > lo ? hi - lo : 1;

    for (long p = lo; p <= hi; p += step) {
      if (p < 1) break;  // a pile number below 1 ends the record
      // Piles beyond the model and pile types without a table of stations carry nothing
      // (the input reader refuses both; a model built otherwise must not write outside).
      if (p > n) continue;
      const int pile = static_cast<int>(p);
      const int type = A.PILEPROP(pile);
      if (type < 1 || type > model::kMaxPileTypes) continue;
      const int m = ctx.tables.piletypes.PTNINC(type);
      if (m < 1 || m >= model::kNodeCols) continue;
      const double h = ctx.tables.piletypes.PTLENGTH(type) / m;
      t.flag(pile) = m + 1;

      double ca = 0, sa = 0, cb = 0, sb = 0, ct = 0, st = 0, s = 0, c = 0;
      if (sp) {
        ca = std::cos(A.PILEALPHA(pile));
        sa = std::sin(A.PILEALPHA(pile));
        cb = std::cos(A.PILEBETA(pile));
        sb = std::sin(A.PILEBETA(pile));
        ct = std::cos(A.PILETHETA(pile));
        st = std::sin(A.PILETHETA(pile));
      } else {
        s = std::sin(kHalfPi - A.PILEANGLE(pile));
        c = std::cos(kHalfPi - A.PILEANGLE(pile));
      }

      double z = 0.0;
      double vYprev = 0.0, vZprev = 0.0;
      for (int j = 1; j <= m + 1; ++j) {
        const double vY = SETVALUE(t.setn, t.set, d.SET_Y, z) * sY;
        const double vZ = sp ? SETVALUE(t.setn, t.set, d.SET_Z, z) * sZ : 0.0;
        t.pos(pile, j) = z;
        if (pile_axes) {
          t.ydir(pile, j) += vY;
          if (sp) t.zdir(pile, j) += vZ;
        } else if (sp) {
          // Global Y and Z values: A normal to the pile axis in the vertical plane through
          // the pile, B in the horizontal plane, both turned by theta into y and z.
          const double Av = (vY * ca + vZ * sa) * sb;
          const double Bv = vZ * ca - vY * sa;
          t.ydir(pile, j) += Av * ct + Bv * st;
          t.zdir(pile, j) += Bv * ct - Av * st;
        } else {
          t.ydir(pile, j) += vY * s;
        }
        // Component along the pile axis of a global record, by trapezoids.
        if (!pile_axes && axial && j > 1) {
          if (sp) {
            A.PILEDLDFAC(pile) += (((vYprev + vY) * ca + (vZprev + vZ) * sa) * cb) * (0.5 * h);
          } else {
            A.PILEDLDFAC(pile) += ((vYprev + vY) * (0.5 * h)) * c;
          }
          ctx.state.nodeloadctl.DLAXFLAG = 1;
        }
        vYprev = vY;
        vZprev = vZ;
        z += h;
      }
    }
  }
}

void clear_dloads(RunContext& ctx) {
  NodeTables t = dload_tables(ctx);
  ctx.state.nodeloadctl.DLAXFLAG = 0;
  clear(ctx, t);
  const int n = table_piles(ctx);
  for (int p = 1; p <= n; ++p) ctx.run.arrays.PILEDLDFAC(p) = 0.0;
}

void clear_smoves(RunContext& ctx) {
  NodeTables t = smove_tables(ctx);
  clear(ctx, t);
}

// The entries of combination c in order, each as its case and the scale (scale factor of
// the case) x (load factor of the entry), handed to add(case, scale).
template <class Add>
void for_each_entry(const RunContext& ctx, int c, Add&& add) {
  if (c < 1 || c > InputLimits::kCombs) return;
  const int nt = std::min(ctx.input.caseset.lcomb(c).nterms, InputLimits::kCombTerms);
  for (int i = 1; i <= nt; ++i) {
    const model::CombTerm& e = ctx.input.loadinput.lcomb(c).term(i);
    if (e.caseno < 1 || e.caseno > InputLimits::kCases) continue;
    add(e.caseno, ctx.input.loadinput.lcase(e.caseno).scale * e.factor);
  }
}

double case_scale(const RunContext& ctx, int k) {
  return k >= 1 && k <= InputLimits::kCases ? ctx.input.loadinput.lcase(k).scale : 0.0;
}

}  // namespace

double SETVALUE(const model::Array<I32, 1>& npts, const model::Array<double, 3>& pts, int s, double z) {
  if (s < 1 || s > model::kLoadSets) return 0.0;
  const int np = std::min(static_cast<int>(npts(s)), model::kSetPoints);
  if (np < 2) return 0.0;
  const double x1 = pts(s, 1, 1);
  const double xn = pts(s, np, 1);
  if (std::fabs(z - x1) < kSetTol) return pts(s, 1, 2);
  if (std::fabs(z - xn) < kSetTol) return pts(s, np, 2);
  if (z < x1 || z > xn) return 0.0;  // no extrapolation
  for (int i = 2; i <= np; ++i) {
    const double xi = pts(s, i, 1);
    if (xi > z) {
      const double x0 = pts(s, i - 1, 1);
      const double y0 = pts(s, i - 1, 2);
      return (pts(s, i, 2) - y0) / (xi - x0) * (z - x0) + y0;
    }
  }
  return 0.0;
}

void DLOADNODES(RunContext& ctx, int k, double scale) {
  NodeTables t = dload_tables(ctx);
  add_records(ctx, t, k, scale);
}

void SMOVNODES(RunContext& ctx, int k, double scale) {
  NodeTables t = smove_tables(ctx);
  add_records(ctx, t, k, scale);
}

void DLOADCASE(RunContext& ctx, int k) {
  clear_dloads(ctx);
  DLOADNODES(ctx, k, case_scale(ctx, k));
}

void DLOADCOMB(RunContext& ctx, int c) {
  clear_dloads(ctx);
  for_each_entry(ctx, c, [&ctx](int k, double scale) { DLOADNODES(ctx, k, scale); });
}

void SMOVCASE(RunContext& ctx, int k) {
  clear_smoves(ctx);
  SMOVNODES(ctx, k, case_scale(ctx, k));
}

void SMOVCOMB(RunContext& ctx, int c) {
  clear_smoves(ctx);
  for_each_entry(ctx, c, [&ctx](int k, double scale) { SMOVNODES(ctx, k, scale); });
}

void DLOADSUM(RunContext& ctx, std::span<double, 6> load) {
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  if (ctx.state.nodeloadctl.DLAXFLAG <= 0 || n < 1) return;
  const auto& A = ctx.run.arrays;
  // load(i) of the cap vector, i = 1 to 6.
  auto L = [&load](int i) -> double& { return load[static_cast<std::size_t>(i - 1)]; };
  for (int p = 1; p <= n; ++p) {
    const double F = A.PILEDLDFAC(p);
    const double X = A.PILEX(p), Y = A.PILEY(p);
    if (spatial(ctx)) {
      const double Z = A.PILEZ(p);
      const double ca = std::cos(A.PILEALPHA(p)), sa = std::sin(A.PILEALPHA(p));
      const double cb = std::cos(A.PILEBETA(p)), sb = std::sin(A.PILEBETA(p));
      // F along the pile axis at the head, carried to the origin.
      const double P1 = F * sb, P2 = F * ca * cb, P3 = F * sa * cb;
      L(1) += P1;
      L(2) += P2;
      L(3) += P3;
      L(4) += Y * P3 - Z * P2;
      L(5) += Z * P1 - X * P3;
      L(6) += X * P2 - Y * P1;
    } else {
      // A planar row stands for PILENROW piles, each carrying the axial resultant, as the
      // lateral part of the same load acts on every pile of the row.
      const double Fr = F * A.PILENROW(p);
      const double P1 = Fr * std::sin(kHalfPi - A.PILEANGLE(p));
      const double P2 = Fr * std::cos(kHalfPi - A.PILEANGLE(p));
      L(1) += P1;
      L(2) += P2;
      L(6) += X * P2 - Y * P1;
    }
  }
}

}  // namespace trelk::analysis
