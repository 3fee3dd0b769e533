// The embedded-cap member: a short rigid vertical member standing for the front face of
// an embedded cap, in the pile slot after the last pile (m = n + 1). Its passive soil
// resistance comes from the p-y curves of the soil profile at its nodes, built with the
// cap width; the cap analyses add its force to the group force and its tangent to the
// group tangent when the cap is embedded on springs.
//
// - CAPDISCR: the member's nodes (N increments of the cap thickness below its head
//   level PILEX(m)) and its layer map, as the p-y frame reads them.
// - CAPSOIL / CAPSOIL2D: the soil's resultant force and moment at the member head for a
//   rigid-body head displacement and rotation in member axes.
// - CAPMEMBER / CAPMEMBER2D: the member's force at the cap origin in cap axes for a cap
//   displacement.
// - CAPJACOB / SCALETOL: the tangent of the member force by central differences.
//
// Everything here runs in the serial part of the cap iteration, never inside a parallel
// pile loop: CAPSOIL sets the member flag of CAPPASSIN, which the p-y builders read, and
// the member writes its own slot of the per-pile arrays. Working arrays are locals.
#pragma once

#include <functional>
#include <span>

#include "kernels/capvec.hpp"
#include "soil/pycurve.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::analysis {

// The p-y curves of the member: ESEC(j) := the secant modulus at node number j
// (1 = head .. N + 1) for the deflection DEFL(j), as PYCURVE gives it for the member's
// pile type `type` and slot m. A soil-curve error sets status.
using MemberCurves =
    std::function<void(RunContext& ctx, int type, int& status, int m, soil::NodeIn DEFL, soil::NodeOut ESEC)>;

// A force evaluation at a cap displacement: F := the force at U, status set on failure.
using CapForce = std::function<void(RunContext& ctx, CapVec F, CapVecIn U, int& status)>;

// The member's slot (pile count + 1) and its pile type (input pile types + 1).
int member_slot(const RunContext& ctx);
int member_type(const RunContext& ctx);

// Nodes and layer map of the member. status := 0 on entry; 3 (kStatusPileBelowLayers)
// with the fatal text on RESULTSFILE and then RUNTIMEFILE when a node lies below the
// bottom of the deepest layer, or when there is no soil layer at all (unless the p-y
// curves are the user curves, which need no layer). NODEDEPTH(m, j) holds node j
// (1 = head); LAYNODE2(m, k) / LAYNODE1(m, k) the first and last node of layer k (0 and 0
// for a layer the member does not reach; with user curves every layer holds 0 and 0).
// The result is kept in the run context and made again only when its input changes;
// every call still reports a failure.
void CAPDISCR(RunContext& ctx, int& status);

// Soil force on the member for the head displacements y0, z0 and rotations tz, ty in
// member axes (nodes move as a rigid body: y_j = y0 + tz x_j, z_j = z0 - ty x_j):
// Fy = -sum w_j S_j y_j, Fz = -sum w_j S_j z_j, Mz = -sum w_j a_j S_j y_j,
// My = +sum w_j a_j S_j z_j, with the weights h/2, h, ..., h/2, the lever arms h/4,
// j h, (N - 1/4) h and the modulus S_j at the resultant deflection sqrt(y_j^2 + z_j^2).
// A curve failure returns its status with the results unset. Needs CAPDISCR first.
void CAPSOIL(RunContext& ctx, double y0, double tz, double z0, double ty, double& Fy, double& Fz, double& Mz,
             double& My, int& status);
void CAPSOIL(RunContext& ctx, const MemberCurves& curves, double y0, double tz, double z0, double ty, double& Fy,
             double& Fz, double& Mz, double& My, int& status);

// Planar: d_j = y0 + t x_j, passed to the curves with its sign; F = -sum w_j S_j d_j,
// M = -sum w_j a_j S_j d_j.
void CAPSOIL2D(RunContext& ctx, double y0, double t, double& F, double& M, int& status);
void CAPSOIL2D(RunContext& ctx, const MemberCurves& curves, double y0, double t, double& F, double& M, int& status);

// F := the member force at the cap origin in cap axes for the cap displacement u:
// F = T' Q' P(Q T u) with the transfer T and rotation Q of PILETRANS for the member and
// P = PILENROW(m) (0, Fy, Fz, 0, My, Mz) of CAPSOIL. F = 0 when the status is not 0. u is
// not changed.
void CAPMEMBER(RunContext& ctx, CapVec F, CapVecIn u, int& status);
void CAPMEMBER(RunContext& ctx, const MemberCurves& curves, CapVec F, CapVecIn u, int& status);

// Planar: u = (X, Y, rotation), v = M u with the rows (c, s, X s - Y c), (-s, c, X c + Y s),
// (0, 0, 1) of the member's angle and head (PILEANGLE, PILEHEADX, PILEHORZ), F = M' P with
// P = PILENROW(m) (0, F, M) of CAPSOIL2D.
void CAPMEMBER2D(RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> u, int& status);
void CAPMEMBER2D(RunContext& ctx, const MemberCurves& curves, std::span<double, 3> F, std::span<const double, 3> u,
                 int& status);

// Shrinks the difference steps: noscale 1 keeps them; in iterations k <= 2 the
// translation step is multiplied by the translation factor; from iteration 3 the
// translation step when 100 hT exceeds the norm of r(1..3) and, independently, the
// rotation step (rotation factor) when 100 hR exceeds the norm of r(4..6).
void SCALETOL(CapVecIn r, double& hT, double& hR, int noscale, int k);

// K := the central-difference tangent of the member force about u (6 x 6 by columns),
// with the base steps of the unit system shrunk by SCALETOL for the correction r and
// iteration k. The evaluations come in the order +1 .. +6, -1 .. -6, each one the group
// force `fvec` (result unused, it leaves the piles' state of the perturbed displacement)
// followed by the member force. A group evaluation that ends with a non-zero status ends
// the call at once with that status (K is then not formed). u is restored bit for bit.
// The second form takes the member force as a parameter (CAPMEMBER in the first).
void CAPJACOB(RunContext& ctx, CapMat K, CapVec u, CapVecIn r, int k, int noscale, int& status,
              const CapForce& fvec);
void CAPJACOB(RunContext& ctx, CapMat K, CapVec u, CapVecIn r, int k, int noscale, int& status,
              const CapForce& fvec, const CapForce& member);

}  // namespace trelk::analysis
