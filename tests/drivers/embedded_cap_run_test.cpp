// The passive resistance of an embedded cap through whole runs of the SI group
// (si_group_run.hpp) with the ground line 1 m above the pile heads, under a horizontal load
// of 600 kN along Y (or Z): the same equivalent lateral load whichever record form chose it
// (control value 3 of 1, or 2 and 3 with the equivalent-load choice and the same
// increments), one sign convention for the printed passive load, and its position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "drivers/si_group_run.hpp"

namespace {

using sigroup::Input;

class EmbeddedCapRun : public trelk::testing_run::RunFolder {
 protected:
  // The RESULTTABLES text of one run (status 0 and the case completed expected).
  std::string tables(const std::string& sub, const Input& in) {
    int status = -1;
    const auto files = sigroup::run(dir_ / sub, in, status);
    EXPECT_EQ(status, 0) << files.at("out.log");
    EXPECT_EQ(sigroup::status_lines(files.at("out.sta")), "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n");
    return files.at("out.tab");
  }
  static Input embedded(int model, int capopt, const std::string& rec) {
    Input in;
    in.model = model;
    in.capopt = capopt;
    in.caprec = rec;
    in.fy = -600.0;
    in.ground = -1.0;
    in.increments = 24;  // 0.75 m and the whole load in one step: short runs
    in.first_step = 1.0;
    return in;
  }
};

class EveryOption : public EmbeddedCapRun, public ::testing::WithParamInterface<int> {};

// Control value 3 = 1 (default choices: equivalent load, 2 increments), 2 (record "0 2")
// and 3 (record "0 0 2 0 0 0": equivalent load, soil model from the soil data, 2
// increments) give the same passive force, the same cap displacement, smaller than that of
// the cap that is not embedded, and the position of the resultant of a triangular
// resistance over the embedded metre: a third of it above the heads, -1/3 m.
TEST_P(EveryOption, OneTwoAndThreeGiveTheSamePassiveForce) {
  const int model = GetParam();
  const std::size_t ny = 1;  // horizontal displacement Y in both models
  const std::string t0 = tables("none", embedded(model, 0, ""));
  const std::string t1 = tables("one", embedded(model, 1, ""));
  const std::string t2 = tables("two", embedded(model, 2, "0 2"));
  const std::string t3 = tables("three", embedded(model, 3, "0 0 2 0.0 0.0 0.0"));
  const auto p1 = sigroup::passive(t1);
  ASSERT_GE(p1.size(), 2u) << t1;
  EXPECT_GT(p1[0], 10.0);  // tens of kN against the 600 kN load
  EXPECT_NEAR(p1.back(), -1.0 / 3.0, 1e-7);
  EXPECT_EQ(sigroup::passive(t2), p1);
  EXPECT_EQ(sigroup::passive(t3), p1);
  const auto d1 = sigroup::cap_disp(t1);
  ASSERT_GT(d1.size(), ny);
  EXPECT_EQ(sigroup::cap_disp(t2), d1);
  EXPECT_EQ(sigroup::cap_disp(t3), d1);
  EXPECT_LT(std::fabs(d1[ny]), 0.95 * std::fabs(sigroup::cap_disp(t0).at(ny)));
}

INSTANTIATE_TEST_SUITE_P(Models, EveryOption, ::testing::Values(3, 2),
                         [](const auto& info) { return info.param == 3 ? "Spatial" : "Planar"; });

// The planar passive load is printed as its magnitude in both modes, as the spatial one
// always is: the load opposes the movement whichever way the cap goes, so under -600 kN and
// +600 kN the symmetric group shows the same positive value.
TEST_F(EmbeddedCapRun, PlanarPassiveLoadIsItsMagnitudeInBothModes) {
  // The equivalent lateral load (control value 3 of 1) and the cap member on springs.
  for (const auto& [option, rec] : {std::pair{1, std::string()}, std::pair{2, std::string("1 2")}}) {
    Input minus = embedded(2, option, rec), plus = minus;
    plus.fy = 600.0;
    const auto pm = sigroup::passive(tables("minus" + std::to_string(option), minus));
    const auto pp = sigroup::passive(tables("plus" + std::to_string(option), plus));
    ASSERT_EQ(pm.size(), 2u) << rec;
    ASSERT_EQ(pp.size(), 2u) << rec;
    EXPECT_GT(pm[0], 10.0) << rec;
    EXPECT_NEAR(pm[0], pp[0], 1e-6 * pp[0]) << rec;
    EXPECT_NEAR(pm[1], pp[1], 1e-6) << rec;
  }
}

// The embedded-cap member on springs of the spatial model, loaded along Z: the Y components
// of its force are round-off, and the position comes from the Z components, the same as
// under the same load along Y in the symmetric group.
TEST_F(EmbeddedCapRun, SpatialPositionComesFromTheLoadedDirection) {
  Input y = embedded(3, 2, "1 2"), z = y;
  z.fy = 0.0;
  z.fz = -600.0;
  const auto py = sigroup::passive(tables("y", y));
  const auto pz = sigroup::passive(tables("z", z));
  ASSERT_EQ(py.size(), 3u);
  ASSERT_EQ(pz.size(), 3u);
  EXPECT_LT(pz[0], 1e-6 * pz[1]);  // the Y force is round-off
  EXPECT_NEAR(pz[1], py[0], 1e-6 * py[0]);
  EXPECT_NEAR(pz[2], py[2], 1e-6);
}

}  // namespace
