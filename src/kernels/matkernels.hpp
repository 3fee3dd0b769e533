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

#include "kernels/capvec.hpp"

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


// ---- The planar model: cap vectors of three values (1 vertical, 2 horizontal, 3
// rotation or moment), 3 x 3 matrices by columns, a point of definition (X, Y) and three
// degree-of-freedom flags (0: the displacement of that component is prescribed at the
// point; otherwise its load is given there).
using Vec3 = std::span<double, 3>;
using Vec3In = std::span<const double, 3>;
using Mat3In = std::span<const double, 9>;
using Flags3In = std::span<const int, 3>;
using Point2In = std::span<const double, 2>;

// t := sqrt(x1^2 + x2^2), r := |x3|.
void UVNORMS2D(Vec3In x, double& t, double& r);

// t := max(|x1|, |x2|), r := |x3|.
void UVMAXABS2D(Vec3In x, double& t, double& r);

// a := M b, a(i) = M(i,1) b1 + M(i,2) b2 + M(i,3) b3 in that order. a must not share
// storage with b.
void MATVEC3(Vec3 a, Mat3In M, Vec3In b);

// b := a.
void VECCOPY3(Vec3In a, Vec3 b);

// The bordered matrix of the constrained cap equations: A (6 x 6 by columns) := K in rows
// and columns 1 to 3; for a component k whose flag is 0 its constraint vector (c1 = (1, 0,
// -Y), c2 = (0, 1, X), c3 = (0, 0, 1)) in row 3 + k and column 3 + k with A(3+k, 3+k) = 0,
// for any other flag A(3+k, 3+k) = 1 and the border 0.
void PNTCONSTR2D(CapMat A, Mat3In K, Point2In P, Flags3In flags);

// R(1..3) := r, W(1..3) := f; for a component k whose flag is 0, W(3+k) := D(k) and
// R(3+k) := D(k) - ck u; else both 0.
void PNTRESID2D(CapVec R, CapVec W, Vec3In r, Vec3In f, Vec3In D, Vec3In u, Point2In P, Flags3In flags);

// Rigid-cap transfer from the origin to the point (X, Y): up := (u1 - Y u3, u2 + X u3,
// u3); fp := the loads at the point (moment F3 - X F2 + Y F1 from F as on entry), except
// that a component whose flag is exactly 1 takes the given load G(k), which for the two
// forces also replaces F(k). A point at the origin: moved := 0 and nothing else written;
// otherwise moved := 1.
void PNTTOORIG2D(Vec3In u, Vec3 F, Point2In P, Vec3 up, Vec3 fp, Vec3In G, Flags3In flags, int& moved);

// Markers of the point tables: a non-zero flag (load given) gives m = the asterisk and n
// = the blank of UNITNAMES, a zero flag the other way round.
void DOFFLAGS2D(const RunContext& ctx, Flags3In flags, std::span<char, 3> m, std::span<char, 3> n);

// For k = 1..n: column k of out := M times column k of V, the columns being 3-vectors
// stored one after another and M a 3 x 3 matrix by columns. n <= 0 does nothing; with
// n = 3 it is the product of two 3 x 3 matrices. out may be V itself (each column is
// read before it is written) but must not be M. V and out must hold 3 n values.
void MATVEC3N(std::span<double> out, std::span<const double, 9> M, std::span<const double> V, int n);

}  // namespace trelk::analysis
