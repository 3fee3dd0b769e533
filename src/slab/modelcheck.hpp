// The slab model that a solving run solves, against the input it solves it for.
//
// A solving run (cap-slab option above 0, not 2) solves the model file as it stands: the
// slab, its load and its load steps are the model's, the pile springs the input's piles.
// A value that both the input and the model hold and that the input changed after the
// model was written takes effect only in a model written again with the option 2, so the
// run compares each such value with the one the option 2 would write from the input now,
// each through the layout the model file holds it in (a value differs where the two would
// stand differently in the file), and says every one that differs, with both values:
//   - the load of the case: its resultant at the cap origin against the model's load at its
//     full level (load_differences);
//   - the slab: its modulus SLABE and Poisson ratio SLABNU and the cap's thickness (every
//     material of the model), the elements along Y and Z (SLABNY, SLABNZ), the cap's length
//     and width (the mesh's extents), the offsets SLABYOFF and SLABZOFF (the mesh's centre)
//     and, where these agree, the nodes themselves (not where the input's SLABNY or SLABNZ
//     is below 1, which the option 2 refuses and the solving run does not read);
//   - the steps: the first and the smallest load step and the cap's iteration limit of the
//     case (the time record);
//   - the pile points: their count and the place of each against the input's piles, pile p
//     taking the spring of the input's pile p.
// Values of the model that the solution does not read are not compared: the time record's
// tolerance (the solution converges to its own fixed one), the pile records' directions and
// head fixities (the springs are the input's piles, with their own), the title.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "slab/records.hpp"
#include "slab/slabmodel.hpp"

namespace trelk::slab {

// Every value of the slab, the steps and the pile points that differs between the model as
// read (s, after the input reader) and the values the option 2 would write (v), each as
// "NAME a IN THE MODEL, b IN THE INPUT" (lengths of the cap and the pile heads in the
// input's units, v.length_unit). read says how far the reader got (false: it stopped
// before the end); then every value is compared where it read all the sections before the
// pile points (Slabsolution::piles_reached), with the pile count and the pile points it
// read, if all of them; otherwise only those pile points.
std::vector<std::string> model_differences(const Slabsolution& s, const SlabModelValues& v, bool read);

// The components of the load that differ between the model's load at its full level and
// the case's (both at the cap origin in the pile group's axes), each as "FX a IN THE
// MODEL, b IN THE INPUT". Two loads agree where every component is within 1e-4 of the
// larger load's largest component (the moments counted as forces at the lever arm
// `extent`, the mesh's largest extent), beyond the five digits the model file holds.
std::vector<std::string> load_differences(const std::array<double, 6>& model, const std::array<double, 6>& input,
                                          double extent);

// The smallest load step the model's time record holds: its steps stand in F10.4.
inline constexpr double kSmallestHeldStep = 1e-4;

// The warning of the model-writing run (option 2) whose first or smallest load step lies
// above 0 but below kSmallestHeldStep: each such step with the value the model holds it as
// (a step written as 0.0000 no solving run accepts), and the steps to give. Empty where
// both steps are held.
std::vector<std::string> unheld_steps_warning(const SlabModelValues& v);

// The warning of a model written for another load (name: the model as gslab.dat names it).
std::vector<std::string> stale_load_warning(const std::string& name, const std::vector<std::string>& differences);
// The warning of a model whose input failed (SLABINPUT) before it was solved, where it
// differs from what the option 2 would write from the input now (model_differences as far
// as the reader got: every value where it read all the sections before the pile points, the
// pile count among them): the differences with both values, that it is not solved (a model
// with more pile points than the input has piles: for that reason), and that it must be
// written again from this input. Empty where nothing differs.
std::vector<std::string> unsolved_model_warning(const Slabsolution& s, const SlabModelValues& v,
                                                const std::string& name);
// The warning of a model written from other values of the input than its load.
std::vector<std::string> stale_values_warning(const std::string& name, const std::vector<std::string>& differences);

}  // namespace trelk::slab
