// The axial and torsional springs of the curve file.
#include "loadtransfer/curvefile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "loadtransfer/shapes.hpp"
#include "lt_fixture.hpp"
#include "model/modelarrays.hpp"
#include "run/files.hpp"
#include "soil/curve_reader.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using curvetest::Block;
using curvetest::CurveReader;
using loadtransfer::kCurveFilePi;

namespace {

// Channel number of the curve file; the fixture opens it, and each run closes it when reading it
// back.
constexpr int kCurve = model::fch::CURVEDATA;
// Pi rounded to single precision and widened to double. After AXIALLC the run's pi is expected to
// hold this value, although SetUp stores the full double value.
constexpr double kRefPi = 3.1415927410125732;

// Each test gets a fresh model, a temporary folder, open runtime and results channels, and a curve
// file opened unformatted. Pile 1 is then built by pile(), and run() writes and reads back one
// spring block.
class CurveSprings : public ::testing::Test {
 protected:
  // The model is allocated before anything else because pile() writes into the pile arrays.
  void SetUp() override {
    int status = 0;
    model::ALLOCMODEL(ctx, status);
    ASSERT_EQ(status, 0);
    dir_ = testutil::make_temp_dir("curvefile");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(testutil::open_channels(ctx, dir_, {lttest::kRuntime, lttest::kResults}, ""));
    open_curve(true);
    ctx.run.numconst.unitsys = 1;
    ctx.run.numconst.pi = 3.141592653589793;
    ctx.run.anlctl.model = 3;
    // An ncf of 2 splits the 600-long pile into two segments of 300, so a block has three nodes,
    // at X 0, 300 and 600.
    edit_input(ctx).curvefile.ncf = 2;
  }
  // All units are closed before the model is freed and the folder removed, so no open channel
  // still points into the deleted folder.
  void TearDown() override {
    ctx.run.units.close_all();
    int status = 0;
    model::FREEMODEL(ctx, status);
    testutil::remove_dir(dir_);
  }
  // The input's form flag and the open mode must agree: run() reads the flag back to choose how
  // the reader parses the bytes.
  void open_curve(bool unformatted) {
    edit_input(ctx).curvefile.form = unformatted ? 1 : 0;
    ASSERT_EQ(ctx.run.units.open(kCurve, dir_ + "/curve", io::Access::Write,
                             unformatted ? io::Form::Unformatted : io::Form::Formatted),
              0);
  }
  // Closing the channel is what makes every written record visible to read_file. The channel stays
  // closed, so another run needs open_curve() first.
  std::string curve_bytes() {
    ctx.run.units.close(kCurve);
    return lttest::read_file(dir_ + "/curve");
  }

  // Pile 1 of type 1: head at X = headx, ground line `ground` below the head.
  void pile(int kind, double L, double dtop, double dbot, double area, double headx = 0.0, double ground = 0.0) {
    // One section over the whole length, with 10 increments, a perimeter of 3 times the diameter
    // and E 29e6. The expected forces in these tests use pi times the diameter, not this
    // perimeter.
    lttest::set_piletype(ctx, 1, kind, L, 10, {{L, dtop, 3.0 * dtop, area, 29e6}});
    // Overwriting only the bottom diameter turns the uniform section into a linear taper from dtop
    // to dbot.
    ctx.tables.psecttables->SECDIAM.bot(1, 1) = dbot;
    auto& A = ctx.run.arrays;
    A.PILEPROP(1) = 1;
    A.PILEX(1) = headx;
    A.PILEHEADX(1) = headx;
    A.PILEGROUND(1) = ground;
  }

  // status is passed through unchanged unless the routine sets it, so callers can seed it with an
  // earlier failure. One block must use up the whole file.
  Block run(bool axial, int& status) {
    if (axial) {
      loadtransfer::AXIALLC(ctx, 1, status);
    } else {
      loadtransfer::TORSIONLC(ctx, 1, status);
    }
    const bool unf = ctx.input.curvefile.form != 0;
    CurveReader r(curve_bytes(), unf);
    Block b = curvetest::read_springs(r, false);
    EXPECT_TRUE(r.done());
    return b;
  }

  // Every spring point 10 - m is point 10 + m negated; point 10 the origin.
  static void expect_symmetric(const curvetest::Node& nd) {
    // The 10-point curve is mirrored about a shared origin, giving 19 points, with index 9 as
    // point 10.
    ASSERT_EQ(nd.pts.size(), 19u);
    EXPECT_EQ(nd.pts[9].x, 0.0);
    EXPECT_EQ(nd.pts[9].y, 0.0);
    for (int m = 1; m <= 9; ++m) {
      EXPECT_EQ(nd.pts[9 - m].x, -nd.pts[9 + m].x) << "node " << nd.j << " m " << m;
      EXPECT_EQ(nd.pts[9 - m].y, -nd.pts[9 + m].y) << "node " << nd.j << " m " << m;
    }
  }

  RunContext ctx;
  std::string dir_;
};

// Driven pile in soft clay with a given unit side friction of 2: the side curves are the
// fixed-movement driven shape, t = ratio x 2.
const double kDrivenZ[10] = {0.0, 0.01, 0.02, 0.04, 0.06, 0.08, 0.12, 0.16, 0.5, 10.0};
const double kDrivenT[10] = {0.0, 0.18, 0.38, 0.79, 0.97, 1.00, 0.97, 0.93, 0.93, 0.93};

// Layer code 1 (clay) has c 5, e50 0.01 and a given unit side friction of 2. A pile of kind 1 is
// driven, and an axial block reports kind 2.
TEST_F(CurveSprings, AxialSpringsOfADrivenPileInClay) {
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  pile(1, 600.0, 24.0, 24.0, 100.0);
  int status = 0;
  const Block b = run(true, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ctx.run.numconst.pi, kRefPi);
  EXPECT_EQ(b.pile, 1);
  EXPECT_EQ(b.nodes, 3);
  EXPECT_EQ(b.kind, 2);
  ASSERT_EQ(b.node.size(), 3u);
  const double half = 300.0 / 2.0;  // h / 2
  for (int j = 1; j <= 3; ++j) {
    const auto& nd = b.node[j - 1];
    EXPECT_EQ(nd.X, (j - 1) * 300.0);
    EXPECT_EQ(nd.insoil, 1);
    EXPECT_EQ(nd.npts, 19);
    ASSERT_EQ(nd.pts.size(), 19u);
    // Node 2 lumps two equal half segments.
    const double lump = j == 2 ? 2.0 : 1.0;
    for (int k = 1; k <= 10; ++k) {
      // Ratios behave as their single-precision values, so each one goes through float before
      // being scaled by 2.
      const double t = static_cast<float>(kDrivenT[k - 1]) * 2.0;
      // Each node takes half of each adjacent segment. For example, at node 1 with ratio 1.00 the
      // force is 1 x 2 x pi x 24 x 150, which is 7200 pi, about 22619.5.
      const double f = lump * t * kRefPi * 24.0 * half;
      EXPECT_DOUBLE_EQ(nd.pts[9 + k - 1].x, static_cast<float>(kDrivenZ[k - 1])) << j << " " << k;
      // The positive points of the tip node also carry the tip load, which is checked below.
      if (j < 3) {
        EXPECT_NEAR(nd.pts[9 + k - 1].y, f, 1e-12 * f) << j << " " << k;
      }
      // The negative side never carries the tip.
      if (k >= 2) {
        EXPECT_NEAR(nd.pts[9 - (k - 1)].y, -f, 1e-12 * f) << j << " " << k;
      }
    }
    if (j < 3) expect_symmetric(nd);
  }
  // The tip node adds the tip curve (9 c A, clay-like driven tip) at its positive points.
  loadtransfer::TipCurve tip;
  // The tip capacity is 9 c A, which is 9 x 5 x 100 = 4500, with both diameters 24 and e50 0.01.
  ASSERT_EQ(loadtransfer::qw_shape(1, 1, 1, 9.0 * 5.0 * 100.0, 24.0, 24.0, 0.01, 0.0, tip), 0);
  const auto& t = b.node[2];
  EXPECT_EQ(t.pts[9].y, 0.0);
  for (int k = 2; k <= 10; ++k) {
    // Because the negative side has no tip share, its mirror gives the side force alone at that
    // movement.
    const double side = -t.pts[9 - (k - 1)].y;
    const double q = loadtransfer::tip_load_at(tip, t.pts[9 + k - 1].x);
    EXPECT_GT(q, 0.0);
    EXPECT_NEAR(t.pts[9 + k - 1].y, side + q, 1e-12 * (side + q)) << k;
  }
}

// A formatted file with ncf 1 gives two nodes. The layout is one count record (pile, nodes, kind 3
// for torsion), then for each node a header (node, X), a count record (node, 19) and 19 point
// lines.
TEST_F(CurveSprings, CountRecordAndHeaderLayout) {
  ctx.run.units.close(kCurve);
  open_curve(false);
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  pile(1, 600.0, 24.0, 24.0, 100.0);
  edit_input(ctx).curvefile.ncf = 1;
  int status = 0;
  loadtransfer::TORSIONLC(ctx, 1, status);
  EXPECT_EQ(status, 0);
  const auto lines = lttest::lines_of(curve_bytes());
  ASSERT_EQ(lines.size(), 1u + 2u * (2u + 19u));
  // The count record: pile 1, two nodes, kind 3.
  EXPECT_EQ(lines[0], "         1         2         3");
  EXPECT_EQ(lines[1], "         1    0.0000");
  EXPECT_EQ(lines[2], "         1        19");
  // Index 12 is 3 + 9, so this line is point 10, the origin, of node 1.
  EXPECT_EQ(lines[12], "        10   0.0000000       0.0000000    ");
  // Index 22 is the first line after node 1's 21 lines: the header of node 2, at X 600.
  EXPECT_EQ(lines[22], "         2  600.0000");
}

TEST_F(CurveSprings, TaperedTorsionalSpringDividesByEachRadius) {
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  // With the taper from 24 to 12, the segment midpoints at 150 and 450 have diameters 21 and 15.
  pile(2, 600.0, 24.0, 12.0, 100.0);  // drilled shaft, diameter 24 at the head, 12 at the tip
  int status = 0;
  const Block b = run(false, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b.kind, 3);
  ASSERT_EQ(b.node.size(), 3u);
  // Clay shape of a drilled shaft on the first section's diameter: z(2) = 0.001 x 24,
  // t(2) = 0.51 x 2. Midpoint diameters 21 (segment 1) and 15 (segment 2).
  const double z2 = static_cast<float>(0.001) * 24.0;
  const double t2 = static_cast<float>(0.51) * 2.0;
  const double d1 = 21.0, d2 = 15.0;
  const auto& n1 = b.node[0];
  const auto& n2 = b.node[1];
  const auto& n3 = b.node[2];
  EXPECT_DOUBLE_EQ(n1.pts[10].x, z2 / (d1 / 2.0));
  // Torque is t x pi d x 150 (half a segment) x d/2, which is t pi d squared x 300/4. The twist at
  // pts[10] is the movement divided by the radius.
  EXPECT_NEAR(n1.pts[10].y, t2 * kRefPi * d1 * d1 * 300.0 / 4.0, 1e-9);
  EXPECT_DOUBLE_EQ(n3.pts[10].x, z2 / (d2 / 2.0));
  EXPECT_NEAR(n3.pts[10].y, t2 * kRefPi * d2 * d2 * 300.0 / 4.0, 1e-9);
  // Node 2: on the twists of segment 1 (the larger radius ends first); segment 2 read
  // there by interpolation.
  for (int k = 0; k < 19; ++k) EXPECT_EQ(n2.pts[k].x, n1.pts[k].x);
  const double x = n1.pts[10].x;
  // segment 2's point-2 twist z2/7.5 exceeds x = z2/10.5, so its torque at x lies on the line from
  // the origin to that point.
  const double other = n3.pts[10].y * x / n3.pts[10].x;  // between segment 2's points 1 and 2
  EXPECT_NEAR(n2.pts[10].y, n1.pts[10].y + other, 1e-9);
  for (const auto& nd : b.node) expect_symmetric(nd);
}

// Movements come from the shape on the first section's diameter, so z2 = 0.024 at every node,
// while forces use pi times the local midpoint diameter.
TEST_F(CurveSprings, TaperedAxialSpringUsesTheLocalDiameterForTheForce) {
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  pile(2, 600.0, 24.0, 12.0, 100.0);
  int status = 0;
  const Block b = run(true, status);
  EXPECT_EQ(status, 0);
  // Movements of the shape on the first section's diameter, forces on the local one.
  const double z2 = static_cast<float>(0.001) * 24.0;
  const double t2 = static_cast<float>(0.51) * 2.0;
  EXPECT_DOUBLE_EQ(b.node[0].pts[10].x, z2);
  EXPECT_NEAR(b.node[0].pts[10].y, t2 * kRefPi * 21.0 * 150.0, 1e-9);
  EXPECT_DOUBLE_EQ(b.node[1].pts[10].x, z2);
  // Node 2 sums the half segments of 21 and 15.
  EXPECT_NEAR(b.node[1].pts[10].y, t2 * kRefPi * (21.0 + 15.0) * 150.0, 1e-9);
}

// Code 4 (sand) with no given friction, gamma 0.04 and phi 34. Segment 1's midpoint lies 150 below
// the ground line at 0.
TEST_F(CurveSprings, SandEstimateForADrilledShaft) {
  // No unit side friction given: beta gamma z with the depth of beta from the ground line.
  lttest::set_soil(ctx, {{0.0, 1200.0, 4, 0.04, 0.0, 34.0, 0.0, 0.0, 0.0}});
  pile(2, 600.0, 24.0, 24.0, 100.0, 0.0, 0.0);
  int status = 0;
  const Block b = run(false, status);
  EXPECT_EQ(status, 0);
  const double z = 150.0;
  // For example, beta = 1.5 - 0.135 x sqrt(12.5), about 1.023, which lies inside the bounds 0.25
  // and 1.2. So tmax is about 1.023 x 0.04 x 150, about 6.14.
  const double beta = std::clamp(1.5 - 0.135 * std::sqrt(z / 12.0), 0.25, 1.2);
  const double tmax = beta * 0.04 * z;
  // 0.335 is the point-2 ratio of the drilled-shaft sand shape, and t2 is about 2.06.
  const double t2 = static_cast<float>(0.335) * tmax;
  EXPECT_NEAR(b.node[0].pts[10].y, t2 * kRefPi * 24.0 * 24.0 * 300.0 / 4.0, 1e-6 * t2 * 24.0 * 24.0 * 300.0);
}

TEST_F(CurveSprings, NodesAboveTheGroundHaveNoSpring) {
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  pile(1, 600.0, 24.0, 24.0, 100.0, 0.0, 200.0);
  edit_input(ctx).curvefile.ncf = 4;  // midpoints 75 (above the ground), 225, 375, 525
  int status = 0;
  const Block b = run(true, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(b.node.size(), 5u);
  EXPECT_EQ(b.node[0].insoil, 0);
  EXPECT_EQ(b.node[0].npts, 0);
  EXPECT_TRUE(b.node[0].pts.empty());
  // Node 2 carries its lower half segment alone, node 3 two of them.
  for (int k = 2; k <= 10; ++k) {
    // The tolerance scales with node 3's largest force.
    EXPECT_NEAR(b.node[2].pts[9 + k - 1].y, 2.0 * b.node[1].pts[9 + k - 1].y, 1e-9 * b.node[2].pts[18].y);
  }
  expect_symmetric(b.node[1]);
}

TEST_F(CurveSprings, TipWithoutAnUpperHalfInSoilHasNoSpring) {
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  // Both segment midpoints, 150 and 450, lie above the ground line at 500. So even the tip node at
  // 600 gets no spring, because its only half segment is out of the soil.
  pile(1, 600.0, 24.0, 24.0, 100.0, 0.0, 500.0);  // segment 2's midpoint (450) above the ground
  for (bool axial : {true, false}) {
    // run() closed the curve file on the previous pass, so it is reopened before each run.
    ctx.run.units.close(kCurve);
    open_curve(true);
    int status = 0;
    const Block b = run(axial, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(b.node.size(), 3u);
    for (const auto& nd : b.node) {
      EXPECT_EQ(nd.insoil, 0) << axial << " node " << nd.j;
      EXPECT_EQ(nd.npts, 0);
    }
  }
}

TEST_F(CurveSprings, TipCurveFailureLeavesNodeNcfWithoutPoints) {
  // No cohesion at the clay tip of a driven pile: no tip capacity, status 33.
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 0.0, 0.0, 0.01, 2.0, 0.0}});
  pile(1, 600.0, 24.0, 24.0, 100.0);
  int status = 0;
  loadtransfer::AXIALLC(ctx, 1, status);
  EXPECT_EQ(status, 33);
  CurveReader r(curve_bytes(), true);
  // Expected records: a count record with 3 nodes, node 1 complete with 19 points, then node 2's
  // header and count record with no point lines after them, and nothing for node 3.
  EXPECT_EQ(r.next("iii")[1], 3.0);
  EXPECT_EQ(r.next("id")[0], 1.0);
  EXPECT_EQ(r.next("ii")[1], 19.0);
  for (int k = 1; k <= 19; ++k) r.next("idd");
  EXPECT_EQ(r.next("id")[0], 2.0);
  EXPECT_EQ(r.next("ii")[1], 19.0);
  EXPECT_TRUE(r.done());
  // The runtime channel is closed so the failure message is on disk before ch10 is read.
  ctx.run.units.close(lttest::kRuntime);
  EXPECT_NE(lttest::read_file(dir_ + "/ch10").find("THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE"),
            std::string::npos);
}

TEST_F(CurveSprings, AnEarlierFailureDoesNotStopTheSprings) {
  lttest::set_soil(ctx, {{0.0, 1200.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0}});
  pile(1, 600.0, 24.0, 24.0, 100.0);
  // A nonzero status on entry is expected to survive the run while every node still gets its 19
  // points.
  int status = 29;
  const Block b = run(true, status);
  EXPECT_EQ(status, 29);
  ASSERT_EQ(b.node.size(), 3u);
  for (const auto& nd : b.node) EXPECT_EQ(nd.pts.size(), 19u);
}

TEST_F(CurveSprings, FormattedAndUnformattedCarryTheSameItems) {
  // Clay to 300 and sand below, a taper from 24 to 18, the ground line at 100 and three segments.
  // All of this puts nodes above ground, in clay and in sand.
  lttest::set_soil(ctx, {{0.0, 300.0, 1, 0.0347, 5.0, 0.0, 0.01, 2.0, 0.0},
                         {300.0, 1200.0, 4, 0.04, 0.0, 34.0, 0.0, 0.0, 0.0}});
  pile(1, 600.0, 24.0, 18.0, 100.0, 0.0, 100.0);
  edit_input(ctx).curvefile.ncf = 3;
  std::vector<std::string> files;
  for (bool unf : {false, true}) {
    ctx.run.units.close(kCurve);
    open_curve(unf);
    int status = 0;
    // Axial then torsion, each appending its block to the same file, which is why two blocks are
    // read back below.
    loadtransfer::AXIALLC(ctx, 1, status);
    loadtransfer::TORSIONLC(ctx, 1, status);
    EXPECT_EQ(status, 0);
    files.push_back(curve_bytes());
  }
  CurveReader f(files[0], false), u(files[1], true);
  ASSERT_EQ(f.count(), u.count());
  for (int block = 0; block < 2; ++block) {
    const Block a = curvetest::read_springs(f, false);
    const Block b = curvetest::read_springs(u, false);
    EXPECT_EQ(a.kind, b.kind);
    ASSERT_EQ(a.node.size(), b.node.size());
    for (std::size_t j = 0; j < a.node.size(); ++j) {
      EXPECT_EQ(a.node[j].insoil, b.node[j].insoil);
      // Formatted X values are rounded in the text, so they match only to about 5e-5.
      EXPECT_NEAR(a.node[j].X, b.node[j].X, 5e-5);
      ASSERT_EQ(a.node[j].pts.size(), b.node[j].pts.size());
      for (std::size_t k = 0; k < a.node[j].pts.size(); ++k) {
        EXPECT_EQ(a.node[j].pts[k].k, b.node[j].pts[k].k);
        EXPECT_NEAR(a.node[j].pts[k].x, b.node[j].pts[k].x, 1e-7 * std::fabs(b.node[j].pts[k].x));
        EXPECT_NEAR(a.node[j].pts[k].y, b.node[j].pts[k].y, 1e-7 * std::fabs(b.node[j].pts[k].y));
      }
    }
  }
  EXPECT_TRUE(f.done());
  EXPECT_TRUE(u.done());
}

}  // namespace
