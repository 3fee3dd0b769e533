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
  // The words of a pass in both reports: taken back (lift) to be put back later, after
  // whatever was written since the mark meanwhile has been taken back in its turn.
  struct Words {
    std::string results, summary;
  };
  Words set_aside(RunContext& ctx) const;
  void put_back(RunContext& ctx, const Words& words) const;

 private:
  long results_ = -1;
  long summary_ = -1;
};

// The runtime log's note on a pass of the load steps thrown away: `what` (why the load
// steps start again, or which pass stands in its place) and how far the pass thrown away
// reached (`reached`, the level it ended on as a fraction of the load).
void pass_note(RunContext& ctx, const std::string& what, double reached);

// Writes `text` (lines ended by '\n', as lift returns them) to channel ch line by line.
void write_lines(RunContext& ctx, int ch, const std::string& text);

}  // namespace trelk::analysis
