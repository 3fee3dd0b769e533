// The cap-slab stage: with the cap-slab option above 0 a case or combination is solved as
// a slab on the piles instead of a rigid cap.
//
// Option 2 writes the slab model of the run's resultant (slab/slabmodel.hpp) and says so
// under the heading of the case in the results, the summary and the runtime file ("CAP
// SLAB MODEL WRITTEN: " and the two model files), and nothing else. Any other positive
// option writes the kind of the case and the pile count, 1 and the unit system to the plot
// file, the computation banner and under it a line naming the slab listing (with the
// slab's results and its pile heads), the step data and the log to the results file and
// then to the summary file, writes gslab.dat and runs the slab
// solution on the numeric model named there (slab/slabfem.hpp), with the pile springs
// answered by the pile-group model. The solution's results go to the stage's own files
// (slab/stagefiles.hpp); nothing flows back into the pile-group model.
//
// A model solved under another load than the case's (written for an earlier load of the
// input) is said, with both loads, under that line in the results and the summary and in
// the runtime file.
//
// A solution writes the case's status line as the cap analyses do: "1 ANALYSIS
// COMPLETED" when it reached the full load; when it stopped below (its increment below
// the smallest after at least one converged, or no increment at all) "2 SOLUTION AT ...
// % OF THE TOTAL LOAD" with the fraction of the load the slab reached, and a warning in
// the runtime file, leaving the run's status alone. The option 2 writes no status line
// (nothing is analysed).
//
// Failures set the run's status word and leave a line in the runtime file: a stage file
// name that may not be used, gslab.dat or a model file that cannot be written, or a
// slab model to solve that does not exist (the line names it and the option 2 that writes
// it), the file-error status; a pile that fails inside the solution, that pile's status;
// any other failure of the solution (its diagnosis is in the slab listing; when no
// increment converged, the reason at the listing's end is repeated in the runtime file
// under the line that names the listing), kStatusSlabFailed.
#pragma once

#include <span>

#include "slab/slabfem.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// The cap-slab option that only writes the slab model.
inline constexpr int kSlabWriteOnly = 2;

// load: the run's resultant at the cap origin (FX, FY, FZ, MX, MY, MZ). status: the run's
// status word, left unchanged unless the stage or the slab solution failed. progress:
// told before every iteration of the slab solution (the caller writes the host's progress
// record); none when empty.
void SLABSTAGE(RunContext& ctx, std::span<const double, 6> load, int& status, const SlabProgress& progress = {});

}  // namespace trelk::slab
