// Channels of the files the result reports write. The numbers are fixed for the whole
// engine (the file set opens every file on its channel); they are named here so that the
// reports need no header of the run driver.
#pragma once

namespace trelk::report {

inline constexpr int kPileScratch = 13;   // PILESCRATCH: per-pile result rows, read back by the tables
inline constexpr int kResultTables = 14;  // RESULTTABLES: compact result tables
inline constexpr int kResultsFile = 16;   // RESULTSFILE: results report
inline constexpr int kSummaryFile = 18;   // SUMMARYFILE: summary report
inline constexpr int kRuntimeFile = 10;   // RUNTIMEFILE: running log, messages of a failed report
inline constexpr int kStatusFile = 19;    // STATUSFILE: status lines and envelope markers
inline constexpr int kPileScratchRecord = 17;  // record of Names.dat naming PILESCRATCH
inline constexpr int kSummaryScr = 30;    // SUMMARYSCR: summary scratch, appended to the summary at the end

}  // namespace trelk::report
