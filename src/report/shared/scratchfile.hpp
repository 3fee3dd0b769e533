// Where the per-pile result rows (PILESCRATCH) live, and the failure path of a report
// whose scratch file cannot be opened, written or read back.
#pragma once

#include <string>

#include "core/context.hpp"
#include "io/units.hpp"

namespace trelk::report {

// The path of PILESCRATCH (record 17 of Names.dat), relative names under the working
// folder of the run; empty when Names.dat names no file.
std::string scratch_path(const RunContext& ctx);

// Closes PILESCRATCH, writes the file-error message to RUNTIMEFILE ("... CANNOT BE " what
// ": " path) and sets ctx.state.reportwords.status to the file-error status; the caller moves it
// into the run's status word and writes no later table of the report.
void scratch_error(RunContext& ctx, const std::string& path, const char* what);

// Opens PILESCRATCH (path := its path) to write the rows of a report or to read them
// back; false, after scratch_error with "OPENED", when it cannot be opened.
bool open_scratch(RunContext& ctx, io::Access access, std::string& path);

// Closes PILESCRATCH after the rows of a report; false, after scratch_error with
// "WRITTEN", when a row could not be written.
bool close_scratch_rows(RunContext& ctx, const std::string& path);

}  // namespace trelk::report
