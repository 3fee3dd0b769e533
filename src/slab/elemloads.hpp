// Load vector of the slab: the external loads of the finite-element input, scaled by the
// load factor of the current time, added to the right-hand side of every element; and
// the scatter of element vectors into a nodal vector.
#pragma once

#include "model/array.hpp"
#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// (TCUR - TINI) / (TEND - TINI), or 1 when TEND - TINI is exactly zero.
double LOADFACTOR(const Slabctl& c);

// Adds the nodal, distributed, concentrated and edge loads of s.a, times the load
// factor, to ELEMRHS (NEVAB, NELEM), which it never clears. Failure: a Jacobian not
// above zero under a distributed load, or a distributed or edge load row whose element,
// side or degree of freedom lies outside the mesh (a line on SLABLIST).
bool ELEMLOADS(RunContext& ctx, Slabsolution& s, model::Array<double, 2>& ELEMRHS);

// G(6(n - 1) + d) += E(6(k - 1) + d, e) for every element e, element node k (node n) and
// degree d; G (6 NPOIN) is not cleared first.
void ASSEMBVEC(const Slabsolution& s, const model::Array<double, 2>& E, model::Array<double, 1>& G);

}  // namespace trelk::slab
