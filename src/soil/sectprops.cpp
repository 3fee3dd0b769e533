#include "soil/sectprops.hpp"

#include "core/context.hpp"
#include "io/single_precision.hpp"
#include "model/tables.hpp"

namespace trelk::soil {

namespace {

using model::kMaxPileTypes;
using model::kMaxSections;
using model::SectPair;
using model::FixedArray2;

// Number of sections of a pile type, 0 for a type outside the table (nothing to read).
int section_count(const RunContext& ctx, int type) {
  if (type < 1 || type > kMaxPileTypes) return 0;
  const int n = ctx.tables.piletypes.PTNSECT(type);
  if (n < 1) return 0;
  return n > kMaxSections ? kMaxSections : n;
}

// Distance of the point from the pile head.
double head_distance(const RunContext& ctx, int pile, double x) { return x - ctx.run.arrays.PILEHEADX(pile); }

// Section of the end rule: section 1 above the first section, the last below the last,
// otherwise the first section whose end is at or below a.
int end_rule_section(const model::Psecttables& ps, int type, int n, double a) {
  if (a < ps.SECFROM(type, 1)) return 1;
  if (a > ps.SECTO(type, n)) return n;
  for (int s = 1; s <= n; ++s)
    if (ps.SECTO(type, s) >= a) return s;
  return n;
}

double interpolated(RunContext& ctx, int pile, int type, double x, SectPair model::Psecttables::*col) {
  const int n = section_count(ctx, type);
  if (n == 0) return 0.0;
  const model::Psecttables& ps = *ctx.tables.psecttables;
  const SectPair& p = ps.*col;
  const double a = head_distance(ctx, pile, x);
  if (a < ps.SECFROM(type, 1)) return p.top(type, 1);
  if (a > ps.SECTO(type, n)) return p.bot(type, n);
  const int s = end_rule_section(ps, type, n, a);
  const double from = ps.SECFROM(type, s);
  const double len = ps.SECTO(type, s) - from;
  // A section of zero length has no variation to interpolate: its top value.
  if (len == 0.0) return p.top(type, s);
  return p.top(type, s) + (a - from) * (p.bot(type, s) - p.top(type, s)) / len;
}

template <typename T>
T end_rule(RunContext& ctx, int pile, int type, double x, FixedArray2<T, kMaxPileTypes, kMaxSections> model::Psecttables::*col) {
  const int n = section_count(ctx, type);
  if (n == 0) return T{};
  const model::Psecttables& ps = *ctx.tables.psecttables;
  return (ps.*col)(type, end_rule_section(ps, type, n, head_distance(ctx, pile, x)));
}

// Section of the next-start rule: the first section whose successor starts beyond a; the
// section after the last one starts at 1.2 times the pile length. A point further down
// than that belongs to the last section.
int next_start(RunContext& ctx, int pile, int type, double x) {
  const int n = section_count(ctx, type);
  if (n == 0) return 0;
  const model::Psecttables& ps = *ctx.tables.psecttables;
  const double a = head_distance(ctx, pile, x);
  for (int s = 1; s <= n; ++s) {
    const double next = s < n ? ps.SECFROM(type, s + 1) : sp(1.2) * ctx.tables.piletypes.PTLENGTH(type);
    if (a < next) return s;
  }
  return n;
}

template <typename T>
T next_start_value(RunContext& ctx, int pile, int type, double x,
                   FixedArray2<T, kMaxPileTypes, kMaxSections> model::Psecttables::*col) {
  const int s = next_start(ctx, pile, type, x);
  if (s == 0) return T{};
  return ((*ctx.tables.psecttables).*col)(type, s);
}

}  // namespace

double PSECTDIAM(RunContext& ctx, int pile, int type, double x) {
  const double d = interpolated(ctx, pile, type, x, &model::Psecttables::SECDIAM);
  // A section that narrows to nothing (a tip cone) would give no width to the soil near
  // its end: take the top width of the last section instead.
  if (d < sp(1e-5)) {
    const int n = section_count(ctx, type);
    if (n > 0) return ctx.tables.psecttables->SECDIAM.top(type, n);
  }
  return d;
}

double PSECTMOI1(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECMOI1);
}
double PSECTMOI2(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECMOI2);
}
double PSECTAREA(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECAREA);
}
double PSECTPROP3D(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECGJ);
}
double PSECTEI1(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECEI1);
}
double PSECTEI2(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECEI2);
}
double PSECTMPL(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECMPL);
}
double PSECTLIMB(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECLIMB);
}
double PSECTMPL1(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECMPL1);
}
double PSECTLIMB1(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECLIMB1);
}
double PSECTMPL2(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECMPL2);
}
double PSECTLIMB2(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECLIMB2);
}
double PSECTCURV1(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECCURV1);
}
double PSECTCURV2(RunContext& ctx, int pile, int type, double x) {
  return interpolated(ctx, pile, type, x, &model::Psecttables::SECCURV2);
}

double PSECTDEPTH1(RunContext& ctx, int pile, int type, double x) {
  return end_rule(ctx, pile, type, x, &model::Psecttables::SECDEPTH1);
}
double PSECTDEPTH2(RunContext& ctx, int pile, int type, double x) {
  return end_rule(ctx, pile, type, x, &model::Psecttables::SECDEPTH2);
}
int PSECTSHAPE(RunContext& ctx, int pile, int type, double x) {
  return end_rule(ctx, pile, type, x, &model::Psecttables::SECTAPER);
}
int PSECTNOSTR(RunContext& ctx, int pile, int type, double x) {
  return end_rule(ctx, pile, type, x, &model::Psecttables::SECNONLIN);
}

double PSECTSTEP(RunContext& ctx, int pile, int type, double x) {
  const int s = next_start(ctx, pile, type, x);
  if (s == 0) return 0.0;
  return ctx.tables.psecttables->SECE.top(type, s);
}
int PSECTMCTAB1(RunContext& ctx, int pile, int type, double x) {
  return next_start_value(ctx, pile, type, x, &model::Psecttables::SECMCTAB1);
}
int PSECTMCTAB2(RunContext& ctx, int pile, int type, double x) {
  return next_start_value(ctx, pile, type, x, &model::Psecttables::SECMCTAB2);
}
int PSECTEPFLAG(RunContext& ctx, int pile, int type, double x) {
  return next_start_value(ctx, pile, type, x, &model::Psecttables::SECEPFLAG);
}

}  // namespace trelk::soil
