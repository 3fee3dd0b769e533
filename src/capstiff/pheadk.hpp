// Pile-head stiffness of one pile from a chain of beam-column elements on the equivalent
// soil springs of the last analysis run, in pile axes, for the equivalent stiffness of
// the pile group at the cap; and the small kernels of the planar transfer to the cap
// origin.
//
// Matrices are stored by columns, as the cap kernels take them (kernels/capvec.hpp):
// element (i, j) of an n x n matrix is entry (j - 1) n + i, counting from 1.
//
// Degrees of freedom in pile axes:
//  - spatial: 1 axial displacement, 2 and 3 lateral displacements along local y and z,
//    4 torsion, 5 rotation about local y, 6 rotation about local z; an element has its
//    lower node in 1..6 and its upper node in 7..12;
//  - planar: 1 axial displacement, 2 lateral displacement, 3 rotation; an element has its
//    lower node in 1..3 and its upper node in 4..6.
//
// The pile is condensed element by element from the tip up to the head node, so a pile
// needs one element matrix and one carried matrix whatever its number of increments;
// nothing is allocated but the text of the pile's STIFFDUMP block. PHEADK and PHEADK2D
// only read the model (section tables, pile arrays, springs) and may run for different
// piles on several threads at once: each pile's STIFFDUMP block is built in a buffer of
// the call and written as one group of records under the channel's line lock, so no
// line of another pile comes between its lines.
#pragma once

#include <span>

#include "kernels/matkernels.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

using Mat3 = std::span<double, 9>;           // 3 x 3 by columns, written
using Mat3In = std::span<const double, 9>;   // 3 x 3 by columns, read only
using Mat6 = std::span<double, 36>;          // 6 x 6 by columns, written
using Mat12 = std::span<double, 144>;        // 12 x 12 by columns, written

// Element matrix of a three-dimensional beam-column of length h: bending rigidities EI1
// (local y displacement, rotation about z) and EI2 (local z displacement, rotation about
// y), axial rigidity EA, torsional rigidity GJ, axial force P. The axial-force terms are
// included only when g is 1 (translational terms P/h, a positive P lowers the lateral
// stiffness). Every entry of Ke is written.
void BEAMSTIFF(double EI1, double EI2, double EA, double GJ, double h, double P, int g, Mat12 Ke);

// The same for the plane beam-column (degrees of freedom 2, 6, 8 and 12 of the spatial
// element with the axial pair).
void BEAMSTIFF2D(double EI, double EA, double h, double P, int g, Mat6 Ke);

// Static condensation of the a x a matrix K (by columns) onto its last m degrees of
// freedom: Kc (m x m, by columns) and status 0 first, then degrees of freedom 1..a-m are
// eliminated in that order without pivoting. A pivot that is exactly 0 sets status 1 and
// returns with Kc zero. K is used as scratch; unsymmetric matrices are condensed too.
// K must hold a*a values and Kc m*m.
void CONDENSE(std::span<double> K, std::span<double> Kc, int a, int m, int& status);

// Head stiffness Kh (6 x 6, pile axes) of pile p of the spatial model on the springs of
// EQKNODE, with the axial-force terms of EQKTOP1 when g is 1, the head connections
// applied and the axial and torsional terms replaced by EQKTOP2 and EQKTOP3. Writes the
// pile's STIFFDUMP block.
void PHEADK(RunContext& ctx, int p, int g, Mat6 Kh);

// Head stiffness Kh (3 x 3, pile axes) of pile row p of the planar model, the twin of
// PHEADK: rigidities at the vertical node positions, one head connection, the axial term
// replaced by EQKTOP2. Writes the pile's STIFFDUMP block.
void PHEADK2D(RunContext& ctx, int p, int g, Mat3 Kh);

// The four 3 x 3 matrices of the planar transfer of pile p: H transposed, R, H and R
// transposed, with H the rigid transfer from the cap origin (X, Y, rotation) to the pile
// head at (PILEHEADX, PILEHORZ) and R the rotation from pile axes to global axes by the
// pile angle PILEANGLE.
void PILETRANS2D(const RunContext& ctx, int p, Mat3 HT, Mat3 R, Mat3 H, Mat3 RT);

// MATVEC3N, the product of a 3 x 3 matrix with columns of three values, is one of the
// cap kernels (kernels/matkernels.hpp); the planar transfers here use it from there.
using analysis::MATVEC3N;

}  // namespace trelk::capstiff
