// Node results and pile-head records of one pile, and two small services of the lateral
// solutions.
//
// NODERES(pile, slot, q) holds the 29 node quantities of the current case (node k in slot
// k + 4; slots 1 to 3 and n + 5 to n + 7 are never stored); NODERESA and NODERESB keep
// their element-wise minimum and maximum over the result passes since the envelope
// counter ENVCOUNT was last 1 (the first pass copies, later passes compare).
// PHEADVAL1 (pile axes) and PHEADVAL2 (global axes) hold the pile-head values (six
// displacements, six forces, the head stress) with their running extremes in PHEADMAX1,
// PHEADMIN1, PHEADMAX2 and PHEADMIN2.
//
// All of these write only the given pile's rows and read only words that no pile writes,
// so they run inside the parallel pile loops.
#pragma once

#include <array>
#include <span>

#include "loadtransfer/axdist.hpp"
#include "model/array.hpp"
#include "model/modelarrays.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

using NodeSlots = loadtransfer::NodeSlots;  // node k in slot k + 4 of 207

// A node array of the lateral solutions by NODE SLOT: element s is slot s (node k in slot
// k + 4; element 0 unused).
using NodeColumn = std::array<double, model::kNodeSlots + 1>;

// The 29 node quantities of one pile: rec(slot, q), in the order of NODERES.
using NodeRecord = model::FixedArray2<double, model::kNodeSlots, model::kNodeQuantities>;

// Copies node array q into column q of the record, all 207 slots.
void SAVELLPVEC(NodeRecord& rec, const std::array<const NodeColumn*, model::kNodeQuantities>& cols);

// Stores slots 4 to `last` (n + 4) of the record as the pile's node results and keeps
// the envelopes by ENVCOUNT.
void SAVELLPNODE(RunContext& ctx, int pile, int last, const NodeRecord& rec);

// The pile-head values of one result pass: local forces in the order axial force, shear
// y, shear z, torque, moment about y, moment about z.
void PHEADUPD(RunContext& ctx, int pile, double stress, std::span<const double, 6> gdisp,
              std::span<const double, 6> ldisp, std::span<const double, 6> gforce, std::span<const double, 6> lforce);

// The pile's equivalent node springs: dst[k] = EQKNODE(pile, k + 1) for the nodes k = 0
// to n (as many as dst holds).
void PILEVEC(const RunContext& ctx, int pile, std::span<double> dst);

// One vector from pile axes (x along the pile) into global axes by the pile's angles
// PILEALPHA, PILEBETA and PILETHETA.
void PILEROT(const RunContext& ctx, int pile, double x, double y, double z, double& X, double& Y, double& Z);

// The pile's soil-movement profile in pile axes (SMVPROFX, SMVPROFV1, SMVPROFV2) from the
// profile in use (depths and the two global movements Y and Z), planar or spatial by the
// model word. Nothing when there is no profile. At most 25 points: the input refuses more.
void LLPRESET(RunContext& ctx, int pile);

}  // namespace trelk::pile
