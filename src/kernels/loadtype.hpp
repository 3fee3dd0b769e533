// Names of the load types of a load case, as the reports print them after "LOAD TYPE".
#pragma once

#include <string>

namespace trelk::analysis {

inline constexpr int kLoadTypeNameLength = 32;

// The 32-character name of a load-type code, blank-padded: codes 0 to 11 have their own
// names, every other code (negative ones included) is "Special, Sp". Pure.
std::string LOADTYPENAME(int code);

}  // namespace trelk::analysis
