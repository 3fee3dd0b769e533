// TABLE J of the input echo: moment-curvature sets.
#include "echo/steps.hpp"
#include "run/context.hpp"

namespace trelk::echo {

// Not built yet: numbers and stores the moment-curvature sets and writes TABLE J with
// the host's account of them. Writes nothing for now.
void ECHOMCSETS(RunContext& ctx, int& status) {}

}  // namespace trelk::echo
