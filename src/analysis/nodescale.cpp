/*
 * Treats the node tables of piles 1..n as one flat run of doubles from (1, 1), its length given by
 * block(), so each routine is a single pass that clears, multiplies, copies or scales. NODECOPY
 * and NODECOPY2 save the working tables into their copies, and NODESCALE and NODESCALE2 rebuild
 * the working tables from those copies at a factor, so a copy has to come before the scaling.
 * LCSCALE sets the case-level soil-movement profile, which scale_soil_profile then scales into the
 * working profile. loads_in_use takes a snapshot of the working tables and profile, and
 * put_back_loads restores it.
 */
#include "analysis/nodescale.hpp"

#include <algorithm>
#include <cstddef>

#include "core/context.hpp"
#include "model/input_records.hpp"
#include "model/input_soil_records.hpp"

namespace trelk::analysis {

namespace {

using Table = model::Array<double, 2>;

// Values of piles 1..n in a node table: one contiguous block from (1, 1), since each
// pile's stations are contiguous and the piles follow one another. 0 without piles.
std::size_t block(const RunContext& ctx) {
  // The pile count is clamped, so a negative count gives 0 values and the length never passes
  // kMaxPiles piles' worth; for example, 3 piles give 3 x kNodeCols values.
  const int n = std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles);
  return static_cast<std::size_t>(n) * model::kNodeCols;
}

void zero(Table& w, std::size_t len) {
  // With no piles, &w(1, 1) is never taken.
  if (len == 0) return;
  std::fill_n(&w(1, 1), len, 0.0);
}

void times(Table& w, double f, std::size_t len) {
  if (len == 0) return;
  double* x = &w(1, 1);
  for (std::size_t i = 0; i < len; ++i) x[i] = f * x[i];
}

void copy(const Table& from, Table& to, std::size_t len) {
  if (len == 0) return;
  std::copy_n(&from(1, 1), len, &to(1, 1));
}

// __restrict holds because every caller passes a saved table and a different working table.
void scaled(const Table& saved, Table& w, double f, std::size_t len) {
  if (len == 0) return;
  const double* __restrict b = &saved(1, 1);
  double* __restrict x = &w(1, 1);
  for (std::size_t i = 0; i < len; ++i) x[i] = f * b[i];
}

}  // namespace

void NODEZERO(RunContext& ctx) {
  auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  zero(A.NDDLOAD1, len);
  zero(A.NDDLOAD2, len);
  // n recovers the clamped pile count, so the markers cleared below are those of the same piles as
  // the tables.
  const int n = static_cast<int>(len / model::kNodeCols);
  for (int p = 1; p <= n; ++p) {
    A.PILEDLDFLG(p) = 0;
    A.PILEDLDFAC(p) = 0.0;
  }
}

void NODEZERO2(RunContext& ctx) {
  auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  zero(A.NDSMOV1, len);
  zero(A.NDSMOV2, len);
  const int n = static_cast<int>(len / model::kNodeCols);
  for (int p = 1; p <= n; ++p) A.PILESMVFLG(p) = 0;
}

void NODEFILL(RunContext& ctx, double f) {
  const std::size_t len = block(ctx);
  times(ctx.run.arrays.NDDLOAD1, f, len);
  times(ctx.run.arrays.NDDLOAD2, f, len);
}

void NODEFILL2(RunContext& ctx, double f) {
  const std::size_t len = block(ctx);
  times(ctx.run.arrays.NDSMOV1, f, len);
  times(ctx.run.arrays.NDSMOV2, f, len);
}

void NODECOPY(RunContext& ctx) {
  auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  copy(A.NDDLOAD1, A.NDLOADB1, len);
  copy(A.NDDLOAD2, A.NDLOADB2, len);
}

void NODECOPY2(RunContext& ctx, int& found) {
  auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  copy(A.NDSMOV1, A.NDLOADA1, len);
  copy(A.NDSMOV2, A.NDLOADA2, len);
  // found starts at 0, so it reports 0 when there are no piles; the scan stops at the first value
  // that is not 0 in either direction, such as a single z value of 0.01 among y values that are
  // all 0.
  found = 0;
  if (len == 0) return;
  const double* a1 = &A.NDLOADA1(1, 1);
  const double* a2 = &A.NDLOADA2(1, 1);
  for (std::size_t i = 0; i < len; ++i) {
    if (a1[i] != 0.0 || a2[i] != 0.0) {
      found = 1;
      return;
    }
  }
}

void NODESCALE(RunContext& ctx, double f) {
  auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  scaled(A.NDLOADB1, A.NDDLOAD1, f, len);
  scaled(A.NDLOADB2, A.NDDLOAD2, f, len);
}

void NODESCALE2(RunContext& ctx, double f) {
  auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  scaled(A.NDLOADA1, A.NDSMOV1, f, len);
  scaled(A.NDLOADA2, A.NDSMOV2, f, len);
}

void LCSCALE(RunContext& ctx, int k) {
  // A k outside 1..kCases, as for a combination, takes the movements unscaled; for example, a case
  // scale of 0.5 and movy 2.0 give casey 1.0.
  const double c = k >= 1 && k <= model::InputLimits::kCases ? ctx.input.loadinput.lcase(k).scale : 1.0;
  const auto& sm = ctx.input.soilmove;
  auto& level = ctx.state.smovelevel;
  const int n = std::min(ctx.input.pileglobals.nsmv, model::kInSoilMoveSlots);
  for (int i = 1; i <= n; ++i) {
    level.casey(i) = c * sm.movy(i);
    level.casez(i) = c * sm.movz(i);
  }
}

void scale_soil_profile(RunContext& ctx, double f) {
  auto& level = ctx.state.smovelevel;
  // The count is clamped to worky's upper bound, so points beyond it are left as they were.
  const int n = std::clamp(ctx.input.pileglobals.nsmv, 0, level.worky.upper());
  for (int j = 1; j <= n; ++j) {
    level.worky(j) = level.casey(j) * f;
    level.workz(j) = level.casez(j) * f;
  }
}

LoadsInUse loads_in_use(const RunContext& ctx) {
  const auto& A = ctx.run.arrays;
  const std::size_t len = block(ctx);
  const auto take = [len](const Table& t) {
    // With no piles each table gives an empty vector.
    return len == 0 ? std::vector<double>() : std::vector<double>(&t(1, 1), &t(1, 1) + len);
  };
  LoadsInUse kept{take(A.NDDLOAD1), take(A.NDDLOAD2), take(A.NDSMOV1), take(A.NDSMOV2), {}, {}};
  const auto& level = ctx.state.smovelevel;
  // The whole range of worky is kept, not only its nsmv points.
  for (int j = level.worky.lower(); j <= level.worky.upper(); ++j) {
    kept.worky.push_back(level.worky(j));
    kept.workz.push_back(level.workz(j));
  }
  return kept;
}

void put_back_loads(RunContext& ctx, const LoadsInUse& kept) {
  auto& A = ctx.run.arrays;
  // Only as many values are written as both the current block and the snapshot hold, and put skips
  // any vector shorter than that.
  const std::size_t len = std::min(block(ctx), kept.dload1.size());
  const auto put = [len](const std::vector<double>& from, Table& t) {
    if (len > 0 && from.size() >= len) std::copy_n(from.data(), len, &t(1, 1));
  };
  put(kept.dload1, A.NDDLOAD1);
  put(kept.dload2, A.NDDLOAD2);
  put(kept.smov1, A.NDSMOV1);
  put(kept.smov2, A.NDSMOV2);
  auto& level = ctx.state.smovelevel;
  std::size_t k = 0;
  // Stops at the end of the profile or of the kept values, whichever comes first.
  for (int j = level.worky.lower(); j <= level.worky.upper() && k < kept.worky.size(); ++j, ++k) {
    level.worky(j) = kept.worky[k];
    level.workz(j) = kept.workz[k];
  }
}

}  // namespace trelk::analysis
