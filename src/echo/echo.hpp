// The input echo: the input-information report and the completion of the per-pile model
// before any analysis.
#pragma once

#include <string>
#include <string_view>

namespace trelk {
struct RunContext;
}

namespace trelk::echo {

// Runs once per run after the unit conversion, only while the status is 0. Writes the
// heading, the run-mode lines, TABLE B and the cap width of the analysis, then every
// table step in order. Leaves the status as it found it unless a table step sets it; a
// non-zero status ends the echo at once (the generated-curve table file is closed when
// open). Resets NTHREADS to 1.
void ECHOINPUT(RunContext& ctx, int& status);

// The warning of a planar run with the cap-slab option (control value 4 above 0): the slab
// stage belongs to the spatial model, and the run analyses the cap rigid. Empty for any
// other run. The echo writes it under TABLE B, the load-case run into the runtime log and
// under the heading of the results report.
std::string planar_slab_warning(const RunContext& ctx);

// One line of the pushover keep flags: with the flag not 0 the quantity "WILL BE KEPT
// CONSTANT", with 0 it "WILL CHANGE". The name fills a 10-character field from the left.
void ECHOKEEP(RunContext& ctx, int flag, std::string_view name);

// The table steps of the echo, in the order it runs them (the numbers that
// RunContext::echoprobe receives).
inline constexpr int kStepTableC = 1;      // loads and control parameters
inline constexpr int kStepTableD = 2;      // arrangement of the piles, the per-pile model
inline constexpr int kStepTableE = 3;      // pile types and section tables
inline constexpr int kStepTableF = 4;      // soil tables and soil data
inline constexpr int kStepTablesGHI = 5;   // input p-y curves, input and generated axial and torque curves
inline constexpr int kStepTableJ = 6;      // moment-curvature sets
inline constexpr int kStepTablesJ1K = 7;   // reduction factors along depth, soil movement, group factors

}  // namespace trelk::echo
