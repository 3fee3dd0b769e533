#include "kernels/ompthreads.hpp"

#include <omp.h>

#include <algorithm>

#include "core/context.hpp"

namespace trelk::analysis {

int PROCESSORS(const RunContext& ctx) {
  if (ctx.seams.procs) return ctx.seams.procs();
  return omp_get_num_procs();
}

void OMPTHREADS(RunContext& ctx, int limit, int& used1, int& used2, int items, int report) {
  const int p = PROCESSORS(ctx);
  int n;
  if (limit != 0) {
    n = std::min(limit, p);
  } else if (p > 3) {
    n = p - 2;  // leave two processors to the host and the system
  } else if (p >= 2) {
    n = p - 1;
  } else {
    n = p;
  }
  if (items < n) n = items;
  if (report == 1 && n > 2) n = 2;
  // No piles, a processor count below 1 or a negative limit would ask for no thread.
  n = std::max(n, 1);
  if (n > used1) used1 = n;
  if (n > used2) used2 = n;
  ctx.run.threadctl.nthreads = n;
}

int THREADCOUNT(const RunContext& ctx) { return std::max(ctx.run.threadctl.nthreads, 1); }

}  // namespace trelk::analysis
