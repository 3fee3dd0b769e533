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
// twists the pile heads by some 6.5e-4 m, twenty times the cap's translation: the leading
// and trailing rows that a sense of the translation names push the cap across, against
// that sense, and no pair of senses agrees with the movement it gives. Such a direction has
// no leading row: every pile takes the mean of its factors for the two senses, which in
// the symmetric group is one factor for all four piles.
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

  // The four piles take one factor, and the log says which directions have no leading row.
  static void expect_no_leading_row(const Result& r) {
    ASSERT_EQ(r.factors.size(), 4u);
    for (double f : r.factors) EXPECT_NEAR(f, r.factors[0], 1e-7);
    EXPECT_LT(r.factors[0], 1.0);
    EXPECT_NE(r.log.find("GROUP FACTORS (OPTION 1): NO LEADING ROW ALONG Y AND Z"), std::string::npos) << r.log;
  }
};

// With a lateral load of 5 kN the cap comes to the same movement whatever the first load
// step. Each run stops once a step's increment is within the cap tolerance (1e-5) of the
// step's movement, so two runs agree to within about 1e-5 of the cap's translation
// (1.1e-3 m) and of its twist; with the senses the iteration's path left in force the
// runs differed in the sign of the lateral translation (some 2e-5 to 8e-5 m).
TEST_F(GroupFactorTwist, CapMovementDoesNotDependOnTheLoadSteps) {
  const Result ref = run(5.0, 1.0, "first1");
  ASSERT_EQ(ref.cap.size(), 6u);
  expect_no_leading_row(ref);
  const double tolT = 1e-5 * std::hypot(ref.cap[0], ref.cap[1], ref.cap[2]);
  const double tolR = 1e-5 * std::fabs(ref.cap[3]);
  EXPECT_GT(ref.cap[1], 10.0 * tolT);  // the cap moves with the lateral load
  for (double first : {0.1, 0.25, 0.5}) {
    const Result r = run(5.0, first, "first" + std::to_string(first));
    ASSERT_EQ(r.cap.size(), 6u);
    expect_no_leading_row(r);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(r.cap[k], ref.cap[k], k < 3 ? tolT : tolR) << "first step " << first << ", component " << k + 1;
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
// quarter turn about X: the four piles carry equal lateral head forces (to the cap
// tolerance) and the cap does not translate sideways.
TEST_F(GroupFactorTwist, SymmetricGroupUnderTorsionCarriesEqualHeadForces) {
  const Result r = run(0.0, 0.25, "torsion");
  ASSERT_EQ(r.cap.size(), 6u);
  expect_no_leading_row(r);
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

// Groups of the steel pipes of steel_pipe_input.hpp in soft clay with group-factor option 1
// under a vertical load and a torsion moment at the origin, whose answer may not hang on
// the path of the iteration: the first load step, the round-off of a translation the
// twist does not make.
class GroupFactorTwistGroups : public RunFolder {
 protected:
  struct Run {
    std::vector<double> cap;                // the cap displacement at the origin
    std::vector<std::vector<double>> tops;  // per pile: head displacements, then reactions
    std::string log;
  };

  Run run(const Input& in, const std::string& sub) {
    int status = -1;
    auto out = run_whole(sub, steel_pipe_input::text(in), 2, status);
    EXPECT_EQ(status, kStatusOk) << out["out.log"];
    EXPECT_NE(out["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << out["out.sta"];
    return Run{steel_pipe_input::cap_disp(out["out.tab"]), pile_tops(out["out.tab"]), out["out.log"]};
  }

  // The lateral head shear of a pile.
  static double shear(const std::vector<double>& top) { return std::hypot(top[7], top[8]); }

  // The head forces carry the cap load at the origin: FX, FY, FZ and the moment about X of
  // the head shears plus the head torsions, each within 1e-5 of the largest load component.
  static void expect_balance(const Input& in, const Run& r) {
    ASSERT_EQ(r.tops.size(), in.heads.size());
    double F[3] = {0, 0, 0}, MX = 0.0;
    for (std::size_t p = 0; p < in.heads.size(); ++p) {
      ASSERT_GE(r.tops[p].size(), 12u);
      const double Y = in.heads[p].first, Z = in.heads[p].second;
      for (std::size_t i = 0; i < 3; ++i) F[i] += r.tops[p][6 + i];
      MX += r.tops[p][9] + Y * r.tops[p][8] - Z * r.tops[p][7];
    }
    const double tol = 1e-5 * std::max({std::fabs(in.fx), std::fabs(in.fy), std::fabs(in.fz), std::fabs(in.mx)});
    EXPECT_NEAR(F[0], in.fx, tol);
    EXPECT_NEAR(F[1], in.fy, tol);
    EXPECT_NEAR(F[2], in.fz, tol);
    EXPECT_NEAR(MX, in.mx, tol);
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

// A group that a turn about X maps onto itself, under 2,000 kN down and a torsion moment:
// the state is the same after the turn, so a pile and its image carry equal head shears;
// the answer is the same for first load steps 0.1 and 0.5; the head forces balance the
// load. The square maps onto itself by a quarter turn, the 2 x 3 group by a half turn.
// Each run stops once a step's increment is within the cap tolerance (1e-5) of its
// movement, so equal shears agree to some 1e-5 of the largest.
struct SymmetricCase {
  const char* name;
  int ny, nz;
  double mx;
  int quarter;  // the turn that maps the group onto itself, in quarter turns
};

TEST_F(GroupFactorTwistGroups, SymmetricGroupsGiveSymmetricShearsWhateverTheFirstStep) {
  for (const SymmetricCase& c : {SymmetricCase{"3x3", 3, 3, 800.0, 1}, SymmetricCase{"2x3", 2, 3, -500.0, 2}}) {
    SCOPED_TRACE(c.name);
    Input in;
    in.code = 1;
    in.fx = 2000.0;
    in.mx = c.mx;
    in.grpopt = 1;
    in.heads = grid(c.ny, c.nz);
    std::vector<Run> runs;
    for (double first : {0.1, 0.5}) {
      in.first_step = first;
      runs.push_back(run(in, std::string(c.name) + "_" + std::to_string(first)));
      const Run& r = runs.back();
      ASSERT_EQ(r.tops.size(), in.heads.size());
      expect_balance(in, r);
      double top = 0.0;
      for (const auto& t : r.tops) top = std::max(top, shear(t));
      ASSERT_GT(top, 1.0);
      for (std::size_t p = 0; p < in.heads.size(); ++p) {
        const std::size_t q = image(in.heads, p, c.quarter);
        ASSERT_LT(q, in.heads.size());
        EXPECT_NEAR(shear(r.tops[q]), shear(r.tops[p]), 1e-4 * top)
            << "first step " << first << ": pile " << p + 1 << " and its image " << q + 1;
      }
    }
    double top = 0.0;
    for (const auto& t : runs[0].tops) top = std::max(top, shear(t));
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

// FY from 9.3 to 9.5 kN at FX 2,000 kN and MX 300 kN m on the 2 x 2 group: the heads move
// both ways along Y at every load of the sweep (a twist of some 0.65 mm at the heads
// against a translation below 0.1 mm), so the treatment is the same at each and the
// response follows the load smoothly: the step from 9.4 to 9.5 kN moves the cap and the
// largest head shear as the step from 9.3 to 9.4 kN does (within a tenth, or within
// the cap tolerance's share of the movement), and the log says the same treatment stands.
TEST_F(GroupFactorTwistGroups, LateralLoadSweepUnderATwistHasNoJump) {
  Input in = twisted_square();
  std::vector<Run> runs;
  for (double fy : {9.3, 9.4, 9.5}) {
    in.fy = fy;
    runs.push_back(run(in, "fy" + std::to_string(fy)));
    ASSERT_EQ(runs.back().cap.size(), 6u);
    expect_balance(in, runs.back());
  }
  auto largest = [](const Run& r) {
    double m = 0.0;
    for (const auto& t : r.tops) m = std::max(m, shear(t));
    return m;
  };
  const double noise = 1e-5 * std::hypot(runs[0].cap[0], runs[0].cap[1], runs[0].cap[2]);
  for (std::size_t k : {1u, 2u}) {
    const double d1 = runs[1].cap[k] - runs[0].cap[k], d2 = runs[2].cap[k] - runs[1].cap[k];
    EXPECT_NEAR(d2, d1, 0.1 * std::fabs(d1) + 2.0 * noise) << "cap component " << k + 1;
  }
  const double s1 = largest(runs[1]) - largest(runs[0]), s2 = largest(runs[2]) - largest(runs[1]);
  EXPECT_NEAR(s2, s1, 0.1 * std::fabs(s1) + 1e-4 * largest(runs[0]));
  // The line of the runtime log that says which treatment stands.
  auto standing = [](const std::string& log) {
    const auto at = log.rfind("GROUP FACTORS (OPTION 1) OF THE ANALYSIS THAT STANDS");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
  };
  ASSERT_NE(standing(runs[0].log), "") << runs[0].log;
  for (const Run& r : runs) EXPECT_EQ(standing(r.log), standing(runs[0].log));
}

// Further along the sweep the translation along Y outgrows the heads' movement from the
// twist (the cap's rotation about X times the 1 m from the axis to the heads): from then
// on every head moves +Y, the direction takes the positive sense and the response jumps.
// Between 82 and 83 kN the state crosses that boundary: at 82 kN the translation falls
// short of the twist's share and the log says no leading row along Y, at 83 kN it exceeds
// it and the log says the positive sense. The jump lies where the state crosses the rule's
// boundary, not where the iteration's path turns.
TEST_F(GroupFactorTwistGroups, TreatmentChangesWhereTheHeadsTurnToMoveOneWay) {
  Input in = twisted_square();
  struct Side {
    double fy;
    bool one_way;
    const char* along_y;
  };
  for (const Side& s : {Side{82.0, false, "ALONG Y: NO LEADING ROW"}, Side{83.0, true, "ALONG Y: POSITIVE SENSE"}}) {
    in.fy = s.fy;
    const Run r = run(in, "fy" + std::to_string(s.fy));
    ASSERT_EQ(r.cap.size(), 6u);
    expect_balance(in, r);
    // The head at Z = +1 m moves uY - rX along Y (rX the rotation about X).
    EXPECT_EQ(r.cap[1] - std::fabs(r.cap[3]) > 0.0, s.one_way) << "FY " << s.fy;
    const auto at = r.log.rfind("GROUP FACTORS (OPTION 1) OF THE ANALYSIS THAT STANDS");
    ASSERT_NE(at, std::string::npos) << r.log;
    EXPECT_NE(r.log.substr(at, r.log.find('\n', at) - at).find(s.along_y), std::string::npos) << "FY " << s.fy;
  }
}

}  // namespace group_factor_twist_groups_test
