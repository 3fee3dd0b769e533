// User-defined p-y curves: the soil reaction of a pile from a set of curves given in the
// input (sets of curves, each a list of (y, p) points at one depth).
//
// SOILMOD takes the whole soil reaction of a pile from the pile's set when the lateral
// curve option asks for user curves; the laterally loaded pile solutions and the
// embedded-cap member call it in place of the p-y frame. PYUSER is the builder of soil
// model code 5: the frame hands it the nodes of a code-5 layer. Both bracket every node
// between two curves of the set, evaluate both curves at the node's deflection, and
// interpolate the secant modulus in depth; the reaction is the deeper curve's resistance.
//
// A node deeper than the deepest curve of the set ends the call: the message
// "P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE" goes to the results file and then the
// runtime file, the solver status of ANLCTL becomes 5 (set atomically: the routines run
// inside the parallel pile loops) and the nodes not yet reached keep their values.
//
// ---------------------------------------------------------------------------------------
// Node arrays of SOILMOD. Two layouts are mixed, as the pile solutions hand them over:
//   DEFLS, ESECS          by NODE SLOT: node k (k = 0 at the head .. n at the tip) in
//                         element k + 4 (the layout of the node results), so a span holds
//                         at least n + 5 doubles;
//   SMOV1, SMOV2, FSMOV,  by NODE NUMBER: node k in element k + 1 (element 0 unused), so
//   PREAC                 a span holds at least n + 2 doubles.
// The embedded-cap member hands its movement arrays by node number as well. Elements a
// span does not hold are never read or written.
// PYUSER uses the frame's node arrays, all by node number (pycurve.hpp).
// ---------------------------------------------------------------------------------------
#pragma once

#include <span>

#include "model/input_soil_records.hpp"
#include "soil/pycurve.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

// The value of one user curve at a deflection y: the first point i = 2.. with
// Y(i) >= y; exactly on a point its P; between points the linear interpolation; beyond the
// last point the last P (a plateau); below the first point the first segment extended.
// A curve of one point is a constant; a curve without points gives 0.
double PYUSERVAL(const model::UserPyCurve& cv, double y);

// The user-curve soil reaction of one pile (set |PILEPYSET(pile)|); see the node arrays
// above.
void SOILMOD(RunContext& ctx, int pile, model::SlotView<const double> DEFLS, model::SlotView<double> ESECS,
             NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

// The builder of soil-model code 5: the nodes of one layer from the pile's set
// PILEPYSET(pile), with the multipliers of mpile. It has no status argument: it reports
// through the solver status of ANLCTL.
void PYUSER(RunContext& ctx, int type, int layer, int pile, int mpile, NodeIn DEFL, NodeOut ESEC,
            NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

// The record of a pile whose curves do not reach a node, to the results file and then
// the runtime file, and the solver status 5.
void PYUSERSHORT(RunContext& ctx, int pile);

}  // namespace trelk::soil
