// Channels of the files the input echo writes: the file set's own numbers under the names
// the echo uses.
#pragma once

#include "run/files.hpp"

namespace trelk::echo {

inline constexpr int kEchoFile = run::fch::ECHOFILE;      // the input-information report
inline constexpr int kPlotFile = run::fch::PLOTFILE;      // curves for plotting
inline constexpr int kTzListFile = run::fch::TZLISTFILE;  // tables of the generated axial curves
inline constexpr int kMomCurvFile = run::fch::MOMCURVFILE;  // the host's moment-curvature account

}  // namespace trelk::echo
