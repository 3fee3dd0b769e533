// TABLE C of the input echo: loads and control parameters.
#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "run/context.hpp"

namespace trelk::echo {

// The heading stands; the load cases, the envelope requests, the combinations and the
// load sets under it are still to come (with the default stiffness levels and pushover
// factors that this table gives a case without them).
void ECHOTABLEC(RunContext& ctx, int& status) {
  static const io::Format heading("(/,/,/,5X,'* TABLE C *  LOAD AND CONTROL PARAMETERS')");
  io::write(ctx.units, kEchoFile, heading);
}

}  // namespace trelk::echo
