// The failure path of a planar report whose report files stop taking records.
#pragma once

#include "core/context.hpp"

namespace trelk::report {

// Checks the report files the planar reports write (RESULTTABLES, RESULTSFILE,
// SUMMARYFILE, STATUSFILE, SUMMARYSCR; a channel that is not open is skipped): when one
// of them has failed a write, writes the file-error message with its path to
// RUNTIMEFILE, sets ctx.state.reportwords.status to the file-error status and returns true; the
// report then writes no later table. Otherwise false.
bool report_files_failed(RunContext& ctx);

}  // namespace trelk::report
