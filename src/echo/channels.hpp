// Channels of the files the input echo writes: the file set's own numbers under the names
// the echo uses.
#pragma once

#include "model/channels.hpp"

namespace trelk::echo {

inline constexpr int kEchoFile = model::fch::ECHOFILE;      // the input-information report
inline constexpr int kPlotFile = model::fch::PLOTFILE;      // curves for plotting
inline constexpr int kTzListFile = model::fch::TZLISTFILE;  // tables of the generated axial curves
inline constexpr int kMomCurvFile = model::fch::MOMCURVFILE;  // the host's moment-curvature account

}  // namespace trelk::echo
