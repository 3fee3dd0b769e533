// Group force vector and group stiffness of the spatial model.
//
// FVEC: every pile's head follows the cap displacement as a rigid body; the pile answers
// with its head reaction (PILERESP) and the reactions, carried back to the cap origin,
// are summed. STIFF: every pile's head stiffness (PILEKNUM), carried to the cap origin,
// summed. Both are parallel loops over the piles:
//   - the team size by OMPTHREADS for the pile count (no report cap), static schedule,
//     one pile per iteration; the threads-used words raised;
//   - per-thread scratch (the pile solutions' arrays) made once per call, before the loop;
//   - each pile writes only its own slots: PHEADFVEC(p) / PHEADKGRP(p), PILETRIG1..6(p),
//     its slots of the model arrays;
//   - what a pile raises for the run (status, SOLVSTAT, FAILCOUNT, warnings and messages)
//     is kept per pile during the loop, in its PileEvents and in the run's sink
//     (ctx.run.sink, for the soil lookups' records), and handed on after the loop pile by
//     pile: the sink's records of the pile, then its events. So the files, SOLVSTAT
//     (priority, ties to the lowest pile), the counters and the status (that of the
//     lowest-numbered failing pile) do not depend on the thread count;
//   - the group sum is formed after the loop, in pile order.
// A non-zero status word on entry stays as it was.
#pragma once

#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// force := the sum over the piles of their head reactions at the cap origin for the cap
// displacement u. A pile whose response fails leaves its PHEADFVEC row 0 and adds nothing;
// the other piles are still solved. The parallel time goes to PARTIME.
void FVEC(RunContext& ctx, CapVec force, CapVecIn u, int& status);

// K := the sum over the piles of their head stiffnesses at the cap origin (PILEKNUM with
// the last cap increment dU, cap iteration iter and numeric-tangent flag numflag), each
// kept in PHEADKGRP(p) whatever the pile's status. The parallel time goes to PARTIME with
// write mode 0, to PRTTIME otherwise. FVEC and STIFF take the call settings in force
// (ctx.state.pilecall, set by the cap analyses and their endings) once and hand them to
// every pile's solution.
void STIFF(RunContext& ctx, CapMat K, CapVecIn u, CapVecIn dU, int iter, int numflag, int& status);

}  // namespace trelk::analysis
