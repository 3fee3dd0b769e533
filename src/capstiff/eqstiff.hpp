// The equivalent-stiffness file (EQSTIFFFILE, channel 23): the equivalent soil springs of
// every pile, carried from the last analysis run of a point to the pile-head stiffness
// models that follow it.
//
// Layout, in fixed columns without separators (reals by PRTREAL, w/d = width/digits):
//   line 1           the case line, written by the load-case run
//   line 2           the matrix title, written by the cap analysis
//   3 or 6 lines     the rows of the cap's stiffness matrix (planar / spatial)
//   per pile 1..N:
//     4a  ('* PILE GROUP *',I6)
//     4b  (7X,'* PILE TOP EQUIVALENT STIFFNESSES')
//     4c  axial force, axial stiffness (, torsional stiffness): 17/8 each, from column 1
//     4d  (7X,'* EQUIVALENT STIFFNESSES ALONG PILE')
//     4e  6 blanks, increment length h at 16/8
//     4f  one line per node k = 0..n: 6 blanks, distance k h at 16/8, lateral stiffness
//         at 17/8 (spatial: the second lateral direction follows at 17/8)
// Each value line ends after its last field.
//
// The writers and the reader run outside every parallel loop, on the thread of the
// load-case run.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// Pile blocks of the spatial model (EQKTOPC(p, 1..4), EQKALONG(p, k+4, 1..3)) for piles
// 1..N on channel 23, which the caller has opened and written the case line, the matrix
// title and the matrix rows to. The file stays open.
void EQSTIFFOUT(RunContext& ctx);

// The same for the planar model: EQKTOPC(p, 1..3), EQKALONG(p, k+4, 1..2).
void EQSTIFFOUT2D(RunContext& ctx);

// Reads the file named by record 19 of Names.dat back into EQKTOP1, EQKTOP2, EQKTOP3
// (spatial only) and EQKNODE for piles 1..N, the model from ANLCTL, n of each pile from
// its pile type. Lines are taken by position and numbers by their columns, in fixed or
// exponent form alike. The node value is the lateral stiffness (spatial: the larger of
// the two directions), lumped by its tributary length: 0.5 h at the head and the tip, h
// at the inner nodes, h as read from the pile's spacing line. Channel 23 is closed on
// return.
//
// A file that cannot be opened, ends before the last node line of pile N, or holds a
// field that is not a number ends the read: status := kStatusFileError, a message naming
// the file and the line goes to RUNTIMEFILE, and the arrays keep what was read so far.
// Otherwise status is left as it was.
void EQSTIFFIN(RunContext& ctx, int& status);

}  // namespace trelk::capstiff
