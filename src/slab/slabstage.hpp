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
// A model written from other values than the input's (for an earlier load of the input, or
// before its modulus, thickness, mesh, load steps or piles changed: slab/modelcheck.hpp) is
// solved as it stands and said, with both values of each that differs, under that line in
// the results and the summary and in the runtime file.
//
// A solution writes the case's status line as the cap analyses do: "1 ANALYSIS
// COMPLETED" when it reached the full load; when it stopped below (its increment below
// the smallest after at least one converged, or no increment at all) "2 SOLUTION AT ...
// % OF THE TOTAL LOAD" with the fraction of the load the slab reached, and a warning in
// the runtime file, leaving the run's status alone. The option 2 writes no status line
// (nothing is analysed).
//
// The state a solution reports (the level reached, full or partial) is said as the rigid
// cap's ordinary ending says its state, through the caller's routines (SlabEnding): the
// piles that the final pass over the pile heads took beyond the end of their curves, in
// the results file and the runtime file below the lines above; a pile-head translation
// above the longest pile's length, or a rotation above the bound, after the status line in
// the runtime file, the results and the summary. Pile forces that miss the load of the
// level reached (SlabFemResult::miss) are said in the runtime file, as the listing says
// them. The status line stays as it is.
//
// Failures set the run's status word and leave a line in the runtime file: a stage file
// name that may not be used, gslab.dat or a model file that cannot be written, or a
// slab model to solve that does not exist (the lines name it, the run folder where it was
// looked for and the input whose name it bears, and say that a run of an input of that
// name with the option 2 in that run folder writes it), the file-error status; a pile that fails inside the solution, that pile's status;
// any other failure of the solution (its diagnosis is in the slab listing; when no
// increment converged, the reason at the listing's end is repeated in the runtime file
// under the line that names the listing), kStatusSlabFailed.
#pragma once

#include <functional>
#include <span>

#include "slab/slabfem.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// The cap-slab option that only writes the slab model.
inline constexpr int kSlabWriteOnly = 2;

// The words of the rigid cap's endings that the stage uses for the state a solution
// reports; each optional.
struct SlabEnding {
  // The piles beyond the end of their curves, from the failure counters and the warning
  // scratch file of the final pass; false, with the run's status set, when the scratch
  // file cannot be read back.
  std::function<bool(int& status)> pile_failures;
  // A state beyond the range of the model, from the largest size of a pile head's
  // translation and of its rotation (pile-group axes).
  std::function<void(double translation, double rotation)> range;
};

// load: the run's resultant at the cap origin (FX, FY, FZ, MX, MY, MZ). status: the run's
// status word, left unchanged unless the stage or the slab solution failed. progress:
// told before every iteration of the slab solution (the caller writes the host's progress
// record); none when empty. ending: the words of the state reported.
void SLABSTAGE(RunContext& ctx, std::span<const double, 6> load, int& status, const SlabProgress& progress = {},
               const SlabEnding& ending = {});

}  // namespace trelk::slab
