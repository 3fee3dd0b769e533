#include "analysis/loadrun.hpp"

#include "run/context.hpp"

namespace trelk::analysis {

// The case loop is not built yet: the stage keeps the status.
void LOADRUN(RunContext& ctx, int& request, int& status) {}

}  // namespace trelk::analysis
