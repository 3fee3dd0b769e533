#include "run/driver.hpp"

#include <memory>

#include "run/context.hpp"
#include "trelk.h"

namespace trelk::run {

int itrelk(int first, int second) {
  if (first != TRELK_HOST_KEY1) return 2;
  if (second != TRELK_HOST_KEY2) return 1;
  auto ctx = std::make_unique<RunContext>();
  int status = 0;
  RUNANALYSIS(*ctx, status);
  return status;
}

void RUNANALYSIS(RunContext& ctx, int& status) { status = 0; }

}  // namespace trelk::run
