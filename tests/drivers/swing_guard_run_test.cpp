// The swing guard of the cap iteration never lowers the level an analysis reaches, through
// the whole engine: four battered pipes in sand (examples/battered_group.inp) under heavy
// loads that the plain Newton iteration of the cap (no guard) carries to the full load.
// In the first the guard halves an increment of the last load step, which then fails; in
// the second it halves increments of converged steps, and the guarded load steps end at
// 98.44 %. Either way the analysis must reach the full load, as the plain iteration does,
// with pile-head forces that carry the load. That the guard acted is read from the runtime
// log: in the first the failed step is run once more without the guard, at the same level
// and size (its step line twice in a row, where a halved retry has another size); in the
// second the load steps start again without the guard, the log naming the level of the
// guarded pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/run_fixture.hpp"

namespace swing_guard_run_test {

using namespace trelk;
using namespace trelk::testing_run;

class SwingGuardRun : public RunFolder {};

TEST_F(SwingGuardRun, TheGuardedRunReachesTheLevelOfThePlainIteration) {
  struct Case {
    const char* fixture;
    const char* sub;
    std::array<double, 3> force;  // FX (down), FY, FZ at the cap (lb)
    const char* restart;          // the log's line of the pass run again; "" when none
  };
  const std::vector<Case> cases{
      {"battered_heavy_step.dat", "step", {800000.0, 500000.0, 0.0}, ""},
      {"battered_heavy_pass.dat", "pass", {400000.0, 800000.0, 100000.0},
       "     THE LOAD STEPS START AGAIN WITHOUT THE SWING GUARD: IT HALVED AN INCREMENT AND THE STEPS ENDED BELOW THE "
       "FULL LOAD\n     THE PASS THROWN AWAY REACHED    98.44 % OF THE LOAD\n"},
  };
  for (const Case& c : cases) {
    int status = -1;
    auto files = run_whole(c.sub, read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "drivers" / "fixtures" / c.fixture),
                           2, status);
    EXPECT_EQ(status, kStatusOk) << c.fixture << files["out.log"];
    EXPECT_NE(files["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << c.fixture << files["out.sta"];
    EXPECT_EQ(files["out.res"].find("PILE CAP DISPL DOES NOT CONVERGE"), std::string::npos) << c.fixture;
    EXPECT_EQ(files["out.res"].find("NO CLOSURE ON LATERAL PILE ANALYSIS"), std::string::npos) << c.fixture;
    // The guard acted.
    const std::string& log = files["out.log"];
    if (c.restart[0] != '\0') {
      const auto at = log.find(c.restart);
      EXPECT_NE(at, std::string::npos) << c.fixture;
      EXPECT_EQ(log.find("THE LOAD STEPS START AGAIN", at + std::string(c.restart).size()), std::string::npos) << c.fixture;
    } else {
      EXPECT_EQ(log.find("THE LOAD STEPS START AGAIN"), std::string::npos) << c.fixture;
      std::vector<std::string> steps;
      std::istringstream is(log);
      for (std::string line; std::getline(is, line);)
        if (line.rfind("     STEP ", 0) == 0) steps.push_back(line);
      const bool rerun = std::adjacent_find(steps.begin(), steps.end()) != steps.end();
      EXPECT_TRUE(rerun) << c.fixture << ": no step run once more without the guard";
    }
    // The reported state is that of the full load: the pile heads' global reactions (FX,
    // FY, FZ after the six displacements) add up to the load at the cap.
    const auto tops = steel_pipe_input::pile_tops(files["out.tab"]);
    ASSERT_EQ(tops.size(), 4u) << c.fixture;
    std::array<double, 3> sum{};
    for (const auto& t : tops) {
      ASSERT_GE(t.size(), 12u) << c.fixture;
      for (std::size_t k = 0; k < 3; ++k) sum[k] += t[6 + k];
    }
    const double big = std::max({c.force[0], c.force[1], c.force[2]});
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(sum[k], c.force[k], 1e-4 * big) << c.fixture << " component " << k;
  }
}

}  // namespace swing_guard_run_test
