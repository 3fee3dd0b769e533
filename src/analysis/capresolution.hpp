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

}  // namespace trelk::analysis
