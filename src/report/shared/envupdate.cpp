/*
 * Folds one item's values into running minima and maxima, keeping the item number of each;
 * ENVUPDATE also carries a depth per extreme. Callers pass k = 1, 2, ... in order, because k = 1
 * resets the extremes.
 */
#include "report/shared/envupdate.hpp"

#include "report/common/envelope.hpp"

namespace trelk::report {

void ENVUPDATEB(int k, int n, EnvLocs& locmin, EnvLocs& locmax, const EnvVals& value, EnvVals& vmin,
                EnvVals& vmax) {
  if (n < 1) return;
  if (n > kEnvQuantities) n = kEnvQuantities;
  // Seeding at k = 1 means the comparisons that follow, made against the same item, change
  // nothing.
  if (k == 1) {
    for (int i = 1; i <= n; ++i) {
      vmin(i) = value(i);
      vmax(i) = value(i);
      locmin(i) = 1;
      locmax(i) = 1;
    }
  }
  for (int i = 1; i <= n; ++i) {
    ENVMAXLOC(vmax(i), value(i), locmax(i), k);
    ENVMINLOC(vmin(i), value(i), locmin(i), k);
  }
}

void ENVUPDATE(int k, int n, EnvLocs& locmin, EnvLocs& locmax, const EnvVals& value, EnvVals& vmin,
               EnvVals& vmax, const EnvVals& depth, EnvVals& depmin, EnvVals& depmax) {
  if (n < 1) return;
  if (n > kEnvQuantities) n = kEnvQuantities;
  if (k == 1) {
    for (int i = 1; i <= n; ++i) {
      vmin(i) = value(i);
      vmax(i) = value(i);
      depmin(i) = depth(i);
      depmax(i) = depth(i);
      locmin(i) = 1;
      locmax(i) = 1;
    }
  }
  for (int i = 1; i <= n; ++i) {
    // Each depth is updated only together with its own extreme, so depmin and depmax can come from
    // different items.
    ENVMINLOC(vmin(i), value(i), locmin(i), k, depmin(i), depth(i));
    ENVMAXLOC(vmax(i), value(i), locmax(i), k, depmax(i), depth(i));
  }
}

}  // namespace trelk::report
