/*
 * Writes the missing analysis's name to the runtime file and flushes it at once, then sets the
 * not-built status for the caller.
 */
#include "analysis/notbuilt.hpp"

#include <string>

#include "model/channels.hpp"
#include "run/context.hpp"
#include "run/status.hpp"

namespace trelk::analysis {

void not_built(RunContext& ctx, std::string_view what, int& status) {
  ctx.units.write_line(model::fch::RUNTIMEFILE, "     NOT AVAILABLE IN THIS BUILD: " + std::string(what));
  ctx.units.flush(model::fch::RUNTIMEFILE);
  status = kStatusNotBuilt;
}

}  // namespace trelk::analysis
