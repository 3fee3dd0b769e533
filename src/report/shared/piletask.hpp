// What the report writers of both models (the result reports ENVEWR and ENVEWR2D, the
// incremental reports ENVEWRP and ENVEWR2DP) share: the settings their pile tasks read,
// the pile's working copy, its block in RESULTTABLES (task A), the table of effects along
// the pile (part of task B of the result reports), and the pieces of the envelope
// heading that do not depend on the model.
#pragma once

#include <span>

#include "core/context.hpp"
#include "model/array.hpp"
#include "report/shared/pilerows.hpp"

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

// What the pile tasks read of the report as a whole.
struct PileTaskSettings {
  int series = 0;    // 0 the run just analysed, 1 the load-case envelopes, 2 the combination envelopes
  int select = 0;    // ENVSELECT's flag: 0 the run's own columns (series 0), 1 the envelope's
  int printopt = 0;  // print option of the series
  int step = 0;      // node step of the table along the pile
  int axvar = 0;     // axial-variation switch
  int comb = 0;      // number of the current combination
  int model = 3;     // model word
};

// The settings of a report of the given series: the print option and node step of the
// run (the report words the cap analysis copies in), of the load-case envelopes or of the
// combination envelopes.
PileTaskSettings pile_task_settings(const RunContext& ctx, int series);

// The pile count of a report, limited to the pile slots.
int report_piles(const RunContext& ctx);

// +1 when every one of piles 1 to n has a user load-settlement curve (or there is none),
// -1 when one has not.
int LSCURVEFLAG(const RunContext& ctx, int n);

// c := pile i's copy: kind 0 the current values (PHEADVAL2, PHEADVAL1, NODERES), 1 the
// minimum envelope (PHEADMIN2, PHEADMIN1, NODERESA), 2 the maximum one (PHEADMAX2,
// PHEADMAX1, NODERESB). A pile type outside the tables leaves the pile with its head node.
void take_copy(const RunContext& ctx, int kind, int i, PileCopy& c);

// One RESULTTABLES record of pile-head values as stored: 5 blanks, the first `values`
// displacements (6 spatial, 3 planar) and as many forces (5 blanks between the groups),
// each in 15 columns with 8 digits and followed by 2 blanks, then the stress.
void head_record(RunContext& ctx, int ch, const model::FixedArray<double, 1, 6>& disp,
                 const model::FixedArray<double, 1, 6>& force, double stress, int values = 6);

// Task A of every report writer: the pile's block in RESULTTABLES, values as stored: the
// pile number, the head records in global and in pile axes (`values` of each group), the
// columns along the pile (ENVCOLSEL). The incremental reports put their headings after
// 2 and 4 blanks.
enum class BlockForm { Result, Incremental };
void pile_block(RunContext& ctx, const PileTaskSettings& s, const PileCopy& c, int values, BlockForm form);

// The table of effects along the pile in RESULTSFILE, part of task B of the result
// reports: its title, the columns of the series (ENVSELECT, ENVHEADER) and the rows of
// every step-th node (ENVDEPTHROW).
void along_pile_table(RunContext& ctx, const PileTaskSettings& s, const PileCopy& c);

// The envelope markers of an envelope report (series 1 or 2, kind 1 minimum or 2
// maximum) in RESULTSFILE, SUMMARYFILE, RESULTTABLES and STATUSFILE, the last with its
// envelope line and "CALCULATED AND PRINTED".
void envelope_markers(RunContext& ctx, int series, int kind);

// The TABLE M headings of RESULTSFILE, SUMMARYFILE and SUMMARYSCR.
void table_m_headings(RunContext& ctx);

// The cap values of a run or an envelope in RESULTTABLES, as stored: TABLE L, the loads
// and the displacements at the origin (6 spatial, 3 planar), each in 18 columns with 8
// digits and 5 blanks.
void cap_table_rows(RunContext& ctx, std::span<const double> P, std::span<const double> U);

}  // namespace trelk::report
