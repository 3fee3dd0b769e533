// The pile-type and section tables of the input echo and TABLE E.
#include "echo/piletypes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "echo/steps.hpp"
#include "echo/xsect.hpp"
#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "model/channels.hpp"
#include "core/status.hpp"
#include "shared/logtexts.hpp"

namespace trelk::echo {

namespace {

using model::kMaxSections;

constexpr double kEndMarker = sp(1.2);      // end marker after the last section, times the length
constexpr double kMoiMin = sp(1e-10);       // a moment of inertia below this takes the default
constexpr double kMoiDefault = sp(0.0491);  // default moment of inertia, times D^4 (about pi/64)

int input_types(const RunContext& ctx) {
  return std::clamp(ctx.input.arrangeinput.ntypes, 0, model::InputLimits::kPileTypes);
}

int sections_of(const RunContext& ctx, int t) {
  return std::clamp(ctx.tables.piletypes.PTNSECT(t), 0, kMaxSections);
}

int xsect_count(const RunContext& ctx) {
  return std::clamp(ctx.input.psectinput.nxsect, 0, model::InputLimits::kCrossSections);
}

// The cross section of a section, or nullptr when its number lies outside the input (the
// input reader refuses such a number; the fill then leaves the section's properties 0).
const model::CrossSection* xsect_of(const RunContext& ctx, int t, int s) {
  const int c = ctx.tables.psecttables->SECXSEC(t, s);
  if (c < 1 || c > xsect_count(ctx)) return nullptr;
  return &ctx.input.psectinput.xsect(c);
}

// Increment length L / n; 0 for a type without increments (never set up).
double increment_length(double len, int ninc) { return ninc >= 1 ? len / ninc : 0.0; }

// Properties of one end (top or bottom) of section s of type t from its cross section.
void fill_end(RunContext& ctx, int t, int s, const model::CrossSection& c, bool bot) {
  auto& ps = *ctx.tables.psecttables;
  auto at = [&](model::SectPair& p) -> double& { return bot ? p.bot(t, s) : p.top(t, s); };
  const bool spatial = ctx.run.anlctl.model == 3;

  at(ps.SECGJ) = xs::gj(c, bot);
  at(ps.SECAREA) = xs::area(c, bot);
  at(ps.SECPERIM) = xs::perim(c, bot);
  const double d = xs::diam(c, bot);
  at(ps.SECDIAM) = d;
  const double mn = xs::mn(c, bot), vn = xs::vn(c, bot);
  at(ps.SECMPL1) = mn;
  at(ps.SECLIMB1) = vn;
  if (spatial) {
    const double mn2 = xs::mn2(c, bot), vn2 = xs::vn2(c, bot);
    at(ps.SECMPL2) = mn2;
    at(ps.SECLIMB2) = vn2;
    at(ps.SECMPL) = std::sqrt(mn * mn + mn2 * mn2);
    at(ps.SECLIMB) = std::sqrt(vn * vn + vn2 * vn2);
  } else {
    at(ps.SECMPL) = mn;
    at(ps.SECLIMB) = vn;
  }

  const double iz = xs::iz(c, bot), iy = xs::iy(c, bot);
  const double dflt = kMoiDefault * d * d * d * d;
  at(ps.SECMOI1) = iz < kMoiMin ? dflt : iz;
  at(ps.SECMOI2) = iy < kMoiMin ? dflt : iy;

  const double e = at(ps.SECE);
  at(ps.SECEI1) = at(ps.SECMOI1) * e;
  at(ps.SECEI2) = at(ps.SECMOI2) * e;

  if (ps.SECEPFLAG(t, s) >= 1) {
    at(ps.SECCURV1) = at(ps.SECMPL1) / at(ps.SECEI1);
    if (spatial) at(ps.SECCURV2) = at(ps.SECMPL2) / at(ps.SECEI2);
  }
}

// What is wrong with a cross section for the flexural rigidity of a pile, or "" when
// nothing: a Young modulus or a moment of inertia (after the default) of 0 or less.
std::string rigidity_fault(const RunContext& ctx, int t, int s) {
  const auto& ps = *ctx.tables.psecttables;
  // Written so that a NaN is refused as well.
  if (!(ps.SECE.top(t, s) > 0.0) || !(ps.SECE.bot(t, s) > 0.0)) return "YOUNG MODULUS IS 0 OR LESS";
  if (!(ps.SECMOI1.top(t, s) > 0.0) || !(ps.SECMOI1.bot(t, s) > 0.0))
    return "MOMENT OF INERTIA IZ (OR ITS DEFAULT FROM THE DIAMETER) IS 0 OR LESS";
  if (ctx.run.anlctl.model == 3 && (!(ps.SECMOI2.top(t, s) > 0.0) || !(ps.SECMOI2.bot(t, s) > 0.0)))
    return "MOMENT OF INERTIA IY (OR ITS DEFAULT FROM THE DIAMETER) IS 0 OR LESS";
  return "";
}

void refuse(RunContext& ctx, int t, int s, const std::string& why, int& status) {
  const int ch = model::fch::RUNTIMEFILE;
  const int c = ctx.tables.psecttables->SECXSEC(t, s);
  std::string name = ctx.input.psectinput.xsect(c).name.substr(0, 32);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  ctx.run.units.write_line(ch, "");
  ctx.run.units.write_line(ch, "     " TRELK_TEXT_INPUT_ERROR);
  ctx.run.units.write_line(ch, "     CROSS SECTION " + std::to_string(c) + " (" + name + "), SECTION " +
                               std::to_string(s) + " OF PILE PROPERTY " + std::to_string(t) + ": " + why +
                               "; THE PILE WOULD HAVE NO FLEXURAL RIGIDITY");
  ctx.run.units.flush(ch);
  status = kStatusInputError;
}

}  // namespace

void FILLPILETYPES(RunContext& ctx) {
  auto& pt = ctx.tables.piletypes;
  auto& ps = *ctx.tables.psecttables;
  for (int t = 1; t <= input_types(ctx); ++t) {
    const model::PileType& in = ctx.input.arrangeinput.type(t);
    pt.PTNSECT(t) = in.nsect;
    pt.PTNINC(t) = in.ninc;
    pt.PTLENGTH(t) = in.length;
    pt.PTKIND(t) = in.kind;
    // Written here, once per type: the pile set-up and the soil routines read it.
    pt.PTINCLEN(t) = increment_length(in.length, in.ninc);
    const int n = sections_of(ctx, t);
    for (int s = 1; s <= n; ++s) {
      ps.SECXSEC(t, s) = in.secxsec(s);
      ps.SECFROM(t, s) = in.secfrom(s);
      ps.SECTO(t, s) = in.secto(s);
      ps.SECE.top(t, s) = ps.SECE.bot(t, s) = 0.0;
      ps.SECMCTAB1(t, s) = ps.SECMCTAB2(t, s) = 0;
      ps.SECCURV1.top(t, s) = ps.SECCURV1.bot(t, s) = 0.0;
      ps.SECCURV2.top(t, s) = ps.SECCURV2.bot(t, s) = 0.0;
    }
    ps.SECFROM(t, n + 1) = kEndMarker * pt.PTLENGTH(t);
  }
}

void MEMBERTYPE(RunContext& ctx) {
  auto& pt = ctx.tables.piletypes;
  auto& ps = *ctx.tables.psecttables;
  const int m = input_types(ctx) + 1;
  const double thick = ctx.input.caprec.capthkx;
  const double width = ctx.tables.capanl.capwid;
  pt.PTNSECT(m) = 1;
  pt.PTNINC(m) = ctx.input.cappassin.nincr;
  pt.PTLENGTH(m) = thick;
  pt.PTKIND(m) = 0;
  pt.PTINCLEN(m) = increment_length(thick, ctx.input.cappassin.nincr);
  ps.SECFROM(m, 1) = 0.0;
  ps.SECTO(m, 1) = thick;
  ps.SECXSEC(m, 1) = 0;
  ps.SECE.top(m, 1) = ps.SECE.bot(m, 1) = 0.0;
  ps.SECDIAM.top(m, 1) = ps.SECDIAM.bot(m, 1) = width;
  ps.SECMCTAB1(m, 1) = ps.SECMCTAB2(m, 1) = 0;
  ps.SECCURV1.top(m, 1) = ps.SECCURV1.bot(m, 1) = 0.0;
  ps.SECFROM(m, 2) = kEndMarker * thick;
}

void MCTABNUMBERS(RunContext& ctx) {
  const bool spatial = ctx.run.anlctl.model == 3;
  // The table numbers of each cross section: a user-defined rigidity keeps the numbers it
  // was given; every other nonlinear section takes the next number after the user sets
  // (two in the spatial model, one per bending axis), in the order of the cross sections.
  std::array<std::array<int, 2>, model::InputLimits::kCrossSections + 1> tab{};
  int k = ctx.input.mcurves.nusersets;
  for (int c = 1; c <= xsect_count(ctx); ++c) {
    const auto& x = ctx.input.psectinput.xsect(c);
    tab[c] = {xs::mctab1(x), xs::mctab2(x)};
    if (x.nonlin != 1 || x.nltype == xs::kUserEI) continue;
    tab[c][0] = ++k;
    if (spatial) tab[c][1] = ++k;
  }
  auto& ps = *ctx.tables.psecttables;
  for (int t = 1; t <= input_types(ctx); ++t) {
    for (int s = 1; s <= sections_of(ctx, t); ++s) {
      const model::CrossSection* x = xsect_of(ctx, t, s);
      if (x == nullptr) continue;
      if (x->nonlin != 0) {
        const int c = ps.SECXSEC(t, s);
        ps.SECMCTAB1(t, s) = tab[c][0];
        ps.SECMCTAB2(t, s) = tab[c][1];
      }
      ps.SECE.top(t, s) = xs::young(*x, false);
      ps.SECE.bot(t, s) = xs::young(*x, true);
    }
  }
}

void FILLSECTIONS(RunContext& ctx, int& status) {
  auto& ps = *ctx.tables.psecttables;
  for (int t = 1; t <= input_types(ctx); ++t) {
    for (int s = 1; s <= sections_of(ctx, t); ++s) {
      const model::CrossSection* x = xsect_of(ctx, t, s);
      if (x == nullptr) continue;
      ps.SECTAPER(t, s) = x->tapered;
      ps.SECNONLIN(t, s) = x->nonlin;
      ps.SECEPFLAG(t, s) = x->specmcap;
      fill_end(ctx, t, s, *x, false);
      fill_end(ctx, t, s, *x, true);
    }
  }
  const int m = input_types(ctx) + 1;
  for (int s = 1; s <= sections_of(ctx, m); ++s) {
    const double w = ctx.tables.capanl.capwid;
    ps.SECMOI1.top(m, s) = ps.SECMOI1.bot(m, s) = w;
    ps.SECMOI2.top(m, s) = ps.SECMOI2.bot(m, s) = w;
  }

  // A pile without bending stiffness would carry infinite or undefined values into every
  // solution and report: refuse its cross section here, where the rigidities are formed.
  // The member's type has no Young modulus of its own and is not checked.
  for (int t = 1; t <= input_types(ctx); ++t) {
    for (int s = 1; s <= sections_of(ctx, t); ++s) {
      if (xsect_of(ctx, t, s) == nullptr) continue;
      const std::string why = rigidity_fault(ctx, t, s);
      if (!why.empty()) {
        refuse(ctx, t, s, why, status);
        return;
      }
    }
  }
}

// The fill and TABLE E, in the order of the report: pile types, the member's type, the
// table of types and sections, the moment-curvature numbering, the description of the
// cross sections, the table of their properties, the property fill.
void ECHOTYPES(RunContext& ctx, int& status) {
  FILLPILETYPES(ctx);
  MEMBERTYPE(ctx);
  ECHOTYPETABLE(ctx);
  MCTABNUMBERS(ctx);
  ECHOXSECTS(ctx);
  ECHOXPROPS(ctx);
  FILLSECTIONS(ctx, status);
}

}  // namespace trelk::echo
