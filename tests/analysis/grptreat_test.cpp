// The rule of group-factor option 1 on its own: how far each lateral direction's factors
// lean towards one sense and how much each direction weighs in the mix, from the pile
// heads' movement at a cap displacement (a rigid cap: translation plus rotation times the
// head's position, worked by hand), with round-off measured against the size of the state.
#include "analysis/grptreat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace trelk::analysis;
using Vec6 = std::array<double, 6>;

// Four heads at (Y, Z) = (+-1, +-1) m, at X = 0: a twist of rX about X moves a head at Z
// along Y by -rX Z and a head at Y along Z by +rX Y.
const std::vector<HeadPos> kSquare{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
constexpr double kTol = 1e-5;
const Vec6 kNoLoad{};

TEST(GroupLeanRule, ValueBeyondItsFloor) {
  struct Case {
    double v, f, want;
  };
  for (const Case& c : {Case{0.5, 1.0, 0.0}, Case{1.0, 1.0, 0.0}, Case{1.5, 1.0, 1.0}, Case{-1.5, 1.0, -1.0},
                        Case{2.0, 1.0, 2.0}, Case{-3.0, 1.0, -3.0}, Case{0.0, 0.0, 0.0}, Case{-1e-300, 0.0, -1e-300}})
    EXPECT_EQ(beyond_floor(c.v, c.f), c.want) << c.v << " " << c.f;
}

// A twist of 1e-3 rad moves the heads 1 mm both ways along Y and Z. A translation t along Y
// leans the Y factors by t / 1 mm (the heads move 1 mm + t one way and 1 mm - t the other),
// up to the whole sense once t reaches 1 mm; Z, which the cap does not translate along,
// stays at the mean. Each direction weighs by its heads' largest movement.
TEST(GroupLeanRule, TranslationAgainstTheTwistsMovementOfTheHeads) {
  struct Case {
    double uy, leanY, weightY;
  };
  const Case cases[] = {
      {0.0, 0.0, 1e-3},         // the twist alone: the mean
      {0.5e-3, 0.5, 1.5e-3},    // half the twist's movement: halfway to the positive sense
      {-0.25e-3, -0.25, 1.25e-3},
      {1e-3, 1.0, 2e-3},        // the heads at Z = +1 stand, the others move +Y: the sense
      {2e-3, 1.0, 3e-3},
      {-4e-3, -1.0, 5e-3},
  };
  for (const Case& c : cases) {
    const GroupLean g = group_lean(Vec6{1e-3, c.uy, 0.0, 1e-3, 0, 0}, kSquare, kTol, kNoLoad);
    EXPECT_NEAR(g.lean[0], c.leanY, 1e-12) << c.uy;
    EXPECT_NEAR(g.weight[0], c.weightY, 1e-15) << c.uy;
    EXPECT_EQ(g.lean[1], 0.0) << c.uy;
    EXPECT_EQ(g.weight[1], 1e-3) << c.uy;
  }
  // Where every head moves one way the lean is that sense exactly.
  EXPECT_EQ(group_lean(Vec6{1e-3, 1e-3, 0.0, 1e-3, 0, 0}, kSquare, kTol, kNoLoad).lean[0], 1.0);
}

// Without a twist every head moves with the cap: the sense of its translation and, as
// weights, the translation's size along each direction.
TEST(GroupLeanRule, WithoutATwistTheTranslationDecides) {
  const GroupLean g = group_lean(Vec6{1e-3, 2e-4, -3e-4, 0, 0, 0}, kSquare, kTol, kNoLoad);
  EXPECT_EQ(g.lean, (std::array<double, 2>{1.0, -1.0}));
  EXPECT_EQ(g.weight, (std::array<double, 2>{2e-4, 3e-4}));
  // Without piles the cap's translation stands for the one head.
  const GroupLean one = group_lean(Vec6{0, -1e-3, 0, 0, 0, 0}, {}, kTol, kNoLoad);
  EXPECT_EQ(one.lean[0], -1.0);
  EXPECT_EQ(one.weight, (std::array<double, 2>{1e-3, 0.0}));
  // A head 2 m along X: a rotation of 1e-3 about Z moves it +2 mm along Y, one about Y
  // -2 mm along Z.
  const std::vector<HeadPos> raised{{2.0, 0.0, 0.0}};
  const GroupLean rz = group_lean(Vec6{0, 0, 0, 0, 0, 1e-3}, raised, kTol, kNoLoad);
  EXPECT_EQ(rz.lean[0], 1.0);
  EXPECT_EQ(rz.weight[0], 2e-3);
  const GroupLean ry = group_lean(Vec6{0, 0, 0, 0, 1e-3, 0}, raised, kTol, kNoLoad);
  EXPECT_EQ(ry.lean[1], -1.0);
  EXPECT_EQ(ry.weight[1], 2e-3);
}

// Under the twist a translation at round-off level, of any sign and ratio (the size of the
// state is 1 mm of settlement plus 1e-3 rad over the heads' 1.41 m, its floor 2.4e-8 m),
// moves no head, nor do rotations about Y and Z at round-off level: the lean is the mean
// and the two directions weigh alike, bit for bit.
TEST(GroupLeanRule, RoundOffMovesNoHead) {
  for (const Vec6& u : {Vec6{1e-3, 3e-14, -1e-15, 1e-3, 2e-16, -1e-16}, Vec6{1e-3, -2e-15, 4e-14, 1e-3, -3e-17, 0.0},
                        Vec6{1e-3, 2e-8, -2e-8, 1e-3, 0, 0}}) {
    const GroupLean g = group_lean(u, kSquare, kTol, kNoLoad);
    EXPECT_EQ(g.lean, (std::array<double, 2>{0.0, 0.0})) << u[1] << " " << u[2];
    EXPECT_EQ(g.weight, (std::array<double, 2>{1e-3, 1e-3})) << u[1] << " " << u[2];
  }
  // Heads below the origin (X = 1.5 m): rotations about Y and Z at round-off level weigh
  // nothing either.
  std::vector<HeadPos> low = kSquare;
  for (HeadPos& h : low) h.x = 1.5;
  const GroupLean g = group_lean(Vec6{1e-3, 0.0, 0.0, 1e-3, 4e-16, -7e-16}, low, kTol, kNoLoad);
  EXPECT_EQ(g.lean, (std::array<double, 2>{0.0, 0.0}));
  EXPECT_EQ(g.weight[0], g.weight[1]);
}

// The lean follows the translation continuously: across the whole range, the floor
// included, it changes by no more than twice the change of the translation over the
// twist's movement of the heads (1 mm).
TEST(GroupLeanRule, LeanIsContinuousInTheTranslation) {
  auto lean = [](double uy) { return group_lean(Vec6{1e-3, uy, 0.0, 1e-3, 0, 0}, kSquare, kTol, kNoLoad).lean[0]; };
  double worst = 0.0;
  for (const double du : {1e-6, 2e-9}) {
    for (double uy = -3e-3; uy < 3e-3; uy += du) worst = std::max(worst, std::fabs(lean(uy + du) - lean(uy)) / du);
    for (double uy = -1e-7; uy < 1e-7; uy += du / 100.0)
      worst = std::max(worst, std::fabs(lean(uy + du / 100.0) - lean(uy)) / (du / 100.0));
  }
  EXPECT_LE(worst, 2.0 / 1e-3 * 1.01);
  EXPECT_GT(worst, 1.0 / 1e-3);  // the lean does move with the translation
}

// No head moves (the cap at rest, or only settling): each direction leans to the sense of
// the load along it, positive without one; the weights are the lateral load's, or (1, 0).
TEST(GroupLeanRule, NoMovementTakesTheLoad) {
  const GroupLean g = group_lean(Vec6{1e-3, 0, 0, 0, 0, 0}, kSquare, kTol, Vec6{100.0, -3.0, 0.0, 0, 0, 0});
  EXPECT_EQ(g.lean, (std::array<double, 2>{-1.0, 1.0}));
  EXPECT_EQ(g.weight, (std::array<double, 2>{3.0, 0.0}));
  const GroupLean none = group_lean(Vec6{}, kSquare, kTol, Vec6{100.0, 0, 0, 50.0, 0, 0});
  EXPECT_EQ(none.lean, (std::array<double, 2>{1.0, 1.0}));
  EXPECT_EQ(none.weight, (std::array<double, 2>{1.0, 0.0}));
}

}  // namespace
