// The smallest cap increments that the pile solutions of the current case can resolve.
//
// Every lateral pile solution stops once no node deflection changes by the pile tolerance
// PILETOL (a length) or more, so the group force it returns carries noise of that order and
// a cap iteration whose increments have come down to that noise cannot make them smaller:
// it oscillates there, and a relative test on a small cap movement may never pass. An
// increment at or below these floors is converged:
//   translations: PILETOL;
//   rotations: PILETOL / L, the rotation that moves no pile head, and no node of a pile
//   against its neighbour, by more than PILETOL; L is the largest of the distances of the
//   pile heads from the cap origin and of the increment lengths of the piles' types.
// With no pile tolerance (0 or less) both floors are 0.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

struct CapResolution {
  double disp = 0.0;  // translation floor (length)
  double rot = 0.0;   // rotation floor (radians)
};

// The floors of the current case. planar: the pile heads lie in the X-Y plane (the planar
// model); otherwise their X, Y and Z coordinates count.
CapResolution cap_resolution(const RunContext& ctx, bool planar);

// The group's extent L of the floors above: the largest of the distances of the pile heads
// from the cap origin and of the increment lengths of the piles' types (0 without piles).
double group_extent(const RunContext& ctx, bool planar);

// The size of a cap force vector, its moments weighed against its forces over the group's
// extent L: sqrt(|f|^2 + (|m| / L)^2). Spatial (6 values): forces 1 to 3, moments 4 to 6;
// planar (3 values): forces 1 and 2, the moment 3. With L = 0 the forces alone.
double cap_force_size(std::span<const double> v, double L);

}  // namespace trelk::analysis
