// The run's wall clock and the timing reports written into the runtime file.
#pragma once

#include <string>

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// Seconds on the wall clock of the run (the threading run time's timer, or the clock a
// test put into the context).
double wall_clock(RunContext& ctx);

// The time line for a duration of t seconds: "     Execution Time    :" followed by
// the form that t itself selects (ms; sec ms; min sec ms; hr min sec ms), whole units
// truncated.
std::string time_line(double t);

// The processor line: "     Number Processors :" with the threads used and the
// processors available.
std::string processor_line(int threads, int procs);

// End of the run: the time line of ELAPSED and the processor line with NTHREADSMAX.
void TIMEREPORT(RunContext& ctx);

// End of a load case or combination (selector 0): the time line of CASETIME, the
// processor line with NTHREADS, then SERTIME := CASETIME - PARTIME - PRTTIME and the
// serial, parallel and printing times.
void TIMEREPORT2(RunContext& ctx, int& selector);

}  // namespace trelk::run
