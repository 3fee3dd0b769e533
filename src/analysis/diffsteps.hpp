// The difference steps of the numerical tangents of the cap analysis (the group
// stiffness, the pile-head stiffness and the tangent of the embedded-cap member), in one
// place.
//
// The steps are single-precision constants widened to double; a step that is the product
// of two constants is the product of the two widened values, taken in double. Results are
// reproduced to the last digit only with exactly these values.
#pragma once

namespace trelk::analysis {

namespace diffstep_detail {
constexpr double widened(float v) { return static_cast<double>(v); }
}  // namespace diffstep_detail

// Translation step in US customary and consistent units: 1.0e-7 (length unit).
inline constexpr double kDiffStepTrans = diffstep_detail::widened(1.0e-7f);
// Translation step in SI: the same 1e-7 inch in metres, 1.0e-7 x 0.0254.
inline constexpr double kDiffStepTransSI = diffstep_detail::widened(1.0e-7f) * diffstep_detail::widened(0.0254f);
// Rotation step in every unit system: 1.0e-7 x 1.0e-4 (radians).
inline constexpr double kDiffStepRot = diffstep_detail::widened(1.0e-7f) * diffstep_detail::widened(1.0e-4f);

// Shrinking of the steps for small displacements: the translation step is multiplied by
// kDiffShrinkTrans, the rotation step by kDiffShrinkRot, when 100 times the step exceeds
// the latest correction (kDiffShrinkRatio).
inline constexpr double kDiffShrinkTrans = diffstep_detail::widened(1.0e-4f);
inline constexpr double kDiffShrinkRot = diffstep_detail::widened(0.01f);
inline constexpr double kDiffShrinkRatio = 100.0;

}  // namespace trelk::analysis
