// The end of the load-case run: the printed p-y curves and the curve file, driven through
// LOADRUN on a model built in the context, and a whole run through RUNANALYSIS whose input
// asks for both.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "drivers/loadrun.hpp"
#include "run/driver.hpp"
#include "run/files.hpp"
#include "run/run_fixture.hpp"
#include "soil/curve_reader.hpp"
#include "soil/py_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using curvetest::CurveReader;

namespace {

constexpr int kCurve = model::fch::CURVEDATA;

class LoadRunEnd : public pytest::PyFixture {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    ASSERT_EQ(ctx.run.units.open(kCurve, file(kCurve), io::Access::Write), 0);
    // The run opens the equivalent-stiffness matrix file by its name.
    ctx.run.filenames.records(model::frec::EQMATRIXFILE) = file(model::fch::EQMATRIXFILE);
    ctx.run.numconst.pi = 3.141592653589793;
    ctx.run.anlctl.model = 2;
    edit_input(ctx).curvefile.sw = 1;
    edit_input(ctx).curvefile.ncf = 2;
    edit_input(ctx).curvefile.npts = 19;
  }
  // Two vertical piles of type 1 in soft clay, heads at the ground line.
  void two_piles() {
    pile(10, 60.0);
    soil({{0.0, 1200.0, 1}});
    auto& A = ctx.run.arrays;
    A.PILEPROP(2) = 1;
    A.PILEX(2) = 0.0;
    A.PFACTP1(2) = A.PFACTY1(2) = 1.0;
    for (int j = 1; j <= 11; ++j) A.NODEDEPTH(2, j) = A.NODEXP(2, j) = (j - 1) * 60.0;
    ctx.run.numconst.npiles = 2;
    for (int k = 1; k <= 2; ++k) {
      ctx.tables.soilcurves.SCFMAX(k) = 2.0;
      ctx.tables.soilcurves.SCQMAX(k) = 50.0;
    }
    ctx.tables.psecttables->SECAREA.top(1, 1) = ctx.tables.psecttables->SECAREA.bot(1, 1) = 100.0;
    ctx.tables.piletypes.PTKIND(1) = 1;
  }
  void request(int g, double depth) {
    auto& r = edit_input(ctx).pyrequests.req(++edit_input(ctx).pyrequests.nreq);
    r.pile = g;
    r.depth = depth;
  }
};

TEST_F(LoadRunEnd, ReportThenCurveFileInOrder) {
  two_piles();
  request(1, 300.0);
  int req = 1, status = 0;
  analysis::LOADRUN(ctx, req, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.state.pyreport.pyprint, 0);
  EXPECT_EQ(ctx.state.pyreport.curveout, 1);
  EXPECT_EQ(ctx.state.curvepoint.flag, 1);
  EXPECT_EQ(ctx.run.numconst.pi, 3.1415927410125732);

  const std::string echo = contents(pytest::kEcho);
  EXPECT_EQ(echo.rfind("\n\n\n\n\n     * TABLE N *   PRINTED P-Y CURVES\n"
                       "\n\n     * GENERATED P-Y CURVES *\n\n     NUMBER OF CURVES  :    1\n",
                       0),
            0u)
      << echo;
  EXPECT_NE(echo.find("P-Y CURVE COMPUTED USING SOFT CLAY CRITERIA"), std::string::npos);

  CurveReader r(contents(kCurve), false);
  EXPECT_EQ(r.line(0), "         2         2         1");
  r.next("iii");
  for (int i = 1; i <= 2; ++i) {
    const auto g = curvetest::read_geometry(r, false);
    EXPECT_EQ(g.pile, i);
    const auto lat = curvetest::read_springs(r, true);
    const auto ax = curvetest::read_springs(r, false);
    EXPECT_EQ(lat.kind, 1);
    EXPECT_EQ(ax.kind, 2);
    EXPECT_EQ(ax.pile, i);
    for (const auto& nd : lat.node) EXPECT_EQ(nd.npts, 33);
  }
  EXPECT_TRUE(r.done());
  // The axial springs of pile 1 leave the single-precision pi in the PI word, which the
  // geometry of pile 2 then reads.
  EXPECT_EQ(r.line(4), "            6.12323400E-17   1.0000000    ");
  std::size_t second = 0;
  for (std::size_t k = 1; k < r.count(); ++k)
    if (r.line(k) == "         2         2         0") second = k;
  ASSERT_GT(second, 0u);
  EXPECT_EQ(r.line(second + 3), "           -4.37113900E-08   1.0000000    ");
}

TEST_F(LoadRunEnd, SpatialModelAddsTorsionalSpringsAndAFailureDoesNotStopTheFile) {
  two_piles();
  ctx.run.anlctl.model = 3;
  // The request falls in a silt layer without friction: its builder fails (29).
  soil({{0.0, 200.0, 7}, {200.0, 1200.0, 1}});
  ctx.tables.soilcurves.SCPHI(1) = ctx.tables.soilcurves.SCPHI(2) = 0.0;
  for (int k = 1; k <= 4; ++k) ctx.tables.soilcurves.SCFMAX(k) = 2.0;
  request(2, 100.0);
  int req = 1, status = 0;
  analysis::LOADRUN(ctx, req, status);
  EXPECT_EQ(status, 29);
  CurveReader r(contents(kCurve), false);
  EXPECT_EQ(r.next("iii")[1], 3.0);
  for (int i = 1; i <= 2; ++i) {
    curvetest::read_geometry(r, true);
    EXPECT_EQ(curvetest::read_springs(r, true).kind, 1);
    const auto ax = curvetest::read_springs(r, false);
    const auto tq = curvetest::read_springs(r, false);
    EXPECT_EQ(ax.kind, 2);
    EXPECT_EQ(tq.kind, 3);
    for (const auto& nd : tq.node) EXPECT_EQ(nd.pts.size(), 19u);
  }
  EXPECT_TRUE(r.done());
}

TEST_F(LoadRunEnd, NothingAskedNothingWritten) {
  two_piles();
  edit_input(ctx).curvefile.sw = 0;
  int req = 0, status = 0;
  analysis::LOADRUN(ctx, req, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(pytest::kEcho), "");
  EXPECT_EQ(contents(pytest::kPlot), "");
  EXPECT_EQ(contents(kCurve), "");
}

// ---------------------------------------------------------------------------------------
// A whole run whose one case is not analysed, so that it reaches the end of the run
// whatever the cap analysis does: the report's heading and blocks, and the layout of the
// curve file in both forms.

class PyReportRun : public testing_run::RunFolder {};

TEST_F(PyReportRun, RunWritesReportAndCurveFile) {
  const std::string input =
      testing_run::read_file(testing_run::fs::path(TRELK_SOURCE_DIR) / "tests" / "run" / "fixtures" / "pyreport_group4.dat");
  std::vector<std::vector<double>> items[2];
  for (int form = 0; form <= 1; ++form) {
    std::string text = input;
    // The case is flagged not to be analysed: the run goes straight to its end.
    const std::string rec5 = "2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
    const auto at5 = text.find(rec5);
    ASSERT_NE(at5, std::string::npos);
    text.replace(at5, rec5.size(), "2 5 1.0 0 0.0 0.0 0 1 0 0 0\n");
    if (form == 1) {
      const std::string f = "0 1 0 0 1 0\n";
      const auto at = text.find("0 1 0 0 1 0\n");
      ASSERT_NE(at, std::string::npos);
      text.replace(at, f.size(), "0 1 0 0 1 1\n");
    }
    put_names();
    put("in.dat", text);
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    EXPECT_EQ(status, 0) << file("out.log");

    const std::string echo = file("out.ech");
    const auto at = echo.find("\n\n\n\n\n     * TABLE N *   PRINTED P-Y CURVES\n\n\n     * GENERATED P-Y CURVES *\n\n"
                              "     NUMBER OF CURVES  :    2\n");
    ASSERT_NE(at, std::string::npos) << echo;
    EXPECT_NE(echo.find("         CURVE NUMBER              =    1\n", at), std::string::npos);
    EXPECT_NE(echo.find("         CURVE NUMBER              =    2\n", at), std::string::npos);
    const std::string plot = file("out.plt");
    EXPECT_NE(plot.find("     * GENERATED P-Y CURVES *\n         2\n    1    1"), std::string::npos) << plot;
    EXPECT_NE(plot.find("\n    2    3"), std::string::npos) << plot;

    // The curve file: header (4 piles, spatial, US customary), then per pile its
    // geometry, lateral, axial and torsional blocks.
    CurveReader r(file("out.crv"), form == 1);
    const auto h = r.next("iii");
    EXPECT_EQ(h[0], 4.0);
    EXPECT_EQ(h[1], 3.0);
    EXPECT_EQ(h[2], 1.0);
    items[form].push_back(h);
    for (int i = 1; i <= 4; ++i) {
      const auto g = curvetest::read_geometry(r, true);
      EXPECT_EQ(g.pile, i);
      EXPECT_EQ(g.ncf, 2);
      items[form].push_back(g.values[0]);
      const auto lat = curvetest::read_springs(r, true);
      const auto ax = curvetest::read_springs(r, false);
      const auto tq = curvetest::read_springs(r, false);
      EXPECT_EQ(lat.nodes, 3);
      EXPECT_EQ(ax.kind, 2);
      EXPECT_EQ(tq.kind, 3);
      for (const auto& nd : lat.node) {
        if (nd.insoil == 1) {
          EXPECT_EQ(nd.npts, 9);  // the 5-deflection list
        }
      }
    }
    EXPECT_TRUE(r.done());
  }
  EXPECT_EQ(items[0], items[1]);
}

}  // namespace

namespace {

// The example with one combination of its case; shear is its combination's SHEAR RF.
std::string example_with_combination(const std::string& shear) {
  std::string text =
      testing_run::read_file(testing_run::fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
  const std::string none = "SECTION 4: LOAD COMBINATIONS\n0 0 0 1 0\n";
  const auto at = text.find(none);
  if (at == std::string::npos) return "";
  text.replace(at, none.size(),
               "SECTION 4: LOAD COMBINATIONS\n1 0 0 1 0\n0 0 0 1 0 100 100\n0.0001 0.00001 0.25 0.01\n"
               "CASE 1 AT ITS FULL VALUE\n1.0 " +
                   shear + " 1\n2 5 0 0.0 0.0 0 0 0\n0\n1 1 23*0\n1\n1 1.0\n");
  return text;
}

class ReductionFactorRun : public testing_run::RunFolder {
 protected:
  int run_with(const std::string& shear) {
    const std::string text = example_with_combination(shear);
    EXPECT_FALSE(text.empty());
    put_names();
    put("in.dat", text);
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    return status;
  }
};

// A combination to be analysed with a SHEAR RF of 0 would divide the shear capacity
// ratios by 0: the input is refused before the first case runs.
TEST_F(ReductionFactorRun, ZeroShearFactorIsRefusedBeforeTheFirstCase) {
  EXPECT_EQ(run_with("0.0"), kStatusInputError);
  const std::string rt = file("out.log");
  EXPECT_NE(rt.find("     LOAD COMBINATION 1: SHEAR RF = 0 IS NOT ABOVE 0\n"), std::string::npos) << rt;
  EXPECT_EQ(file("out.res").find("LOAD CASE"), std::string::npos);
  EXPECT_EQ(file("out.prg"), " - ANALYSIS STARTED\n\n");
}

// The same input with a factor above 0 reaches the load cases.
TEST_F(ReductionFactorRun, PositiveShearFactorReachesTheCases) {
  EXPECT_EQ(run_with("0.5"), 0) << file("out.log");
  EXPECT_NE(file("out.res").find("     LOAD CASE :     1\n"), std::string::npos);
}

}  // namespace

namespace {

// The example's case with the pushover switch on and the given pushover record (count,
// factors, keep flags): a whole run through the driver with the spatial cap analysis.
class PushoverRun : public testing_run::RunFolder {
 protected:
  int run_with(const std::string& record, int procs = 0) {
    std::string text =
        testing_run::read_file(testing_run::fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
    const std::string rec5 = "2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
    const std::string tail = "0.0 0.0 0.0\n0\n0\n0\n0\nSECTION 4";
    const auto at5 = text.find(rec5);
    const auto at12 = text.find(tail);
    EXPECT_NE(at5, std::string::npos);
    EXPECT_NE(at12, std::string::npos);
    if (at5 == std::string::npos || at12 == std::string::npos) return -1;
    text.replace(at12, tail.size(), "0.0 0.0 0.0\n0\n0\n" + record + "0\nSECTION 4");
    text.replace(at5, rec5.size(), "2 5 1.0 0 0.0 0.0 0 0 0 1 0\n");
    put_names();
    put("in.dat", text);
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    if (procs > 0) ctx->seams.procs = [procs] { return procs; };
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    return status;
  }

  std::vector<std::string> status_lines(const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(file("out.sta"));
    for (std::string l; std::getline(in, l);)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

// Three factors: four points, the pushover runs first, the total load last.
TEST_F(PushoverRun, ThreeFactorsRunFourPoints) {
  ASSERT_EQ(run_with("3\n0.25\n0.5\n0.75\n0 0 0 0 0 0 0 0\n"), 0) << file("out.log");
  EXPECT_EQ(status_lines("      "),
            (std::vector<std::string>{"      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    1/   3 FACTOR :      0.25000",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    2/   3 FACTOR :      0.50000",
                                      "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    3/   3 FACTOR :      0.75000",
                                      "      ANALYSIS DUE TO TOTAL LOAD"}));
  EXPECT_EQ(status_lines("    1 ANALYSIS COMPLETED").size(), 4u);
  const std::string rt = file("out.log");
  EXPECT_LT(rt.find("POINT :    3/   3"), rt.find("\n     ANALYSIS DUE TO TOTAL LOAD\n")) << rt;
  for (const std::string name : {"out.res", "out.sum"}) {
    const std::string r = file(name);
    EXPECT_NE(r.find("* INCREMENTAL/PUSHOVER ANALYSIS *"), std::string::npos) << name;
    EXPECT_NE(r.find("\n       N:    3  FACTOR :    0.7500\n"), std::string::npos) << name;
    EXPECT_LT(r.find("   N:    3"), r.find("* ANALYSIS DUE TO TOTAL LOAD *")) << name;
    EXPECT_LT(r.find("* ANALYSIS DUE TO TOTAL LOAD *"), r.find("* TABLE L *")) << name;
  }
}

// The report files of a pushover case are the same on one thread and on eight.
TEST_F(PushoverRun, FilesDoNotDependOnTheThreadCount) {
  const std::string record = "2\n0.5\n1.5\n0 1 0 0 0 0 0 0\n";
  std::map<std::string, std::string> seen[2];
  const int procs[2] = {1, 8};
  for (int r = 0; r < 2; ++r) {
    ASSERT_EQ(run_with(record, procs[r]), 0) << file("out.log");
    // The heading's date line reads the wall clock.
    for (const char* name : {"out.res", "out.sum", "out.tab", "out.sta"}) {
      std::string text = file(name);
      for (auto at = text.find("Date:  "); at != std::string::npos; at = text.find("Date:  ", at + 1))
        text.erase(at, text.find('\n', at) - at);
      seen[r][name] = text;
    }
  }
  for (const auto& [name, text] : seen[0]) EXPECT_EQ(text, seen[1][name]) << name;
}

// No factors: the ten default factors that the echo wrote back.
TEST_F(PushoverRun, NoFactorsRunTheTenDefaults) {
  ASSERT_EQ(run_with("0\n"), 0) << file("out.log");
  const auto lines = status_lines("      INCREMENTAL/PUSHOVER ANALYSIS");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :    1/  10 FACTOR :      0.10000");
  EXPECT_EQ(lines[9], "      INCREMENTAL/PUSHOVER ANALYSIS, POINT :   10/  10 FACTOR :      1.00000");
  EXPECT_EQ(status_lines("    1 ANALYSIS COMPLETED").size(), 11u);
}

}  // namespace
