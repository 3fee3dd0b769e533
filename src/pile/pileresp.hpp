// Response of one pile of the spatial model to a displacement of its head.
//
// PILERESP turns a head displacement (X, Y, Z, rotation X, Y, Z in global axes) into the
// six reactions the pile exerts at its head (global axes): the axial force from the
// load-displacement curve (AXIALRESP), the torque from the torque-rotation curve
// (TORSRESP), the shears and moments from the lateral solution (LLP) of the two bending
// planes. PILEKNUM builds the 6 x 6 head stiffness by central differences of PILERESP.
//
// The rotations between global and pile axes are the caller's: it has them from the
// pile's transformation (PILETRANS) anyway, for the transfer between cap origin and head.
//
// Both run inside the parallel pile loops: everything they work on is in the caller's
// per-thread PileRespScratch or in the pile's own slots of the model arrays, and what
// they raise for the run goes into the pile's PileEvents.
#pragma once

#include <array>
#include <span>

#include "loadtransfer/axdist.hpp"
#include "model/pilecall.hpp"
#include "pile/axialresp.hpp"
#include "pile/llp.hpp"
#include "pile/pileevents.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::pile {

// Head connection code "PIN" (PILECONN, PILECONNY).
inline constexpr int kHeadPin = 1;

// Work space of one thread: made once per parallel loop, reused for every pile.
struct PileRespScratch {
  NodeSlots axmove, axforce;          // axial movement and force along the pile
  LlpScratch llp;                     // the lateral solution's arrays
  loadtransfer::AxialScratch axial;   // the axial distribution's arrays
  std::array<double, 6> local{}, lreac{}, pert{}, fplus{}, fminus{};
};

// reaction := the head reaction of `pile` for the head displacement `head`. R turns pile
// axes into global axes, RT global into pile axes (6 x 6 by columns, two equal 3 x 3
// blocks). The reaction is cleared first and stays cleared when the pile's status
// (status, which should start at 0 for the pile) is not 0 at return.
//
// A pile with a "PIN" head in either plane carries no torque: its twist is not looked up
// on the torque-rotation curve at all, so it raises no torsion warning and no torsion
// failure count.
void PILERESP(RunContext& ctx, int pile, std::span<double, 6> reaction, std::span<const double, 6> head,
              std::span<const double, 36> R, std::span<const double, 36> RT, int& status, PileEvents& ev,
              PileRespScratch& w, const model::PileCall& call);

// K := the head stiffness of `pile` at the head displacement `head` (6 x 6 by columns,
// column j the change of the reactions per unit change of displacement j), by central
// differences with the steps of pile_head_steps() (those of difference_steps(), the
// translation step at least a share of the head's sideways movement by the cap's twist,
// head[3] at the head's distance from the cap's X axis): thirteen evaluations of PILERESP, in
// the order unperturbed, +1 .. +6, -1 .. -6; column j = (F+ - F-) / s x 0.5. dU is the
// last cap increment (only the lengths of its translation and rotation parts are used),
// iter the cap iteration number, numflag the numeric-tangent flag.
//
// The unperturbed evaluation gives no column, but it is kept: what it stores under the
// write mode of `call` and the warnings it may raise (a lateral solution that does not
// close) are part of the run's output.
void PILEKNUM(RunContext& ctx, int pile, std::span<double, 36> K, std::span<const double, 6> head,
              std::span<const double, 6> dU, int iter, int numflag, std::span<const double, 36> R,
              std::span<const double, 36> RT, int& status, PileEvents& ev, PileRespScratch& w,
              const model::PileCall& call);

}  // namespace trelk::pile
