#include "analysis/targetcheck.hpp"

#include <cmath>
#include <cstddef>

#include "core/context.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"

namespace trelk::analysis {

bool target_accepted(RunContext& ctx, std::span<const double> u) {
  static const io::Format last_run(
      "(/,5X,'STIFFNESS ESTIMATION, ',' MAX. ITER. REACHED, ',' COMPUTED DEF.: ',F11.4,' TARGET DEF.: ',F11.4,"
      "' ERROR(%): ',F11.4)");
  static const io::Format more_runs(
      "(/,5X,'STIFFNESS ESTIMATION, ',' COMPUTED DEF.: ',F11.4,' TARGET DEF.: ',F11.4,' ERROR(%): ',F11.4)");
  static const io::Format line10("('    10 ANALYSIS COMPLETED')");

  auto& th = ctx.state.targethist;
  const int dof = th.THDOF;
  const bool dof_ok = dof >= 1 && static_cast<std::size_t>(dof) <= u.size();
  const double reached = dof_ok ? u[static_cast<std::size_t>(dof - 1)] : 0.0;
  const double T = th.THTARGET;
  if (dof_ok) th.THACHIEVED = reached;

  if (th.THSTATE == 1 || th.THSTATE == 2) {
    // The relative error against the size of the target, so that a negative target is
    // checked like a positive one.
    const double e = (dof_ok && std::fabs(T) > 0.0) ? std::fabs(reached - T) / std::fabs(T) : 0.0;
    io::write(ctx.run.units, model::fch::RUNTIMEFILE, th.THSTATE == 1 ? last_run : more_runs, reached, T, 100.0 * e);
    ctx.run.units.flush(model::fch::RUNTIMEFILE);
    if (th.THSTATE == 2) {
      if (e > th.THTOLPCT / 100.0) {
        io::write(ctx.run.units, model::fch::STATUSFILE, line10);
        return false;
      }
      th.THSTATE = 0;
    }
  } else if (th.THSTATE == 3) {
    th.THSTATE = 0;
  }
  return true;
}

void write_eq_matrix(RunContext& ctx, std::span<const double> K, int ndof) {
  static const io::Format title("(5X,'* EQV. STIFFNESS MATRIX AT ORIGIN *')");
  constexpr int kEq = model::fch::EQSTIFFFILE;
  const auto n = static_cast<std::size_t>(ndof);
  io::write(ctx.run.units, kEq, title);
  for (std::size_t r = 0; r < n; ++r) {
    report::PRTBLANK(ctx, kEq, 5);
    for (std::size_t c = 0; c < n; ++c) report::PRTREAL(ctx, kEq, 19, 5, K[c * n + r]);
    ctx.run.units.end_line(kEq);
  }
}

}  // namespace trelk::analysis
