// The stiffness estimation of the cap at load levels (analysis kinds 11 and above): the
// points of a case, one per load level of its level list, each run once or, when the case
// is based on a target deflection, repeatedly with a load factor steered towards the
// point's target; after the runs of a point the equivalent springs are read back and the
// equivalent stiffness of the group at the cap origin is computed and reported. The run
// under the total load closes the case.
//
// The level list of such a case: when it holds more than 12 values, the first m =
// NLEVELS - 12 are the load levels of the points and the last twelve the parameters of
// the estimation (basis, controlled degree of freedom, six targets per unit level,
// tolerance in percent, runs per point, axial-force switch, controlled-component switch);
// with 12 values or fewer all of them are load levels (m = NLEVELS) and the parameters
// read 0: an estimation based on the total applied load.
#pragma once

#include <functional>
#include <span>

#include "drivers/estimation.hpp"
#include "model/targethist.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The parameters that follow the load levels in a level list of more than this many values.
inline constexpr int kLevelParams = 12;

// The most runs of one point: the target history holds model::Targethist::kPairs pairs,
// one of them the anchor pair that every point after the first carries.
inline constexpr int kMaxPointRuns = model::Targethist::kPairs - 1;

// A real of a level list truncated towards zero, as the points read their counts and
// switches; a value beyond any meaningful count (or not a number) is held at a bound that
// every range check refuses.
int level_int(double x);

// The number m of load levels (points before the total-load point) of a level list of n
// values.
int stiffness_point_count(int nlevels);

// The settings of load case k of kind 11 and above that its points read: NLEVELS and
// PTLEVEL(1..NLEVELS) from the case's level list, PTLEVEL cleared beyond NLEVELS (so that
// no parameter is taken from an earlier case), PTCOUNT := m + 1.
void stiffness_case_settings(RunContext& ctx, int k);

// The vectors of the load-case run that the points use (six slots, cap order; the planar
// model uses slots 1 to 3, slot 3 holding the moment).
struct StiffnessVectors {
  std::span<double, 6> load;              // the load handed to each run
  std::span<const double, 6> base;        // the case's load after a reload
  std::span<const double, 6> loadout;     // the applied load that the last run returned
  std::span<const double, 6> dispout;     // the cap displacement that the last run returned
};

// The points of load case k of kind 11 and above, from the STIFFDUMP case line to the run
// under the total load (PTCOUNT := m + 1 set by stiffness_case_settings):
// - the case line "LOAD CASE=", "NPOINTS=" m on STIFFDUMP;
// - points P = 1..m: reload() (the case's loads afresh, the base copy set); the heading of
//   the estimation at P = 1 (with THACTIVE 0), THACTIVE 1; the runs of the point (with
//   basis 1 the ITERATIONS parameter, else 1) and the target set-up (tolerance, history
//   with the anchor pair after point 1, THDOF with the planar 6 taken as 3, THDOFONLY,
//   THLOADF := level, THTARGET := target x level); the point's base load (the case's load
//   times the level, in every component or in the controlled one); its runtime, status
//   and results lines; then every run: the load (with basis 1 the factor chosen by
//   TARGETINTP from the history), its lines, THSTATE, analyse(), the pair recorded while
//   THSTATE stays above 0; after the runs either the failed-point row of RESULTTABLES
//   (THSTATE < 0) or EQSTIFFIN, the STIFFDUMP point line and CAPTSTF with the vectors of
//   the last run;
// - the total-load point P = m + 1: THACTIVE 0, reload(), the three lines "ANALYSIS DUE
//   TO TOTAL LOAD", load := base, analyse().
// analyse is one run of the cap analysis with the load prepared here (the load-case run
// hands in its run with EQSTIFFFILE opened, headed and closed around it). A non-zero
// status after a run or from EQSTIFFIN returns at once.
void run_stiffness_points(RunContext& ctx, int k, const StiffnessVectors& v, const std::function<void()>& reload,
                          const CapRun& analyse, int& status);

}  // namespace trelk::analysis
