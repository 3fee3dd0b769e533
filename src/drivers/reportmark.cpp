/*
 * Records where the results and the summary report stand, and takes back what was written after
 * that point through the channels' tell and take_back. take sets both positions; discard, lift and
 * set_aside cut back to them, and put_back rewrites saved words line by line with write_lines. A
 * negative position means that report was not marked, so nothing of it is taken back. pass_note
 * logs how far a discarded pass reached.
 */
#include "drivers/reportmark.hpp"

#include <string_view>

#include "core/context.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"

namespace trelk::analysis {

namespace fch = model::fch;

ReportMark ReportMark::take(RunContext& ctx) {
  ReportMark m;
  m.results_ = ctx.run.units.tell(fch::RESULTSFILE);
  m.summary_ = ctx.run.units.tell(fch::SUMMARYFILE);
  return m;
}

void ReportMark::discard(RunContext& ctx) const {
  if (results_ >= 0) ctx.run.units.take_back(fch::RESULTSFILE, results_);
  if (summary_ >= 0) ctx.run.units.take_back(fch::SUMMARYFILE, summary_);
}

std::string ReportMark::lift(RunContext& ctx, int ch) const {
  // Any channel other than the two reports maps to -1, so lift returns an empty string for it.
  const long at = ch == fch::RESULTSFILE ? results_ : ch == fch::SUMMARYFILE ? summary_ : -1;
  std::string text;
  if (at < 0 || !ctx.run.units.take_back(ch, at, &text)) return {};
  // The trailing newline keeps whole lines for write_lines: "A\nB" becomes "A\nB\n".
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  return text;
}

ReportMark::Words ReportMark::set_aside(RunContext& ctx) const {
  Words w;
  w.results = lift(ctx, fch::RESULTSFILE);
  w.summary = lift(ctx, fch::SUMMARYFILE);
  return w;
}

void ReportMark::put_back(RunContext& ctx, const Words& words) const {
  // Discarding first drops whatever was written since the mark, so the restored words follow the
  // mark directly.
  discard(ctx);
  write_lines(ctx, fch::RESULTSFILE, words.results);
  write_lines(ctx, fch::SUMMARYFILE, words.summary);
}

void pass_note(RunContext& ctx, const std::string& what, double reached) {
  static const io::Format note("(/,5X,A,/,5X,'THE PASS THROWN AWAY REACHED ',F8.2,' % OF THE LOAD')");
  // `reached` is a fraction: 0.5 prints as 50.00.
  io::write(ctx.run.units, fch::RUNTIMEFILE, note, what, 100.0 * reached);
  ctx.run.units.flush(fch::RUNTIMEFILE);
}

void write_lines(RunContext& ctx, int ch, const std::string& text) {
  const std::string_view all(text);
  for (std::size_t from = 0; from < all.size();) {
    const std::size_t end = all.find('\n', from);
    const std::size_t stop = end == std::string_view::npos ? all.size() : end;
    ctx.run.units.write_line(ch, all.substr(from, stop - from));
    // Stepping past the newline means a final '\n' ends the loop without writing an empty line:
    // "A\n" writes only "A".
    from = stop + 1;
  }
}

}  // namespace trelk::analysis
