// The load-case run: every load case, then every load combination, the envelopes, the
// printed p-y curves and the curve file. The last stage of a run.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// request: the p-y print request (the p-y print word of ANLCTL before the driver set it
// to 0). Runs only while the status is 0; leaves 0, 4 on a stop request, or the
// run-status value of a failed analysis.
void LOADRUN(RunContext& ctx, int& request, int& status);

}  // namespace trelk::analysis
