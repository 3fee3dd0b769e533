// TABLE G, H and I of the input echo: input p-y curves, input and generated
// load-settlement and torque-rotation curves.
#include "echo/steps.hpp"
#include "run/context.hpp"

namespace trelk::echo {

// Not built yet: echoes the user curves and generates the load-settlement and
// torque-rotation curves (opening the generated-curve table file around them; a failure
// status of a generator ends the echo). Writes nothing for now.
void ECHOCURVES(RunContext& ctx, int& status) {}

}  // namespace trelk::echo
