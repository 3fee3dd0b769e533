// Clearing, saving and scaling of the loads along the piles as the load-case run and the
// cap analyses go through cases, points and load steps.
//
// The node tables (distributed load NDDLOAD1/NDDLOAD2 and soil movement NDSMOV1/NDSMOV2,
// with their saved copies NDLOADB1/NDLOADB2 and NDLOADA1/NDLOADA2) are touched for
// piles 1 to n only; the slot of the embedded-cap member (n + 1) never is. The routines
// run on the main thread between the parallel pile loops, allocate nothing and walk the
// tables in storage order (each pile's stations contiguous, the piles one after another).
// NODESCALE and NODESCALE2 run in every cap iteration.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// Distributed loads of piles 1..n, their markers PILEDLDFLG and resultants PILEDLDFAC to 0.
void NODEZERO(RunContext& ctx);
// Soil movement of piles 1..n and their markers PILESMVFLG to 0.
void NODEZERO2(RunContext& ctx);

// Distributed loads (soil movement) of piles 1..n multiplied in place by f.
void NODEFILL(RunContext& ctx, double f);
void NODEFILL2(RunContext& ctx, double f);

// Distributed loads of piles 1..n saved into their copies.
void NODECOPY(RunContext& ctx);
// Soil movement of piles 1..n saved into their copies; found := 1 when any saved value
// is not 0, else 0.
void NODECOPY2(RunContext& ctx, int& found);

// Distributed loads (soil movement) of piles 1..n := f times the saved copies.
void NODESCALE(RunContext& ctx, double f);
void NODESCALE2(RunContext& ctx, double f);

// Case-level movements of the soil-movement profile := the input movements times the
// scale factor of load case k (1.0 when k < 1, as for a combination).
void LCSCALE(RunContext& ctx, int k);

// The soil-movement profile in use (worky, workz) at level f of the case profile (casey,
// casez) that LCSCALE set, for the nsmv points of the profile.
void scale_soil_profile(RunContext& ctx, double f);

}  // namespace trelk::analysis
