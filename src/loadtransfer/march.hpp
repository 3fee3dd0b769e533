// The march of the assumed-tip-movement method.
//
// Given the t-z curves at the nodes of a pile, its section properties along the axis and
// a tip load and tip movement, the march goes up the pile segment by segment: the side
// friction of a segment is read at its mid-point movement, which is found by a short
// fixed-point iteration (the friction depends on the movement, the movement on the
// load), and the segment adds its friction to the load and its elastic shortening to the
// movement. The head load and head movement come out at the top.
//
// The load-settlement analysis runs it for nine assumed tip movements; the axial
// distribution inside the cap iteration runs it for the tip movement whose head movement
// matches the pile's. Everything it needs is in the caller's scratch (fixed-size, so a
// caller holds one per thread and nothing is allocated per call); it writes nothing else.
#pragma once

#include "loadtransfer/shapes.hpp"
#include "model/array.hpp"

namespace trelk::loadtransfer {

inline constexpr int kMaxIncrements = 200;               // increments of a pile (nodes 1..201)
inline constexpr int kMaxCurveNodes = kMaxIncrements + 1;  // node and layer-point curves of one call
inline constexpr int kMaxPileSections = 20;
inline constexpr int kMaxSectionPoints = 2 * kMaxPileSections;

// Bound on the trials of one segment. The fixed-point iteration contracts quickly for
// any realistic pile (a few trials); a segment that has not settled after this many
// trials is oscillating or diverging.
inline constexpr int kMarchMaxTrials = 500;
// Settling test of the mid-point movement (internal length unit).
inline constexpr double kMarchTolerance = 0.0001;

// A set of t-z curves along the pile: per point its vertical coordinate, soil-model code,
// maximum unit side friction, friction angle (degrees) and ten-point curve.
struct CurveSet {
  int count = 0;
  model::FixedArray<double, 1, kMaxCurveNodes> x;
  model::FixedArray<int, 1, kMaxCurveNodes> code;
  model::FixedArray<double, 1, kMaxCurveNodes> tmax;
  model::FixedArray<double, 1, kMaxCurveNodes> phi;
  model::FixedArray<TzCurve, 1, kMaxCurveNodes> curve;
};

// Section properties tabulated along the axis at the distances from the head
// 0, e1, e1, e2, e2, ..., em (e(j) the end of section j): the top value of section j at
// e(j-1) and its bottom value at e(j).
struct SectionList {
  int count = 0;  // 2 x sections
  model::FixedArray<double, 1, kMaxSectionPoints> dist;
  model::FixedArray<double, 1, kMaxSectionPoints> perim;
  model::FixedArray<double, 1, kMaxSectionPoints> ae;    // area x modulus
  model::FixedArray<double, 1, kMaxSectionPoints> diam;
  model::FixedArray<double, 1, kMaxSectionPoints> area;
};

// Geometry of the march: n segments of length dl along the axis (dlv vertically); the
// head at vertical coordinate h; the pile length L along the axis and Lv vertically.
struct MarchGeometry {
  int n = 0;
  double L = 0.0, Lv = 0.0, dl = 0.0, dlv = 0.0, h = 0.0;
};

// The march's result: load and movement of every node (node 1 the head, node n + 1 the
// tip) as far as the march got, and the number of accepted segments. failed_segment is
// 0 when every segment settled, else the segment (counted from the tip, 1 the lowest)
// that did not settle within kMarchMaxTrials trials or gave a movement that is not a
// finite number. trials counts the friction lookups of the march (at most kMarchMaxTrials
// per segment), so that a caller can tell how much work a march took.
struct MarchResult {
  int segments = 0;
  int failed_segment = 0;
  int trials = 0;  // trials of every segment of the march together
  model::FixedArray<double, 1, kMaxCurveNodes> load;
  model::FixedArray<double, 1, kMaxCurveNodes> move;
  // Distance from the head of the lower node of each accepted segment, by segment
  // number from the tip (what the depth table prints).
  model::FixedArray<double, 1, kMaxCurveNodes> lower_dist;
};

// Unit side friction at vertical coordinate x and movement w: linear in depth between the
// curves of the two nodes around x; 0 above the first node; the last node's curve below
// the last node; one node's curve alone at its coordinate.
double friction_at(const CurveSet& nodes, double x, double w);

// Perimeter and axial rigidity at distance s from the head, linear between the tabulated
// points around s (the first tabulated distance at or beyond s and the one before it).
void section_at(const SectionList& sl, double s, double& perim, double& ae);

// Runs the march from the tip (load tipload, movement tipmove) to the head. Returns true
// when every segment settled; the head load and movement are then r.load(1), r.move(1).
// A segment that has not settled within kMarchMaxTrials trials ends the march, unless
// keep_last_trial is set: then the segment takes its last trial and the march goes on
// (r.failed_segment names the first such segment, and false is returned at the end with
// r.segments = n). A movement that is not a finite number always ends the march.
bool axial_march(const CurveSet& nodes, const SectionList& sl, const MarchGeometry& g, double tipload,
                 double tipmove, MarchResult& r, bool keep_last_trial = false);

}  // namespace trelk::loadtransfer
