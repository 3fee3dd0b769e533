// Channels of the files the axial load-transfer routines write: the file set's own
// numbers under the names these routines use.
#pragma once

#include "run/files.hpp"

namespace trelk::loadtransfer {

inline constexpr int kRuntimeFile = run::fch::RUNTIMEFILE;   // running log: warnings and messages
inline constexpr int kResultsFile = run::fch::RESULTSFILE;   // results report
inline constexpr int kLoadXferFile = run::fch::LOADXFERFILE; // load-settlement, t-z and q-w tables
inline constexpr int kTzDepthFile = run::fch::TZDEPTHFILE;   // t-z tables along depth
inline constexpr int kTzListFile = run::fch::TZLISTFILE;     // tables of the generated axial curves

}  // namespace trelk::loadtransfer
