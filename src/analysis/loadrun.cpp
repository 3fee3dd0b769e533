#include "analysis/loadrun.hpp"

#include <algorithm>

#include "io/format.hpp"
#include "loadtransfer/curvefile.hpp"
#include "model/modelarrays.hpp"
#include "run/context.hpp"
#include "model/channels.hpp"
#include "soil/pyplot.hpp"
#include "soil/pyprint.hpp"

namespace trelk::analysis {

namespace {

// The end of the run: the printed p-y curves and the curve file. No status test between
// the writers: a status that one of them sets reaches the end message of the run.
void curves_at_end(RunContext& ctx, int request, int& status) {
  auto& a = ctx.anlctl;
  a.pyprint = request;
  if (request != 0) {
    ctx.curvefile.flag = 0;
    static const io::Format heading("(/,/,/,/,/,5X,'* TABLE N *   PRINTED P-Y CURVES')");
    io::write(ctx.units, model::fch::ECHOFILE, heading);
    soil::PYPRINT(ctx, status);
  }

  if (ctx.curvefile.sw != 1) return;
  const int n = ctx.numconst.npiles;
  soil::CURVEREC(ctx, soil::curve_fmt_header(), {n, a.model, ctx.numconst.unitsys});
  ctx.curvefile.flag = 1;
  if (n >= 1) a.pyprint = 1;
  const int npiles = std::clamp(n, 0, model::kMaxPiles);
  for (int i = 1; i <= npiles; ++i) {
    soil::PLOTGEOM(ctx, i, status);
    soil::PYPLOT(ctx, i, status);
    loadtransfer::AXIALLC(ctx, i, status);
    if (a.model == 3) loadtransfer::TORSIONLC(ctx, i, status);
  }
  if (a.pyprint == 1) a.pyprint = 0;
}

}  // namespace

// The case loop is not built yet; the run goes on to its end: the p-y report and the
// curve file.
void LOADRUN(RunContext& ctx, int& request, int& status) {
  if (status != 0) return;
  curves_at_end(ctx, request, status);
}

}  // namespace trelk::analysis
