// Channels of the files the result reports write: the file set's own numbers under the
// names the reports use.
#pragma once

#include "model/channels.hpp"

namespace trelk::report {

inline constexpr int kPileScratch = model::fch::PILESCRATCH;    // per-pile result rows, read back by the tables
inline constexpr int kResultTables = model::fch::RESULTTABLES;  // compact result tables
inline constexpr int kResultsFile = model::fch::RESULTSFILE;    // results report
inline constexpr int kSummaryFile = model::fch::SUMMARYFILE;    // summary report
inline constexpr int kSummaryScr = model::fch::SUMMARYSCR;      // summary scratch, appended to the summary at the end
inline constexpr int kRuntimeFile = model::fch::RUNTIMEFILE;    // running log, messages of a failed report
inline constexpr int kStatusFile = model::fch::STATUSFILE;      // status lines and envelope markers
inline constexpr int kPileScratchRecord = model::frec::PILESCRATCH;  // record of Names.dat naming PILESCRATCH

}  // namespace trelk::report
