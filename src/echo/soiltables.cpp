// The soil tables of the input echo and TABLE F.
#include "echo/steps.hpp"
#include "run/context.hpp"

namespace trelk::echo {

// Not built yet: fills the soil layers and soil curves, sets the ground line of the
// embedded-cap member and writes TABLE F with the default unit resistances (whose
// failure status ends the echo). Writes nothing for now.
void ECHOSOIL(RunContext& ctx, int& status) {}

}  // namespace trelk::echo
