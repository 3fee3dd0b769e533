// Node results and pile-head records: SAVELLPVEC, SAVELLPNODE, PHEADUPD, PILEVEC, PILEROT,
// LLPRESET.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "pile/noderes.hpp"
#include "pile_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk::pile;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int S = trelk::model::kNodeSlots;
constexpr int Q = trelk::model::kNodeQuantities;

class Records : public piletest::PileFiles {
 protected:
  void SetUp() override {
    PileFiles::SetUp();
    rec = std::make_unique<NodeRecord>();
  }
  // A record whose every value tells its slot and quantity, times sign.
  void fill_record(double sign) {
    for (int s = 1; s <= S; ++s)
      for (int q = 1; q <= Q; ++q) (*rec)(s, q) = sign * (1000.0 * s + q);
  }
  std::unique_ptr<NodeRecord> rec;
};

TEST_F(Records, SavellpvecCopiesEveryColumnWhole) {
  std::vector<NodeColumn> cols(Q);
  std::array<const NodeColumn*, Q> ptr{};
  for (int q = 1; q <= Q; ++q) {
    for (int s = 1; s <= S; ++s) cols[q - 1][static_cast<std::size_t>(s)] = q * 0.5 + s;
    ptr[q - 1] = &cols[q - 1];
  }
  SAVELLPVEC(*rec, ptr);
  for (int q = 1; q <= Q; ++q)
    for (int s = 1; s <= S; ++s) ASSERT_EQ((*rec)(s, q), q * 0.5 + s) << s << " " << q;
}

TEST_F(Records, EnvelopesOverTwoPasses) {
  auto& a = ctx.run.arrays;
  constexpr int pile = 3, n = 10, last = n + 4;
  // Sentinels everywhere, this pile and its neighbours.
  for (int p : {2, 3, 4})
    for (int s = 1; s <= S; ++s)
      for (int q = 1; q <= Q; ++q) a.NODERES(p, s, q) = a.NODERESA(p, s, q) = a.NODERESB(p, s, q) = -7.0;

  // First pass since the reset: the record itself in all three.
  ctx.state.casecount.envcount = 1;
  fill_record(-1.0);
  SAVELLPNODE(ctx, pile, last, *rec);
  for (int s = 4; s <= last; ++s)
    for (int q = 1; q <= Q; ++q) {
      ASSERT_EQ(a.NODERES(pile, s, q), -(1000.0 * s + q));
      ASSERT_EQ(a.NODERESA(pile, s, q), a.NODERES(pile, s, q));
      ASSERT_EQ(a.NODERESB(pile, s, q), a.NODERES(pile, s, q));
    }

  // Second pass: every value changes sign; the minimum keeps the negative one, the
  // maximum takes the positive one.
  ctx.state.casecount.envcount = 2;
  fill_record(+1.0);
  SAVELLPNODE(ctx, pile, last, *rec);
  for (int s = 4; s <= last; ++s)
    for (int q = 1; q <= Q; ++q) {
      const double v = 1000.0 * s + q;
      ASSERT_EQ(a.NODERES(pile, s, q), v);
      ASSERT_EQ(a.NODERESA(pile, s, q), -v);
      ASSERT_EQ(a.NODERESB(pile, s, q), v);
    }

  // Slots outside 4 to n + 4, and the other piles, never change.
  for (int p : {2, 3, 4})
    for (int s = 1; s <= S; ++s) {
      if (p == pile && s >= 4 && s <= last) continue;
      for (int q = 1; q <= Q; ++q) {
        ASSERT_EQ(a.NODERES(p, s, q), -7.0) << p << " " << s;
        ASSERT_EQ(a.NODERESA(p, s, q), -7.0) << p << " " << s;
        ASSERT_EQ(a.NODERESB(p, s, q), -7.0) << p << " " << s;
      }
    }

  // A 200-increment pile stores slots 4 to 204 and leaves 205 to 207.
  ctx.state.casecount.envcount = 1;
  SAVELLPNODE(ctx, 4, 204, *rec);
  EXPECT_EQ(a.NODERES(4, 204, 29), 204029.0);
  EXPECT_EQ(a.NODERES(4, 205, 1), -7.0);
  EXPECT_EQ(a.NODERES(4, 3, 1), -7.0);
}

TEST_F(Records, PileHeadValuesAndTheirEnvelopes) {
  auto& a = ctx.run.arrays;
  const std::array<double, 6> gd{1, 2, 3, 4, 5, 6}, ld{11, 12, 13, 14, 15, 16};
  const std::array<double, 6> gf{21, 22, 23, 24, 25, 26}, lf{31, 32, 33, 34, 35, 36};
  ctx.state.casecount.envcount = 1;
  PHEADUPD(ctx, 5, 99.0, gd, ld, gf, lf);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(a.PHEADVAL1(5, i), ld[i - 1]);
    EXPECT_EQ(a.PHEADVAL1(5, i + 6), lf[i - 1]);
    EXPECT_EQ(a.PHEADVAL2(5, i), gd[i - 1]);
    EXPECT_EQ(a.PHEADVAL2(5, i + 6), gf[i - 1]);
  }
  EXPECT_EQ(a.PHEADVAL1(5, 13), 99.0);
  EXPECT_EQ(a.PHEADVAL2(5, 13), 99.0);
  for (int i = 1; i <= 13; ++i) {
    EXPECT_EQ(a.PHEADMAX1(5, i), a.PHEADVAL1(5, i));
    EXPECT_EQ(a.PHEADMIN1(5, i), a.PHEADVAL1(5, i));
    EXPECT_EQ(a.PHEADMAX2(5, i), a.PHEADVAL2(5, i));
    EXPECT_EQ(a.PHEADMIN2(5, i), a.PHEADVAL2(5, i));
  }
  // A second pass with every value negated: maxima stay, minima take the new values.
  ctx.state.casecount.envcount = 2;
  const std::array<double, 6> ngd{-1, -2, -3, -4, -5, -6}, nld{-11, -12, -13, -14, -15, -16};
  const std::array<double, 6> ngf{-21, -22, -23, -24, -25, -26}, nlf{-31, -32, -33, -34, -35, -36};
  PHEADUPD(ctx, 5, -99.0, ngd, nld, ngf, nlf);
  for (int i = 1; i <= 13; ++i) {
    EXPECT_EQ(a.PHEADVAL1(5, i), -a.PHEADMAX1(5, i));
    EXPECT_EQ(a.PHEADMIN1(5, i), a.PHEADVAL1(5, i));
    EXPECT_EQ(a.PHEADMIN2(5, i), a.PHEADVAL2(5, i));
    EXPECT_GT(a.PHEADMAX2(5, i), 0.0);
  }
}

TEST_F(Records, PilevecTakesTheNodeSpringsFromTheHead) {
  piletest::set_type(ctx, 1, 30.0, 3);
  for (int j = 1; j <= S; ++j) ctx.run.arrays.EQKNODE(2, j) = 10.0 * j;
  std::vector<double> v(6, -1.0);
  PILEVEC(ctx, 2, v);
  EXPECT_EQ(v, (std::vector<double>{10.0, 20.0, 30.0, 40.0, -1.0, -1.0}));
  std::vector<double> shorter(2, -1.0);
  PILEVEC(ctx, 2, shorter);
  EXPECT_EQ(shorter, (std::vector<double>{10.0, 20.0}));
}

TEST_F(Records, PilerotOfAVerticalPileIsTheIdentity) {
  auto& a = ctx.run.arrays;
  a.PILEALPHA(1) = 0.0;
  a.PILEBETA(1) = kPi / 2.0;
  a.PILETHETA(1) = 0.0;
  double X, Y, Z;
  PILEROT(ctx, 1, 1.5, -2.0, 3.0, X, Y, Z);
  EXPECT_NEAR(X, 1.5, 1e-15);
  EXPECT_NEAR(Y, -2.0, 1e-15);
  EXPECT_NEAR(Z, 3.0, 1e-15);
}

TEST_F(Records, PilerotIsARotation) {
  auto& a = ctx.run.arrays;
  std::mt19937 rng(20);
  std::uniform_real_distribution<double> ang(-kPi, kPi);
  for (int trial = 0; trial < 50; ++trial) {
    a.PILEALPHA(1) = ang(rng);
    a.PILEBETA(1) = ang(rng);
    a.PILETHETA(1) = ang(rng);
    double e[3][3];
    PILEROT(ctx, 1, 1, 0, 0, e[0][0], e[0][1], e[0][2]);
    PILEROT(ctx, 1, 0, 1, 0, e[1][0], e[1][1], e[1][2]);
    PILEROT(ctx, 1, 0, 0, 1, e[2][0], e[2][1], e[2][2]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double dot = e[i][0] * e[j][0] + e[i][1] * e[j][1] + e[i][2] * e[j][2];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14);
      }
    // Right-handed: x times y is z.
    EXPECT_NEAR(e[0][1] * e[1][2] - e[0][2] * e[1][1], e[2][0], 1e-14);
    EXPECT_NEAR(e[0][2] * e[1][0] - e[0][0] * e[1][2], e[2][1], 1e-14);
    EXPECT_NEAR(e[0][0] * e[1][1] - e[0][1] * e[1][0], e[2][2], 1e-14);
  }
}

class Profile : public Records {
 protected:
  void profile(int m) {
    edit_input(ctx).pileglobals.nsmv = m;
    for (int j = 1; j <= m; ++j) {
      edit_input(ctx).soilmove.depth(j) = 10.0 * j;
      ctx.state.smovelevel.worky(j) = 1.0 * j;
      ctx.state.smovelevel.workz(j) = -0.5 * j;
    }
  }
};

TEST_F(Profile, SpatialProfileInPileAxes) {
  auto& a = ctx.run.arrays;
  profile(25);
  // A vertical pile: the local y and z axes are the global Y and Z.
  a.PILEALPHA(1) = 0.0;
  a.PILEBETA(1) = kPi / 2.0;
  a.PILETHETA(1) = 0.0;
  // Turned 90 degrees by ALPHA: local y along global Z, local z along -Y.
  a.PILEALPHA(2) = kPi / 2.0;
  a.PILEBETA(2) = kPi / 2.0;
  a.PILETHETA(2) = 0.0;
  // Turned 90 degrees by THETA: the same.
  a.PILEALPHA(3) = 0.0;
  a.PILEBETA(3) = kPi / 2.0;
  a.PILETHETA(3) = kPi / 2.0;
  for (int p = 1; p <= 3; ++p) LLPRESET(ctx, p);
  for (int j = 1; j <= 25; ++j) {
    const double Y = 1.0 * j, Z = -0.5 * j;
    EXPECT_EQ(a.SMVPROFX(1, j), 10.0 * j);
    EXPECT_NEAR(a.SMVPROFV1(1, j), Y, 1e-14);
    EXPECT_NEAR(a.SMVPROFV2(1, j), Z, 1e-14);
    EXPECT_NEAR(a.SMVPROFV1(2, j), Z, 1e-14);
    EXPECT_NEAR(a.SMVPROFV2(2, j), -Y, 1e-14);
    EXPECT_NEAR(a.SMVPROFV1(3, j), Z, 1e-14);
    EXPECT_NEAR(a.SMVPROFV2(3, j), -Y, 1e-14);
  }
  // For any angles, the components are the horizontal movement projected on the pile's
  // local y and z axes (the images of the unit vectors by PILEROT).
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ang(-1.0, 1.0);
  a.PILEALPHA(4) = ang(rng);
  a.PILEBETA(4) = kPi / 2.0 + 0.3 * ang(rng);
  a.PILETHETA(4) = ang(rng);
  LLPRESET(ctx, 4);
  double ey[3], ez[3];
  PILEROT(ctx, 4, 0, 1, 0, ey[0], ey[1], ey[2]);
  PILEROT(ctx, 4, 0, 0, 1, ez[0], ez[1], ez[2]);
  for (int j = 1; j <= 3; ++j) {
    const double Y = 1.0 * j, Z = -0.5 * j;
    EXPECT_NEAR(a.SMVPROFV1(4, j), Y * ey[1] + Z * ey[2], 1e-14);
    EXPECT_NEAR(a.SMVPROFV2(4, j), Y * ez[1] + Z * ez[2], 1e-14);
  }
}

TEST_F(Profile, PlanarProfileAlongTheBatter) {
  auto& a = ctx.run.arrays;
  ctx.run.anlctl.model = 2;
  profile(3);
  a.PILEANGLE(1) = kPi / 3.0;  // 60 degrees from the vertical
  a.SMVPROFV2(1, 2) = 5.0;
  LLPRESET(ctx, 1);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(a.SMVPROFV1(1, j), 0.5 * j, 1e-14);
    EXPECT_EQ(a.SMVPROFV2(1, j), 0.0);  // cleared
  }
}

TEST_F(Profile, NoProfileTouchesNothing) {
  edit_input(ctx).pileglobals.nsmv = 0;
  ctx.run.arrays.SMVPROFX(1, 1) = 3.0;
  LLPRESET(ctx, 1);
  EXPECT_EQ(ctx.run.arrays.SMVPROFX(1, 1), 3.0);
}

TEST_F(Profile, NeverWritesPastTwentyFivePoints) {
  // The input refuses more than 25 profile points; a larger count is a broken invariant,
  // caught by the assertion where assertions are on, and otherwise cut to the 25 slots of
  // the pile's row (the next pile's row, which follows in memory, stays as it was).
  profile(25);
  edit_input(ctx).pileglobals.nsmv = 26;
  ctx.run.arrays.SMVPROFX(2, 1) = -3.0;
#ifndef NDEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The death test runs the test again in a child process, whose own set-up makes a
  // folder of its own: the child removes it before it ends on the assertion.
  EXPECT_DEATH(
      {
        ctx.run.units.close_all();
        trelk::testutil::remove_dir(dir_);
        LLPRESET(ctx, 1);
      },
      "");
#else
  LLPRESET(ctx, 1);
  EXPECT_EQ(ctx.run.arrays.SMVPROFX(1, 25), 250.0);
#endif
  EXPECT_EQ(ctx.run.arrays.SMVPROFX(2, 1), -3.0);
}

}  // namespace
