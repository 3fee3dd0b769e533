// The cap iterations at the noise of the pile solutions, through whole runs of the SI group
// (si_group_run.hpp) under a moment of 40 kN m about Z, alone and with 3,000 kN vertical,
// with the cap tolerance 1e-5 and the pile tolerances 1e-7, 1e-8 and 1e-9 m. The cap moves
// about 1e-5 m and 2.5e-5 rad; the pile solutions close their deflections to the pile
// tolerance, and the cap increments that follow from them oscillate at that level, so that
// the relative test alone could not pass. Both models reach the full load and agree with
// each other to the pile tolerance (spatial against planar for the symmetric group).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "drivers/si_group_run.hpp"

namespace {

using sigroup::Input;

struct Case {
  double piletol;
  double vertical;
};

class NoiseFloor : public trelk::testing_run::RunFolder, public ::testing::WithParamInterface<Case> {};

TEST_P(NoiseFloor, BothModelsReachTheFullLoadAndAgree) {
  const Case c = GetParam();
  std::vector<double> load[2], disp[2];
  for (int m : {0, 1}) {
    Input in;
    in.model = m == 0 ? 3 : 2;
    in.mz = 40.0;
    in.fx = c.vertical;
    in.piletol = c.piletol;
    int status = -1;
    const auto files = sigroup::run(dir_ / (m == 0 ? "spatial" : "planar"), in, status);
    ASSERT_EQ(status, 0) << files.at("out.log");
    EXPECT_EQ(sigroup::status_lines(files.at("out.sta")), "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n")
        << (m == 0 ? "spatial" : "planar");
    load[m] = sigroup::cap_load(files.at("out.tab"));
    disp[m] = sigroup::cap_disp(files.at("out.tab"));
  }
  ASSERT_EQ(load[0].size(), 6u);
  ASSERT_EQ(load[1].size(), 3u);
  ASSERT_EQ(disp[0].size(), 6u);
  ASSERT_EQ(disp[1].size(), 3u);
  // The whole load: X and the moment about Z (spatial component 6, planar 3).
  EXPECT_EQ(load[0][0], c.vertical);
  EXPECT_EQ(load[0][5], 40.0);
  EXPECT_EQ(load[1][0], c.vertical);
  EXPECT_EQ(load[1][2], 40.0);
  // Spatial against planar: X, Y and the rotation about Z to twice the pile tolerance
  // (the rotation over the 1.078 m from the origin to a pile head) and 1e-5 of the value;
  // nothing along Z or about X and Y.
  const double t = 2.0 * c.piletol;
  EXPECT_NEAR(disp[0][0], disp[1][0], t + 1e-5 * std::fabs(disp[1][0]));
  EXPECT_NEAR(disp[0][1], disp[1][1], t + 1e-5 * std::fabs(disp[1][1]));
  EXPECT_NEAR(disp[0][5], disp[1][2], t / 1.078 + 1e-5 * std::fabs(disp[1][2]));
  EXPECT_GT(disp[1][2], 2e-5);
  for (int k : {2, 3, 4}) EXPECT_LT(std::fabs(disp[0][static_cast<std::size_t>(k)]), 1e-12) << k;
}

INSTANTIATE_TEST_SUITE_P(Tolerances, NoiseFloor,
                         ::testing::Values(Case{1e-7, 0.0}, Case{1e-8, 0.0}, Case{1e-9, 0.0}, Case{1e-7, 3000.0},
                                           Case{1e-8, 3000.0}, Case{1e-9, 3000.0}),
                         [](const auto& info) {
                           const int e = static_cast<int>(std::lround(-std::log10(info.param.piletol)));
                           return "PileTol1em" + std::to_string(e) + (info.param.vertical > 0.0 ? "Vertical" : "");
                         });

// The flexibility estimation of the moment about Z alone (one level, 1.0) with the pile
// tolerance 1e-7: the run of that degree of freedom reaches its 40 kN m, and the flexibility
// table prints that moment.
TEST_F(NoiseFloor, FlexibilityPointReachesItsWholeMoment) {
  for (int model : {3, 2}) {
    Input in;
    in.model = model;
    in.mz = 40.0;
    in.kind = 1;
    in.levels = {1.0};
    int status = -1;
    const auto files = sigroup::run(dir_ / std::to_string(model), in, status);
    ASSERT_EQ(status, 0) << files.at("out.log");
    const std::string dof = model == 3 ? "      DOF :     6 POINT :     1\n" : "      DOF :     3 POINT :     1\n";
    const std::string& sta = files.at("out.sta");
    const auto at = sta.find(dof);
    ASSERT_NE(at, std::string::npos) << sta;
    EXPECT_EQ(sta.substr(at + dof.size(), 25), "    1 ANALYSIS COMPLETED\n") << model;
    // The flexibility table in RESULTTABLES: the level, the moment applied, ...
    const std::string& tab = files.at("out.tab");
    const std::string head = model == 3 ? "CAP FLEX., 6" : "CAP FLEX., 3";
    const auto row = sigroup::after(tab, head);
    ASSERT_GE(row.size(), 2u) << tab;
    EXPECT_EQ(row[0], 1.0);
    EXPECT_EQ(row[1], 40.0) << model;
  }
}

}  // namespace
