// Section readers not built yet: they read nothing. Each is removed from this file when
// its real reader lands.
#include "run/context.hpp"
#include "run/input.hpp"

namespace trelk::run {


}  // namespace trelk::run
