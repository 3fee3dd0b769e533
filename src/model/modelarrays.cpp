#include "model/modelarrays.hpp"

#include "run/context.hpp"
#include "run/status.hpp"

namespace trelk::model {

std::size_t ModelArrays::bytes_allocated() {
  std::size_t n = 0;
  visit_all([&](const char*, auto& a, const auto&) { n += a.bytes(); });
  return n;
}

void ALLOCMODEL(RunContext& ctx, int& status) {
  bool ok = true;
  for (int set = 1; set <= 3 && ok; ++set) {
    ctx.arrays.visit_set(set, [&](const char*, auto& a, const auto& ext) {
      if (!ok) return;
      auto lo = ext;
      lo.fill(1);
      ok = a.allocate_bounds(ctx.alloc, lo, ext);
    });
  }
  if (!ok) {
    // Nothing stays allocated after a failure: the next run starts from nothing.
    ctx.arrays.visit_all([](const char*, auto& a, const auto&) { a.release(); });
    status = kStatusAllocFail;
  }
}

void FREEMODEL(RunContext& ctx, int&) {
  for (int set = 3; set >= 1; --set) {
    ctx.arrays.visit_set(set, [](const char*, auto& a, const auto&) { a.release(); });
  }
}

}  // namespace trelk::model
