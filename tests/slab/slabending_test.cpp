// How a slab solution's reported state is told: the order in which the causes of a miss are
// decided where a state meets several of them, and the figures the advice takes from the
// state, each worked out by hand.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "slab/slabending.hpp"

namespace slabending_test {

using trelk::slab::MissCause;
using trelk::slab::ReportedState;

// A state of 1000 kN down whose piles carry 1004 (a miss of 4e-3 of the load: four times
// the share said), on pile solutions closed at the pile tolerance.
ReportedState missing_state() {
  ReportedState st;
  st.load = {1000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  st.sum = {1004.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  st.extent = 4.0;
  st.modulus = 3e5;
  st.increment = 0.25;
  st.level = 0.5;
  st.smallest = 0.01;
  st.piletol = 1e-5;
  st.slabmove = 0.02;
  st.headmove = 0.01;  // the slab moves twice as far as its heads
  return st;
}

// What each state meets: far softer (the slab moves more than kFarSofter times as far as
// its heads), rough (its forces closed finer move by at least the miss: 4 kN here), plunged.
struct Meets {
  const char* name;
  bool far_softer, rough, plunged, fine;
  MissCause cause;
};

void PrintTo(const Meets& m, std::ostream* os) { *os << m.name; }

class CauseOrder : public ::testing::TestWithParam<Meets> {};

// The order: a slab far softer than its piles first (whatever else the state meets), then a
// miss within the roughness of the pile forces (a jump), then a plunged pile, else the
// slab's test. A state on the finer closure never rests at a jump.
TEST_P(CauseOrder, FirstCauseTheStateMeetsDecides) {
  const Meets& m = GetParam();
  ReportedState st = missing_state();
  if (m.far_softer) st.slabmove = 150.0 * st.headmove;
  st.finer_known = true;
  st.finer = st.sum;
  st.finer[0] += m.rough ? 6.0 : 1.0;  // moves by 6 kN (more than the miss) or by 1 kN
  st.plunged = m.plunged;
  st.fine = m.fine;
  EXPECT_EQ(trelk::slab::miss_cause(st), m.cause);
}

INSTANTIATE_TEST_SUITE_P(
    States, CauseOrder,
    ::testing::Values(Meets{"AllThree", true, true, true, false, MissCause::SlabTest},
                      Meets{"FarSofterAndRough", true, true, false, false, MissCause::SlabTest},
                      Meets{"FarSofterAndPlunged", true, false, true, false, MissCause::SlabTest},
                      Meets{"RoughAndPlunged", false, true, true, false, MissCause::Jump},
                      Meets{"RoughAndPlungedOnTheFinerClosure", false, true, true, true, MissCause::Plunge},
                      Meets{"PlungedOnly", false, false, true, false, MissCause::Plunge},
                      Meets{"RoughOnly", false, true, false, false, MissCause::Jump},
                      Meets{"None", false, false, false, false, MissCause::SlabTest}),
    [](const ::testing::TestParamInfo<Meets>& i) { return std::string(i.param.name); });

// The factor on the modulus: the slab's bending beyond its heads (R - 1) brought to
// kStiffMove - 1 = 9, at least ten times the miss's multiple and at least 10, rounded up to
// one significant digit.
TEST(StifferFactor, BringsTheSlabNearItsHeadsAndTheMissToATenth) {
  ReportedState st = missing_state();
  struct Row {
    double ratio, multiple, factor;
  };
  // (2.58e5 - 1) / 9 = 28,666 -> 30,000; (100 - 1) / 9 = 11 -> 20 (ten times the miss's 1.5
  // is 15, rounded up to 20); (1.0 - 1) / 9 = 0 -> 10; a miss of 5 times the share -> 50;
  // (901 - 1) / 9 = 100 exactly -> 100.
  for (const Row& r : {Row{2.58e5, 1.0, 3e4}, Row{100.0, 1.5, 20.0}, Row{1.0, 1.0, 10.0}, Row{2.0, 5.0, 50.0},
                       Row{901.0, 1.0, 100.0}}) {
    st.slabmove = r.ratio * st.headmove;
    EXPECT_DOUBLE_EQ(trelk::slab::stiffer_factor(st, r.multiple), r.factor) << r.ratio << " " << r.multiple;
  }
}

// The plunge advice: the state's increment 0.25 over ten times the miss's multiple (4):
// 0.00625, held as 0.0062, a smallest step of a quarter of it (0.0015, below the model's
// 0.01), the cost of 81 steps to the level 50 % reached; never a step below 0.0001, the smallest the model's
// record holds: a miss that would need less is told to make the slab stiffer.
TEST(PlungeAdvice, StepsWithTheirSmallestOneAndCostNeverBelowTheModelsField) {
  ReportedState st = missing_state();
  st.plunged = true;
  st.finer_known = true;  // its forces closed finer move by 1 kN: beyond any jump
  st.finer = st.sum;
  st.finer[0] += 1.0;
  const std::vector<std::string> w = trelk::slab::miss_words(st);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NE(w[2].find("A FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) OF 0.0062 (THE STATE'S INCREMENT WAS 0.2500) "
                      "AND A SMALLEST ONE (VALUE 4) OF 0.0015"),
            std::string::npos)
      << w[2];
  EXPECT_NE(w[2].find("IT COSTS SOME 81 STEPS TO THE LEVEL NOW REACHED (50.00 %)"), std::string::npos) << w[2];
  for (const double inc : {0.0009, 0.0004, 0.00011}) {
    st.increment = inc;
    const std::vector<std::string> v = trelk::slab::miss_words(st);
    ASSERT_EQ(v.size(), 3u);
    std::smatch m;
    const std::regex step(R"(OF (0\.[0-9]{4}) \(THE STATE'S.*SMALLEST ONE \(VALUE 4\) OF (0\.[0-9]{4}))");
    if (std::regex_search(v[2], m, step)) {
      EXPECT_GE(std::stod(m[1]), 1e-4) << v[2];
      EXPECT_GE(std::stod(m[2]), 1e-4) << v[2];
    } else {
      EXPECT_NE(v[2].find("A FAR STIFFER SLAB"), std::string::npos) << v[2];
    }
  }
}

// A partial stop that misses nothing says what to do: the rigid cap, then the modulus by the
// state's figure, that it may stop again, and that smaller steps do not raise the level; one
// that misses (no state given) keeps to how its last attempt ended.
TEST(StoppedReason, PartialStopThatMissesNothingSaysWhatToDo) {
  ReportedState st = missing_state();
  st.slabmove = 2.58e5 * st.headmove;
  st.modulus = 100.0;
  const std::vector<std::string> with = trelk::slab::stopped_reason(3, 0.5, 0.01, "ATTEMPT ENDED: X", false, &st);
  std::string all;
  for (const std::string& l : with) all += l + " ";
  EXPECT_NE(all.find("THE STEPS STOPPED AT 50.00 % OF THE LOAD"), std::string::npos) << all;
  EXPECT_NE(all.find("RIGID CAP (CONTROL VALUE 4 = 0"), std::string::npos) << all;
  EXPECT_NE(all.find("ITS MODULUS SLABE 30000 TIMES HIGHER (3E+06 IN PLACE OF 100)"), std::string::npos) << all;
  EXPECT_NE(all.find("IT MAY STOP AGAIN BELOW THAT LEVEL"), std::string::npos) << all;
  EXPECT_NE(all.find("SMALLER LOAD STEPS (SETTINGS B OF THE CASE) DO NOT RAISE THE LEVEL"), std::string::npos) << all;
  EXPECT_EQ(trelk::slab::stopped_reason(3, 0.5, 0.01, "ATTEMPT ENDED: X", false, nullptr).size(), 2u);
}

}  // namespace slabending_test
