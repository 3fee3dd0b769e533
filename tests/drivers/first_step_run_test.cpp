// A first load step below the smallest one, through the whole engine: the fixed-head
// steel pipe of examples/single_fixed_head.inp (10 kips along Y at its head) with a first
// step of 1e-300 of the load, which would need 1e300 steps, and a smallest step of 0.01.
// The first step is raised to the smallest with a warning, so the analysis takes its 100
// steps of 0.01 (counted by the step lines of the runtime log) to the full load, and the
// pile head carries the whole load.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/status.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/run_fixture.hpp"

namespace first_step_run_test {

using namespace trelk;
using namespace trelk::testing_run;

class FirstStepRun : public RunFolder {};

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(FirstStepRun, ATinyFirstStepIsRaisedToTheSmallestAndReachesTheFullLoad) {
  std::string in = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "single_fixed_head.inp");
  const std::string steps = "0.00001 0.000001 1.0 0.01\n";
  const auto at = in.find(steps);
  ASSERT_NE(at, std::string::npos);
  in.replace(at, steps.size(), "0.00001 0.000001 1E-300 0.01\n");
  int status = -1;
  auto files = run_whole("tiny", in, 1, status);
  ASSERT_EQ(status, kStatusOk) << files["out.log"];
  EXPECT_NE(files["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << files["out.sta"];

  // 100 steps of 0.01, the last one possibly cut to end on the full load after a rounding
  // short of it.
  const std::string& log = files["out.log"];
  std::size_t step_lines = 0;
  std::istringstream is(log);
  for (std::string line; std::getline(is, line);) step_lines += line.rfind("     STEP ", 0) == 0 ? 1 : 0;
  EXPECT_GE(step_lines, 100u);
  EXPECT_LE(step_lines, 101u);

  const std::string warning =
      "     ** WARNING **  THE FIRST LOAD STEP  1.000-300 IS BELOW THE SMALLEST LOAD STEP\n"
      "                    THE LOAD STEPS START WITH  1.000E-02\n";
  EXPECT_EQ(count_of(log, warning), 1u) << log;
  EXPECT_EQ(count_of(files["out.res"], warning), 1u);

  // The pile head's global reaction along Y (after its six displacements) is the load.
  const auto tops = steel_pipe_input::pile_tops(files["out.tab"]);
  ASSERT_EQ(tops.size(), 1u);
  ASSERT_GE(tops[0].size(), 8u);
  EXPECT_NEAR(tops[0][7], 10000.0, 1e-6 * 10000.0);
}

}  // namespace first_step_run_test
