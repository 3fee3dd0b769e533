#include "slab/pilepoint.hpp"

#include <cstdlib>

#include "slab/elemlib.hpp"

namespace trelk::slab {

bool point_weights(Slabsolution& s, const PointShare& share, PointWeights& w) {
  const Slabarrays& a = s.a;
  Slabshape& sh = s.shape;
  const int nnode = s.ctl.NNODE;
  w.elem = share.elem;
  w.nnode = nnode;
  for (int k = 1; k <= nnode; ++k) {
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
  if (membrane_turn(sh, nnode, w.wu.data(), w.wv.data())) return true;
  w.wu.fill(0.0);
  w.wv.fill(0.0);
  return false;
}

std::span<const PointShare> shares_of(const Slabsolution& s, int p, PointShare& single) {
  const auto i = static_cast<std::size_t>(p - 1);
  if (i < s.pile_shares.size()) return s.pile_shares[i];
  const int e = s.a.PILEELEM(p);
  if (e < 1 || e > s.ctl.NELEM) return {};
  single = {e, s.a.PILEXY(1, p), s.a.PILEXY(2, p)};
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
    PointWeights& w = j == 0 ? first : own;
    if (!point_weights(s, shares[j], w) && bad_elem == 0) bad_elem = shares[j].elem;
    std::array<double, 6> v{};
    for (int k = 1; k <= w.nnode; ++k) {
      const long b = 6L * (std::abs(s.a.ELEMNODES(k, w.elem)) - 1);
      auto at = [&](int d) { return U2 ? U(b + d) + (*U2)(b + d) : U(b + d); };
      for (int d = 1; d <= 5; ++d) v[static_cast<std::size_t>(d - 1)] += w.n[static_cast<std::size_t>(k - 1)] * at(d);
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
  return bad_elem == 0;
}

}  // namespace trelk::slab
