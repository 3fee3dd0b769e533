// Results output of the slab (stress tables, extremes, step data) and the final pass
// over the pile points.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fe_fixture.hpp"
#include "slab/elemstiff.hpp"
#include "slab/slabout.hpp"

using namespace trelk;
using namespace trelk::slab;
using trelk::slabtest::FeRun;

namespace {

// Two 1 x 1 8-node elements side by side (nodes 1-8 and 9-16, labels 11 and 12), their
// stress-recovery records written by the element stiffness at zero displacement.
struct OutRun {
  FeRun r;
  model::Array<double, 1> ASDIS, TSDIS, NODEWT;
  model::Array<double, 2> RHS, NODESTR;
  model::Array<double, 3> KS;
  OutRun() {
    r.mesh(16, 2, 8);
    slabtest::rect8(r, 1, 1, 0.0, 0.0, 1.0, 1.0);
    slabtest::rect8(r, 2, 9, 1.0, 0.0, 1.0, 1.0);
    Slabarrays& a = r.sol.a;
    a.MATPROPS(1, 1) = 1000.0;
    a.MATPROPS(2, 1) = 0.25;
    a.MATPROPS(3, 1) = 0.1;
    EXPECT_TRUE(a.ELEMLABEL.allocate(r.alloc, 2) && a.NODELABEL.allocate(r.alloc, 16));
    a.ELEMLABEL(1) = 11;
    a.ELEMLABEL(2) = 12;
    for (int n = 1; n <= 16; ++n) a.NODELABEL(n) = 100 + n;
    const int neq = 6 * 16;
    EXPECT_TRUE(ASDIS.allocate(r.alloc, neq) && TSDIS.allocate(r.alloc, neq) && NODEWT.allocate(r.alloc, 16));
    EXPECT_TRUE(RHS.allocate(r.alloc, 48, 2) && KS.allocate(r.alloc, 48, 48, 2) && NODESTR.allocate(r.alloc, 8, 16));
    for (int i = 1; i <= neq; ++i) ASDIS(i) = TSDIS(i) = 0.0;
    for (int i = 1; i <= 48; ++i) RHS(i, 1) = RHS(i, 2) = 0.0;
    int st = 0;
    EXPECT_TRUE(ELEMSTIFF(r.ctx, r.sol, ASDIS, TSDIS, RHS, KS, nullptr, 0, st));
    EXPECT_EQ(r.ctx.run.units.open(sch::SLABSTEPS, r.dir + "/fort.7", io::Access::Write), 0);
  }
  // Sets degree d of every node to f(x, y).
  template <typename F>
  void field(int d, F f) {
    for (int n = 1; n <= 16; ++n) ASDIS(6 * (n - 1) + d) = f(r.sol.a.NODEXY(1, n), r.sol.a.NODEXY(2, n));
  }
  // The eight resultants of every point line of the listing.
  std::vector<std::array<double, 8>> points() {
    std::vector<std::array<double, 8>> v;
    for (const std::string& line : testutil::lines_of(r.text(sch::SLABLIST))) {
      if (line.size() != 5 + 20 + 8 * 13) continue;
      std::istringstream in(line);
      int g;
      double x, y;
      std::array<double, 8> s{};
      in >> g >> x >> y;
      for (double& c : s) in >> c;
      if (in) v.push_back(s);
    }
    return v;
  }
};

TEST(SlabStress, InPlaneDisplacementGivesNoMomentsOrShears) {
  OutRun o;
  o.field(1, [](double x, double y) { return 0.01 * x + 0.002 * y; });
  o.field(2, [](double x, double y) { return -0.003 * x * y; });
  ASSERT_TRUE(SLABSTRESS(o.r.ctx, o.r.sol, 1, o.ASDIS, o.NODESTR, o.NODEWT));
  const auto pts = o.points();
  ASSERT_EQ(pts.size(), 8u);
  double membrane = 0.0;
  for (const auto& s : pts) {
    for (int c = 3; c < 8; ++c) EXPECT_EQ(s[c], 0.0);
    membrane += std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(s[2]);
  }
  EXPECT_GT(membrane, 0.0);
  // UX = 0.01 x + 0.002 y alone would give sigma_xx = E / (1 - nu^2) 0.01; here with the
  // UY field the sum at the point is checked by the plane-stress law at point 1 of element 1.
  const double E = 1000.0, nu = 0.25, c = E / (1.0 - nu * nu);
  const double g = 1.0 / std::sqrt(3.0);
  const double xg = 0.5 - 0.5 * g, yg = 0.5 - 0.5 * g;  // point 1: s = t = -1/sqrt(3)
  const double exx = 0.01, eyy = -0.003 * xg, gxy = 0.002 - 0.003 * yg;
  EXPECT_NEAR(pts[0][0], c * (exx + nu * eyy), 1e-3 * std::fabs(c * exx));
  EXPECT_NEAR(pts[0][2], c * 0.5 * (1.0 - nu) * gxy, 2e-3);
}

TEST(SlabStress, PureDeflectionGivesNoMembraneStresses) {
  OutRun o;
  o.field(3, [](double x, double y) { return 0.01 * x * x + 0.02 * y; });
  o.field(4, [](double x, double) { return 0.02 * x; });
  o.field(5, [](double, double y) { return -0.01 * y; });
  ASSERT_TRUE(SLABSTRESS(o.r.ctx, o.r.sol, 1, o.ASDIS, o.NODESTR, o.NODEWT));
  const auto pts = o.points();
  ASSERT_EQ(pts.size(), 8u);
  double plate = 0.0;
  for (const auto& s : pts) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s[c], 0.0);
    for (int c = 3; c < 8; ++c) plate += std::fabs(s[c]);
  }
  EXPECT_GT(plate, 0.0);
}

TEST(SlabStress, InPlaneRotationAloneGivesZeroEverywhereAndTheLayoutOfEveryBlock) {
  OutRun o;
  o.field(6, [](double, double) { return 1.0; });
  ASSERT_TRUE(SLABSTRESS(o.r.ctx, o.r.sol, 1, o.ASDIS, o.NODESTR, o.NODEWT));
  const std::vector<std::string> list = testutil::lines_of(o.r.text(sch::SLABLIST));
  const std::string zero8 = "  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00"
                            "  0.00000E+00  0.00000E+00";
  // Written out by hand from the templates.
  const std::vector<std::string> want_head = {
      "", "          STRESSES", "", "",
      " G,P.  X-COORD.  Y-COORD.   SIGMA_XX    SIGMA_YY    SIGMA_XY   X-MOMENT    Y-MOMENT   XY-MOMENT  XZ-S,FORCE"
      "  YZ-S,FORCE",
      "", "     ELEMENT NO.=   11",
      "    1    0.2113    0.2113" + zero8,
      "    2    0.2113    0.7887" + zero8,
      "    3    0.7887    0.2113" + zero8,
      "    4    0.7887    0.7887" + zero8,
      "", "     ELEMENT NO.=   12",
      "    1    1.2113    0.2113" + zero8};
  ASSERT_GE(list.size(), want_head.size());
  for (std::size_t i = 0; i < want_head.size(); ++i) EXPECT_EQ(list[i], want_head[i]) << i;
  // ' ', '    ', 2X, 8 blanks, 2X, 8 blanks, 3X: 28 blanks before SIGMA_XX.
  const std::string heading =
      std::string(28, ' ') + "SIGMA_XX    SIGMA_YY    SIGMA_XY   X-MOMENT    Y-MOMENT   XY-MOMENT  XZ-S,FORCE"
      "  YZ-S,FORCE";
  const std::vector<std::string> want_tail = {
      "", "          MAXIMUM STRESSES", "", heading,
      "          STRESS         " + zero8,
      "          ELEM.              11          11          11          11          11          11          11          11",
      "          IP                  1           1           1           1           1           1           1           1",
      "", "          MINIMUM STRESSES", "", heading,
      "          STRESS         " + zero8,
      "          ELEM.              11          11          11          11          11          11          11          11",
      "          IP                  1           1           1           1           1           1           1           1"};
  ASSERT_GE(list.size(), want_tail.size());
  const std::size_t off = list.size() - want_tail.size();
  for (std::size_t i = 0; i < want_tail.size(); ++i) EXPECT_EQ(list[off + i], want_tail[i]) << i;

  const std::vector<std::string> steps = testutil::lines_of(o.r.text(sch::SLABSTEPS));
  ASSERT_EQ(steps.size(), 4u + 16u);
  EXPECT_EQ(steps[0], "STEP_DATA");
  EXPECT_EQ(steps[1], "14");
  EXPECT_EQ(steps[2], "UX UY UZ ROTX ROTY ROTZ SXX SYY SXY MOM_X MOM_Y MOM_XY SH_XZ SH_YZ");
  EXPECT_EQ(steps[3], "STEP       1");
  std::string z;
  for (int i = 0; i < 5; ++i) z += "  0.0000E+00";
  std::string z8;
  for (int i = 0; i < 8; ++i) z8 += "  0.0000E+00";
  EXPECT_EQ(steps[4], "  101" + z + "  0.1000E+01" + z8);
  EXPECT_EQ(steps[19], "  116" + z + "  0.1000E+01" + z8);
  // A later step writes no header.
  ASSERT_TRUE(SLABSTRESS(o.r.ctx, o.r.sol, 2, o.ASDIS, o.NODESTR, o.NODEWT));
  const std::vector<std::string> steps2 = testutil::lines_of(o.r.text(sch::SLABSTEPS));
  ASSERT_EQ(steps2.size(), 2u * (4u + 16u) - 3u);
  EXPECT_EQ(steps2[20], "STEP       2");
}

TEST(SlabStress, ExtremesTakeTheElementLabelAndPoint) {
  OutRun o;
  // UX = x^2 / 2: sigma_xx grows with x, largest at the last point of element 12.
  o.field(1, [](double x, double) { return 0.5 * x * x; });
  ASSERT_TRUE(SLABSTRESS(o.r.ctx, o.r.sol, 1, o.ASDIS, o.NODESTR, o.NODEWT));
  const std::vector<std::string> list = testutil::lines_of(o.r.text(sch::SLABLIST));
  const std::size_t n = list.size();
  // Maximum of sigma_xx at element 12, point 3 or 4 (equal x: the earlier point, 3);
  // minimum at element 11, point 1.
  EXPECT_EQ(list[n - 9].substr(25, 6), "    12") << list[n - 9];
  EXPECT_EQ(list[n - 8].substr(25, 6), "     3") << list[n - 8];
  EXPECT_EQ(list[n - 2].substr(25, 6), "    11");
  EXPECT_EQ(list[n - 1].substr(25, 6), "     1");
}

TEST(SlabStress, ShortStressRecoveryFileFails) {
  OutRun o;
  o.r.sol.ctl.NELEM = 3;  // one record more than the file holds
  EXPECT_FALSE(SLABSTRESS(o.r.ctx, o.r.sol, 1, o.ASDIS, o.NODESTR, o.NODEWT));
}

// The final pass over one pile point of an 8-node element.
struct PileOut {
  OutRun o;
  int calls = 0;
  std::array<double, 6> ug{};
  SlabPileResponse resp;
  PileOut(double s, double t, int pilesw = 1) {
    Slabarrays& a = o.r.sol.a;
    o.r.sol.ctl.NCTSTI = 1;
    o.r.sol.ctl.PILESW = pilesw;
    EXPECT_TRUE(a.PILEELEM.allocate(o.r.alloc, 1) && a.PILEXY.allocate(o.r.alloc, 2, 1));
    a.PILEELEM(1) = 1;
    a.PILEXY(1, 1) = s;
    a.PILEXY(2, 1) = t;
    resp.force = [this](int p, std::span<const double, 6> u, std::span<double, 6> fg) {
      EXPECT_EQ(p, 1);
      ++calls;
      for (int i = 0; i < 6; ++i) {
        ug[static_cast<std::size_t>(i)] = u[i];
        fg[i] = 0.0;
      }
      return 5;  // a status the final pass does not look at
    };
  }
};

TEST(SlabPiles, SlabAxesToPileGroupAxes) {
  struct Case {
    int d;
    int want_index;
    double want;
  };
  // UX = 1 -> Z = 1; UZ = 1 -> X = -1; UY = 1 -> Y = 1; ROTX = 1 (the slope dw/dx along
  // Z, w = -X) -> rotation about Y of -1; ROTY = 1 (the slope dw/dy along Y) -> rotation
  // about Z of 1. The shell's own ROTZ = 1 turns the pile by nothing: the pile's turn
  // about X is the membrane's in-plane rotation (SlabPiles.TurnAboutXIsTheMembraneRotation).
  for (const Case& c : {Case{1, 2, 1.0}, Case{3, 0, -1.0}, Case{6, 3, 0.0}, Case{2, 1, 1.0}, Case{4, 4, -1.0},
                        Case{5, 5, 1.0}}) {
    PileOut p(0.3, -0.2);
    p.o.field(c.d, [](double, double) { return 1.0; });
    SLABPILES(p.o.r.ctx, p.o.r.sol, p.o.ASDIS, &p.resp, 4);
    ASSERT_EQ(p.calls, 1);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p.ug[i], i == c.want_index ? c.want : 0.0, 1e-12) << c.d << ' ' << i;
  }
}

TEST(SlabPiles, PointAtFirstCornerTakesNodeOneAndTraceHasThreeRecords) {
  PileOut p(-1.0, -1.0);
  // The membrane translates without turning (u = 1.1, v = 1.2 everywhere); the plate
  // values and ROTZ differ from node to node.
  for (int n = 1; n <= 16; ++n)
    for (int d = 1; d <= 6; ++d) p.o.ASDIS(6 * (n - 1) + d) = d <= 2 ? 1.0 + 0.1 * d : n + 0.1 * d;
  SLABPILES(p.o.r.ctx, p.o.r.sol, p.o.ASDIS, &p.resp, 4);
  ASSERT_EQ(p.calls, 1);
  // Node 1: (1.1 .. 1.5) in slab axes and no in-plane turn; pile-group X = -UZ, Y = UY,
  // Z = UX, rotations about Y = -ROTX, about Z = ROTY.
  const std::array<double, 6> want = {-1.3, 1.2, 1.1, 0.0, -1.4, 1.5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(p.ug[i], want[i], 1e-12) << i;
  const std::vector<std::string> tr = testutil::lines_of(p.o.r.text(sch::SLABITER));
  ASSERT_EQ(tr.size(), 4u);
  EXPECT_NE(tr[0].find("ITER = "), std::string::npos);
  EXPECT_EQ(tr[1], " 1");
  EXPECT_EQ(tr[2].substr(0, 70), "DDD    0.11000E+01  0.12000E+01  0.13000E+01  0.14000E+01  0.15000E+01");
  EXPECT_EQ(tr[3].substr(0, 44), "DD2   -0.13000E+01  0.12000E+01  0.11000E+01");
  EXPECT_EQ(tr[3].substr(57), " -0.14000E+01  0.15000E+01");
}

// The pile's turn about X is the slab's in-plane rotation (dv/dx - du/dy) / 2 at the pile
// point: a rigid turn theta of the membrane about the slab normal z = -X (u = -theta y,
// v = theta x) turns the pile head by -theta about X and moves it by the turn's
// translations at the point, whatever the shell's own ROTZ holds.
TEST(SlabPiles, TurnAboutXIsTheMembraneRotation) {
  const double theta = 0.003;
  PileOut p(0.3, -0.2);
  p.o.field(1, [&](double, double y) { return -theta * y; });
  p.o.field(2, [&](double x, double) { return theta * x; });
  p.o.field(6, [](double x, double y) { return 5.0 + x * y; });  // not the turn
  SLABPILES(p.o.r.ctx, p.o.r.sol, p.o.ASDIS, &p.resp, 4);
  ASSERT_EQ(p.calls, 1);
  // The point (0.3, -0.2) of the unit square element at the origin: x = 0.65, y = 0.4.
  const double x = 0.65, y = 0.4;
  EXPECT_NEAR(p.ug[3], -theta, 1e-12);
  EXPECT_NEAR(p.ug[2], -theta * y, 1e-12);  // Z = u
  EXPECT_NEAR(p.ug[1], theta * x, 1e-12);   // Y = v
  EXPECT_NEAR(p.ug[0], 0.0, 1e-15);
}

TEST(SlabPiles, PilesOffOrUnlocatedGiveNothing) {
  PileOut off(0.0, 0.0, 0);
  SLABPILES(off.o.r.ctx, off.o.r.sol, off.o.ASDIS, &off.resp, 2);
  EXPECT_EQ(off.calls, 0);
  EXPECT_EQ(off.o.r.text(sch::SLABITER), "");
  PileOut lost(0.0, 0.0);
  lost.o.r.sol.a.PILEELEM(1) = 0;
  SLABPILES(lost.o.r.ctx, lost.o.r.sol, lost.o.ASDIS, &lost.resp, 2);
  EXPECT_EQ(lost.calls, 0);
}

}  // namespace

namespace {

TEST(SlabStress, NodeOnAGaussPointTakesThatPointsValues) {
  // A 9-node element with one point: the point lies on the centre node, whose inverse
  // squared distance would be infinite; the node takes the point's values instead.
  FeRun r;
  r.mesh(9, 1, 9, 1);
  slabtest::rect8(r, 1, 1, 0.0, 0.0, 2.0, 1.0);
  Slabarrays& a = r.sol.a;
  a.ELEMNODES(9, 1) = 9;
  a.NODEXY(1, 9) = 1.0;
  a.NODEXY(2, 9) = 0.5;
  a.MATPROPS(1, 1) = 1000.0;
  a.MATPROPS(2, 1) = 0.25;
  a.MATPROPS(3, 1) = 0.1;
  ASSERT_TRUE(a.ELEMLABEL.allocate(r.alloc, 1) && a.NODELABEL.allocate(r.alloc, 9));
  a.ELEMLABEL(1) = 1;
  for (int n = 1; n <= 9; ++n) a.NODELABEL(n) = n;
  model::Array<double, 1> ASDIS, TSDIS, NODEWT;
  model::Array<double, 2> RHS, NODESTR;
  model::Array<double, 3> KS;
  ASSERT_TRUE(ASDIS.allocate(r.alloc, 54) && TSDIS.allocate(r.alloc, 54) && NODEWT.allocate(r.alloc, 9));
  ASSERT_TRUE(RHS.allocate(r.alloc, 54, 1) && KS.allocate(r.alloc, 54, 54, 1) && NODESTR.allocate(r.alloc, 8, 9));
  for (int i = 1; i <= 54; ++i) ASDIS(i) = TSDIS(i) = RHS(i, 1) = 0.0;
  int st = 0;
  ASSERT_TRUE(ELEMSTIFF(r.ctx, r.sol, ASDIS, TSDIS, RHS, KS, nullptr, 0, st));
  ASSERT_EQ(r.ctx.run.units.open(sch::SLABSTEPS, r.dir + "/fort.7", io::Access::Write), 0);
  for (int n = 1; n <= 9; ++n) ASDIS(6 * (n - 1) + 1) = 0.01 * a.NODEXY(1, n);  // UX = 0.01 x
  ASSERT_TRUE(SLABSTRESS(r.ctx, r.sol, 1, ASDIS, NODESTR, NODEWT));
  const double sxx = 1000.0 / (1.0 - 0.0625) * 0.01;
  for (int n = 1; n <= 9; ++n) {
    ASSERT_TRUE(std::isfinite(NODESTR(1, n))) << n;
    EXPECT_NEAR(NODESTR(1, n), sxx, 1e-6 * sxx) << n;
  }
}

}  // namespace
