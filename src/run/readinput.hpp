// Reading the input data file into the run's records.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// Read the input data file (channel 15) into the run's records: the banner first, then
// the titles, the control record and every section present, in their fixed order.
// Leaves the status 0, or sets the input-error status (file-error status when the curve
// file cannot be opened or a read of the input data file fails) with a message in the
// runtime file.
void READINPUT(RunContext& ctx, int& status);

}  // namespace trelk::run
