// TABLE J1, J2 and K of the input echo: reduction factors along depth, soil movement and
// reduction factors for closely spaced piles.
//
// TABLE J1 and J2 echo the input as read. TABLE K computes the group reduction factors by
// the group-factor option into the per-pile multiplier pairs: pair 1 (Y direction) and
// pair 2 (Z direction). In the spatial model, options 1 and 3 then mix the two directions
// into the working pair 1 (pair 0 keeps the Y factors), by the direction of the first
// load case (option 1) or of the defined movement (option 3).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "kernels/capload.hpp"
#include "model/modelarrays.hpp"
#include "report/common/print.hpp"
#include "soil/grpfactors.hpp"

namespace trelk::echo {

namespace {

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;

void text(RunContext& ctx, const io::Format& f) { io::write(ctx.run.units, kEchoFile, f); }

void table_j1(RunContext& ctx) {
  static const io::Format nsets("(/,7X,'NUM OF SETS :',I3)");
  static const io::Format set("(/,8X,'  SET',I3,10X,'NUM OF POINTS',I3,/)");
  static const io::Format head("(12X,'     DEPTH,',A2,10X,'P-FACTOR   ',10X,'Y-FACTOR   ')");
  { static const io::Format f_("(/,/,/,5X,'* TABLE J1 *  REDUCTION FACTORS ALONG DEPTH  ')"); text(ctx, f_); }
  const auto& rf = ctx.input.redfactors;
  const int ns = std::min(rf.nsets, rf.set.size());
  if (ns < 1) return;
  io::write(ctx.run.units, kEchoFile, nsets, ns);
  for (int s = 1; s <= ns; ++s) {
    const auto& st = rf.set(s);
    io::write(ctx.run.units, kEchoFile, set, s, st.npts);
    io::write(ctx.run.units, kEchoFile, head, ctx.tables.unitnames.ULARGE2);
    const int np = std::min(st.npts, static_cast<int>(model::kInRflPoints));
    for (int i = 1; i <= np; ++i) {
      PRTBLANK(ctx, kEchoFile, 11);
      PRTREAL(ctx, kEchoFile, 12, 5, run::CNVDIV12(ctx, st.depth(i)));
      PRTBLANK(ctx, kEchoFile, 9);
      PRTREAL(ctx, kEchoFile, 12, 5, st.pfac(i));
      PRTBLANK(ctx, kEchoFile, 9);
      PRTREAL(ctx, kEchoFile, 12, 5, st.yfac(i));
      PRTEOL(ctx, kEchoFile);
    }
  }
}

void table_j2(RunContext& ctx, bool spatial) {
  static const io::Format head3(
      "(12X,'POINT',9X,'DEPTH',13X,'MOVE Y-DIR',13X,'MOVE Z-DIR',/,12X,'     ',9X,2X,A2,18X,A2,18X,A2)");
  static const io::Format head2("(12X,'POINT',9X,'DEPTH',13X,'MOVE Y-DIR',/,12X,'     ',9X,2X,A2,18X,A2)");
  const auto& un = ctx.tables.unitnames;
  const auto& sm = ctx.input.soilmove;
  { static const io::Format f_("(/,/,/,5X,'* TABLE J2 *  SOIL MOVEMENT DATA       ')"); text(ctx, f_); }
  // The movements are printed as stored, in the internal length unit (inches, or metres
  // in SI), so their columns carry that unit's name.
  if (spatial) {
    io::write(ctx.run.units, kEchoFile, head3, un.ULARGE2, un.ULEN2, un.ULEN2);
  } else {
    io::write(ctx.run.units, kEchoFile, head2, un.ULARGE2, un.ULEN2);
  }
  const int np = std::min(ctx.input.pileglobals.nsmv, static_cast<int>(model::kInSoilMoveSlots));
  for (int i = 1; i <= np; ++i) {
    PRTBLANK(ctx, kEchoFile, 10);
    PRTINT(ctx, kEchoFile, 5, i);
    PRTBLANK(ctx, kEchoFile, 11);
    PRTREAL(ctx, kEchoFile, 12, 5, run::CNVDIV12(ctx, sm.depth(i)));
    PRTBLANK(ctx, kEchoFile, 9);
    PRTREAL(ctx, kEchoFile, 12, 5, sm.movy(i));
    if (spatial) {
      PRTBLANK(ctx, kEchoFile, 9);
      PRTREAL(ctx, kEchoFile, 12, 5, sm.movz(i));
    }
    PRTEOL(ctx, kEchoFile);
  }
}

// The factor rows of piles 1 to n for one multiplier pair.
void factor_rows(RunContext& ctx, const model::Array<double, 1>& p, const model::Array<double, 1>& y) {
  const int n = ctx.run.numconst.npiles;
  for (int i = 1; i <= n; ++i) {
    PRTBLANK(ctx, kEchoFile, 12);
    PRTINT(ctx, kEchoFile, 5, i);
    PRTBLANK(ctx, kEchoFile, 5);
    PRTREAL(ctx, kEchoFile, 12, 4, p(i));
    PRTBLANK(ctx, kEchoFile, 1);
    PRTREAL(ctx, kEchoFile, 12, 4, y(i));
    PRTEOL(ctx, kEchoFile);
  }
}

// A factor-table heading that carries the direction sign, then the rows.
void signed_table(RunContext& ctx, const io::Format& head, double sign_of, const model::Array<double, 1>& p,
                  const model::Array<double, 1>& y) {
  io::write(ctx.run.units, kEchoFile, head, sign_of < 0.0 ? "(-)" : "(+)");
  factor_rows(ctx, p, y);
}

double direction(double v) { return v < 0.0 ? -1.0 : 1.0; }

// The diameter of the first section of the first pile's type; 0 when there is no pile
// or its type lies outside the tables.
double first_diameter(const RunContext& ctx) {
  if (ctx.run.numconst.npiles < 1) return 0.0;
  const int type = ctx.run.arrays.PILEPROP(1);
  if (type < 1 || type > model::kMaxPileTypes) return 0.0;
  return ctx.tables.psecttables->SECDIAM.top(type, 1);
}

// The diameter line D with the value in millimetres (SI) and the short length unit.
void diameter_short(RunContext& ctx) {
  static const io::Format d("(/,7X,'PILE DIAMETER = ',F10.3,1X,A3)");
  io::write(ctx.run.units, kEchoFile, d, run::CNVMUL1E3(ctx, first_diameter(ctx)), ctx.tables.unitnames.USMALL3);
}

// The direction mix of the spatial model: pair 0 takes the Y factors, pair 1 becomes the
// weighted root-sum-square of the Y and Z factors.
void direction_mix(RunContext& ctx, double a, double b) {
  auto& A = ctx.run.arrays;
  const int n = ctx.run.numconst.npiles;
  for (int i = 1; i <= n; ++i) {
    A.PFACTP0(i) = A.PFACTP1(i);
    A.PFACTY0(i) = A.PFACTY1(i);
  }
  if (a == 0.0 && b == 0.0) {
    a = 1.0;
    b = 1.0;
  }
  const double len = std::sqrt(a * a + b * b);
  const double cy = a / len, cz = b / len;
  for (int i = 1; i <= n; ++i) {
    A.PFACTP1(i) = std::sqrt(std::pow(cy * A.PFACTP0(i), 2) + std::pow(cz * A.PFACTP2(i), 2));
    A.PFACTY1(i) = std::sqrt(std::pow(cy * A.PFACTY0(i), 2) + std::pow(cz * A.PFACTY2(i), 2));
  }
}

// The load vector of the first load case at the origin; zeros when the input has no
// load case.
void first_case(const RunContext& ctx, double (&r)[6]) {
  for (double& v : r) v = 0.0;
  if (ctx.input.runcount.ncases >= 1) analysis::EQLOADORIG(ctx, 1, analysis::CapVec(r));
}

// The TABLE K heading and the line of a model without reduction factors.
void k_heading(RunContext& ctx) {
  static const io::Format f("(/,/,/,5X,'* TABLE K *   REDUCTION FACTORS        ')");
  text(ctx, f);
}
void k_not_considered(RunContext& ctx) {
  static const io::Format f(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',/,7X,'ARE NOT CONSIDERED        ',/)");
  text(ctx, f);
}

// Options 2 and 4 (and those above 4) estimate nothing: they mix the multiplier pairs
// given in the pile rows.
// When every one of them is 1.0 the run applies no group reduction at all, which the
// echo and the runtime log say, so that the option is not taken for an estimate.
bool all_multipliers_one(const RunContext& ctx, std::initializer_list<const model::Array<double, 1>*> pairs) {
  const int n = ctx.run.numconst.npiles;
  for (const auto* a : pairs) {
    for (int i = 1; i <= n; ++i) {
      if ((*a)(i) != 1.0) return false;
    }
  }
  return true;
}

void warn_no_reduction(RunContext& ctx) {
  const std::string line1 = "       WARNING : GROUP-FACTOR OPTION " + std::to_string(ctx.run.numconst.grpopt) +
                            " USES THE P- AND Y-MULTIPLIERS OF THE PILE ROWS;";
  const std::string line2 = "                 EVERY MULTIPLIER IS 1.0, SO NO GROUP REDUCTION IS APPLIED";
  for (const int ch : {kEchoFile, static_cast<int>(model::fch::RUNTIMEFILE)}) {
    ctx.run.units.write_line(ch, "");
    ctx.run.units.write_line(ch, line1);
    ctx.run.units.write_line(ch, line2);
  }
  ctx.run.units.flush(model::fch::RUNTIMEFILE);
}

// Options above 4 act as option 2 in the analysis (the multipliers of the pile rows, mixed
// by the pile heads' movement); the echo says so under the TABLE K heading, so that such a
// value is not taken for an option of its own.
bool mixes_row_multipliers(int opt) { return opt == 2 || opt >= 4; }

void taken_as_option_2(RunContext& ctx) {
  const int opt = ctx.run.numconst.grpopt;
  if (opt <= 4) return;
  static const io::Format f("(/,7X,A)");
  io::write(ctx.run.units, kEchoFile, f,
            "GROUP-FACTOR OPTION " + std::to_string(opt) + " (CONTROL VALUE 8) IS TAKEN AS OPTION 2");
}

void table_k_spatial(RunContext& ctx) {
  static const io::Format ky(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',1X,'ALONG Y-DIRECTION',/,7X,'                      "
      "           ',/,7X,'     GROUP NO     P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format kz(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',1X,'ALONG Z-DIRECTION',/,7X,'                      "
      "           ',/,7X,'     GROUP NO     P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format ky1(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',1X,'ALONG Y-DIRECTION',/,7X,'ESTIMATED ASSUMING "
      "MOVEMENT IN',1X,'THE DIRECTION OF Y-FORCE ',A3,/,7X,'                                 ',/,7X,'     GROUP NO "
      "    P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format kz1(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',1X,'ALONG Z-DIRECTION',/,7X,'ESTIMATED ASSUMING "
      "MOVEMENT IN',1X,'THE DIRECTION OF Z-FORCE ',A3,/,7X,'                                 ',/,7X,'     GROUP NO "
      "    P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format ky3(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',1X,'ALONG Y-DIRECTION',/,7X,'ESTIMATED BASED ON "
      "DEFINED MOVEMENT IN',1X,'THE Y-DIRECTION OF ',A3,/,7X,'                                 ',/,7X,'     GROUP "
      "NO     P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format kz3(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',1X,'ALONG Z-DIRECTION',/,7X,'ESTIMATED BASED ON "
      "DEFINED MOVEMENT IN',1X,'THE Z-DIRECTION OF ',A3,/,7X,'                                 ',/,7X,'     GROUP "
      "NO     P-FACTOR     Y-FACTOR        ',/)");
  static const io::Format avg("(/,7X,'AVERAGE DIAMETER IS USED TO GET RATIO S/B')");
  static const io::Format dstored("(/,7X,'PILE DIAMETER = ',F10.3,1X,A3)");

  auto& A = ctx.run.arrays;
  const auto& nc = ctx.run.numconst;
  const bool avgdiam = ctx.run.anlctl.mean_diameter_ctl() != 0;
  switch (nc.grpopt > 4 ? 2 : nc.grpopt) {
    case 0:
      k_heading(ctx);
      k_not_considered(ctx);
      return;
    case 2:
    case 4:
      k_heading(ctx);
      taken_as_option_2(ctx);
      io::write(ctx.run.units, kEchoFile, ky);
      factor_rows(ctx, A.PFACTP0, A.PFACTY0);
      io::write(ctx.run.units, kEchoFile, kz);
      factor_rows(ctx, A.PFACTP2, A.PFACTY2);
      if (all_multipliers_one(ctx, {&A.PFACTP0, &A.PFACTY0, &A.PFACTP2, &A.PFACTY2})) warn_no_reduction(ctx);
      return;
    case 1: {
      double r[6];
      first_case(ctx, r);
      soil::GRPPMULT1(ctx, direction(r[1]));
      soil::GRPPMULT2(ctx, direction(r[2]));
      k_heading(ctx);
      if (avgdiam) {
        io::write(ctx.run.units, kEchoFile, avg);
      } else {
        diameter_short(ctx);
      }
      signed_table(ctx, ky1, r[1], A.PFACTP1, A.PFACTY1);
      signed_table(ctx, kz1, r[2], A.PFACTP2, A.PFACTY2);
      double a = std::fabs(r[1]), b = std::fabs(r[2]);
      if (a == 0.0 && b == 0.0) {
        // No force across the piles: the moments about Z and Y give the direction.
        a = std::fabs(r[5]);
        b = std::fabs(r[4]);
      }
      direction_mix(ctx, a, b);
      return;
    }
    case 3:
      soil::GRPPMULT1(ctx, direction(nc.grpfac1));
      soil::GRPPMULT2(ctx, direction(nc.grpfac2));
      k_heading(ctx);
      if (!avgdiam) io::write(ctx.run.units, kEchoFile, dstored, first_diameter(ctx), ctx.tables.unitnames.ULEN3);
      signed_table(ctx, ky3, nc.grpfac1, A.PFACTP1, A.PFACTY1);
      signed_table(ctx, kz3, nc.grpfac2, A.PFACTP2, A.PFACTY2);
      direction_mix(ctx, std::fabs(nc.grpfac1), std::fabs(nc.grpfac2));
      return;
    default:
      return;
  }
}

void table_k_planar(RunContext& ctx) {
  static const io::Format kp(
      "(/,7X,'REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS',/,7X,'                                 ',/,7X,'     "
      "GROUP NO     P-FACTOR     Y-FACTOR        ',/)");
  const auto& nc = ctx.run.numconst;
  if (nc.grpopt == 0) {
    k_heading(ctx);
    k_not_considered(ctx);
    return;
  }
  if (nc.grpopt == 1) {
    double r[6];
    first_case(ctx, r);
    soil::GRPPMULT1(ctx, direction(r[1]));
  } else if (nc.grpopt == 3) {
    soil::GRPPMULT1(ctx, direction(nc.grpfac1));
  }
  k_heading(ctx);
  taken_as_option_2(ctx);
  if ((nc.grpopt == 1 || nc.grpopt == 3) && ctx.run.anlctl.mean_diameter_ctl() == 0) diameter_short(ctx);
  io::write(ctx.run.units, kEchoFile, kp);
  factor_rows(ctx, ctx.run.arrays.PFACTP1, ctx.run.arrays.PFACTY1);
  if (mixes_row_multipliers(nc.grpopt) &&
      all_multipliers_one(ctx, {&ctx.run.arrays.PFACTP1, &ctx.run.arrays.PFACTY1}))
    warn_no_reduction(ctx);
}

}  // namespace

void ECHOREDFAC(RunContext& ctx, int& status) {
  const bool spatial = ctx.run.anlctl.model != 2;
  if (ctx.run.anlctl.reduction_ctl() == 1) table_j1(ctx);
  if (ctx.run.anlctl.soil_movement_ctl() == 1) table_j2(ctx, spatial);
  if (spatial) {
    table_k_spatial(ctx);
  } else {
    table_k_planar(ctx);
  }
}

}  // namespace trelk::echo
