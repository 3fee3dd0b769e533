// The axial and torsional springs of the curve file (CURVEDATA, channel 28).
//
// After the pile geometry and the lateral springs of a pile, AXIALLC writes its axial
// springs and, in the spatial model, TORSIONLC its torsional springs. The pile is cut as
// for the lateral springs: NCF equal segments of h = L / NCF, nodes j = 1..NCF + 1 at
// X(j) = PILEX + (j - 1) h, each node lumping the half segments above and below it. The
// lower half segment of node j has its midpoint at xm(j) = X(j) + h / 2 (for the tip
// node h / 2 below the tip), and node j is in soil when xm(j) lies at least 1e-6 below
// the ground line.
//
// A half segment's curve is the ten-point t-z shape of the point (TZSELECT with the
// diameter of the first section and the maximum unit side friction at xm, estimated from
// the soil when the data give none) turned into a force on the half segment:
//   axial:     movement u,           force t pi D h / 2
//   torsional: twist u / (D / 2),     torque t pi D^2 h / 4
// D being the local diameter at xm and pi the single-precision value 3.1415927410125732,
// which every such curve also leaves in the PI word. A node's spring is the sum of its two
// half segments on the movements of the one that ends first; the tip node carries the
// half segment above alone, and for the axial springs also the tip curve (the capacity as
// the axial distribution computes it), added to its positive points only.
//
// Per pile: header (i, NCF + 1, 2 axial / 3 torsional), then per node its header
// (j, X(j)), its count (in-soil flag, 19 or 0) and, in soil, 19 points mirrored about the
// origin (point 10). A tip node whose upper half segment is not in soil has no spring and
// writes the not-in-soil count.
//
// A soil lookup that fails ends the routine at once, and so does a tip curve that cannot
// be built (32, 33), after the header and count of node NCF: the records written so far
// stay. The routine's failure reaches the caller's status word unless that already holds
// an earlier one; an earlier failure does not stop the routine.
#pragma once

namespace trelk {
struct RunContext;
}

namespace trelk::loadtransfer {

// The single-precision pi of the curve-file springs.
inline constexpr double kCurveFilePi = 3.1415927410125732;

void AXIALLC(RunContext& ctx, int pile, int& status);
void TORSIONLC(RunContext& ctx, int pile, int& status);

}  // namespace trelk::loadtransfer
