// A whole run of the planar model: two pile rows of two piles each under a rigid cap,
// one load case and one load combination (1.5 times the case), through the run driver
// and the host program. The cap analysis reaches the full load of both, the pile-top
// forces balance the loads at the cap, and the files do not depend on the run or on the
// number of threads.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "run/driver.hpp"
#include "run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace {

const std::string kPlanar = read_file(fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "planar_rows2.dat");

// A context working in `dir` with a clock that stands still, a fixed banner date and the
// given number of processors.
std::unique_ptr<RunContext> planar_context(const fs::path& dir, int procs) {
  auto ctx = fixed_context(dir);
  ctx->seams.procs = [procs] { return procs; };
  return ctx;
}

// A text without its lines that name the processors ("(n/m proc.)", "Number Processors").
std::string without_processor_lines(const std::string& text) {
  std::istringstream is(text);
  std::string line, out;
  while (std::getline(is, line)) {
    if (line.find("proc.)") != std::string::npos || line.find("Number Processors") != std::string::npos) continue;
    out += line + "\n";
  }
  return out;
}

class PlanarRun : public RunFolder {
 protected:
  void SetUp() override {
    RunFolder::SetUp();
    put_names();
    put("in.dat", kPlanar);
  }
  int run(int procs) {
    auto ctx = planar_context(dir_, procs);
    int status = 0;
    run::RUNANALYSIS(*ctx, status);
    return status;
  }
};

TEST_F(PlanarRun, CaseAndCombinationCompleteAndTwoRunsGiveTheSameFiles) {
  ASSERT_EQ(run(4), kStatusOk) << file("out.log");
  const std::string status = file("out.sta");
  EXPECT_NE(status.find("LOAD CASE :     1\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
            std::string::npos)
      << status;
  EXPECT_NE(status.find("LOAD COMB. :     1\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
            std::string::npos)
      << status;
  // print option 2 of both: the pile tables follow TABLE L in the results file
  const std::string results = file("out.res");
  const std::size_t l1 = results.find("* TABLE L *   COMPUTATION ON PILE CAP");
  const std::size_t m1 = results.find("* TABLE M *   COMPUTATION ON INDIVIDUAL PILE");
  ASSERT_NE(l1, std::string::npos);
  ASSERT_NE(m1, std::string::npos);
  EXPECT_LT(l1, m1);
  EXPECT_NE(results.find("* TABLE M *   COMPUTATION ON INDIVIDUAL PILE", m1 + 1), std::string::npos);
  const auto first = snapshot(dir_);
  ASSERT_EQ(run(4), kStatusOk);
  EXPECT_EQ(snapshot(dir_), first);
}

// The pile-top forces of the two rows (two piles each) balance the loads at the cap
// origin: 400 kip down and 20 kip sideways for the case, 1.5 times that for the
// combination (the compact tables hold the values in pounds).
TEST_F(PlanarRun, PileTopForcesBalanceTheCapLoads) {
  ASSERT_EQ(run(4), kStatusOk) << file("out.log");
  std::istringstream is(file("out.tab"));
  std::string line;
  std::vector<std::array<double, 2>> rows;  // FOR.X and FOR.Y of every global pile-top record
  while (std::getline(is, line)) {
    if (line.find("* PILE TOP DISP. AND REACT. GLOBAL") == std::string::npos) continue;
    ASSERT_TRUE(std::getline(is, line));
    std::istringstream v(line);
    double dx, dy, slope, fx, fy;
    ASSERT_TRUE(v >> dx >> dy >> slope >> fx >> fy) << line;
    rows.push_back({fx, fy});
  }
  ASSERT_EQ(rows.size(), 4u);  // two rows, case then combination
  for (int run = 0; run < 2; ++run) {
    const double f = run == 0 ? 1.0 : 1.5;
    const auto& a = rows[static_cast<std::size_t>(2 * run)];
    const auto& b = rows[static_cast<std::size_t>(2 * run + 1)];
    EXPECT_NEAR(2.0 * (a[0] + b[0]), f * 400000.0, f * 400.0) << run;
    EXPECT_NEAR(2.0 * (a[1] + b[1]), f * 20000.0, f * 20.0) << run;
  }
}

// The rows stand at H = -36 and +36 in with their heads at X = 0 under a rigid cap: the
// pile-top displacement along X is U1 - H U3, sideways U2 and the slope U3 of the cap
// displacement at the origin; the moment at the origin, 10000 lb-in for the case and 1.5
// times that for the combination, is carried by the head moments and the lever arms of
// the axial forces: the sum over the rows (two piles each) of BM - H FOR.X.
TEST_F(PlanarRun, PileTopsFollowTheRigidCapAndBalanceItsMoment) {
  ASSERT_EQ(run(4), kStatusOk) << file("out.log");
  std::istringstream is(file("out.tab"));
  std::string line;
  std::vector<std::array<double, 3>> caps;   // displacement of the cap at the origin, per run
  std::vector<std::array<double, 6>> tops;   // global pile-top record of every row
  auto values = [](const std::string& l, double* v, int n) {
    std::istringstream s(l);
    for (int k = 0; k < n; ++k)
      if (!(s >> v[k])) return false;
    return true;
  };
  while (std::getline(is, line)) {
    if (line.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *") != std::string::npos) {
      ASSERT_TRUE(std::getline(is, line));
      std::array<double, 3> u{};
      ASSERT_TRUE(values(line, u.data(), 3)) << line;
      caps.push_back(u);
    } else if (line.find("* PILE TOP DISP. AND REACT. GLOBAL") != std::string::npos) {
      ASSERT_TRUE(std::getline(is, line));
      std::array<double, 6> t{};
      ASSERT_TRUE(values(line, t.data(), 6)) << line;
      tops.push_back(t);
    }
  }
  ASSERT_EQ(caps.size(), 2u);
  ASSERT_EQ(tops.size(), 4u);
  const double H[2] = {-36.0, 36.0};
  for (int run = 0; run < 2; ++run) {
    const auto& u = caps[static_cast<std::size_t>(run)];
    double moment = 0.0;
    for (int r = 0; r < 2; ++r) {
      const auto& t = tops[static_cast<std::size_t>(2 * run + r)];
      // the tables print eight or nine significant digits
      EXPECT_NEAR(t[0], u[0] - H[r] * u[2], 5e-8) << run << r;
      EXPECT_NEAR(t[1], u[1], 5e-8) << run << r;
      EXPECT_NEAR(t[2], u[2], 1e-10) << run << r;
      moment += 2.0 * (t[5] - H[r] * t[3]);
    }
    const double f = run == 0 ? 1.0 : 1.5;
    EXPECT_NEAR(moment, f * 10000.0, f * 10.0) << run;
  }
}

TEST_F(PlanarRun, OneAndEightProcessorsGiveTheSameFiles) {
  ASSERT_EQ(run(1), kStatusOk);
  const auto one = snapshot(dir_);
  ASSERT_EQ(run(8), kStatusOk);
  const auto eight = snapshot(dir_);
  ASSERT_EQ(one.size(), eight.size());
  for (const auto& [name, text] : one) {
    ASSERT_TRUE(eight.count(name)) << name;
    EXPECT_EQ(without_processor_lines(text), without_processor_lines(eight.at(name))) << name;
  }
  EXPECT_NE(one.at("out.log"), eight.at("out.log"));  // the processor counts differ
}

// The cap slab belongs to the spatial model. A planar input with the cap-slab option 1
// (solve) or 2 (write the model) reads its slab record and analyses the rigid cap: its
// results are those of the input without the option, no file of the slab stage is made,
// and the run says so in a warning line: once in the runtime log, under TABLE B of the
// echo and under the heading of the results report (which is otherwise the rigid run's).
TEST_F(PlanarRun, CapSlabOptionIsSaidAndTheCapAnalysedRigid) {
  ASSERT_EQ(run(2), kStatusOk);
  const auto rigid = snapshot(dir_);
  EXPECT_EQ(rigid.at("out.log").find("CAP SLAB"), std::string::npos);
  for (const int option : {1, 2}) {
    SCOPED_TRACE(option);
    std::string text = kPlanar;
    const std::string control = "\n1 2 0 0 ", cap = "10.0 10.0 3.0 0.0 0.0 0\n";
    ASSERT_NE(text.find(control), std::string::npos);
    text.replace(text.find(control), control.size(), "\n1 2 0 " + std::to_string(option) + " ");
    text.insert(text.find(cap) + cap.size(), "0.0 0.0 4 4 4.0E6 0.2\n");
    put("in.dat", text);
    ASSERT_EQ(run(2), kStatusOk) << file("out.log");
    const auto files = snapshot(dir_);
    for (const char* name : {"out.sum", "out.tab", "out.sta"}) EXPECT_EQ(files.at(name), rigid.at(name)) << name;
    for (const auto& [name, body] : files)
      EXPECT_TRUE(name.find(".s") == std::string::npos || name.rfind("out.", 0) == 0) << name;  // no in.sfe, in.slt, ...
    EXPECT_FALSE(files.count("gslab.dat"));
    const std::string log = files.at("out.log");
    const std::string line = "\n     ** WARNING **  CAP SLAB (CONTROL VALUE 4 = " + std::to_string(option) +
                             ") BELONGS TO THE SPATIAL MODEL: THIS PLANAR RUN WRITES AND SOLVES NO SLAB MODEL AND "
                             "ANALYSES THE CAP AS RIGID\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line));
    // The results report: the rigid run's, with the line (after an empty one) under its
    // heading, before the first case.
    const std::string& res = files.at("out.res");
    const auto in_res = res.find(line);
    ASSERT_NE(in_res, std::string::npos) << res;
    EXPECT_EQ(in_res, res.rfind(line));
    EXPECT_GT(in_res, res.find("COMPUTATION RESULTS"));
    EXPECT_LT(in_res, res.find("LOAD CASE :"));
    EXPECT_EQ(res.substr(0, in_res) + res.substr(in_res + line.size()), rigid.at("out.res"));
    // The echo, under TABLE B.
    const std::string& echo = files.at("out.ech");
    const auto in_echo = echo.find("\n" + line);
    ASSERT_NE(in_echo, std::string::npos) << echo;
    EXPECT_GT(in_echo, echo.find("* TABLE B *"));
    EXPECT_LT(in_echo, echo.find("* TABLE C *"));
  }
}

// Example 2 (SI) with its sand ending at 12 m, above the tips of its 18 m piles: the run
// ends with the status of a depth beyond the side-friction curve, and the log gives the
// depths in metres, one blank between a depth and its unit: a depth below 12 m beyond the
// curve, and pile 1's tip at 18 m below the deepest layer's bottom at 12 m.
TEST_F(PlanarRun, DepthsBeyondTheSoilAreGivenInMetres) {
  std::string text = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "rows3_si.inp");
  const std::string layer = "\n6.0 30.0\n";
  ASSERT_NE(text.find(layer), std::string::npos);
  text.replace(text.find(layer), layer.size(), "\n6.0 12.0\n");
  put("in.dat", text);
  EXPECT_EQ(run(2), kStatusBeyondSideFriction);
  const std::string log = file("out.log");
  const std::string value = "\n     THE VALUE OF X = ";
  const std::size_t at = log.find(value);
  ASSERT_NE(at, std::string::npos) << log;
  const std::string rest = log.substr(at + value.size(), log.find('\n', at + 1) - at - value.size());
  EXPECT_GT(std::stod(rest), 12.0) << rest;
  EXPECT_EQ(rest.substr(rest.find(' ')), " M IS BEYOND THE EXTENT OF") << rest;
  EXPECT_NE(log.find("\n     PILE 1 (ROW 1 OF THE PILE ROWS): ITS TIP AT X = 0.180E+02 M LIES BELOW THE BOTTOM OF THE "
                     "DEEPEST SOIL LAYER, X = 0.120E+02 M\n"),
            std::string::npos)
      << log;
}

// The host program runs the same input to the completed status.
TEST_F(PlanarRun, HostProgramRunsToTheCompletedStatus) {
  const fs::path trelk = fs::path(TRELK_BINARY_DIR) / "trelk";
  if (!fs::exists(trelk)) GTEST_SKIP() << "the host program is not built";
  put("rows2.inp", kPlanar);
  const std::string cmd = "cd '" + dir_.string() + "' && '" + trelk.string() + "' rows2.inp > stdout.txt 2> stderr.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0) << file("stdout.txt");
  EXPECT_NE(file("stdout.txt").find("ANALYSIS COMPLETED"), std::string::npos);
  EXPECT_NE(file("rows2/rows2.res").find("* TABLE L *   COMPUTATION ON PILE CAP"), std::string::npos);
}

}  // namespace
