// Group reduction factors for closely spaced piles.
#include "soil/grpfactors.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>

#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "core/status.hpp"
#include "shared/logtexts.hpp"

namespace trelk::soil {

namespace {

// Offsets below these count as zero (1e-5 along the load, 1e-6 across it, as singles).
constexpr double kSideBySide = 9.999999747378752e-6;
constexpr double kInLine = 9.999999974752427e-7;

// One actual pile: its coordinates along and across the load, its diameter, its pile.
struct Segment {
  double u, o, dia;
  int pile;
};

// Number of piles a pile slot stands for: 1 in the spatial model, the row's count in
// the planar model (taken as an integer), 0 for a row standing for no pile.
long pile_count(const RunContext& ctx, int i) {
  if (ctx.run.anlctl.model == 3) return 1;
  const double m = ctx.run.arrays.PILENROW(i);
  if (!(m >= 1.0)) return 0;
  if (m >= static_cast<double>(LONG_MAX / 2)) return LONG_MAX / 2;
  return static_cast<long>(m);
}

// Diameter of a pile's type: the start value of its first section.
double type_diameter(const RunContext& ctx, int pile) {
  const int t = ctx.run.arrays.PILEPROP(pile);
  if (t < 1 || t > model::kMaxPileTypes) return 0.0;
  return ctx.tables.psecttables->SECDIAM.top(t, 1);
}

int sign_class(double sign) {
  if (sign > 0.0) return 0;
  if (sign < 0.0) return 1;
  return 2;
}

// The model values the factors depend on, in a flat list.
void build_key(const RunContext& ctx, int n, std::vector<double>& key) {
  const auto& A = ctx.run.arrays;
  key.clear();
  key.reserve(4 + 5 * static_cast<std::size_t>(n));
  key.push_back(ctx.run.anlctl.model);
  key.push_back(n);
  key.push_back(ctx.run.anlctl.mean_diameter_ctl());
  key.push_back(n >= 1 ? type_diameter(ctx, 1) : 0.0);
  for (int i = 1; i <= n; ++i) {
    key.push_back(static_cast<double>(pile_count(ctx, i)));
    key.push_back(A.PILEY(i));
    key.push_back(A.PILEZ(i));
    key.push_back(A.PILESPACE(i));
    key.push_back(type_diameter(ctx, i));
  }
}

bool same_key(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The segments of the model; alongz exchanges the roles of Y and Z (load along Z).
void build_segments(const RunContext& ctx, int n, bool alongz, std::vector<Segment>& segs) {
  const auto& A = ctx.run.arrays;
  const bool spatial = ctx.run.anlctl.model == 3;
  for (int i = 1; i <= n; ++i) {
    const long m = pile_count(ctx, i);
    const double dia = type_diameter(ctx, i);
    const double S = A.PILESPACE(i);
    for (long q = 0; q < m; ++q) {
      double across;
      if (spatial) {
        across = A.PILEZ(i);
      } else if (m % 2 == 1) {
        // 0, +S, -S, +2S, -2S, ...
        const double k = static_cast<double>((q + 1) / 2);
        across = (q % 2 == 1) ? k * S : -(k * S);
      } else {
        // +S/2, -S/2, +3S/2, -3S/2, ...
        const double k = static_cast<double>(q / 2) + 0.5;
        across = (q % 2 == 0) ? k * S : -(k * S);
      }
      const double y = A.PILEY(i);
      segs.push_back(alongz ? Segment{across, y, dia, i} : Segment{y, across, dia, i});
    }
  }
}

// The factor of each segment: the product over every other segment of the pair factor.
// Pairs farther apart than 8 diameters along or across the load have the factor 1
// exactly, so only the segments within that reach of a are visited (through a list
// sorted along the coordinate of the larger spread); the product still runs in segment
// order, and leaving out factors of exactly 1 changes no bit of it.
void segment_factors(const std::vector<Segment>& segs, int ctl14, double d1, double sign,
                     std::vector<double>& f) {
  const std::size_t M = segs.size();
  f.assign(M, 1.0);
  if (M < 2) return;

  auto pair = [&](const Segment& a, const Segment& b) {
    const double D = (ctl14 == 1) ? (a.dia + b.dia) / 2.0 : d1;
    // Without a diameter the piles have no measurable interaction.
    if (!(D > 0.0) || !std::isfinite(D)) return 1.0;
    return GRPPAIR((a.u - b.u) / D, (a.o - b.o) / D, sign);
  };

  // Reach beyond which every pair factor is 1, and the sort axis.
  double dmax = (ctl14 == 1) ? 0.0 : d1;
  double umin = segs[0].u, umax = umin, omin = segs[0].o, omax = omin;
  bool finite = true;
  for (const Segment& s : segs) {
    if (ctl14 == 1) dmax = std::max(dmax, s.dia);
    finite = finite && std::isfinite(s.u) && std::isfinite(s.o) && std::isfinite(s.dia);
    umin = std::min(umin, s.u);
    umax = std::max(umax, s.u);
    omin = std::min(omin, s.o);
    omax = std::max(omax, s.o);
  }
  const double reach = 8.0 * dmax * (1.0 + 1e-9);
  if (!finite || !std::isfinite(reach) || !(dmax >= 0.0)) {
    // Coordinates that cannot be sorted: every pair, in order.
    for (std::size_t a = 0; a < M; ++a) {
      double p = 1.0;
      for (std::size_t b = 0; b < M; ++b)
        if (b != a) p *= pair(segs[a], segs[b]);
      f[a] = p;
    }
    return;
  }
  const bool by_u = (umax - umin) >= (omax - omin);
  auto key = [&](std::size_t i) { return by_u ? segs[i].u : segs[i].o; };
  auto other = [&](std::size_t i) { return by_u ? segs[i].o : segs[i].u; };

  std::vector<std::size_t> order(M);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return key(x) < key(y); });
  std::vector<double> sorted(M);
  for (std::size_t i = 0; i < M; ++i) sorted[i] = key(order[i]);

  std::vector<std::pair<std::size_t, double>> near;
  for (std::size_t a = 0; a < M; ++a) {
    const double ka = key(a), oa = other(a);
    auto lo = std::lower_bound(sorted.begin(), sorted.end(), ka - reach);
    auto hi = std::upper_bound(sorted.begin(), sorted.end(), ka + reach);
    near.clear();
    for (auto it = lo; it != hi; ++it) {
      const std::size_t b = order[static_cast<std::size_t>(it - sorted.begin())];
      if (b == a || std::fabs(other(b) - oa) > reach) continue;
      const double r = pair(segs[a], segs[b]);
      if (r != 1.0) near.emplace_back(b, r);
    }
    std::sort(near.begin(), near.end());
    double p = 1.0;
    for (const auto& [b, r] : near) p *= r;
    f[a] = p;
  }
}

// GRPPMULT1 (alongz false) and GRPPMULT2 (alongz true).
void grppmult(RunContext& ctx, double sign, bool alongz) {
  auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  auto& P = alongz ? A.PFACTP2 : A.PFACTP1;
  auto& Y = alongz ? A.PFACTY2 : A.PFACTY1;
  for (int i = 1; i <= n; ++i) {
    P(i) = 1.0;
    Y(i) = 1.0;
    if (pile_count(ctx, i) >= 1) A.PILEHORZ(i) = A.PILEY(i);
  }
  if (n < 1) return;

  auto& cache = ctx.state.grpcache;
  auto& dir = cache.dir[alongz ? 1 : 0];
  const int sc = sign_class(sign);
  build_key(ctx, n, cache.scratch);
  if (!same_key(cache.scratch, dir.key)) {
    std::swap(dir.key, cache.scratch);
    for (bool& v : dir.valid) v = false;
  }
  if (!dir.valid[sc]) {
    auto& fac = dir.fac[sc];
    fac.assign(static_cast<std::size_t>(n), 1.0);
    long total = 0;
    for (int i = 1; i <= n; ++i) total = std::min(total + pile_count(ctx, i), kMaxGroupSegments + 1);
    if (total <= kMaxGroupSegments) {
      std::vector<Segment> segs;
      segs.reserve(static_cast<std::size_t>(total));
      build_segments(ctx, n, alongz, segs);
      std::vector<double> f;
      segment_factors(segs, ctx.run.anlctl.mean_diameter_ctl(), type_diameter(ctx, 1), sign, f);
      // Each pile's factor: the mean over its segments (consecutive in the list).
      std::size_t a = 0;
      while (a < segs.size()) {
        const int pile = segs[a].pile;
        double sum = 0.0;
        long m = 0;
        for (; a < segs.size() && segs[a].pile == pile; ++a, ++m) sum += f[a];
        fac[static_cast<std::size_t>(pile - 1)] = sum / static_cast<double>(m);
      }
    }
    dir.valid[sc] = true;
  }
  const auto& fac = dir.fac[sc];
  for (int i = 1; i <= n; ++i) P(i) = fac[static_cast<std::size_t>(i - 1)];
}

}  // namespace

double GRPPAIR(double u, double o, double sign) {
  const double au = std::fabs(u), ao = std::fabs(o);
  const double us = u * sign;
  if (au < kSideBySide) {
    if (ao > 5.0) return 1.0;
    return std::min(1.0, sp(0.64) * std::pow(ao, sp(0.34)));
  }
  if (ao < kInLine) {
    if (au > 8.0) return 1.0;
    if (us > 0.0) return std::min(1.0, sp(0.70) * std::pow(au, sp(0.26)));
    return std::min(1.0, sp(0.48) * std::pow(au, sp(0.38)));
  }
  const double s = std::sqrt(u * u + o * o);
  if (s > 8.0) return 1.0;
  const double theta = std::atan(ao / au);
  const double side = std::min(1.0, sp(0.64) * std::pow(s, sp(0.34)));
  // A sign of 0 has no leading pile.
  const double line = (us > 0.0) ? std::min(1.0, sp(0.70) * std::pow(s, sp(0.26)))
                                 : std::min(1.0, sp(0.48) * std::pow(s, sp(0.38)));
  const double a = std::sin(theta) * side, b = std::cos(theta) * line;
  return std::min(1.0, std::sqrt(a * a + b * b));
}

void GRPPMULT1(RunContext& ctx, const double& sign) { grppmult(ctx, sign, false); }

void GRPPMULT2(RunContext& ctx, const double& sign) { grppmult(ctx, sign, true); }

void group_factors_blend(RunContext& ctx, double plus_share, bool alongz) {
  // Whole shares through the store of their sense alone, bit for bit.
  if (plus_share == 1.0 || plus_share == 0.0) {
    grppmult(ctx, plus_share == 1.0 ? 1.0 : -1.0, alongz);
    return;
  }
  // Both senses through the store of each sense, then their blend in place of the last.
  grppmult(ctx, -1.0, alongz);
  grppmult(ctx, 1.0, alongz);
  auto& A = ctx.run.arrays;
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  if (n < 1) return;
  const auto& dir = ctx.state.grpcache.dir[alongz ? 1 : 0];
  const auto& plus = dir.fac[0];
  const auto& minus = dir.fac[1];
  auto& P = alongz ? A.PFACTP2 : A.PFACTP1;
  const double minus_share = 1.0 - plus_share;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    P(i) = plus_share * plus[k] + minus_share * minus[k];
  }
}

void GRPROWCHECK(RunContext& ctx, int& status) {
  if (ctx.run.anlctl.group_factor_ctl() != 1 || ctx.run.anlctl.model_ctl() != 2) return;
  const int n = std::clamp(ctx.run.numconst.nrow2d, 0, model::kMaxPiles);
  long total = 0;
  for (int i = 1; i <= n; ++i) total += std::max(0, static_cast<int>(ctx.run.arrays.PILEINP2D(i, 2)));
  if (total <= kMaxGroupSegments) return;
  const int ch = model::fch::RUNTIMEFILE;
  ctx.run.units.write_line(ch, "");
  ctx.run.units.write_line(ch, "     " TRELK_TEXT_INPUT_ERROR);
  ctx.run.units.write_line(ch, "     SECTION 7 (PILE ROWS): THE ROWS STAND FOR " + std::to_string(total) +
                               " PILES; GROUP FACTORS (CONTROL VALUE 8 = 1) TAKE AT MOST " +
                               std::to_string(kMaxGroupSegments));
  ctx.run.units.flush(ch);
  status = kStatusInputError;
}

}  // namespace trelk::soil
