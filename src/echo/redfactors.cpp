// TABLE J1, J2 and K of the input echo: reduction factors along depth, soil movement and
// reduction factors for closely spaced piles.
#include "echo/steps.hpp"
#include "run/context.hpp"

namespace trelk::echo {

// Not built yet: echoes the reduction factors along depth and the soil-movement profile,
// computes the group reduction factors into the per-pile multipliers and writes TABLE K.
// Writes nothing for now.
void ECHOREDFAC(RunContext& ctx, int& status) {}

}  // namespace trelk::echo
