/*
 * Checks the report channels for failed writes and routes the first failure to RUNTIMEFILE with a
 * file-error status.
 */
#include "report/planar/reportfiles2d.hpp"

#include <string>

#include "core/status.hpp"
#include "report/shared/channels.hpp"
#include "shared/logtexts.hpp"

namespace trelk::report {

bool report_files_failed(RunContext& ctx) {
  // Only the first failed channel in this order is reported, because the loop returns on it.
  for (int ch : {kResultTables, kResultsFile, kSummaryFile, kStatusFile, kSummaryScr}) {
    if (!ctx.run.units.write_failed(ch)) continue;
    ctx.run.units.write_line(kRuntimeFile, "     " TRELK_TEXT_FILE_ERROR);
    ctx.run.units.write_line(kRuntimeFile, "     THE REPORT FILE CANNOT BE WRITTEN: " + ctx.run.units.path(ch));
    ctx.run.units.flush(kRuntimeFile);
    ctx.state.reportwords.status = kStatusFileError;
    return true;
  }
  return false;
}

}  // namespace trelk::report
