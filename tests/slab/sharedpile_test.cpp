// A pile on a point that several elements share: the tangent the frontal solver works
// with is the derivative of the slab's out-of-balance force, the term that joins the
// elements around the point included, and the front capacity of the input checks is the
// width the solver reaches with it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "slab/elemloads.hpp"
#include "slab/elemstiff.hpp"
#include "slab/frontsolve.hpp"
#include "slab_fixture.hpp"

using namespace trelk;
using namespace trelk::slab;

namespace {

// The 8-node mesh of ny x nz unit elements with pile points at the given places (x, y),
// read as the driver reads it.
std::string mesh_with_piles(int ny, int nz, const std::vector<std::array<double, 2>>& piles) {
  std::string text = slabtest::quad8_input(ny, nz);
  const std::string head = " 1 8 2 0 0 0 0 0 0 0 0 0 0 1\n";
  const std::size_t at = text.find(head);
  EXPECT_NE(at, std::string::npos);
  text.replace(at, head.size(), " 1 8 2 0 0 0 0 0 0 0 0 0 " + std::to_string(piles.size()) + " 1\n");
  for (const auto& p : piles) text += std::to_string(p[0]) + ' ' + std::to_string(p[1]) + '\n';
  return text;
}

// The largest front width that the input checks wrote to the listing.
int listed_width(const std::string& list) {
  std::smatch m;
  const std::regex re("MAXIMUM FRONTWIDTH ENCOUNTERED = *([0-9]+)");
  EXPECT_TRUE(std::regex_search(list, m, re)) << list;
  return m.empty() ? -1 : std::stoi(m[1]);
}

// A linear pile: head force -Kg ug with a symmetric positive definite Kg (pile-group axes),
// different for every pile.
struct LinearPiles {
  std::vector<std::array<double, 36>> kg;
  SlabPileResponse resp;
  explicit LinearPiles(int n) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int p = 0; p < n; ++p) {
      std::array<double, 36> a{}, k{};
      for (double& x : a) x = u(gen);
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
          double v = i == j ? 2.0 : 0.0;
          for (int m = 0; m < 6; ++m) v += a[i * 6 + m] * a[j * 6 + m];
          k[j * 6 + i] = 500.0 * v;
        }
      kg.push_back(k);
    }
    resp.stiffness = [this](int pile, std::span<const double, 6>, int, std::span<double, 36> out) {
      for (int i = 0; i < 36; ++i) out[i] = -kg[static_cast<std::size_t>(pile - 1)][i];
      return 0;
    };
    resp.force = [this](int pile, std::span<const double, 6> ug, std::span<double, 6> fg) {
      const auto& k = kg[static_cast<std::size_t>(pile - 1)];
      for (int i = 0; i < 6; ++i) {
        fg[i] = 0.0;
        for (int j = 0; j < 6; ++j) fg[i] -= k[j * 6 + i] * ug[j];
      }
      return 0;
    };
  }
};

// The slab of a reading with its scratch files and the arrays of one iteration.
struct Iteration {
  slabtest::SlabRead& r;
  model::Allocator al;
  model::Array<double, 1> ASDIS, TSDIS, G, DSDIS, REACT;
  model::Array<double, 2> RHS, FIXVALUE;
  model::Array<double, 3> KS;
  model::Array<int, 1> FIXNODE;
  model::Array<int, 2> FIXCODE;
  explicit Iteration(slabtest::SlabRead& read) : r(read) {
    const Slabctl& c = r.sol.ctl;
    auto& u = r.ctx.run.units;
    for (int ch : {sch::FORT2, sch::FORT3, sch::FORT4})
      EXPECT_EQ(u.open(ch, r.dir + "/fort." + std::to_string(ch), io::Access::Write, io::Form::Unformatted), 0);
    for (int ch : {sch::SLABLIST, sch::SLABLOG, sch::SLABITER})
      EXPECT_EQ(u.open(ch, r.dir + "/fort." + std::to_string(ch), io::Access::Write), 0);
    const long neq = 6L * c.NPOIN;
    EXPECT_TRUE(ASDIS.allocate(al, neq) && TSDIS.allocate(al, neq) && G.allocate(al, neq) &&
                DSDIS.allocate(al, neq) && REACT.allocate(al, neq));
    EXPECT_TRUE(RHS.allocate(al, c.NEVAB, c.NELEM) && KS.allocate(al, c.NEVAB, c.NEVAB, c.NELEM));
    EXPECT_TRUE(FIXVALUE.allocate(al, 6, 1) && FIXNODE.allocate(al, 1) && FIXCODE.allocate(al, 6, 1));
    ASDIS.fill(0.0);
    TSDIS.fill(0.0);
  }
  ~Iteration() { r.ctx.run.units.close_all(); }
  // The assembled out-of-balance force at ASDIS (into G), the element matrices into KS.
  bool residual(const SlabPileResponse& piles) {
    RHS.fill(0.0);
    int st = 0;
    if (!ELEMSTIFF(r.ctx, r.sol, ASDIS, TSDIS, RHS, KS, &piles, 1, st)) return false;
    G.fill(0.0);
    ASSEMBVEC(r.sol, RHS, G);
    return true;
  }
};

// Two piles on a 2 x 2 mesh of 8-node elements over [0, 2] x [0, 2]: one on the corner
// (1, 1) that all four elements share, one on the mid-side node (1, 0.5) between the first
// two. With linear piles the out-of-balance force is linear in the displacement, so its
// derivative is found by differences and the Newton correction is the dense solution of
// that derivative against the force. The frontal solver's correction is that one to
// round-off. Each element alone held its part of a pile's tangent with its own twist
// weights, a tangent stiffer than the derivative in the twist: the correction was off.
TEST(SharedPile, FrontalCorrectionIsTheNewtonStepOfTheOutOfBalanceForce) {
  slabtest::SlabRead r(mesh_with_piles(2, 2, {{1.0, 1.0}, {1.0, 0.5}}), 2);
  ASSERT_TRUE(r.ok) << r.list;
  ASSERT_EQ(r.sol.pile_shares.size(), 2u);
  ASSERT_EQ(r.sol.pile_shares[0].size(), 4u);
  ASSERT_EQ(r.sol.pile_shares[1].size(), 2u);
  Iteration it(r);
  const LinearPiles piles(2);
  const int neq = 6 * r.sol.ctl.NPOIN;
  // A displacement that twists and bends the slab (not a rigid-body motion).
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3);
  std::vector<double> u0(static_cast<std::size_t>(neq));
  for (double& x : u0) x = u(gen);
  for (int v = 1; v <= neq; ++v) it.ASDIS(v) = u0[static_cast<std::size_t>(v - 1)];
  ASSERT_TRUE(it.residual(piles.resp));
  std::vector<double> r0(static_cast<std::size_t>(neq));
  for (int v = 1; v <= neq; ++v) r0[static_cast<std::size_t>(v - 1)] = it.G(v);
  // The derivative by central differences, column by column.
  std::vector<double> J(static_cast<std::size_t>(neq) * neq);
  const double h = 1e-4;
  for (int j = 1; j <= neq; ++j) {
    std::vector<double> plus(static_cast<std::size_t>(neq));
    it.ASDIS(j) = u0[static_cast<std::size_t>(j - 1)] + h;
    ASSERT_TRUE(it.residual(piles.resp));
    for (int i = 1; i <= neq; ++i) plus[static_cast<std::size_t>(i - 1)] = it.G(i);
    it.ASDIS(j) = u0[static_cast<std::size_t>(j - 1)] - h;
    ASSERT_TRUE(it.residual(piles.resp));
    for (int i = 1; i <= neq; ++i)
      J[static_cast<std::size_t>(i - 1) * neq + (j - 1)] = -(plus[static_cast<std::size_t>(i - 1)] - it.G(i)) / (2.0 * h);
    it.ASDIS(j) = u0[static_cast<std::size_t>(j - 1)];
  }
  // Dense Newton step J du = r0, by Gauss elimination with partial pivoting.
  std::vector<double> A = J, b = r0;
  for (int c = 0; c < neq; ++c) {
    int piv = c;
    for (int i = c + 1; i < neq; ++i)
      if (std::fabs(A[static_cast<std::size_t>(i) * neq + c]) > std::fabs(A[static_cast<std::size_t>(piv) * neq + c])) piv = i;
    for (int j = 0; j < neq; ++j) std::swap(A[static_cast<std::size_t>(c) * neq + j], A[static_cast<std::size_t>(piv) * neq + j]);
    std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(piv)]);
    for (int i = c + 1; i < neq; ++i) {
      const double f = A[static_cast<std::size_t>(i) * neq + c] / A[static_cast<std::size_t>(c) * neq + c];
      for (int j = c; j < neq; ++j) A[static_cast<std::size_t>(i) * neq + j] -= f * A[static_cast<std::size_t>(c) * neq + j];
      b[static_cast<std::size_t>(i)] -= f * b[static_cast<std::size_t>(c)];
    }
  }
  std::vector<double> du(static_cast<std::size_t>(neq));
  for (int i = neq - 1; i >= 0; --i) {
    double s = b[static_cast<std::size_t>(i)];
    for (int j = i + 1; j < neq; ++j) s -= A[static_cast<std::size_t>(i) * neq + j] * du[static_cast<std::size_t>(j)];
    du[static_cast<std::size_t>(i)] = s / A[static_cast<std::size_t>(i) * neq + i];
  }
  // The frontal solver on the element matrices and forces at u0.
  ASSERT_TRUE(it.residual(piles.resp));
  int width = 0;
  ASSERT_TRUE(FRONTSOLVE(r.ctx, r.sol, it.FIXVALUE, it.DSDIS, it.RHS, it.FIXNODE, it.REACT, it.KS, it.FIXCODE,
                         r.sol.a.ELEMNODES, &width));
  double big = 0.0;
  for (double x : du) big = std::max(big, std::fabs(x));
  ASSERT_GT(big, 0.0);
  for (int v = 1; v <= neq; ++v)
    EXPECT_NEAR(it.DSDIS(v), du[static_cast<std::size_t>(v - 1)], 1e-7 * big) << "equation " << v;
  EXPECT_EQ(width, listed_width(r.list));
}

// The front holds the equations that the term of a shared pile joins until it is
// assembled after the last element around the point: on a strip of 8-node elements along
// x (numbered along it, so that the front is one side of nodes) a pile on the corner
// (1, 0) shared by the first two elements keeps their twisted nodes a little longer, and
// the width that the input checks list is the one the solver reaches, wider than the
// strip's own by those equations alone.
TEST(SharedPile, ListedFrontWidthIsTheSolversWithTheCoupling) {
  int plain = 0;
  for (const auto& piles : {std::vector<std::array<double, 2>>{{0.5, 0.5}}, std::vector<std::array<double, 2>>{{1.0, 0.0}},
                            std::vector<std::array<double, 2>>{{1.0, 0.5}, {2.0, 1.0}}}) {
    slabtest::SlabRead r(mesh_with_piles(4, 1, piles), 2);
    ASSERT_TRUE(r.ok) << r.list;
    Iteration it(r);
    const LinearPiles lin(static_cast<int>(piles.size()));
    ASSERT_TRUE(it.residual(lin.resp));
    int width = 0;
    ASSERT_TRUE(FRONTSOLVE(r.ctx, r.sol, it.FIXVALUE, it.DSDIS, it.RHS, it.FIXNODE, it.REACT, it.KS, it.FIXCODE,
                           r.sol.a.ELEMNODES, &width));
    EXPECT_EQ(width, listed_width(r.list));
    if (plain == 0) {
      // The pile inside the first element: no coupling, the strip's own front.
      EXPECT_TRUE(r.sol.couplings.empty());
      plain = width;
      EXPECT_EQ(plain, 48);
    } else {
      ASSERT_FALSE(r.sol.couplings.empty());
      std::size_t extra = 0;
      for (const PointCoupling& cp : r.sol.couplings) extra += cp.eq.size();
      EXPECT_GT(width, plain);
      EXPECT_LE(width, plain + static_cast<int>(extra));
    }
  }
}

}  // namespace
