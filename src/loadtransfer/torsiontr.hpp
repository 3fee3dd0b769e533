// Torque-rotation curve of the head of a pile property.
//
// The torsional twin of the load-settlement analysis: for nine assumed twists of the pile
// tip, the routine marches from the tip to the head segment by segment. A segment picks
// up torque from the side resistance of the t-z curve at its mid-point, read with the
// tangential displacement of the pile surface (twist x radius), and twists by the torque
// it carries over its torsional rigidity GJ; the mid-point twist is found by a short
// fixed-point iteration. The tip carries no torque. The torque and twist reached at the
// head make one point of the curve.
//
// The input echo calls it twice per generated torque-rotation curve (call 1 and call 2):
// both calls give the same nine points; the first prints the t-q curves of the layer
// points and the curve negated, the second the curve as it is (LOADXFERFILE). The tip
// area of the clay-tip check differs between the calls (1e-4, then the pile's).
#pragma once

#include "core/status.hpp"

#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::loadtransfer {

inline constexpr int kTorquePoints = 9;  // assumed tip twists of a curve

// Run statuses of the torque-rotation curve: a driven pile with a clay-like tip whose
// strain at 50 % stress, or whose tip capacity (cohesion), is zero.
using trelk::kStatusTrE50Zero;  // core/status.hpp
using trelk::kStatusTrCohesionZero;  // core/status.hpp

// A section whose torsional rigidity is this or less cannot carry the march.
inline constexpr double kGjThreshold = 1e-6;

using TorqueBranch = model::FixedArray<double, 1, kTorquePoints>;

// The nine points of the torque-rotation curve of `property` at the position of `pile`,
// generated curve `curve` (printed only), call 1 or 2. On return count = 9 with the head
// torques and head twists (radians) in increasing order, unless status was set: soil
// lookups (22..27), the clay-tip checks (34, 35, with their warnings), an input error
// (103: a property, pile or call out of range, no soil layers, a zero radius, or a section
// with GJ of 1e-6 or less, each section reported once), or a segment whose twist did not
// settle (104). No points are returned then (count = 0).
void TORSIONTR(RunContext& ctx, int property, int call, int curve, int pile, int& status, int& count,
               TorqueBranch& torque, TorqueBranch& twist);

}  // namespace trelk::loadtransfer
