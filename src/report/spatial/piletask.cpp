/*
 * Fills a pile's working copy from one of three result sets chosen by kind, and writes one
 * fixed-width record of pile-head values.
 */
#include "report/spatial/piletask.hpp"

#include "report/common/print.hpp"

namespace trelk::report {

void take_copy(const RunContext& ctx, int kind, int i, PileCopy& c) {
  const auto& a = ctx.arrays;
  c.pile = i;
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
    c.n = ctx.piletypes.PTNINC(type);
    c.h = ctx.piletypes.PTINCLEN(type);
  }
  // The increment count is clamped to 0..kNodeSlots-7, so the last slot L = n + 4 lies between 4
  // and kNodeSlots-3. For example, 10 increments give L = 14.
  if (c.n < 0) c.n = 0;
  if (c.n > model::kNodeSlots - 7) c.n = model::kNodeSlots - 7;
  c.L = c.n + 4;
  c.lsuser = a.PILELSUSER(i);
}

void head_record(RunContext& ctx, int ch, const model::FixedArray<double, 1, 6>& disp,
                 const model::FixedArray<double, 1, 6>& force, double stress) {
  // Each value takes 15 columns plus 2 blanks, so a record is 5 + 6·17 + 5 + 6·17 + 15 = 229
  // columns wide.
  PRTBLANK(ctx, ch, 5);
  for (int k = 1; k <= 6; ++k) {
    PRTREAL(ctx, ch, 15, 8, disp(k));
    PRTBLANK(ctx, ch, 2);
  }
  PRTBLANK(ctx, ch, 5);
  for (int k = 1; k <= 6; ++k) {
    PRTREAL(ctx, ch, 15, 8, force(k));
    PRTBLANK(ctx, ch, 2);
  }
  PRTREAL(ctx, ch, 15, 8, stress);
  PRTEOL(ctx, ch);
}

}  // namespace trelk::report
