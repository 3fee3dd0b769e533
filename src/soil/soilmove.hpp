// Soil movement at the nodes of a pile, and clearing of a node array.
//
// SOILMOVE1 and SOILMOVE2 give the first and the second component of the pile's soil
// movement profile (SMVPROFX depths, SMVPROFV1 and SMVPROFV2 movements, the point count of
// PILEGLOBALS) at every node number 1..n+1 of the pile, times the load-level factor of
// PILEGLOBALS. A node above the pile's ground line or outside the profile gets 0; within
// a profile segment shorter than 1e-5 the value is the mean of the segment's two points.
// ZERONODES clears elements 1..n+1 of a node array. n is the number of increments of the
// pile's type. The arrays are indexed by node number (element 0 unused); elements the
// span does not hold are left alone.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

void SOILMOVE1(const RunContext& ctx, int pile, std::span<double> out);
void SOILMOVE2(const RunContext& ctx, int pile, std::span<double> out);
void ZERONODES(const RunContext& ctx, int pile, std::span<double> out);

}  // namespace trelk::soil
