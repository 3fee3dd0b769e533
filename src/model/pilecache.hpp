// PILECACHE: what the pile solutions build from values that stay the same while the cap
// iterates (the p-y curve constants of every node, the section values along a pile), kept
// per pile with the values it was built from, so that the next solution of the same pile
// takes it instead of building it again.
//
// A subsystem keeps its own kind of store behind PileStore and decides by the values it
// was built from whether a store still holds; every store also carries the generation it
// was built in, and the load-case run raises the generation before each load case and
// combination, so that nothing built for one case serves the next.
//
// Each pile's stores are touched only by the thread that solves the pile: the vectors are
// sized before any parallel loop (ALLOCMODEL) and a store is made by the pile's own thread
// the first time the pile needs it. The memory is linear in the pile count (README).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace trelk::model {

class PileStore {
 public:
  virtual ~PileStore() = default;
  long generation = -1;  // the generation it was built in (-1: never built)
};

// The inputs a store was built from, as one list of doubles (integers exactly as
// doubles), written by a visitor that hands them one at a time: key_keep fills the list,
// key_holds tells whether a visit hands exactly the kept values again, bit for bit.
template <class Visit>
void key_keep(std::vector<double>& key, Visit visit) {
  key.clear();
  visit([&key](double v) { key.push_back(v); });
}

template <class Visit>
bool key_holds(const std::vector<double>& key, Visit visit) {
  std::size_t i = 0;
  bool same = true;
  visit([&](double v) {
    if (same && (i >= key.size() || std::bit_cast<std::uint64_t>(key[i]) != std::bit_cast<std::uint64_t>(v)))
      same = false;
    ++i;
  });
  return same && i == key.size();
}

struct PileCache {
  // By pile index (element 0 unused): the stores of the p-y frame, of the user p-y curves
  // and of the lateral pile solutions. Empty before ALLOCMODEL; an index beyond the size
  // keeps nothing.
  std::vector<std::unique_ptr<PileStore>> curves;
  std::vector<std::unique_ptr<PileStore>> users;
  std::vector<std::unique_ptr<PileStore>> sections;
  long generation = 0;

  // Room for piles 1..npiles (stores already made are kept).
  void size_for(int npiles) {
    const std::size_t n = static_cast<std::size_t>(npiles < 0 ? 0 : npiles) + 1;
    for (auto* v : {&curves, &users, &sections}) {
      if (v->size() < n) v->resize(n);
    }
  }
  // Every store is built afresh before its next use.
  void renew() { ++generation; }
  // Frees every store.
  void clear() {
    curves.clear();
    users.clear();
    sections.clear();
  }
};

}  // namespace trelk::model
