// Pile discretisation and soil set-up: the nodes of one pile and the soil layers they lie
// in.
//
// A pile of n increments (its type's PTNINC, at most 200) has the nodes 0 (head) to n
// (tip), h = L / n apart along the axis. NODEXP(pile, j) and NODEDEPTH(pile, j) hold node
// j - 1 (entries 1 to n + 1): its coordinate along the axis and its vertical position,
// both from the head coordinate (PILEX in the spatial model, PILEHEADX in the planar
// one). The vertical increment is h cos(PILEANGLE) when control value 15 asks for the
// batter adjustment, else h.
//
// The layer map (SOILLAYPILE, in the same numbering: entry j for node j - 1):
// LAYNODE2(pile, k) is the first and LAYNODE1(pile, k) the last node of soil layer k. A
// node on the boundary between two layers is the first node of the lower one; a layer
// below the tip holds 0 in both; a layer reaching above the head gets virtual node
// numbers 0, -1, ... counted upward from the head in vertical increments. A pile whose
// lateral springs come from user p-y curves (control value 5 is 1 and PILEPYSET > 0) gets
// its nodes only, with no layer map and no depth check.
//
// A node deeper than the bottom of the deepest layer (by more than 1e-8) is fatal: the
// message goes to RESULTSFILE and then to RUNTIMEFILE, through the pile's events, and the
// status becomes 3 (planar 13). Both routines only read the shared words (the increment
// length is computed here, never stored) and write only the pile's own rows, so they run
// inside the parallel pile loops.
#pragma once

#include "pile/pileevents.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

// Run status of a pile reaching below the deepest soil layer: spatial and planar model.
inline constexpr int kStatusBelowSoil = 3;
inline constexpr int kStatusBelowSoil2D = 13;

// Virtual points above the head: the upward walk stops after this many (a nearly
// horizontal pile with the batter adjustment would otherwise need billions of steps), so
// a layer's virtual node number is never below 1 - kMaxVirtualPoints.
inline constexpr int kMaxVirtualPoints = 1 << 20;

// Spatial model. `status` is set to 0 at entry and to 3 on the failure (also raised into
// `ev`, whose status a later clearing does not undo).
void PILESOIL(RunContext& ctx, int pile, int& status, PileEvents& ev);

// Planar model: node 0 at PILEHEADX; a status received non-zero is never cleared, and the
// failure sets 13.
void PILESOIL2D(RunContext& ctx, int pile, int& status, PileEvents& ev);

}  // namespace trelk::pile
