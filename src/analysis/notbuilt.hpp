// Ends a run whose input asks for an analysis that this build does not have yet: the
// not-built status and a line in the runtime file naming what is missing.
#pragma once

#include <string_view>

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

void not_built(RunContext& ctx, std::string_view what, int& status);

}  // namespace trelk::analysis
