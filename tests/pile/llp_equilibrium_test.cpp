// Equilibrium of the discretised pile under distributed loads and soil movement, in both
// models: the lateral head force against the shear that the node equations carry up to the
// head, against closed forms of the beam on an elastic foundation, a pile that moves with
// the soil carrying nothing, and the node record's soil reaction with the soil moving
// either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "llp_fixture.hpp"
#include "pile/llp.hpp"
#include "pile/llp2d.hpp"

namespace llptest {
namespace llp_equilibrium_test {

using trelk::pile::LlpSlots;

enum class Model { kPlanar, kSpatial };

std::string model_name(const ::testing::TestParamInfo<Model>& i) {
  return i.param == Model::kPlanar ? "Planar" : "Spatial";
}

// Stations (position along the pile from the head, value) of a load or a movement.
using Stations = std::vector<std::pair<double, double>>;

// A pile of either model; the model is chosen before the pile is placed.
class Piles : public LlpFixture {
 protected:
  // Pile 1's stations: positions, values along local y, zeros along local z; the count.
  static int stations(const Stations& st, trelk::model::Array<double, 2>& pos, trelk::model::Array<double, 2>& y,
                      trelk::model::Array<double, 2>& z) {
    const int n = static_cast<int>(st.size());
    for (int i = 1; i <= n; ++i) {
      pos(1, i) = st[static_cast<std::size_t>(i - 1)].first;
      y(1, i) = st[static_cast<std::size_t>(i - 1)].second;
      z(1, i) = 0.0;
    }
    return n;
  }
  void use(Model m) {
    model_ = m;
    ctx.run.anlctl.model = planar() ? 2 : 3;
  }
  bool planar() const { return model_ == Model::kPlanar; }

  // Pile 1 of type 1 and its nodes in the model in use.
  void pile(double L, int n, double EI, double ground, int conn) { make_pile(1, L, n, EI, 10.0, ground, conn); }
  void place() {
    if (planar()) {
      nodes2d(1);
    } else {
      nodes(1);
    }
  }
  // Distributed load along local y (the planar pile's lateral direction), by stations.
  void load(const Stations& st) {
    auto& A = ctx.run.arrays;
    A.PILEDLDFLG(1) = stations(st, A.NDDLOAD3, A.NDDLOAD2, A.NDDLOAD1);
  }
  // Soil movement along local y, by stations.
  void move(const Stations& st) {
    auto& A = ctx.run.arrays;
    A.PILESMVFLG(1) = stations(st, A.NDSMOV3, A.NDSMOV2, A.NDSMOV1);
  }
  // One solution with the head at y0 and no head rotation: head force and moment in V1, M1.
  Out solve(double y0, double N = 0.0) {
    if (planar()) return run2d(1, y0, 0.0, N);
    return run(1, y0, 0.0, 0.0, 0.0, N);
  }

 private:
  Model model_ = Model::kSpatial;
};

class Equilibrium : public Piles, public ::testing::WithParamInterface<Model> {
 protected:
  void SetUp() override {
    Piles::SetUp();
    use(GetParam());
  }
};

// ---- the head force is what the node equations carry up to the head ---------------------

struct LoadCase {
  const char* name;
  bool load, move;
};

class HeadForce : public Equilibrium {};

// A soft clay pile (600 in, 40 increments of 15 in, EI 1e10 lb-in^2) with its fixed head
// 10 in above the ground, held at 0.01 in, under an axial force of 2000 lb; a distributed
// load from 20 lb/in at the head to 5 lb/in at the tip, a soil movement from 0.05 in at
// the head to 0.01 in at the tip, or both. Summing the node equations of nodes 1 to n
// (R constant, Q constant, zero moment and zero shear at the tip) leaves, at the head,
//   sum over nodes 0..n of c (p - w) h  =  (M(0) - M(1)) / h + Q (y(1) - y(0)) / h
//                                          + h/2 (p(0) - w(0)),
// c = 1/2 at the head and the tip: the lateral head force must equal this shear, worked
// out here from the deflections alone. The head lies above the ground, so p(0) = 0 and
// w(0) is the distributed load at the head.
TEST_P(HeadForce, EqualsTheShearOfTheNodeEquations) {
  constexpr double L = 600.0, EI = 1e10, N = 2000.0, y0 = 0.01, q0 = 20.0;
  constexpr int n = 40;
  constexpr double h = L / n;
  for (const LoadCase c : {LoadCase{"load", true, false}, LoadCase{"movement", false, true},
                           LoadCase{"both", true, true}}) {
    pile(L, n, EI, 10.0, 2);
    soil({Layer{10.0, 3000.0, 1, 3.0, 0.04, 0.02, 0.0}});
    place();
    ctx.run.arrays.PILEDLDFLG(1) = ctx.run.arrays.PILESMVFLG(1) = 0;
    if (c.load) load({{0.0, q0}, {L, 5.0}});
    if (c.move) move({{0.0, 0.05}, {L, 0.01}});
    const Out o = solve(y0, N);
    ASSERT_EQ(o.status, 0) << c.name;
    ASSERT_EQ(ev.solver_status(), 0) << c.name;
    ASSERT_EQ(w.Es[4], 0.0) << c.name;  // the head is above the ground
    const LlpSlots& y = w.y1;
    const auto M = [&](std::size_t s) { return -EI * (y[s - 1] - 2.0 * y[s] + y[s + 1]) / (h * h); };
    const double shear = (M(4) - M(5)) / h + N * (y[5] - y[4]) / h - 0.5 * h * (c.load ? q0 : 0.0);
    EXPECT_NEAR(o.V1, shear, 1e-6 * std::max(1.0, std::fabs(shear))) << c.name;
    EXPECT_GT(std::fabs(shear), 10.0) << c.name;  // a real force, not round-off
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, HeadForce, ::testing::Values(Model::kPlanar, Model::kSpatial), model_name);

// ---- closed forms of the beam on an elastic foundation ----------------------------------

class ClosedForm : public Equilibrium {
 protected:
  // 1200 in, 200 increments, EI 1e10, k b = 1000 lb/in^2, the head just below the ground.
  static constexpr double kEI = 1e10, kKb = 1000.0, kL = 1200.0;
  void build(int conn) {
    pile(kL, 200, kEI, -0.5, conn);
    soil({subgrade(-0.5, 2000.0, kKb)});
    place();
  }
  const double beta = std::pow(kKb / (4.0 * kEI), 0.25);
};

// A long pile with its head held at y = 0 under a uniform load q: y = q/k (1 - e^(-bx)
// (cos bx + sin bx)) with a fixed head, y = q/k (1 - e^(-bx) cos bx) with a pinned one; the
// head holds the pile back by the integral of k y - q: -q/b fixed, -q/(2b) pinned.
TEST_P(ClosedForm, UniformLoadWithTheHeadHeld) {
  constexpr double q = 10.0;
  for (int conn : {2, 1}) {
    build(conn);
    load({{0.0, q}, {kL, q}});
    const Out o = solve(0.0);
    ASSERT_EQ(ev.solver_status(), 0) << conn;
    const double V = conn == 2 ? -q / beta : -q / (2.0 * beta);
    EXPECT_NEAR(o.V1, V, 0.002 * std::fabs(V)) << conn;
    EXPECT_NEAR(w.y1[204], q / kKb, 1e-6) << conn;  // the tip far away lies at q/k
    if (conn == 1) {
      EXPECT_NEAR(o.M1, 0.0, 1e-6 * std::fabs(V) * kL);
    }
  }
}

// The soil moving s uniformly past a fixed head held at 0: relative to the soil the head is
// displaced by -s, so V = -4 EI b^3 s.
TEST_P(ClosedForm, UniformMovementWithTheHeadHeld) {
  constexpr double s = 0.02;
  build(2);
  move({{0.0, s}, {kL, s}});
  const Out o = solve(0.0);
  ASSERT_EQ(ev.solver_status(), 0);
  const double V = -4.0 * kEI * std::pow(beta, 3) * s;
  EXPECT_NEAR(o.V1, V, 0.002 * std::fabs(V));
}

INSTANTIATE_TEST_SUITE_P(BothModels, ClosedForm, ::testing::Values(Model::kPlanar, Model::kSpatial), model_name);

// ---- moving soil -------------------------------------------------------------------------

// 600 in, 40 increments, EI 1e10, in a soft clay from the head down whose secant modulus
// has no bound at zero relative deflection (y50 = 0.5 in).
constexpr double kClayL = 600.0;

class MovingSoftClay : public Equilibrium {
 protected:
  void build(int conn) {
    pile(kClayL, 40, 1e10, 0.0, conn);
    soil({Layer{0.0, 3000.0, 1, 3.0, 0.04, 0.02, 0.0}});
    place();
  }
};

// A pile whose fixed head goes with a uniform movement of the soil over its whole length
// translates with it: every node at the movement, no force and no moment at the head, in
// either direction.
TEST_P(MovingSoftClay, PileThatMovesWithTheSoilCarriesNothing) {
  for (double s : {0.02, -0.02}) {
    build(2);
    move({{0.0, s}, {kClayL, s}});
    const Out o = solve(s);
    ASSERT_EQ(ev.solver_status(), 0) << s;
    for (std::size_t k = 4; k <= 44; ++k) EXPECT_NEAR(w.y1[k], s, 1e-12) << s << " " << k;
    EXPECT_NEAR(o.V1, 0.0, 1e-2) << s;
    EXPECT_NEAR(o.M1, 0.0, 1e-6) << s;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, MovingSoftClay, ::testing::Values(Model::kPlanar, Model::kSpatial),
                         model_name);

// The node record of a pile held at the head in soil that moves 0.04 in at the head and
// nothing from 300 in down, one way and then the other. The soil-reaction column has the
// sign of the pile's deflection relative to the soil, as without movement (where it is
// Es y); the planar pile gives the spatial pile's record, and the movement the other way
// gives the mirror image.
class MovingSoilRecord : public Piles {
 protected:
  struct Record {
    Out o;
    std::vector<double> y, p;
  };
  Record stored(Model m, double s) {
    use(m);
    pile(kClayL, 40, 1e10, 0.0, 2);
    soil({Layer{0.0, 3000.0, 1, 3.0, 0.04, 0.02, 0.0}});
    place();
    move({{0.0, s}, {300.0, 0.0}, {kClayL, 0.0}});
    ctx.state.pilecall.storemode = 1;
    Record r;
    r.o = solve(0.0);
    EXPECT_EQ(ev.solver_status(), 0);
    for (int k = 4; k <= 44; ++k) {
      r.y.push_back(ctx.run.arrays.NODERES(1, k, 2));
      r.p.push_back(ctx.run.arrays.NODERES(1, k, 15));
    }
    return r;
  }
};

TEST_F(MovingSoilRecord, PlanarSoilReactionAsSpatialInEitherDirection) {
  constexpr double s = 0.04;
  const Record sp = stored(Model::kSpatial, s);
  const Record pl = stored(Model::kPlanar, s);
  const Record back = stored(Model::kPlanar, -s);
  const double pmax = std::fabs(*std::max_element(sp.p.begin(), sp.p.end(), [](double a, double b) {
    return std::fabs(a) < std::fabs(b);
  }));
  ASSERT_GT(pmax, 1.0);
  EXPECT_NEAR(pl.o.V1, sp.o.V1, 1e-4 * std::fabs(sp.o.V1));
  EXPECT_NEAR(back.o.V1, -pl.o.V1, 1e-9 * std::fabs(pl.o.V1));
  EXPECT_NEAR(back.o.M1, -pl.o.M1, 1e-9 * std::fabs(pl.o.M1));
  for (std::size_t k = 0; k <= 40; ++k) {
    const double x = 15.0 * static_cast<double>(k);
    const double rel = sp.y[k] - std::max(0.0, s * (1.0 - x / 300.0));  // deflection relative to the soil
    if (std::fabs(rel) > 1e-4 && std::fabs(sp.p[k]) > 1e-3 * pmax) {
      EXPECT_EQ(sp.p[k] > 0.0, rel > 0.0) << k;
    }
    EXPECT_NEAR(pl.p[k], sp.p[k], 1e-4 * pmax) << k;
    EXPECT_NEAR(pl.y[k], sp.y[k], 1e-6) << k;
    EXPECT_NEAR(back.p[k], -pl.p[k], 1e-9 * pmax) << k;
    EXPECT_NEAR(back.y[k], -pl.y[k], 1e-12) << k;
  }
}

}  // namespace llp_equilibrium_test
}  // namespace llptest
