// The echo inside a whole run of the example input: the report's tables in order, and a
// status set by a table step, which ends the echo at once and the run with the end message
// of that status, every file closed and no load-case run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/context.hpp"
#include "echo/echo.hpp"
#include "run/driver.hpp"
#include "run/endrun.hpp"
#include "run/run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace {

const std::string kExample = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");

class EchoRun : public RunFolder {
 protected:
  std::unique_ptr<RunContext> context() {
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    return ctx;
  }
};

std::size_t find_after(const std::string& text, const std::string& what, std::size_t from) {
  const std::size_t at = text.find(what, from);
  EXPECT_NE(at, std::string::npos) << "missing: " << what;
  return at == std::string::npos ? from : at;
}

TEST_F(EchoRun, ReportHoldsItsTablesInOrder) {
  put_names();
  put("in.dat", kExample);
  auto ctx = context();
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  ASSERT_EQ(status, 0) << file("out.log");
  const std::string echo = file("out.ech");
  std::size_t at = find_after(echo, "\n                *****     INPUT INFORMATION     *****\n", 0);
  at = find_after(echo, "\n     ANALYSIS TYPE = 3D ANALYSIS\n\n     UNITS SYSTEM  = ENGL\n\n\n\n     * TABLE B *", at);
  at = find_after(echo, "     LENGTH,YY    ( FT ) =    10.00       \n", at);
  at = find_after(echo, "\n     * PILE CAP DIMENSIONS ARE NOT CONSIDERED\n", at);
  at = find_after(echo, "\n     * TABLE C *  LOAD AND CONTROL PARAMETERS\n", at);
  at = find_after(echo, "\n     * TABLE D *   ARRANGEMENT OF PILE GROUPS\n", at);
  // four fixed-head piles of property 1 with generated curve 1, at the corners of a 6 ft
  // square, vertical
  at = find_after(echo, "\n       4       FIX        FIX         1          0          1 G        1 G        0\n", at);
  at = find_after(echo, "\n       4       0.000     -3.000      3.000      0.000      90.00      0.000      0.000      0.000      0.000 \n", at);
  EXPECT_EQ(ctx->run.numconst.npiles, 4);
  EXPECT_EQ(ctx->run.numconst.pi, 3.141592653589793);  // the echo's PI (no curve file asked for)
}

TEST_F(EchoRun, StatusOfATableStepEndsTheRun) {
  put_names();
  put("in.dat", kExample);
  auto ctx = context();
  ctx->seams.echoprobe = [](RunContext& c, int step, int& status) {
    if (step == echo::kStepTableD) status = 33;
  };
  int status = -1;
  run::RUNANALYSIS(*ctx, status);
  EXPECT_EQ(status, 33);
  // The report ends with the last row of TABLE D; the p-y report of the load-case run
  // never came, nor the curve file.
  const std::string echo = file("out.ech");
  const std::string last =
      "       4       0.000     -3.000      3.000      0.000      90.00      0.000      0.000      0.000      0.000 \n";
  ASSERT_GE(echo.size(), last.size());
  EXPECT_EQ(echo.substr(echo.size() - last.size()), last);
  EXPECT_EQ(file("out.crv"), "");
  // The end message of the status, then the timing report.
  std::string msg;
  for (const auto& l : run::end_message(33)) msg += l + "\n";
  EXPECT_NE(file("out.log").find("     \n" + msg + "     Execution Time    :"), std::string::npos) << file("out.log");
  for (int c = 1; c <= io::Units::kMaxChannel; ++c) EXPECT_FALSE(ctx->run.units.is_open(c)) << "channel " << c;
}

}  // namespace
