// Thread control of the parallel pile loops: the team size the thread rule chose last
// (the hook that fixes the processor count the rule sees is a seam, core/seams.hpp).
#pragma once

namespace trelk::model {

struct Threadctl {
  // Threads of the parallel pile loops that follow, as the thread rule chose it last
  // (at least 1). A loop that does not apply the rule itself runs with this count.
  int nthreads = 1;
};

}  // namespace trelk::model
