// Axial and torsional head response of one pile.
//
// AXIALRESP (spatial model) and AXIALRESP2D (planar model) turn the pile's axial head
// displacement into its axial head force by the pile's load-displacement curve; TORSRESP
// turns its twist into the torque by the torque-rotation curve. The curve of a pile is
// named by PILELSUSER (PILETRUSER): a positive number is a user curve, a negative number
// -f the generated curve f of GENCURVES; points run from the most negative displacement
// to the most positive. A pile without a curve (number 0) answers 0.
//
// Within the curve the value is interpolated linearly. Beyond either end, control value
// 19 (AXCAPOPT) decides: 1 takes the end value (capacity reached), anything else gives 0
// (apparent failure). Only in the cap iteration's own group-force evaluation (INFORCE 1
// of the call settings `call`) does such a displacement count the pile as failing (FAILCOUNT) and write a
// three-line warning to WARNSCRATCH; both go into the pile's events.
//
// When the case includes the axial load along the piles (AXVARFLAG 1) and the curve is a
// generated one, AXIALRESP also distributes the head movement along the pile (AXCURVES,
// AXSOLVE, AXDIST with the caller's per-thread scratch) into the two node arrays (node k
// in slot k + 4); the head force is then the head slot of the force array, and the force
// array is multiplied by the pile's PILEAXFAC. The returned head force is before that
// factor. A status or solver status the axial services raise is raised into the events
// too.
//
// AXIALK0 and TORSK0 give the initial slopes of the same curves: mode 1 the slope of the
// first segment whose end is not negative (the segment at the origin; the last segment
// when every point is negative), any other mode the secant from the first to the last
// point.
//
// Everything is per call or per pile: these run inside the parallel pile loops.
#pragma once

#include <span>

#include "loadtransfer/axdist.hpp"
#include "model/pilecall.hpp"
#include "pile/pileevents.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

using NodeSlots = loadtransfer::NodeSlots;  // node k in slot k + 4 of 207

// disp: the local head displacement, six components; the axial one is the first.
void AXIALRESP(RunContext& ctx, int pile, double& force, std::span<const double, 6> disp, NodeSlots& movement,
               NodeSlots& axforce, int& status, PileEvents& ev, loadtransfer::AxialScratch& scratch,
               const model::PileCall& call);

// d: the axial head displacement of the planar model.
void AXIALRESP2D(RunContext& ctx, int pile, double& force, double d, NodeSlots& movement, NodeSlots& axforce,
                 int& status, PileEvents& ev, loadtransfer::AxialScratch& scratch, const model::PileCall& call);

// disp: the local head displacement; the twist is the fourth component.
void TORSRESP(RunContext& ctx, int pile, double& torque, std::span<const double, 6> disp, PileEvents& ev,
              const model::PileCall& call);

void AXIALK0(const RunContext& ctx, int pile, int mode, double& slope);
void TORSK0(const RunContext& ctx, int pile, int mode, double& slope);

}  // namespace trelk::pile
