// One steel pipe (steel_pipe_input.hpp) in soft clay (code 1) whose top 6 m move 20 mm,
// under 300 kN down and 250 kN along -Y at the cap, through the whole engine: the soil
// resists the displacement of the pile RELATIVE to it, a vector in the pile's lateral
// plane. Checked against the planar model (the same pile, the soil moving along its
// plane) and by hand: at nodes in the moving soil the printed soil reaction is the soft
// clay curve at |y - s|, acting against the relative displacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "drivers/steel_pipe_input.hpp"
#include "run/run_fixture.hpp"

namespace moving_soil_pile_run_test {

using steel_pipe_input::Input;
using namespace trelk;
using namespace trelk::testing_run;

// The soft-clay curve of the layer at depth z (static loading, no multipliers), by hand:
// c 30 to 60 kPa over 40 m, effective unit weight 8 kN/m3, J 0.5, b 0.61 m, e50 0.01 (the
// default for 500 to 1000 lb/ft2), p = 0.5 pu (y / y50)^(1/3) up to 8 y50.
double softclay_p(double z, double y) {
  const double b = 0.61, c = 30.0 + 30.0 * z / 40.0;
  const double Np = std::fmin(3.0 + 8.0 * z / c + 0.5 * z / b, 9.0);
  const double pu = Np * c * b, y50 = 2.5 * 0.01 * b;
  return 0.5 * pu * std::cbrt(y / y50);
}

// The along-pile rows of the first pile of the compact tables: depth, then the quantities
// by number (spatial flags).
std::map<int, std::vector<double>> along_pile(const std::string& tab, std::vector<double>& x) {
  std::map<int, std::vector<double>> col;
  std::istringstream is(tab.substr(tab.find("* EFFECTS FOR LATERALLY LOADED PILE *")));
  std::string line;
  std::getline(is, line);
  std::getline(is, line);
  std::istringstream fl(line);
  std::vector<int> qs;
  int q = 0;
  for (double f; fl >> f; ++q)
    if (q > 0 && f == 1.0) qs.push_back(q);
  while (std::getline(is, line)) {
    std::istringstream row(line);
    std::vector<double> v;
    for (double d; row >> d;) v.push_back(d);
    if (v.size() != qs.size() + 1) break;
    x.push_back(v[0]);
    for (std::size_t i = 0; i < qs.size(); ++i) col[qs[i]].push_back(v[i + 1]);
  }
  return col;
}

class MovingSoilPile : public RunFolder {
 protected:
  std::map<std::string, std::string> run(const std::string& sub, const Input& in) {
    int status = -1;
    auto files = run_whole(sub, steel_pipe_input::text(in), 2, status);
    EXPECT_EQ(status, kStatusOk) << files["out.log"];
    EXPECT_NE(files["out.sta"].find("    1 ANALYSIS COMPLETED\n"), std::string::npos) << files["out.sta"];
    EXPECT_EQ(files["out.log"].find("WARNING"), std::string::npos) << files["out.log"];
    return files;
  }
};

// The pile pushed against the soil moving along +Y: the spatial cap moves as the planar
// one (within 0.1 %), and at nodes in the moving soil the reaction is the curve at the
// relative displacement y - 0.02 m.
TEST_F(MovingSoilPile, PushedAgainstTheSoilAsPlanarAndByTheRelativeDisplacement) {
  Input in;
  in.fx = 300.0;
  in.fy = -250.0;
  in.sy = 0.02;
  in.top = 0.0;
  in.bottom = 6.0;
  auto sp = run("spatial", in);
  in.model = 2;
  auto pl = run("planar", in);
  const auto us = steel_pipe_input::cap_disp(sp["out.tab"]);
  const auto up = steel_pipe_input::cap_disp(pl["out.tab"]);
  ASSERT_EQ(us.size(), 6u);
  ASSERT_EQ(up.size(), 3u);
  EXPECT_LT(us[1], -0.03);  // well past the soil, which moves the other way
  EXPECT_NEAR(us[1], up[1], 1e-3 * std::fabs(up[1]));
  EXPECT_NEAR(us[5], up[2], 1e-3 * std::fabs(up[2]));

  std::vector<double> x;
  auto col = along_pile(sp["out.tab"], x);
  ASSERT_GE(x.size(), 12u);
  for (std::size_t k : {1u, 3u, 6u, 10u}) {  // 0.5, 1.5, 3 and 5 m
    const double r = col[2][k] - 0.02;
    ASSERT_LT(r, 0.0) << x[k];
    EXPECT_NEAR(col[15][k], -softclay_p(x[k], -r), 1e-3 * softclay_p(x[k], -r)) << x[k];
    EXPECT_EQ(col[16][k], 0.0) << x[k];
  }
}

// The soil moving along +Z across the load along -Y: the analysis reaches its full load,
// and at nodes in the moving soil the reaction has the size of the curve at |(y, z - s)|
// and acts along that relative displacement.
TEST_F(MovingSoilPile, SoilMovingAcrossTheLoadReachesTheFullLoad) {
  Input in;
  in.fx = 300.0;
  in.fy = -250.0;
  in.sz = 0.02;
  in.top = 0.0;
  in.bottom = 6.0;
  auto sp = run("across", in);
  const auto u = steel_pipe_input::cap_disp(sp["out.tab"]);
  ASSERT_EQ(u.size(), 6u);
  EXPECT_LT(u[1], 0.0);
  EXPECT_GT(u[2], 0.0);  // the soil carries the pile along Z
  std::vector<double> x;
  auto col = along_pile(sp["out.tab"], x);
  ASSERT_GE(x.size(), 12u);
  for (std::size_t k : {1u, 3u, 6u, 10u}) {
    const double ry = col[2][k], rz = col[3][k] - 0.02;
    const double r = std::hypot(ry, rz), p = softclay_p(x[k], r);
    EXPECT_NEAR(col[15][k], p * ry / r, 1e-3 * p) << x[k];
    EXPECT_NEAR(col[16][k], p * rz / r, 1e-3 * p) << x[k];
  }
}

// The pile under 300 kN down in soft clay moving 5 mm uniformly over its whole length
// (pile tolerance 1e-7 m): the exact answer is a rigid translation by the movement, every
// node at zero relative displacement, where the clay's curve rises with an infinite
// slope. The cap moves by the movement (within 0.1 %) without a warning, in both models.
TEST_F(MovingSoilPile, UniformMovementInSoftClayTranslatesThePile) {
  for (int model : {3, 2}) {
    Input in;
    in.model = model;
    in.fx = 300.0;
    in.sy = 0.005;
    in.top = 0.0;
    in.bottom = 30.0;
    auto files = run(model == 3 ? "spatial" : "planar", in);
    const auto u = steel_pipe_input::cap_disp(files["out.tab"]);
    ASSERT_EQ(u.size(), model == 3 ? 6u : 3u);
    EXPECT_NEAR(u[1], 0.005, 1e-3 * 0.005) << model;
  }
}

using steel_pipe_input::pile_tops;

// The largest number of cap iterations in one load-step attempt, from the runtime log.
int most_iterations(const std::string& log) {
  int most = 0, now = 0;
  std::istringstream is(log);
  for (std::string line; std::getline(is, line);) {
    if (line.rfind("     STEP ", 0) == 0) now = 0;
    if (line.rfind("     ITERATION ", 0) == 0) most = std::max(most, ++now);
  }
  return most;
}

// The single pile in soft clay moving uniformly over its length, at the answer at rest
// relative to the clay: the spatial cap iteration converges in about as many iterations
// as its planar twin (whose tangent is a difference of the group force), not in scores of
// iterations whose swing about the answer shrinks by a percent each; three settings of
// pile tolerance, movement and first load step.
TEST_F(MovingSoilPile, UniformMovementInSoftClayConvergesAsFastInBothModels) {
  struct Case {
    double piletol, move, first_step;
  };
  for (const Case& c : {Case{1e-9, 0.005, 1.0}, Case{1e-7, 0.05, 0.25}, Case{1e-9, 0.02, 0.1}}) {
    int most[2] = {0, 0};
    for (int model : {3, 2}) {
      Input in;
      in.model = model;
      in.piletol = c.piletol;
      in.sy = c.move;
      in.first_step = c.first_step;
      in.top = 0.0;
      in.bottom = 30.0;
      in.fx = 300.0;
      auto files = run((model == 3 ? "spatial_" : "planar_") + steel_pipe_input::num(c.move), in);
      most[model == 3 ? 0 : 1] = most_iterations(files["out.log"]);
      EXPECT_NEAR(steel_pipe_input::cap_disp(files["out.tab"]).at(1), c.move, 1e-3 * c.move) << model;
    }
    const std::string what = "piletol " + steel_pipe_input::num(c.piletol) + " movement " +
                             steel_pipe_input::num(c.move) + " first step " + steel_pipe_input::num(c.first_step);
    EXPECT_GT(most[0], 0) << what;
    EXPECT_LE(most[0], most[1] + 10) << what << ": spatial " << most[0] << ", planar " << most[1];
    EXPECT_LE(most[0], 30) << what;
  }
}

// Soft clay moving uniformly over the whole length of the piles: the exact answer is a
// rigid translation by the movement, every node at zero relative displacement, where the
// clay's curve rises like a cube root and the cap's resistance like a root of its
// displacement, on which a plain Newton iteration of the cap swings about the answer.
// One pile and a 3 x 3 group (1.83 m spacing, 300 kN down per pile), both models, two
// pile tolerances, two movements: every pile head moves by the movement (within 0.1 %),
// without lateral force or moment to speak of, the run complete and without a warning.
TEST_F(MovingSoilPile, UniformMovementInSoftClayTranslatesEveryPile) {
  struct Case {
    int model;
    bool group;
    double piletol, move;
  };
  const std::vector<Case> cases{
      {3, false, 1e-7, 0.005}, {3, false, 1e-7, 0.02}, {3, false, 1e-9, 0.005}, {3, false, 1e-9, 0.02},
      {3, true, 1e-7, 0.005},  {3, true, 1e-7, 0.02},  {3, true, 1e-9, 0.005},  {3, true, 1e-9, 0.02},
      {2, false, 1e-7, 0.005}, {2, false, 1e-7, 0.02}, {2, false, 1e-9, 0.005}, {2, false, 1e-9, 0.02},
      {2, true, 1e-7, 0.005},  {2, true, 1e-7, 0.02},  {2, true, 1e-9, 0.005},  {2, true, 1e-9, 0.02},
  };
  int n = 0;
  for (const Case& c : cases) {
    Input in;
    in.model = c.model;
    in.piletol = c.piletol;
    in.sy = c.move;
    in.top = 0.0;
    in.bottom = 30.0;
    in.fx = 300.0;
    if (c.group) {
      in.heads.clear();
      const double s = 1.83;
      if (c.model == 3) {
        for (int i = -1; i <= 1; ++i)
          for (int j = -1; j <= 1; ++j) in.heads.push_back({i * s, j * s});
      } else {
        for (int i = -1; i <= 1; ++i) in.heads.push_back({i * s, 0.0});
        in.nrow = 3;
      }
      in.fx = 2700.0;
    }
    const std::string what = "model " + std::to_string(c.model) + (c.group ? " group" : " pile") + " piletol " +
                             steel_pipe_input::num(c.piletol) + " movement " + steel_pipe_input::num(c.move);
    auto files = run("case" + std::to_string(++n), in);
    const auto tops = pile_tops(files["out.tab"]);
    const std::size_t piles = c.group ? (c.model == 3 ? 9u : 3u) : 1u;
    EXPECT_EQ(tops.size(), piles) << what;
    if (tops.size() != piles) continue;  // the next case still runs
    const std::size_t nd = c.model == 3 ? 6 : 3;  // displacements, then as many reactions
    for (const auto& t : tops) {
      EXPECT_EQ(t.size(), 2 * nd + 1) << what;
      if (t.size() != 2 * nd + 1) break;
      EXPECT_NEAR(t[1], c.move, 1e-3 * c.move) << what;
      EXPECT_NEAR(t[nd], 300.0, 0.1) << what;          // the axial share of the load
      EXPECT_LT(std::fabs(t[nd + 1]), 1.0) << what;    // lateral force (kN)
      EXPECT_LT(std::fabs(t[2 * nd - 1]), 1.0) << what;  // moment about the vertical axis of the plane (kN m)
    }
  }
}

}  // namespace moving_soil_pile_run_test
