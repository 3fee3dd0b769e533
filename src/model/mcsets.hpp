// MCSETS: the moment-curvature sets of the run, filled by the input echo and read by the
// secant-rigidity routine of the lateral pile solutions.
//
// Set s (1-based) holds one curve per axial-load level c, in ascending order of the
// level's axial load MCAXIAL(s, c). A set whose MCEPFLAG is 1 describes an
// elastic-perfectly plastic section: its curves also carry the elastic-plastic
// description (3 points for symmetric sections: origin, yield point, ultimate point;
// 5 for non-symmetric ones: negative ultimate, negative yield, origin, positive yield,
// positive ultimate). Points are numbered from 1.
#pragma once

#include "model/input_soil_records.hpp"

namespace trelk::model {

struct McSetCurve {
  double axial = 0.0;                   // MCAXIAL: axial load of the level
  int npts = 0;                         // MCNPTS
  InputList<double> mom, curv;          // MCMOM, MCCURV (npts points, ascending curvature)
  int epnpts = 0;                       // MCEPNPTS: 3 or 5
  InputList<double> epmom, epcurv;      // MCEPMOM, MCEPCURV
};

struct McSet {
  int epflag = 0;              // MCEPFLAG: 1 elastic-perfectly plastic
  InputList<McSetCurve> curve;  // MCNCURV curves (curve.size())
};

struct Mcsets {
  int count = 0;         // MCSETCOUNT: number of user sets
  InputList<McSet> set;  // every set, user sets first
};

}  // namespace trelk::model
