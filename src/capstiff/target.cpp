/*
 * Writes the report line of a target-deflection case, and hands the load-factor search to
 * analysis::target_factor on TARGETHIST. TARGETOUT reads the basis switch and the controlled
 * degree of freedom from the point row through point_param, so a row too short to hold them reads
 * them as zeros.
 */
#include "capstiff/target.hpp"

#include "analysis/targetfactor.hpp"
#include "core/context.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

double point_param(const PointRow& row, int i) {
  if (i < PointRow::lower() || i > PointRow::upper()) return 0.0;
  return row(i);
}

bool TARGETINTP(RunContext& ctx) { return analysis::target_factor(ctx.state.targethist); }

void TARGETOUT(RunContext& ctx, int ch, int np, int model, double achieved, double target, const PointRow& row) {
  // A row that does not hold position np+1 gives 0 here, so it writes nothing.
  if (point_param(row, np + 1) == 0.0) return;
  const bool planar = model == 2;
  // The degree of freedom is stored as a double and truncated here. A value outside 1 to 6 prints
  // no name and no target, only the computed value.
  const int d = static_cast<int>(point_param(row, np + 2));
  io::Units& u = ctx.run.units;
  const std::string& L = ctx.tables.unitnames.ULEN2;

  static const io::Format dx("(5X,'  DISPLACEMENT X,',\\)");
  static const io::Format dy("(5X,'  DISPLACEMENT Y,',\\)");
  static const io::Format dz("(5X,'  DISPLACEMENT Z,',\\)");
  static const io::Format rx("(5X,'      ROTATION X,',\\)");
  static const io::Format ry("(5X,'      ROTATION Y,',\\)");
  static const io::Format rz("(5X,'      ROTATION Z,',\\)");
  static const io::Format tgt("('  TARGET =',\\)");
  static const io::Format unit("(' ',A2,\\)");
  static const io::Format computed("(' , COMPUTED =',\\)");

  // A displacement carries the length unit: degrees of freedom 1 and 2, and 3 in the
  // spatial model (the third planar one is the rotation).
  const bool length = d >= 1 && (d < 3 || (d == 3 && !planar));
  if (d >= 1 && d <= 6) {
    // In the planar model slot 3 is the rotation about Z, so a planar d = 3 prints ROTATION Z with
    // no unit.
    const io::Format* name[6] = {&dx, &dy, planar ? &rz : &dz, &rx, &ry, &rz};
    io::write(u, ch, *name[d - 1]);
    io::write(u, ch, tgt);
    report::PRTREAL(ctx, ch, 13, 5, target);
    if (length) io::write(u, ch, unit, L);
  }
  io::write(u, ch, computed);
  report::PRTREAL(ctx, ch, 13, 5, achieved);
  if (d < 3 || (d == 3 && !planar)) io::write(u, ch, unit, L);
  // The formats end with the backslash descriptor and leave the line open; this call ends it.
  report::PRTEOL(ctx, ch);
}

}  // namespace trelk::capstiff
