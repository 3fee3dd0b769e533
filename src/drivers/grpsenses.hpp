// Group-factor option 1 (the factors recomputed for the senses of the cap's lateral
// movement): the senses that an analysis ends with must agree with the movement it ends
// with.
//
// Under a torsion moment the pile heads move about the cap's twist, and the leading and
// trailing rows that a sense names change the cap's translation across it: the factors of
// one sense can move the cap the other way, so that no pair of senses agrees with the
// movement it gives and the senses in force at the end depend on the iteration's path.
// After the load-step loop of an analysis the senses in force at the level reached are
// checked against the cap's movement there (a movement below the cap tolerance times the
// cap's translation agrees with either sense; the rule of a pure torsion load late in the
// iteration, which sets the senses positive, stands as it is). When they agree, the
// analysis stands as it ran. Otherwise it is repeated from the start with a treatment of
// each lateral direction fixed for all its iterations:
//  1. no leading row along Y nor along Z: every pile takes the mean of its factors for the
//     two senses, so that the twist moves the cap nowhere;
//  2. a direction along which that analysis leaves the cap's translation beyond the floor
//     and every pile head moving the same way (the translation large against the heads'
//     movement from the twist) has a leading row after all: it takes the sense of that
//     movement, the other keeps no leading row, and the analysis is repeated once more.
// The last analysis must agree with its treatment: a sense with the movement along it, a
// direction without a leading row with heads moving both ways along it (or not at all).
// Then the runtime log names once the directions without a leading row; otherwise the
// analysis has no consistent state: a warning, and the endings report it as an analysis
// in which no load step converged (status line 3, no results).
#pragma once

#include <span>

#include "drivers/capsolve.hpp"
#include "kernels/capvec.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The leading row of a lateral direction (d: 0 along Y, 1 along Z) at the cap displacement
// u: the sense of the cap's translation along it (+1 or -1) when that translation exceeds
// the cap tolerance times the cap's translation and every pile head (u plus the cap's
// rotation times the head's position) moves the same way along it; 0 when the heads move
// both ways (the translation small against their movement from the twist) or stand.
double leading_row_sense(const RunContext& ctx, CapVecIn u, int d);

// After capsolve_loop returned true with the state st: checks and, where needed, repeats
// the analysis as above, on the same arguments (load and ptdisp are handed back at their
// entry values first). True when the endings follow on st; false when a repeated loop has
// already ended the call (a stop request, a failed group evaluation). Does nothing unless
// the group-factor option is 1.
bool settle_group_senses(RunContext& ctx, CapLoopState& st, int kind, int& status, std::span<double, 6> load,
                         std::span<const double, 6> ptload, std::span<double, 6> ptdisp,
                         std::span<const double, 3> ptcoord, std::span<const int, 6> dofflags, const CapGroup& group);

}  // namespace trelk::analysis
