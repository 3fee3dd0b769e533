// The slab model of the cap: mesh numbering and coordinates, the concentrated loads with
// the torsion point loads, the pile records, and both model files of a small slab checked
// line by line against their record layouts.
#include "slab/slabmodel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "slab/stagefiles.hpp"
#include "stage_fixture.hpp"
#include "run/inputedit.hpp"

namespace {

using trelk::slab::SlabGeometry;

SlabGeometry geom(int ny, int nz, double L, double W, double T, double yoff = 0.0, double zoff = 0.0) {
  SlabGeometry g;
  g.ny = ny;
  g.nz = nz;
  g.length = L;
  g.width = W;
  g.thick = T;
  g.yoff = yoff;
  g.zoff = zoff;
  return g;
}

TEST(SlabMesh, TwoByOneElements) {
  EXPECT_EQ(trelk::slab::slab_npoin(2, 1), 13);
  EXPECT_EQ(trelk::slab::slab_element(2, 1, 1), (std::array<int, 8>{1, 3, 11, 9, 2, 7, 10, 6}));
  EXPECT_EQ(trelk::slab::slab_element(2, 2, 1), (std::array<int, 8>{3, 5, 13, 11, 4, 8, 12, 7}));
  EXPECT_EQ(trelk::slab::slab_nodes(geom(2, 1, 4.0, 2.0, 1.0)).size(), 13u);
}

TEST(SlabMesh, OneElementNodesAndOrder) {
  const auto n = trelk::slab::slab_nodes(geom(1, 1, 4.0, 2.0, 1.0));
  const std::vector<std::array<double, 2>> want = {{-2, 1}, {0, 1}, {2, 1}, {-2, 0}, {2, 0}, {-2, -1}, {0, -1}, {2, -1}};
  EXPECT_EQ(n, want);
  EXPECT_EQ(trelk::slab::slab_element(1, 1, 1), (std::array<int, 8>{1, 3, 8, 6, 2, 5, 7, 4}));
}

// Every element's nodes: corners at the ends of the element's Y and Z spans, mid-sides at
// the middle of their edges, and the corners counter-clockwise in the solution's (x, y) =
// (Z, Y): a positive area by the shoelace formula.
TEST(SlabMesh, ElementsOfALargerMeshAreConsistent) {
  const SlabGeometry g = geom(4, 3, 12.0, 9.0, 1.0, 0.7, -0.4);
  const auto n = trelk::slab::slab_nodes(g);
  ASSERT_EQ(static_cast<int>(n.size()), trelk::slab::slab_npoin(4, 3));
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 4; ++i) {
      const auto e = trelk::slab::slab_element(4, i, j);
      auto at = [&](int k) { return n[static_cast<std::size_t>(e[static_cast<std::size_t>(k)] - 1)]; };
      const double ylo = 0.7 - 6.0 + 3.0 * (i - 1), zhi = 4.5 + 0.4 - 3.0 * (j - 1);
      EXPECT_NEAR(at(0)[0], ylo, 1e-12);
      EXPECT_NEAR(at(0)[1], zhi, 1e-12);
      EXPECT_NEAR(at(2)[0], ylo + 3.0, 1e-12);
      EXPECT_NEAR(at(2)[1], zhi - 3.0, 1e-12);
      for (int m = 0; m < 4; ++m) {
        for (int c = 0; c < 2; ++c) {
          EXPECT_NEAR(at(4 + m)[c], 0.5 * (at(m)[c] + at((m + 1) % 4)[c]), 1e-12) << i << " " << j << " " << m;
        }
      }
      double area2 = 0.0;  // x = Z, y = Y
      for (int m = 0; m < 4; ++m) area2 += at(m)[1] * at((m + 1) % 4)[0] - at((m + 1) % 4)[1] * at(m)[0];
      EXPECT_NEAR(0.5 * area2, 9.0, 1e-9);
    }
  }
}

TEST(SlabMesh, OffsetsMoveTheMesh) {
  const auto base = trelk::slab::slab_nodes(geom(2, 2, 4.0, 2.0, 1.0));
  const auto z = trelk::slab::slab_nodes(geom(2, 2, 4.0, 2.0, 1.0, 0.0, 0.5));
  const auto y = trelk::slab::slab_nodes(geom(2, 2, 4.0, 2.0, 1.0, 0.5, 0.0));
  ASSERT_EQ(base.size(), z.size());
  for (std::size_t i = 0; i < base.size(); ++i) {
    EXPECT_DOUBLE_EQ(z[i][0], base[i][0]);
    EXPECT_NEAR(z[i][1], base[i][1] - 0.5, 1e-12);
    EXPECT_NEAR(y[i][0], base[i][0] + 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(y[i][1], base[i][1]);
  }
}

// Moment about X (Y FZ - Z FY) and net force of the load records.
struct Sum {
  double fx = 0, fy = 0, fz = 0, mx = 0;
};
Sum sum_of(const std::vector<std::array<double, 9>>& rec) {
  Sum s;
  for (const auto& r : rec) {
    s.fx += r[3];
    s.fy += r[4];
    s.fz += r[5];
    s.mx += r[6] + r[1] * r[5] - r[2] * r[4];
  }
  return s;
}

TEST(SlabLoads, TinyTorsionIsNotRepresented) {
  const std::array<double, 6> load{5.0, 1.0, 2.0, 1e-11, 3.0, 4.0};
  const auto rec = trelk::slab::slab_loads(geom(2, 2, 10.0, 8.0, 1.5), load);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0], (std::array<double, 9>{0, 0, 0, 5.0, 1.0, 2.0, 0.0, 3.0, 4.0}));
}

TEST(SlabLoads, EightTorsionLoadsApplyTheMomentAndNoForce) {
  const std::array<double, 6> load{0.0, 0.0, 0.0, 100.0, 0.0, 0.0};
  const auto rec = trelk::slab::slab_loads(geom(2, 2, 10.0, 8.0, 1.5), load);
  ASSERT_EQ(rec.size(), 9u);
  const Sum s = sum_of(rec);
  EXPECT_NEAR(s.mx, 100.0, 1e-12);
  EXPECT_NEAR(s.fy, 0.0, 1e-12);
  EXPECT_NEAR(s.fz, 0.0, 1e-12);
  // r = 1.5 (the thickness), F = 100 / 12, the signs and places of the table.
  const double F = 100.0 / 12.0, c = std::sqrt(0.5);
  EXPECT_EQ(rec[1], (std::array<double, 9>{0, 1.5, 0, 0, 0, F, 0, 0, 0}));
  EXPECT_EQ(rec[2], (std::array<double, 9>{0, 0, 1.5, 0, -F, 0, 0, 0, 0}));
  EXPECT_NEAR(rec[7][1], -c * 1.5, 1e-15);
  EXPECT_NEAR(rec[7][2], -c * 1.5, 1e-15);
  EXPECT_NEAR(rec[7][4], c * F, 1e-13);
  EXPECT_NEAR(rec[7][5], -c * F, 1e-13);
  EXPECT_EQ(rec[8][3], 0.0);
  // Each load is tangential: its moment is r F = MX / 8.
  for (std::size_t i = 1; i <= 8; ++i) EXPECT_NEAR(rec[i][1] * rec[i][5] - rec[i][2] * rec[i][4], 12.5, 1e-12) << i;
}

TEST(SlabLoads, TheResultantKeepsItsOtherComponentsAndMxApplies) {
  const std::array<double, 6> load{-70.0, 12.0, -8.0, -45.0, 6.0, -2.0};
  const auto rec = trelk::slab::slab_loads(geom(3, 2, 6.0, 5.0, 2.0, 0.4, -0.3), load);
  const Sum s = sum_of(rec);
  EXPECT_NEAR(s.fx, -70.0, 1e-12);
  EXPECT_NEAR(s.fy, 12.0, 1e-12);
  EXPECT_NEAR(s.fz, -8.0, 1e-12);
  EXPECT_NEAR(s.mx, -45.0, 1e-12);
}

// The points stay strictly inside the slab when its edge is nearer to the origin than the
// thickness: r = min(T, 0.999 (L/2 - |YOFF|), 0.999 (W/2 - |ZOFF|)).
TEST(SlabLoads, RadiusKeepsThePointsOnTheSlab) {
  struct Case {
    SlabGeometry g;
    double r;
  } cases[] = {{geom(2, 2, 10.0, 8.0, 1.5), 1.5},
               {geom(2, 2, 4.0, 2.0, 3.0), 0.999},
               {geom(2, 2, 4.0, 6.0, 3.0, 0.5, 0.0), 0.999 * 1.5},
               {geom(2, 2, 8.0, 2.0, 3.0, 0.0, -0.25), 0.999 * 0.75}};
  const std::array<double, 6> load{0.0, 0.0, 0.0, 10.0, 0.0, 0.0};
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(trelk::slab::torsion_radius(k.g), k.r);
    const auto rec = trelk::slab::slab_loads(k.g, load);
    const double y0 = k.g.yoff - 0.5 * k.g.length, z0 = 0.5 * k.g.width - k.g.zoff;
    for (const auto& r : rec) {
      EXPECT_GT(r[1], y0);
      EXPECT_LT(r[1], y0 + k.g.length);
      EXPECT_LT(r[2], z0);
      EXPECT_GT(r[2], z0 - k.g.width);
    }
    EXPECT_NEAR(sum_of(rec).mx, 10.0, 1e-12);
  }
}

// Finite-element form: x = Z, y = Y, components (FZ, FY, -FX, -MY, MZ, -MX): the moment
// about Y turns the slab's normal in the x-z plane, against theta-x (the slope dw/dx with
// w = -X), the moment about Z in the y-z plane, with theta-y.
TEST(SlabLoads, FiniteElementFormTurnsTheAxes) {
  const std::array<double, 9> rec{0.0, 1.5, -2.5, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0};
  EXPECT_EQ(trelk::slab::fe_load(rec), (std::array<double, 8>{-2.5, 1.5, 30.0, 20.0, -10.0, -50.0, 60.0, -40.0}));
  const auto zero = trelk::slab::fe_load({0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (double v : zero) EXPECT_FALSE(std::signbit(v));  // written as 0, not -0
}

class SlabModelFile : public slabstagetest::StageFixture {};

TEST_F(SlabModelFile, ConnectionFlagsAndDirectionTerms) {
  auto& A = ctx.run.arrays;
  A.PILEX(1) = 3.0;
  A.PILEY(1) = -4.0;
  A.PILEZ(1) = 5.0;
  A.PILEALPHA(1) = 1.5707963267948966;
  A.PILEBETA(1) = 0.0;
  A.PILEANG3(1) = 0.0;
  A.PILECONN(1) = 1;  // PIN
  EXPECT_EQ(trelk::slab::slab_pile(ctx, 1), (std::array<double, 9>{3.0, -4.0, 5.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0}));
  for (int conn : {2, 3}) {  // FIX, RES
    A.PILECONN(1) = conn;
    const auto r = trelk::slab::slab_pile(ctx, 1);
    EXPECT_EQ(r[6], 1.0);
    EXPECT_EQ(r[7], 1.0);
    EXPECT_EQ(r[8], 1.0);
  }
  // A battered pile: |cos a|, |cos g cos b|, |sin g cos b|.
  A.PILEALPHA(1) = 2.0;
  A.PILEBETA(1) = -0.5;
  A.PILEANG3(1) = 2.5;
  const auto r = trelk::slab::slab_pile(ctx, 1);
  EXPECT_DOUBLE_EQ(r[3], std::fabs(std::cos(2.0)));
  EXPECT_DOUBLE_EQ(r[4], std::fabs(std::cos(2.5) * std::cos(-0.5)));
  EXPECT_DOUBLE_EQ(r[5], std::fabs(std::sin(2.5) * std::cos(-0.5)));
  EXPECT_EQ(trelk::slab::fe_pile(r)[0], 5.0);
  EXPECT_EQ(trelk::slab::fe_pile(r)[1], -4.0);
}

// A one-element slab with one pile: every record of both files, worked out by hand from
// the record layouts.
TEST_F(SlabModelFile, BothModelFilesOfOneElement) {
  auto& cm = edit_input(ctx).capmode;
  cm.slabdiv1 = cm.slabdiv2 = 1;
  cm.slabfile1 = 3e6;
  cm.slabfile2 = 0.2;
  edit_input(ctx).caprec.capleny = 4.0;
  edit_input(ctx).caprec.capwidz = 2.0;
  edit_input(ctx).caprec.capthkx = 0.5;
  ctx.state.capctl.STEPFIRST = 0.25;
  ctx.state.capctl.STEPMIN = 0.01;
  ctx.state.capctl.CAPITMAX = 50;
  ctx.state.capctl.CAPTOL = 1e-5;
  make_pile(1, 1200.0, 40, 1e10);
  ctx.run.arrays.PILEY(1) = 1.0;
  ctx.run.arrays.PILEZ(1) = -0.5;
  ctx.run.numconst.npiles = 1;  // PIN head, vertical (ALPHA 0, BETA PI/2)
  const std::array<double, 6> load{100.0, 10.0, -20.0, 0.0, 5.0, 6.0};
  std::string why;
  ASSERT_TRUE(trelk::slab::WRITESLAB(ctx, load, why)) << why;
  EXPECT_EQ(file("case.sfe"),
            " TEST OF TRELK5_FC\n"
            "       8       1       1       8       2       0       0       0       0       0       1       0"
            "       0       0       1       1\n"
            "    0.2500    0.0000    1.0000    0.0100        50  0.10000E-04\n"
            "       1       1       1       1       3       8       6       2       5       7       4\n"
            "       1       1      1.0000     -2.0000\n"
            "       2       2      1.0000      0.0000\n"
            "       3       3      1.0000      2.0000\n"
            "       4       4      0.0000     -2.0000\n"
            "       5       5      0.0000      2.0000\n"
            "       6       6     -1.0000     -2.0000\n"
            "       7       7     -1.0000      0.0000\n"
            "       8       8     -1.0000      2.0000\n"
            "       1  0.30000E+07  0.20000E+00  0.50000E+00\n"
            "  0.00000E+00  0.00000E+00 -0.20000E+02  0.10000E+02 -0.10000E+03 -0.50000E+01  0.60000E+01  0.00000E+00\n"
            " -0.50000E+00  0.10000E+01  0.10000E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\n");
  EXPECT_EQ(file("case.skw"),
            " TRELK5_FC\n"
            " TITLE\n"
            " TEST OF TRELK5_FC\n"
            " ELEMENT_DATA\n"
            " QUAD8  REDUCED_INTEGRATION\n"
            "*       1       1       1       3       8       6       2       5       7       4\n"
            " END_ELEMENT_DATA\n"
            " NODE_DATA\n"
            "*       1      0.0000     -2.0000      1.0000\n"
            "*       2      0.0000      0.0000      1.0000\n"
            "*       3      0.0000      2.0000      1.0000\n"
            "*       4      0.0000     -2.0000      0.0000\n"
            "*       5      0.0000      2.0000      0.0000\n"
            "*       6      0.0000     -2.0000     -1.0000\n"
            "*       7      0.0000      0.0000     -1.0000\n"
            "*       8      0.0000      2.0000     -1.0000\n"
            " END_NODE_DATA\n"
            " MATERIAL_DATA\n"
            "*    ALL  0.30000E+07  0.20000E+00  0.50000E+00\n"
            " END_MATERIAL_DATA\n"
            " CONCENTRATED_LOAD_DATA\n"
            "*  0.00000E+00  0.00000E+00  0.00000E+00  0.10000E+03  0.10000E+02 -0.20000E+02  0.00000E+00  0.50000E+01"
            "  0.60000E+01\n"
            " END_CONCENTRATED_LOAD_DATA\n"
            " TOTAL_CONCENTRATED_STIFFNESS_DATA\n"
            "*  0.00000E+00  0.10000E+01 -0.50000E+00  0.10000E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00"
            "  0.00000E+00\n"
            " END_TOTAL_CONCENTRATED_STIFFNESS_DATA\n"
            " TIME_STEPPING_DATA\n"
            "    0.2500    0.0000    1.0000    0.0100        50  0.10000E-04\n"
            " END_TIME_STEPPING_DATA\n"
            " END_DATA\n");
}

// MX = 100 on a 10 by 8 cap 1.5 thick: r = 1.5, F = 100 / 12, c r = 1.06066 and
// c F = 5.89256. The torsion loads of records 8 and 9 at (Y, Z) = (-c r, -c r) and
// (c r, -c r), tangential, with FX = 0: in the keyword layout in pile-group axes, in the
// numeric layout as (Z, Y) and (FZ, FY, -FX, MZ, MY, -MX).
TEST_F(SlabModelFile, TorsionLoadsInBothLayouts) {
  auto& cm = edit_input(ctx).capmode;
  cm.slabdiv1 = cm.slabdiv2 = 2;
  edit_input(ctx).caprec.capleny = 10.0;
  edit_input(ctx).caprec.capwidz = 8.0;
  edit_input(ctx).caprec.capthkx = 1.5;
  ctx.run.numconst.npiles = 0;
  const std::array<double, 6> load{0.0, 0.0, 0.0, 100.0, 0.0, 0.0};
  std::string why;
  ASSERT_TRUE(trelk::slab::WRITESLAB(ctx, load, why)) << why;
  // Numeric: title, control, time, 4 elements, 21 nodes, material, then the nine loads.
  const auto num = trelk::testutil::lines_of(file("case.sfe"));
  ASSERT_EQ(num.size(), 3u + 4u + 21u + 1u + 9u);
  EXPECT_EQ(num[1].substr(80, 8), "       9");  // NCLOD
  EXPECT_EQ(num[29],
            "  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(num[30],
            "  0.00000E+00  0.15000E+01  0.83333E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(num[36],
            " -0.10607E+01 -0.10607E+01 -0.58926E+01  0.58926E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  EXPECT_EQ(num[37],
            " -0.10607E+01  0.10607E+01  0.58926E+01  0.58926E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
  const auto key = trelk::testutil::lines_of(file("case.skw"));
  const auto at = std::find(key.begin(), key.end(), " CONCENTRATED_LOAD_DATA");
  ASSERT_NE(at, key.end());
  ASSERT_GT(key.end() - at, 10);
  EXPECT_EQ(at[1], "*  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00"
                   "  0.00000E+00  0.00000E+00");
  EXPECT_EQ(at[8], "*  0.00000E+00 -0.10607E+01 -0.10607E+01  0.00000E+00  0.58926E+01 -0.58926E+01  0.00000E+00"
                   "  0.00000E+00  0.00000E+00");
  EXPECT_EQ(at[9], "*  0.00000E+00  0.10607E+01 -0.10607E+01  0.00000E+00  0.58926E+01  0.58926E+01  0.00000E+00"
                   "  0.00000E+00  0.00000E+00");
  EXPECT_EQ(at[10], " END_CONCENTRATED_LOAD_DATA");
}

// No piles: the control record ends with 0, 1 and no pile record follows.
TEST_F(SlabModelFile, NoPiles) {
  ctx.run.numconst.npiles = 0;
  const std::array<double, 6> load{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  std::string why;
  ASSERT_TRUE(trelk::slab::WRITESLAB(ctx, load, why)) << why;
  const auto lines = trelk::testutil::lines_of(file("case.sfe"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 16), "       0       1");
  // title, control, time, 9 elements, 40 nodes, material, one load.
  EXPECT_EQ(lines.size(), 3u + 9u + 40u + 1u + 1u);
}

}  // namespace
