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

#include <vector>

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

// The loads along the piles in use, as the last scaling left them: the distributed loads
// and soil movements of piles 1..n (NDDLOAD1, NDDLOAD2, NDSMOV1, NDSMOV2) and the
// soil-movement profile in use, kept aside so that they can be put back as they were.
struct LoadsInUse {
  std::vector<double> dload1, dload2, smov1, smov2;
  std::vector<double> worky, workz;
};
LoadsInUse loads_in_use(const RunContext& ctx);
void put_back_loads(RunContext& ctx, const LoadsInUse& kept);

}  // namespace trelk::analysis
