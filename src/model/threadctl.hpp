// Thread control of the parallel pile loops: the team size the thread rule chose last
// and a hook that fixes the processor count the rule sees.
#pragma once

#include <functional>

namespace trelk::model {

struct Threadctl {
  // When set, the thread rule takes the processor count from here instead of asking the
  // threading run time (tests fix it this way).
  std::function<int()> procs;
  // Threads of the parallel pile loops that follow, as the thread rule chose it last
  // (at least 1). A loop that does not apply the rule itself runs with this count.
  int nthreads = 1;
};

}  // namespace trelk::model
