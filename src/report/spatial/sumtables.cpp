#include "report/spatial/sumtables.hpp"

namespace trelk::report {

void SUMTABLES(RunContext& /*ctx*/, int /*n*/, const ColFlags& /*flags*/) {}

}  // namespace trelk::report
