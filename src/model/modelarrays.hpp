// The model arrays of one run (per-pile, per-node and per-set tables of fixed extent).
#pragma once

#include "model/array.hpp"

namespace trelk::model {

struct ModelArrays {
  // Filled in with every array of the model, with its extents and allocation.
};

}  // namespace trelk::model
