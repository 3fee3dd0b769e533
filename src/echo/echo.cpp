#include "echo/echo.hpp"

#include "run/context.hpp"

namespace trelk::echo {

// The report and the per-pile model are not built yet: the stage only keeps the status
// and starts the thread count of the analysis afresh.
void ECHOINPUT(RunContext& ctx, int& status) { ctx.ompctl.NTHREADS = 1; }

}  // namespace trelk::echo
