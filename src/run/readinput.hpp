// Reading the input data file into the run's records.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::run {

void READINPUT(RunContext& ctx, int& status);

}  // namespace trelk::run
