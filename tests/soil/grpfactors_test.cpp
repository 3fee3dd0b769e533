// Group reduction factors for closely spaced piles (GRPPMULT1, GRPPMULT2) and the input
// check of the rows' pile counts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "model/modelarrays.hpp"
#include "soil/grpfactors.hpp"
#include "soil_fixture.hpp"

namespace {

using trelk::soil::GRPPMULT1;
using trelk::soil::GRPPMULT2;

constexpr double D = 12.0;  // diameter of pile type 1; type 2 has 24

class GroupFactors : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.tables.psecttables->SECDIAM.top(1, 1) = D;
    ctx.tables.psecttables->SECDIAM.top(2, 1) = 2 * D;
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
  }

  // Spatial piles at (Y, Z), of type 1 unless given.
  void spatial(const std::vector<std::array<double, 2>>& yz, const std::vector<int>& types = {}) {
    ctx.run.anlctl.model = 3;
    ctx.run.numconst.npiles = static_cast<int>(yz.size());
    auto& A = ctx.run.arrays;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      A.PILEY(i) = yz[i - 1][0];
      A.PILEZ(i) = yz[i - 1][1];
      A.PILENROW(i) = 1.0;
      A.PILEPROP(i) = types.empty() ? 1 : types[i - 1];
    }
  }

  // Planar rows at Y standing for m piles at the spacing S, type 1.
  struct Row {
    double y, m, S;
  };
  void planar(const std::vector<Row>& rows) {
    ctx.run.anlctl.model = 2;
    ctx.run.numconst.npiles = static_cast<int>(rows.size());
    auto& A = ctx.run.arrays;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      A.PILEY(i) = rows[i - 1].y;
      A.PILEZ(i) = 0.0;
      A.PILENROW(i) = rows[i - 1].m;
      A.PILESPACE(i) = rows[i - 1].S;
      A.PILEPROP(i) = 1;
    }
  }

  std::vector<double> p1() {
    std::vector<double> v;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) v.push_back(ctx.run.arrays.PFACTP1(i));
    return v;
  }
  std::vector<double> p2() {
    std::vector<double> v;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) v.push_back(ctx.run.arrays.PFACTP2(i));
    return v;
  }
  void g1(double s) { GRPPMULT1(ctx, s); }

  trelk::RunContext ctx;
};

// Two piles: the rules of the pair factor at their edges.
TEST_F(GroupFactors, TwoPileCases) {
  const struct {
    const char* what;
    std::array<double, 2> a, b;
    double sign, fa, fb;
  } cases[] = {
      {"side by side at 3D", {0, 0}, {0, 3 * D}, 1.0, 0.9298, 0.9298},
      {"in line at 3D, a leading", {3 * D, 0}, {0, 0}, 1.0, 0.9314, 0.7287},
      {"in line at 3D, sign reversed", {3 * D, 0}, {0, 0}, -1.0, 0.7287, 0.9314},
      {"in line at 10D", {10 * D, 0}, {0, 0}, 1.0, 1.0, 1.0},
      {"side by side at 6D", {0, 0}, {0, 6 * D}, 1.0, 1.0, 1.0},
      {"one position", {5, 5}, {5, 5}, 1.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    spatial({c.a, c.b});
    g1(c.sign);
    EXPECT_NEAR(ctx.run.arrays.PFACTP1(1), c.fa, 5e-5) << c.what;
    EXPECT_NEAR(ctx.run.arrays.PFACTP1(2), c.fb, 5e-5) << c.what;
    EXPECT_EQ(ctx.run.arrays.PFACTY1(1), 1.0);
  }
}

TEST_F(GroupFactors, SinglePileIsOne) {
  spatial({{3, 4}});
  ctx.run.arrays.PFACTP1(1) = 0.3;
  g1(1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTP1(1), 1.0);
}

// A planar row of 3 at 3D: middle 0.64^2 3^0.68 = 0.8646, outer 0.9298 (the pair 6D apart
// gives 1); the row's factor is the mean, 0.9081.
TEST_F(GroupFactors, PlanarRowOfThree) {
  planar({{10.0, 3.0, 3 * D}});
  g1(1.0);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(1), (0.8646 + 2 * 0.9298) / 3, 5e-5);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(1), 0.9081, 5e-5);
  EXPECT_EQ(ctx.run.arrays.PILEHORZ(1), 10.0);
}

// 2 x 2 spatial group at 3D along +Y: the leading pair 0.9298 x 0.9314 (the diagonal
// gives 1), the trailing pair 0.9298 x 0.7287 x the skewed factor at 45 degrees.
TEST_F(GroupFactors, TwoByTwoGroup) {
  spatial({{0, 0}, {0, 3 * D}, {3 * D, 0}, {3 * D, 3 * D}});
  g1(1.0);
  auto f = p1();
  EXPECT_NEAR(f[0], 0.6230, 5e-5);
  EXPECT_NEAR(f[1], 0.6230, 5e-5);
  EXPECT_NEAR(f[2], 0.8661, 5e-5);
  EXPECT_NEAR(f[3], 0.8661, 5e-5);
  g1(-1.0);
  f = p1();
  EXPECT_NEAR(f[0], 0.8661, 5e-5);
  EXPECT_NEAR(f[3], 0.6230, 5e-5);
}

// Two planar rows of 2 piles (S = 3D) 4D apart along the load.
TEST_F(GroupFactors, TwoPlanarRowsOfTwo) {
  planar({{0.0, 2.0, 3 * D}, {4 * D, 2.0, 3 * D}});
  g1(1.0);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(2), 0.9298, 5e-5);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(1), 0.7014, 5e-5);
}

// Diameters 12 and 24, 54 apart side by side: 3 mean diameters, or 4.5 of pile 1's.
TEST_F(GroupFactors, DiameterOption) {
  spatial({{0, 0}, {0, 54}}, {1, 2});
  ctx.run.anlctl.ctl(14) = 1;
  g1(1.0);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(1), 0.9298, 5e-5);
  EXPECT_NEAR(ctx.run.arrays.PFACTP1(2), 0.9298, 5e-5);
  ctx.run.anlctl.ctl(14) = 0;
  g1(1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTP1(1), 1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTP1(2), 1.0);
}

// A row standing for no pile has no segment, keeps the factors 1 and its PILEHORZ.
TEST_F(GroupFactors, RowOfNoPile) {
  planar({{0.0, 0.0, 3 * D}, {0.0, 1.0, 3 * D}});
  ctx.run.arrays.PILEHORZ(1) = -5.0;
  g1(1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTP1(1), 1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTP1(2), 1.0);
  EXPECT_EQ(ctx.run.arrays.PILEHORZ(1), -5.0);
  EXPECT_EQ(ctx.run.arrays.PILEHORZ(2), 0.0);
}

// A random clustered group: every factor at most 1; each equals the product over every
// other pile of the pair factor in pile order, bit for bit; GRPPMULT2 on the group with Y
// and Z exchanged gives GRPPMULT1's factors.
TEST_F(GroupFactors, RandomGroupMatchesAllPairsAndExchange) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0.0, 40 * D);
  std::uniform_int_distribution<int> ty(1, 2);
  std::vector<std::array<double, 2>> yz;
  std::vector<int> types;
  for (int i = 0; i < 300; ++i) {
    double y = pos(rng), z = pos(rng);
    if (i % 10 == 1) z = yz.back()[1];        // some piles in line
    if (i % 10 == 2) y = yz.back()[0];        // some side by side
    if (i % 25 == 3) y = yz.back()[0], z = yz.back()[1];  // a few at one position
    yz.push_back({y, z});
    types.push_back(ty(rng));
  }
  for (int opt : {0, 1}) {
    ctx.run.anlctl.ctl(14) = opt;
    spatial(yz, types);
    for (double sign : {1.0, -1.0}) {
      g1(sign);
      const auto f = p1();
      for (int a = 0; a < 300; ++a) {
        double p = 1.0;
        for (int b = 0; b < 300; ++b) {
          if (b == a) continue;
          const double Dab = opt == 1 ? (D * types[a] + D * types[b]) / 2.0 : D * types[0];
          p *= trelk::soil::GRPPAIR((yz[a][0] - yz[b][0]) / Dab, (yz[a][1] - yz[b][1]) / Dab, sign);
        }
        ASSERT_EQ(f[a], p) << "pile " << a + 1 << " option " << opt << " sign " << sign;
        ASSERT_LE(f[a], 1.0);
        ASSERT_EQ(ctx.run.arrays.PFACTY1(a + 1), 1.0);
      }
      std::vector<std::array<double, 2>> zy;
      for (const auto& v : yz) zy.push_back({v[1], v[0]});
      spatial(zy, types);
      GRPPMULT2(ctx, sign);
      EXPECT_EQ(p2(), f);
      spatial(yz, types);
    }
  }
}

// 2500 planar rows of 3 (7500 segments), 4D apart along the load: rows farther than 8D
// apart do not interact, so every inner row has the factor of the middle row of five.
TEST_F(GroupFactors, PlanarModelOf2500RowsOfThree) {
  std::vector<Row> rows;
  for (int i = 0; i < 5; ++i) rows.push_back({4 * D * i, 3.0, 3 * D});
  planar(rows);
  g1(1.0);
  const auto five = p1();
  rows.clear();
  for (int i = 0; i < 2500; ++i) rows.push_back({4 * D * i, 3.0, 3 * D});
  planar(rows);
  g1(1.0);
  const auto f = p1();
  ASSERT_EQ(f.size(), 2500u);
  for (int i = 2; i < 2498; ++i) ASSERT_EQ(f[i], five[2]) << i;
  EXPECT_EQ(f[0], five[0]);
  EXPECT_EQ(f[1], five[1]);
  EXPECT_EQ(f[2498], five[3]);
  EXPECT_EQ(f[2499], five[4]);
  EXPECT_LT(f[0], f[2499]);  // the trailing row is shadowed more
}

// Repeated calls: the factors of each sign are kept; a change of the model recomputes.
TEST_F(GroupFactors, KeptFactorsFollowTheModel) {
  spatial({{0, 0}, {3 * D, 0}, {3 * D, 2 * D}});
  g1(1.0);
  const auto plus = p1();
  g1(-1.0);
  const auto minus = p1();
  EXPECT_NE(plus, minus);
  g1(1.0);
  EXPECT_EQ(p1(), plus);
  ctx.run.arrays.PILEY(1) = -D;  // moved: recomputed
  g1(1.0);
  EXPECT_NE(p1(), plus);
  ctx.run.arrays.PILEY(1) = 0.0;
  g1(1.0);
  EXPECT_EQ(p1(), plus);
  ctx.tables.psecttables->SECDIAM.top(1, 1) = 2 * D;  // another diameter: recomputed
  g1(1.0);
  EXPECT_NE(p1(), plus);
  ctx.tables.psecttables->SECDIAM.top(1, 1) = D;
  ctx.run.arrays.PFACTP1(2) = 0.1;  // the factors are written again from the kept ones
  g1(1.0);
  EXPECT_EQ(p1(), plus);
}

class GroupRowCheck : public soiltest::SoilFiles {
 protected:
  void rows(const std::vector<int>& m) {
    trelk::model::ALLOCMODEL(ctx, status_);
    ASSERT_EQ(status_, 0);
    ctx.run.anlctl.ctl(2) = 2;
    ctx.run.numconst.nrow2d = static_cast<int>(m.size());
    for (int i = 1; i <= ctx.run.numconst.nrow2d; ++i) ctx.run.arrays.PILEINP2D(i, 2) = m[i - 1];
  }
  void TearDown() override {
    int s = 0;
    trelk::model::FREEMODEL(ctx, s);
    SoilFiles::TearDown();
  }
  int status_ = 0;
};

TEST_F(GroupRowCheck, RefusesRowsStandingForTooManyPiles) {
  rows({20000, 5001});
  ctx.run.anlctl.ctl(8) = 1;
  int status = 0;
  trelk::soil::GRPROWCHECK(ctx, status);
  EXPECT_EQ(status, trelk::kStatusInputError);
  EXPECT_EQ(runtime(),
            "\n     **** INPUT ERROR ****\n     SECTION 7 (PILE ROWS): THE ROWS STAND FOR 25001 PILES; "
            "GROUP FACTORS (CONTROL VALUE 8 = 1) TAKE AT MOST 25000\n");
}

TEST_F(GroupRowCheck, AcceptsRowsAtTheLimitOrWithoutGroupFactors) {
  rows({20000, 5000});
  ctx.run.anlctl.ctl(8) = 1;
  int status = 0;
  trelk::soil::GRPROWCHECK(ctx, status);
  EXPECT_EQ(status, 0);
  ctx.run.arrays.PILEINP2D(2, 2) = 100000;
  ctx.run.anlctl.ctl(8) = 0;
  trelk::soil::GRPROWCHECK(ctx, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runtime(), "");
}

}  // namespace
