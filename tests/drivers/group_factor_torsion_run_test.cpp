// A 2 x 2 group of steel pipes (steel_pipe_input.hpp) 2 m apart on an elastic subgrade
// under 1,000 kN down and a torsion moment of 100 kN m, with a lateral load FY of 0, 1
// or 10 kN, through the whole engine with group-factor option 1 (the factors recomputed
// for the senses of the cap's lateral movement). The torsion moves the cap laterally only
// through the difference of the leading and trailing rows' factors, so the senses must
// settle for the iteration to converge: every case reaches its full load without a
// warning, the pile-head forces balance the cap load (to the cap tolerance), and the settlement is that of the
// same group without group factors (the axial response does not see them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/run_fixture.hpp"

namespace group_factor_torsion_run_test {

using steel_pipe_input::Input;
using namespace trelk;
using namespace trelk::testing_run;

using steel_pipe_input::pile_tops;

class GroupFactorTorsion : public RunFolder, public ::testing::WithParamInterface<double> {};

TEST_P(GroupFactorTorsion, VerticalLoadWithTorsionConvergesUnderOption1) {
  const double fy = GetParam();
  Input in;
  in.code = 12;  // elastic subgrade
  in.fx = 1000.0;
  in.fy = fy;
  in.mx = 100.0;
  in.heads = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
  int status = -1;
  in.grpopt = 0;
  auto none = run_whole("none", steel_pipe_input::text(in), 2, status);
  ASSERT_EQ(status, kStatusOk) << none["out.log"];
  in.grpopt = 1;
  auto opt1 = run_whole("option1", steel_pipe_input::text(in), 2, status);
  ASSERT_EQ(status, kStatusOk) << opt1["out.log"];
  EXPECT_NE(opt1["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << opt1["out.sta"];
  EXPECT_EQ(opt1["out.log"].find("WARNING"), std::string::npos) << opt1["out.log"];

  const auto u0 = steel_pipe_input::cap_disp(none["out.tab"]);
  const auto u1 = steel_pipe_input::cap_disp(opt1["out.tab"]);
  ASSERT_EQ(u1.size(), 6u);
  EXPECT_NEAR(u1[0], u0[0], 1e-9 * u0[0]);
  EXPECT_GT(u1[3], 0.0);  // the cap twists with the moment

  // Equilibrium at the origin: the head forces of the four piles are the cap load.
  const auto tops = pile_tops(opt1["out.tab"]);
  ASSERT_EQ(tops.size(), 4u);
  double F[3] = {0, 0, 0}, MX = 0.0;
  for (std::size_t p = 0; p < 4; ++p) {
    ASSERT_GE(tops[p].size(), 12u);
    const double Y = in.heads[p].first, Z = in.heads[p].second;
    for (int i = 0; i < 3; ++i) F[i] += tops[p][6 + static_cast<std::size_t>(i)];
    MX += tops[p][9] + Y * tops[p][8] - Z * tops[p][7];
  }
  // Within what the cap tolerance (1e-5 on the displacement increments) leaves out of
  // balance: some 1e-5 of the pile forces.
  EXPECT_NEAR(F[0], 1000.0, 1e-2);
  EXPECT_NEAR(F[1], fy, 5e-3);
  EXPECT_NEAR(F[2], 0.0, 5e-3);
  EXPECT_NEAR(MX, 100.0, 5e-2);
}

INSTANTIATE_TEST_SUITE_P(LateralLoads, GroupFactorTorsion, ::testing::Values(0.0, 1.0, 10.0));

// The same 2 x 2 group in soft clay under 2,000 kN down and a torsion moment of 300 kN m
// twists the pile heads by some 6.5e-4 m, far more than the cap's translation: the heads
// move both ways along Y and Z, no row leads, and the factors along each direction lean
// from the mean of the two senses' factors only as far as the translation reaches against
// the twist's movement of the heads.
class GroupFactorTwist : public RunFolder {
 protected:
  struct Result {
    std::vector<double> cap;                 // the cap displacement at the origin
    std::vector<std::vector<double>> tops;   // per pile: head displacements, then reactions
    std::vector<double> factors;             // the p-multipliers in force, by pile
    std::string log;
  };

  Result run(double fy, double first_step, const std::string& sub) {
    Input in;
    in.code = 1;  // soft clay
    in.fx = 2000.0;
    in.fy = fy;
    in.mx = 300.0;
    in.first_step = first_step;
    in.grpopt = 1;
    in.heads = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    int status = -1;
    auto out = run_whole(sub, steel_pipe_input::text(in), 2, status);
    EXPECT_EQ(status, kStatusOk) << out["out.log"];
    EXPECT_NE(out["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << out["out.sta"];
    Result r{steel_pipe_input::cap_disp(out["out.tab"]), pile_tops(out["out.tab"]), {}, out["out.log"]};
    // The rows of the compact table of the factors: pile, p-multiplier, y-multiplier.
    const std::string& tab = out["out.tab"];
    const auto at = tab.find("*REDUCTION FACTORS FOR CLOSELY-SPACED PILE*");
    if (at != std::string::npos) {
      std::istringstream rows(tab.substr(tab.find('\n', at) + 1));
      double p = 0, pf = 0, yf = 0;
      for (int k = 0; k < 4 && (rows >> p >> pf >> yf); ++k) r.factors.push_back(pf);
    }
    return r;
  }
};

// With a lateral load of 5 kN the cap comes to the same movement, and the piles to the same
// factors, whatever the first load step. Each run stops once a step's increment is within
// the cap tolerance (1e-5) of the step's movement, so two runs agree to within about 1e-5
// of the cap's translation (1.1e-3 m) and of its twist; with the senses the iteration's
// path left in force the runs differed in the sign of the lateral translation (some 2e-5
// to 8e-5 m).
TEST_F(GroupFactorTwist, CapMovementDoesNotDependOnTheLoadSteps) {
  const Result ref = run(5.0, 1.0, "first1");
  ASSERT_EQ(ref.cap.size(), 6u);
  ASSERT_EQ(ref.factors.size(), 4u);
  const double tolT = 1e-5 * std::hypot(ref.cap[0], ref.cap[1], ref.cap[2]);
  const double tolR = 1e-5 * std::fabs(ref.cap[3]);
  EXPECT_GT(ref.cap[1], 10.0 * tolT);  // the cap moves with the lateral load
  for (double first : {0.1, 0.25, 0.5}) {
    const Result r = run(5.0, first, "first" + std::to_string(first));
    ASSERT_EQ(r.cap.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(r.cap[k], ref.cap[k], k < 3 ? tolT : tolR) << "first step " << first << ", component " << k + 1;
    ASSERT_EQ(r.factors.size(), 4u);
    // The lean moves by the translation's tolerance over the twist's movement (some
    // 1e-8 m over 6.5e-4 m), the factors by some 1e-5 of the lean.
    for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(r.factors[p], ref.factors[p], 2e-5) << "first step " << first;
  }
  // Equilibrium at the origin: the head forces carry FY and MX (within what the cap
  // tolerance leaves out of balance).
  ASSERT_EQ(ref.tops.size(), 4u);
  double FY = 0.0, FZ = 0.0, MX = 0.0;
  for (std::size_t p = 0; p < 4; ++p) {
    const double Y = p == 1 || p == 2 ? 1.0 : -1.0, Z = p >= 2 ? 1.0 : -1.0;
    FY += ref.tops[p][7];
    FZ += ref.tops[p][8];
    MX += ref.tops[p][9] + Y * ref.tops[p][8] - Z * ref.tops[p][7];
  }
  EXPECT_NEAR(FY, 5.0, 1e-2);
  EXPECT_NEAR(FZ, 0.0, 1e-2);
  EXPECT_NEAR(MX, 300.0, 1e-1);
}

// Under the vertical load and the torsion moment alone the group is symmetric under a
// quarter turn about X: the four piles take one factor (the mean of their two senses'
// factors, mixed at 45 degrees) and carry equal lateral head forces (to the cap tolerance),
// and the cap does not translate sideways.
TEST_F(GroupFactorTwist, SymmetricGroupUnderTorsionCarriesEqualHeadForces) {
  const Result r = run(0.0, 0.25, "torsion");
  ASSERT_EQ(r.cap.size(), 6u);
  ASSERT_EQ(r.factors.size(), 4u);
  for (double f : r.factors) EXPECT_NEAR(f, r.factors[0], 1e-7);
  EXPECT_LT(r.factors[0], 1.0);
  ASSERT_EQ(r.tops.size(), 4u);
  const double h0 = std::hypot(r.tops[0][7], r.tops[0][8]);
  EXPECT_GT(h0, 1.0);
  for (std::size_t p = 0; p < 4; ++p)
    EXPECT_NEAR(std::hypot(r.tops[p][7], r.tops[p][8]), h0, 1e-5 * h0) << "pile " << p + 1;
  const double tolT = 1e-5 * std::fabs(r.cap[0]);
  EXPECT_NEAR(r.cap[1], 0.0, tolT);
  EXPECT_NEAR(r.cap[2], 0.0, tolT);
}

}  // namespace group_factor_torsion_run_test

namespace group_factor_twist_groups_test {

using steel_pipe_input::Input;
using steel_pipe_input::pile_tops;
using namespace trelk;
using namespace trelk::testing_run;

// Groups of the steel pipes of steel_pipe_input.hpp with group-factor option 1 under a
// torsion moment at the origin, whose answer may not hang on the path of the iteration:
// the first load step, the round-off of a translation the twist does not make. Every run
// reaches the full load, and in one pass: the load steps never start again.
class GroupFactorTwistGroups : public RunFolder {
 protected:
  struct Run {
    std::vector<double> cap;                // the cap displacement at the origin
    std::vector<std::vector<double>> tops;  // per pile: head displacements, then reactions
    std::vector<double> factors;            // the p-multipliers in force, by pile
    std::string log;
    std::string sta;                        // the status file
  };

  // A run that must reach its full load (complete false: a run that may stop short).
  Run run(const Input& in, const std::string& sub, bool complete = true) {
    int status = -1;
    auto out = run_whole(sub, steel_pipe_input::text(in), 2, status);
    EXPECT_EQ(status, kStatusOk) << out["out.log"];
    if (complete) {
      EXPECT_NE(out["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << sub << ": " << out["out.sta"];
    }
    EXPECT_EQ(out["out.log"].find("THE LOAD STEPS START AGAIN"), std::string::npos) << sub << ": analysed twice";
    Run r{steel_pipe_input::cap_disp(out["out.tab"]), pile_tops(out["out.tab"]), {}, out["out.log"], out["out.sta"]};
    const std::string& tab = out["out.tab"];
    const auto at = tab.find("*REDUCTION FACTORS FOR CLOSELY-SPACED PILE*");
    if (at != std::string::npos) {
      std::istringstream rows(tab.substr(tab.find('\n', at) + 1));
      double p = 0, pf = 0, yf = 0;
      for (std::size_t k = 0; k < in.heads.size() && (rows >> p >> pf >> yf); ++k) r.factors.push_back(pf);
    }
    return r;
  }

  // The lateral head shear of a pile.
  static double shear(const std::vector<double>& top) { return std::hypot(top[7], top[8]); }

  static double largest_shear(const Run& r) {
    double m = 0.0;
    for (const auto& t : r.tops) m = std::max(m, shear(t));
    return m;
  }

  // The head forces carry the cap load at the origin, times `level` (the share of the load
  // the analysis reached): FX, FY, FZ, the moment about X of the head shears plus the head
  // torsions, and the moments about Y and Z (the heads stand at X = 0, the load has none),
  // each within `share` (1e-5 unless said) of the largest load component.
  static void expect_balance(const Input& in, const Run& r, double level = 1.0, double share = 1e-5) {
    ASSERT_EQ(r.tops.size(), in.heads.size());
    double F[3] = {0, 0, 0}, MX = 0.0, MY = 0.0, MZ = 0.0;
    for (std::size_t p = 0; p < in.heads.size(); ++p) {
      ASSERT_GE(r.tops[p].size(), 12u);
      const double Y = in.heads[p].first, Z = in.heads[p].second;
      for (std::size_t i = 0; i < 3; ++i) F[i] += r.tops[p][6 + i];
      MX += r.tops[p][9] + Y * r.tops[p][8] - Z * r.tops[p][7];
      MY += r.tops[p][10] + Z * r.tops[p][6];
      MZ += r.tops[p][11] - Y * r.tops[p][6];
    }
    const double big = level * std::max({std::fabs(in.fx), std::fabs(in.fy), std::fabs(in.fz), std::fabs(in.mx)});
    const double tol = share * big;
    EXPECT_NEAR(F[0], level * in.fx, tol);
    EXPECT_NEAR(F[1], level * in.fy, tol);
    EXPECT_NEAR(F[2], level * in.fz, tol);
    EXPECT_NEAR(MX, level * in.mx, tol);
    EXPECT_NEAR(MY, 0.0, tol);
    EXPECT_NEAR(MZ, 0.0, tol);
  }
};

// Piles 2 m apart: a 3 x 3 square and 2 rows of 3 (two along Y, three along Z).
std::vector<std::pair<double, double>> grid(int ny, int nz) {
  std::vector<std::pair<double, double>> h;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < ny; ++i) h.emplace_back(2.0 * i - (ny - 1), 2.0 * j - (nz - 1));
  return h;
}

// The pile standing at the image of a pile's head under a turn about X by quarter turns q
// (1: (Y, Z) to (-Z, Y); 2: to (-Y, -Z)).
std::size_t image(const std::vector<std::pair<double, double>>& heads, std::size_t p, int q) {
  double y = heads[p].first, z = heads[p].second;
  for (int k = 0; k < q; ++k) {
    const double t = y;
    y = -z;
    z = t;
  }
  for (std::size_t k = 0; k < heads.size(); ++k)
    if (std::fabs(heads[k].first - y) < 1e-9 && std::fabs(heads[k].second - z) < 1e-9) return k;
  return heads.size();
}

// A group that a turn about X maps onto itself, under a torsion moment with or without a
// vertical load: the state is the same after the turn, so a pile and its image carry equal
// head shears; the answer is the same for both first load steps; the head forces balance
// the load. The square maps onto itself by a quarter turn, the 2 x 3 group by a half turn.
// Each run stops once a step's increment is within the cap tolerance (1e-5) of its
// movement, so equal shears agree to some 1e-5 of the largest. Under the pure twist (MX
// 1080 kN m alone) the cap's translations are round-off (1e-13 m), which must weigh
// nothing: the edge piles at (-2, 0) and (0, -2) carried 43.71 and 40.08 kN with a first
// step of 0.5, 40.28 and 43.54 kN with 1.0 while the senses of that round-off chose their
// factors.
struct SymmetricCase {
  const char* name;
  int ny, nz;
  double fx, mx;
  int quarter;          // the turn that maps the group onto itself, in quarter turns
  double firsts[2];     // the first load steps compared
};

TEST_F(GroupFactorTwistGroups, SymmetricGroupsGiveSymmetricShearsWhateverTheFirstStep) {
  for (const SymmetricCase& c : {SymmetricCase{"3x3", 3, 3, 2000.0, 800.0, 1, {0.1, 0.5}},
                                 SymmetricCase{"2x3", 2, 3, 2000.0, -500.0, 2, {0.1, 0.5}},
                                 SymmetricCase{"3x3 pure twist", 3, 3, 0.0, 1080.0, 1, {0.5, 1.0}}}) {
    SCOPED_TRACE(c.name);
    Input in;
    in.code = 1;
    in.fx = c.fx;
    in.mx = c.mx;
    in.grpopt = 1;
    in.heads = grid(c.ny, c.nz);
    std::vector<Run> runs;
    for (double first : c.firsts) {
      in.first_step = first;
      runs.push_back(run(in, std::string(c.name) + "_" + std::to_string(first)));
      const Run& r = runs.back();
      ASSERT_EQ(r.tops.size(), in.heads.size());
      expect_balance(in, r);
      const double top = largest_shear(r);
      ASSERT_GT(top, 1.0);
      for (std::size_t p = 0; p < in.heads.size(); ++p) {
        const std::size_t q = image(in.heads, p, c.quarter);
        ASSERT_LT(q, in.heads.size());
        EXPECT_NEAR(shear(r.tops[q]), shear(r.tops[p]), 1e-4 * top)
            << "first step " << first << ": pile " << p + 1 << " and its image " << q + 1;
      }
    }
    const double top = largest_shear(runs[0]);
    for (std::size_t p = 0; p < in.heads.size(); ++p)
      EXPECT_NEAR(shear(runs[1].tops[p]), shear(runs[0].tops[p]), 1e-4 * top) << "pile " << p + 1;
  }
}

// The 2 x 2 group of the sweeps in soft clay under FX 2,000 kN and MX 300 kN m, group
// factors by option 1; each sweep sets its own FY.
Input twisted_square() {
  Input in;
  in.code = 1;
  in.fx = 2000.0;
  in.mx = 300.0;
  in.grpopt = 1;
  in.heads = grid(2, 2);
  return in;
}

// FY from 9.3 to 9.5 kN at FX 2,000 kN and MX 300 kN m on the 2 x 2 group: the response
// follows the load smoothly: the step from 9.4 to 9.5 kN moves the cap and the largest head
// shear as the step from 9.3 to 9.4 kN does (within a tenth, or within the cap tolerance's
// share of the movement).
TEST_F(GroupFactorTwistGroups, LateralLoadSweepUnderATwistHasNoJump) {
  Input in = twisted_square();
  std::vector<Run> runs;
  for (double fy : {9.3, 9.4, 9.5}) {
    in.fy = fy;
    runs.push_back(run(in, "fy" + std::to_string(fy)));
    ASSERT_EQ(runs.back().cap.size(), 6u);
    expect_balance(in, runs.back());
  }
  const double noise = 1e-5 * std::hypot(runs[0].cap[0], runs[0].cap[1], runs[0].cap[2]);
  for (std::size_t k : {1u, 2u}) {
    const double d1 = runs[1].cap[k] - runs[0].cap[k], d2 = runs[2].cap[k] - runs[1].cap[k];
    EXPECT_NEAR(d2, d1, 0.1 * std::fabs(d1) + 2.0 * noise) << "cap component " << k + 1;
  }
  const double s1 = largest_shear(runs[1]) - largest_shear(runs[0]),
               s2 = largest_shear(runs[2]) - largest_shear(runs[1]);
  EXPECT_NEAR(s2, s1, 0.1 * std::fabs(s1) + 1e-4 * largest_shear(runs[0]));
}

// The pair factor of two closely spaced piles (u along the movement and o across it, in
// diameters; lead: the pile stands ahead of the other in the sense of the movement), by the
// rule's published constants, which act as single-precision values.
double pair_factor(double u, double o, bool lead) {
  const double au = std::fabs(u), ao = std::fabs(o);
  auto cap = [](double r) { return std::min(1.0, r); };
  auto k = [](float c) { return static_cast<double>(c); };
  if (au < 1e-5) return ao > 5.0 ? 1.0 : cap(k(0.64f) * std::pow(ao, k(0.34f)));
  if (ao < 1e-6)
    return au > 8.0 ? 1.0 : lead ? cap(k(0.70f) * std::pow(au, k(0.26f))) : cap(k(0.48f) * std::pow(au, k(0.38f)));
  const double s = std::hypot(au, ao);
  if (s > 8.0) return 1.0;
  const double th = std::atan(ao / au);
  const double side = cap(k(0.64f) * std::pow(s, k(0.34f)));
  const double line = lead ? cap(k(0.70f) * std::pow(s, k(0.26f))) : cap(k(0.48f) * std::pow(s, k(0.38f)));
  return cap(std::hypot(std::sin(th) * side, std::cos(th) * line));
}

// The 610 mm pipes 2 m apart of the 2 x 2 group (3.28 diameters): each pile's factor for a
// sense along a direction is the product of its in-line, side-by-side and skewed pair
// factors, leading or trailing.
struct SquareFactors {
  double lead, trail;
};
SquareFactors square_factors() {
  const double a = 2.0 / 0.61;
  return {pair_factor(a, 0.0, true) * pair_factor(0.0, a, false) * pair_factor(a, a, true),
          pair_factor(a, 0.0, false) * pair_factor(0.0, a, false) * pair_factor(a, a, false)};
}

// The factors in force on the 2 x 2 group (610 mm piles 2 m apart: 3.28 diameters) follow
// the state the analysis reaches, worked by hand from the cap displacement it reports: each
// pile's factor for a sense along a direction is the product of its in-line, side-by-side
// and skewed pair factors (leading in the sense for the piles on its positive side); along
// Y the heads move uY -+ rX (at Z = +-1 m), along Z uZ +- rX (at Y = +-1 m); the lean
// (P - N) / (P + N) of the heads' largest movements either way blends the two senses'
// factors; the two directions mix by those movements, max(P, N). FY 0 leaves the lean 0 (the
// mean), FY 40 kN leans the Y factors part of the way, and at FY 100 kN every head moves +Y
// (the positive sense's factors). The table holds the factors of the displacement it
// reports, to the 8 decimals it prints (they were those of the iteration's last update, one
// increment short of that state: up to 1.5e-5 off the rule there).
TEST_F(GroupFactorTwistGroups, FactorsInForceFollowThePileHeadsMovement) {
  Input in = twisted_square();
  const auto [lead, trail] = square_factors();
  struct Case {
    double fy;
    double lo, hi;  // the range the lean along Y must lie in
  };
  for (const Case& c : {Case{0.0, 0.0, 0.0}, Case{40.0, 0.2, 0.9}, Case{100.0, 1.0, 1.0}}) {
    in.fy = c.fy;
    const Run r = run(in, "fy" + std::to_string(c.fy));
    ASSERT_EQ(r.cap.size(), 6u);
    ASSERT_EQ(r.factors.size(), 4u);
    expect_balance(in, r);
    const double rx = r.cap[3];
    ASSERT_GT(rx, 0.0);
    // A translation counts from the cap tolerance (1e-5) times the size of the state (the
    // translation plus the rotation times the farthest head's distance, sqrt(2) m), whole
    // beyond twice that.
    const double floor = 1e-5 * (std::hypot(r.cap[0], r.cap[1], r.cap[2]) + std::hypot(r.cap[3], r.cap[4], r.cap[5]) *
                                                                               std::sqrt(2.0));
    auto counted = [floor](double t) {
      const double a = std::fabs(t);
      return a <= floor ? 0.0 : a >= 2.0 * floor ? t : std::copysign(2.0 * (a - floor), t);
    };
    const double uy = counted(r.cap[1]), uz = counted(r.cap[2]);
    // Along Y the heads move uy - rx z, along Z uz + rx y (z, y = +-1 m).
    auto lean = [](double t, double w, double& size) {
      const double P = std::max(0.0, std::max(t + w, t - w)), N = std::max(0.0, -std::min(t + w, t - w));
      size = std::max(P, N);
      return (P - N) / (P + N);
    };
    double cy = 0.0, cz = 0.0;
    const double ly = lean(uy, rx, cy), lz = lean(uz, rx, cz);
    EXPECT_GE(ly, c.lo - 1e-9) << "FY " << c.fy;
    EXPECT_LE(ly, c.hi + 1e-9) << "FY " << c.fy;
    for (std::size_t p = 0; p < 4; ++p) {
      const bool ahead_y = in.heads[p].first > 0.0, ahead_z = in.heads[p].second > 0.0;
      const double fy = 0.5 * (1.0 + ly) * (ahead_y ? lead : trail) + 0.5 * (1.0 - ly) * (ahead_y ? trail : lead);
      const double fz = 0.5 * (1.0 + lz) * (ahead_z ? lead : trail) + 0.5 * (1.0 - lz) * (ahead_z ? trail : lead);
      const double want = std::hypot(fy * cy, fz * cz) / std::hypot(cy, cz);
      EXPECT_NEAR(r.factors[p], want, 1e-8) << "FY " << c.fy << ", pile " << p + 1;
    }
  }
}

// A 2 x 2 group of 18 m pipes (heads at Y, Z = +-1 m) in the soft clay under MX 480 kN m
// and FY from 124.8 to 126.6 kN in steps of 0.2 kN: near 125.7 kN the translation along Y
// reaches the twist's movement of the heads (some 1.43 mm), where the treatment used to
// switch between the mean of the two senses and the positive sense; the loads between gave
// no result ("3 NO CONVERGENCE ON PILE CAP" at 125.6 and 125.8 kN) and the largest head
// shear jumped by 8 % either side (80.7 to 87.5 kN). Now every load has its result, in
// balance, and the largest head shear and the cap's translation change from one load to
// the next by no more than three times the median change.
TEST_F(GroupFactorTwistGroups, LateralLoadSweepAcrossTheSwitchOfTheSensesHasNoBandAndNoJump) {
  Input in;
  in.code = 1;
  in.length = 18.0;
  in.mx = 480.0;
  in.grpopt = 1;
  in.heads = grid(2, 2);
  std::vector<double> shears, uys;
  for (int k = 0; k <= 9; ++k) {
    in.fy = 124.8 + 0.2 * k;
    const Run r = run(in, "fy" + std::to_string(k));
    ASSERT_EQ(r.cap.size(), 6u) << "FY " << in.fy;
    expect_balance(in, r);
    shears.push_back(largest_shear(r));
    uys.push_back(r.cap[1]);
  }
  for (const auto* v : {&shears, &uys}) {
    std::vector<double> d;
    for (std::size_t k = 1; k < v->size(); ++k) d.push_back(std::fabs((*v)[k] - (*v)[k - 1]));
    std::vector<double> sorted = d;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 0.0);
    for (std::size_t k = 0; k < d.size(); ++k)
      EXPECT_LE(d[k], 3.0 * median) << (v == &shears ? "largest shear" : "cap translation Y") << " from FY "
                                    << 124.8 + 0.2 * static_cast<double>(k);
  }
}

// Nine piles at Y in {-3, 0, 2} m and Z in {-2, 0, 2.5} m, 12 m long, in stiff clay with
// free water, under FX 1,800 kN and MX -1,080 kN m: with a first step of 0.1 the repeated
// analysis cycled in its first step (the displacement change swinging between 1.5e-4 and
// 1.9e-5) and the run stopped at 8.75 % of the load. It reaches the full load with a first
// step of 0.1 as with 1.0, and the two agree.
TEST_F(GroupFactorTwistGroups, UnequalGroupCompletesWithAFirstStepOfOneTenth) {
  Input in;
  in.code = 3;
  in.length = 12.0;
  in.fx = 1800.0;
  in.mx = -1080.0;
  in.grpopt = 1;
  in.heads.clear();
  for (double z : {-2.0, 0.0, 2.5})
    for (double y : {-3.0, 0.0, 2.0}) in.heads.emplace_back(y, z);
  std::vector<Run> runs;
  for (double first : {0.1, 1.0}) {
    in.first_step = first;
    runs.push_back(run(in, "first" + std::to_string(first)));
    ASSERT_EQ(runs.back().tops.size(), 9u) << "first step " << first;
    expect_balance(in, runs.back());
  }
  const double top = largest_shear(runs[1]);
  ASSERT_GT(top, 1.0);
  for (std::size_t p = 0; p < 9; ++p)
    EXPECT_NEAR(shear(runs[0].tops[p]), shear(runs[1].tops[p]), 1e-4 * top) << "pile " << p + 1;
}

// The 2 x 2 group of the sweeps in soft clay under a pure twist (MX alone), the piles'
// torque held at the end of their curves (control value 19 = 1), near its capacity.
Input pure_twist(double mx) {
  Input in;
  in.code = 1;
  in.mx = mx;
  in.grpopt = 1;
  in.beyond = 1;
  in.heads = grid(2, 2);
  return in;
}

// The share of the load a run reached, from its status line (1 when it completed).
double level_reached(const std::string& sta) {
  const std::string key = "SOLUTION AT ";
  const auto at = sta.find(key);
  return at == std::string::npos ? 1.0 : std::stod(sta.substr(at + key.size())) / 100.0;
}

// Under MX 9,800 kN m the cap twists by 0.58 rad and the pile heads move 0.82 m. The first
// iteration of every load step moved the cap sideways as well (from 0.04 % of the twist's
// movement of the heads at the second step to 32 % near the end): the head stiffness of
// each pile, a central difference over 2.5e-13 m, was as much round-off as stiffness at such
// a movement, so that the four piles' stiffnesses differed by tens of per cent and the group
// tangent coupled the translations to the twist; the factors then followed the sideways
// movement, and first steps of 0.05 and 0.1 stopped at 90.00 %. Every first step now carries
// the load, to the same state: a twist without translation, the four piles with the mean of
// their two senses' factors mixed at 45 degrees, in balance.
TEST_F(GroupFactorTwistGroups, PureTwistNearCapacityCompletesWhateverTheFirstStep) {
  Input in = pure_twist(9800.0);
  const auto [lead, trail] = square_factors();
  const double mean = 0.5 * (lead + trail);
  std::vector<Run> runs;
  for (double first : {0.05, 0.1, 1.0}) {
    in.first_step = first;
    runs.push_back(run(in, "first" + std::to_string(first)));
    const Run& r = runs.back();
    ASSERT_EQ(r.cap.size(), 6u) << "first step " << first;
    ASSERT_EQ(r.factors.size(), 4u) << "first step " << first;
    expect_balance(in, r);
    const double heads = std::fabs(r.cap[3]) * std::sqrt(2.0);
    EXPECT_GT(heads, 0.5);
    EXPECT_LT(std::hypot(r.cap[1], r.cap[2]), 1e-5 * heads) << "first step " << first;
    for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(r.factors[p], mean, 1e-8) << "first step " << first;
  }
  for (const Run& r : runs) EXPECT_NEAR(r.cap[3], runs.back().cap[3], 1e-5 * std::fabs(runs.back().cap[3]));
}

// The same group under MX 12,000 kN m, beyond what it carries, with a first step of 0.05:
// the analysis stops below the load, and the state it reports carries the load of the level
// it reached, with the factors of that state: the four piles alike (the mean of their two
// senses' factors at 45 degrees, the state being a twist alone). The factors and the result
// pass were those that the failed attempts above the level had left in force: 0.900, 0.674,
// 0.692 and 0.913, and the heads summed to FZ -325 kN, MY 969 kN m and MX 8,692 kN m
// against MX 8,700 kN m alone at 72.50 %.
TEST_F(GroupFactorTwistGroups, PartialPureTwistBalancesTheLevelItReports) {
  Input in = pure_twist(12000.0);
  in.first_step = 0.05;
  const Run r = run(in, "partial", false);
  ASSERT_NE(r.sta.find("    2 SOLUTION AT "), std::string::npos) << r.sta;
  const double level = level_reached(r.sta);
  EXPECT_GT(level, 0.5);
  EXPECT_LT(level, 1.0);
  ASSERT_EQ(r.cap.size(), 6u);
  ASSERT_EQ(r.factors.size(), 4u);
  expect_balance(in, r, level);
  const auto [lead, trail] = square_factors();
  for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(r.factors[p], 0.5 * (lead + trail), 1e-8) << "pile " << p + 1;
}

// Option 2 (the rows' multipliers, 0.5 along Y and 0.8 along Z) on the 2 x 2 group under a
// pure twist of 300 kN m: the heads move as far along Y as along Z, so both directions weigh
// alike, sqrt((0.25 + 0.64) / 2) on every pile, and the answer is that of the group, not of
// the path: the same for first steps of 1.0 and 0.25, and the mirror image under -MX. The
// weights were those of the translations' round-off: twists of 6.39e-4 and 7.17e-4 rad for
// the two first steps, -6.39e-4 and -8.61e-4 under -MX, factors from 0.539 to 0.800.
TEST_F(GroupFactorTwistGroups, Option2UnderAPureTwistIsTheSameWhateverThePathAndMirrored) {
  Input in;
  in.code = 1;
  in.grpopt = 2;
  in.pmy = 0.5;
  in.pmz = 0.8;
  in.heads = grid(2, 2);
  const double want = std::sqrt((0.25 + 0.64) / 2.0);
  std::vector<Run> runs;
  for (double mx : {300.0, -300.0}) {
    for (double first : {1.0, 0.25}) {
      in.mx = mx;
      in.first_step = first;
      runs.push_back(run(in, "mx" + std::to_string(mx) + "_" + std::to_string(first)));
      const Run& r = runs.back();
      ASSERT_EQ(r.cap.size(), 6u);
      ASSERT_EQ(r.factors.size(), 4u);
      expect_balance(in, r);
      for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(r.factors[p], want, 1e-8) << "MX " << mx << ", first " << first;
    }
  }
  const double twist = runs[0].cap[3];
  ASSERT_GT(twist, 0.0);
  for (std::size_t k = 1; k < runs.size(); ++k)
    EXPECT_NEAR(runs[k].cap[3], k < 2 ? twist : -twist, 1e-5 * twist) << "run " << k;
}

}  // namespace group_factor_twist_groups_test
