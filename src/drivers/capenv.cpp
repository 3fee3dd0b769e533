/*
 * Keeps the cap envelope in ctx.state.capenv up to date after each analysis run. At the first run
 * of a series (envcount 1), every extreme is first set to that run's values; ENVMAX and ENVMIN
 * then widen each slot in turn. The planar form follows the same order on three slots.
 */
#include "drivers/capenv.hpp"

#include "core/context.hpp"
#include "report/common/envelope.hpp"

namespace trelk::analysis {

void CAPENVUPD(RunContext& ctx, const double (&P)[6], const double (&U)[6]) {
  model::Capenv& c = ctx.state.capenv;
  if (ctx.state.casecount.envcount == 1) {
    for (int i = 1; i <= 6; ++i) {
      c.CAPPMAX(i) = P[i - 1];
      c.CAPUMAX(i) = U[i - 1];
      c.CAPPMIN(i) = P[i - 1];
      c.CAPUMIN(i) = U[i - 1];
    }
  }
  for (int i = 1; i <= 6; ++i) {
    report::ENVMAX(c.CAPPMAX(i), P[i - 1]);
    report::ENVMAX(c.CAPUMAX(i), U[i - 1]);
    report::ENVMIN(c.CAPPMIN(i), P[i - 1]);
    report::ENVMIN(c.CAPUMIN(i), U[i - 1]);
  }
}

void CAPENVUPD2D(RunContext& ctx, const double (&L)[3], const double (&D)[3]) {
  model::Capenv& c = ctx.state.capenv;
  if (ctx.state.casecount.envcount == 1) {
    for (int i = 1; i <= 3; ++i) {
      // Maximum and minimum start equal to the run's value, so the widening loop below leaves them
      // unchanged for this first run.
      c.CAPPMAX(i) = c.CAPPMIN(i) = L[i - 1];
      c.CAPUMAX(i) = c.CAPUMIN(i) = D[i - 1];
    }
  }
  for (int i = 1; i <= 3; ++i) {
    report::ENVMAX(c.CAPPMAX(i), L[i - 1]);
    report::ENVMAX(c.CAPUMAX(i), D[i - 1]);
    report::ENVMIN(c.CAPPMIN(i), L[i - 1]);
    report::ENVMIN(c.CAPUMIN(i), D[i - 1]);
  }
}

}  // namespace trelk::analysis
