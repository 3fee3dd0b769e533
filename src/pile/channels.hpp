// Channels of the files the single-pile routines write, under the names these routines
// use: the file set's own numbers.
#pragma once

#include "loadtransfer/channels.hpp"

namespace trelk::pile {

inline constexpr int kRuntimeFile = loadtransfer::kRuntimeFile;  // running log
inline constexpr int kResultsFile = loadtransfer::kResultsFile;  // results report
inline constexpr int kWarnScratch = run::fch::WARNSCRATCH;       // warnings of the parallel pile loops

}  // namespace trelk::pile
