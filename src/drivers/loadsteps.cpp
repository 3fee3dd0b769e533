#include "drivers/loadsteps.hpp"

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/channels.hpp"

namespace trelk::analysis {

namespace {

namespace fch = model::fch;

// The level that ends the step loop after a failure on the smallest step.
const double kPastFullLoad = sp(1.1);

// SOLVSTAT after a singular cap tangent: its warning was written when it occurred.
constexpr int kSolvSingular = 2;

// The warning that ends the analysis on the smallest step, chosen by SOLVSTAT: to the
// results report for an ordinary analysis (no stiffness estimation, no level list), always
// to the runtime file.
void smallest_step_warning(RunContext& ctx) {
  static const io::Format no_closure("(/,/,5X,'** WARNING **  ','NO CLOSURE ON LATERAL PILE ANALYSIS    ',/)");
  static const io::Format short_curves(
      "(/,/,5X,'** WARNING **  ','P-Y CURVES DO NOT EXTEND LENGTH OF PILE(S)',/)");
  static const io::Format no_convergence(
      "(/,/,5X,'** WARNING **  ','PILE CAP DISPL DOES NOT CONVERGE AFTER,',I5,2X,'ITERATIONS',/)");
  const int sv = ctx.state.pilestatus.solvstat;
  if (sv == kSolvSingular) return;
  const bool results = ctx.state.pilecase.anlkind <= 0 && ctx.state.pilecase.levelpts <= 0;
  for (int ch : {fch::RESULTSFILE, fch::RUNTIMEFILE}) {
    if (ch == fch::RESULTSFILE && !results) continue;
    if (sv == 1) {
      io::write(ctx.run.units, ch, no_closure);
    } else if (sv == kSolveStatusShortUserCurves) {
      io::write(ctx.run.units, ch, short_curves);
    } else {
      io::write(ctx.run.units, ch, no_convergence, ctx.state.capctl.CAPITMAX);
    }
  }
  ctx.run.units.flush(fch::RESULTSFILE);
  ctx.run.units.flush(fch::RUNTIMEFILE);
}

}  // namespace

bool run_load_steps(RunContext& ctx, LoadSteps& ls, StepModel& model) {
  const double tol14 = ctx.run.numconst.tol14;
  ls = LoadSteps{};
  ls.DT = ctx.state.capctl.STEPFIRST;
  ls.TCUR = ls.DT;
  while (ls.TCUR <= 1.0) {
    ++ls.step;
    const StepEnd end = model.run_step(ls);
    if (end == StepEnd::Abort) return false;
    if (end == StepEnd::Converged) {
      model.keep_converged();
      ls.START = ls.TCUR;
      ls.TCUR = ls.TCUR + ls.DT;
      // The last step ends exactly on the full load.
      ls.clipped = ls.TCUR > 1.0 && ls.START - 1.0 < -tol14;
      if (ls.clipped) ls.TCUR = 1.0;
      ls.SSTOP = kStepsConverged;
    } else {
      // Halved and retried from the last converged level. The step that was cut to end
      // on the full load is halved as it was run (START to 1.0), so that the retried level
      // lies above the converged one.
      ls.DT = ls.clipped ? (ls.TCUR - ls.START) * 0.5 : ls.DT * 0.5;
      model.back_to_converged();
      if (ls.DT >= ctx.state.capctl.STEPMIN) {
        --ls.step;
        ls.TCUR = ls.clipped ? ls.START + ls.DT : ls.TCUR - ls.DT;
        ls.clipped = false;
      } else {
        smallest_step_warning(ctx);
        ls.TCUR = kPastFullLoad;
        ls.SSTOP = kStepsSmallest;
      }
    }
    if (!model.step_done(ls)) return false;
  }
  return true;
}

void singular_tangent_warning(RunContext& ctx) {
  static const io::Format to_results("(5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO',/)");
  static const io::Format to_runtime("(/,/,5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO',/)");
  io::write(ctx.run.units, fch::RESULTSFILE, to_results);
  io::write(ctx.run.units, fch::RUNTIMEFILE, to_runtime);
  ctx.run.units.flush(fch::RESULTSFILE);
  ctx.run.units.flush(fch::RUNTIMEFILE);
}

}  // namespace trelk::analysis
