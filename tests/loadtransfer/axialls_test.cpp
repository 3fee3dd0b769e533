// Load-settlement analysis of a pile property: branches, printed tables, stored tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/golden.hpp"
#include "core/status.hpp"
#include "loadtransfer/axialls.hpp"
#include "lt_fixture.hpp"

using namespace trelk::loadtransfer;
using lttest::Layer;
using lttest::Section;
using Branch = trelk::model::FixedArray<double, 1, kBranchPoints>;

namespace axialls_test {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

// The printed tables of the small pile below (driven, L 100 in, two increments, D 20 in,
// AE 1e7 lb, frictionless user-p-y soil with a tip resistance of 1000 psi), both
// directions, are in fixtures/axialls_loadxfer.txt and fixtures/axialls_tzlist.txt. The
// two list-directed records of the list file are checked by value, so the fixture holds
// "@LIST" in their place.
constexpr int kListRecords[] = {5, 6};

// The text with the given lines (from 1) replaced by a mark.
std::string mask_lines(const std::string& text, const int* first, const int* last, const std::string& mark) {
  std::string out;
  int n = 0;
  for (const auto& line : lttest::lines_of(text)) {
    ++n;
    out += (std::find(first, last, n) != last ? mark : line) + "\n";
  }
  return out;
}

class Axialls : public lttest::LtFiles {
 protected:
  struct Run {
    int status = 0, npoints = 0;
    Branch loads, moves;
  };
  Run run(int property, int direction, int k, int pile) {
    Run r;
    AXIALLS(ctx, property, direction, k, pile, r.status, r.npoints, r.loads, r.moves);
    return r;
  }
  // Frictionless soil (user p-y code, no side friction) with a tip resistance.
  void frictionless(double qmax) {
    Layer l{0.0, 2000.0, 5};
    l.gamma = 0.03;
    l.qmax = qmax;
    lttest::set_soil(ctx, {l});
  }
  void small_pile() {
    frictionless(1000.0);
    lttest::set_piletype(ctx, 1, 1, 100.0, 2, {{100.0, 20.0, 62.8, 10.0, 1e6}});
    Layer l{0.0, 200.0, 5};
    l.gamma = 0.03;
    l.qmax = 1000.0;
    lttest::set_soil(ctx, {l});
    set_pile(1, 0.0, 0.0);
  }
  double ax(int table, int k, int col) {
    auto& a = ctx.run.arrays;
    switch (table) {
      case 1: return a.AXTRCURV1(k, col);
      case 2: return a.AXTRCURV2(k, col);
      case 3: return a.AXTRCURV3(k, col);
      default: return a.AXTRCURV4(k, col);
    }
  }
};


TEST_F(Axialls, FrictionlessPileHeadIsTipPlusShortening) {
  frictionless(100.0);
  const double L = 600.0, AE = 100.0 * 3e6;
  lttest::set_piletype(ctx, 1, 1, L, 20, {{L, 24.0, 75.4, 100.0, 3e6}});
  set_pile(1, 0.0, 0.0);
  Run r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.npoints, 9);
  for (int j = 1; j <= 9; ++j) {
    const double tl = ax(1, 1, 10 + j), tm = ax(2, 1, 10 + j);
    EXPECT_DOUBLE_EQ(r.loads(j), tl) << j;
    EXPECT_NEAR(r.moves(j), tm + tl * L / AE, 1e-12) << j;
    EXPECT_EQ(ax(3, 1, 10 + j), r.loads(j));
    EXPECT_EQ(ax(4, 1, 10 + j), r.moves(j));
  }
  // Tip curve of a clay-like driven tip (code 5): w = 24 x 0.002, 24 x 0.013, ... and
  // q = 10000 x 0.25, 0.5, ...: at 0.05 in, 2500 + (0.05 - 0.048) / 0.264 x 2500.
  EXPECT_NEAR(ax(2, 1, 15), 0.05, 1e-8);
  EXPECT_NEAR(ax(1, 1, 15), 2500.0 + 0.002 / 0.264 * 2500.0, 1e-3);
  // The ninth movement is 2.0 (0.05 D1 = 1.2 is smaller): between 1.752 (9000) and 2.4
  // (10000).
  EXPECT_EQ(ax(2, 1, 19), 2.0);
  EXPECT_NEAR(ax(1, 1, 19), 9000.0 + 0.248 / 0.648 * 1000.0, 1e-3);
}

TEST_F(Axialls, UniformPlateauOfSideFriction) {
  // User p-y soil with a given maximum skin friction: API clay shape, which is flat at
  // 0.8 tmax from 0.02 D on. With D1 = 1 in, tip movements of 0.05 in and more put every
  // segment on the plateau.
  Layer l{0.0, 2000.0, 5};
  l.gamma = 0.03;
  l.fmax = 5.0;
  l.qmax = 100.0;
  lttest::set_soil(ctx, {l});
  const double L = 600.0, p = 40.0, AE = 50.0 * 4e6;
  lttest::set_piletype(ctx, 1, 1, L, 30, {{L, 1.0, p, 50.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  Run r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  const double t = sp(0.8) * 5.0;
  for (int j = 5; j <= 9; ++j) {
    const double tl = ax(1, 1, 10 + j), tm = ax(2, 1, 10 + j);
    EXPECT_NEAR(r.loads(j), tl + t * p * L, 1e-8) << j;
    EXPECT_NEAR(r.moves(j), tm + (tl * L + t * p * L * L / 2.0) / AE, 1e-11) << j;
  }
  // Every row, the rising part of the curves included: head load = tip load + the side
  // forces, each worked out from the printed depth table as p dl t(mid-point movement)
  // on the API clay curve (D 1 in, tmax 5). The accepted trial movement may differ from
  // the mid-point movement by the settling tolerance 1e-4 in: at the steepest slope of
  // the curve (937.5 psi/in) that is 0.094 psi per segment.
  const double zr[10] = {0, 0.0016, 0.0031, 0.0057, 0.008, 0.01, 0.02, 0.03, 0.05, 0.10};
  const double tr[10] = {0, 0.30, 0.50, 0.75, 0.90, 1.00, 0.80, 0.80, 0.80, 0.80};
  auto t_api = [&](double w) {
    if (w >= zr[9]) return 5.0 * tr[9];
    int i = 1;
    while (zr[i] <= w) ++i;
    return 5.0 * (tr[i - 1] + (w - zr[i - 1]) * (tr[i] - tr[i - 1]) / (zr[i] - zr[i - 1]));
  };
  const double dl = L / 30.0;
  std::istringstream depth(text(lttest::kTzDepth));
  std::string line;
  std::vector<double> load, move;
  int row = 0;
  while (std::getline(depth, line)) {
    int seg;
    double dist, ld, mv;
    if (line.size() != 55 || std::sscanf(line.c_str(), "%d %lf %lf %lf", &seg, &dist, &ld, &mv) != 4) continue;
    if (seg == 1) load.clear(), move.clear();
    load.push_back(ld);
    move.push_back(mv);
    if (seg < 31) continue;
    ++row;
    double sum = 0.0;
    for (int i = 0; i < 30; ++i) {
      const double wm = move[i] + (load[i] + (load[i] + load[i + 1]) / 2.0) * (dl / 4.0) / AE;
      sum += p * dl * t_api(wm);
    }
    EXPECT_NEAR(load[30], load[0] + sum, 30 * p * dl * 0.094 + 1e-6 * load[30]) << "row " << row;
    EXPECT_NEAR(load[30], r.loads(row), 1e-6 * r.loads(row));
    EXPECT_NEAR(load[0], ax(1, 1, 10 + row), 1e-6 * load[0]);
  }
  EXPECT_EQ(row, 9);
}

TEST_F(Axialls, HeadAboveGroundAddsNoFrictionAbove) {
  // The ground line 300 in below the head. Nodes every 20 in: the node at 280 is above the
  // ground (zero curve), the node at 300 on it, so the segment 280..300 gets half the
  // friction (linear in depth) and the 14 segments above it none; they still shorten.
  Layer l{300.0, 2000.0, 5};
  l.gamma = 0.03;
  l.fmax = 5.0;
  l.qmax = 100.0;
  lttest::set_soil(ctx, {l});
  const double L = 600.0, p = 40.0, AE = 50.0 * 4e6, dl = 20.0;
  lttest::set_piletype(ctx, 1, 1, L, 30, {{L, 1.0, p, 50.0, 4e6}});
  set_pile(1, 0.0, 300.0);
  Run r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  const double t = sp(0.8) * 5.0;
  for (int j = 5; j <= 9; ++j) {
    const double tl = ax(1, 1, 10 + j), tm = ax(2, 1, 10 + j);
    const double p300 = tl + t * p * 300.0;
    const double F = 0.5 * t * p * dl;
    EXPECT_NEAR(r.loads(j), p300 + F, 1e-8) << j;
    const double lower = (tl * 300.0 + t * p * 300.0 * 300.0 / 2.0) / AE;
    const double straddle = (p300 + F / 2.0) * dl / AE;
    const double upper = (p300 + F) * 280.0 / AE;
    EXPECT_NEAR(r.moves(j), tm + lower + straddle + upper, 1e-11) << j;
  }
}

TEST_F(Axialls, PrintedTablesByteForByte) {
  small_pile();
  ASSERT_EQ(run(1, 1, 1, 1).status, 0);
  ASSERT_EQ(run(1, 2, 1, 1).status, 0);

  EXPECT_TRUE(trelk::golden::matches("loadtransfer/fixtures/axialls_loadxfer.txt", text(lttest::kLoadXfer)));

  const std::string list_text = text(lttest::kTzList);
  EXPECT_TRUE(trelk::golden::matches("loadtransfer/fixtures/axialls_tzlist.txt",
                              mask_lines(list_text, std::begin(kListRecords), std::end(kListRecords), "@LIST")));
  const auto list = lttest::lines_of(list_text);
  ASSERT_GE(list.size(), 5u);
  // L, h and g0 in feet.
  double l = 0, h = -1, g = -1;
  ASSERT_EQ(std::sscanf(list[4].c_str(), "%lf %lf %lf", &l, &h, &g), 3);
  EXPECT_NEAR(l, 100.0 / 12.0, 1e-4);
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(g, 0.0);

  const auto depth = lttest::lines_of(text(lttest::kTzDepth));
  const std::string head = "       N    DEPTH      AXIAL LOAD           MOVEMENT";
  const std::string units = "              IN            LBS                 IN";
  // Direction 1: the heading record, the list record, then nine blocks of 6 lines;
  // direction 2: nine blocks.
  ASSERT_EQ(depth.size(), 4u + 18u * 6u);
  EXPECT_EQ(depth[0], "");
  EXPECT_EQ(depth[1], "     T-Z CURVES, PILE PROPERTY:    1");
  EXPECT_EQ(depth[2], "");
  int a, b, c, n;
  ASSERT_EQ(std::sscanf(depth[3].c_str(), "%d %d %d %d", &a, &b, &c, &n), 4);
  EXPECT_EQ(a * 100 + b * 10 + c, 919);
  EXPECT_EQ(n, 2);
  const std::vector<std::string> block5_pull = {
      "", head, units,
      "       1   100.000   -0.2613636E-01      -0.5000000E-01",
      "       2    50.000   -0.2613636E-01      -0.5000013E-01",
      "       3     0.000   -0.2613636E-01      -0.5000026E-01",
  };
  const std::vector<std::string> block5_push = {
      "", head, units,
      "       1   100.000    0.2613636E+04       0.5000000E-01",
      "       2    50.000    0.2613636E+04       0.6306818E-01",
      "       3     0.000    0.2613636E+04       0.7613636E-01",
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(depth[4 + 4 * 6 + i], block5_pull[i]);
    EXPECT_EQ(depth[4 + 13 * 6 + i], block5_push[i]);
  }
}

TEST_F(Axialls, StoredTablesMirroredAndAntisymmetric) {
  // No tip resistance at all (zero cohesion, no data value) and no side friction: the two
  // branches are equal, so the stored curve is antisymmetric about column 10.
  frictionless(0.0);
  lttest::set_piletype(ctx, 2, 2, 480.0, 12, {{480.0, 36.0, 113.0, 1000.0, 4e6}});
  set_pile(3, 0.0, 0.0);
  ctx.run.arrays.AXTRCURV1(4, 10) = ctx.run.arrays.AXTRCURV2(4, 10) = 0.0;
  Run pull = run(2, 1, 4, 3);
  Run push = run(2, 2, 4, 3);
  ASSERT_EQ(pull.status, 0);
  ASSERT_EQ(push.status, 0);
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(ax(t, 4, 10), 0.0);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(ax(t, 4, 10 - i), -ax(t, 4, 10 + i)) << t << " " << i;
  }
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(pull.moves(i), -ax(4, 4, 10 - i));  // magnitudes, from the pull-out branch
    EXPECT_EQ(push.moves(i), ax(4, 4, 10 + i));
    EXPECT_GT(ax(2, 4, 10 + i), ax(2, 4, 9 + i));  // increasing through the origin
  }
}

TEST_F(Axialls, PullOutBranchClayTip) {
  // Driven pile with a soft-clay tip (c = 10 psi, e50 0.01, Dtip 12): W = 0.96 in; from
  // the ninth tip-curve point on the tip load is 9 c A with A = 1e-4.
  Layer l{0.0, 2000.0, 1};
  l.gamma = 0.03;
  l.c = 10.0;
  l.e50 = 0.01;
  l.fmax = 1.0;
  lttest::set_soil(ctx, {l});
  lttest::set_piletype(ctx, 1, 1, 400.0, 10, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  Run r = run(1, 1, 1, 1);
  ASSERT_EQ(r.status, 0);
  const double tipq = 9.0 * 10.0 * sp(1e-4);
  EXPECT_NEAR(ax(1, 1, 2), -tipq, 1e-15);  // 1.0 in
  EXPECT_NEAR(ax(1, 1, 1), -tipq, 1e-15);  // 2.0 in
  EXPECT_LT(ax(1, 1, 9), 0.0);
  for (int j = 1; j <= 9; ++j) {
    EXPECT_GT(r.loads(j), 0.0);
    EXPECT_GT(r.moves(j), 0.0);
    EXPECT_EQ(ax(3, 1, 10 - j), -r.loads(j));
  }
  // Loads grow with the tip movement while the driven-pile curves rise to their peak
  // (0.08 in); they soften beyond it.
  for (int j = 2; j <= 4; ++j) EXPECT_GT(r.loads(j), r.loads(j - 1));
}

TEST_F(Axialls, TipStatusesWithWarnings) {
  // Vuggy limestone (code 6) is clay-like at a driven tip and has no default e50: status 32.
  Layer l{0.0, 2000.0, 6};
  l.gamma = 0.03;
  l.c = 10.0;
  lttest::set_soil(ctx, {l});
  lttest::set_piletype(ctx, 1, 1, 400.0, 10, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  Run r = run(1, 2, 1, 1);
  EXPECT_EQ(r.status, 32);
  EXPECT_EQ(r.npoints, 0);
  const std::string warn32 =
      "\n                             **** WARNING ****\n"
      "     THE VALUE OF E50 AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE\n";
  EXPECT_EQ(text(lttest::kResults), warn32);
  EXPECT_EQ(text(lttest::kRuntime), warn32);
}

TEST_F(Axialls, ZeroCohesionAtClayTip) {
  // Soft clay with e50 but no cohesion and no tip data: status 33.
  Layer l{0.0, 2000.0, 1};
  l.gamma = 0.03;
  l.e50 = 0.01;
  l.fmax = 1.0;
  lttest::set_soil(ctx, {l});
  lttest::set_piletype(ctx, 1, 1, 400.0, 10, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  EXPECT_EQ(run(1, 2, 1, 1).status, 33);
  EXPECT_EQ(text(lttest::kRuntime),
            "\n                             **** WARNING ****\n"
            "     THE VALUE OF COHESION AT TIP OF PILE IS EQUAL TO ZERO, LS CURVE\n");
}

TEST_F(Axialls, SiUnitsTipMovements) {
  set_units(2);
  frictionless(500.0);
  lttest::set_piletype(ctx, 1, 2, 10.0, 10, {{10.0, 0.6, 1.885, 0.283, 2.5e7}});
  set_pile(1, 0.0, 0.0);
  ASSERT_EQ(run(1, 2, 1, 1).status, 0);
  EXPECT_NEAR(ax(2, 1, 11), 0.0001 * 0.0254, 1e-12);
  EXPECT_NEAR(ax(2, 1, 19), 2.0 * sp(0.0254), 1e-12);  // 0.0508 m: 0.05 D1 = 0.03 is smaller
  // A very wide shaft: 0.05 D1 = 2.5 exceeds 2.0.
  lttest::set_piletype(ctx, 1, 2, 10.0, 10, {{10.0, 50.0, 157.0, 1963.0, 2.5e7}});
  ASSERT_EQ(run(1, 2, 1, 1).status, 0);
  EXPECT_NEAR(ax(2, 1, 19), sp(0.05) * 50.0 * sp(0.0254), 1e-12);
}

TEST_F(Axialls, BadGeometryIsRefused) {
  frictionless(100.0);
  lttest::set_piletype(ctx, 1, 1, 400.0, 0, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  EXPECT_EQ(run(1, 2, 1, 1).status, trelk::kStatusInputError);
  lttest::set_piletype(ctx, 1, 1, 400.0, 201, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  EXPECT_EQ(run(1, 2, 1, 1).status, trelk::kStatusInputError);
  lttest::set_piletype(ctx, 1, 1, 400.0, 10, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  EXPECT_EQ(run(0, 2, 1, 1).status, trelk::kStatusInputError);
  EXPECT_EQ(run(1, 3, 1, 1).status, trelk::kStatusInputError);
  EXPECT_EQ(run(1, 2, 1, 99).status, trelk::kStatusInputError);
  EXPECT_EQ(run(1, 2, 1, 1).status, 0);
}

TEST_F(Axialls, NoSoilLayersIsRefused) {
  lttest::set_piletype(ctx, 1, 1, 400.0, 10, {{400.0, 12.0, 37.7, 113.0, 4e6}});
  set_pile(1, 0.0, 0.0);
  EXPECT_EQ(run(1, 2, 1, 1).status, trelk::kStatusInputError);

  // The check the input echo makes before any curve is generated.
  int status = 0;
  check_generated_curve_soil(ctx, status);
  EXPECT_EQ(status, 0);  // no generated curves asked for
  ctx.run.numconst.nlsgen = 1;
  check_generated_curve_soil(ctx, status);
  EXPECT_EQ(status, trelk::kStatusInputError);
  const std::string log = text(lttest::kRuntime);
  EXPECT_NE(log.find("NO SOIL LAYERS"), std::string::npos);
  EXPECT_NE(log.find("NEED SOIL LAYERS"), std::string::npos);
  frictionless(100.0);
  status = 0;
  check_generated_curve_soil(ctx, status);
  EXPECT_EQ(status, 0);
}

TEST_F(Axialls, MarchThatDoesNotSettleEndsTheRun) {
  // A section without stiffness (modulus 0): the march cannot give a movement.
  frictionless(100.0);
  lttest::set_piletype(ctx, 1, 1, 400.0, 10, {{400.0, 12.0, 37.7, 113.0, 0.0}});
  set_pile(1, 0.0, 0.0);
  Run r = run(1, 2, 7, 1);
  EXPECT_EQ(r.status, trelk::kStatusNoSettle);
  EXPECT_EQ(r.npoints, 0);
  const std::string log = text(lttest::kRuntime);
  EXPECT_NE(log.find("DID NOT SETTLE: LS CURVE 7, PILE PROPERTY 1, DIRECTION 2, ASSUMED TIP MOVEMENT 1, "
                     "SEGMENT 1 FROM THE TIP"),
            std::string::npos)
      << log;
}

TEST_F(Axialls, BatterPileUsesVerticalSpacingForCurves) {
  // With the batter switch on, the tip lies at h + L cos(theta): a pile of 600 in at
  // 60 degrees reaches 300 in, above the bottom of a thin clay layer (which at 400
  // would be beyond the soil).
  Layer l{0.0, 350.0, 5};
  l.gamma = 0.03;
  l.qmax = 100.0;
  lttest::set_soil(ctx, {l});
  lttest::set_piletype(ctx, 1, 1, 600.0, 20, {{600.0, 24.0, 75.4, 100.0, 3e6}});
  set_pile(1, 0.0, 0.0, 3.141592653589793 / 3.0);
  EXPECT_NE(run(1, 2, 1, 1).status, 0);  // without the switch the pile reaches 600
  ctx.run.anlctl.ctl(15) = 1;
  Run r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  // Shortening still over the full length L.
  EXPECT_NEAR(r.moves(9), ax(2, 1, 19) + ax(1, 1, 19) * 600.0 / 3e8, 1e-12);
}

TEST_F(Axialls, FrictionAngleInDegreesAsFactorTimesAngle) {
  // The friction angle of an axial curve point is 180 / 3.1416 x phi. For this phi that
  // product is exactly 38 degrees (phi x 180 / 3.1416 would give 38.00000000000001), so
  // the hyperbola of a driven pile in sand takes k0 = 14000 + 1333.3 x 3 = 17999.9, not
  // the 18000 of the plateau above 38 degrees.
  const double phi = 0.6632266441980998;
  ASSERT_EQ(180.0 / sp(3.1416) * phi, 38.0);
  ASSERT_GT(phi * 180.0 / sp(3.1416), 38.0);
  Layer l{0.0, 2000.0, 4};
  l.gamma = 0.03;
  l.fmax = 100.0;
  l.qmax = 100.0;
  lttest::set_soil(ctx, {l});
  ctx.tables.soilcurves.SCPHI(1) = ctx.tables.soilcurves.SCPHI(2) = phi;
  // A practically rigid pile: every segment moves with the tip.
  const double L = 600.0, p = 40.0, dl = 20.0;
  lttest::set_piletype(ctx, 1, 1, L, 30, {{L, 12.0, p, 50.0, 1e30}});
  set_pile(1, 0.0, 0.0);
  Run r = run(1, 2, 1, 1);
  ASSERT_EQ(r.status, 0);
  // First assumed tip movement 0.0001 in, below point 2 of the hyperbola (0.01 in).
  const double u = sp(0.0001), z2 = sp(0.01);
  auto side = [&](double k0) {
    const double t2 = z2 / (z2 / 100.0 + 144.0 / k0);
    return 30.0 * p * dl * (u * t2 / z2);
  };
  const double expect = side(14000.0 + sp(1333.3) * 3.0);
  EXPECT_NEAR(r.loads(1) - ax(1, 1, 11), expect, 1e-10 * expect);
  EXPECT_GT(std::abs(side(18000.0) - expect), 1e-6 * expect);  // the test tells the two apart
}

}  // namespace axialls_test
