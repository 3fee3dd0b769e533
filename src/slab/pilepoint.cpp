/*
 * Works out how a pile point in the slab takes the element variables of the elements that hold it:
 * point_weights evaluates shape-function and membrane-turn weights for one element,
 * pile_point_displacement averages over every holding element that shares_of finds, and
 * build_couplings turns the spread of the twist weights between those elements into a small matrix
 * over global equations. point_weights overwrites the shared scratch s.shape (ELEMXY, SHAPEVAL) on
 * every call, so a caller has to read SHAPEVAL before the next call. Couplings come out ordered by
 * the highest element number among each point's holders.
 */
#include "slab/pilepoint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "slab/elemlib.hpp"

namespace trelk::slab {

bool point_weights(Slabsolution& s, const PointShare& share, PointWeights& w) {
  const Slabarrays& a = s.a;
  Slabshape& sh = s.shape;
  const int nnode = s.ctl.NNODE;
  w.elem = share.elem;
  w.nnode = nnode;
  for (int k = 1; k <= nnode; ++k) {
    // The node is taken by the magnitude of ELEMNODES; its sign plays no part here.
    const int n = std::abs(a.ELEMNODES(k, share.elem));
    sh.ELEMXY(1, k) = a.NODEXY(1, n);
    sh.ELEMXY(2, k) = a.NODEXY(2, n);
  }
  SHAPEFN(sh, share.s, share.t, nnode);
  w.x = w.y = 0.0;
  for (int k = 1; k <= nnode; ++k) {
    w.n[static_cast<std::size_t>(k - 1)] = sh.SHAPEVAL(k);
    w.x += sh.SHAPEVAL(k) * sh.ELEMXY(1, k);
    w.y += sh.SHAPEVAL(k) * sh.ELEMXY(2, k);
  }
  w.wu.fill(0.0);
  w.wv.fill(0.0);
  // membrane_turn may leave partial values when it fails, so the weights are cleared again and
  // only the interpolation weights stand.
  if (membrane_turn(sh, nnode, w.wu.data(), w.wv.data())) return true;
  w.wu.fill(0.0);
  w.wv.fill(0.0);
  return false;
}

std::span<const PointShare> shares_of(const Slabsolution& s, int p, PointShare& single) {
  const auto i = static_cast<std::size_t>(p - 1);
  // An entry of pile_shares for p takes precedence over PILEELEM and PILEXY.
  if (i < s.pile_shares.size()) return s.pile_shares[i];
  const int e = s.a.PILEELEM(p);
  if (e < 1 || e > s.ctl.NELEM) return {};
  single = {e, s.a.PILEXY(1, p), s.a.PILEXY(2, p)};
  // The span points at the caller's `single`, so it is valid only while that object lives.
  return {&single, 1};
}

bool pile_point_displacement(Slabsolution& s, int p, const model::Array<double, 1>& U,
                             const model::Array<double, 1>* U2, std::array<double, 6>& us, PointWeights& first,
                             int& bad_elem) {
  us = {};
  bad_elem = 0;
  PointShare single;
  const std::span<const PointShare> shares = shares_of(s, p, single);
  if (shares.empty()) return false;
  std::array<double, 6> sum{};
  for (std::size_t j = 0; j < shares.size(); ++j) {
    PointWeights own;
    // Only the first holder's weights reach the caller; the others' stay local.
    PointWeights& w = j == 0 ? first : own;
    if (!point_weights(s, shares[j], w) && bad_elem == 0) bad_elem = shares[j].elem;
    std::array<double, 6> v{};
    for (int k = 1; k <= w.nnode; ++k) {
      // Six variables per node in 1-based U: node 3 gives b = 12, so d = 1..6 reads U(13)..U(18).
      const long b = 6L * (std::abs(s.a.ELEMNODES(k, w.elem)) - 1);
      auto at = [&](int d) { return U2 ? U(b + d) + (*U2)(b + d) : U(b + d); };
      for (int d = 1; d <= 5; ++d) v[static_cast<std::size_t>(d - 1)] += w.n[static_cast<std::size_t>(k - 1)] * at(d);
      // The twist is built from the in-plane u and v alone (d = 1, 2).
      v[5] += w.wu[static_cast<std::size_t>(k - 1)] * at(1) + w.wv[static_cast<std::size_t>(k - 1)] * at(2);
    }
    if (shares.size() == 1) {
      us = v;
      break;
    }
    for (std::size_t i = 0; i < 6; ++i) sum[i] += v[i];
  }
  if (shares.size() > 1)
    for (std::size_t i = 0; i < 6; ++i) us[i] = sum[i] / static_cast<double>(shares.size());
  // us is still filled when a holder failed, with that holder's twist counted as zero.
  return bad_elem == 0;
}

void build_couplings(Slabsolution& s) {
  s.couplings.clear();
  if (s.ctl.PILESW <= 0) return;
  const Slabarrays& a = s.a;
  const int nnode = s.ctl.NNODE;
  for (std::size_t i = 0; i < s.pile_shares.size(); ++i) {
    const std::vector<PointShare>& shares = s.pile_shares[i];
    const std::size_t m = shares.size();
    if (m < 2) continue;
    // The twist weights of every element on the global equations of u and v of its nodes.
    PointCoupling cp;
    cp.pile = static_cast<int>(i) + 1;
    std::vector<std::vector<double>> w(m);
    for (std::size_t j = 0; j < m; ++j) {
      PointWeights pw;
      (void)point_weights(s, shares[j], pw);  // a bad Jacobian leaves the weights zero
      // The largest holding element number decides where the coupling is sorted.
      cp.after = std::max(cp.after, shares[j].elem);
      for (int k = 1; k <= nnode; ++k) {
        const int n = std::abs(a.ELEMNODES(k, shares[j].elem));
        for (int d = 1; d <= 2; ++d) {
          const int v = 6 * (n - 1) + d;
          const auto at = std::find(cp.eq.begin(), cp.eq.end(), v);
          const std::size_t idx = static_cast<std::size_t>(at - cp.eq.begin());
          if (at == cp.eq.end()) cp.eq.push_back(v);
          // Every row grows with cp.eq, so idx stays valid for all holders.
          for (auto& row : w) row.resize(cp.eq.size(), 0.0);
          w[j][idx] += pw.weight(6, k, d);
        }
      }
    }
    // The deviations from the mean, and the equations where one of them is not zero.
    const std::size_t n = cp.eq.size();
    double big = 0.0;
    for (std::size_t q = 0; q < n; ++q) {
      double mean = 0.0;
      for (std::size_t j = 0; j < m; ++j) mean += w[j][q];
      mean /= static_cast<double>(m);
      for (std::size_t j = 0; j < m; ++j) {
        // Only the deviations from the mean across holders remain; a weight all holders share
        // cancels.
        w[j][q] -= mean;
        big = std::max(big, std::fabs(w[j][q]));
      }
    }
    // Holders that agree everywhere give no coupling.
    if (!(big > 0.0)) continue;
    std::vector<std::size_t> keep;
    for (std::size_t q = 0; q < n; ++q) {
      bool any = false;
      for (std::size_t j = 0; j < m; ++j) any = any || std::fabs(w[j][q]) > kCouplingFloor * big;
      if (any) keep.push_back(q);
    }
    std::vector<int> eq;
    for (std::size_t q : keep) eq.push_back(cp.eq[q]);
    cp.eq = std::move(eq);
    const std::size_t nk = keep.size();
    cp.g.assign(nk * nk, 0.0);
    for (std::size_t r = 0; r < nk; ++r)
      for (std::size_t c = 0; c < nk; ++c) {
        double sum = 0.0;
        for (std::size_t j = 0; j < m; ++j) sum += w[j][keep[r]] * w[j][keep[c]];
        // g is (1/m) Σ_j d_j d_jᵀ, row-major and symmetric: two holders with deviations +a and -a
        // on one equation give g = a².
        cp.g[r * nk + c] = sum / static_cast<double>(m);
      }
    s.couplings.push_back(std::move(cp));
  }
  // A stable sort keeps the pile order among couplings with equal `after`.
  std::stable_sort(s.couplings.begin(), s.couplings.end(),
                   [](const PointCoupling& x, const PointCoupling& y) { return x.after < y.after; });
}

}  // namespace trelk::slab
