// The settings of the current case that the lateral pile solutions read, copied per case
// (or combination) by the load-case run.
#pragma once

namespace trelk::model {

struct Pilecase {
  double piletol = 0.0;  // PILETOL: tolerance on the pile deflections (a length)
  // The tolerance at which the spatial lateral solution closes, where above 0 and below
  // PILETOL (the planar one, which no cap slab reaches, closes at PILETOL):
  // the cap slab's pile springs close their solutions finer once the roughness of the
  // forces at PILETOL has stopped the slab's steps (slab/grouppiles.hpp). 0 otherwise:
  // they close at PILETOL. PILETOL stays the small-deflection floor of the p-y curves.
  double closetol = 0.0;
  int pitermax = 0;      // PITERMAX: iteration limit of the lateral pile solution
  int eiprevit = 0;      // EIPREVIT: 1 updates the rigidities from the previous iteration's deflections
  double bendrf = 1.0;   // BENDRF: bending reduction factor (1.0 for load cases)
  double shearrf = 1.0;  // SHEARRF: shear reduction factor (1.0 for load cases)
  int anlkind = 0;       // analysis kind of the case (0 ordinary)
  int levelpts = 0;      // LEVELPTS of STEPCTL: points of the case's level list
};

// The tolerance at which the spatial lateral solution closes: closetol where it is set,
// PILETOL otherwise.
inline double closure_tolerance(const Pilecase& pc) {
  return pc.closetol > 0.0 && pc.closetol < pc.piletol ? pc.closetol : pc.piletol;
}

}  // namespace trelk::model
