/*
 * Progress records go out one at a time, each opening PROGRESSFILE through the run's opener,
 * writing, then closing it.
 */
#include "drivers/hostfiles.hpp"

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "model/channels.hpp"

namespace trelk::analysis {

bool progress_open(RunContext& ctx) {
  return run::open_progress(ctx);
}

void progress_close(RunContext& ctx) { ctx.run.units.close(model::fch::PROGRESSFILE); }

void write_progress(RunContext& ctx, const io::Format& f, const io::Item* items, std::size_t n) {
  // A failed open drops this record and skips the close.
  if (!progress_open(ctx)) return;
  io::write(ctx.run.units, model::fch::PROGRESSFILE, f, items, n);
  progress_close(ctx);
}

}  // namespace trelk::analysis
