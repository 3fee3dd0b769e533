// Secant flexural rigidity of the nodes of one bending plane, and the per-pile load and
// soil-movement stations of the current case interpolated at the nodes.
//
// EISECANT takes the curvature of every node 0..n from the deflections (central second
// difference, the fictitious points at the ends), looks up the node's section and gives
// the secant rigidity M / phi from the section's data:
//  - no moment-curvature set, elastic-plastic section: M_p / phi_p below phi_p, else
//    M_p / phi with the plastic-hinge flag set;
//  - no set and not elastic-plastic: hinge flag 0, rigidity unchanged;
//  - an elastic-plastic (bilinear) set: the yield pairs of the set at zero axial force;
//  - a tabulated set: the secant on the curve of the axial-load level of N, linear in N
//    between two levels; the hinge flag is left alone.
// With control value 10 = 1 (non-symmetric sections) the curvature keeps its sign.
//
// The node arrays are spans by NODE SLOT: element s is slot s (node k in slot k + 4,
// element 0 unused), so a span holds at least n + 8 elements.
//
// NODEINTERP (NDDLOAD2), NODEINTERP2 (NDDLOAD1), NODEINTERP3 (NDSMOV2) and NODEINTERP4
// (NDSMOV1) interpolate the station tables of the pile at the distances of its nodes
// from the head. They write out[j] for the node numbers j = 1 (head) .. n + 1 (tip), the
// p-y convention (element 0 unused). A node before the first or after the last station
// gets 0; two stations closer than 1e-5 give the mean of their values; a pile with a
// single station gives its value to a node at its position (within 1e-5) and 0 to every
// other node.
//
// Both read only shared tables and write only the caller's arrays: they run inside the
// parallel pile loops.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

// plane: 0 plane 1 (first axis), 1 plane 2 (second axis). N: the axial force at the head.
void EISECANT(RunContext& ctx, int pile, int plane, double N, std::span<double> R, std::span<const double> y,
              std::span<double> hinge);

void NODEINTERP(const RunContext& ctx, int pile, std::span<double> out);
void NODEINTERP2(const RunContext& ctx, int pile, std::span<double> out);
void NODEINTERP3(const RunContext& ctx, int pile, std::span<double> out);
void NODEINTERP4(const RunContext& ctx, int pile, std::span<double> out);

}  // namespace trelk::pile
