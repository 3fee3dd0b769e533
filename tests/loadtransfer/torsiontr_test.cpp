// Torque-rotation curves of a pile property: TORSIONTR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "loadtransfer/torsiontr.hpp"
#include "lt_fixture.hpp"

using namespace trelk::loadtransfer;
using lttest::Layer;

namespace torsiontr_test {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

// The plateau pile: R 9 in, P = 2 pi R, L 360 in in 30 increments of 12 in, GJ 5e10.
constexpr double kR = 9.0, kL = 360.0, kH = 12.0, kGJ = 5e10;
constexpr int kN = 30;
const double kP = 2.0 * 3.141592653589793 * kR;

struct Curve {
  int status = 0, count = -1;
  TorqueBranch torque, twist;
};

class Torsiontr : public lttest::LtFiles {
 protected:
  Curve run(int property, int call, int curve, int pile) {
    Curve c;
    TORSIONTR(ctx, property, call, curve, pile, c.status, c.count, c.torque, c.twist);
    return c;
  }
  // Pile type 1 of one section: kind, diameter 2R, perimeter P, GJ at both ends.
  void piletype(int kind, double gj_top = kGJ, double gj_bot = kGJ) {
    lttest::set_piletype(ctx, 1, kind, kL, kN, {{kL, 2.0 * kR, kP, 254.0, 4e6}});
    ctx.tables.psecttables->SECGJ.top(1, 1) = gj_top;
    ctx.tables.psecttables->SECGJ.bot(1, 1) = gj_bot;
  }
  // One layer from the surface to 600 in.
  void one_layer(int code, double fmax, double c = 0.0, double e50 = 0.0, double qmax = 0.0) {
    Layer l{0.0, 600.0, code};
    l.gamma = 0.03;
    l.fmax = fmax;
    l.c = c;
    l.e50 = e50;
    l.qmax = qmax;
    lttest::set_soil(ctx, {l});
  }
};

// Tip twists of the nine points (inches over R).
double tip_twist(int k) {
  const double d[9] = {0.0001, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1.0, 2.0};
  return sp(d[k - 1]) / kR;
}


TEST_F(Torsiontr, PlateauOfSideResistance) {
  // Drilled shaft in clay with FMAX 2 psi, head at the ground line. At the ninth point
  // every node below node 1 is read beyond its last point (0.1 D = 1.8 in): t = 0.835 x 2;
  // node 1 carries the token maximum, so the top segment takes half.
  one_layer(1, 2.0);
  piletype(2);
  set_pile(1, 0.0, 0.0);
  Curve a = run(1, 1, 2, 1);
  Curve b = run(1, 2, 2, 1);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  ASSERT_EQ(a.count, 9);
  ASSERT_EQ(b.count, 9);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(a.torque(k), b.torque(k)) << k;
    EXPECT_EQ(a.twist(k), b.twist(k)) << k;
    if (k > 1) {
      EXPECT_GT(a.twist(k), a.twist(k - 1));  // the torque softens past the peak
    }
  }
  const double t = sp(0.835) * 2.0;
  const double torque = t * kP * kR * (kL - kH / 2.0);
  EXPECT_NEAR(torque, 300873.97, 0.01);
  EXPECT_NEAR(a.torque(9), torque, 1e-6 * torque);
  const double dtw = t * kP * kR * (kL * kL - kH * kH / 2.0) / (2.0 * kGJ);
  EXPECT_NEAR(dtw, 1.100893e-3, 1e-9);
  EXPECT_NEAR(a.twist(9) - tip_twist(9), dtw, 1e-6 * dtw);
}

TEST_F(Torsiontr, FrictionlessPileTwistsAsItsTip) {
  // Code 12 with FMAX 1e-11 (a driven pile: the tip is sand-like, no clay checks).
  one_layer(12, 1e-11);
  piletype(1);
  set_pile(1, 0.0, 0.0);
  Curve a = run(1, 1, 1, 1);
  ASSERT_EQ(a.status, 0);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_NEAR(a.torque(k), 0.0, 1e-2) << k;  // node 1's 1e-6 over half a segment at most
    EXPECT_NEAR(a.twist(k), tip_twist(k), 1e-10) << k;
  }
}

TEST_F(Torsiontr, HeadAboveTheGroundLine) {
  // The ground 120 in below the head (node 11). Nodes above it resist nothing; the
  // segment 108..120 takes half the plateau; the ten segments above the ground add no
  // torque but twist under the full torque.
  one_layer(1, 2.0);
  piletype(2);
  set_pile(1, 0.0, 120.0);
  Curve a = run(1, 2, 1, 1);
  ASSERT_EQ(a.status, 0);
  const double t = sp(0.835) * 2.0, Lb = kL - 120.0;
  const double Tg = t * kP * kR * Lb;          // torque at the ground line
  const double Ts = t * kP * kR * kH / 2.0;    // the straddling segment
  EXPECT_NEAR(a.torque(9), Tg + Ts, 1e-6 * (Tg + Ts));
  const double twist = t * kP * kR * Lb * Lb / 2.0 / kGJ + (Tg + Ts / 2.0) * kH / kGJ + 9.0 * kH * (Tg + Ts) / kGJ;
  EXPECT_NEAR(a.twist(9) - tip_twist(9), twist, 1e-6 * twist);
}

TEST_F(Torsiontr, PrintedTablesByteForByte) {
  one_layer(1, 2.0);
  piletype(2);
  set_pile(1, 0.0, 0.0);
  Curve a = run(1, 1, 2, 1);
  Curve b = run(1, 2, 2, 1);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  const auto lines = lttest::lines_of(text(lttest::kLoadXfer));

  // The layer points of the first call: 0.1, 300.05 and 599.9 in, resistance x R and
  // displacement / R of the drilled-shaft clay curve (D 18 in); the first point at 1e-6.
  std::vector<std::string> expect = {
      "",
      "",
      "     T-q CURVES, PILE PROPERTY:  2",
      "",
      "          CURVE   N. POINTS     DEPTH           T Value         q Value",
      "                                ( FT)          (LBS/ IN)         (RAD)",
  };
  const char* zr[10] = {"0.0000E+00", "0.2000E-02", "0.4000E-02", "0.6000E-02", "0.1000E-01",
                        "0.1200E-01", "0.1600E-01", "0.2400E-01", "0.3200E-01", "0.2000E+00"};
  const char* tiny[10] = {"0.0000E+00", "0.4590E-05", "0.6480E-05", "0.8100E-05", "0.8325E-05",
                          "0.8505E-05", "0.8595E-05", "0.8325E-05", "0.8100E-05", "0.7515E-05"};
  const char* full[10] = {"0.0000E+00", "0.9180E+01", "0.1296E+02", "0.1620E+02", "0.1665E+02",
                          "0.1701E+02", "0.1719E+02", "0.1665E+02", "0.1620E+02", "0.1503E+02"};
  const char* depth[3] = {"0.8333E-02", "0.2500E+02", "0.4999E+02"};
  const std::string pad40(40, ' ');
  for (int p = 1; p <= 3; ++p) {
    expect.push_back("            " + std::to_string(p) + "         10      " + depth[p - 1]);
    for (int i = 0; i < 10; ++i)
      expect.push_back(pad40 + "       " + (p == 1 ? tiny[i] : full[i]) + "      " + zr[i]);
  }
  const std::vector<std::string> head = {
      "",
      "",
      "",
      "        TOP  MOM.     TOP MOVEMENT     TIP MOVEMENT     TIP  MOM.",
      "         LBS- IN           RAD              RAD          IN-LBS",
  };
  ASSERT_EQ(lines.size(), expect.size() + 2 * (head.size() + 9));
  for (std::size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(lines[i], expect[i]) << "line " << i + 1;

  // The curve tables: first call negated, second as it is; the tip torque is 0 on both.
  for (int call = 1; call <= 2; ++call) {
    const std::size_t at = expect.size() + (call - 1) * (head.size() + 9);
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[at + i], head[i]);
    const double s = call == 1 ? -1.0 : 1.0;
    for (int k = 1; k <= 9; ++k) {
      const std::string& row = lines[at + head.size() + k - 1];
      ASSERT_EQ(row.size(), 17u + 3u * 16u);
      double v[4];
      ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]), 4);
      EXPECT_NEAR(v[0], s * a.torque(k), 5e-4 * std::abs(a.torque(k))) << call << " " << k;
      EXPECT_NEAR(v[1], s * a.twist(k), 5e-4 * std::abs(a.twist(k))) << call << " " << k;
      EXPECT_NEAR(v[2], s * tip_twist(k), 5e-4 * tip_twist(k)) << call << " " << k;
    }
    // Ninth point worked out by hand: 300873.97 lb-in, 0.2222222 + 0.0011009 rad.
    const std::string ninth = call == 1 ? "      -0.3009E+06     -0.2233E+00     -0.2222E+00      0.0000E+00"
                                        : "       0.3009E+06      0.2233E+00      0.2222E+00      0.0000E+00";
    EXPECT_EQ(lines[at + head.size() + 8], ninth);
  }
}

TEST_F(Torsiontr, ClayTipOfADrivenPile) {
  struct Case {
    int code;
    double c, e50, qmax;
    int call, status;
  };
  const std::string e50_text =
      "\n                             **** WARNING ****\n"
      "     THE VALUE OF E50 AT TIP OF PILE IS EQUAL TO ZERO, TR CURVE\n";
  const std::string coh_text =
      "\n                             **** WARNING ****\n"
      "     THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, TR CURVE\n";
  const std::vector<Case> cases = {
      {1, 10.0, 1e-15, 0.0, 1, kStatusTrE50Zero},   // a looked-up e50 too small
      {1, 0.0, 0.01, 0.0, 1, kStatusTrCohesionZero},  // no cohesion
      {13, 0.0, 0.01, 0.0, 2, kStatusTrCohesionZero},
      {1, 10.0, 0.0, 0.0, 1, 0},                     // e50 0 takes the default: no 34
      {6, 0.0, 0.01, 1000.0, 1, 0},                  // code 6: the tip resistance given
      {6, 0.0, 0.01, 0.0, 1, kStatusTrCohesionZero},
      {4, 0.0, 0.0, 0.0, 1, 0},                      // a sand tip is not checked
  };
  for (const Case& k : cases) {
    for (int ch : {lttest::kResults, lttest::kRuntime, lttest::kLoadXfer}) {
      ctx.run.units.close(ch);
      ASSERT_EQ(ctx.run.units.open(ch, path(ch), trelk::io::Access::Write), 0);
    }
    one_layer(k.code, 2.0, k.c, k.e50, k.qmax);
    piletype(1);
    set_pile(1, 0.0, 0.0);
    Curve r = run(1, k.call, 1, 1);
    EXPECT_EQ(r.status, k.status) << k.code << " " << k.c << " " << k.e50;
    const std::string expect =
        k.status == kStatusTrE50Zero ? e50_text : (k.status == kStatusTrCohesionZero ? coh_text : "");
    EXPECT_EQ(text(lttest::kResults), expect);
    EXPECT_EQ(text(lttest::kRuntime), expect);
    if (k.status != 0) {
      EXPECT_EQ(r.count, 0);
      EXPECT_EQ(text(lttest::kLoadXfer), "");  // no tables for a failed curve
    }
  }
}

TEST_F(Torsiontr, ZeroRigidityReportedOncePerSection) {
  one_layer(1, 2.0);
  lttest::set_piletype(ctx, 1, 2, kL, kN,
                       {{120.0, 18.0, kP, 254.0, 4e6}, {240.0, 18.0, kP, 254.0, 4e6}, {kL, 18.0, kP, 254.0, 4e6}});
  auto& gj = ctx.tables.psecttables->SECGJ;
  gj.top(1, 1) = 0.0;  // section 1 at its top
  gj.bot(1, 1) = kGJ;
  gj.top(1, 2) = gj.bot(1, 2) = kGJ;
  gj.top(1, 3) = kGJ;
  gj.bot(1, 3) = 1e-6;  // section 3 at its end: 1e-6 is not enough
  set_pile(1, 0.0, 0.0);
  Curve r = run(1, 1, 1, 1);
  EXPECT_EQ(r.status, trelk::kStatusInputError);
  EXPECT_EQ(r.count, 0);
  const std::string rec = "\n\n       ERROR!!!     GJ(TORSIONAL RIGIDITY) IS ZERO\n\n\n";
  EXPECT_EQ(text(lttest::kResults), rec + rec);
  EXPECT_EQ(text(lttest::kRuntime), rec + rec);
  EXPECT_EQ(text(lttest::kLoadXfer), "");
}

TEST_F(Torsiontr, SegmentThatDoesNotSettleEndsTheRun) {
  // A negative maximum side resistance (code 12 keeps the value) and a soft section: the
  // trial twist of the lowest segment jumps between the curve and the region before its
  // first point.
  one_layer(12, -50.0);
  piletype(2, 1e3, 1e3);
  set_pile(1, 0.0, 0.0);
  Curve r = run(1, 1, 3, 1);
  EXPECT_EQ(r.status, trelk::kStatusNoSettle);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(text(lttest::kRuntime),
            "\n                             **** WARNING ****\n"
            "     THE TORSIONAL LOAD TRANSFER DID NOT SETTLE: TR CURVE 3, PILE PROPERTY 1, CALL 1, "
            "ASSUMED TIP TWIST 1, SEGMENT 1 FROM THE TIP\n");
  EXPECT_EQ(text(lttest::kLoadXfer), "");
}

TEST_F(Torsiontr, CodeAbove14UsesTheClayShapes) {
  // Code 15, driven pile: the driven-pile clay curve, flat at 0.93 tmax from 0.5 in on.
  one_layer(15, 2.0);
  piletype(1);
  set_pile(1, 0.0, 0.0);
  Curve r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.count, 9);
  const double torque = sp(0.93) * 2.0 * kP * kR * (kL - kH / 2.0);
  EXPECT_NEAR(r.torque(9), torque, 1e-6 * torque);
  for (int k = 2; k <= 9; ++k) EXPECT_GT(r.twist(k), r.twist(k - 1));
}

TEST_F(Torsiontr, SiTipTwists) {
  set_units(2);
  one_layer(12, 1e-11);
  lttest::set_piletype(ctx, 1, 2, 10.0, 10, {{10.0, 0.5, 1.5708, 0.196, 2.5e7}});
  ctx.tables.psecttables->SECGJ.top(1, 1) = ctx.tables.psecttables->SECGJ.bot(1, 1) = 1e5;
  set_pile(1, 0.0, 0.0);
  Curve r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.twist(1), sp(0.0001) * sp(0.0254) / 0.25, 1e-9);
  EXPECT_NEAR(r.twist(9), sp(2.0) * sp(0.0254) / 0.25, 1e-9);
}

TEST_F(Torsiontr, BadInputIsRefused) {
  one_layer(1, 2.0);
  piletype(2);
  set_pile(1, 0.0, 0.0);
  EXPECT_EQ(run(1, 3, 1, 1).status, trelk::kStatusInputError);
  EXPECT_EQ(run(0, 1, 1, 1).status, trelk::kStatusInputError);
  EXPECT_EQ(run(1, 1, 1, 99).status, trelk::kStatusInputError);
  ctx.tables.psecttables->SECDIAM.top(1, 1) = 0.0;
  Curve r = run(1, 1, 1, 1);
  EXPECT_EQ(r.status, trelk::kStatusInputError);
  EXPECT_EQ(r.count, 0);
  ctx.tables.psecttables->SECDIAM.top(1, 1) = 2.0 * kR;
  ctx.tables.piletypes.PTNINC(1) = 0;  // no increments: nothing to march
  EXPECT_EQ(run(1, 1, 1, 1).status, trelk::kStatusInputError);
  ctx.tables.piletypes.PTNINC(1) = kN;
  EXPECT_EQ(run(1, 1, 1, 1).status, 0);
}

TEST_F(Torsiontr, FrictionAngleInDegreesAsAngleTimesFactor) {
  // The friction angle of a torque-curve point is phi x 180 / 3.1416. For this phi that
  // product is 38.00000000000001 (180 / 3.1416 x phi would give exactly 38), so the
  // hyperbola of a driven pile in sand takes the plateau k0 = 18000, not 17999.9.
  const double phi = 0.6632266441980998;
  ASSERT_GT(phi * 180.0 / sp(3.1416), 38.0);
  ASSERT_EQ(180.0 / sp(3.1416) * phi, 38.0);
  one_layer(4, 100.0, 0.0, 0.0, 100.0);
  ctx.tables.soilcurves.SCPHI(1) = ctx.tables.soilcurves.SCPHI(2) = phi;
  piletype(1, 1e26, 1e26);  // practically rigid in torsion: the twist is the tip's everywhere
  set_pile(1, 0.0, 0.0);
  Curve a = run(1, 2, 1, 1);
  ASSERT_EQ(a.status, 0);
  // First tip twist: surface displacement R x 0.0001 / R, below point 2 of the hyperbola
  // (0.01 in). Every segment reads the full curve except the top one, which takes the
  // mean of node 2's curve and node 1's (maximum 1e-6).
  const double u = kR * (sp(0.0001) / kR), z2 = sp(0.01);
  auto t_at = [&](double tmax, double k0) { return u * (z2 / (z2 / tmax + 144.0 / k0)) / z2; };
  auto torque = [&](double k0) {
    const double full = t_at(100.0, k0), top = t_at(sp(1e-6), k0);
    return kP * kH * kR * ((kN - 1) * full + (full + top) / 2.0);
  };
  const double expect = torque(18000.0);
  EXPECT_NEAR(a.torque(1), expect, 1e-10 * expect);
  EXPECT_GT(std::abs(torque(14000.0 + sp(1333.3) * 3.0) - expect), 1e-6 * expect);
}

}  // namespace torsiontr_test
