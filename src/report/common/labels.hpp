// Unit names and column headings of the reports.
//
// UNITNAMES holds every unit text the reports print, chosen once per run from the unit
// system and the force-unit switch; COLHEADS holds the three-line headings of the pile
// result tables (one heading per node-result quantity, in the order of NODERES) and a
// few single headings. Both are filled by the input reader right after the control
// record and only read afterwards. Every field is a text of fixed length.
#pragma once

#include <string>

#include "model/array.hpp"
#include "model/labels.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::report {

// The records live in the floor (model/labels.hpp), as the run context owns them.
using model::Unitnames;
using model::Colheads;
using model::kNumHeads;

// Set every field of UNITNAMES. system: negative for SI units, positive for US
// customary units, 0 for consistent units. kip_switch: 1 reports forces in kips (US
// customary units only).
void UNITLABELS(RunContext& ctx, int system, int kip_switch);

// Set every field of COLHEADS from UNITNAMES (so it runs after UNITLABELS). model: 3 the
// spatial wording, any other value the planar wording.
void COLLABELS(RunContext& ctx, int model);

}  // namespace trelk::report
