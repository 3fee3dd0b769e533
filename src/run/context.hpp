// The run context: everything one call of the engine owns. Records, model arrays and
// open units live here and nowhere else; every routine takes the context by reference,
// first. A new context starts from nothing, so a second call in the same process, and
// every test that builds a small model directly, starts clean.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "io/units.hpp"
#include "model/array.hpp"
#include "model/modelarrays.hpp"
#include "model/records.hpp"

namespace trelk {

struct RunContext {
  // Folder in which Names.dat is looked for and against which relative names resolve.
  std::string workdir = ".";
  // When set, the report banner uses this local date and time instead of the clock.
  std::optional<std::tm> fixed_time;

  io::Units units;
  model::Allocator alloc;
  model::ModelArrays arrays;

  model::Anlctl anlctl;
  model::Numconst numconst;
  model::Ompctl ompctl;
};

}  // namespace trelk
