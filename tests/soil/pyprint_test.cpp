// The printed p-y curve report: outcome codes, the notes and headers byte for byte, the
// node placement it leaves behind, and a failing builder that does not stop the report.
#include "soil/pyprint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "py_fixture.hpp"
#include "soil/soilprops.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using pytest::kEcho;
using pytest::kPlot;

namespace {

using trelk::testutil::lines_of;

const std::string kEchoHead1 = "\n\n     * GENERATED P-Y CURVES *\n\n     NUMBER OF CURVES  :    ";

class PyPrint : public pytest::PyFixture {
 protected:
  // Pile g of pile type 1 (set by pile()), with its own head and ground line.
  void add_pile(int g, double headx, double ground, double h = 60.0) {
    // All pile properties are written through this reference into the run arrays, which PYPRINT
    // and pyprint_outcomes read back.
    auto& A = ctx.run.arrays;
    A.PILEPROP(g) = 1;
    A.PILEHEADX(g) = headx;
    A.PILEGROUND(g) = ground;
    A.PFACTP1(g) = 1.0;
    A.PFACTY1(g) = 1.0;
    for (int j = 1; j <= n_ + 1; ++j) {
      // Node j sits (j - 1) * h below the head, so with the default h = 60 and headx = 0, node 3
      // is at 120. Both depth arrays start out equal.
      A.NODEDEPTH(g, j) = headx + (j - 1) * h;
      A.NODEXP(g, j) = headx + (j - 1) * h;
    }
  }
  // Each call appends one print request. An empty defl leaves npts at 0.
  void request(int g, double depth, std::vector<double> defl = {}) {
    auto& rq = edit_input(ctx).pyrequests;
    // nreq is incremented before it indexes, so requests are numbered from 1 in call order.
    // Resetting nreq to 0 reuses slot 1.
    auto& r = rq.req(++rq.nreq);
    r.pile = g;
    r.depth = depth;
    r.npts = static_cast<int>(defl.size());
    for (std::size_t k = 0; k < defl.size(); ++k) r.defl(static_cast<int>(k) + 1) = defl[k];
  }
  // PYPRINT reports through status rather than throwing. These tests expect 0, or 29 when a curve
  // builder fails.
  void print(int& status) { soil::PYPRINT(ctx, status); }
};

// ---------------------------------------------------------------------------------------

TEST_F(PyPrint, OutcomeCodes) {
  // Each case sets the cap option (ctl(3)), the pile head, the ground line and the requested depth
  // H. The case names say what each expected outcome code stands for.
  struct Case {
    const char* what;
    int capopt;
    double headx, ground, H;
    int expected;
  };
  // Pile length 600, cap thickness 36.
  const Case cases[] = {
      {"exactly at the ground line", 0, 0.0, 120.0, 120.0, 3},
      {"within 1e-6 below the ground line", 0, 0.0, 120.0, 120.0 + 9e-7, 3},
      {"just below the ground line", 0, 0.0, 120.0, 120.0 + 2e-6, 0},
      {"at the head of a pile below the ground, no cap", 0, 0.0, -24.0, 0.0, 6},
      {"above head and ground, no cap: 6 replaces 3", 0, 0.0, 120.0, -10.0, 6},
      {"below the tip", 0, 0.0, 0.0, 600.5, 4},
      {"exactly at the tip", 0, 0.0, 0.0, 600.0, 0},
      {"above the cap top", 1, 0.0, -60.0, -36.5, 5},
      {"exactly at the cap top: still above it", 1, 0.0, -60.0, -36.0, 5},
      {"just below the cap top: cap level", 1, 0.0, -60.0, -35.5, 1},
      {"at the head with an embedded cap below the ground: cap level", 2, 0.0, -60.0, 0.0, 1},
      {"cap top above the ground line: 5 replaces 3", 1, 0.0, 0.0, -40.0, 5},
  };
  // Ten elements of 60 give the 600 tip used by the "below the tip" cases. The cap thickness of 36
  // puts the cap top at -36 when the head is at 0.
  pile(10, 60.0);
  edit_input(ctx).caprec.capthkx = 36.0;
  for (const Case& c : cases) {
    // Clearing nreq makes every case write request 1, so outcome(1) always belongs to the current
    // case.
    edit_input(ctx).pyrequests.nreq = 0;
    ctx.run.anlctl.ctl(3) = c.capopt;
    // Pile 1 is rebuilt for every case, overwriting the head and ground line left by the previous
    // one.
    add_pile(1, c.headx, c.ground);
    request(1, c.H);
    soil::pyprint_outcomes(ctx);
    // The ground-line cases pin a tolerance of 1e-6. At 120 + 9e-7 the outcome is still 3, but at
    // 120 + 2e-6 the curve is generated (0).
    EXPECT_EQ(ctx.state.pyreport.outcome(1), c.expected) << c.what;
  }
}

TEST_F(PyPrint, CapLevelRequestsByEmbeddedCapOption) {
  pile(10, 60.0);
  edit_input(ctx).caprec.capthkx = 36.0;
  add_pile(1, 0.0, -60.0);
  add_pile(2, 0.0, -60.0);
  request(1, -12.0);
  request(2, 300.0);  // an ordinary depth between them keeps 0
  request(2, 0.0);
  request(1, -30.0);
  ctx.run.anlctl.ctl(3) = 1;
  soil::pyprint_outcomes(ctx);
  EXPECT_EQ(ctx.state.pyreport.outcome(1), 1);
  EXPECT_EQ(ctx.state.pyreport.outcome(2), 0);
  EXPECT_EQ(ctx.state.pyreport.outcome(3), 2);
  EXPECT_EQ(ctx.state.pyreport.outcome(4), 2);
  // Outcomes are recomputed over the same four requests, so outcome(2) is not rechecked and keeps
  // its 0 from the first pass.
  for (int opt : {2, 3}) {
    ctx.run.anlctl.ctl(3) = opt;
    soil::pyprint_outcomes(ctx);
    EXPECT_EQ(ctx.state.pyreport.outcome(1), 1) << opt;
    EXPECT_EQ(ctx.state.pyreport.outcome(3), 1) << opt;
    EXPECT_EQ(ctx.state.pyreport.outcome(4), 1) << opt;
  }
}

TEST_F(PyPrint, NoRequestsWritesBothHeadings) {
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(kEcho), kEchoHead1 + "0\n");
  EXPECT_EQ(contents(kPlot), "     * GENERATED P-Y CURVES *\n         0\n");
  // curveout becomes 1 even though no curve was requested.
  EXPECT_EQ(ctx.state.pyreport.curveout, 1);
}

TEST_F(PyPrint, NoteAboveGroundByteForByte) {
  pile(10, 60.0);
  soil({{0.0, 1200.0, 1}});
  add_pile(2, 0.0, 120.0);
  request(2, 60.0);
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  // Depths print in feet: 60 in is 5.00 FT and the 120 in ground line is 10.00 FT.
  EXPECT_EQ(contents(kEcho), kEchoHead1 +
                                 "1\n"
                                 "\n"
                                 "\n"
                                 "         CURVE NUMBER              =    1\n"
                                 "\n"
                                 "         PILE GROUP NUMBER         =    2\n"
                                 "\n"
                                 "         CURVE NOT GENERATED SINCE REQUIRED DEPTH,        5.00 FT,\n"
                                 "         IS ABOVE OR EQUAL TO THE SOIL GROUND FOR REQUIRED PILE,      10.00 FT\n");
  // Each plot record holds the curve number, the pile group and the point count. A note writes 0
  // points.
  EXPECT_EQ(contents(kPlot), "     * GENERATED P-Y CURVES *\n         1\n    1    2    0\n");
}

TEST_F(PyPrint, NotesOfTheProfileAndUserCurves) {
  pile(25, 60.0);  // length 1500
  soil({{120.0, 600.0, 1}, {600.0, 800.0, 5}, {800.0, 1080.0, 1}});
  add_pile(1, 0.0, 0.0);
  add_pile(4, 0.0, 0.0);
  // Pile 4 is flagged as having user set 1, which the second note quotes as "(  1)".
  ctx.run.arrays.PILEPYSET(4) = 1;
  ctx.run.anlctl.ctl(5) = 1;
  request(1, 60.0);    // between the ground line and the soil top: T
  request(4, 300.0);   // user set: U
  request(1, 1200.0);  // below the last layer, above the tip: B
  request(1, 700.0);   // in the user layer: L
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  const std::string prefix2 =
      "\n\n         CURVE NUMBER              =    2\n\n         PILE GROUP NUMBER         =    4\n\n";
  const std::string echo = contents(kEcho);
  EXPECT_NE(echo.find("         CURVE NOT GENERATED SINCE REQUIRED DEPTH,        5.00 FT,\n"
                      "         IS ABOVE OR EQUAL TO THE DEFINED SOIL TOP,      10.00 FT\n"),
            std::string::npos)
      << echo;
  EXPECT_NE(echo.find(prefix2 +
                      "         CURVE NOT GENERATED SINCE A USER DEFINED P-Y CURVE\n"
                      "         IS SET FOR THIS PILE (  1)\n"),
            std::string::npos)
      << echo;
  // The 1200 in request prints as 100.00 FT. It is tested against the soil bottom of 1080 in
  // (90.00 FT), not against the 1500 in tip.
  EXPECT_NE(echo.find("\n\n         CURVE NUMBER              =    3\n\n         PILE GROUP NUMBER         =    1\n\n"
                      "         CURVE NOT GENERATED SINCE REQUIRED DEPTH,         100.00 FT,\n"
                      "         IS BELOW OR EQUAL TO THE DEFINED SOIL BOTTOM,      90.00 FT\n"),
            std::string::npos)
      << echo;
  // 700 in is 58.33 FT. That depth falls in layer 2, whose code is 5.
  EXPECT_NE(echo.find("         CURVE NOT GENERATED SINCE REQUIRED DEPTH,          58.33 FT,\n"
                      "         IS WITHIN LAYER   2, WHICH IS SET AS USER DEFINED P-Y CURVES\n"),
            std::string::npos)
      << echo;
  // Every request, including each note, gets a plot record, in request order.
  EXPECT_EQ(contents(kPlot),
            "     * GENERATED P-Y CURVES *\n         4\n"
            "    1    1    0\n    2    4    0\n    3    1    0\n    4    1    0\n");
}

TEST_F(PyPrint, CurveHeaderTitleAndPointsInSand) {
  pile(20, 60.0);
  soil({{0.0, 1200.0, 4}});
  for (int k = 1; k <= 2; ++k) {
    // Both points (k = 1, 2) of layer 1 get the same friction angle and k, so the sand curve does
    // not vary through the layer.
    ctx.tables.soilcurves.SCPHI(k) = 0.6;
    ctx.tables.soilcurves.SCKPY(k) = 90.0;
  }
  add_pile(1, 0.0, 0.0);
  add_pile(2, 0.0, 120.0);
  request(2, 60.0);  // a note first
  request(1, 60.0, {0.1, 0.2, 0.5, 1.0, 2.0});
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  const std::string echo = contents(kEcho);
  EXPECT_NE(echo.find("\n\n"
                      "         CURVE NUMBER              =    2\n"
                      "\n"
                      "         PILE GROUP NUMBER         =    1\n"
                      "\n"
                      "         DEPTH BELOW ORIGIN        =      5.00 FT\n"
                      "\n"
                      "         NUMBER OF POINTS ON CURVE =    5\n"
                      "\n"
                      "         P-Y CURVE COMPUTED USING SAND CRITERIA\n"),
            std::string::npos)
      << echo;
  const auto plot = lines_of(contents(kPlot));
  // Headings (2), the note's record, the curve's record, the depth record, 5 points.
  ASSERT_EQ(plot.size(), 10u);
  // The note for pile 2 comes first as curve 1, so the sand curve is curve 2 with its 5 points.
  EXPECT_EQ(plot[2], "    1    2    0");
  EXPECT_EQ(plot[3], "    2    1    5");
  // The depth record holds the request in inches (60), while the echo prints it in feet.
  EXPECT_EQ(std::stod(plot[4]), 60.0);
}

TEST_F(PyPrint, CapLevelCurveUsesTheLadder) {
  // The head is 36 below the origin and the ground line is at 0, so the 30 in request lies in the
  // cap range.
  pile(20, 60.0, 24.0, 36.0, -36.0);  // head 36 below the origin, ground line at 0
  soil({{0.0, 1300.0, 1}});
  ctx.run.anlctl.ctl(3) = 2;
  edit_input(ctx).caprec.capthkx = 36.0;
  ctx.tables.capanl.capwid = 120.0;
  // 30 in prints as 2.50 FT. A cap-level curve gets the 17-point ladder even though no deflections
  // are given.
  request(1, 30.0);
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  const std::string echo = contents(kEcho);
  EXPECT_NE(echo.find("\n\n"
                      "         CURVE NUMBER              =    1\n"
                      "\n"
                      "         AT PILE CAP LEVEL, DEPTH  =      2.50 FT\n"
                      "\n"
                      "         NUMBER OF POINTS ON CURVE =   17\n"
                      "\n"
                      "         P-Y CURVE COMPUTED USING SOFT CLAY CRITERIA\n"),
            std::string::npos)
      << echo;
  const auto plot = lines_of(contents(kPlot));
  // Two headings, one curve record, one depth record and the 17 points.
  ASSERT_EQ(plot.size(), 2u + 1u + 1u + 17u);
  EXPECT_EQ(plot[2], "    1    1   17");
}

TEST_F(PyPrint, NodesStandAtTheLastRequestAndTheLayerIsMarked) {
  pile(20, 60.0);
  soil({{0.0, 240.0, 1}, {240.0, 1200.0, 14}});
  // NODEXP is spaced 75 apart instead of 60, so the moved pair of nodes shows that each array
  // keeps its own spacing.
  for (int j = 1; j <= n_ + 1; ++j) ctx.run.arrays.NODEXP(1, j) = 1.25 * (j - 1) * 60.0;
  request(1, 100.0);
  request(1, 240.0);  // on the boundary: the lower layer is marked, the title is the upper one's
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  const auto& A = ctx.run.arrays;
  // Only nodes 1 and 2 move, to the last request (240). Node 2 follows at 240 + 60 in NODEDEPTH
  // and at 240 + 75 in NODEXP.
  EXPECT_EQ(A.NODEDEPTH(1, 1), 240.0);
  EXPECT_EQ(A.NODEDEPTH(1, 2), 300.0);
  EXPECT_EQ(A.NODEXP(1, 1), 240.0);
  EXPECT_EQ(A.NODEXP(1, 2), 315.0);
  EXPECT_EQ(A.NODEDEPTH(1, 3), 120.0);  // the other nodes stay
  // The request on the 240 boundary marks layer 2 (code 14) through node 1, and clears layer 1.
  EXPECT_EQ(A.LAYNODE2(1, 1), 0);
  EXPECT_EQ(A.LAYNODE2(1, 2), 1);
  EXPECT_EQ(A.LAYNODE1(1, 2), 1);
  const std::string echo = contents(kEcho);
  // The soft clay title first found after curve 2's header is also its last occurrence. Since code
  // 14's title never appears, curve 2 carries the upper layer's title.
  EXPECT_EQ(echo.rfind("P-Y CURVE COMPUTED USING SOFT CLAY CRITERIA"),
            echo.find("P-Y CURVE COMPUTED USING SOFT CLAY CRITERIA", echo.find("CURVE NUMBER              =    2")));
  EXPECT_EQ(echo.find("MOD. SOFT CLAY"), std::string::npos);
}

TEST_F(PyPrint, BelowEveryLayerMarksNothing) {
  pile(30, 60.0);  // tip at 1800
  soil({{0.0, 600.0, 1}, {600.0, 1200.0, 1}});
  // Preset marks that must survive, because a request below the last layer (1500 > 1200, tip 1800)
  // marks no layer.
  ctx.run.arrays.LAYNODE2(1, 1) = 7;
  ctx.run.arrays.LAYNODE1(1, 1) = 9;
  request(1, 1500.0);
  int status = 0;
  print(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.run.arrays.LAYNODE2(1, 1), 7);
  EXPECT_EQ(ctx.run.arrays.LAYNODE1(1, 1), 9);
  // The 1200 in layer bottom prints as 100.00 FT.
  EXPECT_NE(contents(kEcho).find("IS BELOW OR EQUAL TO THE DEFINED SOIL BOTTOM,     100.00 FT"), std::string::npos);
}

TEST_F(PyPrint, FailingBuilderDoesNotStopTheReport) {
  pile(20, 60.0);
  // Layer 1 (code 7) spans 0–240, so the 120 request falls in it and the 600 request falls in the
  // soft clay below.
  soil({{0.0, 240.0, 7}, {240.0, 1200.0, 1}});
  // Silt with a zero friction angle: at the only node of the layer the slope test fails.
  ctx.tables.soilcurves.SCPHI(1) = ctx.tables.soilcurves.SCPHI(2) = 0.0;
  add_pile(2, 0.0, 120.0);
  request(1, 120.0);
  request(1, 600.0);
  request(2, 60.0);
  int status = 0;
  print(status);
  // Status 29 comes from the silt curve, yet the later requests are still printed and recorded.
  EXPECT_EQ(status, 29);
  const std::string echo = contents(kEcho);
  EXPECT_NE(echo.find("P-Y CURVE COMPUTED USING SILT CRITERIA"), std::string::npos);
  // The 600 in request prints as 50.00 FT and gets 17 points in soft clay.
  EXPECT_NE(echo.find("         CURVE NUMBER              =    2\n\n         PILE GROUP NUMBER         =    1\n\n"
                      "         DEPTH BELOW ORIGIN        =     50.00 FT\n\n"
                      "         NUMBER OF POINTS ON CURVE =   17\n\n"
                      "         P-Y CURVE COMPUTED USING SOFT CLAY CRITERIA\n"),
            std::string::npos)
      << echo;
  EXPECT_NE(echo.find("IS ABOVE OR EQUAL TO THE SOIL GROUND FOR REQUIRED PILE,      10.00 FT"), std::string::npos);
  // The failed silt curve still writes a plot record with 17 points.
  EXPECT_EQ(contents(kPlot), "     * GENERATED P-Y CURVES *\n         3\n"
                             "    1    1   17\n    2    1   17\n    3    2    0\n");
}

TEST(PyPrintTitles, EveryCodeWithATitle) {
  EXPECT_STREQ(soil::pycurve_title(10), "STIFF CLAY W/O FREE WATER, WITH INITIAL K VALUE");
  EXPECT_STREQ(soil::pycurve_title(14), "MOD. SOFT CLAY WITH INITIAL K VALUE CRITERIA");
  // Codes with no title return an empty string.
  for (int code : {0, 5, 15, -1}) EXPECT_STREQ(soil::pycurve_title(code), "") << code;
}

}  // namespace
