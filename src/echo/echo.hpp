// The input echo: the input-information report and the completion of the per-pile model
// before any analysis.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::echo {

// Runs once per run after the unit conversion, only while the status is 0. Leaves the
// status as it found it unless a curve generator it calls sets it; resets NTHREADS to 1.
void ECHOINPUT(RunContext& ctx, int& status);

}  // namespace trelk::echo
