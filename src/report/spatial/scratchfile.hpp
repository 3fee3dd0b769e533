// Where the per-pile result rows (PILESCRATCH) live, and the failure path of a report
// whose scratch file cannot be opened, written or read back.
#pragma once

#include <string>

#include "run/context.hpp"

namespace trelk::report {

// The path of PILESCRATCH (record 17 of Names.dat), relative names under the working
// folder of the run; empty when Names.dat names no file.
std::string scratch_path(const RunContext& ctx);

// Closes PILESCRATCH, writes the file-error message to RUNTIMEFILE ("... CANNOT BE " what
// ": " path) and sets ctx.reportwords.status to the file-error status; the caller moves it
// into the run's status word and writes no later table of the report.
void scratch_error(RunContext& ctx, const std::string& path, const char* what);

}  // namespace trelk::report
