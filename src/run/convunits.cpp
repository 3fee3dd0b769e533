#include "run/convunits.hpp"

#include "run/context.hpp"

namespace trelk::run {

void CONVUNITS(RunContext&) {}

}  // namespace trelk::run
