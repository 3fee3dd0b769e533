// The pile-type and section tables of the input echo and TABLE E.
#include "echo/steps.hpp"
#include "run/context.hpp"

namespace trelk::echo {

// Not built yet: fills the pile types (the embedded-cap member's type after the last
// input type) and the section tables, and writes TABLE E. Writes nothing for now.
void ECHOTYPES(RunContext& ctx, int& status) {}

}  // namespace trelk::echo
