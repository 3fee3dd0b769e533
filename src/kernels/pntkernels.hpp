// Kernels of the point-of-definition system of the spatial cap iteration.
//
// The cap iteration may prescribe displacements at a point of the cap rather than loads
// at the origin. It then solves the augmented 12 x 12 system S dX = r12: the first six
// unknowns are the increment of the cap displacement, the last six the forces that hold
// the point at its prescribed displacements. A flag of 0 prescribes the displacement of
// that degree of freedom at the point; any other value leaves its load prescribed.
//
// A point p = (x, y, z) of the cap moves with the cap displacement u (translation t,
// rotation w) by t + w x p:
//   dX = u1 + z u5 - y u6,  dY = u2 - z u4 + x u6,  dZ = u3 + y u4 - x u5,
// and turns by u4, u5, u6.
//
// None of these keeps state or allocates; each writes only its outputs.
#pragma once

#include <span>

#include "kernels/capvec.hpp"

namespace trelk::analysis {

using Vec12 = std::span<double, 12>;
using Vec12In = std::span<const double, 12>;
using Mat12 = std::span<double, 144>;          // 12 x 12 by columns
using Mat12In = std::span<const double, 144>;

// nt := length of the translation part v(1..3), nr := length of the rotation part v(4..6).
void UVNORMS(CapVecIn v, double& nt, double& nr);

// y := A x for the 12 x 12 matrix A by columns; y(i) summed over j = 1..12 in that order.
// y must not share storage with x. The count word of the design's call is not needed.
void MATVEC12T(Vec12 y, Mat12In A, Vec12In x);

// r12(1..6) := R, f12(1..6) := F; for a constrained degree of freedom k (flags(k) = 0)
// f12(6+k) := D(k) and r12(6+k) := D(k) minus the point's displacement k under u; for an
// unconstrained one both are 0.
void PNTRESID(Vec12 r12, Vec12 f12, CapVecIn R, CapVecIn F, CapVecIn D, CapVecIn u, Coord3In p, CapFlagsIn flags);

// S := [K, C^T; C, E]: K the 6 x 6 tangent; row and column 6+k of a constrained degree of
// freedom k hold the point's rigid-body map of that degree of freedom; an unconstrained
// one has only S(6+k, 6+k) = 1, so its multiplier solves to its zero residual.
void PNTCONSTR(Mat12 S, CapMatIn K, Coord3In p, CapFlagsIn flags);

}  // namespace trelk::analysis
