#include "slab/slabstage.hpp"

#include "analysis/notbuilt.hpp"
#include "run/context.hpp"

namespace trelk::slab {

void SLABSTAGE(RunContext& ctx, std::span<const double, 6> /*load*/, int& status) {
  analysis::not_built(ctx, "THE CAP-SLAB STAGE", status);
}

}  // namespace trelk::slab
