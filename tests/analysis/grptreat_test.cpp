// The rules of group-factor option 1 about the senses of the cap's lateral movement, on
// their own: the sense of a movement and its floor, the senses of a load step, how the
// pile heads move along a direction (a rigid cap: translation plus rotation times the
// head's position, worked by hand), agreement, the next treatment and the weights of a
// fixed treatment.
#include "analysis/grptreat.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

using namespace trelk::analysis;
using Vec6 = std::array<double, 6>;
using HM = HeadsMove;

TEST(GroupTreatmentRules, SenseOfAMovementAndItsFloor) {
  struct Case {
    double v, want;
  };
  for (const Case& c : {Case{0.0, 1.0}, Case{-0.0, 1.0}, Case{2.0, 1.0}, Case{-1e-300, -1.0}})
    EXPECT_EQ(movement_sense(c.v), c.want) << c.v;
  // The floor: the tolerance times the size of the translation (3, 4, 0 mm: 5 mm); the
  // rotations do not count.
  EXPECT_DOUBLE_EQ(movement_floor(1e-5, Vec6{3e-3, 4e-3, 0.0, 7.0, 8.0, 9.0}), 5e-8);
  EXPECT_EQ(movement_floor(1e-5, Vec6{}), 0.0);
}

// The senses of the iterations of one load step (floor 1e-8): a movement below the floor
// keeps the sense in force (at the step's first iteration that of the load, else
// positive); a sense reverses at most once in the step; a new step starts afresh.
TEST(GroupTreatmentRules, SensesOfALoadStep) {
  struct Iteration {
    int iter;
    double m, l, sense;
    int changes;
  };
  const Iteration steps[] = {
      {1, 0.0, 0.0, 1.0, 0},      // no movement, no load: positive
      {2, -1e-19, 0.0, 1.0, 0},   // round-off: the sense stands
      {3, -4e-5, 0.0, -1.0, 1},   // a real movement against it: the one reversal
      {4, 4e-5, 0.0, -1.0, 1},    // a second reversal is not taken
      {5, -2e-12, 0.0, -1.0, 1},  // round-off again
      {1, 4e-5, -3.0, 1.0, 0},    // the next step: the movement decides, not the load
      {1, 1e-9, -3.0, -1.0, 0},   // below the floor at a step's start: the load's sense
  };
  StepSense s;
  for (const Iteration& it : steps) {
    s = decide_sense(s, it.m, it.l, it.iter, 1e-8);
    EXPECT_EQ(s.sense, it.sense) << "iteration " << it.iter << ", movement " << it.m;
    EXPECT_EQ(s.changes, it.changes) << "iteration " << it.iter << ", movement " << it.m;
  }
}

// Four heads at (Y, Z) = (+-1, +-1) m, at X = 0: a twist of 1e-3 rad about X moves a head
// at Z along Y by -1e-3 Z and a head at Y along Z by +1e-3 Y. A translation larger than
// that moves every head one way; a smaller one leaves heads moving both ways; a head that
// the twist holds at rest does not count; round-off moves nothing.
TEST(GroupTreatmentRules, HowTheHeadsMoveAlongADirection) {
  const std::vector<HeadPos> square{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
  const double floor = 1e-8;
  struct Case {
    Vec6 u;
    HM y, z;
  };
  const Case cases[] = {
      {{1e-3, 0.0, 0.0, 1e-3, 0, 0}, HM::BothWays, HM::BothWays},     // a twist alone
      {{1e-3, 2e-3, 0.0, 1e-3, 0, 0}, HM::Positive, HM::BothWays},    // Y: 1 and 3 mm
      {{1e-3, -2e-3, -5e-3, 1e-3, 0, 0}, HM::Negative, HM::Negative}, // Y: -1, -3; Z: -4, -6
      {{1e-3, 1e-3, 0.0, 1e-3, 0, 0}, HM::Positive, HM::BothWays},    // Y: 0 (at rest) and 2 mm
      {{1e-3, 0.999e-3, 0.0, 1e-3, 0, 0}, HM::BothWays, HM::BothWays},
      {{1e-3, 1e-16, -1e-17, 1e-19, 0, 0}, HM::Still, HM::Still},     // round-off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(heads_move(c.u, 0, square, floor), c.y) << c.u[1];
    EXPECT_EQ(heads_move(c.u, 1, square, floor), c.z) << c.u[1];
  }
  // A head 2 m along X: a rotation of 1e-3 about Z moves it +2 mm along Y, one about Y
  // -2 mm along Z.
  const std::vector<HeadPos> raised{{2.0, 0.0, 0.0}};
  EXPECT_EQ(heads_move(Vec6{0, 0, 0, 0, 0, 1e-3}, 0, raised, floor), HM::Positive);
  EXPECT_EQ(heads_move(Vec6{0, 0, 0, 0, 1e-3, 0}, 1, raised, floor), HM::Negative);
  // Without piles the cap's translation stands for the head.
  EXPECT_EQ(heads_move(Vec6{0, -1e-3, 0, 0, 0, 0}, 0, {}, floor), HM::Negative);
  EXPECT_EQ(heads_move(Vec6{0, -1e-3, 0, 0, 0, 0}, 1, {}, floor), HM::Still);
}

TEST(GroupTreatmentRules, AgreementAndTheTreatmentAStateCallsFor) {
  struct Case {
    Treatment t;
    EndState ends;
    bool agrees;
    Treatment called;
  };
  const Case cases[] = {
      {{1, -1}, {HM::Positive, HM::Negative}, true, {1, -1}},
      {{1, 1}, {HM::Positive, HM::Negative}, false, {1, -1}},
      {{0, 0}, {HM::BothWays, HM::BothWays}, true, {0, 0}},
      {{1, 1}, {HM::BothWays, HM::Still}, false, {0, 0}},   // a sense where heads move both ways
      {{0, 1}, {HM::Positive, HM::Still}, false, {1, 0}},   // no leading row where all move one way
      {{-1, 0}, {HM::Still, HM::Still}, true, {0, 0}},      // heads at rest agree with any
  };
  for (const Case& c : cases) {
    EXPECT_EQ(treatment_agrees(c.t, c.ends), c.agrees) << c.t[0] << " " << c.t[1];
    EXPECT_EQ(called_treatment(c.ends), c.called) << c.t[0] << " " << c.t[1];
  }
}

// The next treatment: the one the state calls for; when analysed before, no leading row
// along the directions that disagree; when that too, none.
TEST(GroupTreatmentRules, NextTreatmentGivesWayToNoLeadingRowThenToNone) {
  const EndState plusY{HM::Positive, HM::Still};
  std::vector<Treatment> tried;
  EXPECT_EQ(next_treatment({-1, 1}, plusY, tried), (Treatment{1, 0}));
  tried.push_back({1, 0});
  EXPECT_EQ(next_treatment({-1, 1}, plusY, tried), (Treatment{0, 0}));
  // A treatment not analysed before is taken as the state calls for it.
  EXPECT_EQ(next_treatment({-1, 1}, EndState{HM::Positive, HM::Negative}, tried), (Treatment{1, -1}));
  tried.push_back({0, 0});
  EXPECT_EQ(next_treatment({-1, 1}, plusY, tried), std::nullopt);
}

// The weights of a fixed treatment (floor 1e-8): round-off of any sign and ratio weighs
// nothing, and with neither direction weighing the two weigh alike.
TEST(GroupTreatmentRules, WeightsOfAFixedTreatment) {
  struct Case {
    Vec6 u;
    std::array<bool, 2> weighs;
    std::array<double, 2> w;
  };
  const Case cases[] = {
      {{1e-3, 3e-14, -1e-15, 0, 0, 0}, {false, false}, {1.0, 1.0}},
      {{1e-3, -2e-15, 4e-14, 0, 0, 0}, {false, false}, {1.0, 1.0}},
      {{1e-3, 2e-4, 1e-15, 0, 0, 0}, {true, false}, {2e-4, 0.0}},
      {{1e-3, -3e-4, 4e-4, 0, 0, 0}, {true, true}, {3e-4, 4e-4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weighing_directions(c.u, 1e-8), c.weighs) << c.u[1] << " " << c.u[2];
    EXPECT_EQ(fixed_treatment_weights(c.u, c.weighs), c.w) << c.u[1] << " " << c.u[2];
  }
  // A direction kept as weighing whose translation is zero in a difference step: alike.
  EXPECT_EQ(fixed_treatment_weights(Vec6{1e-3, 0, 0, 0, 0, 0}, {true, false}), (std::array<double, 2>{1.0, 1.0}));
}

}  // namespace
