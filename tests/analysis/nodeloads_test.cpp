// Distributed loads and soil movement at the pile nodes.
#include "analysis/nodeloads.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "nodeload_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::analysis {
namespace {

using nodeloadtest::kPi;
using nodeloadtest::NodeLoadModel;

// ---------------------------------------------------------------------------------------
// Interpolation of a set.

struct InterpCase {
  const char* label;
  int set;
  double z;
  double want;
};

void PrintTo(const InterpCase& c, std::ostream* os) { *os << c.label; }

class SetValue : public NodeLoadModel, public ::testing::WithParamInterface<InterpCase> {};

TEST_P(SetValue, LinearInsideExactAtTheEndsZeroOutside) {
  // Set 1: (0, 1), (10, 3), (20, -1); set 2 of one point; set 3 starting below the head.
  set('d', 1, {{0.0, 1.0}, {10.0, 3.0}, {20.0, -1.0}});
  set('d', 2, {{0.0, 5.0}});
  set('d', 3, {{2.0, 4.0}, {6.0, 8.0}});
  const InterpCase& c = GetParam();
  EXPECT_EQ(SETVALUE(A().DLDSETN, A().DLDSET, c.set, c.z), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    NodeLoads, SetValue,
    ::testing::Values(InterpCase{"Inside", 1, 5.0, 2.0}, InterpCase{"OnAPoint", 1, 10.0, 3.0},
                      InterpCase{"SecondSegment", 1, 15.0, 1.0}, InterpCase{"FirstDepth", 1, 0.0, 1.0},
                      // Within 1e-8 of an end depth: that point's value exactly.
                      InterpCase{"JustAboveFirst", 1, -9e-9, 1.0}, InterpCase{"JustBelowLast", 1, 20.0 + 9e-9, -1.0},
                      InterpCase{"JustInsideLast", 1, 20.0 - 9e-9, -1.0},
                      // Beyond the tolerance outside the set: 0, no extrapolation.
                      InterpCase{"AboveFirst", 1, -2e-8, 0.0}, InterpCase{"BelowLast", 1, 20.0 + 2e-8, 0.0},
                      InterpCase{"AboveAShiftedSet", 3, 0.0, 0.0}, InterpCase{"InShiftedSet", 3, 3.0, 5.0},
                      InterpCase{"NoSet", 0, 5.0, 0.0}, InterpCase{"NegativeSet", -1, 5.0, 0.0},
                      InterpCase{"OnePoint", 2, 0.0, 0.0}, InterpCase{"EmptySet", 4, 0.0, 0.0},
                      InterpCase{"SetBeyondTheTables", 2501, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Pile ranges.

struct RangeCase {
  const char* label;
  int ini, end, inc;
  std::set<int> loaded;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

class PileRange : public NodeLoadModel, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PileRange, LoadsExactlyThesePiles) {
  const RangeCase& c = GetParam();
  type(1, 4, 8.0);
  piles(10);
  set('d', 1, {{0.0, 1.0}, {8.0, 1.0}});
  set('s', 1, {{0.0, 1.0}, {8.0, 1.0}});
  record('d', 1, 0, c.ini, c.end, c.inc, 1, 1.0);
  record('s', 1, 1, c.ini, c.end, c.inc, 1, 1.0);
  DLOADCASE(*ctx, 1);
  SMOVCASE(*ctx, 1);
  for (int p = 1; p <= 10; ++p) {
    const bool want = c.loaded.count(p) > 0;
    EXPECT_EQ(A().PILEDLDFLG(p), want ? 5 : 0) << "pile " << p;
    EXPECT_EQ(A().PILESMVFLG(p), want ? 5 : 0) << "pile " << p;
    EXPECT_EQ(A().NDDLOAD2(p, 3), want ? 1.0 : 0.0) << "pile " << p;
    EXPECT_EQ(A().NDSMOV2(p, 3), want ? 1.0 : 0.0) << "pile " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(
    NodeLoads, PileRange,
    ::testing::Values(RangeCase{"EndZeroFirstOnly", 3, 0, 0, {3}}, RangeCase{"EndZeroIgnoresIncrement", 6, 0, 2, {6}},
                      RangeCase{"Reversed", 7, 3, 2, {3, 5, 7}},
                      RangeCase{"NoIncrementEndsOnly", 1, 5, 0, {1, 5}},
                      RangeCase{"NoIncrementOnePile", 4, 4, 0, {4}}, RangeCase{"StepThree", 2, 9, 3, {2, 5, 8}},
                      RangeCase{"Every", 8, 10, 1, {8, 9, 10}},
                      // A range that starts below pile 1 ends at once.
                      RangeCase{"FromPileZero", 0, 5, 1, {}},
                      // Piles beyond the model carry nothing.
                      RangeCase{"BeyondTheModel", 9, 12, 1, {9, 10}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Stations.

// Stations come by repeated addition of the increment, and a station within 1e-8 of a
// set's last depth takes its value exactly: the last of ten stations 0.1 apart lies at
// 0.9999999999999999, where the line of the last segment gives 6.999999999999999.
TEST_F(NodeLoadModel, StationsByRepeatedAdditionAndExactEndValues) {
  type(1, 10, 1.0);
  piles(2);
  set('d', 1, {{0.0, 2.0}, {1.0, 7.0}});
  set('d', 2, {{0.0, 3.0}, {0.5 - 1e-7, 3.0}});  // ends a little above station 6 (z = 0.5)
  record('d', 1, 0, 1, 0, 0, 1, 1.0);
  record('d', 1, 0, 2, 0, 0, 2, 1.0);
  DLOADCASE(*ctx, 1);
  double z = 0.0;
  for (int j = 1; j <= 11; ++j) {
    EXPECT_EQ(A().NDDLOAD3(1, j), z) << j;
    z += 0.1;
  }
  EXPECT_NE(A().NDDLOAD3(1, 4), 0.3);  // 0.1 + 0.1 + 0.1
  EXPECT_EQ(A().NDDLOAD2(1, 1), 2.0);
  EXPECT_EQ(A().NDDLOAD2(1, 11), 7.0);
  EXPECT_EQ(A().NDDLOAD2(2, 5), 3.0);
  EXPECT_EQ(A().NDDLOAD2(2, 6), 0.0);
  EXPECT_EQ(A().PILEDLDFLG(1), 11);
  EXPECT_EQ(A().NDDLOAD2(1, 12), 0.0);  // beyond the pile's stations
}

// Two records on one pile add up; a record in pile axes without a z set loads y only.
TEST_F(NodeLoadModel, RecordsAddUpAndPileAxesKeepTheirDirections) {
  type(1, 2, 4.0);
  piles(1);
  A().PILEALPHA(1) = 0.7;  // pile axes: the angles do not act
  A().PILETHETA(1) = 0.3;
  set('d', 1, {{0.0, 1.0}, {4.0, 3.0}});
  set('d', 2, {{0.0, 10.0}, {4.0, 10.0}});
  record('d', 1, 0, 1, 0, 0, 1, 2.0);
  record('d', 1, 0, 1, 0, 0, 1, 1.0, 2, 0.5);
  edit_input(*ctx).loadinput.lcase(1).scale = 2.0;
  DLOADCASE(*ctx, 1);
  // y: (2 + 1) x 2 x set 1 = 6, 12, 18; z: 0.5 x 2 x 10 = 10 from the second record only.
  const double y[] = {6.0, 12.0, 18.0};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(A().NDDLOAD2(1, j), y[j - 1]) << j;
    EXPECT_EQ(A().NDDLOAD1(1, j), 10.0) << j;
  }
  EXPECT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 0);
}

TEST_F(NodeLoadModel, PileAxesOnlyInZWhenSetYIsAbsent) {
  type(1, 2, 4.0);
  piles(1);
  set('d', 1, {{0.0, 5.0}, {4.0, 5.0}});
  record('d', 1, 0, 1, 0, 0, 0, 1.0, 1, 1.0);
  DLOADCASE(*ctx, 1);
  EXPECT_EQ(A().NDDLOAD2(1, 2), 0.0);
  EXPECT_EQ(A().NDDLOAD1(1, 2), 5.0);
}

// A new case clears the tables of the previous one (the station positions stay).
TEST_F(NodeLoadModel, EachCaseStartsFromCleanTables) {
  type(1, 2, 4.0);
  piles(2);
  set('d', 1, {{0.0, 5.0}, {4.0, 5.0}});
  record('d', 1, 1, 1, 0, 0, 1, 1.0, 1, 1.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  record('d', 2, 0, 2, 0, 0, 1, 1.0);
  DLOADCASE(*ctx, 1);
  ASSERT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 1);
  DLOADCASE(*ctx, 2);
  EXPECT_EQ(A().PILEDLDFLG(1), 0);
  EXPECT_EQ(A().NDDLOAD2(1, 2), 0.0);
  EXPECT_EQ(A().NDDLOAD1(1, 2), 0.0);
  EXPECT_EQ(A().PILEDLDFAC(1), 0.0);
  EXPECT_EQ(A().NDDLOAD3(1, 2), 2.0);
  EXPECT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 0);
  EXPECT_EQ(A().NDDLOAD2(2, 2), 5.0);
}

// ---------------------------------------------------------------------------------------
// Rotation of global values.

// A vertical pile with alpha = theta = 0: y takes the Y value and z the Z value.
TEST_F(NodeLoadModel, VerticalPileTakesGlobalValuesStraight) {
  type(1, 2, 4.0);
  piles(1);
  set('d', 1, {{0.0, 3.0}, {4.0, 3.0}});
  set('d', 2, {{0.0, -4.0}, {4.0, -4.0}});
  record('d', 1, 1, 1, 0, 0, 1, 1.0, 2, 1.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  DLOADCASE(*ctx, 1);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(A().NDDLOAD2(1, j), 3.0);
    EXPECT_EQ(A().NDDLOAD1(1, j), -4.0);
  }
  // The axis has no horizontal component: nothing along it (cos(pi/2) is 6e-17).
  EXPECT_NEAR(A().PILEDLDFAC(1), 0.0, 1e-14);
}

// y^2 + z^2 + (component along the pile axis)^2 = vY^2 + vZ^2 for any angles: the
// rotation loses nothing and adds nothing. The axis points along
// (sin b, cos a cos b, sin a cos b) in (X, Y, Z).
TEST_F(NodeLoadModel, GlobalValuesKeepTheirMagnitude) {
  type(1, 1, 1.0);
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> ang(-kPi, kPi), val(-50.0, 50.0);
  constexpr int kPiles = 40;
  piles(kPiles);
  std::vector<double> vy(kPiles + 1), vz(kPiles + 1);
  for (int p = 1; p <= kPiles; ++p) {
    A().PILEALPHA(p) = ang(rng);
    A().PILEBETA(p) = ang(rng);
    A().PILETHETA(p) = ang(rng);
    vy[p] = val(rng);
    vz[p] = val(rng);
    set('d', 2 * p - 1, {{0.0, vy[p]}, {1.0, vy[p]}});
    set('d', 2 * p, {{0.0, vz[p]}, {1.0, vz[p]}});
    record('d', 1, 1, p, 0, 0, 2 * p - 1, 1.0, 2 * p, 1.0);
  }
  DLOADCASE(*ctx, 1);
  for (int p = 1; p <= kPiles; ++p) {
    const double a = A().PILEALPHA(p), b = A().PILEBETA(p);
    const double axial = vy[p] * std::cos(a) * std::cos(b) + vz[p] * std::sin(a) * std::cos(b);
    const double y = A().NDDLOAD2(p, 2), z = A().NDDLOAD1(p, 2);
    const double want = vy[p] * vy[p] + vz[p] * vz[p];
    EXPECT_NEAR(y * y + z * z + axial * axial, want, 1e-12 * want) << "pile " << p;
  }
}

// The same, with the lateral part checked on a pile turned only about the vertical:
// alpha = 90 degrees, beta = 0 (a horizontal pile along Z), theta = 0. A load along Y
// is then across the pile (in its horizontal plane) and a load along Z along it.
TEST_F(NodeLoadModel, HorizontalPileAlongZ) {
  type(1, 2, 2.0);
  piles(1);
  A().PILEALPHA(1) = kPi / 2;
  A().PILEBETA(1) = 0.0;
  set('d', 1, {{0.0, 2.0}, {2.0, 2.0}});
  set('d', 2, {{0.0, 5.0}, {2.0, 5.0}});
  record('d', 1, 1, 1, 0, 0, 1, 1.0, 2, 1.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  DLOADCASE(*ctx, 1);
  EXPECT_NEAR(A().NDDLOAD2(1, 1), 0.0, 1e-14);
  EXPECT_NEAR(A().NDDLOAD1(1, 1), -2.0, 1e-14);
  EXPECT_NEAR(A().PILEDLDFAC(1), 5.0 * 2.0, 1e-13);  // 5 along the axis over a length of 2
}

// ---------------------------------------------------------------------------------------
// Axial resultant.

// Linear sets along the pile: the trapezoids integrate the axial component exactly,
// also with increments that do not fall on round depths.
TEST_F(NodeLoadModel, AxialResultantOfLinearSetsIsTheExactIntegral) {
  const double L = 13.0;
  type(1, 7, L);
  piles(1);
  const double a = 0.4, b = 0.9;
  A().PILEALPHA(1) = a;
  A().PILEBETA(1) = b;
  A().PILETHETA(1) = 1.1;
  set('d', 1, {{0.0, 2.0}, {L, 9.0}});
  set('d', 2, {{0.0, -3.0}, {L, 1.0}});
  record('d', 1, 1, 1, 0, 0, 1, 1.5, 2, 0.5);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  edit_input(*ctx).loadinput.lcase(1).scale = 2.0;
  DLOADCASE(*ctx, 1);
  // Integral of a linear function: the mean of its ends times the length.
  const double intY = 0.5 * (2.0 + 9.0) * L * 1.5 * 2.0;
  const double intZ = 0.5 * (-3.0 + 1.0) * L * 0.5 * 2.0;
  const double want = (intY * std::cos(a) + intZ * std::sin(a)) * std::cos(b);
  EXPECT_NEAR(A().PILEDLDFAC(1), want, 1e-12 * std::fabs(want));
  EXPECT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 1);
}

TEST_F(NodeLoadModel, AxialSwitchOffLeavesResultantAndLoad) {
  type(1, 4, 8.0);
  piles(2);
  A().PILEBETA(1) = 0.5;
  A().PILEBETA(2) = 0.2;
  set('d', 1, {{0.0, 2.0}, {8.0, 9.0}});
  record('d', 1, 1, 1, 2, 1, 1, 1.0, 1, 1.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 0;
  DLOADCASE(*ctx, 1);
  EXPECT_EQ(A().PILEDLDFAC(1), 0.0);
  EXPECT_EQ(A().PILEDLDFAC(2), 0.0);
  EXPECT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 0);
  std::array<double, 6> load{1, 2, 3, 4, 5, 6};
  DLOADSUM(*ctx, load);
  EXPECT_EQ(load, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
}

// Records in pile axes never give an axial resultant.
TEST_F(NodeLoadModel, PileAxesGiveNoAxialResultant) {
  type(1, 4, 8.0);
  piles(1);
  A().PILEBETA(1) = 0.5;
  set('d', 1, {{0.0, 2.0}, {8.0, 9.0}});
  record('d', 1, 0, 1, 0, 0, 1, 1.0, 1, 1.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  DLOADCASE(*ctx, 1);
  EXPECT_EQ(A().PILEDLDFAC(1), 0.0);
  EXPECT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 0);
}

// The resultant acts along the pile axis at the head: force and moment at the origin.
// A horizontal pile along Y (alpha = beta = 0) with its head at (0, 2, 3) and a
// resultant of 5: force (0, 5, 0), moment (0, 2, 3) x (0, 5, 0) = (-15, 0, 0).
TEST_F(NodeLoadModel, SumCarriesTheResultantsToTheOrigin) {
  piles(2);
  ctx->state.nodeloadctl.DLAXFLAG = 1;
  A().PILEBETA(1) = 0.0;
  A().PILEX(1) = 0.0;
  A().PILEY(1) = 2.0;
  A().PILEZ(1) = 3.0;
  A().PILEDLDFAC(1) = 5.0;
  // A vertical pile at (1, 4, -2) with a resultant of -2: force (-2, ~0, ~0), moment
  // (1, 4, -2) x (-2, 0, 0) = (0, 4, 8).
  A().PILEX(2) = 1.0;
  A().PILEY(2) = 4.0;
  A().PILEZ(2) = -2.0;
  A().PILEDLDFAC(2) = -2.0;
  A().PILEDLDFAC(3) = 100.0;  // beyond the model
  std::array<double, 6> load{10, 0, 0, 0, 0, 1};
  DLOADSUM(*ctx, load);
  const double want[6] = {10.0 - 2.0, 5.0, 0.0, -15.0, 4.0, 1.0 + 8.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(load[i], want[i], 1e-13) << i + 1;
}

TEST_F(NodeLoadModel, SumWithoutPilesLeavesTheLoad) {
  piles(0);
  ctx->state.nodeloadctl.DLAXFLAG = 1;
  A().PILEDLDFAC(1) = 5.0;
  std::array<double, 6> load{1, 2, 3, 4, 5, 6};
  DLOADSUM(*ctx, load);
  EXPECT_EQ(load, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
}

// ---------------------------------------------------------------------------------------
// Planar model.

// A planar pile battered by g: the pile axis is (sin(90 - g), cos(90 - g)) in (X, Y), so
// a horizontal load q gives q cos g across the pile and q sin g along it.
TEST_F(NodeLoadModel, PlanarBatteredPile) {
  ctx->run.anlctl.model = 2;
  type(1, 5, 10.0);
  piles(1);
  A().PILENROW(1) = 1.0;  // the echo's count for a row of one pile
  const double g = 0.25;
  A().PILEANGLE(1) = g;
  A().PILEX(1) = 1.0;
  A().PILEY(1) = -2.0;
  set('d', 1, {{0.0, 4.0}, {10.0, 4.0}});
  set('d', 2, {{0.0, 100.0}, {10.0, 100.0}});
  record('d', 1, 1, 1, 0, 0, 1, 1.0, 2, 1.0);  // the z set is not used
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  DLOADCASE(*ctx, 1);
  for (int j = 1; j <= 6; ++j) {
    EXPECT_NEAR(A().NDDLOAD2(1, j), 4.0 * std::cos(g), 1e-14);
    EXPECT_EQ(A().NDDLOAD1(1, j), 0.0);
  }
  const double F = 4.0 * 10.0 * std::sin(g);
  EXPECT_NEAR(A().PILEDLDFAC(1), F, 1e-12);
  std::array<double, 6> load{0, 0, 7, 7, 7, 0};
  DLOADSUM(*ctx, load);
  const double P1 = F * std::cos(g), P2 = F * std::sin(g);
  EXPECT_NEAR(load[0], P1, 1e-12);
  EXPECT_NEAR(load[1], P2, 1e-12);
  EXPECT_EQ(load[2], 7.0);
  EXPECT_EQ(load[3], 7.0);
  EXPECT_EQ(load[4], 7.0);
  EXPECT_NEAR(load[5], 1.0 * P2 - (-2.0) * P1, 1e-12);
}

// A planar row standing for three piles battered by 10 degrees, under 30 kN/m in global
// axes over its 8 m with the axial switch, against the same three piles in the spatial
// model (side by side at Z = -2, 0, 2, battered in the X-Y plane: alpha 0, beta 80
// degrees). Every pile carries the axial resultant F = 30 x 8 x sin 10 degrees at its head,
// as it carries the lateral part of the load: the row adds 3 F along its axis to the cap
// load, which is what the three spatial piles add.
TEST_F(NodeLoadModel, PlanarRowAddsTheAxialResultantOfEachOfItsPiles) {
  const double g = 10.0 * kPi / 180.0;
  const double F = 30.0 * 8.0 * std::sin(g);
  const double X = 0.5, Y = 1.5;
  const double want[3] = {3.0 * F * std::cos(g), 3.0 * F * std::sin(g),
                          X * 3.0 * F * std::sin(g) - Y * 3.0 * F * std::cos(g)};
  type(1, 8, 8.0);
  set('d', 1, {{0.0, 30.0}, {8.0, 30.0}});
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;

  ctx->run.anlctl.model = 2;
  piles(1);
  A().PILENROW(1) = 3.0;
  A().PILEANGLE(1) = g;
  A().PILEX(1) = X;
  A().PILEY(1) = Y;
  record('d', 1, 1, 1, 0, 0, 1, 1.0);
  DLOADCASE(*ctx, 1);
  std::array<double, 6> planar{};
  DLOADSUM(*ctx, planar);

  ctx->run.anlctl.model = 3;
  piles(3);
  for (int p = 1; p <= 3; ++p) {
    A().PILEALPHA(p) = 0.0;
    A().PILEBETA(p) = kPi / 2 - g;
    A().PILETHETA(p) = 0.0;
    A().PILEX(p) = X;
    A().PILEY(p) = Y;
    A().PILEZ(p) = 2.0 * (p - 2);
  }
  edit_input(*ctx).caseset.lcase(1).ndload = 0;
  record('d', 1, 1, 1, 3, 1, 1, 1.0);
  DLOADCASE(*ctx, 1);
  std::array<double, 6> spatial{};
  DLOADSUM(*ctx, spatial);

  const std::size_t dof[3] = {0, 1, 5};  // X, Y, moment about Z
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(planar[dof[i]], want[i], 1e-12 * std::fabs(want[0])) << i;
    EXPECT_NEAR(spatial[dof[i]], want[i], 1e-12 * std::fabs(want[0])) << i;
  }
  for (std::size_t i : {2u, 3u, 4u}) {
    EXPECT_EQ(planar[i], 0.0) << i;
    EXPECT_NEAR(spatial[i], 0.0, 1e-12 * std::fabs(want[0])) << i;
  }
}

// ---------------------------------------------------------------------------------------
// Combinations.

// A combination entry of factor 0.5 on a case of scale 2 applies the case at scale 1;
// two entries naming the same case add up.
TEST_F(NodeLoadModel, CombinationScalesAndAddsItsEntries) {
  type(1, 2, 4.0);
  piles(1);
  set('d', 1, {{0.0, 1.0}, {4.0, 3.0}});
  set('s', 1, {{0.0, 0.5}, {4.0, 1.5}});
  record('d', 1, 0, 1, 0, 0, 1, 3.0);
  record('s', 1, 1, 1, 0, 0, 1, 3.0);
  edit_input(*ctx).loadinput.lcase(1).scale = 2.0;
  auto& comb = edit_input(*ctx).loadinput.lcomb(1);
  edit_input(*ctx).runcount.ncombs = 1;
  edit_input(*ctx).caseset.lcomb(1).nterms = 1;
  comb.term(1) = {1, 0.5};
  DLOADCOMB(*ctx, 1);
  SMOVCOMB(*ctx, 1);
  const double d[] = {3.0, 6.0, 9.0}, s[] = {1.5, 3.0, 4.5};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(A().NDDLOAD2(1, j), d[j - 1]) << j;
    EXPECT_EQ(A().NDSMOV2(1, j), s[j - 1]) << j;
  }
  edit_input(*ctx).caseset.lcomb(1).nterms = 2;
  comb.term(2) = {1, 0.5};
  DLOADCOMB(*ctx, 1);
  SMOVCOMB(*ctx, 1);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(A().NDDLOAD2(1, j), 2 * d[j - 1]) << j;
    EXPECT_EQ(A().NDSMOV2(1, j), 2 * s[j - 1]) << j;
  }
}

bool same_bits(const model::Array<double, 2>& a, const model::Array<double, 2>& b) {
  return std::memcmp(a.data(), b.data(), a.bytes()) == 0;
}

// The loads of a case, and of a combination of 1.0 times that case, are the same to the
// bit: node tables, station positions, markers, resultants and the load at the origin.
TEST_F(NodeLoadModel, CaseAndCombinationOfOnceTheCaseAreBitwiseEqual) {
  type(1, 9, 17.3);
  type(2, 4, 6.1);
  piles(6);
  A().PILEPROP(3) = 2;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int p = 1; p <= 6; ++p) {
    A().PILEALPHA(p) = u(rng);
    A().PILEBETA(p) = 1.2 + 0.3 * u(rng);
    A().PILETHETA(p) = u(rng);
    A().PILEX(p) = u(rng);
    A().PILEY(p) = 5 * u(rng);
    A().PILEZ(p) = 5 * u(rng);
  }
  set('d', 1, {{0.0, 1.3}, {4.1, -2.7}, {17.3, 0.9}});
  set('d', 2, {{1.0, 3.3}, {12.0, 0.1}});
  set('s', 1, {{0.0, 0.01}, {17.3, 0.003}});
  record('d', 1, 1, 1, 6, 1, 1, 1.7, 2, -0.3);
  record('d', 1, 0, 2, 6, 2, 2, 0.9, 1, 1.1);
  record('s', 1, 0, 1, 5, 2, 1, 1.0, 1, 0.4);
  record('s', 1, 1, 6, 0, 0, 1, 2.0, 0, 0.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  edit_input(*ctx).loadinput.lcase(1).scale = 1.37;
  edit_input(*ctx).runcount.ncombs = 1;
  edit_input(*ctx).caseset.lcomb(1).nterms = 1;
  edit_input(*ctx).loadinput.lcomb(1).term(1) = {1, 1.0};

  auto keep = [&](model::Array<double, 2>& dst, const model::Array<double, 2>& src) {
    ASSERT_TRUE(dst.allocate(ctx->run.alloc, 2500, 201));
    std::memcpy(dst.data(), src.data(), src.bytes());
  };
  std::array<double, 6> load_case{1, 2, 3, 4, 5, 6};
  DLOADCASE(*ctx, 1);
  DLOADSUM(*ctx, load_case);
  SMOVCASE(*ctx, 1);
  model::Array<double, 2> d1, d2, d3, s1, s2, s3;
  keep(d1, A().NDDLOAD1);
  keep(d2, A().NDDLOAD2);
  keep(d3, A().NDDLOAD3);
  keep(s1, A().NDSMOV1);
  keep(s2, A().NDSMOV2);
  keep(s3, A().NDSMOV3);
  std::vector<double> fac;
  std::vector<int> dflg, sflg;
  for (int p = 1; p <= 6; ++p) {
    fac.push_back(A().PILEDLDFAC(p));
    dflg.push_back(A().PILEDLDFLG(p));
    sflg.push_back(A().PILESMVFLG(p));
  }
  ASSERT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 1);

  std::array<double, 6> load_comb{1, 2, 3, 4, 5, 6};
  DLOADCOMB(*ctx, 1);
  DLOADSUM(*ctx, load_comb);
  SMOVCOMB(*ctx, 1);
  EXPECT_TRUE(same_bits(d1, A().NDDLOAD1));
  EXPECT_TRUE(same_bits(d2, A().NDDLOAD2));
  EXPECT_TRUE(same_bits(d3, A().NDDLOAD3));
  EXPECT_TRUE(same_bits(s1, A().NDSMOV1));
  EXPECT_TRUE(same_bits(s2, A().NDSMOV2));
  EXPECT_TRUE(same_bits(s3, A().NDSMOV3));
  for (int p = 1; p <= 6; ++p) {
    EXPECT_EQ(std::memcmp(&fac[p - 1], &A().PILEDLDFAC(p), sizeof(double)), 0) << p;
    EXPECT_EQ(A().PILEDLDFLG(p), dflg[p - 1]);
    EXPECT_EQ(A().PILESMVFLG(p), sflg[p - 1]);
  }
  EXPECT_EQ(std::memcmp(load_case.data(), load_comb.data(), sizeof load_case), 0);
  EXPECT_NE(load_case, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));  // the sum did act
}

// ---------------------------------------------------------------------------------------
// Soil movement.

// Soil movement is in pile axes for AXIS = 1 and global for 0 (the other way round
// from the distributed loads); it has no axial resultant and leaves DLAXFLAG alone.
TEST_F(NodeLoadModel, SoilMovementAxesCodes) {
  type(1, 2, 4.0);
  piles(2);
  for (int p = 1; p <= 2; ++p) {
    A().PILEALPHA(p) = kPi / 2;  // y of the pile along global Z, z along -Y
  }
  set('s', 1, {{0.0, 2.0}, {4.0, 2.0}});
  record('s', 1, 0, 1, 0, 0, 1, 1.0);  // global
  record('s', 1, 1, 2, 0, 0, 1, 1.0);  // pile axes
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  ctx->state.nodeloadctl.DLAXFLAG = 7;
  A().PILEDLDFAC(1) = 3.0;
  SMOVCASE(*ctx, 1);
  // Global Y on the turned pile: A = 2 cos(pi/2) = 0, B = -2 sin(pi/2) = -2.
  EXPECT_NEAR(A().NDSMOV2(1, 2), 0.0, 1e-14);
  EXPECT_NEAR(A().NDSMOV1(1, 2), -2.0, 1e-14);
  EXPECT_EQ(A().NDSMOV2(2, 2), 2.0);
  EXPECT_EQ(A().NDSMOV1(2, 2), 0.0);
  EXPECT_EQ(A().NDSMOV3(1, 3), 4.0);
  EXPECT_EQ(A().PILESMVFLG(1), 3);
  EXPECT_EQ(ctx->state.nodeloadctl.DLAXFLAG, 7);
  EXPECT_EQ(A().PILEDLDFAC(1), 3.0);
  EXPECT_EQ(A().PILEDLDFLG(1), 0);
  EXPECT_EQ(A().NDDLOAD2(1, 2), 0.0);
}

// The same records as distributed loads: AXIS = 0 is pile axes.
TEST_F(NodeLoadModel, DistributedLoadAxesCodes) {
  type(1, 2, 4.0);
  piles(2);
  for (int p = 1; p <= 2; ++p) A().PILEALPHA(p) = kPi / 2;
  set('d', 1, {{0.0, 2.0}, {4.0, 2.0}});
  record('d', 1, 0, 1, 0, 0, 1, 1.0);
  record('d', 1, 1, 2, 0, 0, 1, 1.0);
  DLOADCASE(*ctx, 1);
  EXPECT_EQ(A().NDDLOAD2(1, 2), 2.0);
  EXPECT_EQ(A().NDDLOAD1(1, 2), 0.0);
  EXPECT_NEAR(A().NDDLOAD2(2, 2), 0.0, 1e-14);
  EXPECT_NEAR(A().NDDLOAD1(2, 2), -2.0, 1e-14);
}

// Nothing beyond the piles of the model is touched, the embedded-cap slot included.
TEST_F(NodeLoadModel, RowsBeyondThePilesUntouched) {
  type(1, 2, 4.0);
  piles(3);
  A().PILEPROP(4) = 1;
  for (int j = 1; j <= 201; ++j) {
    A().NDDLOAD1(4, j) = A().NDDLOAD2(4, j) = A().NDSMOV1(4, j) = A().NDSMOV2(4, j) = 9.0;
  }
  A().PILEDLDFLG(4) = A().PILESMVFLG(4) = 9;
  A().PILEDLDFAC(4) = 9.0;
  set('d', 1, {{0.0, 2.0}, {4.0, 2.0}});
  set('s', 1, {{0.0, 2.0}, {4.0, 2.0}});
  record('d', 1, 1, 1, 0, 0, 1, 1.0, 1, 1.0);
  record('s', 1, 1, 1, 0, 0, 1, 1.0, 1, 1.0);
  edit_input(*ctx).caseset.lcase(1).axglobal = 1;
  DLOADCASE(*ctx, 1);
  SMOVCASE(*ctx, 1);
  for (int j = 1; j <= 201; ++j) {
    ASSERT_EQ(A().NDDLOAD1(4, j), 9.0);
    ASSERT_EQ(A().NDDLOAD2(4, j), 9.0);
    ASSERT_EQ(A().NDSMOV1(4, j), 9.0);
    ASSERT_EQ(A().NDSMOV2(4, j), 9.0);
  }
  EXPECT_EQ(A().PILEDLDFLG(4), 9);
  EXPECT_EQ(A().PILESMVFLG(4), 9);
  EXPECT_EQ(A().PILEDLDFAC(4), 9.0);
}

}  // namespace
}  // namespace trelk::analysis
