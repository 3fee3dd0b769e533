// The cap envelope: the largest and smallest cap loads and displacements at the origin
// over the analyses of one series (the load cases, then afresh the load combinations).
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// Widens CAPENV by the load P and the displacement U at the cap origin (6 values each, cap
// slot order) of an analysis run that reached its cap table. While the envelope counter
// of RUNCOUNT is 1 (the first run of a series) the four groups first take copies of P and
// U, whatever they held. Then each maximum takes a strictly larger value and each minimum
// a strictly smaller one (a value that is not a number never replaces one). The counter
// is read, not changed.
void CAPENVUPD(RunContext& ctx, const double (&P)[6], const double (&U)[6]);

// The planar model's update: L and D are the loads and displacements at the cap origin
// (vertical, horizontal, moment or rotation); the same rule on the first three values of
// each group, the others not touched.
void CAPENVUPD2D(RunContext& ctx, const double (&L)[3], const double (&D)[3]);

}  // namespace trelk::analysis
