#include "report/planar/reportfiles2d.hpp"

#include <string>

#include "core/status.hpp"
#include "report/shared/channels.hpp"

namespace trelk::report {

bool report_files_failed(RunContext& ctx) {
  for (int ch : {kResultTables, kResultsFile, kSummaryFile, kStatusFile, kSummaryScr}) {
    if (!ctx.units.write_failed(ch)) continue;
    ctx.units.write_line(kRuntimeFile, "     **** FILE ERROR ****");
    ctx.units.write_line(kRuntimeFile, "     THE REPORT FILE CANNOT BE WRITTEN: " + ctx.units.path(ch));
    ctx.units.flush(kRuntimeFile);
    ctx.reportwords.status = kStatusFileError;
    return true;
  }
  return false;
}

}  // namespace trelk::report
