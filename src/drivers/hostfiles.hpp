// The host protocol as the cap analyses use it inside their iterations: the progress
// record, which replaces the content of PROGRESSFILE, opened for one record only, so that
// the host can read the progress at any moment. It does the same as the run driver's own
// progress writer, which the analysis may not reach. The stop poll is run::STOPPOLL
// (core/stoprequest.hpp), the one poll of every poller.
#pragma once

#include "io/format.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// Opens PROGRESSFILE by its name in Names.dat; false when it cannot be opened (the record
// is then skipped). progress_close closes it, which puts the record written in place of
// the file's content without the file ever standing empty.
bool progress_open(RunContext& ctx);
void progress_close(RunContext& ctx);

// One progress record written through the template f: open, write, close. A failed open
// skips the record; a failed write is ignored.
void write_progress(RunContext& ctx, const io::Format& f, const io::Item* items, std::size_t n);

template <typename... A>
  requires(std::is_constructible_v<io::Item, const A&> && ...)
void write_progress(RunContext& ctx, const io::Format& f, const A&... a) {
  const io::Item items[] = {io::Item(a)...};
  write_progress(ctx, f, items, sizeof...(A));
}

}  // namespace trelk::analysis
