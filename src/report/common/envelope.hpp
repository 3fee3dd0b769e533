// Envelope primitives and the reset of the envelope accumulators.
//
// Every running minimum and maximum of the engine (pile-head values, node results, cap
// loads and displacements, the extremes of a table over its piles or along a pile) keeps
// a value by one rule: a candidate replaces the kept value only when it is strictly
// smaller (minimum) or strictly larger (maximum), compared as signed numbers. So of equal
// values the first met stays, with its location; -0.0 and +0.0 are equal, so a kept -0.0
// stays; a candidate that is not a number never wins, and a kept value that is not a
// number is never replaced (every comparison with it is false).
//
// They live with the column-print helpers because their callers span the subsystems: the
// pile solutions keep the pile-head and node envelopes with them, the cap analyses the cap
// envelope, and the reports of both models the extremes of their tables. ZEROENV is here
// for the same reason: the load-case run calls it before each series.
#pragma once

#include "core/context.hpp"

namespace trelk::report {

// kept := candidate when candidate < kept.
inline void ENVMIN(double& kept, const double& cand) {
  if (cand < kept) kept = cand;
}

// kept := candidate when candidate > kept.
inline void ENVMAX(double& kept, const double& cand) {
  if (cand > kept) kept = cand;
}

// The same steps carrying the location of the extreme along: an item number, a depth, or
// both (replaced together).
inline void ENVMINLOC(double& kept, const double& cand, int& loc, const int& cand_loc) {
  if (cand < kept) {
    kept = cand;
    loc = cand_loc;
  }
}
inline void ENVMINLOC(double& kept, const double& cand, double& loc, const double& cand_loc) {
  if (cand < kept) {
    kept = cand;
    loc = cand_loc;
  }
}
inline void ENVMINLOC(double& kept, const double& cand, int& loc, const int& cand_loc, double& dloc,
                      const double& cand_dloc) {
  if (cand < kept) {
    kept = cand;
    loc = cand_loc;
    dloc = cand_dloc;
  }
}

inline void ENVMAXLOC(double& kept, const double& cand, int& loc, const int& cand_loc) {
  if (cand > kept) {
    kept = cand;
    loc = cand_loc;
  }
}
inline void ENVMAXLOC(double& kept, const double& cand, double& loc, const double& cand_loc) {
  if (cand > kept) {
    kept = cand;
    loc = cand_loc;
  }
}
inline void ENVMAXLOC(double& kept, const double& cand, int& loc, const int& cand_loc, double& dloc,
                      const double& cand_dloc) {
  if (cand > kept) {
    kept = cand;
    loc = cand_loc;
    dloc = cand_dloc;
  }
}

// One step of a scan for both extremes: the minimum step, then the maximum step, each
// against its own kept value, with the same candidate and location (a depth).
inline void ENVMINMAX(double& kmin, double& kmax, const double& cand, double& locmin, double& locmax,
                      const double& cand_loc) {
  ENVMINLOC(kmin, cand, locmin, cand_loc);
  ENVMAXLOC(kmax, cand, locmax, cand_loc);
}

// Sets the envelope accumulators of the spatial model to 0.0 before a series of load
// cases or combinations: the 24 values of CAPENV, PHEADMAX1, PHEADMIN1, PHEADMAX2 and
// PHEADMIN2 (values 1 to 13) and NODERESA and NODERESB (every node slot and quantity) of
// piles 1 to n, n the pile count. The slot of the embedded-cap member (n + 1), the current
// values and the envelope counter are not touched.
void ZEROENV(RunContext& ctx);

// The same for the planar model: the first three values of the four CAPENV blocks; then,
// with at least one pile, values 1 to 7 of PHEADMAX2, PHEADMIN2, PHEADMAX1 and PHEADMIN1
// and quantities 1 to 8 of NODERESA and NODERESB at every node slot, piles 1 to n. All
// other values are not touched.
void ZEROENV2D(RunContext& ctx);

}  // namespace trelk::report
