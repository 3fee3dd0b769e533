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

}  // namespace group_factor_torsion_run_test
