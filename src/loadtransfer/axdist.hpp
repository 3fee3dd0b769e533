// Axial load distribution of one pile inside the cap iteration.
//
// When a load case includes the variation of axial load along the piles, the axial
// response of a pile with a generated load-settlement curve asks for the axial movement
// and load at every node under the current head movement d. Three routines answer, in
// this order, for the same pile:
//
//   AXCURVES  the node t-z curves (nodes 1 and 2 at the token maximum 1e-6, as the
//             ground-line points of the load-settlement analysis) and the section lists;
//   AXSOLVE   moves nodes 1 and 2 to the ground line and builds the tip curve (tip area
//             by the sign of d, the soft-clay e50 default, the tip capacity by code);
//   AXDIST    searches the tip movement whose head movement is d, starting from the
//             tables that the load-settlement analysis stored for the pile's generated
//             curve, and writes the movement and load of every node.
//
// They use the shapes, tip curve, builders and march of the load-settlement analysis.
// All scratch is in the caller's AxialScratch (fixed size, one per thread; nothing is
// allocated per call). Nothing is printed but the two tip warnings of the tip curve. A
// search that does not converge, or a march segment that does not settle, leaves the
// last values and raises the solver status to 4 (an axial distribution did not converge),
// without a message and without touching the run status.
#pragma once

#include "core/status.hpp"

#include "loadtransfer/axialls.hpp"
#include "loadtransfer/march.hpp"
#include "loadtransfer/shapes.hpp"
#include "model/array.hpp"
#include "model/modelarrays.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::loadtransfer {

// Solver status of an axial distribution that did not converge.
using trelk::kSolveStatusAxialNoConvergence;  // core/status.hpp
// Passes of the search after which the last pass stands.
inline constexpr int kAxdistMaxPasses = 26;
// Points of the stored tables of a generated curve (the origin is point 10).
inline constexpr int kAxTablePoints = 19;

// Node arrays of the pile solutions: node k (0 the head .. n the tip) in slot k + 4.
using NodeSlots = model::FixedArray<double, 1, model::kNodeSlots>;

// The scratch handed from AXCURVES to AXSOLVE to AXDIST.
struct AxialScratch {
  PileGeometry pg;  // pile type and pile geometry
  CurveSet nodes;   // node coordinates and t-z curves (node 1 the head)
  SectionList sl;   // section lists
  TipCurve tip;     // q-w curve of the tip
  MarchResult mr;   // the march's node values
  int passes = 0;   // passes of the last search (1 for a single pass)
  int solvstat = 0; // solver status the last AXDIST raised (0 none), for its caller's records
};

// Builds the section lists and the node curves of `pile` (property `property`); nodes 1
// and 2 get the maximum 1e-6 unless they lie above the ground line or outside the layers.
// Returns at once when status is not 0; a soil lookup may set it.
void AXCURVES(RunContext& ctx, int pile, int property, double d, int& status, AxialScratch& s);

// Moves nodes 1 and 2 to the ground line, rebuilds the section lists and builds the tip
// curve for head movement d (tip area: the bottom of the last section for d >= 0, 1e-4
// for d < 0). Returns at once when status is not 0; a soil lookup or the tip curve (32, 33
// with their warnings) may set it.
void AXSOLVE(RunContext& ctx, int pile, int property, double d, int& status, AxialScratch& s);

// Finds the tip movement whose head movement is d and writes movement(k + 4) and
// load(k + 4) of nodes k = 0..n, negated when the tip movement found is not above 0.
// Other slots are left as the caller set them. Returns at once when status is not 0.
void AXDIST(RunContext& ctx, int pile, int property, double d, int& status, AxialScratch& s,
            NodeSlots& movement, NodeSlots& load);

// The tip capacity of the axial distribution for tip area `area`: area x the maximum tip
// resistance at the tip; the code becomes 3 for a cohesive tip (c > 0.1, phi < 1e-4);
// 9 c area for the clay codes (up to 3, 10, 13, 14) while below 1e-10; the sand estimate
// (without a cohesion term) for every other code while below 1e-10; and then codes 5, 6,
// 9 and 11 take area x the maximum tip resistance, or 9 c area while that is below 1e-10.
double axdist_tip_capacity(RunContext& ctx, int kind, int& code, double xt, double zt, double area, double c,
                           double phi, int& status);

// Raises the solver status to `value` without races: 1 and 5 replace 0 and 4, 4 replaces
// only 0.
void raise_solver_status(RunContext& ctx, int value);

}  // namespace trelk::loadtransfer
