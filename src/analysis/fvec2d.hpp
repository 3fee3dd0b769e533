// The resisting force of the pile group of the planar model at the cap origin.
//
// FVEC2D(F, U, status): for the cap displacement U at the origin (vertical, horizontal,
// rotation), every pile row i is analysed in full - the transfer T (pile axes to cap
// axes, columns (c, s, X s - H c), (-s, c, X c + H s), (0, 0, 1) with s, c of PILEANGLE,
// X = PILEHEADX, H = PILEHORZ), the head displacement d = T^T U, the axial response
// (AXIALRESP2D) times PILEAXFAC, the nodes and soil layers (PILESOIL2D) and the lateral
// solution (LLP2D) - and its head force R = PILENROW (N, V, M) turned back to cap axes,
// T R, is stored in PHEADFVEC(i) when the row's routines left the status word 0. F is
// the sum of PHEADFVEC over the rows in pile order, formed after the loop.
//
// The rows run in the parallel pile loop of the group loops (analysis/pileloop.hpp):
// per-thread work data made once per call, each row writing only its own slots, each
// row's status word starting at 0 (a row that fails does not stop the others), and after
// the loop, in pile order, the records of every row (warnings, no-closure warnings, the
// axial warnings to WARNSCRATCH), the FAILCOUNT counts, SOLVSTAT by its priority and the
// status of the lowest-numbered failing row, taken when the status word is still 0. So F,
// PHEADFVEC, the counters and every file are the same for every thread count. The
// elapsed wall time goes to PRTTIME when WRITEMODE is not 0, else to PARTIME. The call
// settings in force (ctx.state.pilecall, set by the cap analyses and their endings) are
// taken once and handed to every row's solution.
//
// F is meaningful only when the status word is 0 on return.
#pragma once

#include <span>

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

void FVEC2D(RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> U, int& status);

}  // namespace trelk::analysis
