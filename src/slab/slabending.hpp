// How a slab solution ends and what it says: the reason of a solution none of whose
// increments converged and what to do about it, how the last attempt of steps that stopped
// below the full load ended, and, for the state a solution reports, whether its pile
// forces miss the model's load of its level and why, with what removes the miss.
//
// The cause of a miss is decided once, here, from the state itself (miss_cause): how far the
// slab moves beside its pile heads, the forces of its piles closed a thousand times finer
// than the closure it converged on, and whether a pile of it is beyond the end of its
// curve. Each advice gives the figure to follow (the pile tolerance, the load steps, the
// modulus). The advice of every ending that names a value the slab model holds (its
// modulus, load or load steps) says that it takes effect in a model written again with the
// cap-slab option 2, since the solving run solves the model as it was written; the pile
// tolerance is the input's and takes effect as it stands.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/array.hpp"
#include "slab/pilesprings.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// The scale of a load: its largest force, the moments counted as forces at the lever arm
// `arm` (the mesh's largest extent); 0 for no load.
double load_scale(const std::array<double, 6>& load, double arm);

// The share of the load's scale by which the pile forces of a reported state may miss its
// load without a word.
inline constexpr double kMissShare = 1e-3;

// The reason at the end of the listing of a solution none of whose increments converged:
// the last attempt (its step, end time and increment) and how it ended, the
// minimum-increment message, then what to do: where no pile solution closes (unclosed, a
// pile tolerance of 0 or less) that cause and its remedy, else the remedy of a slab too soft
// for its load, with the modulus a thousand times the slab's (modulus, the model's).
std::vector<std::string> no_increment_reason(int step, double time, double dt, const std::string& ended,
                                             bool unclosed, double modulus);

struct ReportedState;

// The lines under a solution that stopped below the full load after a converged
// increment: its last attempt and how it ended, then where no pile solution closes that
// cause, else, for a state that misses nothing (state: the state reported; none where it
// misses its load, whose warning says what to do), what to do: the rigid cap for the level
// the piles carry, then a stiffer slab with the figure of stiffer_factor (the
// steps are said not to raise the level).
std::vector<std::string> stopped_reason(int step, double time, double dt, const std::string& ended, bool unclosed,
                                        const ReportedState* state = nullptr);

// The largest translation of a node (the size of its three components) of a nodal vector of
// npoin nodes.
double largest_translation(const model::Array<double, 1>& u, int npoin);

// Whether the final pass over the pile heads took a pile of the state reported beyond the
// end of its axial or torsional curve: the pile-group response counts such piles in
// FAILCOUNT from the start of that pass (SlabPileResponse::report). False where the piles
// count nothing (no report pass: a stand-in of a test).
bool piles_beyond_curves(const RunContext& ctx, const SlabPileResponse* piles);

// The state a solution reports, as its ending measures it.
struct ReportedState {
  std::array<double, 6> sum{};   // its pile forces at the cap origin, on the closure it converged on
  std::array<double, 6> load{};  // the model's load of the level reached, as the iterations apply it
  double extent = 0.0;           // the mesh's largest extent: the lever arm of the moments
  // It converged on pile solutions closed at kFineClosure of the pile tolerance
  // (SlabPileResponse::refine).
  bool fine = false;
  // The same state's pile forces closed a thousand times finer than its own closure
  // (SlabPileResponse::closed_force), where they were worked out.
  bool finer_known = false;
  std::array<double, 6> finer{};
  bool plunged = false;    // a pile of it is beyond the end of its curve (piles_beyond_curves)
  double modulus = 0.0;    // the slab's Young modulus, as the model holds it (its first material)
  double increment = 0.0;  // the increment that reached it, as a share of the load
  double piletol = 0.0;    // the pile tolerance of the case
  double level = 0.0;      // the level reached, as a share of the load
  double smallest = 0.0;   // the smallest increment of the model (DTMIN)
  // The largest translation of a node of the slab and of a pile head (the size of its
  // three components): a slab that moves far more than its pile heads is far softer than
  // its piles.
  double slabmove = 0.0, headmove = 0.0;
};

// How many times farther than its pile heads a slab moves where it counts as far softer
// than its piles: slabs of 1e4 kPa and more on piles in sand moved at most 17 times as far
// as their heads, slabs of 100 to 1,000 kPa (0.3 and 1.2 m thick, on piles in soft and stiff
// clay) 1,700 to 260,000 times.
inline constexpr double kFarSofter = 100.0;

// How many times farther than its pile heads a slab made stiffer by the advice moves: slabs
// of 1e4 kPa and more on piles in sand moved at most 17 times as far as their heads.
inline constexpr double kStiffMove = 10.0;

// The factor on the slab's modulus that the advice gives, from the state: the slab's own
// bending (its movement beyond its pile heads', slabmove - headmove) falls in proportion to
// its modulus, so the factor that brings the slab to move at most kStiffMove times as far as
// its heads is (slabmove / headmove - 1) / (kStiffMove - 1); a miss of the slab's test
// falls in proportion too, so the factor is at least ten times the miss's multiple of
// kMissShare (misses: a miss left at a tenth of the share said); and never below ten. Rounded
// up to one significant digit.
double stiffer_factor(const ReportedState& st, double miss_multiple);

// Whether the pile forces `sum` miss `load` by more than kMissShare of its scale in any
// component (the moments counted as forces at the lever arm `extent`).
bool misses(const std::array<double, 6>& sum, const std::array<double, 6>& load, double extent);

// What stands behind a miss of the state reported, by what removes it.
enum class MissCause {
  // The slab is not far softer than its piles, and the miss lies within the roughness of
  // the state's pile forces: closed a thousand times finer they move by at least as much
  // as the miss (as the largest share of a component's size), so the slab's iteration came
  // to rest at a jump of a pile's force, of about its stiffness times the closure. A finer
  // pile tolerance makes the jumps, and such a miss, smaller.
  Jump,
  // The miss is beyond that roughness (or the state converged on the finer closure, whose
  // jumps are a thousand times smaller than any miss said), a pile of the state is beyond
  // the end of its curve, and the slab is not far softer than its piles: the plunging pile
  // moved the slab so far within its increment that the slab's convergence test, relative
  // to that movement, passed a state out of balance. A smaller increment moves the slab
  // less.
  Plunge,
  // The slab is far softer than its piles (it moves kFarSofter times as far as their heads
  // or more), or the miss is beyond the roughness of the pile forces with no pile plunged:
  // the slab's own convergence test, relative to the slab's movement, passed a state out of
  // balance by about the test's share of the increment's load times the ratio of the
  // piles' stiffness to the slab's. A far stiffer slab makes such a miss smaller in
  // proportion; a finer pile tolerance or other load steps only move where the slab comes
  // to rest (a finer tolerance also stiffens piles in clay at small deflections), or lose
  // the solution.
  SlabTest,
};

// The cause of a miss of the state, decided from the state alone: how far the slab moves
// beside its pile heads, the roughness of its pile forces against the miss, then its plunged
// piles. Where the forces closed finer are not known (a pile response without
// closed_force), a state on the pile tolerance of a slab not far softer than its piles is
// taken to rest at a jump.
MissCause miss_cause(const ReportedState& st);

// The warning of a state whose pile forces miss its load (misses), for the listing under
// its rows SUM and LOAD and for the runtime log: every component that misses with both
// values and the miss, then the cause (miss_cause) and what removes the miss. Empty where
// the state misses nothing.
std::vector<std::string> miss_words(const ReportedState& st);

}  // namespace trelk::slab
