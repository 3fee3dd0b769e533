#include "pile/pileevents.hpp"

#include <mutex>

#include "core/context.hpp"

namespace trelk::pile {

void FLUSHPILE(RunContext& ctx, const PileEvents& ev, int& status) {
  auto& u = ctx.run.units;
  for (int i = 1; i <= ev.record_count(); ++i) {
    const int ch = ev.record_channel(i);
    if (!u.is_open(ch)) continue;
    // The line lock keeps the record whole even if some writer of the channel runs on
    // another thread meanwhile.
    std::lock_guard<std::mutex> g(u.lock(ch));
    std::string_view text = ev.record_text(i);
    for (;;) {
      const std::size_t nl = text.find('\n');
      u.write_line(ch, text.substr(0, nl));
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
  }
  for (int k = kFailBearing; k <= kFailTorsion; ++k) ctx.state.pilestatus.failcount(k) += ev.failures(k);
  if (solver_status_replaces(ctx.state.pilestatus.solvstat, ev.solver_status())) ctx.state.pilestatus.solvstat = ev.solver_status();
  if (status == 0) status = ev.status();
}

}  // namespace trelk::pile
