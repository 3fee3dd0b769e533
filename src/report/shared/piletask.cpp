/*
 * Gathers what the pile tasks of a report read and write outside the model-specific code.
 * pile_task_settings picks the print option and node step of the series, and take_copy fills a
 * pile's working copy from the current or envelope arrays together with its node count and
 * increment length. pile_block then writes the pile's block to RESULTTABLES through head_record
 * and ENVCOLSEL, and along_pile_table writes its table to RESULTSFILE, both reading only that
 * copy. envelope_markers, table_m_headings and cap_table_rows write the parts of an envelope
 * heading that are the same for both models.
 */
#include "report/shared/piletask.hpp"

#include <algorithm>

#include "io/format.hpp"
#include "report/common/print.hpp"
#include "report/shared/alongpile.hpp"
#include "report/shared/channels.hpp"

namespace trelk::report {

PileTaskSettings pile_task_settings(const RunContext& ctx, int series) {
  PileTaskSettings s;
  s.series = series;
  // Only series 0 takes the run's own columns; every other series value, even one outside 1 and 2,
  // selects the envelope's.
  s.select = series == 0 ? 0 : 1;
  s.axvar = ctx.run.anlctl.axvarflag;
  s.comb = ctx.state.casecount.combno;
  s.model = ctx.run.anlctl.model;
  if (series == 1) {
    s.printopt = ctx.input.runcount.envcaseprint;
    s.step = ctx.input.runcount.envcasestep;
  } else if (series == 2) {
    s.printopt = ctx.input.runcount.envcombprint;
    s.step = ctx.input.runcount.envcombstep;
  } else {
    s.printopt = ctx.state.reportwords.PRINTOPT;
    s.step = ctx.state.reportwords.PRINTSTEP;
  }
  return s;
}

// A negative pile count gives 0 and one above the pile slots gives kMaxPiles, so loops over piles
// 1 to n stay inside the per-pile arrays.
int report_piles(const RunContext& ctx) { return std::clamp(ctx.run.numconst.npiles, 0, model::kMaxPiles); }

int LSCURVEFLAG(const RunContext& ctx, int n) {
  // Stops at the first pile whose curve number is zero or negative; with n of 0 the loop is empty
  // and the result is +1.
  for (int i = 1; i <= n; ++i) {
    if (ctx.run.arrays.PILELSUSER(i) <= 0) return -1;
  }
  return 1;
}

void take_copy(const RunContext& ctx, int kind, int i, PileCopy& c) {
  const auto& a = ctx.run.arrays;
  c.pile = i;
  // Any kind other than 1 or 2 takes the current values.
  if (kind == 1) {
    HEADCOPY(a.PHEADMIN2, a.PHEADMIN1, i, c.head);
    COPYNODES(a.NODERESA, i, c.T);
  } else if (kind == 2) {
    HEADCOPY(a.PHEADMAX2, a.PHEADMAX1, i, c.head);
    COPYNODES(a.NODERESB, i, c.T);
  } else {
    HEADCOPY(a.PHEADVAL2, a.PHEADVAL1, i, c.head);
    COPYNODES(a.NODERES, i, c.T);
  }
  // A pile type outside the tables leaves the pile with its head node alone.
  const int type = a.PILEPROP(i);
  c.n = 0;
  c.h = 0.0;
  if (type >= 1 && type <= model::kMaxPileTypes) {
    c.n = ctx.tables.piletypes.PTNINC(type);
    c.h = ctx.tables.piletypes.PTINCLEN(type);
  }
  // A negative increment count is treated as none.
  if (c.n < 0) c.n = 0;
  // The cap keeps L = n + 4 at most kNodeSlots - 3; for example n = 3 gives L = 7, so slots 4 to 7
  // hold nodes 0 to 3.
  if (c.n > model::kNodeSlots - 7) c.n = model::kNodeSlots - 7;
  c.L = c.n + 4;
  // Copied from the pile's own entry, so along_pile_table selects columns by this pile's curve,
  // not by the all-pile flag.
  c.lsuser = a.PILELSUSER(i);
}

void head_record(RunContext& ctx, int ch, const model::FixedArray<double, 1, 6>& disp,
                 const model::FixedArray<double, 1, 6>& force, double stress, int values) {
  // Both groups use the same count, and the stress follows once, after the forces.
  PRTBLANK(ctx, ch, 5);
  for (int k = 1; k <= values; ++k) {
    PRTREAL(ctx, ch, 15, 8, disp(k));
    PRTBLANK(ctx, ch, 2);
  }
  PRTBLANK(ctx, ch, 5);
  for (int k = 1; k <= values; ++k) {
    PRTREAL(ctx, ch, 15, 8, force(k));
    PRTBLANK(ctx, ch, 2);
  }
  PRTREAL(ctx, ch, 15, 8, stress);
  PRTEOL(ctx, ch);
}

void pile_block(RunContext& ctx, const PileTaskSettings& s, const PileCopy& c, int values, BlockForm form) {
  static const io::Format group("('* PILE GROUP *',I6)");
  static const io::Format global("(7X,'* PILE TOP DISP. AND REACT. GLOBAL')");
  static const io::Format local("(7X,'* PILE TOP DISP. AND REACT. LOCAL')");
  static const io::Format effects("(8X,'* EFFECTS FOR LATERALLY LOADED PILE *   ')");
  static const io::Format group_inc("(2X,'    * PILE GROUP *',I6)");
  static const io::Format global_inc("(2X,'    * PILE TOP DISP. AND REACT. GLOBAL')");
  static const io::Format local_inc("(2X,'    * PILE TOP DISP. AND REACT. LOCAL')");
  static const io::Format effects_inc("(2X,'    * EFFECTS FOR LATERALLY LOADED PILE *')");
  // Only the headings change with the form; the head records and the columns along the pile are
  // written the same way.
  const bool inc = form == BlockForm::Incremental;
  const int ch = kResultTables;
  io::write(ctx.run.units, ch, inc ? group_inc : group, c.pile);
  io::write(ctx.run.units, ch, inc ? global_inc : global);
  head_record(ctx, ch, c.head.gdisp, c.head.gforce, c.head.stress, values);
  io::write(ctx.run.units, ch, inc ? local_inc : local);
  // The same stress closes the record in pile axes as in global axes.
  head_record(ctx, ch, c.head.ldisp, c.head.lforce, c.head.stress, values);
  io::write(ctx.run.units, ch, inc ? effects_inc : effects);
  ENVCOLSEL(ctx, c.L, c.lsuser, s.axvar, s.comb, s.model, c.h, c.T);
}

void along_pile_table(RunContext& ctx, const PileTaskSettings& s, const PileCopy& c) {
  static const io::Format effects("(/,/,8X,'* EFFECTS FOR LATERALLY LOADED PILE *   ',/)");
  io::write(ctx.run.units, kResultsFile, effects);
  ColFlags flags;
  ENVSELECT(ctx, s.select, c.lsuser, s.axvar, s.model, flags);
  ENVHEADER(ctx, s.model, 0, flags);
  ENVDEPTHROW(ctx, flags, c.L, s.step, s.model, c.h, c.T);
}

void envelope_markers(RunContext& ctx, int series, int kind) {
  static const io::Format marker("(/,/,/,5X,A,A,/,5X,A,A)");
  static const io::Format marker14("(A,A)");
  static const io::Format envline("(6X,A)");
  static const io::Format done("('    1 CALCULATED AND PRINTED')");
  // Series 1 labels load cases; any other series labels combinations.
  const bool cases = series == 1;
  const char* const mark = cases ? "LOAD CASE ENV : " : "LOAD COMB. ENV : ";
  // Kind 1 marks the minimum; any other kind is labelled as the maximum.
  const char* const number = kind == 1 ? "1" : "2";
  const char* const label = cases ? "CASE NAME     : " : "COMB. NAME     : ";
  const char* const envelope = kind == 1 ? "MINIMUM ENVELOPE" : "MAXIMUM ENVELOPE";
  // RESULTSFILE and SUMMARYFILE get the full four-part marker; RESULTTABLES gets only the marker
  // and number, and STATUSFILE adds the envelope line and the completion line.
  for (int ch : {kResultsFile, kSummaryFile}) io::write(ctx.run.units, ch, marker, mark, number, label, envelope);
  io::write(ctx.run.units, kResultTables, marker14, mark, number);
  io::write(ctx.run.units, kStatusFile, marker14, mark, number);
  io::write(ctx.run.units, kStatusFile, envline, envelope);
  io::write(ctx.run.units, kStatusFile, done);
}

void table_m_headings(RunContext& ctx) {
  static const io::Format tablem("(/,/,/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
  static const io::Format tablem30("(/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
  io::write(ctx.run.units, kResultsFile, tablem);
  io::write(ctx.run.units, kSummaryFile, tablem);
  // The summary scratch gets one leading blank line instead of three.
  io::write(ctx.run.units, kSummaryScr, tablem30);
}

void cap_table_rows(RunContext& ctx, std::span<const double> P, std::span<const double> U) {
  static const io::Format tablel("(5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  static const io::Format load("('* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format disp("('* DISPLACEMENT OF PILE CAP AT ORIGIN *')");
  // Each value takes 18 columns followed by 5 blanks; an empty span still ends the record.
  auto row = [&](std::span<const double> v) {
    for (double x : v) {
      PRTREAL(ctx, kResultTables, 18, 8, x);
      PRTBLANK(ctx, kResultTables, 5);
    }
    PRTEOL(ctx, kResultTables);
  };
  io::write(ctx.run.units, kResultTables, tablel);
  io::write(ctx.run.units, kResultTables, load);
  row(P);
  io::write(ctx.run.units, kResultTables, disp);
  row(U);
}

}  // namespace trelk::report
