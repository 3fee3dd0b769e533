// One run of the engine: the entry point and the driver of its stages.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// The entry point behind the exported ITRELK: checks the caller, makes a fresh run
// context in the current directory and runs RUNANALYSIS with it.
int itrelk(int first, int second);

// Drives one run through its stages, from allocating the model arrays to freeing them.
void RUNANALYSIS(RunContext& ctx, int& status);

}  // namespace trelk::run
