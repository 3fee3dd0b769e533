// The loads of a load case or a load combination as the cap analysis takes them: the
// resultant of the concentrated loads at the cap origin (EQLOADORIG, EQLOADCOMB), and the
// five vectors of a case given at a point of definition (LCDOFSET).
//
// All three read the load tables of the input (LOADINPUT, CASESET) and the model word,
// change nothing in the context, and write only the caller's vectors (cap slot order,
// see capvec.hpp). The planar model fills slots 1, 2 and 6 of a load vector and leaves 3
// to 5 zero.
#pragma once

#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// V := the scale factor of case k times the sum of its concentrated loads at the cap
// origin: the forces, and the given moments plus the moments of the forces about the
// origin (spatial model); in the planar model only the forces X, Y and the moment about
// Z, from FX, FY, MZ, x and y. A case given at a point of definition gets zeros. All six
// slots are written.
void EQLOADORIG(const RunContext& ctx, int k, CapVec V);

// V := the sum over the entries of combination m, in list order, of the entry's factor
// times the vector of EQLOADORIG of the entry's case; a case given at a point of
// definition adds nothing. All six slots are written.
void EQLOADCOMB(const RunContext& ctx, int m, CapVec V);

// The vectors of case k given at a point of definition: V the given loads moved to the
// cap origin, PL the given loads at the point, PD the given displacements at the point,
// PC the point (x, y, z in slots 1 to 3), PF the per-DOF switch (0 displacement given,
// 1 load given), all in cap slot order; V, PL and PD times the case's scale factor. The
// input order of the DOFs (X, Y, about Z, Z, about Y, about X) is mapped onto the cap
// slots. Planar model: V, PD and PF use slots 1, 2 and 6, PL is packed into slots 1 to
// 3 (force X, force Y, moment about Z), PC holds x and y; PF(3..5) are left as they were.
// A case not given at a point of definition gets zero V, PL, PD and PC and an untouched
// PF.
void LCDOFSET(const RunContext& ctx, int k, CapVec V, CapVec PL, CapVec PD, CapVec PC, CapFlags PF);

}  // namespace trelk::analysis
