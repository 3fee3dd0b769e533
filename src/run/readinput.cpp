#include "run/readinput.hpp"

#include "run/context.hpp"

namespace trelk::run {

void READINPUT(RunContext&, int& status) { status = 0; }

}  // namespace trelk::run
