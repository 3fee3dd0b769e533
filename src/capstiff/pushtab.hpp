// The tables of one degree of freedom of a flexibility estimation, from its PUSHPOINTS
// records: the applied force or moment against the cap displacements, level by level,
// and the flexibility coefficients of the degree of freedom's column.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::capstiff {

// mode: the load-mode word; any value other than 2 writes nothing and leaves PUSHPOINTS
// and the open flag alone. d: the degree of freedom (1..ndof); nlev: the number of load
// levels; model: 2 planar, any other value spatial; ndof: 3 or 6. open_flag: 1 while
// PUSHPOINTS is open on its channel; 0 on return, with the file closed.
//
// PUSHPOINTS that cannot be opened, or holds fewer than 2 nlev records or a record that
// does not read as an index and its numbers, ends the run before any table is written:
// the file-error status and a message naming the file in RUNTIMEFILE.
void PUSHOVERTAB(RunContext& ctx, const int& mode, const int& d, const int& nlev, const int& model, const int& ndof,
                 int& open_flag, int& status);

}  // namespace trelk::capstiff
