// Transformation matrices that tie one pile of the spatial model to the cap.
//
// Cap vectors are X (vertical), Y, Z, rotation X, Y, Z (forces FX, FY, FZ, MX, MY, MZ) at
// the cap origin in global axes; every matrix is 6 x 6 by columns (capvec.hpp).
#pragma once

#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// For pile p with its head at (PILEX, PILEY, PILEZ) relative to the cap origin and angles
// PILEALPHA, PILEBETA, PILETHETA:
//  - T: the rigid transfer of a cap displacement to the pile head, u + theta x r, the
//    rotation unchanged;
//  - F = T transposed: the transfer of a head force to the cap origin (moment plus r x force);
//  - R: the rotation from pile axes to global axes, two equal 3 x 3 blocks whose columns
//    are the pile axes in global components (identity for BETA = PI/2, ALPHA = THETA = 0);
//  - RT = R transposed: from global axes to pile axes.
// Also stores the sines and cosines of the angles in PILETRIG1..6 of the pile. Writes only
// its own outputs and the pile's own slots, so piles may be done on several threads.
void PILETRANS(RunContext& ctx, int p, CapMat F, CapMat T, CapMat R, CapMat RT);

}  // namespace trelk::analysis
