// Axial and torsional head response: AXIALRESP, AXIALRESP2D, TORSRESP, AXIALK0, TORSK0.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "loadtransfer/axdist.hpp"
#include "pile/axialresp.hpp"
#include "pile_fixture.hpp"

using namespace trelk::pile;
using piletest::Pt;
using piletest::kWarn;

namespace {

// Displacement (rotation) and load (torque) points, from pull-out to settlement.
const std::vector<Pt> kCurve = {{-0.5, -100.0}, {-0.1, -80.0}, {0.0, 0.0}, {0.1, 50.0}, {0.4, 120.0}};

// Fixture for pile 7: SetUp installs kCurve as both the user load-transfer curve and the user
// torsion curve, and sets the pile's two curve numbers to 1 so that AXIALRESP and TORSRESP read
// those curves.
class HeadResponse : public piletest::PileFiles {
 protected:
  void SetUp() override {
    PileFiles::SetUp();
    scratch = std::make_unique<trelk::loadtransfer::AxialScratch>();
    piletest::add_user_ls_curve(ctx, kCurve);
    piletest::add_user_tr_curve(ctx, kCurve);
    ctx.run.arrays.PILELSUSER(kPile) = 1;
    ctx.run.arrays.PILETRUSER(kPile) = 1;
  }

  struct Out {
    double force = 0.0;
    int status = 0;
    NodeSlots mv, ld;
  };

  // One evaluation with the node arrays holding junk beforehand.
  Out axial(double d, bool planar = false) {
    // The node arrays start at 9.0 so that the zero checks afterwards show the evaluation cleared
    // every slot rather than leaving earlier contents.
    Out o;
    o.mv.fill(9.0);
    o.ld.fill(9.0);
    // Clears the events of earlier evaluations, so each case counts only its own failures and
    // records.
    ev.reset(kPile);
    if (planar) {
      AXIALRESP2D(ctx, kPile, o.force, d, o.mv, o.ld, o.status, ev, *scratch, ctx.state.pilecall);
    } else {
      // Only component 0 is the axial displacement; the other five are set to 7.0, so a routine
      // that read one of them would give a different force.
      const std::array<double, 6> disp{d, 7.0, 7.0, 7.0, 7.0, 7.0};
      AXIALRESP(ctx, kPile, o.force, disp, o.mv, o.ld, o.status, ev, *scratch, ctx.state.pilecall);
    }
    return o;
  }

  double torsion(double r) {
    ev.reset(kPile);
    // The twist is component 3; the rest are 7.0 for the same reason as in axial.
    const std::array<double, 6> disp{7.0, 7.0, 7.0, r, 7.0, 7.0};
    // Starts at -1, which matches no expected torque, so a call that never wrote t would fail the
    // comparison.
    double t = -1.0;
    TORSRESP(ctx, kPile, t, disp, ev, ctx.state.pilecall);
    return t;
  }

  static constexpr int kPile = 7;
  PileEvents ev;
  std::unique_ptr<trelk::loadtransfer::AxialScratch> scratch;
};

// Checks slots 1 to kNodeSlots, the 1-based range the node arrays use.
bool all_zero(const NodeSlots& a) {
  for (int k = 1; k <= trelk::model::kNodeSlots; ++k)
    if (a(k) != 0.0) return false;
  return true;
}

// The three lines of a warning: an empty line, the text with the pile, the three values.
std::string warning(const std::string& text, const std::string& values) {
  // The expected record: a newline, five blanks, the banner, two blanks, the text, two more blanks
  // and the pile group 7 (kPile), then a newline and 20 blanks before the values.
  return "\n     ** WARNING **  " + text + "  PILE GROUP    7\n                    " + values;
}

// capopt goes into control 19 and inforce into pilecall.inforce; with inforce 0 the force is the
// same but no counter or warning is raised.
struct Case {
  const char* name;
  double d;
  int capopt, inforce;
  bool planar;
  double force;
  int counter;           // FAILCOUNT counter raised, 0 none
  const char* text;      // the warning's text, "" none
  const char* values;    // its third line after the 20 blanks
};

class Axial : public HeadResponse, public ::testing::WithParamInterface<Case> {};

TEST_P(Axial, ForceWarningAndCount) {
  const Case& c = GetParam();
  ctx.run.anlctl.ctl(19) = c.capopt;
  ctx.state.pilecall.inforce = c.inforce;
  const Out o = axial(c.d, c.planar);
  EXPECT_DOUBLE_EQ(o.force, c.force);
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(all_zero(o.mv));
  EXPECT_TRUE(all_zero(o.ld));
  // Exactly the expected counter goes to 1; the other two stay 0.
  for (int k : {kFailBearing, kFailPullout, kFailTorsion}) EXPECT_EQ(ev.failures(k), k == c.counter ? 1 : 0) << k;
  if (*c.text == '\0') {
    EXPECT_EQ(ev.record_count(), 0);
  } else {
    ASSERT_EQ(ev.record_count(), 1);
    EXPECT_EQ(ev.record_channel(1), kWarnScratch);
    EXPECT_EQ(std::string(ev.record_text(1)), warning(c.text, c.values));
  }
  EXPECT_EQ(ev.status(), 0);
  EXPECT_EQ(ev.solver_status(), 0);
}

// Worked values: 0.05 lies halfway between (0, 0) and (0.1, 50), giving 25; -0.3 lies halfway
// between (-0.5, -100) and (-0.1, -80), giving -90. Only displacements past an end point warn.
// Beyond the curve, capopt 1 caps the force at the end load; 0 and 2 give 0. The 3D and planar
// texts differ in wording and trailing blanks, and the strings pin them exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, Axial,
    ::testing::Values(
        Case{"Zero", 0.0, 0, 1, false, 0.0, 0, "", ""},
        Case{"ZeroPlanar", 0.0, 1, 1, true, 0.0, 0, "", ""},
        Case{"Inside", 0.05, 0, 1, false, 25.0, 0, "", ""},
        Case{"InsidePullOut", -0.3, 0, 1, false, -90.0, 0, "", ""},
        Case{"LastPointNoWarning", 0.4, 0, 1, false, 120.0, 0, "", ""},
        Case{"FirstPointNoWarning", -0.5, 0, 1, false, -100.0, 0, "", ""},
        Case{"BearingFailure", 0.5, 0, 1, false, 0.0, kFailBearing, "APPARENT FAILURE IN BEARING    ,",
             "AX. DISP.=  0.5000E+00 >   0.4000E+00     AX. FORCE=  0.0000E+00"},
        Case{"BearingFailureOutsideTheForceEvaluation", 0.5, 0, 0, false, 0.0, 0, "", ""},
        Case{"BearingCapacity", 0.5, 1, 1, false, 120.0, kFailBearing, "REACHED MAXIMUM LOAD IN BEARING  ",
             "AX. DISP.=  0.5000E+00 >   0.4000E+00     AX. FORCE=  0.1200E+03"},
        Case{"BearingCapacityOutsideTheForceEvaluation", 0.5, 1, 0, false, 120.0, 0, "", ""},
        Case{"PullOutFailure", -0.6, 2, 1, false, 0.0, kFailPullout, "APPARENT FAILURE IN PULL OUT    ",
             "AX. DISP.= -0.6000E+00 >  -0.5000E+00     AX. FORCE=  0.0000E+00"},
        Case{"PullOutCapacity", -0.6, 1, 1, false, -100.0, kFailPullout, "REACHED MAXIMUM LOAD IN PULLOUT  ",
             "AX. DISP.= -0.6000E+00 >  -0.5000E+00     AX. FORCE= -0.1000E+03"},
        Case{"PlanarBearingFailure", 0.5, 0, 1, true, 0.0, kFailBearing, "APPARENT FAILURE IN BEARING     ",
             "AX. DISP.=  0.5000E+00 >   0.4000E+00     AX. FORCE=  0.0000E+00"},
        Case{"PlanarBearingCapacity", 0.5, 1, 1, true, 120.0, kFailBearing, "MAXIMUM LOAD REACHED IN BEARING  ",
             "AX. DISP.=  0.5000E+00 >   0.4000E+00     AX. FORCE=  0.1200E+03"},
        Case{"PlanarPullOutFailure", -0.6, 0, 1, true, 0.0, kFailPullout, "APPARENT FAILURE IN PULL OUT    ",
             "AX. DISP.= -0.6000E+00 >  -0.5000E+00     AX. FORCE=  0.0000E+00"},
        Case{"PlanarPullOutCapacity", -0.6, 1, 1, true, -100.0, kFailPullout, "MAXIMUM LOAD REACHED IN PULLOUT  ",
             "AX. DISP.= -0.6000E+00 >  -0.5000E+00     AX. FORCE= -0.1000E+03"},
        Case{"PlanarOutsideTheForceEvaluation", -0.6, 1, 0, true, -100.0, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// FLUSHPILE moves the recorded warning to the kWarn file and adds the pile's bearing failure to
// the run's failure count.
TEST_F(HeadResponse, WarningsReachTheScratchFileWhole) {
  ctx.run.anlctl.ctl(19) = 1;
  ctx.state.pilecall.inforce = 1;
  axial(0.5, true);
  int status = 0;
  FLUSHPILE(ctx, ev, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.pilestatus.failcount(kFailBearing), 1);
  EXPECT_EQ(text(kWarn),
            "\n"
            "     ** WARNING **  MAXIMUM LOAD REACHED IN BEARING    PILE GROUP    7\n"
            "                    AX. DISP.=  0.5000E+00 >   0.4000E+00     AX. FORCE=  0.1200E+03\n");
}

struct TorsionCase {
  const char* name;
  double r;
  int capopt, inforce;
  double torque;
  const char* text;
  const char* values;
};

class Torsion : public HeadResponse, public ::testing::WithParamInterface<TorsionCase> {};

TEST_P(Torsion, TorqueWarningAndCount) {
  const TorsionCase& c = GetParam();
  ctx.run.anlctl.ctl(19) = c.capopt;
  ctx.state.pilecall.inforce = c.inforce;
  EXPECT_DOUBLE_EQ(torsion(c.r), c.torque);
  const bool warned = *c.text != '\0';
  EXPECT_EQ(ev.failures(kFailTorsion), warned ? 1 : 0);
  EXPECT_EQ(ev.failures(kFailBearing) + ev.failures(kFailPullout), 0);
  ASSERT_EQ(ev.record_count(), warned ? 1 : 0);
  if (warned) {
    EXPECT_EQ(ev.record_channel(1), kWarnScratch);
    EXPECT_EQ(std::string(ev.record_text(1)), warning(c.text, c.values));
  }
}

// Worked value: 0.25 lies halfway between (0.1, 50) and (0.4, 120), giving 85. A twist past either
// end raises only the torsion counter; capopt 1 caps the torque at -100 or 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, Torsion,
    ::testing::Values(
        TorsionCase{"ZeroTwist", 0.0, 0, 1, 0.0, "", ""},
        TorsionCase{"Inside", 0.25, 0, 1, 85.0, "", ""},
        TorsionCase{"LastPoint", 0.4, 0, 1, 120.0, "", ""},
        TorsionCase{"BeyondTheLastFailure", 0.5, 0, 1, 0.0, "APPARENT FAILURE IN TORSION     ",
                    "ROTATION =  0.5000E+00 >   0.4000E+00     T. MOMENT=  0.0000E+00"},
        TorsionCase{"BeyondTheLastCapacity", 0.5, 1, 1, 120.0, "MAXIMUM MOMENT REACHED IN TORSION ",
                    "ROTATION =  0.5000E+00 >   0.4000E+00     T. MOMENT=  0.1200E+03"},
        TorsionCase{"BelowTheFirstCapacity", -0.7, 1, 1, -100.0, "MAXIMUM MOMENT REACHED IN TORSION ",
                    "ROTATION = -0.7000E+00 >  -0.5000E+00     T. MOMENT= -0.1000E+03"},
        TorsionCase{"BelowTheFirstFailure", -0.7, 0, 1, 0.0, "APPARENT FAILURE IN TORSION     ",
                    "ROTATION = -0.7000E+00 >  -0.5000E+00     T. MOMENT=  0.0000E+00"},
        TorsionCase{"BeyondOutsideTheForceEvaluation", 0.5, 1, 0, 120.0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Curve 2 runs from (-1, 10) to (1, 30), so a zero twist interpolates to the midpoint, 20, instead
// of returning 0 early.
TEST_F(HeadResponse, TorsionNeedsNoEarlyReturnForZeroTwist) {
  // A curve that does not pass through the origin: a zero twist interpolates.
  piletest::add_user_tr_curve(ctx, {{-1.0, 10.0}, {1.0, 30.0}});
  ctx.run.arrays.PILETRUSER(kPile) = 2;
  EXPECT_DOUBLE_EQ(torsion(0.0), 20.0);
}

// A negative curve number selects that row of the generated curves.
TEST_F(HeadResponse, GeneratedCurvesAreReadFromTheirRow) {
  // Row 3 of GENCURVES: load in LSCURVEX / torque in TRCURVEX, displacement in LSCURVEY /
  // rotation in TRCURVEY.
  auto& a = ctx.run.arrays;
  const double x[3] = {-1.0, 0.0, 2.0}, y[3] = {-40.0, 0.0, 60.0};
  for (int i = 1; i <= 3; ++i) {
    a.LSCURVEY(3, i) = a.TRCURVEY(3, i) = x[i - 1];
    a.LSCURVEX(3, i) = a.TRCURVEX(3, i) = y[i - 1];
  }
  a.LSCURVEN(3) = a.TRCURVEN(3) = 3;
  a.PILELSUSER(kPile) = -3;
  a.PILETRUSER(kPile) = -3;
  // Row 3 traced: 1.0 lies halfway between (0, 0) and (2, 60), giving 30; -0.25 lies a quarter of
  // the way from (0, 0) towards (-1, -40), giving -10.
  EXPECT_DOUBLE_EQ(axial(1.0).force, 30.0);
  EXPECT_DOUBLE_EQ(axial(-0.25).force, -10.0);
  EXPECT_DOUBLE_EQ(torsion(0.5), 15.0);
}

// Curve number 0: the pile carries no force or torque even at a displacement of 5, and no event is
// recorded.
TEST_F(HeadResponse, PileWithoutACurveCarriesNothing) {
  ctx.state.pilecall.inforce = 1;
  ctx.run.arrays.PILELSUSER(kPile) = 0;
  ctx.run.arrays.PILETRUSER(kPile) = 0;
  EXPECT_EQ(axial(5.0).force, 0.0);
  EXPECT_EQ(torsion(5.0), 0.0);
  EXPECT_TRUE(ev.empty());
}

// With a user curve, the axial variation changes nothing: the force is still read from the curve
// (25) and the node arrays stay zero.
TEST_F(HeadResponse, UserCurveWithTheAxialVariationStaysOnTheCurve) {
  ctx.run.anlctl.axvarflag = 1;
  ctx.run.arrays.PILEAXFAC(kPile) = 2.0;
  const Out o = axial(0.05);
  EXPECT_DOUBLE_EQ(o.force, 25.0);
  EXPECT_TRUE(all_zero(o.mv));
  EXPECT_TRUE(all_zero(o.ld));
}

// Worked slopes: mode 1 takes the segment from (-0.1, -80) to (0, 0), giving 800; mode 0 takes the
// secant from (-0.5, -100) to (0.4, 120), giving 220/0.9.
TEST_F(HeadResponse, InitialSlopes) {
  double k = 0.0;
  // Mode 1: the first segment whose end is not negative, here the one ending at the
  // origin; mode 0: the secant from the first to the last point.
  AXIALK0(ctx, kPile, 1, k);
  EXPECT_DOUBLE_EQ(k, 80.0 / 0.1);
  AXIALK0(ctx, kPile, 0, k);
  EXPECT_DOUBLE_EQ(k, 220.0 / 0.9);
  TORSK0(ctx, kPile, 1, k);
  EXPECT_DOUBLE_EQ(k, 800.0);
  TORSK0(ctx, kPile, 0, k);
  EXPECT_DOUBLE_EQ(k, 220.0 / 0.9);
  // Every displacement negative: the last segment.
  piletest::add_user_ls_curve(ctx, {{-3.0, -9.0}, {-2.0, -5.0}, {-1.0, -4.0}});
  ctx.run.arrays.PILELSUSER(kPile) = 2;
  AXIALK0(ctx, kPile, 1, k);
  // All points negative: mode 1 uses the last segment, (-2, -5) to (-1, -4), with slope 1; mode 0
  // uses the secant from (-3, -9) to (-1, -4), which is 5/2.
  EXPECT_DOUBLE_EQ(k, 1.0);
  AXIALK0(ctx, kPile, 0, k);
  EXPECT_DOUBLE_EQ(k, 2.5);
  // A curve starting at the origin: its first segment.
  piletest::add_user_tr_curve(ctx, {{0.0, 0.0}, {0.02, 6.0}, {0.1, 10.0}});
  ctx.run.arrays.PILETRUSER(kPile) = 2;
  TORSK0(ctx, kPile, 1, k);
  // The first segment, (0, 0) to (0.02, 6), has slope 300.
  EXPECT_DOUBLE_EQ(k, 300.0);
}

// A generated curve with the axial variation: the load and movement along the pile.
class Distribution : public HeadResponse {
 protected:
  void SetUp() override {
    HeadResponse::SetUp();
    // The top layer, from 0 to 75, has an almost zero fmax; the clay below it holds the pile's
    // remaining resistance.
    lttest::Layer top{0.0, 75.0, 12};
    top.gamma = 0.03;
    top.fmax = 1e-11;
    lttest::Layer clay{75.0, 3000.0, 1};
    clay.gamma = 0.03;
    clay.c = 10.0;
    clay.e50 = 0.01;
    clay.fmax = 2.0;
    clay.qmax = 90.0;
    lttest::set_soil(ctx, {top, clay});
    lttest::set_piletype(ctx, 1, 1, 600.0, 20, {{600.0, 24.0, 75.0, 100.0, 3e6}});
    ctx.run.arrays.PILEPROP(kPile) = 1;
    // Fills generated row 1 for pile 7; the tests read LSCURVEN(1) and LSCURVEY(1, ...) from it.
    piletest::generate_ls_curve(ctx, 1, 1, kPile);
    ctx.run.anlctl.axvarflag = 1;
  }
};

TEST_F(Distribution, HeadForceFromTheDistributionAndTheArrayScaledByTheFactor) {
  ctx.run.arrays.PILEAXFAC(kPile) = 2.0;
  const auto& a = ctx.run.arrays;
  const int n = a.LSCURVEN(1);
  // One settlement at half the last displacement and one pull-out at 0.3 of the first, both inside
  // the curve so that the distribution runs.
  for (double d : {0.5 * a.LSCURVEY(1, n), 0.3 * a.LSCURVEY(1, 1)}) {
    const Out o = axial(d);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(ev.solver_status(), 0);
    // The head slot of the force array, before the factor, which the array carries.
    EXPECT_EQ(o.ld(4), 2.0 * o.force) << d;
    // The head movement found is d, and the head force is the curve's load at d.
    EXPECT_NEAR(o.mv(4), d, 1e-3 * std::abs(d));
    // The force read from the plain curve serves as the reference; the distribution must agree
    // with it within 2 percent.
    ctx.run.anlctl.axvarflag = 0;
    const double on_curve = axial(d).force;
    ctx.run.anlctl.axvarflag = 1;
    EXPECT_NEAR(o.force, on_curve, 0.02 * std::abs(on_curve)) << d;
    // Nodes 0 to 20 in slots 4 to 24; the slots outside stay 0.
    for (int k : {1, 2, 3, 25, 207}) {
      EXPECT_EQ(o.mv(k), 0.0) << k;
      EXPECT_EQ(o.ld(k), 0.0) << k;
    }
    EXPECT_NE(o.mv(24), 0.0);
  }
}

// Twice the last displacement with control 19 at 0 is a failure: the force is 0 and the
// distribution never writes the node arrays.
TEST_F(Distribution, FailureBeyondTheCurveSkipsTheDistribution) {
  ctx.run.anlctl.ctl(19) = 0;
  const int n = ctx.run.arrays.LSCURVEN(1);
  const Out o = axial(2.0 * ctx.run.arrays.LSCURVEY(1, n));
  EXPECT_EQ(o.force, 0.0);
  EXPECT_TRUE(all_zero(o.ld));
  EXPECT_TRUE(all_zero(o.mv));
}

// A NaN head movement leaves the call status at 0 but records kSolvAxialNoConverge as the events'
// solver status.
TEST_F(Distribution, SolverStatusOfTheDistributionGoesIntoTheEvents) {
  // A head movement that is no number: the distribution gives up with solver status 4.
  const Out o = axial(std::nan(""));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ev.solver_status(), kSolvAxialNoConverge);
}

}  // namespace
