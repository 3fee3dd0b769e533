// Group reduction factors by the direction of movement (PMULTDIR): the mix of the Y and
// Z pairs by option, the weights' fall-backs, the senses of the recomputed factors, and
// the weights of a twist from the pile heads' movement, whatever the iteration.
#include "analysis/pmultdir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "model/modelarrays.hpp"
#include "soil/grpfactors.hpp"

namespace {

using trelk::analysis::PMULTDIR;
using Vec6 = std::array<double, 6>;

constexpr double D = 12.0;  // pile diameter

class PMultDir : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    trelk::model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    ctx.run.anlctl.model = 3;
    ctx.tables.psecttables->SECDIAM.top(1, 1) = D;
  }
  void TearDown() override {
    int status = 0;
    trelk::model::FREEMODEL(ctx, status);
  }

  // n piles, pair 0 = (p0, y0) and pair 2 = (p2, y2) for each.
  void pairs(int n, double p0, double y0, double p2, double y2) {
    ctx.run.numconst.npiles = n;
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= n; ++p) {
      A.PFACTP0(p) = p0;
      A.PFACTY0(p) = y0;
      A.PFACTP2(p) = p2;
      A.PFACTY2(p) = y2;
      A.PFACTP1(p) = A.PFACTY1(p) = -1.0;
    }
  }

  // Two piles 3 diameters apart along Y: their Y factors depend on the sense of movement.
  void two_in_line() {
    ctx.run.numconst.npiles = 2;
    auto& A = ctx.run.arrays;
    for (int p = 1; p <= 2; ++p) {
      A.PILEPROP(p) = 1;
      A.PILENROW(p) = 1.0;
      A.PILEY(p) = (p - 1) * 3.0 * D;
      A.PILEZ(p) = 0.0;
    }
  }

  // The Y factors that GRPPMULT1 gives for `sense` (pair 1 is restored afterwards).
  std::array<double, 2> y_factors(double sense) {
    auto& A = ctx.run.arrays;
    const std::array<double, 2> keep{A.PFACTP1(1), A.PFACTP1(2)};
    trelk::soil::GRPPMULT1(ctx, sense);
    const std::array<double, 2> f{A.PFACTP1(1), A.PFACTP1(2)};
    A.PFACTP1(1) = keep[0];
    A.PFACTP1(2) = keep[1];
    return f;
  }

  trelk::RunContext ctx;
};

struct MixCase {
  const char* name;
  int opt;
  double gfy, gfz;
  Vec6 u, load;
  int iter, toronly;
  double p1;  // expected p-multiplier in force (pair 0 = 0.8, pair 2 = 0.6)
};

class PMultDirMix : public PMultDir, public ::testing::WithParamInterface<MixCase> {};

// sqrt((0.8 x 0.6)^2 + (0.6 x 0.8)^2) for the direction (3, 4)/5.
constexpr double k34 = 0.67882250993908560;
// sqrt((0.64 + 0.36) / 2): both directions alike.
constexpr double k45 = 0.70710678118654757;

TEST_P(PMultDirMix, FactorInForce) {
  const MixCase& c = GetParam();
  pairs(3, 0.8, 0.9, 0.6, 0.5);
  ctx.run.numconst.grpopt = c.opt;
  ctx.run.numconst.grpfac1 = c.gfy;
  ctx.run.numconst.grpfac2 = c.gfz;
  PMULTDIR(ctx, c.u, c.load);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NEAR(ctx.run.arrays.PFACTP1(p), c.p1, 1e-7) << p;
    // The y-multiplier takes the same weights.
    const double y = ctx.run.arrays.PFACTY1(p);
    if (c.p1 == 0.8) {
      EXPECT_DOUBLE_EQ(y, 0.9);
    } else if (c.p1 == 0.6) {
      EXPECT_DOUBLE_EQ(y, 0.5);
    } else if (c.p1 == k45) {
      EXPECT_DOUBLE_EQ(y, std::sqrt((0.81 + 0.25) / 2));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PMultDirMix,
    ::testing::Values(
        MixCase{"Option2Movement34", 2, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option2SignsDoNotMatter", 2, 0, 0, {0, -3, 4, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option2AlongZAlone", 2, 0, 0, {0, 0, 0.2, 0, 0, 0}, {}, 5, 0, 0.6},
        MixCase{"Option2AlongYAlone", 2, 0, 0, {0, -0.2, 0, 0, 0, 0}, {}, 5, 0, 0.8},
        MixCase{"Option2NoMovementTakesTheLoad", 2, 0, 0, {}, {0, 0, -7, 0, 0, 0}, 5, 0, 0.6},
        MixCase{"Option2NoMovementNoLoad", 2, 0, 0, {0.5, 0, 0, 1, 1, 1}, {9, 0, 0, 9, 9, 9}, 5, 0, 0.8},
        MixCase{"OtherOptionAsMovement", 7, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option4PredefinedZero", 4, 0, 0, {0, 3, 0, 0, 0, 0}, {}, 5, 0, k45},
        MixCase{"Option4PredefinedDirection", 4, -3, 4, {0, 1, 0, 0, 0, 0}, {}, 5, 0, k34},
        MixCase{"Option2TorsionIteration20", 2, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 20, 1, k34},
        // No rule of the iteration count: the movement decides after iteration 20 as before.
        MixCase{"Option2TorsionIteration21", 2, 0, 0, {0, 3, 4, 0, 0, 0}, {}, 21, 1, k34},
        MixCase{"Option2TorsionAlongYIteration21", 2, 0, 0, {0, 1, 0, 0, 0, 0}, {}, 21, 1, 0.8},
        MixCase{"Option2LateWithoutTorsionFlag", 2, 0, 0, {0, 1, 0, 0, 0, 0}, {}, 40, 0, 0.8},
        MixCase{"Option4TorsionUnchanged", 4, 0, 1, {0, 1, 0, 0, 0, 0}, {}, 25, 1, 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PMultDir, OptionZeroLeavesTheFactorsAlone) {
  pairs(2, 0.8, 0.9, 0.6, 0.5);
  ctx.run.numconst.grpopt = 0;
  PMULTDIR(ctx, Vec6{0, 3, 4, 0, 0, 0}, Vec6{});
  EXPECT_EQ(ctx.run.arrays.PFACTP1(1), -1.0);
  EXPECT_EQ(ctx.run.arrays.PFACTY1(2), -1.0);
}

// Option 1 recomputes both directions for the senses of the movement; a zero displacement
// (also a negative zero) counts as positive.
TEST_F(PMultDir, Option1RecomputesForTheSenseOfTheMovement) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  const auto plus = y_factors(1.0), minus = y_factors(-1.0);
  ASSERT_NE(plus[0], minus[0]);  // the leading and the trailing pile differ
  ASSERT_NE(plus[0], plus[1]);

  struct Case {
    double uy;
    std::array<double, 2> want;
  };
  for (const Case& c : {Case{0.0, plus}, Case{-0.0, plus}, Case{2.0, plus}, Case{-1e-300, minus}}) {
    PMULTDIR(ctx, Vec6{0, c.uy, 1.0, 0, 0, 0}, Vec6{});
    for (int p = 1; p <= 2; ++p) {
      EXPECT_EQ(ctx.run.arrays.PFACTP0(p), c.want[p - 1]) << c.uy << " pile " << p;
      EXPECT_EQ(ctx.run.arrays.PFACTY0(p), 1.0);
    }
  }
  // Movement along Z alone puts the Z factors in force.
  PMULTDIR(ctx, Vec6{0, 0.0, 1.0, 0, 0, 0}, Vec6{});
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP1(p), ctx.run.arrays.PFACTP2(p));
  // Along -Y alone the trailing-sense Y factors are in force.
  PMULTDIR(ctx, Vec6{0, -0.5, 0.0, 0, 0, 0}, Vec6{});
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP1(p), minus[p - 1]);
}

// Option 1 is a function of the state alone (cap tolerance 1e-5, a settlement of 1 mm): a
// translation below the tolerance times the size of the state moves no head, and the
// load's sense stands (here none: positive); a real movement takes its own sense, however
// often the iterations reverse it.
TEST_F(PMultDir, Option1TakesTheSenseOfTheMovementAtEveryCall) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  ctx.state.capctl.CAPTOL = 1e-5;
  const auto plus = y_factors(1.0), minus = y_factors(-1.0);
  ASSERT_NE(plus[0], minus[0]);
  struct Call {
    int iter;
    double uy;
    std::array<double, 2> want;
  };
  const Call calls[] = {
      {2, -1e-19, plus},  // round-off along Y: no movement, no lateral load
      {3, -4e-5, minus},  // a real movement
      {4, 4e-5, plus},    // reversed: its own sense again
      {5, -2e-12, plus},  // round-off
      {6, -4e-5, minus},
  };
  for (const Call& c : calls) {
    PMULTDIR(ctx, Vec6{1e-3, c.uy, 1e-9, 0, 0, 0}, Vec6{1000.0, 0, 0, 0, 0, 0});
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP0(p), c.want[p - 1]) << c.iter << " pile " << p;
  }
  // The load's sense where nothing moves.
  PMULTDIR(ctx, Vec6{1e-3, 0.0, 0.0, 0, 0, 0}, Vec6{1000.0, -1.0, 0, 0, 0, 0});
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(ctx.run.arrays.PFACTP0(p), minus[p - 1]) << p;
}

// The two piles 3 diameters apart along Y, their heads 1 m above and below the origin
// (X = -1, +1): a rotation of 1e-3 about Z moves them 1 mm the negative and the positive
// way along Y. With a translation of 0.5 mm along Y the heads move -0.5 and +1.5 mm: the
// lean is 0.5, and each pile takes 3/4 of its positive sense's factor and 1/4 of its
// negative sense's (the leading factor 0.70 x 3^0.26 and the trailing 0.48 x 3^0.38); with
// no translation the mean of the two, the same for both; with 1 mm the positive sense's.
// Nothing moves along Z, so pair 1 is the Y pair.
TEST_F(PMultDir, Option1BlendsTheTwoSensesByTheLeanOfTheHeads) {
  two_in_line();
  ctx.run.numconst.grpopt = 1;
  ctx.state.capctl.CAPTOL = 1e-5;
  auto& A = ctx.run.arrays;
  A.PILEX(1) = -1.0;
  A.PILEX(2) = 1.0;
  const double lead = 0.70 * std::pow(3.0, 0.26), trail = 0.48 * std::pow(3.0, 0.38);
  // Pile 1 trails pile 2 when the heads move +Y, and leads it when they move -Y.
  struct Case {
    double uy;
    std::array<double, 2> want;
  };
  for (const Case& c : {Case{0.5e-3, {0.75 * trail + 0.25 * lead, 0.75 * lead + 0.25 * trail}},
                        Case{0.0, {0.5 * (lead + trail), 0.5 * (lead + trail)}}, Case{1e-3, {trail, lead}},
                        Case{-0.5e-3, {0.25 * trail + 0.75 * lead, 0.25 * lead + 0.75 * trail}}}) {
    PMULTDIR(ctx, Vec6{1e-3, c.uy, 0.0, 0, 0, 1e-3}, Vec6{});
    for (int p = 1; p <= 2; ++p) {
      EXPECT_NEAR(A.PFACTP0(p), c.want[p - 1], 1e-6) << c.uy << " pile " << p;
      EXPECT_EQ(A.PFACTP1(p), A.PFACTP0(p)) << c.uy << " pile " << p;
      EXPECT_EQ(A.PFACTY1(p), 1.0);
    }
  }
  PMULTDIR(ctx, Vec6{1e-3, 0.0, 0.0, 0, 0, 1e-3}, Vec6{});
  EXPECT_EQ(A.PFACTP1(1), A.PFACTP1(2));
}

// Four piles at the corners of a square 3 diameters wide under a twist of 1e-3 rad about X:
// a translation at round-off level, of any sign and ratio, moves no head, so that every
// call gives the four piles the same factor, the mix of their Y and Z means at 45 degrees,
// at whatever iteration the call is made (the factors take no iteration count).
TEST_F(PMultDir, Option1UnderATwistLeavesNothingToRoundOff) {
  ctx.run.numconst.npiles = 4;
  ctx.run.numconst.grpopt = 1;
  ctx.state.capctl.CAPTOL = 1e-5;
  auto& A = ctx.run.arrays;
  const double h = 1.5 * D;
  const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int p = 1; p <= 4; ++p) {
    A.PILEPROP(p) = 1;
    A.PILENROW(p) = 1.0;
    A.PILEY(p) = corners[p - 1][0];
    A.PILEZ(p) = corners[p - 1][1];
  }
  // Each pile: a neighbour in line 3 D away (leading or trailing), one side by side at 3 D,
  // one skewed at 3 sqrt(2) D (45 degrees; its in-line part leading or trailing as well).
  // Every pair factor is at most 1.
  auto cap = [](double r) { return std::min(1.0, r); };
  const double side = cap(0.64 * std::pow(3.0, 0.34));
  const double s = 3.0 * std::sqrt(2.0), c = std::sqrt(0.5);
  const double sk_side = cap(0.64 * std::pow(s, 0.34));
  auto skew = [&](double line) { return cap(std::hypot(c * sk_side, c * cap(line))); };
  const double mean = 0.5 * (cap(0.70 * std::pow(3.0, 0.26)) * side * skew(0.70 * std::pow(s, 0.26)) +
                             cap(0.48 * std::pow(3.0, 0.38)) * side * skew(0.48 * std::pow(s, 0.38)));
  const Vec6 states[] = {Vec6{0.0, 3e-14, -1e-15, 1e-3, 0, 0}, Vec6{0.0, -2e-15, 4e-14, 1e-3, 1e-18, 0},
                         Vec6{0.0, 0.0, 0.0, 1e-3, 0, 0}, Vec6{0.0, 7e-15, 7e-15, 1e-3, 0, -2e-18}};
  for (std::size_t k = 0; k < 4; ++k) {
    PMULTDIR(ctx, states[k], Vec6{0, 0, 0, 500.0, 0, 0});
    for (int p = 1; p <= 4; ++p) {
      EXPECT_NEAR(A.PFACTP1(p), mean, 1e-6) << "call " << k << ", pile " << p;
      EXPECT_DOUBLE_EQ(A.PFACTP1(p), A.PFACTP1(1)) << "call " << k << ", pile " << p;
      EXPECT_DOUBLE_EQ(A.PFACTP0(p), A.PFACTP2(p)) << "call " << k << ", pile " << p;
    }
  }
}

// Places piles of type 1 (diameter D) at the heads (Y, Z), at the cap's level.
void place(trelk::RunContext& ctx, const std::vector<std::array<double, 2>>& heads) {
  auto& A = ctx.run.arrays;
  ctx.run.numconst.npiles = static_cast<int>(heads.size());
  for (std::size_t k = 0; k < heads.size(); ++k) {
    const int p = static_cast<int>(k) + 1;
    A.PILEPROP(p) = 1;
    A.PILENROW(p) = 1.0;
    A.PILEX(p) = 0.0;
    A.PILEY(p) = heads[k][0];
    A.PILEZ(p) = heads[k][1];
  }
}

// Option 2 (the rows' pairs, 0.5 along Y and 0.8 along Z) on four piles at the corners of a
// square under a twist of 1e-3 rad: the heads move as far along Y as along Z, so both
// directions weigh alike, sqrt((0.25 + 0.64) / 2) = 0.6670832, whatever round-off the
// translations carry (their signs and ratio decided the weights: 0.5 to 0.8) and at every
// iteration.
TEST_F(PMultDir, Option2UnderATwistWeighsByTheHeadsMovement) {
  const double h = 1.5 * D;
  place(ctx, {{-h, -h}, {h, -h}, {h, h}, {-h, h}});
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= 4; ++p) {
    A.PFACTP0(p) = 0.5;
    A.PFACTP2(p) = 0.8;
    A.PFACTY0(p) = A.PFACTY2(p) = 1.0;
  }
  ctx.run.numconst.grpopt = 2;
  ctx.state.capctl.CAPTOL = 1e-5;
  const double want = std::sqrt((0.25 + 0.64) / 2.0);
  const Vec6 states[] = {Vec6{0.0, 3e-14, -1e-15, 1e-3, 0, 0}, Vec6{0.0, -2e-15, 4e-14, 1e-3, 1e-18, 0},
                         Vec6{0.0, 0.0, 0.0, 1e-3, 0, 0}, Vec6{2e-4, 7e-15, 7e-16, -1e-3, 0, -2e-18}};
  for (int iter : {1, 5, 21, 30}) {
    for (std::size_t k = 0; k < 4; ++k) {
      PMULTDIR(ctx, states[k], Vec6{0, 0, 0, 500.0, 0, 0});
      for (int p = 1; p <= 4; ++p) {
        EXPECT_NEAR(A.PFACTP1(p), want, 1e-12) << "iteration " << iter << ", state " << k << ", pile " << p;
        EXPECT_DOUBLE_EQ(A.PFACTY1(p), 1.0) << "iteration " << iter << ", state " << k << ", pile " << p;
      }
    }
  }
}

// Six piles, two columns 3 D apart along Y and three rows 3 D apart along Z, under a pure
// twist: the twist moves the heads twice as far along Y (rows at Z = +-3 D) as along Z
// (columns at Y = +-1.5 D), so the weights are (2, 1) / sqrt(5) at every iteration, the
// late iterations of a pure torsion load included (a mix at 45 degrees from iteration 21
// gave option 2 the factor 0.6670832 in place of 0.5727128, and would give option 1 others).
// Option 1: each direction's factors the mean of their two senses (the twist moves the heads
// as far both ways), mixed by those weights; option 2: the rows' pairs 0.5 and 0.8 mixed.
TEST_F(PMultDir, NonSquareGroupUnderATwistMixesByTheHeadsAtEveryIteration) {
  place(ctx, {{-1.5 * D, -3 * D}, {1.5 * D, -3 * D}, {-1.5 * D, 0}, {1.5 * D, 0}, {-1.5 * D, 3 * D}, {1.5 * D, 3 * D}});
  ctx.state.capctl.CAPTOL = 1e-5;
  auto& A = ctx.run.arrays;
  const double cy = 2.0 / std::sqrt(5.0), cz = 1.0 / std::sqrt(5.0);
  const Vec6 twist{0.0, 2e-15, -3e-15, 1e-3, 0, 0}, load{0, 0, 0, 500.0, 0, 0};

  // Option 1: the two senses' factors of each direction, as the spacing rule gives them.
  ctx.run.numconst.grpopt = 1;
  std::array<std::vector<double>, 2> mean;
  for (bool alongz : {false, true}) {
    for (double sense : {1.0, -1.0}) {
      alongz ? trelk::soil::GRPPMULT2(ctx, sense) : trelk::soil::GRPPMULT1(ctx, sense);
      auto& P = alongz ? A.PFACTP2 : A.PFACTP1;
      mean[alongz].resize(6, 0.0);
      for (int p = 1; p <= 6; ++p) mean[alongz][static_cast<std::size_t>(p - 1)] += 0.5 * P(p);
    }
  }
  ASSERT_NE(mean[0][0], mean[1][0]);
  for (int iter : {5, 20, 21, 25}) {
    PMULTDIR(ctx, twist, load);
    for (int p = 1; p <= 6; ++p) {
      const auto k = static_cast<std::size_t>(p - 1);
      EXPECT_NEAR(A.PFACTP1(p), std::hypot(mean[0][k] * cy, mean[1][k] * cz), 1e-12)
          << "option 1, iteration " << iter << ", pile " << p;
    }
  }

  // Option 2.
  ctx.run.numconst.grpopt = 2;
  for (int p = 1; p <= 6; ++p) {
    A.PFACTP0(p) = 0.5;
    A.PFACTP2(p) = 0.8;
    A.PFACTY0(p) = A.PFACTY2(p) = 1.0;
  }
  for (int iter : {5, 20, 21, 25}) {
    PMULTDIR(ctx, twist, load);
    for (int p = 1; p <= 6; ++p)
      EXPECT_NEAR(A.PFACTP1(p), std::sqrt(0.328), 1e-12) << "option 2, iteration " << iter << ", pile " << p;
  }
}

// Option 3 recomputes for the senses of the predefined movement, whatever the cap does.
TEST_F(PMultDir, Option3UsesThePredefinedSenses) {
  two_in_line();
  ctx.run.numconst.grpopt = 3;
  ctx.run.numconst.grpfac1 = -2.0;
  ctx.run.numconst.grpfac2 = 0.0;
  const auto minus = y_factors(-1.0);
  PMULTDIR(ctx, Vec6{0, 5.0, 1.0, 0, 0, 0}, Vec6{});
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(ctx.run.arrays.PFACTP0(p), minus[p - 1]);
    EXPECT_EQ(ctx.run.arrays.PFACTP1(p), minus[p - 1]);  // weights (1, 0)
  }
}

}  // namespace
