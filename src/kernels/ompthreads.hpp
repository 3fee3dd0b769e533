// The thread-count rule of the parallel pile loops.
//
// Every parallel loop over the piles applies OMPTHREADS on the calling thread just before
// it starts, and runs through the door of analysis/pileloop.hpp with the chosen count:
//
//   OMPTHREADS(ctx, ctx.run.ompctl.THRLIMIT, ctx.run.ompctl.NTHREADS, ctx.run.ompctl.NTHREADSMAX,
//              ctx.run.numconst.npiles, 0);
//   run_piles(ctx, n, pile_team(n, THREADCOUNT(ctx)), body);
//
// The chosen count is kept in the run context, not in the threading run time, so a loop
// that does not apply the rule (the equivalent cap stiffness) runs with the count set
// last by taking THREADCOUNT as well.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The number of processors available: the processor-count hook of the run context when
// it is set, else the threading run time's count, asked afresh at every call.
int PROCESSORS(const RunContext& ctx);

// Chooses the team size n of the parallel regions that follow from the user limit
// (0: none), the processors available, the item count of the loop and the report flag
// (1: a report writer, at most two threads), keeps it in the run context, and raises
// each threads-used word below n to n. The team is at least one thread.
void OMPTHREADS(RunContext& ctx, int limit, int& used1, int& used2, int items, int report);

// The team size the rule chose last (1 before its first application).
int THREADCOUNT(const RunContext& ctx);

}  // namespace trelk::analysis
