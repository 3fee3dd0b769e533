// Words of the loads along the piles that are not model arrays. The node tables
// themselves (NDDLOAD*, NDSMOV*, the saved copies and the per-pile markers) are model
// arrays; see ModelArrays.
#pragma once

namespace trelk::model {

struct Nodeloadctl {
  // 1 when some pile received an axial resultant of global distributed loads since the
  // distributed loads were last set up; read by the sum of those resultants at the origin.
  int DLAXFLAG = 0;
};

}  // namespace trelk::model
