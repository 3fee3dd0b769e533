#include "slab/slabstage.hpp"

#include <string>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "slab/grouppiles.hpp"
#include "slab/slabfem.hpp"
#include "slab/slabmodel.hpp"
#include "slab/stagefiles.hpp"

namespace trelk::slab {

namespace {

void runtime_lines(RunContext& ctx, const std::string& head, const std::string& text) {
  io::Units& u = ctx.run.units;
  u.write_line(model::fch::RUNTIMEFILE, "");
  u.write_line(model::fch::RUNTIMEFILE, "     " + head);
  u.write_line(model::fch::RUNTIMEFILE, "     " + text);
  u.flush(model::fch::RUNTIMEFILE);
}

void file_failure(RunContext& ctx, const std::string& why, int& status) {
  runtime_lines(ctx, "**** FILE ERROR ****", why);
  status = kStatusFileError;
}

}  // namespace

void SLABSTAGE(RunContext& ctx, std::span<const double, 6> load, int& status) {
  static const io::Format fbanner("(/,/,/,17X,'*****',5X,'COMPUTATION RESULTS',5X,'*****',/)");
  static const io::Format ftable("(/,/,/,5X,'* TABLE I *   COMPUTATION ON INDIVIDUAL PILE')");
  std::string why;

  if (ctx.input.capmode.slabopt == kSlabWriteOnly) {
    if (!WRITESLAB(ctx, load, why)) file_failure(ctx, why, status);
    return;
  }

  io::Units& u = ctx.run.units;
  io::write_list(u, model::fch::PLOTFILE, ctx.run.ompctl.ANLKIND);
  io::write_list(u, model::fch::PLOTFILE, ctx.run.numconst.npiles, 1, ctx.run.numconst.unitsys);
  for (int ch : {model::fch::RESULTSFILE, model::fch::SUMMARYFILE}) {
    io::write(u, ch, fbanner);
    io::write(u, ch, ftable);
  }

  StageNames names;
  if (!SLABNAMES(ctx, names, why)) {
    file_failure(ctx, why, status);
    return;
  }

  GroupPileResponse piles(ctx);
  SlabFemSetup setup;
  setup.dir = ctx.run.workdir;
  setup.piles = &piles.response();
  SlabFemResult res;
  if (SLABFEM(ctx, setup, &res)) return;

  if (res.status == kStatusFileError) {
    file_failure(ctx, res.message, status);
    return;
  }
  // A reason that no file of the solution holds (its files could not be opened or
  // written) goes into the runtime file; the others stand in the listing.
  if (!res.message.empty()) runtime_lines(ctx, "**** CAP SLAB ****", res.message);
  runtime_lines(ctx, "**** CAP SLAB ****",
                "THE FINITE-ELEMENT SOLUTION FAILED, SEE " + stage_path(ctx.run.workdir, names[kListing]));
  status = res.status != 0 ? res.status : kStatusSlabFailed;
}

}  // namespace trelk::slab
