// Channels and Names.dat records of the files the cap-stiffness reports use: the file
// set's own numbers under the names these routines use.
#pragma once

#include "model/channels.hpp"

namespace trelk::capstiff {

inline constexpr int kRuntimeFile = model::fch::RUNTIMEFILE;  // running log
inline constexpr int kResultsFile = model::fch::RESULTSFILE;  // results report
inline constexpr int kStiffPoints = model::fch::STIFFPOINTS;       // flexibility columns of the estimation
inline constexpr int kPushPoints = model::fch::PUSHPOINTS;         // load-displacement records of one DOF
inline constexpr int kResultTables = model::fch::RESULTTABLES;     // compact result tables
inline constexpr int kSummaryFile = model::fch::SUMMARYFILE;       // summary report
inline constexpr int kStatusFile = model::fch::STATUSFILE;         // status of every analysis run

inline constexpr int kStiffPointsRecord = model::frec::STIFFPOINTS;  // its name in Names.dat
inline constexpr int kPushPointsRecord = model::frec::PUSHPOINTS;

}  // namespace trelk::capstiff
