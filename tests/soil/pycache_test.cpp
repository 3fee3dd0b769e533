// The pile stores of the p-y frame and of the user p-y curves: a kept value serves only
// while every input it was built from is the same, and a build that writes a record is
// never kept (the record must come out at every call).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "py_fixture.hpp"
#include "soil/pycache.hpp"
#include "soil/pyuser.hpp"
#include "run/inputedit.hpp"

namespace pycache_test {

using pytest::PyFixture;
using pytest::rad;
using trelk::RunContext;

constexpr int kN = 40;
constexpr double kH = 6.0;

// An input of the frame changed between two calls.
struct Change {
  const char* name;
  std::function<void(RunContext&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// Stiff clay (code 3, cyclic loading) over sand (code 4), the equivalent depth of the
// sand computed (control value 16).
class KeptCurves : public PyFixture {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    ctx.run.numconst.pi = pytest::kPi;
    pile(kN, kH);
    soil({{0.0, 63.0, 3}, {63.0, 400.0, 4}});
    auto& sc = ctx.tables.soilcurves;
    for (int k : {1, 2}) {
      sc.SCCOHES(k) = 15.0;
      sc.SCGAMMA(k) = 0.04;
      sc.SCE50(k) = 0.005;
    }
    for (int k : {3, 4}) {
      sc.SCPHI(k) = rad(35.0);
      sc.SCGAMMA(k) = 0.0361;
    }
    ctx.run.anlctl.ctl(16) = 1;
    ctx.run.anlctl.loadkind = 0;
    ctx.run.anlctl.ncycles = 10.0;
    for (int j = 1; j <= kN + 1; ++j) DEFL[j] = 0.02 * j;
  }
  std::vector<double> outputs() {
    auto& A = ctx.run.arrays;
    std::vector<double> v;
    for (const auto* a : {&ESEC, &PREAC}) v.insert(v.end(), a->begin(), a->end());
    for (int L = 1; L <= 2; ++L) {
      v.push_back(A.LAYEQD1(1, L));
      v.push_back(A.LAYEQD2(1, L));
    }
    return v;
  }
  long builds() const {
    return dynamic_cast<const trelk::soil::PyPileStore&>(*ctx.state.pilecache.curves[1]).builds;
  }
};

class KeptCurvesChange : public KeptCurves, public ::testing::WithParamInterface<Change> {};

// A call after the change builds the curves again and writes what a build afresh writes,
// which is not what the first call wrote.
TEST_P(KeptCurvesChange, TheNextCallBuildsWithTheNewInput) {
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(builds(), 1);
  run(status);
  ASSERT_EQ(builds(), 1);  // nothing changed: read from the store
  const std::vector<double> first = outputs();

  GetParam().apply(ctx);
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(builds(), 2);
  const std::vector<double> changed = outputs();
  EXPECT_NE(changed, first);

  ctx.state.pilecache.renew();
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(builds(), 3);
  EXPECT_EQ(outputs(), changed);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KeptCurvesChange,
    ::testing::Values(
        Change{"Cohesion", [](RunContext& c) { c.tables.soilcurves.SCCOHES(2) = 9.0; }},
        Change{"UnitWeight", [](RunContext& c) { c.tables.soilcurves.SCGAMMA(4) = 0.05; }},
        Change{"FrictionAngle", [](RunContext& c) { c.tables.soilcurves.SCPHI(3) = rad(30.0); }},
        Change{"LayerTop", [](RunContext& c) { c.tables.soillayers.XTOP(2) = 60.0; }},
        Change{"LoadingKind", [](RunContext& c) { c.run.anlctl.loadkind = 1; }},
        Change{"Cycles", [](RunContext& c) { c.run.anlctl.ncycles = 200.0; }},
        Change{"GroundLine", [](RunContext& c) { c.run.arrays.PILEGROUND(1) = 12.0; }},
        Change{"Width", [](RunContext& c) { c.tables.psecttables->SECDIAM.top(1, 1) = c.tables.psecttables->SECDIAM.bot(1, 1) = 36.0; }},
        Change{"EquivalentDepthTakenAgain",
               [](RunContext& c) {
                 c.run.anlctl.ctl(16) = 0;
                 c.run.arrays.LAYEQD2(1, 2) = 0.0;
               }},
        Change{"DepthFactors",
               [](RunContext& c) {
                 c.run.anlctl.ctl(21) = 1;
                 c.run.arrays.PILERFLSET(1) = 1;
                 auto& rf = edit_input(c).redfactors;
                 rf.nsets = 1;
                 rf.set.resize(1);
                 auto& s = rf.set(1);
                 s.npts = 2;
                 s.depth(1) = 0.0;
                 s.depth(2) = 400.0;
                 s.pfac(1) = s.pfac(2) = 0.7;
                 s.yfac(1) = s.yfac(2) = 1.0;
               }},
        Change{"NodePositions",
               [](RunContext& c) {
                 for (int j = 1; j <= kN + 1; ++j) c.run.arrays.NODEDEPTH(1, j) = c.run.arrays.NODEXP(1, j) = 0.99 * kH * (j - 1);
               }}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

// A new case renews every store: the next call builds.
TEST_F(KeptCurves, ANewCaseBuildsAgain) {
  int status = 0;
  run(status);
  run(status);
  ASSERT_EQ(builds(), 1);
  ctx.state.pilecache.renew();
  run(status);
  EXPECT_EQ(builds(), 2);
}

// Report mode neither reads nor fills the store.
TEST_F(KeptCurves, ReportModeBuildsEveryTime) {
  int status = 0;
  run(status);
  ASSERT_EQ(builds(), 1);
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  ctx.state.curvepoint.flag = 1;
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(builds(), 1);
  ctx.state.pyreport.curveout = 0;
  ctx.state.pyreport.pyprint = 0;
  ctx.state.curvepoint.flag = 0;
  run(status);
  EXPECT_EQ(builds(), 1);  // the analysis store still holds
}

// The tip lies a few 1e-9 below the deepest point of the strength curve: within the
// tolerance of the cohesion lookup, beyond that of the average cohesion, which warns
// without a status. The warning comes out at every call, so the build is never kept.
TEST_F(KeptCurves, ABuildThatWarnsIsNotKept) {
  soil({{0.0, 400.0, 3}});
  auto& sc = ctx.tables.soilcurves;
  for (int k : {1, 2}) {
    sc.SCCOHES(k) = 15.0;
    sc.SCGAMMA(k) = 0.04;
    sc.SCE50(k) = 0.005;
  }
  sc.SCDEPTH(2) = kN * kH - 4e-9;
  int status = 0;
  run(status);
  ASSERT_EQ(status, 0);
  const std::string once = contents(pytest::kResults);
  ASSERT_NE(once, "");
  ASSERT_TRUE(ctx.run.units.open(pytest::kResults, file(pytest::kResults), trelk::io::Access::Write) == 0);
  run(status);
  run(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(contents(pytest::kResults), once + once);
  EXPECT_EQ(builds(), 3);
  EXPECT_FALSE(dynamic_cast<const trelk::soil::PyPileStore&>(*ctx.state.pilecache.curves[1]).valid);
}

// User curves (SOILMOD): the nodes found once serve the next calls; a change of the set's
// curve depths finds them again.
class KeptUserNodes : public PyFixture {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    pile(kN, kH);
    ctx.run.anlctl.ctl(5) = 1;
    auto& uc = edit_input(ctx).usercurves;
    uc.nsets = 1;
    uc.set.resize(1);
    auto& S = uc.set(1);
    S.ncurves = 3;
    S.curve.resize(3);
    const double xs[3] = {0.0, 100.0, 400.0};
    for (int k = 1; k <= 3; ++k) {
      auto& c = S.curve(k);
      c.x = xs[k - 1];
      c.npts = 3;
      c.y.resize(3);
      c.p.resize(3);
      const double ys[3] = {0.0, 0.2, 1.0};
      for (int i = 1; i <= 3; ++i) {
        c.y(i) = ys[i - 1];
        c.p(i) = 100.0 * k * ys[i - 1] / (1.0 + ys[i - 1]);
      }
    }
    ctx.run.arrays.PILEPYSET(1) = 1;
    slots.assign(kN + 8, 0.0);
    esec.assign(kN + 8, 0.0);
    for (int k = 0; k <= kN; ++k) slots[static_cast<std::size_t>(k + 4)] = 0.01 * (k + 1);
  }
  void soilmod() {
    trelk::soil::SOILMOD(ctx, 1, std::span<const double>(slots), std::span<double>(esec), SMOV1, SMOV2, FSMOV,
                         PREAC);
  }
  std::vector<double> slots, esec;
};

TEST_F(KeptUserNodes, ACurveDepthChangeFindsTheNodesAgain) {
  soilmod();
  const auto* store = ctx.state.pilecache.users[1].get();
  ASSERT_NE(store, nullptr);
  soilmod();
  const std::vector<double> first = esec;
  edit_input(ctx).usercurves.set(1).curve(2).x = 200.0;
  soilmod();
  const std::vector<double> changed = esec;
  EXPECT_NE(changed, first);
  ctx.state.pilecache.renew();
  std::fill(esec.begin(), esec.end(), -1.0);
  soilmod();
  // Nodes 0 to n, slots 4 to n + 4.
  EXPECT_EQ(std::vector<double>(esec.begin() + 4, esec.begin() + kN + 5),
            std::vector<double>(changed.begin() + 4, changed.begin() + kN + 5));
}

}  // namespace pycache_test
