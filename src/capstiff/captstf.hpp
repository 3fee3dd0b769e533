// Equivalent stiffness of the pile group at the cap origin for one point of a stiffness
// estimation at points: every pile's head stiffness on the equivalent springs of the last
// analysis run, carried from the pile axes at its head to the global axes at the cap
// origin, summed over the piles and reported.
#pragma once

#include "capstiff/pheadk.hpp"
#include "capstiff/target.hpp"
#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// H^T R Kh R^T H of planar pile row p (3 x 3 by columns, not yet multiplied by PILENROW),
// in the order R Kh, then times R^T, then H^T times, then times H.
void carry_head_stiffness2d(const RunContext& ctx, int p, Mat3In Kh, Mat3 Kp);

// H^T R Kh R^T H of spatial pile p (6 x 6 by columns); PILETRANS also refreshes the
// pile's PILETRIG slots.
void carry_head_stiffness(RunContext& ctx, int p, analysis::CapMatIn Kh, analysis::CapMat Kp);

// The equivalent matrix K (6 x 6 by columns, leading 3 x 3 block in the planar model,
// the rest untouched) of the pile group at the cap origin, with the axial-force terms in
// the pile elements when g is 1. The pile loop runs on the THREADCOUNT threads set last
// with a static schedule; every pile's carried matrix goes to its PHEADKCAP slot (planar:
// times PILENROW) and K is summed from those slots after the loop, in pile order, so K
// does not depend on the number of threads.
//
// Writes, in order: the "NPILES=" line and the pile blocks of STIFFDUMP, the matrix on
// EQMATRIXFILE, the point record (CAPSTEPOUT with npts, point, factor, the achieved and
// target deflections of TARGETHIST, the case's point row, load and disp), the matrix on
// RESULTSFILE and SUMMARYFILE (through KIPFROMLB) and on RESULTTABLES. Nothing fails.
void CAPTSTF(RunContext& ctx, int g, int npts, int point, double factor, const PointRow& row,
             analysis::CapVecIn load, analysis::CapVecIn disp, analysis::CapMat K);

}  // namespace trelk::capstiff
