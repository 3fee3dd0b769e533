// Channels of the files the single-pile routines write, under the names these routines
// use: the file set's own numbers.
#pragma once

#include "model/channels.hpp"

namespace trelk::pile {

inline constexpr int kRuntimeFile = model::fch::RUNTIMEFILE;  // running log
inline constexpr int kResultsFile = model::fch::RESULTSFILE;  // results report
inline constexpr int kWarnScratch = model::fch::WARNSCRATCH;       // warnings of the parallel pile loops

}  // namespace trelk::pile
