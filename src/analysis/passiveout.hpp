// The passive-resistance block of the spatial cap results: the lateral passive load on an
// embedded cap (from the passive force or the embedded-cap member), its position and the
// cap's equivalent diameter.
#pragma once

#include "analysis/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// True when the cap analysis adds a cap term: an embedded cap (control value 3 > 0) whose
// passive mode (CAPPASSIN) is 0 (passive load) or 1 (embedded-cap member).
bool cap_term_on(const RunContext& ctx);

// Writes the block when cap_term_on(): with printopt >= 0 to RESULTSFILE and then
// SUMMARYFILE the heading, the unit line and one line of |Fc(2)|, |Fc(3)| (reported force
// unit), the position and the equivalent diameter (large length unit), each G-like in 19
// columns with 5 digits; in every case to RESULTTABLES its heading and one line of
// |Fc(2)|, |Fc(3)| and the position unconverted, in 18 columns with 8 digits, 5 blanks
// apart.
void PASSIVEOUT(RunContext& ctx, CapVecIn Fc, double position, int printopt);

}  // namespace trelk::analysis
