// The curve file's pile geometry and lateral springs.
#include "soil/pyplot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curve_reader.hpp"
#include "py_fixture.hpp"
#include "soil/pysilt.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using curvetest::Block;
using curvetest::CurveReader;

namespace {

// Unit number of the curve file: the fixture opens it, PLOTGEOM and PYPLOT write to it, and
// reader() parses whatever it holds.
constexpr int kCurve = model::fch::CURVEDATA;

// Each test starts with an empty curve file open in formatted form. Tests that need unformatted
// records close it and reopen it through open_curve, so that the form stored in the input and the
// form of the open file stay the same.
class PyPlot : public pytest::PyFixture {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    open_curve(false);
    ctx.run.anlctl.model = 2;
    // Pi is given to full double precision because PlanarDirectionRowsAreARotation compares the
    // written rows with std::cos and std::sin of this same value using exact equality.
    ctx.run.numconst.pi = 3.141592653589793;
    ctx.state.curvepoint.flag = 1;
    ctx.state.pyreport.pyprint = 1;
  }
  // The form is stored in the input before the file is opened, because reader() takes its parsing
  // mode from that stored form. The ASSERT inside this void helper ends only the helper; the
  // calling test goes on.
  void open_curve(bool unformatted) {
    edit_input(ctx).curvefile.form = unformatted ? 1 : 0;
    ASSERT_EQ(ctx.run.units.open(kCurve, file(kCurve), io::Access::Write,
                             unformatted ? io::Form::Unformatted : io::Form::Formatted),
              0);
  }
  // Parses the whole file from its start, so each reader sees every record written since the file
  // was last opened.
  CurveReader reader() { return CurveReader(contents(kCurve), ctx.input.curvefile.form != 0); }

  // Pile 1 cut into ncf segments: geometry and springs, springs parsed.
  Block springs(int ncf, int& status) {
    // The segment count is set before PYPLOT runs. Because the file must then hold exactly one
    // springs block and nothing more (r.done()), callers must not have called PLOTGEOM on the same
    // open file.
    edit_input(ctx).curvefile.ncf = ncf;
    soil::PYPLOT(ctx, 1, status);
    auto r = reader();
    Block b = curvetest::read_springs(r, true);
    EXPECT_TRUE(r.done());
    return b;
  }

  // Every written spring is mirrored about its point n.
  static void expect_mirrored(const Block& b) {
    // Nodes that are not in soil carry no points (see DeflectionListAndNodesAboveTheGround), so
    // only nodes with insoil 1 are checked.
    for (const auto& nd : b.node) {
      if (nd.insoil != 1) continue;
      // n is the 1-based centre point. With npts = 33, n = 17: pts[16] is the centre, and pts[16 -
      // m] must be the negative of pts[16 + m] for m = 1 to 16.
      const int n = (nd.npts + 1) / 2;
      for (int m = 1; m <= n - 1; ++m) {
        EXPECT_EQ(nd.pts[n - 1 - m].x, -nd.pts[n - 1 + m].x) << "node " << nd.j << " m " << m;
        EXPECT_EQ(nd.pts[n - 1 - m].y, -nd.pts[n - 1 + m].y) << "node " << nd.j << " m " << m;
      }
      // The points must be numbered 1 to npts in order of writing.
      for (int k = 1; k <= nd.npts; ++k) EXPECT_EQ(nd.pts[k - 1].k, k);
    }
  }

  // The positive half of a node's spring (points n .. 2n - 1).
  static std::vector<curvetest::Point> half(const curvetest::Node& nd) {
    // For npts = 33 this keeps pts[16] to pts[32], which is 17 points starting at the centre.
    const int n = (nd.npts + 1) / 2;
    return std::vector<curvetest::Point>(nd.pts.begin() + (n - 1), nd.pts.end());
  }
};

// ---------------------------------------------------------------------------------------
// Geometry.

TEST_F(PyPlot, GeometryRecordsByteForByte) {
  pile(10, 60.0);  // L = 600, head at X = 0
  auto& st = *ctx.tables.psecttables;
  st.SECAREA.top(1, 1) = st.SECAREA.bot(1, 1) = 24.35;
  st.SECMOI1.top(1, 1) = st.SECMOI1.bot(1, 1) = 731.9;
  st.SECE.top(1, 1) = st.SECE.bot(1, 1) = 29.0e6;
  // The second section is set to start at 720, which is past the 600 pile length.
  ctx.tables.psecttables->SECFROM(1, 2) = 720.0;
  edit_input(ctx).curvefile.ncf = 2;
  int status = 0;
  soil::PLOTGEOM(ctx, 1, status);
  EXPECT_EQ(status, 0);
  auto r = reader();
  // Four records follow the header line. Then each of the ncf = 2 segments of 300 writes a line
  // with its index and midpoint (150, then 450) and a line of section values.
  ASSERT_EQ(r.count(), 1u + 4u + 4u);
  EXPECT_EQ(r.line(0), "         1         2         0");
  EXPECT_EQ(r.line(1), "             600.00000    ");
  // 6.12323400E-17 is cos(pi/2) in doubles. At angle 0 the first row is (cos(pi/2), sin(pi/2)),
  // and the second row is that row turned a quarter turn, (-1, cos(pi/2)).
  EXPECT_EQ(r.line(3), "            6.12323400E-17   1.0000000    ");
  EXPECT_EQ(r.line(4), "            -1.0000000      6.12323400E-17");
  EXPECT_EQ(r.line(5), "         1  150.0000");
  EXPECT_EQ(r.line(6), "             24.000000       24.350000       731.90000       29000000.    ");
  EXPECT_EQ(r.line(7), "         2  450.0000");
}

// Under model 3 each PLOTGEOM call adds one geometry record with three direction rows. All six
// records are written first, then read back in the same order.
TEST_F(PyPlot, SpatialDirectionRowsAreOrthonormalAndRightHanded) {
  pile(4, 60.0);
  ctx.run.anlctl.model = 3;
  edit_input(ctx).curvefile.ncf = 1;
  // The fixture's file is formatted; it is closed and reopened unformatted, and reader() then
  // switches to match.
  ctx.run.units.close(kCurve);
  open_curve(true);
  // The angles include values beyond plus or minus pi and one close to pi/2, so the rows are
  // checked away from the simple cases.
  const double angles[][2] = {{0.0, 0.0}, {0.3, 1.2}, {-2.0, 0.7}, {3.0, -1.4}, {1.5707963, 0.1}, {5.5, 4.0}};
  int status = 0;
  for (const auto& ab : angles) {
    ctx.run.arrays.PILEALPHA(1) = ab[0];
    ctx.run.arrays.PILEBETA(1) = ab[1];
    soil::PLOTGEOM(ctx, 1, status);
  }
  EXPECT_EQ(status, 0);
  auto r = reader();
  for (const auto& ab : angles) {
    const auto g = curvetest::read_geometry(r, true);
    const auto& a = g.values[2];
    const auto& b = g.values[3];
    const auto& c = g.values[4];
    auto dot = [](const std::vector<double>& u, const std::vector<double>& v) {
      return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    EXPECT_NEAR(dot(a, a), 1.0, 1e-14);
    EXPECT_NEAR(dot(b, b), 1.0, 1e-14);
    EXPECT_NEAR(dot(c, c), 1.0, 1e-14);
    EXPECT_NEAR(dot(a, b), 0.0, 1e-14);
    EXPECT_NEAR(dot(a, c), 0.0, 1e-14);
    EXPECT_NEAR(dot(b, c), 0.0, 1e-14);
    // row 1 x row 2 = row 3
    EXPECT_NEAR(a[1] * b[2] - a[2] * b[1], c[0], 1e-14) << ab[0] << " " << ab[1];
    EXPECT_NEAR(a[2] * b[0] - a[0] * b[2], c[1], 1e-14) << ab[0] << " " << ab[1];
    EXPECT_NEAR(a[0] * b[1] - a[1] * b[0], c[2], 1e-14) << ab[0] << " " << ab[1];
  }
  EXPECT_TRUE(r.done());
}

// Under model 2 only two rows are written, built from PILEANGLE alone.
TEST_F(PyPlot, PlanarDirectionRowsAreARotation) {
  pile(4, 60.0);
  edit_input(ctx).curvefile.ncf = 1;
  ctx.run.units.close(kCurve);
  open_curve(true);
  const double thetas[] = {0.0, 0.2, -0.35, 1.0};
  int status = 0;
  for (double t : thetas) {
    ctx.run.arrays.PILEANGLE(1) = t;
    soil::PLOTGEOM(ctx, 1, status);
  }
  auto r = reader();
  for (double t : thetas) {
    const auto g = curvetest::read_geometry(r, false);
    const auto& a = g.values[2];
    const auto& b = g.values[3];
    // The first row is the unit vector at pi/2 - t. The second row, (-a[1], a[0]), is that vector
    // turned a quarter turn, so the determinant is 1.
    const double ang = ctx.run.numconst.pi / 2.0 - t;
    EXPECT_EQ(a[0], std::cos(ang));
    EXPECT_EQ(a[1], std::sin(ang));
    EXPECT_EQ(b[0], -a[1]);
    EXPECT_EQ(b[1], a[0]);
    EXPECT_NEAR(a[0] * b[1] - a[1] * b[0], 1.0, 1e-15);  // determinant
  }
}

// ---------------------------------------------------------------------------------------
// Lateral springs.

TEST_F(PyPlot, OneSegmentGivesTheTipTheSameHalfCurve) {
  pile(10, 60.0);
  soil({{0.0, 1200.0, 1}});
  int status = 0;
  // With one segment there are two nodes, the head and the tip. Both take half of the single
  // segment's curve, mirrored to 33 points (2 x 17 - 1).
  const Block b = springs(1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b.pile, 1);
  EXPECT_EQ(b.nodes, 2);
  EXPECT_EQ(b.kind, 1);
  ASSERT_EQ(b.node.size(), 2u);
  EXPECT_EQ(b.node[0].X, 0.0);
  EXPECT_EQ(b.node[1].X, 600.0);
  for (const auto& nd : b.node) {
    EXPECT_EQ(nd.insoil, 1);
    EXPECT_EQ(nd.npts, 33);
    EXPECT_EQ(nd.kind, 1);
  }
  ASSERT_EQ(b.node[1].pts.size(), 33u);
  for (int k = 0; k < 33; ++k) {
    EXPECT_EQ(b.node[0].pts[k].x, b.node[1].pts[k].x);
    EXPECT_EQ(b.node[0].pts[k].y, b.node[1].pts[k].y);
  }
  expect_mirrored(b);
  // The half curve is the soft-clay curve at the midpoint (z = 300) times h / 2 = 300: its
  // last point (1.2 x 8 y50) is the ultimate resistance 9 c b or the wedge value.
  const double pu_wedge = (3.0 + 0.0347 / 5.0 * 300.0 + 0.5 * 300.0 / 24.0) * 5.0 * 24.0;
  const double pu = std::min(9.0 * 5.0 * 24.0, pu_wedge);
  EXPECT_NEAR(b.node[0].pts[32].y, pu * 300.0, 1e-4 * pu * 300.0);
}

TEST_F(PyPlot, DeflectionListAndNodesAboveTheGround) {
  pile(10, 60.0, 24.0, 0.0, 250.0);  // ground line 250 below the head
  soil({{0.0, 1200.0, 1}});
  edit_input(ctx).curvefile.dlsw = 1;
  edit_input(ctx).curvefile.nd = 5;
  const double defl[] = {0.0, 0.1, 0.25, 0.5, 1.5};
  for (int k = 1; k <= 5; ++k) edit_input(ctx).curvefile.defl(k) = defl[k - 1];
  int status = 0;
  // Here h = 600 / 6 = 100. The first three midpoints, 50, 150 and 250, do not lie below the
  // ground line at 250, so nodes 1 to 3 take no half curve from above or below.
  const Block b = springs(6, status);  // h = 100: midpoints 50, 150, 250, 350, ...
  EXPECT_EQ(status, 0);
  ASSERT_EQ(b.node.size(), 7u);
  for (int j = 1; j <= 3; ++j) {
    const auto& nd = b.node[j - 1];
    EXPECT_EQ(nd.insoil, 0) << j;  // midpoint at or above the ground line
    EXPECT_EQ(nd.npts, 0) << j;
    EXPECT_EQ(nd.kind, 1) << j;
    EXPECT_TRUE(nd.pts.empty());
  }
  for (int j = 4; j <= 7; ++j) {
    EXPECT_EQ(b.node[j - 1].insoil, 1) << j;
    // The five listed deflections give 2 x 5 - 1 = 9 points. On the positive half, each x is taken
    // exactly from the list, starting at 0.
    EXPECT_EQ(b.node[j - 1].npts, 9) << j;
    const auto h = half(b.node[j - 1]);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(h[k - 1].x, defl[k - 1]);
  }
  // Node 4 carries only the half curve below it (the segment above was not in soil): its
  // force doubles at node 5, whose two halves are nearly alike but deeper.
  EXPECT_GT(half(b.node[4])[4].y, half(b.node[3])[4].y);
  expect_mirrored(b);
}

TEST_F(PyPlot, SumOfHalfCurvesFromDifferentLayers) {
  pile(10, 60.0);
  // Segment 1 (midpoint 150) in a weak clay, segment 2 (midpoint 450) in a stiffer one
  // with a larger e50: the two ladders end at different deflections.
  soil({{0.0, 300.0, 1, 3.0, 0.0347, 0.005}, {300.0, 1200.0, 1, 12.0, 0.0347, 0.02}});
  int status = 0;
  const Block b = springs(2, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(b.node.size(), 3u);
  const auto upper = half(b.node[0]);  // node 1: segment 1 alone
  const auto lower = half(b.node[2]);  // node 3: segment 2 alone
  const auto sum = half(b.node[1]);
  ASSERT_EQ(upper.size(), 17u);
  ASSERT_EQ(lower.size(), 17u);
  ASSERT_EQ(sum.size(), 17u);
  // The upper segment's ladder ends first, so the sum must be built on its x values; this
  // assertion pins that case.
  ASSERT_LT(upper.back().x, lower.back().x);
  // The sum stands on the ladder of segment 1 (it ends first); segment 2 read there by
  // linear interpolation between its own points.
  auto read = [](const std::vector<curvetest::Point>& c, double x) {
    // The reader uses linear interpolation. k stops at the last interval, so an x past the end is
    // extrapolated from the last two points.
    std::size_t k = 1;
    while (k + 1 < c.size() && c[k].x < x) ++k;
    return c[k - 1].y + (x - c[k - 1].x) * (c[k].y - c[k - 1].y) / (c[k].x - c[k - 1].x);
  };
  for (std::size_t k = 0; k < 17; ++k) {
    EXPECT_DOUBLE_EQ(sum[k].x, upper[k].x) << k;
    const double expect = upper[k].y + read(lower, upper[k].x);
    // The relative tolerance covers single-precision rounding in the curve. The absolute 1e-9
    // covers the centre point, where the expected value is 0.
    EXPECT_NEAR(sum[k].y, expect, 2e-7 * std::fabs(expect) + 1e-9) << k;
  }
  expect_mirrored(b);
}

TEST_F(PyPlot, FailingBuilderLeavesZeroSprings) {
  pile(10, 60.0);
  soil({{0.0, 300.0, 7}, {300.0, 1200.0, 1}});
  ctx.tables.soilcurves.SCPHI(1) = ctx.tables.soilcurves.SCPHI(2) = 0.0;  // silt without friction: status 29
  int status = 0;
  // A failing builder still writes every node as in soil, with 33 points, all of them zero, and
  // the status is passed back to the caller.
  const Block b = springs(2, status);
  EXPECT_EQ(status, 29);
  ASSERT_EQ(b.node.size(), 3u);
  for (const auto& nd : b.node) {
    EXPECT_EQ(nd.insoil, 1) << nd.j;
    ASSERT_EQ(nd.pts.size(), 33u);
    for (const auto& p : nd.pts) {
      EXPECT_EQ(p.x, 0.0);
      EXPECT_EQ(p.y, 0.0);
    }
  }
}

TEST_F(PyPlot, HalfSegmentsWithoutABuilderAreNotInSoil) {
  pile(10, 60.0);
  // Segment 1 in user p-y curves, segment 3's midpoint below every layer.
  soil({{0.0, 200.0, 5}, {200.0, 400.0, 1}});
  int status = 0;
  // Layer code 5 has no builder, so the half curve of segment 1 counts as not in soil. Likewise no
  // layer reaches segment 3's midpoint at 500.
  const Block b = springs(3, status);  // midpoints 100, 300, 500
  EXPECT_EQ(status, 0);
  ASSERT_EQ(b.node.size(), 4u);
  EXPECT_EQ(b.node[0].insoil, 0);  // user layer below node 1
  EXPECT_EQ(b.node[1].insoil, 1);  // segment 2 alone
  EXPECT_EQ(b.node[1].npts, 33);
  EXPECT_EQ(b.node[2].insoil, 0);  // segment 3 has no layer
  // The tip's coordinate lies in soil, but the half curve above it does not: no spring.
  EXPECT_EQ(b.node[3].insoil, 0);
  EXPECT_EQ(b.node[3].npts, 0);
  EXPECT_EQ(b.node[3].kind, 1);
}

TEST_F(PyPlot, MultipliersOnlyForModelsThatPrintWithThem) {
  struct Case {
    int code;
    bool multiplied;
  };
  // Codes 7 and 8 must come out the same in both runs. Codes 9 and 1 must show both the group
  // multipliers and the depth multipliers.
  for (const Case c : {Case{7, false}, Case{8, false}, Case{9, true}, Case{1, true}}) {
    SCOPED_TRACE(c.code);
    pile(10, 60.0);
    soil({{0.0, 1200.0, c.code, 10.0, 0.04, 0.0005}});
    for (int k = 1; k <= 2; ++k) {
      ctx.tables.soilcurves.SCPHI(k) = 0.55;
      ctx.tables.soilcurves.SCKPY(k) = 60.0;
      ctx.tables.soilcurves.SCJRQD(k) = 50.0;
      ctx.tables.soilcurves.SCEROCK(k) = 2.0e5;
    }
    // The second run adds group multipliers (p x 0.5, y x 2) and a set of multipliers by
    // depth (p x 0.5 at every depth).
    auto& rf = edit_input(ctx).redfactors;
    rf.nsets = 1;
    rf.set.resize(1);
    rf.set(1).npts = 2;
    rf.set(1).depth(1) = 0.0;
    rf.set(1).depth(2) = 5000.0;
    rf.set(1).pfac(1) = rf.set(1).pfac(2) = 0.5;
    rf.set(1).yfac(1) = rf.set(1).yfac(2) = 1.0;
    ctx.run.arrays.PILERFLSET(1) = 1;
    // out[0] comes from f = 1, which has no multipliers; out[1] comes from f = 2.
    std::vector<Block> out;
    for (double f : {1.0, 2.0}) {
      ctx.run.arrays.PFACTP1(1) = 1.0 / f;
      ctx.run.arrays.PFACTY1(1) = f;
      // The depth set is stored in both runs but is switched on only in the second. The expected p
      // factor, 0.25, is then 0.5 from the group times 0.5 from the depth set, and y grows by 2.
      ctx.run.anlctl.ctl(21) = f > 1.0 ? 1 : 0;
      // The file is reopened for each run, so springs() finds only that run's block and its done()
      // check holds.
      ctx.run.units.close(kCurve);
      open_curve(true);
      int status = 0;
      out.push_back(springs(2, status));
      EXPECT_EQ(status, 0);
    }
    for (std::size_t j = 0; j < out[0].node.size(); ++j) {
      const auto& a = out[0].node[j];
      const auto& m = out[1].node[j];
      ASSERT_EQ(a.pts.size(), m.pts.size());
      ASSERT_FALSE(a.pts.empty());
      EXPECT_EQ(a.kind, c.code);
      for (std::size_t k = 0; k < a.pts.size(); ++k) {
        if (c.multiplied) {
          EXPECT_DOUBLE_EQ(m.pts[k].x, 2.0 * a.pts[k].x);
          EXPECT_DOUBLE_EQ(m.pts[k].y, 0.25 * a.pts[k].y);
        } else {
          EXPECT_EQ(m.pts[k].x, a.pts[k].x);
          EXPECT_EQ(m.pts[k].y, a.pts[k].y);
        }
      }
    }
    expect_mirrored(out[0]);
  }
}

TEST_F(PyPlot, WeakRockSpringStartsAtItsFirstLadderPoint) {
  pile(10, 60.0);
  soil({{0.0, 1200.0, 9, 1000.0, 0.04, 0.0005}});
  for (int k = 1; k <= 2; ++k) {
    ctx.tables.soilcurves.SCJRQD(k) = 50.0;
    ctx.tables.soilcurves.SCEROCK(k) = 2.0e5;
  }
  int status = 0;
  const Block b = springs(1, status);
  EXPECT_EQ(status, 0);
  const auto& nd = b.node[0];
  ASSERT_EQ(nd.pts.size(), 33u);
  // The weak-rock ladder begins at ya > 0, so the centre point sits off the origin and is written
  // once. Mirroring then holds only for the points on either side of it.
  EXPECT_GT(nd.pts[16].x, 0.0);  // point n: ya, written once
  EXPECT_EQ(nd.pts[15].x, -nd.pts[17].x);
  expect_mirrored(b);
}

TEST_F(PyPlot, FormattedAndUnformattedCarryTheSameItems) {
  pile(10, 60.0, 24.0, 0.0, 100.0);
  soil({{0.0, 300.0, 1, 3.0, 0.0347, 0.005}, {300.0, 1200.0, 1, 12.0, 0.0347, 0.02}});
  ctx.run.anlctl.model = 3;
  ctx.run.arrays.PILEALPHA(1) = 0.4;
  ctx.run.arrays.PILEBETA(1) = 1.3;
  edit_input(ctx).curvefile.ncf = 3;
  std::string files[2];
  for (int unf = 0; unf <= 1; ++unf) {
    ctx.run.units.close(kCurve);
    open_curve(unf == 1);
    int status = 0;
    soil::PLOTGEOM(ctx, 1, status);
    soil::PYPLOT(ctx, 1, status);
    EXPECT_EQ(status, 0);
    files[unf] = contents(kCurve);
  }
  CurveReader f(files[0], false), u(files[1], true);
  ASSERT_EQ(f.count(), u.count());
  const auto gf = curvetest::read_geometry(f, true);
  const auto gu = curvetest::read_geometry(u, true);
  // The relative 1e-7 allows for the roughly eight significant digits of formatted numbers. The
  // absolute 1e-15 lets zeros such as cos(pi/2) match.
  auto close = [](double a, double b) { return std::fabs(a - b) <= 1e-7 * std::fabs(b) + 1e-15; };
  ASSERT_EQ(gf.values.size(), gu.values.size());
  for (std::size_t i = 0; i < gf.values.size(); ++i)
    for (std::size_t k = 0; k < gf.values[i].size(); ++k)
      EXPECT_TRUE(close(gf.values[i][k], gu.values[i][k])) << i << " " << k;
  for (std::size_t j = 0; j < gf.sect.size(); ++j) {
    // The formatted record prints the midpoint with four decimals (as in "150.0000"), so the two
    // forms can differ by up to half of 1e-4.
    EXPECT_NEAR(gf.xm[j], gu.xm[j], 5e-5);
    for (std::size_t k = 0; k < gf.sect[j].size(); ++k) EXPECT_TRUE(close(gf.sect[j][k], gu.sect[j][k]));
  }
  const Block bf = curvetest::read_springs(f, true);
  const Block bu = curvetest::read_springs(u, true);
  ASSERT_EQ(bf.node.size(), bu.node.size());
  for (std::size_t j = 0; j < bf.node.size(); ++j) {
    EXPECT_EQ(bf.node[j].insoil, bu.node[j].insoil);
    EXPECT_EQ(bf.node[j].kind, bu.node[j].kind);
    ASSERT_EQ(bf.node[j].pts.size(), bu.node[j].pts.size());
    for (std::size_t k = 0; k < bf.node[j].pts.size(); ++k) {
      EXPECT_TRUE(close(bf.node[j].pts[k].x, bu.node[j].pts[k].x));
      EXPECT_TRUE(close(bf.node[j].pts[k].y, bu.node[j].pts[k].y));
    }
  }
  EXPECT_TRUE(f.done());
  EXPECT_TRUE(u.done());
}

// ---------------------------------------------------------------------------------------
// Helpers.

TEST(SpringSum, ReadsTheOtherCurveFromItsSecondPointOn) {
  soil::SpringCurve a, b, s;
  a.n = b.n = 3;
  a.x(1) = 0.0, a.x(2) = 1.0, a.x(3) = 2.0;
  a.y(1) = 0.0, a.y(2) = 10.0, a.y(3) = 12.0;
  b.x(1) = 0.5, b.x(2) = 1.5, b.x(3) = 4.0;  // a weak-rock-like curve starting beyond 0
  b.y(1) = 5.0, b.y(2) = 7.0, b.y(3) = 9.5;
  // Curve a ends at 2, before b ends at 4, so the sum takes a's x values and b is read at each of
  // them.
  soil::spring_sum(b, a, s);  // a ends first
  EXPECT_EQ(s.n, 3);
  EXPECT_EQ(s.x(2), 1.0);
  EXPECT_DOUBLE_EQ(s.y(1), 0.0 + 4.0);   // b extended below its first point: 5 - 0.5 * 2
  EXPECT_DOUBLE_EQ(s.y(2), 10.0 + 6.0);  // b between its points 1 and 2
  EXPECT_DOUBLE_EQ(s.y(3), 12.0 + 7.5);  // b between its points 2 and 3
  // Equal ends: the first curve's points.
  b.x(3) = 2.0;
  // When the two ends are equal, the sum takes the x values of the first argument, b, so its first
  // point is 0.5 rather than a's 0.
  soil::spring_sum(b, a, s);
  EXPECT_EQ(s.x(1), 0.5);
}

}  // namespace
