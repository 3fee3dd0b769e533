// The slab at a pile point: the weights by which the point's six head components (slab
// axes) take the element variables of an element that holds it, and the point's
// displacement.
//
// The translations and the two bending turns at the point are the interpolation of the
// nodal values by the shape functions; the turn about the slab's normal (the pile's twist
// about X) is the membrane's in-plane rotation (dv/dx - du/dy) / 2 at the point. The
// interpolated values are continuous from one element to the next, the in-plane rotation
// is not: on a node or a side that several elements share it differs from element to
// element. Such a point belongs to every element that holds it (s.pile_shares): its
// displacement is the mean of what each of them gives, and each of them takes an equal
// part of the pile's stiffness and force, so that a pile on a shared node is turned and
// resisted by the slab on every side of it alike.
#pragma once

#include <array>
#include <span>

#include "model/array.hpp"
#include "slab/records.hpp"

namespace trelk::slab {

// The weights of a pile point in one element: shape functions n and membrane-turn weights
// wu, wv (index k - 1 for element node k), and the point's slab coordinates x, y.
struct PointWeights {
  int elem = 0;
  int nnode = 0;
  std::array<double, 9> n{}, wu{}, wv{};
  double x = 0.0, y = 0.0;

  // Weight of the point's slab component i (1 to 6) on element variable 6(k - 1) + d.
  double weight(int i, int k, int d) const {
    if (i <= 5) return d == i ? n[static_cast<std::size_t>(k - 1)] : 0.0;
    return d == 1 ? wu[static_cast<std::size_t>(k - 1)] : d == 2 ? wv[static_cast<std::size_t>(k - 1)] : 0.0;
  }
};

// Copies the nodes of share.elem into ELEMXY and evaluates the weights at the share's
// natural coordinates (SHAPEVAL then holds the shape functions there). False, with the
// membrane-turn weights zero, when the Jacobian at the point is not above zero.
bool point_weights(Slabsolution& s, const PointShare& share, PointWeights& w);

// The elements that hold pile point p: s.pile_shares where the input reader filled it,
// otherwise PILEELEM(p) alone with PILEXY (kept in `single`); empty for a point in no
// element.
std::span<const PointShare> shares_of(const Slabsolution& s, int p, PointShare& single);

// The slab displacement of pile point p (slab axes) for the nodal values U, plus U2 when
// given: the mean over the elements that hold it (a point in one element takes that
// element's values as they are). first receives the weights of the first of them.
// False when the point lies in no element or the Jacobian at the point is not above zero
// in one of them (bad_elem names it; its turn then counts as zero).
bool pile_point_displacement(Slabsolution& s, int p, const model::Array<double, 1>& U,
                             const model::Array<double, 1>* U2, std::array<double, 6>& us, PointWeights& first,
                             int& bad_elem);

// Fills s.couplings (slab/records.hpp) from s.pile_shares when the pile points act
// (PILESW > 0): one for every point that several elements hold, over the in-plane
// displacements whose twist weight differs between them. A weight deviation below
// kCouplingFloor of the point's largest counts as none: a point on a node lies a rounding
// error off it once located, and the weights of the functions whose slopes vanish there
// come out at that level; leaving them out keeps the coupling, and the front, to the
// nodes that the twist reaches.
void build_couplings(Slabsolution& s);

inline constexpr double kCouplingFloor = 1e-9;

}  // namespace trelk::slab
