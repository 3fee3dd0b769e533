// Constants of the algorithms enter the double-precision arithmetic as their nearest
// single-precision value: sp(0.72) == 0.7200000286102295. Tolerances and a few exact
// constants (PI where stated) are written as plain doubles instead.
#pragma once

namespace trelk {

constexpr double sp(double x) { return static_cast<double>(static_cast<float>(x)); }

}  // namespace trelk
