// Load-settlement analysis of a pile property by the assumed-tip-movement method.
//
// AXIALLS builds the t-z curves along the pile and the q-w curve of the tip, assumes nine
// tip movements and, for each, marches from the tip to the head adding side friction
// and elastic shortening. The nine head points are one branch of the pile's
// load-settlement curve: direction 1 the pull-out branch (practically no tip resistance),
// direction 2 the compression branch. Along the way it prints the curves and the load
// distribution (LOADXFERFILE, TZDEPTHFILE, TZLISTFILE) and fills the tables AXTRCURV1 to
// AXTRCURV4 that the axial distribution of a pile reads later.
//
// The pieces (pile geometry, section list, node curves, tip curve) are separate functions
// so that the axial distribution inside the cap iteration builds its scratch the same way.
#pragma once

#include "loadtransfer/march.hpp"
#include "loadtransfer/shapes.hpp"
#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::loadtransfer {

inline constexpr int kBranchPoints = 9;  // assumed tip movements of a branch

// What the curve generation reads of a pile property and the pile that uses it.
struct PileGeometry {
  int kind = 0;    // 1 driven pile, 2 drilled shaft
  int n = 0;       // increments (nodes 1..n + 1)
  int nsect = 0;   // sections
  double L = 0.0;  // length along the axis
  double Lv = 0.0; // vertical length: L cos(theta) with the batter switch on, else L
  double dl = 0.0, dlv = 0.0;  // increment along the axis and vertically
  double h = 0.0;  // head coordinate
  double g0 = 0.0; // distance from the head down to the ground line
  double g = 0.0;  // ground-line coordinate h + g0
  double theta = 0.0;  // batter angle
  double D1 = 0.0;     // diameter of the first section
  double Dtip = 0.0;   // diameter of the last section
  double Atip = 0.0;   // area at the bottom of the last section
};

// Reads and checks the geometry of property `property` for pile `pile`. A property or pile
// out of range, a pile type without sections or with increments outside 1..200, a length
// that is not positive, or a model without soil layers is refused: a message goes to the
// runtime file, status becomes the input-error status and false is returned.
bool pile_geometry(RunContext& ctx, int property, int pile, PileGeometry& pg, int& status);

// The section list of a property (distances, perimeters, AE, diameters, areas).
void build_section_list(const RunContext& ctx, int property, const PileGeometry& pg, SectionList& sl);

// One curve point at vertical coordinate x with soil-model code `code`: its maximum unit
// side friction (0 above the ground line or outside the layers, else the soil value or
// its estimate), friction angle and curve. refdist is the distance of the point from the
// reference depth of the drilled-shaft beta; tiny_tmax sets tmax to 1e-6 (points at the
// ground line) unless the point has no friction. The friction angle in degrees is
// 180 / 3.1416 x phi for the axial curves; the torsional curves form it as
// phi x 180 / 3.1416 (angle_first), which rounds differently in the last bit.
void curve_point(RunContext& ctx, const PileGeometry& pg, double x, int code, double refdist, bool tiny_tmax,
                 CurveSet& cs, int idx, int& status, bool angle_first = false);

// The node curves: node 1 at the head, node j + 1 dlv below node j, the code of the layer
// holding each node; beta measured from the head. tiny_top gives nodes 1 and 2 the
// ground-line treatment (the axial distribution does so).
void build_node_curves(RunContext& ctx, const PileGeometry& pg, bool tiny_top, CurveSet& nodes, int& status);

// The layer index holding the tip coordinate xt: layer 1 when xt is above the bottom of
// layer 1, else the first layer whose bottom lies below xt, else the last layer.
int tip_layer(const RunContext& ctx, double xt);

// The tip curve of the load-settlement analysis for tip area `area`: e50, cohesion and
// friction angle at the tip, the tip capacity with its estimates, then QWCURVE with the
// friction angle (degrees) of the last node. Sets status (lookups, 32, 33) on failure.
void build_tip_curve(RunContext& ctx, const PileGeometry& pg, double area, double phi_last_deg, TipCurve& tip,
                     int& status);

// The nine assumed tip movements: 0.0001 .. 1.0 and the larger of 2.0 and wref, all times
// 0.0254 in SI.
void assumed_tip_movements(int unitsys, double wref, model::FixedArray<double, 1, kBranchPoints>& tm);

// Refuses a model that asks for generated axial or torque curves but has no soil layers
// (the curves would read an empty soil profile): message to the runtime file and the
// input-error status. Leaves the status alone otherwise.
void check_generated_curve_soil(RunContext& ctx, int& status);

// After a generated curve of pile `pile` (of property `property`) ended with a depth beyond
// the soil data (statuses 22 to 27): when the pile's tip lies below the bottom of the
// deepest layer, one line under the warning, in the results and the runtime file, names
// the pile (its row of the pile rows) and gives its tip and that bottom in the input's
// length unit. Writes nothing otherwise.
void note_tip_below_layers(RunContext& ctx, int property, int pile, int status);

// The load-settlement branch of `property` for `direction` (1 pull-out, 2 compression) as
// generated curve k, using the head coordinate, ground line and batter angle of `pile`.
// On return npoints = 9 and loads / movements hold the nine head loads and movements as
// magnitudes, unless status was set (soil lookups 22..27, tip 32 / 33, input error 103,
// a march that did not settle 104).
void AXIALLS(RunContext& ctx, int property, int direction, int k, int pile, int& status, int& npoints,
             model::FixedArray<double, 1, kBranchPoints>& loads,
             model::FixedArray<double, 1, kBranchPoints>& movements);

}  // namespace trelk::loadtransfer
