/*
 * Allocates every model array set by set, 1 to 3, with each index running from 1 to its extent,
 * and undoes everything if any allocation fails. FREEMODEL releases the sets in reverse order.
 */
#include "model/modelarrays.hpp"

namespace trelk::model {

std::size_t ModelArrays::bytes_allocated() {
  std::size_t n = 0;
  visit_all([&](const char*, auto& a, const auto&) { n += a.bytes(); });
  return n;
}

bool ALLOCMODEL(Allocator& alloc, ModelArrays& arrays) {
  bool ok = true;
  for (int set = 1; set <= 3 && ok; ++set) {
    arrays.visit_set(set, [&](const char*, auto& a, const auto& ext) {
      // Once one array fails, the rest of that set are skipped.
      if (!ok) return;
      auto lo = ext;
      // Lower bounds of 1 in each index, e.g. extents {2501, 13} give (1..2501, 1..13).
      lo.fill(1);
      ok = a.allocate_bounds(alloc, lo, ext);
    });
  }
  if (!ok) {
    // Nothing stays allocated after a failure: the next run starts from nothing.
    arrays.visit_all([](const char*, auto& a, const auto&) { a.release(); });
  }
  return ok;
}

void FREEMODEL(ModelArrays& arrays) {
  for (int set = 3; set >= 1; --set) {
    arrays.visit_set(set, [](const char*, auto& a, const auto&) { a.release(); });
  }
}

}  // namespace trelk::model
