// Conversion of the input to internal units.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::run {

void CONVUNITS(RunContext& ctx);

}  // namespace trelk::run
