// Records of the two point files of a flexibility estimation of the cap (analysis kinds
// 1 to 10). The cap analyses write them after every run of one loaded degree of freedom;
// the estimation reports read them back in free format.
//
// STIFFPTREC (STIFFPOINTS): one record per run of degree of freedom h at level f, in the
// order of the runs (h outer, f inner): the level index f, then ndof reals (3 planar, 6
// spatial), column h of the cap's flexibility matrix at that level. A run that failed,
// and every level of a degree of freedom skipped for want of an applied force, leaves the
// unit vector of h there instead. A run that converged on part of the level's load only
// writes its column with the index -f, so that the stiffness report can say so.
//
// PUSHPTREC (PUSHPOINTS): two records per level l of the degree of freedom d being run:
// record 1 = (l, the applied component d, the cap displacements at the origin 1..ndof);
// record 2 = (l, the displacements divided by the applied component). A run that failed
// writes (-l, zeros) as both.
#pragma once

namespace trelk::model {

// The layout of both records: the index, then up to seven reals.
inline constexpr const char* kPointRecFormat = "(5X,I5,2X,1P,7(G18.8,3X))";

}  // namespace trelk::model
