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
// "NAME a IN THE MODEL, b IN THE INPUT". Where the input reader did not get as far as the
// pile points, only what it read is compared; read says how far it got (false: it stopped
// before the end, and only the pile points it read, if all of them, are compared).
std::vector<std::string> model_differences(const Slabsolution& s, const SlabModelValues& v, bool read);

// The components of the load that differ between the model's load at its full level and
// the case's (both at the cap origin in the pile group's axes), each as "FX a IN THE
// MODEL, b IN THE INPUT". Two loads agree where every component is within 1e-4 of the
// larger load's largest component (the moments counted as forces at the lever arm
// `extent`, the mesh's largest extent), beyond the five digits the model file holds.
std::vector<std::string> load_differences(const std::array<double, 6>& model, const std::array<double, 6>& input,
                                          double extent);

// The warning of a model written for another load (name: the model as gslab.dat names it).
std::vector<std::string> stale_load_warning(const std::string& name, const std::vector<std::string>& differences);
// The warning of a model written from other values of the input than its load.
std::vector<std::string> stale_values_warning(const std::string& name, const std::vector<std::string>& differences);

}  // namespace trelk::slab
