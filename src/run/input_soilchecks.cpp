// Soil parameters that no curve can be built from, refused once the input is read and
// before any curve is built. Each soil model adds the values it cannot work with.
#include "run/context.hpp"
#include "run/input.hpp"
#include "run/status.hpp"

namespace trelk::run {

void check_soil_models(RunContext& ctx, int& status) {
  (void)ctx;
  (void)status;
}

}  // namespace trelk::run
