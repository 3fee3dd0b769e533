// The run's forms of ALLOCMODEL / FREEMODEL: the model layer allocates, the run sets the
// status.
#include "core/context.hpp"
#include "core/status.hpp"
#include "model/modelarrays.hpp"

namespace trelk::model {

void ALLOCMODEL(RunContext& ctx, int& status) {
  if (!ALLOCMODEL(ctx.run.alloc, ctx.run.arrays)) {
    status = kStatusAllocFail;
    return;
  }
  // Room for the kept values of every pile the arrays can hold.
  ctx.state.pilecache.size_for(kMaxPiles);
}

void FREEMODEL(RunContext& ctx, int&) {
  ctx.state.pilecache.clear();
  FREEMODEL(ctx.run.arrays);
}

}  // namespace trelk::model
