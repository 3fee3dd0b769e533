// Whole-engine runs in tests, while the soil step of the input echo writes nothing: the
// curve writers at the end of a run need the soil tables as soon as the pile-type tables
// are filled, and would otherwise work on a soil profile without layers. The probe below,
// set as RunContext::echoprobe, takes the pile-type tables out again after the soil step
// when that step has left the soil tables empty although the input gives layers, so that
// such a run treats every pile as untyped. Once the soil step fills the tables the probe
// does nothing.
#pragma once

#include <memory>

#include "echo/echo.hpp"
#include "run/context.hpp"

namespace trelk::testutil {

inline void untyped_without_soil_tables(RunContext& ctx, int step, int& /*status*/) {
  if (step != echo::kStepTableF) return;
  if (ctx.soillayers.NLAYER != 0 || ctx.soilinput.nlayers == 0) return;
  ctx.piletypes = model::Piletypes{};
  ctx.psecttables = std::make_unique<model::Psecttables>();
}

}  // namespace trelk::testutil
