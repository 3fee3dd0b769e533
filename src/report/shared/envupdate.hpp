// Running extremes of a table over its piles, with the pile at which each occurs.
#pragma once

#include "model/array.hpp"

namespace trelk::report {

// The quantities of a table row: at most one per node-result quantity.
inline constexpr int kEnvQuantities = 29;
using EnvLocs = model::FixedArray<int, 1, kEnvQuantities>;
using EnvVals = model::FixedArray<double, 1, kEnvQuantities>;

// One item (pile) of a sequence visited in order k = 1, 2, ...: for quantities 1 to n,
// vmin and vmax become the smallest and largest values seen and locmin and locmax the
// first item numbers at which they were seen. k = 1 starts afresh (every extreme takes the
// item's value and the location 1). Comparisons are strict and signed (the envelope rule):
// on ties the earliest item keeps the extreme; a value that is not a number never
// replaces one. n < 1 touches nothing; n above the 29 entries of the arrays is taken as 29.
void ENVUPDATEB(int k, int n, EnvLocs& locmin, EnvLocs& locmax, const EnvVals& value, EnvVals& vmin,
                EnvVals& vmax);

// ENVUPDATEB with a companion value per quantity (the depth along the pile): each
// extreme keeps the depth of the item at which it occurs, depmin for the minimum and
// depmax for the maximum, each replaced only with its own extreme. k = 1 takes the item's
// depths as well.
void ENVUPDATE(int k, int n, EnvLocs& locmin, EnvLocs& locmax, const EnvVals& value, EnvVals& vmin,
               EnvVals& vmax, const EnvVals& depth, EnvVals& depmin, EnvVals& depmax);

}  // namespace trelk::report
