// A 2 x 2 group of steel pipes (steel_pipe_input.hpp) 2 m apart on an elastic subgrade
// under 1,000 kN down and a torsion moment of 100 kN m, with a lateral load FY of 0, 1
// or 10 kN, through the whole engine with group-factor option 1 (the factors recomputed
// for the senses of the cap's lateral movement). The torsion moves the cap laterally only
// through the difference of the leading and trailing rows' factors, so the senses must
// settle for the iteration to converge: every case reaches its full load without a
// warning, the pile-head forces balance the cap load (to the cap tolerance), and the settlement is that of the
// same group without group factors (the axial response does not see them).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/run_fixture.hpp"

namespace group_factor_torsion_run_test {

using steel_pipe_input::Input;
using namespace trelk;
using namespace trelk::testing_run;

using steel_pipe_input::pile_tops;

class GroupFactorTorsion : public RunFolder, public ::testing::WithParamInterface<double> {};

TEST_P(GroupFactorTorsion, VerticalLoadWithTorsionConvergesUnderOption1) {
  const double fy = GetParam();
  Input in;
  in.code = 12;  // elastic subgrade
  in.fx = 1000.0;
  in.fy = fy;
  in.mx = 100.0;
  in.heads = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
  int status = -1;
  in.grpopt = 0;
  auto none = run_whole("none", steel_pipe_input::text(in), 2, status);
  ASSERT_EQ(status, kStatusOk) << none["out.log"];
  in.grpopt = 1;
  auto opt1 = run_whole("option1", steel_pipe_input::text(in), 2, status);
  ASSERT_EQ(status, kStatusOk) << opt1["out.log"];
  EXPECT_NE(opt1["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << opt1["out.sta"];
  EXPECT_EQ(opt1["out.log"].find("WARNING"), std::string::npos) << opt1["out.log"];

  const auto u0 = steel_pipe_input::cap_disp(none["out.tab"]);
  const auto u1 = steel_pipe_input::cap_disp(opt1["out.tab"]);
  ASSERT_EQ(u1.size(), 6u);
  EXPECT_NEAR(u1[0], u0[0], 1e-9 * u0[0]);
  EXPECT_GT(u1[3], 0.0);  // the cap twists with the moment

  // Equilibrium at the origin: the head forces of the four piles are the cap load.
  const auto tops = pile_tops(opt1["out.tab"]);
  ASSERT_EQ(tops.size(), 4u);
  double F[3] = {0, 0, 0}, MX = 0.0;
  for (std::size_t p = 0; p < 4; ++p) {
    ASSERT_GE(tops[p].size(), 12u);
    const double Y = in.heads[p].first, Z = in.heads[p].second;
    for (int i = 0; i < 3; ++i) F[i] += tops[p][6 + static_cast<std::size_t>(i)];
    MX += tops[p][9] + Y * tops[p][8] - Z * tops[p][7];
  }
  // Within what the cap tolerance (1e-5 on the displacement increments) leaves out of
  // balance: some 1e-5 of the pile forces.
  EXPECT_NEAR(F[0], 1000.0, 1e-2);
  EXPECT_NEAR(F[1], fy, 5e-3);
  EXPECT_NEAR(F[2], 0.0, 5e-3);
  EXPECT_NEAR(MX, 100.0, 5e-2);
}

INSTANTIATE_TEST_SUITE_P(LateralLoads, GroupFactorTorsion, ::testing::Values(0.0, 1.0, 10.0));

// The same 2 x 2 group in soft clay under 2,000 kN down and a torsion moment of 300 kN m
// twists the pile heads by some 6.5e-4 m, twenty times the cap's translation: the leading
// and trailing rows that a sense of the translation names push the cap across, against
// that sense, and no pair of senses agrees with the movement it gives. Such a direction has
// no leading row: every pile takes the mean of its factors for the two senses, which in
// the symmetric group is one factor for all four piles.
class GroupFactorTwist : public RunFolder {
 protected:
  struct Result {
    std::vector<double> cap;                 // the cap displacement at the origin
    std::vector<std::vector<double>> tops;   // per pile: head displacements, then reactions
    std::vector<double> factors;             // the p-multipliers in force, by pile
    std::string log;
  };

  Result run(double fy, double first_step, const std::string& sub) {
    Input in;
    in.code = 1;  // soft clay
    in.fx = 2000.0;
    in.fy = fy;
    in.mx = 300.0;
    in.first_step = first_step;
    in.grpopt = 1;
    in.heads = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    int status = -1;
    auto out = run_whole(sub, steel_pipe_input::text(in), 2, status);
    EXPECT_EQ(status, kStatusOk) << out["out.log"];
    EXPECT_NE(out["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << out["out.sta"];
    Result r{steel_pipe_input::cap_disp(out["out.tab"]), pile_tops(out["out.tab"]), {}, out["out.log"]};
    // The rows of the compact table of the factors: pile, p-multiplier, y-multiplier.
    const std::string& tab = out["out.tab"];
    const auto at = tab.find("*REDUCTION FACTORS FOR CLOSELY-SPACED PILE*");
    if (at != std::string::npos) {
      std::istringstream rows(tab.substr(tab.find('\n', at) + 1));
      double p = 0, pf = 0, yf = 0;
      for (int k = 0; k < 4 && (rows >> p >> pf >> yf); ++k) r.factors.push_back(pf);
    }
    return r;
  }

  // The four piles take one factor, and the log says which directions have no leading row.
  static void expect_no_leading_row(const Result& r) {
    ASSERT_EQ(r.factors.size(), 4u);
    for (double f : r.factors) EXPECT_NEAR(f, r.factors[0], 1e-7);
    EXPECT_LT(r.factors[0], 1.0);
    EXPECT_NE(r.log.find("GROUP FACTORS (OPTION 1): NO LEADING ROW ALONG Y AND Z"), std::string::npos) << r.log;
  }
};

// With a lateral load of 5 kN the cap comes to the same movement whatever the first load
// step. Each run stops once a step's increment is within the cap tolerance (1e-5) of the
// step's movement, so two runs agree to within about 1e-5 of the cap's translation
// (1.1e-3 m) and of its twist; with the senses the iteration's path left in force the
// runs differed in the sign of the lateral translation (some 2e-5 to 8e-5 m).
TEST_F(GroupFactorTwist, CapMovementDoesNotDependOnTheLoadSteps) {
  const Result ref = run(5.0, 1.0, "first1");
  ASSERT_EQ(ref.cap.size(), 6u);
  expect_no_leading_row(ref);
  const double tolT = 1e-5 * std::hypot(ref.cap[0], ref.cap[1], ref.cap[2]);
  const double tolR = 1e-5 * std::fabs(ref.cap[3]);
  EXPECT_GT(ref.cap[1], 10.0 * tolT);  // the cap moves with the lateral load
  for (double first : {0.1, 0.25, 0.5}) {
    const Result r = run(5.0, first, "first" + std::to_string(first));
    ASSERT_EQ(r.cap.size(), 6u);
    expect_no_leading_row(r);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(r.cap[k], ref.cap[k], k < 3 ? tolT : tolR) << "first step " << first << ", component " << k + 1;
  }
  // Equilibrium at the origin: the head forces carry FY and MX (within what the cap
  // tolerance leaves out of balance).
  ASSERT_EQ(ref.tops.size(), 4u);
  double FY = 0.0, FZ = 0.0, MX = 0.0;
  for (std::size_t p = 0; p < 4; ++p) {
    const double Y = p == 1 || p == 2 ? 1.0 : -1.0, Z = p >= 2 ? 1.0 : -1.0;
    FY += ref.tops[p][7];
    FZ += ref.tops[p][8];
    MX += ref.tops[p][9] + Y * ref.tops[p][8] - Z * ref.tops[p][7];
  }
  EXPECT_NEAR(FY, 5.0, 1e-2);
  EXPECT_NEAR(FZ, 0.0, 1e-2);
  EXPECT_NEAR(MX, 300.0, 1e-1);
}

// Under the vertical load and the torsion moment alone the group is symmetric under a
// quarter turn about X: the four piles carry equal lateral head forces (to the cap
// tolerance) and the cap does not translate sideways.
TEST_F(GroupFactorTwist, SymmetricGroupUnderTorsionCarriesEqualHeadForces) {
  const Result r = run(0.0, 0.25, "torsion");
  ASSERT_EQ(r.cap.size(), 6u);
  expect_no_leading_row(r);
  ASSERT_EQ(r.tops.size(), 4u);
  const double h0 = std::hypot(r.tops[0][7], r.tops[0][8]);
  EXPECT_GT(h0, 1.0);
  for (std::size_t p = 0; p < 4; ++p)
    EXPECT_NEAR(std::hypot(r.tops[p][7], r.tops[p][8]), h0, 1e-5 * h0) << "pile " << p + 1;
  const double tolT = 1e-5 * std::fabs(r.cap[0]);
  EXPECT_NEAR(r.cap[1], 0.0, tolT);
  EXPECT_NEAR(r.cap[2], 0.0, tolT);
}

}  // namespace group_factor_torsion_run_test
