// Channels of the files the axial load-transfer routines write.
#pragma once

namespace trelk::loadtransfer {

inline constexpr int kRuntimeFile = 10;   // running log: warnings and messages
inline constexpr int kResultsFile = 16;   // results report
inline constexpr int kLoadXferFile = 20;  // load-settlement, t-z and q-w tables
inline constexpr int kTzDepthFile = 27;   // t-z tables along depth
inline constexpr int kTzListFile = 34;    // tables of the generated axial curves

}  // namespace trelk::loadtransfer
