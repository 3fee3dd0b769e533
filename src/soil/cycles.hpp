// The number of load cycles of a case as the weak-rock and liquefied-sand builders leave
// it: weak rock (code 9) turns exactly 0 into 1, liquefied sand (code 11) turns 0 or less
// into 1. Neither curve uses the number; the stiff-clay curves read it.
//
// The word is shared by every pile, so the rules are applied once per case, serially,
// before the parallel pile loop (the load-case run calls PYCYCLES after it has copied the
// case's settings into the analysis control); the builders then only read it.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

// The rules on a number n for a profile with (or without) a weak-rock and a
// liquefied-sand layer.
double cycles_rule(double n, bool weakrock, bool liqsand);

// Apply the rules of the layers of the soil profile (SOILLAYERS) to the number of load
// cycles of the analysis control. A profile without a layer of code 9 or 11 leaves it.
void PYCYCLES(RunContext& ctx);

}  // namespace trelk::soil
