// Element stiffness of the slab: flat-shell elements (plane-stress membrane, thick plate
// with transverse shear, a stiffness for the in-plane rotation) with their nodal,
// distributed, concentrated, edge and pile springs, and the element's share of the
// out-of-balance force at the current displacement. The pile springs turn between the
// slab's and the pile group's axes as slab/slabaxes.hpp states.
//
// A pile acts at its point with its six head components. Its translations and its two
// bending turns take the slab's displacement interpolated by the shape functions, and
// its force goes back to the nodes weighted by the same functions. Its turn about the
// slab's normal (the pile's twist about X) is the membrane's in-plane rotation at the
// point, (dv/dx - du/dy) / 2, so that the pile's torsion and the twist of the cap act on
// the in-plane displacements (a moment MX applied to the slab as in-plane loads turns
// the pile heads). The shell's own theta-z carries no pile term. The pile's stiffness
// is the derivative of its force on the element's variables: with A the map from the
// variables to the point's six components, A' K_s A, which couples every pair of the
// element's nodes (N_k N_l K_s(i, j) for the translations and plate rotations), so that
// the Newton iteration of the slab converges where a pile stands inside an element. A
// pile whose point lies on a node or a side that several elements share belongs to all of
// them (slab/pilepoint.hpp): it is evaluated once, at the mean of their displacements of
// the point, and each of them takes an equal part of its stiffness and force; the rest of
// the derivative, which joins the elements in the twist, is the point's coupling
// (Slabsolution::couplings), whose twist stiffness ELEMSTIFF sets for the frontal solver.
#pragma once

#include "model/array.hpp"
#include "slab/pilesprings.hpp"
#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// For every element: the tangent stiffness into ELEMKSTORE (NEVAB, NEVAB, NELEM); the
// internal and spring forces at ASDIS + TSDIS (6 NPOIN) subtracted from ELEMRHS
// (NEVAB, NELEM), the pile forces added; one stress-recovery record on fort3. The model
// arrays are those of s.a. piles is the pile-head response (needed only when PILESW > 0
// and NCTSTI > 0), iter the iteration count handed to it.
// Failure: a Jacobian not above zero, a write error on fort3, an edge-spring row whose
// side or degree of freedom lies outside 1..4 or 1..6, a missing pile response, or a
// pile whose response reports a non-zero status (a line naming the pile on SLABLIST and
// SLABLOG, and the status in pilestatus; 0 for every other outcome).
bool ELEMSTIFF(RunContext& ctx, Slabsolution& s, const model::Array<double, 1>& ASDIS,
               const model::Array<double, 1>& TSDIS, model::Array<double, 2>& ELEMRHS,
               model::Array<double, 3>& ELEMKSTORE, const SlabPileResponse* piles, int iter, int& pilestatus);

}  // namespace trelk::slab
