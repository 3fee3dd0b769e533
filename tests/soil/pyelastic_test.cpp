// Elastic subgrade (code 12): the linear curve with and without its plateau, the ladder,
// a subgrade without stiffness, the frame's handling (pile width always, no cap pass, no
// equivalent depth, no layer sum) and the report.
#include "soil/pyelastic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "py_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::soil {
namespace pyelastic_test {

using pytest::PyFixture;

TEST(ElasticCurve, PlateauByHand) {
  // k = 100 pci, b = 24 in, st = 50 psi: Ki = 2400, pmax = 1200, ye = 0.5
  const ElasticCurve cv = elastic_curve(24.0, 50.0, 100.0);
  EXPECT_EQ(cv.Ki, 2400.0);
  EXPECT_EQ(cv.pmax, 1200.0);
  EXPECT_EQ(cv.ye, 0.5);
  EXPECT_EQ(cv.p(0.0), 0.0);
  EXPECT_EQ(cv.p(0.25), 600.0);
  EXPECT_EQ(cv.p(0.5), 1200.0);  // at ye: the plateau
  EXPECT_EQ(cv.p(std::nextafter(0.5, 0.0)), 2400.0 * std::nextafter(0.5, 0.0));
  EXPECT_EQ(cv.p(10.0), 1200.0);
  // ladder in steps of ye / 10, ending at 1.6 ye
  for (int i = 1; i <= 17; ++i) EXPECT_DOUBLE_EQ(cv.ladder(i), (i - 1) * 0.05) << i;
  EXPECT_DOUBLE_EQ(cv.ladder(17), 0.8);
}

TEST(ElasticCurve, NoStressLimitIsAStraightLine) {
  for (double st : {0.0, -3.0}) {
    const ElasticCurve cv = elastic_curve(24.0, st, 100.0);
    for (double y : {0.0, 0.1, 1.0, 100.0}) EXPECT_EQ(cv.p(y), 2400.0 * y);
    // steps of b / 320 with 1/320 as its single-precision value
    EXPECT_EQ(cv.ladder(2), 0.07500000111758709);
    EXPECT_EQ(cv.ladder(17), 16 * 0.07500000111758709);
  }
}

TEST(ElasticCurve, StressLimitWithoutStiffnessGivesNoResistance) {
  // k = 0 with st > 0: no finite yield deflection; p = 0 and the ladder of b / 320
  const ElasticCurve cv = elastic_curve(24.0, 50.0, 0.0);
  for (double y : {0.0, 0.1, 1.0, 100.0}) EXPECT_EQ(cv.p(y), 0.0);
  for (int i = 1; i <= 17; ++i) {
    EXPECT_TRUE(std::isfinite(cv.ladder(i)));
    EXPECT_EQ(cv.ladder(i), (i - 1) * 0.07500000111758709);
  }
}

class ElasticFrame : public PyFixture {};

TEST_F(ElasticFrame, NodeOutputs) {
  pile(10, 12.0);
  soil({{0.0, 480.0, 12, 50.0, 0.04, 0.0, 0.0, 100.0}});
  DEFL[4] = 0.25;
  DEFL[5] = -2.0;
  DEFL[6] = 1e-15;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ESEC[4], 2400.0);
  EXPECT_EQ(PREAC[4], -600.0);
  EXPECT_EQ(ESEC[5], 600.0);  // 1200 / 2 on the plateau
  EXPECT_EQ(PREAC[5], 1200.0);
  EXPECT_EQ(ESEC[6], 2400.0);  // below 1e-14: Ki
  EXPECT_EQ(ctx.run.arrays.LAYEQD1(1, 1), 0.0);
}

TEST_F(ElasticFrame, PileWidthAlwaysAndNoCapPass) {
  // head 36 in below the ground line under an embedded cap 120 in wide
  pile(20, 12.0, 24.0, 36.0, -36.0);
  soil({{0.0, 480.0, 12, 50.0, 0.04, 0.0, 0.0, 100.0}});
  auto& A = ctx.run.arrays;
  ASSERT_EQ(A.LAYNODE2(1, 1), 1);
  ctx.run.anlctl.ctl(3) = 1;
  ctx.tables.capanl.capwid = 120.0;
  edit_input(ctx).caprec.capthkx = 36.0;
  A.PILEGRDX1(1) = -7.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.25;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(A.PILEGRDX1(1), -7.0);  // no cap resistance stored
  EXPECT_EQ(ESEC[1], 2400.0);        // the pile width at node 1 (the cap width gives 12000)
  // the embedded-cap member takes the pile width as well
  ctx.state.capmemstate.member = 1;
  ESEC[5] = 0.0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ESEC[5], 2400.0);
  EXPECT_EQ(A.PILEGRDX1(1), -7.0);
}

TEST_F(ElasticFrame, LowerLayerHasNoEquivalentDepthAndNoLayerSum) {
  pile(20, 12.0);
  soil({{0.0, 60.0, 1, 20.0, 0.04, 0.01}, {60.0, 480.0, 12, 0.0, 0.04, 0.0, 0.0, 100.0}});
  ctx.run.anlctl.ctl(16) = 1;
  auto& A = ctx.run.arrays;
  A.LAYEQD1(1, 2) = 5.0;
  for (int j = 1; j <= 21; ++j) DEFL[j] = 0.25;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(A.LAYEQD2(1, 2), 0.0);
  EXPECT_EQ(A.LAYEQD1(1, 2), 0.0);
  for (int j = 7; j <= 21; ++j) EXPECT_EQ(ESEC[j], 2400.0) << j;
}

TEST_F(ElasticFrame, StatusOfTheUnitWeightLookupEndsTheLayer) {
  pile(10, 12.0);
  soil({{0.0, 480.0, 12, 50.0, 0.04, 0.0, 0.0, 100.0}});
  ctx.tables.soilcurves.SCWDEPTH(2) = 30.0;  // the unit-weight curve ends at 30 in
  for (int j = 1; j <= 11; ++j) {
    DEFL[j] = 0.25;
    ESEC[j] = 99.0;
  }
  int status = 0;
  run(status);
  EXPECT_EQ(status, 22);
  EXPECT_EQ(ESEC[3], 2400.0);  // 24 in: built
  EXPECT_EQ(ESEC[4], 99.0);    // 36 in: beyond, kept
}

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Only the lines closed by a line end: a report line left open does not count.
std::vector<std::string> lines_of(const std::string& t) { return trelk::testutil::ended_lines(t); }

class ElasticReport : public PyFixture {
 protected:
  void request(double st, double k) {
    pile(20, 12.0);
    soil({{0.0, 480.0, 12, st, 0.04, 0.0, 0.0, k}});
    auto& A = ctx.run.arrays;
    A.NODEDEPTH(1, 1) = A.NODEXP(1, 1) = 36.0;
    A.NODEDEPTH(1, 2) = A.NODEXP(1, 2) = 48.0;
    A.LAYNODE2(1, 1) = A.LAYNODE1(1, 1) = 1;
    ctx.state.pyreport.curveout = 1;
    ctx.state.pyreport.pyprint = 1;
    ctx.state.pyreport.npts = 0;
  }
};

TEST_F(ElasticReport, HeaderRowsAndPlotRecords) {
  request(50.0, 100.0);
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const auto lines = lines_of(contents(pytest::kEcho));
  ASSERT_EQ(lines.size(), 7u + 17u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "          DEPTH BELOW GS     DIAM        ST           ES");
  EXPECT_EQ(lines[2], "                FT            IN      LBS/IN**2     LBS/IN**3");
  EXPECT_EQ(lines[3], "                3.00         24.000   0.50E+02      0.10E+03");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], spaces(38) + "Y" + spaces(19) + "P");
  EXPECT_EQ(lines[6], spaces(38) + "IN" + spaces(15) + "LBS/IN");
  EXPECT_EQ(lines[7], spaces(21) + "             0.00000             0.00000 ");
  EXPECT_EQ(lines[8], spaces(21) + "           0.0500000             120.000 ");
  EXPECT_EQ(lines[23], spaces(21) + "             0.80000             1200.00 ");
  for (const auto& l : lines) EXPECT_EQ(l.find("WARNING"), std::string::npos);
  // PLOTFILE: the coordinate, then 1P,1X,2(G15.8,2X) per point
  const auto plot = lines_of(contents(pytest::kPlot));
  ASSERT_EQ(plot.size(), 18u);
  EXPECT_DOUBLE_EQ(std::stod(plot[0]), 36.0);
  EXPECT_EQ(plot[1], "   0.0000000        0.0000000    ");
  EXPECT_EQ(plot[17], "  0.80000000        1200.0000    ");
}

TEST_F(ElasticReport, UnlimitedSubgradeLadderAndCurveKind) {
  request(0.0, 100.0);
  ctx.state.curvepoint.flag = 1;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ctx.state.curvepoint.ptkind, 6);
  EXPECT_EQ(ctx.state.curvepoint.ptdefl(2), 0.07500000111758709);
  EXPECT_EQ(ctx.state.curvepoint.ptres(17), 2400.0 * 16 * 0.07500000111758709);
}

}  // namespace pyelastic_test
}  // namespace trelk::soil
