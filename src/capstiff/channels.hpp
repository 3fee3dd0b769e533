// Channels and Names.dat records of the files the cap-stiffness reports use: the file
// set's own numbers under the names these routines use.
#pragma once

#include "loadtransfer/channels.hpp"

namespace trelk::capstiff {

inline constexpr int kRuntimeFile = loadtransfer::kRuntimeFile;  // running log
inline constexpr int kResultsFile = loadtransfer::kResultsFile;  // results report
inline constexpr int kStiffPoints = run::fch::STIFFPOINTS;       // flexibility columns of the estimation
inline constexpr int kPushPoints = run::fch::PUSHPOINTS;         // load-displacement records of one DOF
inline constexpr int kResultTables = run::fch::RESULTTABLES;     // compact result tables
inline constexpr int kSummaryFile = run::fch::SUMMARYFILE;       // summary report
inline constexpr int kStatusFile = run::fch::STATUSFILE;         // status of every analysis run

inline constexpr int kStiffPointsRecord = run::frec::STIFFPOINTS;  // its name in Names.dat
inline constexpr int kPushPointsRecord = run::frec::PUSHPOINTS;

}  // namespace trelk::capstiff
