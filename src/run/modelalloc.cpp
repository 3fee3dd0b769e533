// The run's forms of ALLOCMODEL / FREEMODEL: the model layer allocates, the run sets the
// status.
#include "model/modelarrays.hpp"
#include "run/context.hpp"
#include "run/status.hpp"

namespace trelk::model {

void ALLOCMODEL(RunContext& ctx, int& status) {
  if (!ALLOCMODEL(ctx.alloc, ctx.arrays)) status = kStatusAllocFail;
}

void FREEMODEL(RunContext& ctx, int&) { FREEMODEL(ctx.arrays); }

}  // namespace trelk::model
