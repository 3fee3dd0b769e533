// Small matrix and cap-vector kernels of the cap analysis: the inversion of the cap
// tangent, the product of a 6 x 6 matrix with a cap vector, the largest translation and
// rotation of a correction, the markers and the rigid-body transfer of the point section
// of the cap table, the negated copy of a cap vector, and the product of a 6 x 6 matrix
// with columns of six values (the pile-head transformations).
//
// None of these routines keeps state or allocates: each works only on the arrays its
// caller passes (see capvec.hpp for how vectors and matrices are passed), so calls on
// different arrays may run on different threads at once (MATVEC6 runs inside the
// parallel loop over the piles).
#pragma once

#include <span>

#include "analysis/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// Largest order MATINV inverts (the size of its fixed bookkeeping arrays); the cap
// analyses use 3, 6 and 12.
inline constexpr int kMatInvMaxOrder = 50;

// Inverts the n x n matrix held in A with leading dimension L (element (i, j) at
// (j - 1) L + i) in place, by Gauss-Jordan elimination with full pivoting. flag is 0 on
// return when A holds the inverse, 1 when the matrix is found singular: a pivot that is
// exactly zero, or a column chosen as pivot column twice. Of equal candidates for the
// pivot the last met (rows in order, columns in order within a row) wins. After a zero
// pivot A is left partly reduced and must not be used. Entries outside the n x n block
// are never touched.
//
// A block holding an entry that is not a number is reported singular at once, with A
// unchanged; so is a request that the storage or the bookkeeping cannot hold (n above
// kMatInvMaxOrder, L below n, or A shorter than the block). n <= 0: flag 0, A unchanged.
void MATINV(std::span<double> A, int n, int L, int& flag);

// Y := A X for the 6 x 6 matrix A (by columns); Y(i) is summed over j = 1..6 in that
// order. Y must not share storage with X.
void MATVEC6(CapVec Y, CapMatIn A, CapVecIn X);

// t := the largest of |V(1)|, |V(2)|, |V(3)|; r := the largest of |V(4)|, |V(5)|, |V(6)|.
void UVMAXABS(CapVecIn V, double& t, double& r);

// Markers of the point section of the cap table, from the blank and the asterisk of
// UNITNAMES: for a non-zero switch (load given) M1(i) is the asterisk and M2(i) the
// blank; for a zero switch (displacement given) the other way round.
void DOFFLAGS(const RunContext& ctx, CapFlagsIn PF, std::span<char, 6> M1, std::span<char, 6> M2);

// Rigid-body transfer from the cap origin to the point PC = (x, y, z). U: the cap
// displacement at the origin; F: the load at the origin. D := the displacement at the
// point (small rotations); G := the loads at the point (moments taken about it), except
// that a slot whose switch PF(i) is 1 takes the given point load PL(i) instead. A given
// force (PF(i) = 1, i = 1..3) also replaces F(i); given moments leave F alone. Every
// transfer uses F as it was on entry. A point at the origin: found := 0 and D, G and F
// are not touched; otherwise found := 1.
void PNTTOORIG(CapVecIn U, CapVec F, Coord3In PC, CapVec D, CapVec G, CapVecIn PL, CapFlagsIn PF, int& found);

// D := -S by reversing the sign of each value (a zero becomes a negative zero). D may be
// S itself.
void VECNEG6(CapVecIn S, CapVec D);

// C := M B for the 6 x 6 matrix M (by columns) and N columns of six values in B, stored
// one after the other; C receives N columns the same way. Each column of B is read
// whole before that column of C is written, so C may be B itself. N <= 0 writes nothing.
// B and C must hold at least 6 N values.
void TRANSF6(std::span<double> C, CapMatIn M, std::span<const double> B, int N);

// For k = 1..n: column k of out := M times column k of V, the columns being 3-vectors
// stored one after another and M a 3 x 3 matrix by columns. n <= 0 does nothing; with
// n = 3 it is the product of two 3 x 3 matrices. out may be V itself (each column is
// read before it is written) but must not be M. V and out must hold 3 n values.
void MATVEC3N(std::span<double> out, std::span<const double, 9> M, std::span<const double> V, int n);

}  // namespace trelk::analysis
