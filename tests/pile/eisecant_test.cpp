// Secant rigidity from the sections' moment-curvature data, and the station tables of a
// case interpolated at the pile's nodes.
#include "pile/eisecant.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "llp_fixture.hpp"

namespace llptest {
namespace {

using trelk::pile::LlpSlots;

// Pile of 10 increments of 8 (a power of two, so that the second differences below are
// exact), one section of rigidity 1e10.
class Secant : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    make_pile(1, 80.0, 10, 1e10);
    for (int j = 1; j <= 11; ++j) ctx.run.arrays.NODEXP(1, j) = (j - 1) * 8.0;
    R.fill(1e10);
    hinge.fill(0.0);
    y.fill(0.0);
  }
  // y = c h^2 s^2 / 2 at every slot s: curvature c at every node.
  void curvature(double c) {
    for (int s = 0; s <= 207; ++s) y[static_cast<std::size_t>(s)] = c * 64.0 * s * s / 2.0;
  }
  void ep_section(double phip, double mp) {
    auto& st = *ctx.tables.psecttables;
    st.SECEPFLAG(1, 1) = 1;
    st.SECCURV1.top(1, 1) = st.SECCURV1.bot(1, 1) = phip;
    st.SECMPL1.top(1, 1) = st.SECMPL1.bot(1, 1) = mp;
  }
  void eisecant(double N = 0.0) { trelk::pile::EISECANT(ctx, 1, 0, N, R, y, hinge); }

  // A moment-curvature set numbered 1 for the first axis: levels of (axial load, points).
  struct Level {
    double axial;
    std::vector<std::pair<double, double>> pts;  // (curvature, moment)
  };
  void mc_set(int epflag, const std::vector<Level>& levels) {
    auto& set = ctx.tables.mcsets.set;
    set.resize(1);
    set(1).epflag = epflag;
    set(1).curve.resize(static_cast<int>(levels.size()));
    for (int l = 1; l <= static_cast<int>(levels.size()); ++l) {
      auto& c = set(1).curve(l);
      const Level& lv = levels[static_cast<std::size_t>(l - 1)];
      c.axial = lv.axial;
      const int n = static_cast<int>(lv.pts.size());
      c.npts = c.epnpts = n;
      for (auto* v : {&c.curv, &c.mom, &c.epcurv, &c.epmom}) v->resize(n);
      for (int i = 1; i <= n; ++i) {
        c.curv(i) = c.epcurv(i) = lv.pts[static_cast<std::size_t>(i - 1)].first;
        c.mom(i) = c.epmom(i) = lv.pts[static_cast<std::size_t>(i - 1)].second;
      }
    }
    ctx.tables.psecttables->SECMCTAB1(1, 1) = 1;
  }

  LlpSlots R, hinge, y;
};

const double kPhip = std::ldexp(1.0, -13);  // 1.22e-4, exact

TEST_F(Secant, ElasticPlasticSectionWithoutSet) {
  ep_section(kPhip, 1e6);
  // a straight deflection line: no curvature, M_p / phi_p and no hinge
  for (int s = 0; s <= 207; ++s) y[static_cast<std::size_t>(s)] = 0.01 + 0.003 * s;
  eisecant();
  for (int s = 4; s <= 14; ++s) {
    EXPECT_DOUBLE_EQ(R[s], 1e6 / kPhip) << s;
    EXPECT_EQ(hinge[s], 0.0);
  }
  EXPECT_EQ(R[3], 1e10);  // fictitious points keep their values
  EXPECT_EQ(R[15], 1e10);
  // exactly phi_p: a hinge
  curvature(kPhip);
  eisecant();
  for (int s = 4; s <= 14; ++s) {
    EXPECT_EQ(hinge[s], 1.0) << s;
    EXPECT_DOUBLE_EQ(R[s], 1e6 / kPhip);
  }
  // symmetric sections: a negative curvature acts as the positive one
  for (double c : {2.0 * kPhip, -2.0 * kPhip}) {
    curvature(c);
    eisecant();
    EXPECT_DOUBLE_EQ(R[8], 1e6 / (2.0 * kPhip)) << c;
    EXPECT_EQ(hinge[8], 1.0);
  }
}

TEST_F(Secant, NonSymmetricSectionsKeepTheSignOfTheCurvature) {
  // control value 10 = 1: a negative curvature of any size never reaches phi_p
  ep_section(kPhip, 1e6);
  ctx.run.anlctl.ctl(10) = 1;
  for (double c : {-2.0 * kPhip, -1e3}) {
    curvature(c);
    hinge.fill(1.0);
    eisecant();
    EXPECT_DOUBLE_EQ(R[8], 1e6 / kPhip) << c;
    EXPECT_EQ(hinge[8], 0.0);
  }
}

TEST_F(Secant, SectionWithoutDataKeepsItsRigidity) {
  curvature(1e-3);
  R.fill(3e9);
  hinge.fill(1.0);
  eisecant();
  EXPECT_EQ(R[8], 3e9);
  EXPECT_EQ(hinge[8], 0.0);
}

TEST_F(Secant, BilinearSetInterpolatedToZeroAxialForce) {
  // levels at -200, -100, +100: zero axial force lies in level 2 (from -100 to +100),
  // halfway; yield (1e-4, 1e6) on level 2 and (3e-4, 2e6) on level 3 give (2e-4, 1.5e6)
  mc_set(1, {{-200.0, {{0, 0}, {1e-4, 5e5}, {1e-2, 5e5}}},
             {-100.0, {{0, 0}, {1e-4, 1e6}, {1e-2, 1e6}}},
             {100.0, {{0, 0}, {3e-4, 2e6}, {1e-2, 2e6}}}});
  curvature(0.0);
  eisecant(5000.0);  // the axial force does not enter a bilinear set
  EXPECT_NEAR(R[8], 1.5e6 / 2e-4, 1e-3);
  EXPECT_EQ(hinge[8], 0.0);
  EXPECT_GT(R[8], 2e6 / 3e-4);
  EXPECT_LT(R[8], 1e6 / 1e-4);
  curvature(4e-4);
  eisecant();
  EXPECT_NEAR(R[8], 1.5e6 / 4e-4, 1e-3);
  EXPECT_EQ(hinge[8], 1.0);
}

TEST_F(Secant, TabulatedSetLinearInTheAxialForce) {
  mc_set(0, {{0.0, {{0, 0}, {1e-4, 1e6}, {1e-3, 2e6}}}, {1000.0, {{0, 0}, {1e-4, 2e6}, {1e-3, 3e6}}}});
  curvature(0.0);
  hinge.fill(1.0);
  eisecant(-10.0);  // level 1 alone: the first secant
  EXPECT_DOUBLE_EQ(R[8], 1e10);
  EXPECT_EQ(hinge[8], 1.0);  // tabulated sets leave the flag alone
  eisecant(2000.0);  // beyond the last level
  EXPECT_DOUBLE_EQ(R[8], 2e10);
  eisecant(250.0);  // between the two lower bounds
  EXPECT_DOUBLE_EQ(R[8], 1.25e10);
  // on the curve: between the points, and beyond the last one the moment stays
  curvature(5e-4);
  eisecant(-10.0);
  EXPECT_NEAR(R[8], (1e6 + 4e-4 * 1e6 / 9e-4) / 5e-4, 1e-2);
  curvature(2e-3);
  eisecant(-10.0);
  EXPECT_NEAR(R[8], 2e6 / 2e-3, 1e-3);
}

class Stations : public LlpFixture {
 protected:
  void SetUp() override {
    LlpFixture::SetUp();
    make_pile(1, 100.0, 10, 1e10);
    for (int j = 1; j <= 11; ++j) ctx.run.arrays.NODEXP(1, j) = (j - 1) * 10.0;
    out.assign(13, -1.0);
  }
  std::vector<double> out;
};

TEST_F(Stations, FourTablesAtTheNodes) {
  auto& A = ctx.run.arrays;
  const double pos[] = {20.0, 20.0, 50.0, 50.0, 80.0};
  const double val[] = {1.0, 3.0, 2.0, 4.0, 7.0};
  for (int i = 1; i <= 5; ++i) {
    A.NDDLOAD3(1, i) = A.NDSMOV3(1, i) = pos[i - 1];
    A.NDDLOAD2(1, i) = val[i - 1];
    A.NDDLOAD1(1, i) = 10.0 * val[i - 1];
    A.NDSMOV2(1, i) = 100.0 * val[i - 1];
    A.NDSMOV1(1, i) = 1000.0 * val[i - 1];
  }
  A.PILEDLDFLG(1) = A.PILESMVFLG(1) = 5;
  // node j - 1 at 10 (j - 1): before the first station; on the first station, given
  // twice (the mean); between; at 50, where the search for the first station at or
  // below the node stops at the first of the two stations there; past them; on the
  // last; beyond
  const double want[] = {0, 0, 2.0, 3.0 - 1.0 / 3.0, 3.0 - 2.0 / 3.0, 2.0, 5.0, 6.0, 7.0, 0, 0};
  using Fn = void (*)(const trelk::RunContext&, int, std::span<double>);
  const Fn fns[] = {trelk::pile::NODEINTERP, trelk::pile::NODEINTERP2, trelk::pile::NODEINTERP3,
                    trelk::pile::NODEINTERP4};
  double scale = 1.0;
  for (Fn f : fns) {
    f(ctx, 1, out);
    EXPECT_EQ(out[0], -1.0);  // element 0 is not a node
    for (int j = 1; j <= 11; ++j) EXPECT_NEAR(out[static_cast<std::size_t>(j)], scale * want[j - 1], 1e-12) << j;
    EXPECT_EQ(out[12], -1.0);
    scale *= 10.0;
  }
}

TEST_F(Stations, SingleStation) {
  // one station: a node at its position (within 1e-5) takes its value, every other node 0
  auto& A = ctx.run.arrays;
  A.PILEDLDFLG(1) = 1;
  A.NDDLOAD2(1, 1) = 9.0;
  A.NDDLOAD3(1, 1) = 40.0 + 5e-6;
  A.NDDLOAD3(1, 2) = 1e30;  // what lies beyond the table is never read
  A.NDDLOAD2(1, 2) = 1e30;
  trelk::pile::NODEINTERP(ctx, 1, out);
  for (int j = 1; j <= 11; ++j) EXPECT_EQ(out[static_cast<std::size_t>(j)], j == 5 ? 9.0 : 0.0) << j;
}

TEST_F(Stations, NoStations) {
  trelk::pile::NODEINTERP(ctx, 1, out);
  for (int j = 1; j <= 11; ++j) EXPECT_EQ(out[static_cast<std::size_t>(j)], 0.0);
}

}  // namespace
}  // namespace llptest
