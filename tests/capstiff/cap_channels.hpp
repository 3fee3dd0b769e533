// The channels that both cap fixtures (capstiff/cap_fixture.hpp and
// analysis/capmember_fixture.hpp) name in namespace captest, defined once so that a test
// program may include both.
#pragma once

#include "model/channels.hpp"

namespace captest {

inline constexpr int kRuntime = trelk::model::fch::RUNTIMEFILE;
inline constexpr int kResults = trelk::model::fch::RESULTSFILE;

}  // namespace captest
