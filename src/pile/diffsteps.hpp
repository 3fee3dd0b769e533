// Difference steps of the numerical tangents.
//
// Every central-difference tangent of the spatial model (the pile-head stiffness of
// PILEKNUM, the group tangent and the embedded-cap tangent) takes its steps from this one
// rule, so that they always agree:
//   - numeric-tangent flag 1:             t = b,          r = kRotStep;
//   - else cap iteration 1 or 2:          t = kSmall * b, r = kRotStep;
//   - else t = kSmall * b when the translation part of the last cap increment is shorter
//     than 100 b, else b; r = kRotStepSmall when its rotation part is shorter than
//     kRotThreshold, else kRotStep.
// b is the base step: 1e-7 inch expressed in metres for SI units, 1e-7 for the others.
//
// The constants are single-precision values widened to double, and the small steps are
// the products of such widened values (not the nearest single-precision number of the
// decimal they stand for): the tangents are differences of nearly equal forces, so the
// exact step value shows in the result and is kept as the engine has always used it.
//
// A pile head's stiffness (pile_head_steps) takes one more bound: under a twist of the cap
// its translation step is at least a share of the head's sideways movement by the twist.
#pragma once

#include "io/single_precision.hpp"
#include "model/codes.hpp"

namespace trelk::pile {

// Base step of the US customary and consistent unit systems.
inline constexpr double kBaseStep = sp(1e-7);
// Base step of SI units: 0.0254 x 1e-7, both single precision (2.539999998986295e-9).
inline constexpr double kBaseStepSI = sp(0.0254) * sp(1e-7);
// Factor of the fine translation step.
inline constexpr double kSmallFactor = sp(1e-4);
// Rotation step: 1e-4 x 1e-7, both single precision (9.999999864239723e-12).
inline constexpr double kRotStep = sp(1e-4) * sp(1e-7);
// Fine rotation step: 0.01 x the rotation step (9.999999640722308e-14).
inline constexpr double kRotStepSmall = sp(0.01) * kRotStep;
// Factor of the fine rotation step (the rotation step is shrunk in place by it).
inline constexpr double kRotSmallFactor = sp(0.01);
// Rotation increment below which the fine rotation step is taken: 100 x the rotation
// step (9.999999864239723e-10).
inline constexpr double kRotThreshold = 100.0 * kRotStep;

struct DiffSteps {
  double t = 0.0;  // step of the translations (degrees of freedom 1 to 3)
  double r = 0.0;  // step of the rotations (degrees of freedom 4 to 6)
};

// The base step of unit system `unitsys` (model::unitsys).
constexpr double base_step(int unitsys) { return unitsys == model::unitsys::kSI ? kBaseStepSI : kBaseStep; }

// The steps for unit system `unitsys`, numeric-tangent flag `numflag`, cap iteration `iter`
// (from 1 in the load step) and the lengths of the translation and rotation parts of the
// last cap increment.
constexpr DiffSteps difference_steps(int unitsys, int numflag, int iter, double dtrans, double drot) {
  const double b = base_step(unitsys);
  if (numflag == 1) return {b, kRotStep};
  if (iter <= 2) return {kSmallFactor * b, kRotStep};
  DiffSteps s;
  s.t = (100.0 * b > dtrans) ? kSmallFactor * b : b;
  s.r = (drot < kRotThreshold) ? kRotStepSmall : kRotStep;
  return s;
}

// The least translation step of a pile head's stiffness, as a share of the head's sideways
// movement by the cap's twist: over 1e-12 of it the round-off of a pile's lateral solution
// in soft soil is as large as the stiffness, over 1e-11 some per cent of it.
inline constexpr double kTwistStepShare = 1e-11;

// The steps of a pile head's stiffness (PILEKNUM): those of difference_steps(), the
// translation step raised to kTwistStepShare of `twist_move`, the sideways movement that
// the cap's twist gives the head (the twist times the head's distance from the cap's X
// axis). The rule above sizes the translation step by the cap's translation increment,
// and a twist moves every head sideways while it leaves that increment at naught: under a
// twist of some 0.3 rad the fine step (1e-4 b) is some 1e-12 of the heads' movement, where
// the round-off of the pile solutions is as large as the change the step makes, so that
// the head stiffness of a pile differs from its mirror image's by tens of per cent and the
// group tangent of a symmetric group couples the translations to the twist.
constexpr DiffSteps pile_head_steps(int unitsys, int numflag, int iter, double dtrans, double drot,
                                    double twist_move) {
  DiffSteps s = difference_steps(unitsys, numflag, iter, dtrans, drot);
  const double least = kTwistStepShare * twist_move;
  if (s.t < least) s.t = least;
  return s;
}

}  // namespace trelk::pile
