// Loads at the cap origin of a load case (EQLOADORIG) and of a load combination
// (EQLOADCOMB), and the vectors of a case given at a point of definition (LCDOFSET).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "kernels/capload.hpp"
#include "kernels/matkernels.hpp"
#include "run/inputedit.hpp"

namespace {

using trelk::analysis::EQLOADCOMB;
using trelk::analysis::EQLOADORIG;
using trelk::analysis::LCDOFSET;
using Vec6 = std::array<double, 6>;
using Flags6 = std::array<int, 6>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The nine values of a load record: FX, FY, MZ, FZ, MY, MX, x, y, z.
using Rec9 = std::array<double, 9>;

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void expect_bits(const Vec6& got, const Vec6& want) {
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(same_bits(got[i], want[i])) << "slot " << i + 1 << ": " << got[i] << " vs " << want[i];
}

class CapLoad : public ::testing::Test {
 protected:
  trelk::RunContext ctx;

  void SetUp() override { ctx.run.anlctl.model = 3; }

  void add_case(int k, double scale, const std::vector<Rec9>& loads) {
    auto& l = edit_input(ctx).loadinput.lcase(k);
    auto& s = edit_input(ctx).caseset.lcase(k);
    l.scale = scale;
    s.nconc = static_cast<int>(loads.size());
    for (int j = 1; j <= s.nconc; ++j) {
      const Rec9& r = loads[j - 1];
      auto& c = l.conload(j);
      c.fx = r[0], c.fy = r[1], c.mz = r[2], c.fz = r[3], c.my = r[4], c.mx = r[5];
      c.x = r[6], c.y = r[7], c.z = r[8];
    }
    edit_input(ctx).runcount.ncases = std::max(ctx.input.runcount.ncases, k);
  }

  // Case k given at a point: per input DOF (X, Y, about Z, Z, about Y, about X) its switch,
  // displacement and load.
  void point_case(int k, double scale, const Flags6& sw, const Vec6& disp, const Vec6& load, double x, double y,
                  double z) {
    auto& l = edit_input(ctx).loadinput.lcase(k);
    l.scale = scale;
    l.CASEPTDEF = 1;
    for (int i = 1; i <= 6; ++i) {
      l.ptdef.flag(i) = sw[i - 1];
      l.ptdef.disp(i) = disp[i - 1];
      l.ptdef.load(i) = load[i - 1];
    }
    l.ptdef.x = x, l.ptdef.y = y, l.ptdef.z = z;
    edit_input(ctx).runcount.ncases = std::max(ctx.input.runcount.ncases, k);
  }

  void add_comb(int m, const std::vector<std::pair<int, double>>& terms) {
    edit_input(ctx).caseset.lcomb(m).nterms = static_cast<int>(terms.size());
    for (int i = 1; i <= static_cast<int>(terms.size()); ++i) {
      edit_input(ctx).loadinput.lcomb(m).term(i).caseno = terms[i - 1].first;
      edit_input(ctx).loadinput.lcomb(m).term(i).factor = terms[i - 1].second;
    }
  }

  Vec6 orig(int k) {
    Vec6 v;
    v.fill(kNaN);  // every slot must be written
    EQLOADORIG(ctx, k, v);
    return v;
  }
  Vec6 comb(int m) {
    Vec6 v;
    v.fill(kNaN);
    EQLOADCOMB(ctx, m, v);
    return v;
  }

  struct Point {
    Vec6 V, PL, PD, PC;
    Flags6 PF;
  };
  Point dofset(int k, int pf_fill = -9) {
    Point p;
    p.V.fill(kNaN), p.PL.fill(kNaN), p.PD.fill(kNaN), p.PC.fill(kNaN);
    p.PF.fill(pf_fill);
    LCDOFSET(ctx, k, p.V, p.PL, p.PD, p.PC, p.PF);
    return p;
  }
};

// ---------------------------------------------------------------------------------------
// EQLOADORIG: worked by hand (r x F added to the given moments, times the scale factor).

struct OrigCase {
  const char* name;
  int model;
  double scale;
  std::vector<Rec9> loads;
  Vec6 want;
};

void PrintTo(const OrigCase& c, std::ostream* os) { *os << c.name; }

class EqLoadOrigTable : public CapLoad, public ::testing::WithParamInterface<OrigCase> {};

TEST_P(EqLoadOrigTable, Resultant) {
  const OrigCase& c = GetParam();
  ctx.run.anlctl.model = c.model;
  add_case(1, c.scale, c.loads);
  const Vec6 v = orig(1);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[i], c.want[i]) << c.name << " slot " << i + 1;
}

//                                          FX    FY   MZ   FZ   MY   MX    x    y    z
INSTANTIATE_TEST_SUITE_P(
    Cases, EqLoadOrigTable,
    ::testing::Values(
        OrigCase{"no loads", 3, 1.0, {}, {0, 0, 0, 0, 0, 0}},
        OrigCase{"FY above origin", 3, 1.0, {{0, 10, 0, 0, 0, 0, 0, 0, 2}}, {0, 10, 0, -20, 0, 0}},
        OrigCase{"FY below along X", 3, 1.0, {{0, 10, 0, 0, 0, 0, 2, 0, 0}}, {0, 10, 0, 0, 0, 20}},
        OrigCase{"planar FX at y 3", 2, 1.0, {{5, 0, 0, 0, 0, 0, 0, 3, 0}}, {5, 0, 0, 0, 0, -15}},
        // In the planar model FZ, MY, MX and z do nothing.
        OrigCase{"planar ignores spatial values", 2, 1.0, {{5, 0, 0, 7, 8, 9, 0, 3, 4}}, {5, 0, 0, 0, 0, -15}},
        OrigCase{"planar MZ and FY at x", 2, 2.0, {{0, 1, 4, 0, 0, 0, 3, 0, 0}}, {0, 2, 0, 0, 0, 14}},
        OrigCase{"scale 0", 3, 0.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, 0, 0, 0, 0, 0}},
        // FX=1 FY=2 FZ=4 MX=6 MY=5 MZ=3 at (7, 8, 9):
        // MX + yFZ - zFY = 6 + 32 - 18 = 20; MY + zFX - xFZ = 5 + 9 - 28 = -14;
        // MZ + xFY - yFX = 3 + 14 - 8 = 9.
        OrigCase{"all values", 3, 1.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {1, 2, 4, 20, -14, 9}},
        OrigCase{"scale -1 reverses", 3, -1.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {-1, -2, -4, -20, 14, -9}},
        // Two forces that cancel leave only the given moments.
        OrigCase{"cancelling forces",
                 3,
                 1.0,
                 {{0, 10, 1, 0, 2, 3, 1, 2, 3}, {0, -10, 0, 0, 0, 0, 1, 2, 3}},
                 {0, 0, 0, 3, 2, 1}},
        // The moment of a vertical force at (0, 0, 2) is about Y: zFX = 2 x 3.
        OrigCase{"FX off axis", 3, 1.0, {{3, 0, 0, 0, 0, 0, 0, 0, 2}}, {3, 0, 0, 0, 6, 0}}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// A case given at a point of definition has no concentrated load at the origin, whatever
// its table holds, and the scale factor does not act on the zeros.
TEST_F(CapLoad, PointCaseGivesZerosWhateverItsLoads) {
  add_case(1, -3.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  edit_input(ctx).loadinput.lcase(1).CASEPTDEF = 1;
  expect_bits(orig(1), {0, 0, 0, 0, 0, 0});
}

// A general spatial case against the cross product written out independently: sum of the
// forces and sum of (M + r x F).
TEST_F(CapLoad, SpatialMatchesCrossProduct) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> d(-50.0, 50.0);
  std::vector<Rec9> loads(5);
  for (auto& r : loads)
    for (double& v : r) v = d(gen);
  add_case(1, 1.25, loads);
  double want[6] = {};
  for (const Rec9& r : loads) {
    const double F[3] = {r[0], r[1], r[3]}, M[3] = {r[5], r[4], r[2]}, p[3] = {r[6], r[7], r[8]};
    const double rxF[3] = {p[1] * F[2] - p[2] * F[1], p[2] * F[0] - p[0] * F[2], p[0] * F[1] - p[1] * F[0]};
    for (int i = 0; i < 3; ++i) {
      want[i] += F[i];
      want[3 + i] += M[i] + rxF[i];
    }
  }
  const Vec6 v = orig(1);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], 1.25 * want[i], 1e-10 * 5000) << i + 1;
}

// ---------------------------------------------------------------------------------------
// EQLOADCOMB.

TEST_F(CapLoad, CombinationWithoutEntriesIsZero) {
  add_case(1, 1.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  add_comb(1, {});
  expect_bits(comb(1), {0, 0, 0, 0, 0, 0});
}

// Scale factor 2, one FY = 10 at the origin, combination factor 1.5: (0, 30, 0, 0, 0, 0).
TEST_F(CapLoad, CombinationFactorTimesScaleFactor) {
  add_case(1, 2.0, {{0, 10, 0, 0, 0, 0, 0, 0, 0}});
  add_comb(1, {{1, 1.5}});
  expect_bits(comb(1), {0, 30, 0, 0, 0, 0});
}

// One case with factor 1.0 gives that case's vector bitwise; a negative factor reverses it.
TEST_F(CapLoad, CombinationOfOneCase) {
  add_case(1, 0.7, {{1.1, -2.3, 3.7, 4.1, -5.9, 6.3, 0.3, -1.7, 2.9}});
  add_comb(1, {{1, 1.0}});
  add_comb(2, {{1, -1.0}});
  const Vec6 v = orig(1);
  expect_bits(comb(1), v);
  const Vec6 w = comb(2);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(w[i], -v[i])) << i + 1;
}

// A case listed twice with 1.0 and 0.5 adds 1.5 times its vector; an entry naming a case
// given at a point adds nothing, even with concentrated loads in its table.
TEST_F(CapLoad, RepeatedEntriesCountAndPointCasesAddNothing) {
  add_case(1, 1.0, {{2, 4, 6, 8, 10, 12, 1, 2, 3}});
  add_case(2, 1.0, {{100, 100, 100, 100, 100, 100, 1, 1, 1}});
  edit_input(ctx).loadinput.lcase(2).CASEPTDEF = 1;
  add_comb(1, {{1, 1.0}, {2, 3.0}, {1, 0.5}});
  const Vec6 v = orig(1);
  const Vec6 w = comb(1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_bits(w[i], 1.5 * v[i])) << i + 1;
}

// The sum in the order of the entries, each term f times the case vector at its scale
// factor, to the last bit.
TEST_F(CapLoad, CombinationIsOrderedSumBitwise) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> d(-9.0, 9.0);
  for (int k = 1; k <= 4; ++k) {
    std::vector<Rec9> loads(3);
    for (auto& r : loads)
      for (double& v : r) v = d(gen);
    add_case(k, d(gen), loads);
  }
  const std::vector<std::pair<int, double>> terms = {{3, d(gen)}, {1, d(gen)}, {4, d(gen)}, {2, d(gen)}, {3, d(gen)}};
  add_comb(1, terms);
  Vec6 want{};
  for (const auto& [k, f] : terms) {
    const Vec6 r = orig(k);
    for (int i = 0; i < 6; ++i) want[i] += f * r[i];
  }
  expect_bits(comb(1), want);
}

// The planar rule reaches the combination too: slots 3 to 5 stay zero.
TEST_F(CapLoad, PlanarCombinationFillsSlots126) {
  ctx.run.anlctl.model = 2;
  add_case(1, 1.0, {{5, 0, 0, 7, 8, 9, 0, 3, 4}});
  add_comb(1, {{1, 2.0}});
  const Vec6 v = comb(1);
  EXPECT_EQ(v[0], 10.0);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(v[2], 0.0);
  EXPECT_EQ(v[3], 0.0);
  EXPECT_EQ(v[4], 0.0);
  EXPECT_EQ(v[5], -30.0);
}

// ---------------------------------------------------------------------------------------
// LCDOFSET.

// A case not given at a point: four zero vectors and PF as it was.
TEST_F(CapLoad, DofsetOfOrdinaryCaseClearsAndLeavesSwitches) {
  add_case(1, 2.0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
  edit_input(ctx).loadinput.lcase(1).ptdef.flag(1) = 1;
  const Point p = dofset(1, 42);
  expect_bits(p.V, {0, 0, 0, 0, 0, 0});
  expect_bits(p.PL, {0, 0, 0, 0, 0, 0});
  expect_bits(p.PD, {0, 0, 0, 0, 0, 0});
  expect_bits(p.PC, {0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.PF[i], 42);
}

struct DofCase {
  const char* name;
  int model;
  double scale;
  Flags6 sw;     // input order
  Vec6 disp;     // input order
  Vec6 load;     // input order
  double x, y, z;
  Vec6 V, PL, PD, PC;
  Flags6 PF;     // -9: not written
};

void PrintTo(const DofCase& c, std::ostream* os) { *os << c.name; }

class DofsetTable : public CapLoad, public ::testing::WithParamInterface<DofCase> {};

TEST_P(DofsetTable, Vectors) {
  const DofCase& c = GetParam();
  ctx.run.anlctl.model = c.model;
  point_case(1, c.scale, c.sw, c.disp, c.load, c.x, c.y, c.z);
  const Point p = dofset(1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(p.V[i], c.V[i]) << c.name << " V " << i + 1;
    EXPECT_DOUBLE_EQ(p.PL[i], c.PL[i]) << c.name << " PL " << i + 1;
    EXPECT_DOUBLE_EQ(p.PD[i], c.PD[i]) << c.name << " PD " << i + 1;
    EXPECT_DOUBLE_EQ(p.PC[i], c.PC[i]) << c.name << " PC " << i + 1;
    EXPECT_EQ(p.PF[i], c.PF[i]) << c.name << " PF " << i + 1;
  }
}

// Input order X, Y, about Z, Z, about Y, about X; cap slots X, Y, Z, about X, about Y,
// about Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, DofsetTable,
    ::testing::Values(
        // Displacements only: V and PL zero, PD = c times the displacements in slot order.
        DofCase{"displacements only", 3, 2.0, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {9, 9, 9, 9, 9, 9},
                1, 2, 3,
                {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 4, 8, 12, 10, 6}, {1, 2, 3, 0, 0, 0},
                {0, 0, 0, 0, 0, 0}},
        // Loads only at (1, 2, 3): FX=1 FY=2 FZ=4 MX=6 MY=5 MZ=3;
        // V4 = 6 - 3*2 + 2*4 = 8; V5 = 3*1 - 1*4 + 5 = 4; V6 = 3 - 2*1 + 1*2 = 3; times c = 2.
        DofCase{"loads only", 3, 2.0, {1, 1, 1, 1, 1, 1}, {9, 9, 9, 9, 9, 9}, {1, 2, 3, 4, 5, 6},
                1, 2, 3,
                {2, 4, 8, 16, 8, 6}, {2, 4, 8, 12, 10, 6}, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 0, 0, 0},
                {1, 1, 1, 1, 1, 1}},
        DofCase{"Y load above origin", 3, 1.0, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0},
                0, 0, 2,
                {0, 10, 0, -20, 0, 0}, {0, 10, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0},
                {0, 1, 0, 0, 0, 0}},
        // Input DOF 3 (about Z) lands in slot 6, input DOF 4 (Z) in slot 3.
        DofCase{"DOF 3 and 4 placed", 3, 1.0, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 0.5, 0, 0}, {0, 0, 7, 0, 0, 0},
                0, 0, 0,
                {0, 0, 0, 0, 0, 7}, {0, 0, 0, 0, 0, 7}, {0, 0, 0.5, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
                {0, 0, 0, 0, 0, 1}},
        // A switch other than 0 or 1 keeps both numbers.
        DofCase{"switch 2 keeps both", 3, 1.0, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0},
                0, 0, 0,
                {4, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
                {2, 0, 0, 0, 0, 0}},
        // Coordinates are never scaled.
        DofCase{"coordinates not scaled", 3, 2.0, {1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0},
                1, 0, 0,
                {2, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0},
                {1, 0, 0, 0, 0, 0}},
        // Planar: FX = 5 at (0, 3): PL packed in slots 1 to 3, V(6) = x f2 - y f1 + f3.
        DofCase{"planar X load", 2, 1.0, {1, 0, 0, 7, 7, 7}, {0, 0, 0, 9, 9, 9}, {5, 0, 0, 9, 9, 9},
                0, 3, 4,
                {5, 0, 0, 0, 0, -15}, {5, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 3, 0, 0, 0, 0},
                {1, 0, -9, -9, -9, 0}},
        DofCase{"planar moment", 2, 1.0, {0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 7, 0, 0, 0},
                0, 0, 0,
                {0, 0, 0, 0, 0, 7}, {0, 0, 7, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
                {0, 0, -9, -9, -9, 1}},
        // Planar displacements: the rotation about Z goes to slot 6 of PD; scale 3.
        DofCase{"planar displacements", 2, 3.0, {0, 0, 0, 1, 1, 1}, {1, 2, 0.25, 9, 9, 9}, {8, 8, 8, 8, 8, 8},
                1, 2, 0,
                {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {3, 6, 0, 0, 0, 0.75}, {1, 2, 0, 0, 0, 0},
                {0, 0, -9, -9, -9, 0}}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// The same six values given once as a concentrated load at p and once as loads at the
// point p (every switch 1) give the same V to the last bit, spatial and planar.
TEST_F(CapLoad, PointLoadsEqualConcentratedLoadBitwise) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> d(-1e3, 1e3);
  for (int model : {3, 2}) {
    ctx.run.anlctl.model = model;
    for (int trial = 0; trial < 50; ++trial) {
      Rec9 r;
      for (double& v : r) v = d(gen);
      const double c = d(gen) / 100.0;
      add_case(1, c, {r});
      // Input order of the point values: X, Y, about Z, Z, about Y, about X, as a load record.
      point_case(2, c, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {r[0], r[1], r[2], r[3], r[4], r[5]}, r[6], r[7],
                 r[8]);
      expect_bits(dofset(2).V, orig(1));
    }
  }
}

// With every switch 0, PNTTOORIG gives the loads G at the point from a load F at the
// origin; given back as loads at that point, LCDOFSET moves them to F again. The change
// of translation from the origin to the point is at right angles to the point's position.
TEST_F(CapLoad, PointTransferRoundTrip) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> d(-10.0, 10.0);
  for (int trial = 0; trial < 20; ++trial) {
    Vec6 U, F, PL{}, D, G;
    for (double& v : U) v = d(gen) * 1e-3;
    for (double& v : F) v = d(gen) * 100.0;
    const std::array<double, 3> pc = {d(gen), d(gen), d(gen)};
    const Flags6 none{};
    Vec6 F0 = F;
    int found = -1;
    trelk::analysis::PNTTOORIG(U, F, pc, D, G, PL, none, found);
    ASSERT_EQ(found, 1);
    expect_bits(F, F0);  // no switch 1: F untouched

    // G in cap slot order back to the input order X, Y, about Z, Z, about Y, about X.
    point_case(1, 1.0, {1, 1, 1, 1, 1, 1}, {}, {G[0], G[1], G[5], G[2], G[4], G[3]}, pc[0], pc[1], pc[2]);
    const Vec6 back = dofset(1).V;
    double scale = 0.0;
    for (int i = 0; i < 6; ++i) scale = std::max(scale, std::abs(F0[i]));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], F0[i], 1e-12 * 10 * scale) << i + 1;

    // The bound is a few roundings of the terms |theta| |r|^2 and |u| |r|.
    double dot = 0.0, len = 0.0, rot = 0.0, tra = 0.0;
    for (int i = 0; i < 3; ++i) {
      dot += (D[i] - U[i]) * pc[i];
      len += pc[i] * pc[i];
      tra += U[i] * U[i];
      rot += U[3 + i] * U[3 + i];
    }
    EXPECT_LE(std::abs(dot), 1e-14 * (std::sqrt(rot) * len + std::sqrt(tra * len)));
    for (int i = 3; i < 6; ++i) EXPECT_EQ(D[i], U[i]);
  }
}

}  // namespace
