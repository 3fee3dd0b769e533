/*
 * Fills a pile's working copy from the shared per-pile arrays, picking the current, minimum or
 * maximum pair by minmax, and splits each head row into displacements and forces.
 */
#include "report/planar/pilecopy2d.hpp"

namespace trelk::report {

void HEADCOPY2D(const model::Array<double, 2>& global, const model::Array<double, 2>& local, int p,
                HeadRowValues& v) {
  // All six slots are cleared first so slots 4 to 6 stay 0.
  for (int i = 1; i <= 6; ++i) {
    v.gdisp(i) = v.gforce(i) = v.ldisp(i) = v.lforce(i) = 0.0;
  }
  for (int i = 1; i <= 3; ++i) {
    v.gdisp(i) = global(p, i);
    v.gforce(i) = global(p, 3 + i);
    v.ldisp(i) = local(p, i);
    v.lforce(i) = local(p, 3 + i);
  }
  v.stress = global(p, 7);
}

void take_copy2d(const RunContext& ctx, int minmax, int i, PileCopy& c) {
  const auto& a = ctx.run.arrays;
  take_copy(ctx, minmax, i, c);  // node table, pile type, user curve
  // Any minmax other than 1 or 2 takes the current values.
  if (minmax == 1) {
    HEADCOPY2D(a.PHEADMIN2, a.PHEADMIN1, i, c.head);
  } else if (minmax == 2) {
    HEADCOPY2D(a.PHEADMAX2, a.PHEADMAX1, i, c.head);
  } else {
    HEADCOPY2D(a.PHEADVAL2, a.PHEADVAL1, i, c.head);
  }
}

}  // namespace trelk::report
