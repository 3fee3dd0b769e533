// The pile-top summary tables of a spatial result report, read back from PILESCRATCH.
#pragma once

#include "report/spatial/alongpile.hpp"
#include "run/context.hpp"

namespace trelk::report {

// Summary tables of the report just written, for n piles and the report's column flags,
// in SUMMARYFILE and SUMMARYSCR. Not built yet: writes nothing.
void SUMTABLES(RunContext& ctx, int n, const ColFlags& flags);

}  // namespace trelk::report
