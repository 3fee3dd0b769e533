// Run status values of the engine's own, outside the run-status table of the end
// message (which uses 0 to 36). Every stage takes its codes from here.
#pragma once

namespace trelk {

inline constexpr int kStatusAllocFail = 101;   // the model arrays could not be allocated
inline constexpr int kStatusFileError = 102;   // Names.dat or a file of the set cannot be read or opened
inline constexpr int kStatusInputError = 103;  // the input data file cannot be parsed or breaks a limit
inline constexpr int kStatusNoSettle = 104;    // an iterative march did not settle within its bound

}  // namespace trelk
