// TABLE D and the per-pile model: the pile rows become the per-pile arrays, the
// embedded-cap member takes the slot after the last pile, the angles turn into radians
// once. TABLE D is checked against golden blocks built by hand from its templates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "echo/echo.hpp"
#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;
using echotest::Row2;
using echotest::Row3;

namespace {

constexpr double kPi = 3.141592653589793;

// Two spatial piles (US customary units, lengths in inches):
// 1: FIX/PIN, generated curves 4 and 3, head (0, -3 ft, 2 ft), vertical;
// 2: RES/RES, user curves 2 and 1 (generated 5 and 6 not shown), head (1 ft, 3 ft, -2 ft),
//    ALPHA 10, BETA 60, THETA 45, ground 0.5 ft, springs 1.5e6 and 2.5e5 lb-in.
std::vector<Row3> two_spatial() {
  Row3 a;
  a.conn = 2;
  a.conny = 1;
  a.lsgen = 4;
  a.trgen = 3;
  a.y = -36.0;
  a.z = 24.0;
  a.p0 = 0.8;
  a.y0 = 0.9;
  a.p2 = 0.7;
  a.y2 = 0.6;
  Row3 b;
  b.conn = b.conny = 3;
  b.prop = 2;
  b.pyset = 1;
  b.lsuser = 2;
  b.truser = 1;
  b.rfl = 1;
  b.col8 = 7;
  b.lsgen = 5;
  b.trgen = 6;
  b.spz = 1.5e6;
  b.spy = 2.5e5;
  b.axfac = 0.75;
  b.x = 12.0;
  b.y = 36.0;
  b.z = -24.0;
  b.alpha = 10.0;
  b.beta = 60.0;
  b.theta = 45.0;
  b.ground = 6.0;
  return {a, b};
}

// Two planar rows: 1: PIN, 3 piles, generated curve 2, head (0, -2 ft), spacing 3 ft;
// 2: RES, 2 piles, user curve 1, head (0.5 ft, 2 ft), batter 45 degrees, ground 1 ft,
// spring 5e5 lb-in, spacing 4 ft, axial factor 0.5.
std::vector<Row2> two_planar() {
  Row2 a;
  a.conn = 1;
  a.nrow = 3;
  a.lsgen = 2;
  a.spacing = 36.0;
  a.hor = -24.0;
  a.pm = 0.8;
  a.ym = 0.9;
  Row2 b;
  b.conn = 3;
  b.nrow = 2;
  b.prop = 2;
  b.pyset = 1;
  b.lsuser = 1;
  b.rfl = 2;
  b.spring = 5e5;
  b.spacing = 48.0;
  b.axfac = 0.5;
  b.vert = 6.0;
  b.hor = 24.0;
  b.slope = 45.0;
  b.ground = 12.0;
  return {a, b};
}

class Piles : public EchoFixture {
 protected:
  void arrange() {
    int status = 0;
    echo::ECHOARRANGE(ctx, status);
    EXPECT_EQ(status, 0);
  }
};

// ---------------------------------------------------------------------------------------
// TABLE D byte for byte.

TEST_F(Piles, SpatialTableD) {
  for (int ax : {0, 1}) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    rows3(two_spatial());
    ctx.run.anlctl.ctl(11) = ax;
    arrange();
    EXPECT_EQ(contents(kEcho), golden_block("echo_report.txt", ax ? "tabled_spatial_ax" : "tabled_spatial"));
  }
}

TEST_F(Piles, PlanarTableD) {
  for (int ax : {0, 1}) {
    EchoFixture::TearDown();
    EchoFixture::SetUp();
    units(1, 2);
    rows2(two_planar());
    ctx.run.anlctl.ctl(11) = ax;
    arrange();
    EXPECT_EQ(contents(kEcho), golden_block("echo_report.txt", ax ? "tabled_planar_ax" : "tabled_planar"));
  }
}

// SLOPE is the tangent of the batter angle in radians: 45 degrees gives 0.9999999999999999,
// printed 1.00000; 0 degrees prints 0.
TEST_F(Piles, PlanarSlopeColumn) {
  units(1, 2);
  Row2 a, b;
  a.slope = 45.0;
  b.slope = 0.0;
  rows2({a, b});
  arrange();
  EXPECT_EQ(std::tan(ctx.run.arrays.PILEALPHA(1)), 0.9999999999999999);
  const auto ls = lines(kEcho);
  ASSERT_GE(ls.size(), 2u);
  EXPECT_EQ(ls[ls.size() - 2].substr(13 + 26, 13), "      1.00000");
  EXPECT_EQ(ls[ls.size() - 1].substr(13 + 26, 13), "      0.00000");
}

// Kips and SI change only the unit texts and the printed values.
TEST_F(Piles, SpatialHeadingsFollowTheUnits) {
  units(1, 3, 1);
  rows3(two_spatial());
  arrange();
  const std::string text = contents(kEcho);
  EXPECT_NE(text.find(" SPz,KIP-IN SPy,KIP-IN\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 1.500E+03      250.0 \n"), std::string::npos) << text;
  EchoFixture::TearDown();
  EchoFixture::SetUp();
  units(2, 3);
  rows3(two_spatial());
  arrange();
  const std::string si = contents(kEcho);
  EXPECT_NE(si.find("   CorX, M    CorY, M    CorZ, M  ALPHA,DEG"), std::string::npos) << si;
  EXPECT_NE(si.find("GROUND, M SPz, KN- M SPy, KN- M\n"), std::string::npos) << si;
}

// ---------------------------------------------------------------------------------------
// The per-pile model.

TEST_F(Piles, SpatialArraysFromTheRows) {
  rows3(two_spatial());
  arrange();
  const auto& A = ctx.run.arrays;
  EXPECT_EQ(ctx.run.numconst.npiles, 2);
  EXPECT_EQ(A.PILECONN(1), 2);
  EXPECT_EQ(A.PILECONNY(1), 1);
  EXPECT_EQ(A.PILEPROP(2), 2);
  EXPECT_EQ(A.PILEPYSET(2), 1);
  EXPECT_EQ(A.PILELSUSER(2), 2);
  EXPECT_EQ(A.PILETRUSER(2), 1);
  EXPECT_EQ(A.PILERFLSET(2), 1);
  EXPECT_EQ(A.PILELSGEN(2), 5);
  EXPECT_EQ(A.PILETRGEN(2), 6);
  EXPECT_EQ(A.PILESPRZ(2), 1.5e6);
  EXPECT_EQ(A.PILESPRY(2), 2.5e5);
  // the given pair of the Y direction in the working and the kept pair; the Z pair apart
  EXPECT_EQ(A.PFACTP0(1), 0.8);
  EXPECT_EQ(A.PFACTP1(1), 0.8);
  EXPECT_EQ(A.PFACTY0(1), 0.9);
  EXPECT_EQ(A.PFACTY1(1), 0.9);
  EXPECT_EQ(A.PFACTP2(1), 0.7);
  EXPECT_EQ(A.PFACTY2(1), 0.6);
  EXPECT_EQ(A.PILEAXFAC(2), 0.75);
  EXPECT_EQ(A.PILEX(2), 12.0);
  EXPECT_EQ(A.PILEHEADX(2), 12.0);
  EXPECT_EQ(A.PILEY(2), 36.0);
  EXPECT_EQ(A.PILEZ(2), -24.0);
  EXPECT_EQ(A.PILEGROUND(2), 6.0);
  EXPECT_EQ(A.PILENROW(1), 1.0);
  EXPECT_EQ(A.PILENROW(2), 1.0);
  EXPECT_EQ(A.PILEANG3(2), 0.0);
  // angles in radians
  EXPECT_EQ(A.PILEBETA(1), kPi / 2);
  EXPECT_EQ(A.PILEANGLE(1), 0.0);  // BETA 90 degrees: vertical
  EXPECT_NEAR(A.PILEANGLE(2), 0.5235987755982988, 2e-16);  // BETA 60: 30 degrees from the vertical
  EXPECT_NEAR(A.PILEALPHA(2), kPi / 18, 2e-16);
  EXPECT_NEAR(A.PILETHETA(2), kPi / 4, 2e-16);
  EXPECT_EQ(ctx.run.numconst.pi, kPi);
}

TEST_F(Piles, PlanarArraysFromTheRows) {
  units(1, 2);
  rows2(two_planar());
  ctx.run.arrays.PFACTP0(1) = ctx.run.arrays.PFACTY0(1) = 1.0;  // as the input reader leaves them
  arrange();
  const auto& A = ctx.run.arrays;
  EXPECT_EQ(ctx.run.numconst.npiles, 2);
  EXPECT_EQ(A.PILECONN(2), 3);
  EXPECT_EQ(A.PILENROW(1), 3.0);  // NO OF PILE 3
  EXPECT_EQ(A.PILENROW(2), 2.0);
  EXPECT_EQ(A.PILEPROP(2), 2);
  EXPECT_EQ(A.PILEPYSET(2), 1);
  EXPECT_EQ(A.PILELSUSER(2), 1);
  EXPECT_EQ(A.PILERFLSET(2), 2);
  EXPECT_EQ(A.PILELSGEN(1), 2);
  EXPECT_EQ(A.PILESPRZ(2), 5e5);
  EXPECT_EQ(A.PILESPACE(1), 36.0);
  EXPECT_EQ(A.PFACTP1(1), 0.8);
  EXPECT_EQ(A.PFACTY1(1), 0.9);
  EXPECT_EQ(A.PFACTP0(1), 1.0);  // the planar model keeps the kept pair as it was
  EXPECT_EQ(A.PILEAXFAC(2), 0.5);
  EXPECT_EQ(A.PILEX(2), 6.0);
  EXPECT_EQ(A.PILEHEADX(2), 6.0);
  EXPECT_EQ(A.PILEY(1), -24.0);
  EXPECT_EQ(A.PILEHORZ(1), -24.0);
  EXPECT_EQ(A.PILEGROUND(2), 12.0);
  EXPECT_EQ(A.PILEALPHA(2), 45.0 * kPi / 180.0);
  EXPECT_EQ(A.PILEANGLE(2), A.PILEALPHA(2));
  EXPECT_EQ(ctx.run.numconst.pi, kPi);
}

// The member: head one cap thickness above the lowest pile head, vertical, one pile;
// CAPMEMGEOM holds its head, the thickness and the cap width of the analysis.
TEST_F(Piles, EmbeddedCapMemberSpatial) {
  Row3 a, b, c;
  a.x = 2.0;
  b.x = -1.5;
  c.x = 3.0;
  rows3({a, b, c});
  edit_input(ctx).caprec.capthkx = 1.0;
  ctx.tables.capanl.capwid = 7.0;
  ctx.run.anlctl.ctl(3) = 0;  // filled also when the cap is not embedded
  arrange();
  const auto& A = ctx.run.arrays;
  EXPECT_EQ(A.PILEX(4), -2.5);
  EXPECT_EQ(A.PILEHEADX(4), -2.5);
  EXPECT_EQ(A.PILEBETA(4), 1.5707963267948966);
  EXPECT_EQ(A.PILEANGLE(4), 0.0);
  EXPECT_EQ(A.PILENROW(4), 1.0);
  EXPECT_EQ(A.PILEY(4), 0.0);
  EXPECT_EQ(A.PILEZ(4), 0.0);
  EXPECT_EQ(A.PILEALPHA(4), 0.0);
  EXPECT_EQ(A.PILETHETA(4), 0.0);
  EXPECT_EQ(ctx.tables.capmemgeom.headx, -2.5);
  EXPECT_EQ(ctx.tables.capmemgeom.thick, 1.0);
  EXPECT_EQ(ctx.tables.capmemgeom.width, 7.0);
  // the member is not printed: the second table has three rows
  const std::string text = contents(kEcho);
  EXPECT_NE(text.find("\n       3  "), std::string::npos);
  EXPECT_EQ(text.find("\n       4  "), std::string::npos);
}

TEST_F(Piles, EmbeddedCapMemberPlanarAndWithoutPiles) {
  units(1, 2);
  Row2 a, b;
  a.vert = 4.0;
  b.vert = 1.0;
  a.hor = 5.0;
  rows2({a, b});
  edit_input(ctx).caprec.capthkx = 3.0;
  arrange();
  const auto& A = ctx.run.arrays;
  EXPECT_EQ(A.PILEX(3), -2.0);
  EXPECT_EQ(A.PILEHEADX(3), -2.0);
  EXPECT_EQ(A.PILEHORZ(3), 0.0);
  EXPECT_EQ(A.PILEY(3), 0.0);
  EXPECT_EQ(A.PILEANGLE(3), 0.0);
  EXPECT_EQ(A.PILENROW(3), 1.0);

  // No pile rows: the lowest head is 0, the member stands in slot 1.
  EchoFixture::TearDown();
  EchoFixture::SetUp();
  units(1, 2);
  rows2({});
  edit_input(ctx).caprec.capthkx = 24.0;
  arrange();
  EXPECT_EQ(ctx.run.numconst.npiles, 0);
  EXPECT_EQ(ctx.run.arrays.PILEX(1), -24.0);
  EXPECT_EQ(ctx.run.arrays.PILENROW(1), 1.0);
  EXPECT_EQ(ctx.run.numconst.pi, kPi);
}

// A head X that cannot be compared keeps the lowest value held.
TEST_F(Piles, UndecidedComparisonKeepsTheLowestHead) {
  Row3 a, b, c;
  a.x = 5.0;
  b.x = std::numeric_limits<double>::quiet_NaN();
  c.x = 7.0;
  rows3({a, b, c});
  edit_input(ctx).caprec.capthkx = 1.0;
  arrange();
  EXPECT_EQ(ctx.run.arrays.PILEX(4), 4.0);
}

// The axial-load factor is filled whether or not TABLE D shows it.
TEST_F(Piles, AxialFactorFilledWithoutItsColumn) {
  Row3 a;
  a.axfac = 0.25;
  rows3({a});
  ctx.run.anlctl.ctl(11) = 0;
  arrange();
  EXPECT_EQ(ctx.run.arrays.PILEAXFAC(1), 0.25);
  EXPECT_EQ(contents(kEcho).find("FACT.AX.LD"), std::string::npos);
}

// The curve columns: a user curve with U whatever the generated number, else the
// generated curve with G.
TEST_F(Piles, CurveLetters) {
  Row3 a, b;
  a.lsuser = 0;
  a.lsgen = 4;
  a.truser = 0;
  a.trgen = 0;
  b.lsuser = 2;
  b.lsgen = 9;
  b.truser = 3;
  b.trgen = 8;
  rows3({a, b});
  arrange();
  const auto ls = lines(kEcho);
  // rows of the first table: L-S CURVE in columns 57..63, T-R CURVE in 68..74
  ASSERT_GE(ls.size(), 8u);
  EXPECT_EQ(ls[6].substr(56, 7), "    4 G");
  EXPECT_EQ(ls[6].substr(67, 7), "    0 G");
  EXPECT_EQ(ls[7].substr(56, 7), "    2 U");
  EXPECT_EQ(ls[7].substr(67, 7), "    3 U");
}

// An unknown connection code shows its number.
TEST_F(Piles, UnknownConnectionCodeShowsTheNumber) {
  Row3 a;
  a.conn = 7;
  a.conny = -12;
  rows3({a});
  arrange();
  const auto ls = lines(kEcho);
  ASSERT_GE(ls.size(), 7u);
  EXPECT_EQ(ls[6].substr(15, 3), "  7");
  EXPECT_EQ(ls[6].substr(26, 3), "-12");
}

// After a complete echo the angles are in radians, converted once.
TEST_F(Piles, AnglesAfterACompleteEcho) {
  Row3 a;
  a.alpha = 30.0;
  a.beta = 60.0;
  a.theta = 90.0;
  a.lsuser = a.truser = 1;  // user curves: a model without soil layers needs them
  rows3({a});
  int status = 0;
  echo::ECHOINPUT(ctx, status);
  ASSERT_EQ(status, 0);
  const auto& A = ctx.run.arrays;
  EXPECT_NEAR(A.PILEALPHA(1), kPi / 6, 2e-16);
  EXPECT_NEAR(A.PILEBETA(1), kPi / 3, 4e-16);
  EXPECT_NEAR(A.PILETHETA(1), kPi / 2, 2e-16);
  EXPECT_NEAR(A.PILEANGLE(1), kPi / 6, 4e-16);
  // TABLE D printed them in degrees
  EXPECT_NE(contents(kEcho).find("     30.00      60.00      90.00"), std::string::npos);
}

}  // namespace
