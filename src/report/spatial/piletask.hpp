// What the spatial report writers share for the two tasks of one pile: the pile's working
// copy and the value records of its block in RESULTTABLES.
#pragma once

#include "model/array.hpp"
#include "report/spatial/pilerows.hpp"
#include "run/context.hpp"

namespace trelk::report {

// The working copy of one pile, taken before its two tasks start; both only read it.
struct PileCopy {
  int pile = 0;
  HeadRowValues head;
  int n = 0;        // increments of the pile's type
  int L = 4;        // last node slot, n + 4
  double h = 0.0;   // increment length
  int lsuser = 0;   // number of the pile's user load-settlement curve, 0 when generated
  NodeTable T;
};

// c := pile i's copy: kind 0 the current values (PHEADVAL2, PHEADVAL1, NODERES), 1 the
// minimum envelope (PHEADMIN2, PHEADMIN1, NODERESA), 2 the maximum one (PHEADMAX2,
// PHEADMAX1, NODERESB). A pile type outside the tables leaves the pile with its head node.
void take_copy(const RunContext& ctx, int kind, int i, PileCopy& c);

// One RESULTTABLES record of pile-head values as stored: 5 blanks, the six displacements
// and the six forces (5 blanks between the groups), each in 15 columns with 8 digits and
// followed by 2 blanks, then the stress.
void head_record(RunContext& ctx, int ch, const model::FixedArray<double, 1, 6>& disp,
                 const model::FixedArray<double, 1, 6>& force, double stress);

}  // namespace trelk::report
