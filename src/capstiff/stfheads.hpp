// Opening sections of the two estimations of the cap's stiffness: the heading of a
// stiffness estimation at points (title, basis and unit tables) and the section of one
// degree of freedom of a flexibility estimation, with the rule that skips a degree of
// freedom the case applies no force in.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// The smallest applied component that a flexibility estimation loads: 1e-12 as a single.
inline constexpr double kSkipForce = static_cast<double>(1e-12f);

// Heading of a stiffness estimation at points on RESULTSFILE and SUMMARYFILE (title,
// basis line, unit tables of the loads, displacements and stiffness terms), its title on
// RESULTTABLES and on RUNTIMEFILE (flushed). basis: 0 based on the total applied load,
// any other value on the target deflection. model: 2 planar, any other value spatial.
void CAPSTFHEAD(RunContext& ctx, const int& basis, const int& model);

// Section of degree of freedom d (1..ndof) of a flexibility estimation (mode 2): its
// label on RESULTSFILE, SUMMARYFILE and RESULTTABLES. When |load(d)| is below kSkipForce
// the degree of freedom is not considered: the note on RESULTSFILE and SUMMARYFILE, the
// skipped-run status lines of every point on STATUSFILE, a unit-vector record per point
// on STIFFPOINTS and a placeholder row per point (-i, 0) on RESULTTABLES; skip := 1.
// Otherwise skip := 0. load holds the case's resultant at the cap origin, one value per
// degree of freedom. A mode other than 2 or a d outside 1..ndof writes nothing (skip 0).
void CAPSTFDOF(RunContext& ctx, const int& mode, const int& d, const int& model, const int& npts, const int& ndof,
               std::span<const double> load, int& skip);

}  // namespace trelk::capstiff
