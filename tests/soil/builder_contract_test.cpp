// The contract that every p-y builder keeps with the frame, checked over one table of the
// soil-model codes. A new soil model joins by adding its row: the soil values of a layer
// with strength, how its strength is taken away, and the statuses that this gives.
//
//   - Report mode in a lower layer prints the curve that the analysis uses at that node.
//   - Zero strength: at the first node of a layer, and throughout a lower layer, the
//     model's own status (or none, and then no resistance where the strength is zero).
//   - Layer sums: a soil property, the same whatever the deflections and whatever lies
//     below the layer; positive for the models that have one.
//   - Piles built in parallel give what they give one by one (nothing shared is written),
//     and no shared record word changes.
//
// The hand values of each model stay in its own test file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "py_fixture.hpp"
#include "soil/pycache.hpp"
#include "run/inputedit.hpp"

namespace builder_contract_test {

using pytest::kPi;
using pytest::PyFixture;
using pytest::rad;
using trelk::RunContext;

// Sets a soil column at both points of layer L: the top point 2L - 1, the bottom point 2L.
using Column = trelk::model::FixedArray<double, 1, trelk::model::kMaxSoilPoints>;
void set_col(Column& col, int L, double top, double bot) {
  col(2 * L - 1) = top;
  col(2 * L) = bot;
}

struct BuilderCase {
  int code;
  const char* name;
  // The soil values of layer L with its strength; f (0 < f <= 1) scales the strength,
  // so that two layers of one model can differ.
  std::function<void(RunContext&, int L, double f)> strong;
  // The soil column that holds the model's strength (nullptr: the model has none, and no
  // zero-strength cases).
  Column trelk::model::Soilcurves::*strength;
  double strength_value;  // the strength of strong() at f = 1, in the column's units
  int status_first;       // zero strength at the first node of a layer, strength below it
  int status_layer;       // zero strength throughout a lower layer
  bool layer_sum;         // the model has a term in the layer sums
  // What the model needs beyond the soil values, for piles 1 to 16 (nullptr: nothing).
  void (*prepare)(RunContext&) = nullptr;
  // User curves (code 5) do not run the shared builder loop: their report is printed from
  // the curves as given, and their layer sum is the resistance mobilised at the node's
  // deflection rather than a soil property.
  bool user_curves = false;
};

void clay(RunContext& ctx, int L, double c, double gamma, double e50, double J, double k) {
  auto& s = ctx.tables.soilcurves;
  set_col(s.SCCOHES, L, c, c);
  set_col(s.SCGAMMA, L, gamma, gamma);
  set_col(s.SCE50, L, e50, e50);
  set_col(s.SCJRQD, L, J, J);
  set_col(s.SCKPY, L, k, k);
}

void frictional(RunContext& ctx, int L, double c, double phi_deg, double gamma, double k) {
  auto& s = ctx.tables.soilcurves;
  set_col(s.SCCOHES, L, c, c);
  set_col(s.SCPHI, L, rad(phi_deg), rad(phi_deg));
  set_col(s.SCGAMMA, L, gamma, gamma);
  set_col(s.SCKPY, L, k, k);
}

using trelk::model::Soilcurves;

// User p-y curves (code 5): one set of two curves that reach below the pile, used by
// every pile.
void user_curves(RunContext& ctx) {
  auto& uc = edit_input(ctx).usercurves;
  uc.nsets = 1;
  uc.set.resize(1);
  auto& S = uc.set(1);
  S.ncurves = 2;
  S.curve.resize(2);
  const double xs[2] = {0.0, 400.0};
  const double ps[2][4] = {{0.0, 40.0, 70.0, 80.0}, {0.0, 400.0, 700.0, 800.0}};
  for (int k = 1; k <= 2; ++k) {
    auto& c = S.curve(k);
    c.x = xs[k - 1];
    c.npts = 4;
    c.y.resize(4);
    c.p.resize(4);
    const double ys[4] = {0.0, 0.1, 0.5, 2.0};
    for (int i = 1; i <= 4; ++i) {
      c.y(i) = ys[i - 1];
      c.p(i) = ps[k - 1][i - 1];
    }
  }
  for (int p = 1; p <= 16; ++p) ctx.run.arrays.PILEPYSET(p) = 1;
}

// US customary units (lb, in). The soft-clay values of code 1 also make the upper layer of
// every profile below.
const std::vector<BuilderCase>& cases() {
  static const std::vector<BuilderCase> v = {
      {1, "SoftClay", [](RunContext& c, int L, double f) { clay(c, L, 5.0 * f, 0.0347, 0.01, 0.5, 0.0); },
       &Soilcurves::SCCOHES, 5.0, 0, 0, true},
      {2, "StiffClayFreeWater", [](RunContext& c, int L, double f) { clay(c, L, 15.0 * f, 0.04, 0.005, 0.0, 0.0); },
       &Soilcurves::SCCOHES, 15.0, 0, 0, true},
      {3, "StiffClay", [](RunContext& c, int L, double f) { clay(c, L, 15.0 * f, 0.04, 0.005, 0.0, 0.0); },
       &Soilcurves::SCCOHES, 15.0, 0, 0, true},
      {4, "Sand", [](RunContext& c, int L, double f) { frictional(c, L, 0.0, 35.0 * f, 0.0361, 0.0); },
       &Soilcurves::SCPHI, rad(35.0), 30, 30, true},
      {5, "UserCurves", [](RunContext& c, int L, double f) { clay(c, L, 0.0, 0.04 * f, 0.0, 0.0, 0.0); },
       nullptr, 0.0, 0, 0, true, user_curves, true},
      {6, "VuggyLimestone",
       [](RunContext& c, int L, double f) {
         clay(c, L, 800.0 * f, 0.06, 0.0, 0.0, 0.0);
       },
       &Soilcurves::SCCOHES, 800.0, 0, 0, false},
      {7, "Silt", [](RunContext& c, int L, double f) { frictional(c, L, 2.0 * f, 30.0 * f, 0.04, 100.0); },
       &Soilcurves::SCPHI, rad(30.0), 29, 29, true},
      {8, "ApiSand", [](RunContext& c, int L, double f) { frictional(c, L, 0.0, 32.0 * f, 0.036, 0.0); },
       &Soilcurves::SCPHI, rad(32.0), 0, 30, true},
      {9, "WeakRock",
       [](RunContext& c, int L, double f) {
         clay(c, L, 300.0 * f, 0.05, 0.0004, 40.0, 0.0);
         set_col(c.tables.soilcurves.SCEROCK, L, 8e4 * f, 8e4 * f);
       },
       &Soilcurves::SCCOHES, 300.0, 0, 21, true},
      {10, "StiffClayWithK", [](RunContext& c, int L, double f) { clay(c, L, 15.0 * f, 0.04, 0.005, 0.0, 500.0); },
       &Soilcurves::SCCOHES, 15.0, 0, 0, true},
      {11, "LiquefiedSand", [](RunContext& c, int L, double f) { clay(c, L, 0.0, 0.04 * f, 0.0, 0.0, 0.0); },
       nullptr, 0.0, 0, 0, true},
      {12, "Elastic", [](RunContext& c, int L, double f) { clay(c, L, 50.0 * f, 0.04, 0.0, 0.0, 100.0 * f); },
       &Soilcurves::SCKPY, 100.0, 0, 0, false},
      {13, "SoftClayJ", [](RunContext& c, int L, double f) { clay(c, L, 8.0 * f, 0.04, 0.007, 0.25, 0.0); },
       &Soilcurves::SCCOHES, 8.0, 0, 0, true},
      {14, "SoftClayK", [](RunContext& c, int L, double f) { clay(c, L, 12.0 * f, 0.05, 0.0, 0.5, 0.0); },
       &Soilcurves::SCCOHES, 12.0, 0, 0, true},
  };
  return v;
}

constexpr int kN = 40;      // increments of the pile
constexpr double kH = 6.0;  // increment length, in
// Layer boundaries between nodes: a node on a boundary reads the values of the layer below.
constexpr double kTop2 = 63.0, kTop3 = 153.0, kBottom = 400.0;

class BuilderContract : public PyFixture, public ::testing::WithParamInterface<BuilderCase> {
 protected:
  void SetUp() override {
    PyFixture::SetUp();
    ctx.run.numconst.pi = kPi;
  }
  // Soft clay over two layers of the model under test (the lower one weaker); the pile of
  // kN increments reaches into the third layer.
  void profile(double f3 = 0.7) {
    pile(kN, kH);
    const int code = GetParam().code;
    soil({{0.0, kTop2, 1}, {kTop2, kTop3, code}, {kTop3, kBottom, code}});
    cases()[0].strong(ctx, 1, 1.0);
    GetParam().strong(ctx, 2, 1.0);
    GetParam().strong(ctx, 3, f3);
    if (GetParam().prepare) GetParam().prepare(ctx);
  }
  // The one place that runs the frame on a pile with the given node arrays.
  void frame(int pile, int& status, std::vector<double>& d, std::vector<double>& e, std::vector<double>& s1,
             std::vector<double>& s2, std::vector<double>& f, std::vector<double>& r) {
    trelk::soil::PYCURVE(ctx, 1, status, pile, pile, d, e, s1, s2, f, r);
  }
  int solve(int pile = 1) {
    int status = 0;
    frame(pile, status, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
    return status;
  }
  void deflect(double scale) {
    for (int j = 1; j <= kN + 1; ++j) DEFL[j] = scale * 0.01 * j * ((j % 3 == 0) ? -1.0 : 1.0);
  }
};

std::string case_name(const ::testing::TestParamInfo<BuilderCase>& info) {
  return "Code" + std::to_string(info.param.code) + info.param.name;
}

void PrintTo(const BuilderCase& c, std::ostream* os) { *os << "code " << c.code << " (" << c.name << ")"; }

// The rows of the models that run the shared builder loop, and of those with a strength.
std::vector<BuilderCase> builder_loop_cases() {
  std::vector<BuilderCase> v;
  for (const auto& c : cases())
    if (!c.user_curves) v.push_back(c);
  return v;
}
std::vector<BuilderCase> strength_cases() {
  std::vector<BuilderCase> v;
  for (const auto& c : cases())
    if (c.strength) v.push_back(c);
  return v;
}

// The same fixture, instantiated over a part of the table.
class BuilderLoopContract : public BuilderContract {};
class StrengthContract : public BuilderContract {};

// Report mode (the curve-file writer's form, which keeps the points) with node 1 at the
// first node of layer 2, then the analysis at that node for every point of the ladder:
// the same resistance at the same deflection.
TEST_P(BuilderLoopContract, ReportModeInALowerLayerPrintsTheCurveOfTheAnalysis) {
  profile();
  auto& A = ctx.run.arrays;
  const int j = A.LAYNODE2(1, 2);
  ASSERT_GT(j, 1);
  deflect(1.0);
  ASSERT_EQ(solve(), 0);
  const double zeq_top = A.LAYEQD2(1, 2);
  const double x = A.NODEDEPTH(1, j);

  // Report mode on a second pile of the same type whose node 1 stands at x.
  A.PILEPROP(2) = 1;
  A.PFACTP1(2) = A.PFACTY1(2) = 1.0;
  A.NODEDEPTH(2, 1) = A.NODEXP(2, 1) = x;
  A.NODEDEPTH(2, 2) = A.NODEXP(2, 2) = x + kH;
  A.LAYNODE2(2, 2) = A.LAYNODE1(2, 2) = 1;
  A.LAYEQD2(2, 2) = zeq_top;
  ctx.state.pyreport.curveout = 1;
  ctx.state.pyreport.pyprint = 1;
  ctx.state.curvepoint.flag = 1;
  ctx.state.pyreport.npts = 0;
  std::vector<double> d(3, 0.0), e(3, 0.0), s1(3, 0.0), s2(3, 0.0), f(3, 0.0), r(3, 0.0);
  int status = 0;
  frame(2, status, d, e, s1, s2, f, r);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(A.LAYEQD2(2, 2), zeq_top);  // report mode reads the stored equivalent depth
  std::vector<double> y(18), p(18);
  for (int k = 1; k <= 17; ++k) {
    y[k] = ctx.state.curvepoint.ptdefl(k);
    p[k] = ctx.state.curvepoint.ptres(k);
    ASSERT_TRUE(std::isfinite(y[k]) && std::isfinite(p[k])) << "point " << k;
  }
  EXPECT_GT(p[17], 0.0);

  ctx.state.pyreport.curveout = 0;
  ctx.state.pyreport.pyprint = 0;
  ctx.state.curvepoint.flag = 0;
  for (int k = 1; k <= 17; ++k) {
    DEFL.assign(kN + 2, 0.0);
    DEFL[j] = y[k];
    ASSERT_EQ(solve(), 0);
    EXPECT_NEAR(std::fabs(PREAC[j]), p[k], 1e-12 * std::fabs(p[k]) + 1e-300) << "point " << k << ", y = " << y[k];
  }
}

// Zero strength throughout the lower layers: the model's status, or no resistance there.
TEST_P(StrengthContract, ZeroStrengthThroughoutALowerLayer) {
  const BuilderCase& c = GetParam();
  profile();
  for (int L : {2, 3}) set_col(ctx.tables.soilcurves.*c.strength, L, 0.0, 0.0);
  deflect(1.0);
  const int status = solve();
  EXPECT_EQ(status, c.status_layer);
  if (c.status_layer == 0) {
    auto& A = ctx.run.arrays;
    for (int j = A.LAYNODE2(1, 2); j <= kN + 1; ++j) EXPECT_EQ(PREAC[j], 0.0) << "node " << j;
    EXPECT_NE(PREAC[2], 0.0);  // the soft clay above keeps its resistance
  }
}

// Zero strength at the first node of a first layer whose strength grows below it (the head
// stands a half increment below the ground line, so node 1 is in the soil).
TEST_P(StrengthContract, ZeroStrengthAtTheFirstNode) {
  const BuilderCase& c = GetParam();
  pile(kN, kH, 24.0, 0.0, -0.5 * kH);
  soil({{0.0, kBottom, c.code}});
  c.strong(ctx, 1, 1.0);
  if (c.prepare) c.prepare(ctx);
  set_col(ctx.tables.soilcurves.*c.strength, 1, 0.0, c.strength_value);
  deflect(1.0);
  const int status = solve();
  EXPECT_EQ(status, c.status_first);
  if (c.status_first == 0) {
    EXPECT_EQ(PREAC[1], 0.0);
    EXPECT_NE(PREAC[3], 0.0);  // the layer goes on below
  }
}

// The layer sums: the same for other deflections (user curves aside) and for another layer
// below; positive for the models that have a term.
TEST_P(BuilderContract, LayerSumsAreASoilProperty) {
  const BuilderCase& c = GetParam();
  profile();
  auto& A = ctx.run.arrays;
  deflect(1.0);
  ASSERT_EQ(solve(), 0);
  const double s1 = A.LAYEQD1(1, 1), s2 = A.LAYEQD1(1, 2), s3 = A.LAYEQD1(1, 3);
  EXPECT_GT(s1, 0.0);
  if (c.layer_sum) {
    EXPECT_GT(s2, 0.0);
    EXPECT_GT(s3, 0.0);
  } else {
    EXPECT_EQ(s2, 0.0);
    EXPECT_EQ(s3, 0.0);
  }

  if (!c.user_curves) {
    deflect(7.0);
    ASSERT_EQ(solve(), 0);
    EXPECT_EQ(A.LAYEQD1(1, 1), s1);
    EXPECT_EQ(A.LAYEQD1(1, 2), s2);
    EXPECT_EQ(A.LAYEQD1(1, 3), s3);
  }

  c.strong(ctx, 3, 0.4);  // a weaker layer below changes nothing above it
  ASSERT_EQ(solve(), 0);
  EXPECT_EQ(A.LAYEQD1(1, 1), s1);
  EXPECT_EQ(A.LAYEQD1(1, 2), s2);
  if (c.layer_sum && c.strength) {
    EXPECT_NE(A.LAYEQD1(1, 3), s3);
  }
}

// Kept curves: after a first analysis-mode call the pile's curves are kept, and the next
// call, with other deflections (one below the small-deflection tolerance), soil movements
// and pile multipliers (the group factors change them between cap iterations), reads
// them instead of building them; it writes exactly what a build afresh writes.
TEST_P(BuilderLoopContract, KeptCurvesReadAsAFreshBuild) {
  profile();
  ctx.run.anlctl.ctl(16) = 1;
  auto& A = ctx.run.arrays;
  A.PILESMVFLG(1) = 1;
  deflect(1.0);
  ASSERT_EQ(solve(), 0);
  const auto* store = dynamic_cast<const trelk::soil::PyPileStore*>(ctx.state.pilecache.curves[1].get());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->valid);
  ASSERT_EQ(store->builds, 1);

  deflect(3.0);
  DEFL[5] = 0.0;
  for (int j = 1; j <= kN + 1; ++j) {
    SMOV1[j] = 0.002 * j;
    SMOV2[j] = -0.001 * j;
  }
  A.PFACTP1(1) = 0.8;
  A.PFACTY1(1) = 1.25;
  auto outputs = [&] {
    std::vector<double> v;
    for (const auto* a : {&ESEC, &PREAC, &FSMOV}) v.insert(v.end(), a->begin(), a->end());
    for (int L = 1; L <= 3; ++L) {
      v.push_back(A.LAYEQD1(1, L));
      v.push_back(A.LAYEQD2(1, L));
    }
    v.push_back(A.PILEGRDX(1));
    v.push_back(A.PILEGRDX1(1));
    return v;
  };
  const std::vector<double> before = outputs();
  // Nodes the frame does not write keep what the caller had: the same for both calls.
  auto clear = [&] {
    for (auto* a : {&ESEC, &PREAC, &FSMOV}) std::fill(a->begin(), a->end(), -1.0);
  };
  clear();
  ASSERT_EQ(solve(), 0);
  EXPECT_EQ(store->builds, 1);  // read from the store
  const std::vector<double> kept = outputs();
  EXPECT_NE(kept, before);

  ctx.state.pilecache.renew();
  clear();
  ASSERT_EQ(solve(), 0);
  EXPECT_EQ(store->builds, 2);  // built afresh
  const std::vector<double> fresh = outputs();
  ASSERT_EQ(kept.size(), fresh.size());
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], fresh[i]) << "value " << i;
}

// 16 piles with their own ground lines and reduction factors, built one by one and then on
// four threads over contiguous blocks of piles (a static schedule), with the equivalent
// depth of the lower layers computed (control value 16): the same node outputs, layer sums
// and equivalent depths, and no shared record word written. Plain threads rather than an
// OpenMP team, so that a ThreadSanitizer build sees every join.
TEST_P(BuilderContract, ParallelPilesMatchSerial) {
  constexpr int kPiles = 16;
  profile();
  ctx.run.anlctl.ctl(16) = 1;
  auto& A = ctx.run.arrays;
  A.PFACTY1(1) = 1.3;
  for (int p = 2; p <= kPiles; ++p) {
    A.PILEPROP(p) = 1;
    A.PILEHEADX(p) = 0.0;
    A.PILEGROUND(p) = 3.0 * p;
    A.PFACTP1(p) = 1.0 - 0.02 * p;
    A.PFACTY1(p) = 1.0 + 0.05 * p;
    for (int j = 1; j <= kN + 1; ++j) A.NODEDEPTH(p, j) = A.NODEXP(p, j) = kH * (j - 1);
    for (int L = 1; L <= 3; ++L) {
      A.LAYNODE2(p, L) = A.LAYNODE2(1, L);
      A.LAYNODE1(p, L) = A.LAYNODE1(1, L);
    }
  }
  const double ncycles = ctx.run.anlctl.ncycles;
  const double pi = ctx.run.numconst.pi;
  constexpr int kNodes = kN + 2;
  auto solve_all = [&](bool parallel, std::vector<std::vector<double>>& out, std::vector<int>& st) {
    for (int p = 1; p <= kPiles; ++p)
      for (int L = 1; L <= 3; ++L) A.LAYEQD2(p, L) = 0.0;
    out.assign(kPiles + 1, std::vector<double>(3 * kNodes + 6, 0.0));
    st.assign(kPiles + 1, 0);
    auto one = [&](int p) {
      std::vector<double> d(kNodes), e(kNodes), s1(kNodes, 0.0), s2(kNodes, 0.0), f(kNodes), r(kNodes);
      for (int j = 1; j <= kN + 1; ++j) d[j] = 0.002 * j * (1 + p % 4) * ((j % 3 == 0) ? -1.0 : 1.0);
      d[5] = 0.0;  // the small-deflection modulus
      frame(p, st[p], d, e, s1, s2, f, r);
      for (int j = 0; j < kNodes; ++j) {
        out[p][j] = e[j];
        out[p][kNodes + j] = r[j];
        out[p][2 * kNodes + j] = f[j];
      }
      for (int L = 1; L <= 3; ++L) {
        out[p][3 * kNodes + L - 1] = A.LAYEQD1(p, L);
        out[p][3 * kNodes + 2 + L] = A.LAYEQD2(p, L);
      }
    };
    if (!parallel) {
      for (int p = 1; p <= kPiles; ++p) one(p);
      return;
    }
    constexpr int kThreads = 4;
    std::vector<std::thread> team;
    for (int t = 0; t < kThreads; ++t) {
      team.emplace_back([&, t] {
        for (int p = 1 + t * kPiles / kThreads; p <= (t + 1) * kPiles / kThreads; ++p) one(p);
      });
    }
    for (auto& th : team) th.join();
  };
  std::vector<std::vector<double>> a, b;
  std::vector<int> sa, sb;
  solve_all(false, a, sa);
  solve_all(true, b, sb);
  for (int p = 1; p <= kPiles; ++p) {
    EXPECT_EQ(sa[p], 0) << "pile " << p;
    EXPECT_EQ(sb[p], 0) << "pile " << p;
    EXPECT_EQ(a[p], b[p]) << "pile " << p;
  }
  EXPECT_EQ(ctx.run.anlctl.ncycles, ncycles);
  EXPECT_EQ(ctx.run.numconst.pi, pi);
}

INSTANTIATE_TEST_SUITE_P(EveryBuilder, BuilderContract, ::testing::ValuesIn(cases()), case_name);
INSTANTIATE_TEST_SUITE_P(EveryBuilder, BuilderLoopContract, ::testing::ValuesIn(builder_loop_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(EveryBuilder, StrengthContract, ::testing::ValuesIn(strength_cases()), case_name);

}  // namespace builder_contract_test
