#include "capstiff/pushout.hpp"

#include <string>

#include "analysis/targetcheck.hpp"
#include "capstiff/channels.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

namespace {

int dofs_of(int model) { return model == 2 ? 3 : 6; }

// 7 blanks, then each value in 18 columns with 8 digits followed by 5 blanks (RESULTTABLES).
void table_values(RunContext& ctx, int n, analysis::CapVecIn v) {
  report::PRTBLANK(ctx, kResultTables, 7);
  for (int i = 0; i < n; ++i) {
    report::PRTREAL(ctx, kResultTables, 18, 8, v[static_cast<std::size_t>(i)]);
    report::PRTBLANK(ctx, kResultTables, 5);
  }
  report::PRTEOL(ctx, kResultTables);
}

// Each value in 15 columns with 5 digits, forces and moments in the reported unit.
void report_values(RunContext& ctx, int ch, int n, analysis::CapVecIn v, bool forces) {
  for (int i = 0; i < n; ++i) {
    const double x = v[static_cast<std::size_t>(i)];
    report::PRTREAL(ctx, ch, 15, 5, forces ? run::KIPFROMLB(ctx, x) : x);
  }
  report::PRTEOL(ctx, ch);
}

// Steps 5 and 6 of an incremental record on one report channel: load and displacement
// with their unit headings.
void push_report(RunContext& ctx, int ch, int model, analysis::CapVecIn load, analysis::CapVecIn disp) {
  io::Units& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const std::string& F = un.UFORCEK3;
  const std::string& L = un.ULEN2;
  const std::string& R = un.URAD;
  const std::string& D = un.UDASH;
  const int n = dofs_of(model);

  static const io::Format load_title("(/,6X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format load2d("(2X,'     ',5X,'   FX,',A3,6X,'   FY,',A3,2X,'   MZ,',A3,A1,A2,5X)");
  static const io::Format load3d(
      "(2X,'     ',5X,'   FX,',A3,6X,'   FY,',A3,6X,'   FZ,',A3,4X,'   MX,',A3,A1,A2,3X,'   MY,',A3,A1,A2,3X,"
      "'   MZ,',A3,A1,A2,5X)");
  static const io::Format disp_title("(/,6X,'* DISPLACEMENT OF PILE CAP AT ORIGIN *')");
  static const io::Format disp2d("(2X,'     ',5X,'   UX,',A2,7X,'   UY,',A2,7X,'   RZ,',A3,6X)");
  static const io::Format disp3d(
      "(2X,'     ',5X,'   UX,',A2,7X,'   UY,',A2,7X,'   UZ,',A2,7X,'   RX,',A3,6X,'   RY,',A3,6X,'   RZ,',A3,"
      "6X)");

  io::write(u, ch, load_title);
  if (model == 2) {
    io::write(u, ch, load2d, F, F, F, D, L);
  } else {
    io::write(u, ch, load3d, F, F, F, F, D, L, F, D, L, F, D, L);
  }
  report::PRTBLANK(ctx, ch, 7);
  report_values(ctx, ch, n, load, true);

  io::write(u, ch, disp_title);
  if (model == 2) {
    io::write(u, ch, disp2d, L, L, R);
  } else {
    io::write(u, ch, disp3d, L, L, L, R, R, R);
  }
  report::PRTBLANK(ctx, ch, 7);
  report_values(ctx, ch, n, disp, false);
}

// Step 5 of a point record on one report channel: the LOAD and DISP lines.
void step_report(RunContext& ctx, int ch, int n, analysis::CapVecIn load, analysis::CapVecIn disp) {
  static const io::Format load_head("(2X,' LOAD',\\)");
  static const io::Format disp_head("(2X,' DISP',\\)");
  io::write(ctx.run.units, ch, load_head);
  report_values(ctx, ch, n, load, true);
  io::write(ctx.run.units, ch, disp_head);
  report_values(ctx, ch, n, disp, false);
}

const io::Format& step_line() {
  static const io::Format f("(/,4X,'   N:',I5,'  FACTOR :',F10.4)");
  return f;
}

const io::Format& table_step_line() {
  static const io::Format f("(4X,'    1','   N:',I5,'  FACTOR :',F10.4)");
  return f;
}

}  // namespace

void PUSHBANNER(RunContext& ctx) {
  io::Units& u = ctx.run.units;
  static const io::Format report("(/,/,5X,'* INCREMENTAL/PUSHOVER ANALYSIS *')");
  static const io::Format table("(5X,'* INCREMENTAL/PUSHOVER ANALYSIS *')");
  static const io::Format runtime("(/,5X,'* INCREMENTAL/PUSHOVER ANALYSIS *')");
  io::write(u, kResultsFile, report);
  io::write(u, kSummaryFile, report);
  io::write(u, kResultTables, table);
  io::write(u, kRuntimeFile, runtime);
  u.flush(kRuntimeFile);
}

void PUSHOVEROUT(RunContext& ctx, int model, int step, double factor, analysis::CapVecIn load,
                 analysis::CapVecIn disp, double reached, std::span<const std::string> under_heading,
                 std::span<const std::string> results_words, std::span<const std::string> summary_words) {
  // A point that stopped at part of its load says so under its step line: the values of
  // its record belong to the level reached, the loads kept at their full value included.
  static const io::Format partial(
      "(5X,'** PARTIAL POINT **  SOLUTION AT ',F8.2,' % OF THE LOAD OF THE POINT',/,5X,21X,'ITS LOADS, THE KEPT "
      "ONES INCLUDED, AND DISPLACEMENTS ARE THOSE OF THE LEVEL REACHED')");
  io::Units& u = ctx.run.units;
  const int n = dofs_of(model);
  const bool part = reached < 1.0;
  io::write(u, kSummaryFile, step_line(), step, factor);
  if (part) io::write(u, kSummaryFile, partial, 100.0 * reached);
  for (const std::string& line : summary_words) u.write_line(kSummaryFile, line);
  for (const std::string& line : under_heading) u.write_line(kSummaryFile, line);
  io::write(u, kResultsFile, step_line(), step, factor);
  if (part) io::write(u, kResultsFile, partial, 100.0 * reached);
  for (const std::string& line : results_words) u.write_line(kResultsFile, line);
  for (const std::string& line : under_heading) u.write_line(kResultsFile, line);
  io::write(u, kResultTables, table_step_line(), step, factor);

  static const io::Format cap("(6X,'* COMPUTATION ON PILE CAP *')");
  static const io::Format load_title("(6X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format disp_title("(6X,'* DISPLACEMENT OF PILE CAP AT ORIGIN *')");
  io::write(u, kResultTables, cap);
  io::write(u, kResultTables, load_title);
  table_values(ctx, n, load);
  io::write(u, kResultTables, disp_title);
  table_values(ctx, n, disp);

  push_report(ctx, kResultsFile, model, load, disp);
  push_report(ctx, kSummaryFile, model, load, disp);
}

void CAPSTEPOUT(RunContext& ctx, int np, int model, int point, double level, double achieved, double target,
                const PointRow& row, analysis::CapVecIn load, analysis::CapVecIn disp) {
  io::Units& u = ctx.run.units;
  const int n = dofs_of(model);
  io::write(u, kSummaryFile, step_line(), point, level);
  io::write(u, kResultTables, table_step_line(), point, level);
  // A point accepted outside its tolerance, whose load does not move its degree of
  // freedom or whose runs found no factor that could reach its target, has the warning under its
  // target line, and a point whose accepted run reversed the load (a negative factor) says
  // so there too.
  const int missed = ctx.state.targethist.THMISSED;
  const double basis = point_param(row, np + 1);
  const bool steered = basis >= 1.0 && basis < 2.0;  // the basis 1 as the load-case run reads it
  for (int ch : {kResultsFile, kSummaryFile}) {
    TARGETOUT(ctx, ch, np, model, achieved, target, row);
    if (missed == 1 || missed == 3) analysis::target_not_reached(ctx, ch);
    if (missed == 2) analysis::target_not_moved(ctx, ch);
    if (missed == 3) analysis::target_not_found(ctx, ch);
    if (missed == 3) analysis::target_carried(ctx, ch);
    if (missed == 1 || missed == 3) analysis::target_reported(ctx, ch);
    if (steered) analysis::load_reversed(ctx, ch);
  }

  static const io::Format load_title("(7X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
  static const io::Format disp_title("(7X,'* DISPLACEMENT OF PILE CAP AT ORIGIN *')");
  io::write(u, kResultTables, load_title);
  table_values(ctx, n, load);
  io::write(u, kResultTables, disp_title);
  table_values(ctx, n, disp);

  step_report(ctx, kResultsFile, n, load, disp);
  step_report(ctx, kSummaryFile, n, load, disp);
}

}  // namespace trelk::capstiff
