#include "drivers/hostfiles.hpp"

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "model/channels.hpp"

namespace trelk::analysis {

bool progress_open(RunContext& ctx) {
  return run::open_file(ctx, model::fch::PROGRESSFILE, model::frec::PROGRESSFILE, io::Access::Replace) == 0;
}

void progress_close(RunContext& ctx) { ctx.run.units.close(model::fch::PROGRESSFILE); }

void write_progress(RunContext& ctx, const io::Format& f, const io::Item* items, std::size_t n) {
  if (!progress_open(ctx)) return;
  io::write(ctx.run.units, model::fch::PROGRESSFILE, f, items, n);
  progress_close(ctx);
}

int stop_poll(RunContext& ctx) {
  // A stop that a long loop saw is a stop here too.
  if (ctx.run.stoprequest.seen()) return 1;
  if (ctx.run.workbudget.spent()) {
    ctx.run.stoprequest.set();
    return 1;
  }
  const int value = run::read_stop_file(run::file_path(ctx, model::frec::STOPFILE), ctx.run.units.folder());
  if (ctx.seams.stoppolled) ctx.seams.stoppolled(ctx, value);
  if (value == 1) ctx.run.stoprequest.set();
  return value;
}

}  // namespace trelk::analysis
