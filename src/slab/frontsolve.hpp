// Frontal equation solver of the slab solution.
//
// The element stiffness matrices and right-hand sides are assembled one element after
// another into a small front; every equation is eliminated as soon as the last element
// holding its node has been assembled, written to the scratch file fort2, and read back
// in reverse for the back substitution. Memory depends on the largest front width only.
//
// The couplings of the pile points that several elements share (Slabsolution::couplings)
// are elements too: each is assembled right after the last element that holds its
// point, its stiffness k66 times g on its equations eq, and an equation that a coupling
// holds stays in the front until its last element and its last coupling are both
// assembled. The input checks count these equations in the front capacity.
#pragma once

#include "model/array.hpp"
#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// Solves K du = R once, K and R being the sums of the element stiffness ELEMKSTORE
// (NEVAB, NEVAB, NELEM) and element right-hand sides ELEMRHS (NEVAB, NELEM).
// Restraint row r holds node FIXNODE(r), code FIXCODE(d, r) and value FIXVALUE(d, r)
// per degree of freedom: 0 free, 1 prescribed value, 2 free with a reaction equal to
// the value times the solution. Out: DSDIS (6 NPOIN, equation 6(n - 1) + d) for every
// equation of a node of an element; NODEREACT (6 NPOIN) the reactions, zero for free
// equations. ELEMNODES is marked during the call and comes back as it was, also after
// a failure. fort2, fort3 and fort4 are rewound at the start; fort2 must be open.
// Failure: a zero or not-a-number pivot of an equation that is not prescribed (line on
// SLABLIST), no free front slot, a coupling that does not fit the mesh (its element or an
// equation outside it, the couplings not in the order of their elements), or a record
// error on fort2. maxfront, when given,
// receives the largest front width (highest slot in use) of the call.
bool FRONTSOLVE(RunContext& ctx, Slabsolution& s, const model::Array<double, 2>& FIXVALUE,
                model::Array<double, 1>& DSDIS, const model::Array<double, 2>& ELEMRHS,
                const model::Array<int, 1>& FIXNODE, model::Array<double, 1>& NODEREACT,
                const model::Array<double, 3>& ELEMKSTORE, const model::Array<int, 2>& FIXCODE,
                model::Array<int, 2>& ELEMNODES, int* maxfront = nullptr);

}  // namespace trelk::slab
