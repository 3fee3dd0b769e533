/*
 * Turns the hinge marks in a pile's node table into merged marks and counts, then prints them as
 * rows. HINGECNT2D and HINGECNT run per pile and fill arrays in ctx.run.arrays. HINGEROWS and
 * PRTYDIR read those arrays after all piles, so counting must come first. Only piles with a
 * positive count produce rows.
 */
#include "report/shared/hinges.hpp"

#include <string_view>

#include "core/converters.hpp"
#include "report/common/print.hpp"
#include "report/shared/channels.hpp"

namespace trelk::report {

namespace {

constexpr int kHingeZ = 28;  // node-result quantity of the z hinge marks
constexpr int kHingeY = 29;  // and of the y hinge marks

void count(int i, int& counter, int L, const NodeTable& X, int q, model::Array<double, 2>& dep,
           model::Array<model::I32, 1>& num) {
  // A pile out of range leaves counter and the arrays untouched.
  if (i < 1 || i > model::kMaxPiles) return;
  if (L > model::kNodeSlots) L = model::kNodeSlots;
  bool marked = false;
  // Every slot is copied first, so values left by an earlier count of the pile are overwritten.
  for (int s = 4; s <= L; ++s) {
    dep(i, s) = X(s, q);
    // A value that is not a number never compares above 0, so it is no mark.
    if (dep(i, s) > 0.0) marked = true;
  }
  if (!marked) {
    num(i) = 0;
    return;
  }
  // counter counts marked piles, not hinges.
  ++counter;
  int c = 0;
  int last = -1;  // slot of the last mark met
  for (int s = 4; s <= L; ++s) {
    if (!(dep(i, s) > 0.0)) continue;
    // For example, marks in slots 6, 7, 8 and 11 keep 6 and 11, zero 7 and 8, and give c = 2.
    // Because last starts at -1, the first mark always opens a run.
    if (s == last + 1) {
      dep(i, s) = 0.0;
    } else {
      ++c;
    }
    last = s;
  }
  num(i) = c;
}

// Number of increments and increment length of pile i's type; a type outside the tables
// leaves the head node alone.
void pile_nodes(const RunContext& ctx, int i, int& n, double& h) {
  // The pile's own type sets its node count and spacing, not the caller's L.
  const int type = ctx.run.arrays.PILEPROP(i);
  n = 0;
  h = 0.0;
  if (type >= 1 && type <= model::kMaxPileTypes) {
    n = ctx.tables.piletypes.PTNINC(type);
    h = ctx.tables.piletypes.PTINCLEN(type);
  }
  if (n < 0) n = 0;
  // The clamp keeps every read slot k + 4 within the stored node slots.
  if (n > model::kNodeSlots - 7) n = model::kNodeSlots - 7;
}

void rows(RunContext& ctx, std::string_view dir, const model::Array<double, 2>& dep,
          const model::Array<model::I32, 1>& num) {
  int np = ctx.run.numconst.npiles;
  if (np > model::kMaxPiles) np = model::kMaxPiles;
  // SUMMARYFILE always gets the rows; RESULTSFILE gets them only when the print option is above 1.
  const bool results = ctx.state.reportwords.PRINTOPT > 1;
  for (int i = 1; i <= np; ++i) {
    if (num(i) <= 0) continue;
    int n = 0;
    double h = 0.0;
    pile_nodes(ctx, i, n, h);
    for (int k = 0; k <= n; ++k) {
      // After counting, only the uppermost node of each run keeps a positive mark.
      if (!(dep(i, k + 4) > 0.0)) continue;
      const double depth = run::CNVDIV12(ctx, k * h);
      for (int ch : {kSummaryFile, kResultsFile}) {
        if (ch == kResultsFile && !results) continue;
        PRTBLANK(ctx, ch, 5);
        PRTINT(ctx, ch, 6, i);
        PRTBLANK(ctx, ch, 5);
        // Five blanks fill the place of an empty direction, keeping the depth column where a
        // five-letter direction would put it.
        if (dir.empty()) {
          PRTBLANK(ctx, ch, 5);
        } else {
          ctx.run.units.append(ch, dir);
        }
        PRTBLANK(ctx, ch, 5);
        PRTREAL(ctx, ch, 13, 4, depth);
        PRTEOL(ctx, ch);
      }
    }
  }
}

}  // namespace

void HINGECNT2D(RunContext& ctx, int i, int& counter, int L, const NodeTable& X) {
  count(i, counter, L, X, kHingeZ, ctx.run.arrays.HINGEDEP2D, ctx.run.arrays.HINGENUM2D);
}

void HINGECNT(RunContext& ctx, int i, int& counter, int L, const NodeTable& X) {
  count(i, counter, L, X, kHingeY, ctx.run.arrays.HINGEDEP, ctx.run.arrays.HINGENUM);
}

void HINGEROWS(RunContext& ctx, int /*L*/, int /*reserved*/, double /*h*/) {
  // The planar model word 2 gives an empty direction column.
  rows(ctx, ctx.run.anlctl.model == 2 ? std::string_view() : std::string_view("Z-DIR"), ctx.run.arrays.HINGEDEP2D,
       ctx.run.arrays.HINGENUM2D);
}

void PRTYDIR(RunContext& ctx) { rows(ctx, "Y-DIR", ctx.run.arrays.HINGEDEP, ctx.run.arrays.HINGENUM); }

}  // namespace trelk::report
