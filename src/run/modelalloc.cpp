// The run's forms of ALLOCMODEL / FREEMODEL: the model layer allocates, the run sets the
// status.
#include "model/modelarrays.hpp"
#include "run/context.hpp"
#include "run/status.hpp"

namespace trelk::model {

void ALLOCMODEL(RunContext& ctx, int& status) {
  if (!ALLOCMODEL(ctx.alloc, ctx.arrays)) {
    status = kStatusAllocFail;
    return;
  }
  // Room for the kept values of every pile the arrays can hold.
  ctx.pilecache.size_for(kMaxPiles);
}

void FREEMODEL(RunContext& ctx, int&) {
  ctx.pilecache.clear();
  FREEMODEL(ctx.arrays);
}

}  // namespace trelk::model
