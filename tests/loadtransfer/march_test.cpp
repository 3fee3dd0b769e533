// The tip-to-head march on hand-built curves and sections.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "loadtransfer/march.hpp"

using namespace trelk::loadtransfer;

namespace {

// Uniform pile: one section of perimeter p and rigidity AE over length L.
void one_section(SectionList& sl, double L, double p, double ae) {
  sl.count = 2;
  sl.dist(1) = 0.0;
  sl.dist(2) = L;
  sl.perim(1) = sl.perim(2) = p;
  sl.ae(1) = sl.ae(2) = ae;
}

// n + 1 nodes from x = h down at spacing dlv, every node with the curve c.
void same_curves(CurveSet& cs, int n, double h, double dlv, const TzCurve& c) {
  cs.count = n + 1;
  for (int j = 1; j <= n + 1; ++j) {
    cs.x(j) = h + (j - 1) * dlv;
    cs.curve(j) = c;
  }
}

// A curve that is flat at t from the smallest movement on.
TzCurve plateau(double t) {
  TzCurve c;
  c.z(1) = 0.0;
  c.t(1) = 0.0;
  for (int i = 2; i <= 10; ++i) {
    c.z(i) = 1e-9 * i;
    c.t(i) = t;
  }
  return c;
}

// A linear curve t = k z up to z = zmax, flat beyond.
TzCurve linear(double k, double zmax) {
  TzCurve c;
  for (int i = 1; i <= 10; ++i) {
    c.z(i) = zmax * (i - 1) / 9.0;
    c.t(i) = k * c.z(i);
  }
  return c;
}

struct Scratch {
  CurveSet nodes;
  SectionList sl;
  MarchResult r;
};

}  // namespace

TEST(March, FrictionlessPileShortensElastically) {
  auto s = std::make_unique<Scratch>();
  const int n = 20;
  const double L = 600.0, AE = 3.0e8, TL = 50000.0, tm = 0.05;
  same_curves(s->nodes, n, 0.0, L / n, plateau(0.0));
  one_section(s->sl, L, 40.0, AE);
  const MarchGeometry g{n, L, L, L / n, L / n, 0.0};
  ASSERT_TRUE(axial_march(s->nodes, s->sl, g, TL, tm, s->r));
  EXPECT_EQ(s->r.segments, n);
  EXPECT_DOUBLE_EQ(s->r.load(1), TL);
  EXPECT_NEAR(s->r.move(1), tm + TL * L / AE, 1e-12);
  // Linear along the pile.
  EXPECT_NEAR(s->r.move(11), tm + TL * (L / 2) / AE, 1e-12);
  EXPECT_NEAR(s->r.lower_dist(1), L, 1e-9);
  EXPECT_NEAR(s->r.lower_dist(n), L / n, 1e-9);
}

TEST(March, UniformPlateauOfSideFriction) {
  auto s = std::make_unique<Scratch>();
  const int n = 40;
  const double L = 800.0, AE = 2.0e8, p = 37.7, t = 6.5, TL = 1200.0, tm = 0.2;
  same_curves(s->nodes, n, 10.0, L / n, plateau(t));
  one_section(s->sl, L, p, AE);
  const MarchGeometry g{n, L, L, L / n, L / n, 10.0};
  ASSERT_TRUE(axial_march(s->nodes, s->sl, g, TL, tm, s->r));
  EXPECT_NEAR(s->r.load(1), TL + t * p * L, 1e-8);
  EXPECT_NEAR(s->r.move(1), tm + (TL * L + t * p * L * L / 2.0) / AE, 1e-12);
  // Half way up: the friction of the lower half.
  EXPECT_NEAR(s->r.load(21), TL + t * p * L / 2, 1e-8);
}

TEST(March, SegmentsAboveTheFirstNodeCarryNoFriction) {
  // Nodes start 200 below the head coordinate: the upper segments only shorten.
  auto s = std::make_unique<Scratch>();
  const int n = 10;
  const double L = 400.0, AE = 1e8, p = 10.0, t = 2.0;
  s->nodes.count = 6;
  for (int j = 1; j <= 6; ++j) {
    s->nodes.x(j) = 200.0 + (j - 1) * 40.0;
    s->nodes.curve(j) = plateau(t);
  }
  one_section(s->sl, L, p, AE);
  const MarchGeometry g{n, L, L, L / n, L / n, 0.0};
  ASSERT_TRUE(axial_march(s->nodes, s->sl, g, 0.0, 0.1, s->r));
  // Segments with mid-points below 200 carry friction: 5 segments of 40.
  EXPECT_NEAR(s->r.load(1), t * p * 200.0, 1e-9);
}

TEST(March, EquilibriumOnAStiffeningCurve) {
  // Linear t-z curve: every segment's load step equals p dl t(mid-point movement), and the
  // mid-point movement is the elastic one of the lower half segment.
  auto s = std::make_unique<Scratch>();
  const int n = 25;
  const double L = 500.0, AE = 5e7, p = 30.0, k = 40.0, TL = 200.0, tm = 0.01;
  same_curves(s->nodes, n, 0.0, L / n, linear(k, 5.0));
  one_section(s->sl, L, p, AE);
  const MarchGeometry g{n, L, L, L / n, L / n, 0.0};
  ASSERT_TRUE(axial_march(s->nodes, s->sl, g, TL, tm, s->r));
  const double dl = L / n;
  double sum = 0.0;
  for (int seg = 1; seg <= n; ++seg) {
    const int lo = n + 2 - seg, up = lo - 1;
    const double Pb = s->r.load(lo), Pt = s->r.load(up), wb = s->r.move(lo);
    const double F = Pt - Pb;
    sum += F;
    const double wm = wb + (Pb + F / 4.0) * dl / (2.0 * AE);
    // The accepted trial differs from wm by at most the settling tolerance.
    EXPECT_NEAR(F, p * dl * k * wm, p * dl * k * 1e-4) << "segment " << seg;
    EXPECT_NEAR(s->r.move(up), wb + (Pb + F / 2.0) * dl / AE, 1e-12);
  }
  EXPECT_NEAR(s->r.load(1), TL + sum, 1e-9);
  EXPECT_LT(s->r.move(1), 5.0);  // the test stays on the linear part
  EXPECT_GT(s->r.move(1), 2.0 * tm);
}

TEST(March, FrictionInterpolatesInDepth) {
  auto s = std::make_unique<Scratch>();
  s->nodes.count = 3;
  s->nodes.x(1) = 0.0;
  s->nodes.x(2) = 10.0;
  s->nodes.x(3) = 20.0;
  s->nodes.curve(1) = plateau(1.0);
  s->nodes.curve(2) = plateau(3.0);
  s->nodes.curve(3) = plateau(5.0);
  EXPECT_EQ(friction_at(s->nodes, -1.0, 1.0), 0.0);  // above the first node
  EXPECT_EQ(friction_at(s->nodes, 0.0, 1.0), 1.0);   // exactly at node 1
  EXPECT_EQ(friction_at(s->nodes, 10.0, 1.0), 3.0);  // exactly at node 2
  EXPECT_DOUBLE_EQ(friction_at(s->nodes, 12.5, 1.0), 3.5);
  EXPECT_EQ(friction_at(s->nodes, 25.0, 1.0), 5.0);  // below the last node
  EXPECT_EQ(friction_at(s->nodes, 5.0, 0.0), 0.0);   // no movement, no friction
}

TEST(March, SectionPropertiesAlongThePile) {
  // Two sections: a taper 0..100 (perimeter 40 -> 20), then a step to 10 over 100..300.
  SectionList sl;
  sl.count = 4;
  const double d[4] = {0, 100, 100, 300}, pr[4] = {40, 20, 10, 10}, ae[4] = {4e8, 2e8, 1e8, 1e8};
  for (int i = 0; i < 4; ++i) {
    sl.dist(i + 1) = d[i];
    sl.perim(i + 1) = pr[i];
    sl.ae(i + 1) = ae[i];
  }
  double p, a;
  section_at(sl, 25.0, p, a);
  EXPECT_DOUBLE_EQ(p, 35.0);
  EXPECT_DOUBLE_EQ(a, 3.5e8);
  section_at(sl, 100.0, p, a);  // at the boundary: the bottom of section 1
  EXPECT_DOUBLE_EQ(p, 20.0);
  section_at(sl, 150.0, p, a);
  EXPECT_DOUBLE_EQ(p, 10.0);
  section_at(sl, 0.0, p, a);
  EXPECT_DOUBLE_EQ(p, 40.0);
  section_at(sl, 350.0, p, a);
  EXPECT_DOUBLE_EQ(p, 10.0);
}

TEST(March, OscillatingSegmentEndsWithinTheBound) {
  // A curve with a sharp peak and no friction beyond it: the trial movement jumps between
  // the peak and the friction-free region and never settles.
  auto s = std::make_unique<Scratch>();
  TzCurve c;
  c.z(1) = 0.0;
  c.t(1) = 0.0;
  c.z(2) = 0.001;
  c.t(2) = 1e6;
  for (int i = 3; i <= 10; ++i) {
    c.z(i) = 0.002 * i;
    c.t(i) = 0.0;
  }
  same_curves(s->nodes, 4, 0.0, 100.0, c);
  one_section(s->sl, 400.0, 10.0, 1e7);
  const MarchGeometry g{4, 400.0, 400.0, 100.0, 100.0, 0.0};
  EXPECT_FALSE(axial_march(s->nodes, s->sl, g, 0.0, 0.001, s->r));
  EXPECT_EQ(s->r.failed_segment, 1);
  EXPECT_EQ(s->r.segments, 0);
  EXPECT_EQ(s->r.trials, kMarchMaxTrials);  // the march gave up at the bound, on the lowest segment
}

TEST(March, ZeroRigidityFailsAtOnce) {
  auto s = std::make_unique<Scratch>();
  same_curves(s->nodes, 4, 0.0, 10.0, plateau(1.0));
  one_section(s->sl, 40.0, 10.0, 0.0);
  const MarchGeometry g{4, 40.0, 40.0, 10.0, 10.0, 0.0};
  EXPECT_FALSE(axial_march(s->nodes, s->sl, g, 100.0, 0.01, s->r));
  EXPECT_EQ(s->r.failed_segment, 1);
}
