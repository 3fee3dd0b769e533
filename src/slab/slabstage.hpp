// The cap-slab stage: with the cap-slab option above 0 a case or combination is solved as
// a slab on the piles instead of a rigid cap.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// load: the run's resultant at the cap origin (FX, FY, FZ, MX, MY, MZ). status: the run's
// status word, left unchanged unless the slab solution failed.
void SLABSTAGE(RunContext& ctx, std::span<const double, 6> load, int& status);

}  // namespace trelk::slab
