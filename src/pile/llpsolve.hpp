// The parts that the lateral pile solutions of both models share: one bending plane's
// finite-difference solution, the head condition and the no-closure warning.
#pragma once

#include <span>

#include "model/nodeview.hpp"
#include "pile/llp.hpp"
#include "pile/pileevents.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile::detail {

// Solves one bending plane of a pile of n increments (h2 = h^2, h4 = h^4) with the
// rigidities R, axial forces Q, secant moduli Es and load term wt by slot: the head
// deflection y0 is prescribed and the point above the head is y(-1) = a + c y(1). A
// forward recursion y(i) = A + B y(i+1) + C y(i+2) over the node equations of nodes 1 to
// n + 1 (coefficients in w.A, w.B, w.C), the tip's zero moment and zero shear (with the
// axial-force term) for the two points below the tip, and back substitution into y over
// the slots 3 to n + 7. A zero pivot or a zero tip determinant gives zeros, never a
// division by zero.
// The p-y views of a slot array: element j is node number j (slot j + 3).
std::span<double> by_number(LlpSlots& a);
model::NodeView<double> nv(LlpSlots& a);

// Soil movement of the pile at its nodes, into w.s1 (and w.s2 when both components are
// used; the planar model has one): first from the soil-movement profile when the run
// has one, then, replacing it, from the case's stations when the pile has any. w.fsmov
// is cleared with them.
void soil_movement_setup(RunContext& ctx, int pile, LlpScratch& w, bool both_components);

void solve_plane(int n, double h2, double h4, const LlpSlots& R, const LlpSlots& Q, const LlpSlots& Es,
                 const LlpSlots& wt, double y0, double a, double c, LlpScratch& w, LlpSlots& y);

// The point above the head, y(-1) = a + c y(1): code 1 ("PIN") zero moment; code 2
// ("FIX") the pile slope (y(1) - y(-1)) / 2h equal to -theta; any other code ("RES") the
// head moment R0 y'' equal to k (theta + pile slope), k the rotational head spring and R0
// the head rigidity.
void head_condition(int code, double y0, double theta, double k, double R0, double h, double& a, double& c);

// The flexural rigidities of the sections along the pile, node k (0 to n) in the slot of
// node k and the slots beyond either end taking those of the head and of the tip (slots 3
// to n + 6), as PSECTEI1 and PSECTEI2 give them at NODEXP; into R2 only when given. They
// are looked up once per pile and kept in the pile's store (ctx.state.pilecache.sections) while
// the pile type, its head and its node positions stay the same.
void section_rigidities(RunContext& ctx, int pile, int type, int n, LlpSlots& R1, LlpSlots* R2);

// The lateral head force of one plane: the trapezoidal sum over the nodes 0 to n of the
// net soil reaction (p - w) h, p the soil reaction and w the load term (distributed load
// and the push of the moving soil), half weight at the head and at the tip. It is what
// equilibrium of the discretised pile asks of the head: a pile that moves with the soil
// carries nothing.
double net_head_force(int n, double h, const LlpSlots& p, const LlpSlots& wt);

// The soil-reaction columns of the node record of a node in moving soil: the resultant
// reaction P that the p-y curves returned (negative where the pile has moved past the
// soil) laid along the soil movement (s1, s2), so that a column is positive where the
// pile pushes the soil in its positive direction, as without movement. Where the soil
// does not move r1 and r2 are left as they are.
void moving_soil_reactions(double P, double s1, double s2, double& r1, double& r2);

// The soil-reaction columns of the spatial node record in moving soil: the reaction of
// size P (>= 0) acts along the displacement of the pile relative to the soil (r1, r2), so
// that a column is positive where the pile pushes the soil in its positive direction, as
// without movement. The resultant rr is signed along the movement (s1, s2): negative where
// the pile is ahead of the soil, positive where the soil pushes it. Where the relative
// displacement lies along the movement this is moving_soil_reactions with that sign.
void relative_soil_reactions(double P, double r1, double r2, double s1, double s2, double& c1, double& c2,
                             double& rr);

// The no-closure warning of pile `pile` after `itmax` iterations: to RESULTSFILE when
// `to_results`, always to RUNTIMEFILE (RESULTSFILE first), and the solver status 1; all
// raised into the pile's events.
void no_closure(int pile, int itmax, bool to_results, PileEvents& ev);

}  // namespace trelk::pile::detail
