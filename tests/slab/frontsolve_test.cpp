/*
 * Checks the frontal solver FRONTSOLVE against a dense Gauss elimination of the same system, on
 * small meshes of 4-, 8- and 9-node elements with random element matrices. Problem builds those
 * matrices and right-hand sides, takes restraint rows and runs the solver. It also assembles the
 * global system itself from the same element arrays, so the two answers can be compared equation
 * by equation. The records the solver writes to fort2, one per eliminated equation, show the
 * elimination order and the front slot each equation held. Further tests cover front width under
 * two element orders and zero pivots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "fe_fixture.hpp"
#include "slab/frontsolve.hpp"

using namespace trelk;
using namespace trelk::slab;
using trelk::slabtest::FeRun;

namespace {

// A solver problem: the mesh, random symmetric positive definite element matrices,
// random right-hand sides and the restraint rows.
struct Problem {
  FeRun r;
  model::Array<double, 3> KS;
  model::Array<double, 2> RHS, FIXVALUE;
  model::Array<int, 1> FIXNODE;
  model::Array<int, 2> FIXCODE;
  model::Array<double, 1> DSDIS, REACT;

  Problem(int npoin, const std::vector<std::vector<int>>& elems, unsigned seed = 7) {
    const int nnode = static_cast<int>(elems[0].size());
    const int nelem = static_cast<int>(elems.size());
    r.mesh(npoin, nelem, nnode);
    const int nevab = 6 * nnode;
    EXPECT_TRUE(KS.allocate(r.alloc, nevab, nevab, nelem));
    EXPECT_TRUE(RHS.allocate(r.alloc, nevab, nelem));
    EXPECT_TRUE(DSDIS.allocate(r.alloc, 6 * npoin));
    EXPECT_TRUE(REACT.allocate(r.alloc, 6 * npoin));
    // Seeded generator, so Problems with the same seed and sizes get identical matrices; the
    // order-change test relies only on copying, not on this.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int e = 1; e <= nelem; ++e) {
      for (int k = 1; k <= nnode; ++k) r.sol.a.ELEMNODES(k, e) = elems[e - 1][k - 1];
      std::vector<double> a(static_cast<std::size_t>(nevab * nevab));
      for (auto& x : a) x = u(gen);
      for (int i = 1; i <= nevab; ++i) {
        for (int j = 1; j <= nevab; ++j) {
          // KS = I + A A^T / nevab, so every element matrix is symmetric positive definite.
          double v = i == j ? 1.0 : 0.0;
          for (int m = 0; m < nevab; ++m) v += a[(i - 1) * nevab + m] * a[(j - 1) * nevab + m] / nevab;
          KS(i, j, e) = v;
        }
        RHS(i, e) = u(gen);
      }
    }
  }
  void restraints(const std::vector<int>& nodes, const std::vector<std::vector<int>>& codes,
                  const std::vector<std::vector<double>>& values) {
    const int n = static_cast<int>(nodes.size());
    r.sol.ctl.NVFIX = n;
    // At least one row is allocated so the arrays exist with no restraints, while NVFIX keeps the
    // true count, 0 then.
    ASSERT_TRUE(FIXNODE.allocate(r.alloc, std::max(n, 1)));
    ASSERT_TRUE(FIXCODE.allocate(r.alloc, 6, std::max(n, 1)));
    ASSERT_TRUE(FIXVALUE.allocate(r.alloc, 6, std::max(n, 1)));
    for (int i = 1; i <= n; ++i) {
      FIXNODE(i) = nodes[i - 1];
      for (int d = 1; d <= 6; ++d) {
        FIXCODE(d, i) = codes[i - 1][d - 1];
        FIXVALUE(d, i) = values[i - 1][d - 1];
      }
    }
  }
  bool solve(int* width = nullptr) {
    // Without an earlier call to restraints the solve runs unrestrained.
    if (!FIXNODE.allocated()) restraints({}, {}, {});
    return FRONTSOLVE(r.ctx, r.sol, FIXVALUE, DSDIS, RHS, FIXNODE, REACT, KS, FIXCODE, r.sol.a.ELEMNODES, width);
  }
  // The assembled system.
  void assembled(std::vector<double>& K, std::vector<double>& R) const {
    const int neq = 6 * r.sol.ctl.NPOIN, nnode = r.sol.ctl.NNODE;
    K.assign(static_cast<std::size_t>(neq * neq), 0.0);
    R.assign(neq, 0.0);
    for (int e = 1; e <= r.sol.ctl.NELEM; ++e) {
      for (int a = 1; a <= 6 * nnode; ++a) {
        // Element variable a belongs to element node (a - 1) / 6 + 1 and degree (a - 1) % 6; e.g.
        // a = 8 at global node 5 gives 0-based equation 25.
        const int va = 6 * (r.sol.a.ELEMNODES((a - 1) / 6 + 1, e) - 1) + (a - 1) % 6;
        R[va] += RHS(a, e);
        for (int b = 1; b <= 6 * nnode; ++b) {
          const int vb = 6 * (r.sol.a.ELEMNODES((b - 1) / 6 + 1, e) - 1) + (b - 1) % 6;
          K[static_cast<std::size_t>(va) * neq + vb] += KS(a, b, e);
        }
      }
    }
  }
  // Dense solution with the prescribed values (code 1) moved to the right-hand side.
  std::vector<double> dense() const {
    const int neq = 6 * r.sol.ctl.NPOIN;
    std::vector<double> K, R;
    assembled(K, R);
    // Only code 1 counts as prescribed here; codes 0 and 2 stay free, so a code-2 displacement
    // must match a free one.
    std::vector<int> code(neq, 0);
    std::vector<double> val(neq, 0.0);
    for (int i = 1; i <= r.sol.ctl.NVFIX; ++i) {
      for (int d = 1; d <= 6; ++d) {
        code[6 * (FIXNODE(i) - 1) + d - 1] = FIXCODE(d, i);
        val[6 * (FIXNODE(i) - 1) + d - 1] = FIXVALUE(d, i);
      }
    }
    std::vector<int> fr;
    for (int v = 0; v < neq; ++v)
      if (code[v] != 1) fr.push_back(v);
    const int m = static_cast<int>(fr.size());
    std::vector<double> A(static_cast<std::size_t>(m) * m), b(m);
    for (int i = 0; i < m; ++i) {
      b[i] = R[fr[i]];
      // Each prescribed value times its column moves to the right-hand side of every free row.
      for (int v = 0; v < neq; ++v)
        if (code[v] == 1) b[i] -= K[static_cast<std::size_t>(fr[i]) * neq + v] * val[v];
      for (int j = 0; j < m; ++j) A[static_cast<std::size_t>(i) * m + j] = K[static_cast<std::size_t>(fr[i]) * neq + fr[j]];
    }
    for (int c = 0; c < m; ++c) {  // Gauss elimination with partial pivoting
      int piv = c;
      for (int i = c + 1; i < m; ++i)
        if (std::fabs(A[static_cast<std::size_t>(i) * m + c]) > std::fabs(A[static_cast<std::size_t>(piv) * m + c])) piv = i;
      for (int j = 0; j < m; ++j) std::swap(A[static_cast<std::size_t>(c) * m + j], A[static_cast<std::size_t>(piv) * m + j]);
      std::swap(b[c], b[piv]);
      for (int i = c + 1; i < m; ++i) {
        const double f = A[static_cast<std::size_t>(i) * m + c] / A[static_cast<std::size_t>(c) * m + c];
        for (int j = c; j < m; ++j) A[static_cast<std::size_t>(i) * m + j] -= f * A[static_cast<std::size_t>(c) * m + j];
        b[i] -= f * b[c];
      }
    }
    std::vector<double> x(m);
    for (int i = m - 1; i >= 0; --i) {
      double s = b[i];
      for (int j = i + 1; j < m; ++j) s -= A[static_cast<std::size_t>(i) * m + j] * x[j];
      x[i] = s / A[static_cast<std::size_t>(i) * m + i];
    }
    // Prescribed entries keep their values; free ones, including a value given on a free variable,
    // are replaced by the solution.
    std::vector<double> u = val;
    for (int v = 0; v < neq; ++v)
      if (code[v] != 1) u[v] = 0.0;
    for (int i = 0; i < m; ++i) u[fr[i]] = x[i];
    return u;
  }
  // The (slot, equation) pairs of the records on fort2, from its start.
  std::vector<std::pair<int, int>> records(std::size_t* bytes = nullptr) {
    std::vector<std::pair<int, int>> out;
    const int cap = r.sol.ctl.FRONTCAP;
    r.ctx.run.units.rewind(sch::FORT2);
    std::vector<unsigned char> rec;
    while (r.ctx.run.units.read_record(sch::FORT2, rec)) {
      if (bytes) *bytes = rec.size();
      std::int32_t p, v;
      // Slot and equation are two 32-bit integers at 8 * FRONTCAP + 8 and + 12 bytes into each
      // record; bytes ends as the size of the last record.
      std::memcpy(&p, rec.data() + 8 * cap + 8, 4);
      std::memcpy(&v, rec.data() + 8 * cap + 12, 4);
      out.emplace_back(p, v);
    }
    return out;
  }
};

struct MeshCase {
  const char* name;
  int npoin;
  std::vector<std::vector<int>> elems;
};

// Small meshes of 4-, 8- and 9-node elements (only the connectivity matters here).
const MeshCase kMeshes[] = {
    {"two4", 6, {{1, 2, 3, 4}, {2, 5, 6, 3}}},
    {"grid4", 9, {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}}},
    {"two8", 13, {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 9, 10, 3, 11, 12, 13, 6}}},
    {"two9", 15, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 10, 11, 3, 12, 13, 14, 6, 15}}},
};

class FrontDense : public ::testing::TestWithParam<MeshCase> {};

TEST_P(FrontDense, EqualsDenseSolveWithReactions) {
  const MeshCase& m = GetParam();
  // On node 3, variables 1 and 4 are prescribed at 0.5 and -0.4 and variable 3 carries code 2 with
  // value 5.
  Problem pb(m.npoin, m.elems);
  // Node 1 fully prescribed with non-zero values; node 3 partly prescribed and with a
  // code-2 restraint of value 5; a value on a free degree of freedom of node 3.
  pb.restraints({1, 3}, {{1, 1, 1, 1, 1, 1}, {1, 0, 2, 1, 0, 0}},
                {{0.1, -0.2, 0.3, 0.01, -0.02, 0.03}, {0.5, 7.0, 5.0, -0.4, 0.0, 0.0}});
  // The solver must leave the connectivity as it found it.
  std::vector<int> before(pb.r.sol.a.ELEMNODES.data(), pb.r.sol.a.ELEMNODES.data() + pb.r.sol.a.ELEMNODES.size());
  ASSERT_TRUE(pb.solve());
  std::vector<int> after(pb.r.sol.a.ELEMNODES.data(), pb.r.sol.a.ELEMNODES.data() + pb.r.sol.a.ELEMNODES.size());
  EXPECT_EQ(after, before);

  const std::vector<double> u = pb.dense();
  const int neq = 6 * m.npoin;
  double umax = 0.0;
  for (double x : u) umax = std::max(umax, std::fabs(x));
  for (int v = 1; v <= neq; ++v) EXPECT_NEAR(pb.DSDIS(v), u[v - 1], 1e-12 * umax) << "equation " << v;

  std::vector<double> K, R;
  pb.assembled(K, R);
  for (int v = 1; v <= neq; ++v) {
    const int node = (v - 1) / 6 + 1, d = (v - 1) % 6 + 1;
    int code = 0;
    if (node == 1) code = 1;
    if (node == 3) code = std::vector<int>{1, 0, 2, 1, 0, 0}[d - 1];
    if (code == 1) {
      // The reaction of a prescribed equation is row v of K u minus the assembled load; scale sums
      // the term sizes so the tolerance follows them, not their small difference.
      double ku = -R[v - 1], scale = std::fabs(R[v - 1]);
      for (int j = 0; j < neq; ++j) {
        ku += K[static_cast<std::size_t>(v - 1) * neq + j] * u[j];
        scale += std::fabs(K[static_cast<std::size_t>(v - 1) * neq + j] * u[j]);
      }
      EXPECT_NEAR(pb.REACT(v), ku, 1e-12 * scale) << "reaction of equation " << v;
    } else if (code == 2) {
      // A code-2 reaction is its value 5 times the solved displacement.
      EXPECT_NEAR(pb.REACT(v), 5.0 * pb.DSDIS(v), 1e-15 * std::fabs(pb.DSDIS(v)));
    } else {
      EXPECT_EQ(pb.REACT(v), 0.0) << "free equation " << v;  // the 7.0 on a free UY is no reaction
    }
  }
  // Every equation is eliminated once.
  EXPECT_EQ(pb.records().size(), static_cast<std::size_t>(neq));
}

INSTANTIATE_TEST_SUITE_P(Meshes, FrontDense, ::testing::ValuesIn(kMeshes),
                         [](const auto& i) { return std::string(i.param.name); });

std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

TEST(FrontSolve, EliminationOrderAndSlotsOfTwoElements) {
  Problem pb(6, {{1, 2, 3, 4}, {2, 5, 6, 3}});
  pb.restraints({1}, {{1, 1, 1, 1, 1, 1}}, {{0, 0, 0, 0, 0, 0}});
  ASSERT_TRUE(pb.solve());
  std::size_t bytes = 0;
  const auto rec = pb.records(&bytes);
  EXPECT_EQ(bytes, 480u + 8u + 4u + 4u);
  // Nodes 1 and 4 occur in no later element, so they go after element 1 in its node order; nodes
  // 2, 5, 6, 3 follow after element 2 in its order.
  std::vector<int> eq, expect;
  for (auto [p, v] : rec) eq.push_back(v);
  for (auto part : {range(1, 6), range(19, 24), range(7, 12), range(25, 36), range(13, 18)})
    expect.insert(expect.end(), part.begin(), part.end());
  EXPECT_EQ(eq, expect);
  // Node 5 (equations 25-30) takes slots 1-6 that node 1 freed, node 6 slots 19-24.
  for (auto [p, v] : rec) {
    // Nodes 1 to 4 filled slots 1 to 24 in order, so e.g. equation 25 lands in slot 1 and 31 in
    // slot 19.
    if (v >= 25 && v <= 30) {
      EXPECT_EQ(p, v - 24);
    } else if (v >= 31 && v <= 36) {
      EXPECT_EQ(p, v - 12);
    } else {
      EXPECT_EQ(p, v);
    }
  }
}

TEST(FrontSolve, SingleElementEliminatedInVariableOrder) {
  Problem pb(4, {{3, 1, 4, 2}});
  ASSERT_TRUE(pb.solve());
  std::vector<int> eq, expect;
  // Every node closes with the only element, so the equations follow its node order 3, 1, 4, 2:
  // 13-18, 1-6, 19-24, 7-12.
  for (auto [p, v] : pb.records()) eq.push_back(v);
  for (int n : {3, 1, 4, 2})
    for (int d = 1; d <= 6; ++d) expect.push_back(6 * (n - 1) + d);
  EXPECT_EQ(eq, expect);
  const auto u = pb.dense();
  for (int v = 1; v <= 24; ++v) EXPECT_NEAR(pb.DSDIS(v), u[v - 1], 1e-12);
}

TEST(FrontSolve, ElementOrderChangesTheFrontButNotTheSolution) {
  // A strip of five 4-node elements, in order and with the last one first.
  const std::vector<std::vector<int>> strip = {
      {1, 2, 8, 7}, {2, 3, 9, 8}, {3, 4, 10, 9}, {4, 5, 11, 10}, {5, 6, 12, 11}};
  std::vector<std::vector<int>> shuffled = {strip[4], strip[0], strip[1], strip[2], strip[3]};
  Problem a(12, strip), b(12, shuffled);
  // The same element matrices in both orders.
  for (int e = 1; e <= 5; ++e) {
    // Element e of a is element e + 1 of b, and a's last is b's first, matching the shuffled list.
    const int eb = e == 5 ? 1 : e + 1;
    for (int i = 1; i <= 24; ++i) {
      b.RHS(i, eb) = a.RHS(i, e);
      for (int j = 1; j <= 24; ++j) b.KS(i, j, eb) = a.KS(i, j, e);
    }
  }
  a.restraints({1, 12}, {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, {{0.1, 0, 0, 0, 0, 0}, {0, 0.2, 0, 0, 0, 0}});
  b.restraints({1, 12}, {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}, {{0.1, 0, 0, 0, 0, 0}, {0, 0.2, 0, 0, 0, 0}});
  int wa = 0, wb = 0;
  ASSERT_TRUE(a.solve(&wa));
  ASSERT_TRUE(b.solve(&wb));
  // In strip order the widest front is one element's four nodes, 24 equations; with the last
  // element first its nodes wait while the others pass, so the width grows.
  EXPECT_EQ(wa, 24);
  EXPECT_GT(wb, wa);
  for (int v = 1; v <= 72; ++v) EXPECT_NEAR(a.DSDIS(v), b.DSDIS(v), 1e-12 * (1.0 + std::fabs(a.DSDIS(v))));
  for (int v = 1; v <= 72; ++v) EXPECT_NEAR(a.REACT(v), b.REACT(v), 1e-11 * (1.0 + std::fabs(a.REACT(v))));
}

// Removes every stiffness of equation d of element node k of element e.
void no_stiffness(Problem& pb, int e, int k, int d) {
  // Row and column are both cleared so the element matrix stays symmetric; e.g. k = 3, d = 6 gives
  // variable 18.
  const int a = 6 * (k - 1) + d;
  for (int j = 1; j <= pb.r.sol.ctl.NEVAB; ++j) pb.KS(a, j, e) = pb.KS(j, a, e) = 0.0;
}

TEST(FrontSolve, ZeroPivotOfAFreeEquationFails) {
  Problem pb(4, {{1, 2, 3, 4}});
  // Equation 18 is free with no stiffness, so its pivot is 0; the solve must fail, report variable
  // and value in the listing and still restore the connectivity.
  no_stiffness(pb, 1, 3, 6);  // ROTZ of node 3: equation 18
  std::vector<int> before(pb.r.sol.a.ELEMNODES.data(), pb.r.sol.a.ELEMNODES.data() + 4);
  EXPECT_FALSE(pb.solve());
  std::vector<int> after(pb.r.sol.a.ELEMNODES.data(), pb.r.sol.a.ELEMNODES.data() + 4);
  EXPECT_EQ(after, before);
  const std::string list = pb.r.text(sch::SLABLIST);
  EXPECT_NE(list.find("    NEGATIVE OR ZERO PIVOT ENCOUNTERED FOR VARIABLE NO.   18 OF VALUE      0.000000E+00"),
            std::string::npos)
      << list;
}

TEST(FrontSolve, PrescribedEquationWithoutStiffnessIsRemoved) {
  Problem pb(4, {{1, 2, 3, 4}});
  no_stiffness(pb, 1, 3, 6);
  // With that variable prescribed no free equation lacks stiffness, so the solve succeeds, matches
  // the dense answer that drops it, and the listing stays empty.
  pb.restraints({3}, {{0, 0, 0, 0, 0, 1}}, {{0, 0, 0, 0, 0, 0}});
  ASSERT_TRUE(pb.solve());
  const auto u = pb.dense();
  for (int v = 1; v <= 24; ++v) EXPECT_NEAR(pb.DSDIS(v), u[v - 1], 1e-12);
  EXPECT_EQ(pb.r.text(sch::SLABLIST), "");
}

}  // namespace
