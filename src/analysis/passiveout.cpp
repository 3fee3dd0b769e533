/*
 * Writes the passive-resistance block of the cap results, and only when the cap analysis adds a
 * cap term. The report files receive converted values when printopt allows it, and the result
 * tables always receive the raw values.
 */
#include "analysis/passiveout.hpp"

#include <cmath>

#include "io/format.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"
#include "run/context.hpp"
#include "run/converters.hpp"

namespace trelk::analysis {

namespace {

constexpr int kResults = model::fch::RESULTSFILE;
constexpr int kSummary = model::fch::SUMMARYFILE;
constexpr int kTables = model::fch::RESULTTABLES;

}  // namespace

bool cap_term_on(const RunContext& ctx) {
  const int mode = ctx.cappassin.springs;
  // Both conditions are needed; for example, springs = 2 gives false, and PASSIVEOUT then writes
  // nothing.
  return ctx.anlctl.embedded_cap_ctl() > 0 && (mode == 0 || mode == 1);
}

void PASSIVEOUT(RunContext& ctx, CapVecIn Fc, double position, int printopt) {
  static const io::Format title("(/,/,5X,'* PASSIVE RESISTANCE IN PILE CAP *')");
  static const io::Format units(
      "(/,5X,8X,'HOR. LOAD Y,',A3,4X,'HOR. LOAD Z,',A3,6X,'POSITION,',A3,6X,'EQ. DIAM,',A3)");
  static const io::Format ttitle("('* PASSIVE RESISTANCE IN PILE CAP *')");
  if (!cap_term_on(ctx)) return;

  // Only the magnitudes of the y and z components are reported, so their sign is not shown.
  const double fy = std::fabs(Fc[1]), fz = std::fabs(Fc[2]);
  // A negative printopt leaves out the results and summary files but not the tables.
  if (printopt >= 0) {
    const auto& un = ctx.unitnames;
    for (int ch : {kResults, kSummary}) {
      io::write(ctx.units, ch, title);
      io::write(ctx.units, ch, units, un.UFORCEK3, un.UFORCEK3, un.ULARGE3, un.ULARGE3);
      report::PRTBLANK(ctx, ch, 5);
      report::PRTREAL(ctx, ch, 19, 5, run::KIPFROMLB(ctx, fy));
      report::PRTREAL(ctx, ch, 19, 5, run::KIPFROMLB(ctx, fz));
      report::PRTREAL(ctx, ch, 19, 5, run::CNVDIV12(ctx, position));
      report::PRTREAL(ctx, ch, 19, 5, run::CNVDIV12(ctx, ctx.caprec.capeqdiam));
      report::PRTEOL(ctx, ch);
    }
  }
  // The tables take fy, fz and the position without unit conversion.
  io::write(ctx.units, kTables, ttitle);
  report::PRTREAL(ctx, kTables, 18, 8, fy);
  report::PRTBLANK(ctx, kTables, 5);
  report::PRTREAL(ctx, kTables, 18, 8, fz);
  report::PRTBLANK(ctx, kTables, 5);
  report::PRTREAL(ctx, kTables, 18, 8, position);
  report::PRTEOL(ctx, kTables);
}

}  // namespace trelk::analysis
