// The words of one pass of a cap analysis in the results and the summary report.
//
// A pass of the load steps writes warnings to the results report (a singular tangent, a
// lateral pile solution that does not close) and, in a few endings, to the summary. When
// the load steps run again from the start (without the swing guard), the pass thrown away
// must leave nothing there: only the pass that stands speaks in the reports. And the words
// of a pushover point's analysis belong under the point's heading, which its ending writes
// after them. A ReportMark is where both reports stood when a pass began; what was written
// after it can be taken back whole (from the output buffer, or read back from the file and
// cut off).
#pragma once

#include <string>

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

class ReportMark {
 public:
  // Where the results and the summary report stand now. A report with an unfinished line,
  // or whose write failed, is not marked: nothing of it is ever taken back.
  static ReportMark take(RunContext& ctx);
  // Takes back from both reports what was written to them since the mark.
  void discard(RunContext& ctx) const;
  // Takes back what was written to one report (the results or the summary file) since the
  // mark and returns it (whole lines, each ended by '\n'; empty when nothing or unmarked).
  std::string lift(RunContext& ctx, int ch) const;

 private:
  long results_ = -1;
  long summary_ = -1;
};

// The load steps of an analysis start again from the start, the pass that ran being
// thrown away: its words go from the results and the summary report (back to `mark`, taken
// when the pass began), and the runtime log says once why, "THE LOAD STEPS START AGAIN "
// followed by `why`, and how far the pass thrown away reached (`reached`, the level it
// ended on as a fraction of the load).
void discard_pass(RunContext& ctx, const ReportMark& mark, const std::string& why, double reached);

// Writes `text` (lines ended by '\n', as lift returns them) to channel ch line by line.
void write_lines(RunContext& ctx, int ch, const std::string& text);

}  // namespace trelk::analysis
