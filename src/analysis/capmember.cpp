/*
 * Models an embedded cap member as a short laterally loaded pile segment hanging below the cap.
 * CAPDISCR splits the member's thickness into equal increments and assigns nodes to soil layers,
 * caching the inputs and result in ctx.state.capmemstate so unchanged input is not discretised
 * again. CAPSOIL and CAPSOIL2D turn a head translation and rotation into a straight-line
 * deflection along the member, take secant moduli from a MemberCurves callable (by default one
 * that calls soil::PYCURVE) and integrate the reactions into resultant forces and moments.
 * CAPMEMBER and CAPMEMBER2D call CAPDISCR and then CAPSOIL or CAPSOIL2D, between the transforms
 * from global cap displacements into the member frame and back, with the result scaled by
 * PILENROW. CAPJACOB builds a 6×6 stiffness by central differences of a group force function plus
 * a member force, with steps sized by SCALETOL.
 */
#include "analysis/capmember.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "kernels/matkernels.hpp"
#include "kernels/piletrans.hpp"
#include "model/channels.hpp"
#include "model/codes.hpp"
#include "model/tables.hpp"
#include "pile/diffsteps.hpp"
#include "shared/logtexts.hpp"
#include "soil/pyuser.hpp"

namespace trelk::analysis {

namespace {

using model::fch::RESULTSFILE;
using model::fch::RUNTIMEFILE;

// Node arrays of one member evaluation: by node number (element j = node j, element 0
// unused) and by node slot (node k in element k + 4), for at most 200 increments.
constexpr int kMaxIncrements = model::kNodeSlots - 7;
constexpr std::size_t kNodeArray = model::kNodeSlots + 1;

// The increment count of the member, within the node limit (the input reader rejects
// counts outside 1 to 200).
int increments(const RunContext& ctx) { return std::clamp(ctx.input.cappassin.nincr, 1, kMaxIncrements); }

// Clamped to the table's capacity, so a count of 0 means no layer, which discretise reports as the
// pile extending below the deepest layer.
int layer_count(const RunContext& ctx) { return std::clamp(ctx.tables.soillayers.NLAYER, 0, model::kMaxSoilLayers); }

// Writes the fatal message to both the results and runtime files and sets status; L is printed as
// E10.2 with the first three characters of ULEN3 filling the A3 unit field.
void below_deepest_layer(RunContext& ctx, double L, int& status) {
  static const io::Format fmt(
      "(/,/,/,5X,'" TRELK_TEXT_FATAL_ERROR "',/,5X,'THE PILE LENGTH, ',E10.2,'(',A3,')',', EXTENDS BELOW THE',/,5X,"
      "'BOTTOM OF THE DEEPEST LAYER.')");
  const std::string unit = ctx.tables.unitnames.ULEN3.substr(0, 3);
  io::write(ctx.run.units, RESULTSFILE, fmt, L, unit);
  io::write(ctx.run.units, RUNTIMEFILE, fmt, L, unit);
  status = kStatusPileBelowLayers;
}

void user_curves_note(RunContext& ctx) {
  static const io::Format fmt("(/,5X,'EMBEDDED CAP: THE CAP MEMBER HAS NO USER P-Y CURVES;',/,5X,"
                              "'NO PASSIVE RESISTANCE OF THE CAP IS CONSIDERED.')");
  // The flag lives in run state, so the note appears at most once however many evaluations skip
  // the member.
  if (ctx.state.capmemstate.user_py_note != 0) return;
  ctx.state.capmemstate.user_py_note = 1;
  io::write(ctx.run.units, RUNTIMEFILE, fmt);
}

// Whether the kept discretisation was made from the current input.
bool kept_matches(const RunContext& ctx, int N, double L, double x0, int user, int nl) {
  const auto& s = ctx.state.capmemstate;
  // Exact floating comparisons: any change of thickness or head depth, even by rounding, forces a
  // fresh discretisation. With user curves the layer bounds play no part in discretise, so they
  // are not compared.
  if (!s.kept || s.nincr != N || s.length != L || s.headx != x0 || s.user_py != user || s.nlayer != nl) return false;
  if (user == 1) return true;
  for (int k = 1; k <= nl; ++k) {
    if (s.xtop(k) != ctx.tables.soillayers.XTOP(k) || s.xbot(k) != ctx.tables.soillayers.XBOT(k)) return false;
  }
  return true;
}

void keep(RunContext& ctx, int N, double L, double x0, int user, int nl, int status) {
  auto& s = ctx.state.capmemstate;
  s.kept = true;
  // The status is kept as well, so a failing input is not discretised again but reported again by
  // CAPDISCR on each call.
  s.status = status;
  s.nincr = N;
  s.length = L;
  s.headx = x0;
  s.user_py = user;
  s.nlayer = nl;
  for (int k = 1; k <= nl; ++k) {
    s.xtop(k) = ctx.tables.soillayers.XTOP(k);
    s.xbot(k) = ctx.tables.soillayers.XBOT(k);
  }
}

// The discretisation itself; returns its status.
int discretise(RunContext& ctx, int m, int N, double L, double x0, int user, int nl) {
  auto& A = ctx.run.arrays;
  auto& sl = ctx.tables.soillayers;
  // Uniform spacing: node j lies at x0 + (j - 1) h, accumulated node by node.
  const double h = L / N;
  A.NODEDEPTH(m, 1) = x0;

  if (user == 1) {
    for (int j = 2; j <= N + 1; ++j) A.NODEDEPTH(m, j) = A.NODEDEPTH(m, j - 1) + h;
    // User curves need no layer-node ranges, so both ends are zeroed for every layer.
    for (int k = 1; k <= nl; ++k) A.LAYNODE2(m, k) = A.LAYNODE1(m, k) = 0;
    return 0;
  }

  int status = 0;
  if (nl < 1) {
    // No soil layer: every node lies below the (missing) soil.
    below_deepest_layer(ctx, L, status);
    return status;
  }

  std::array<int, model::kMaxSoilLayers + 2> first{};
  std::array<int, model::kMaxSoilLayers + 2> last{};
  // Writes a sentinel top for the layer past the deepest into the shared soil table; first and
  // last hold nl + 2 elements so that index nl + 1 is valid.
  sl.XTOP(nl + 1) = sl.XBOT(nl);
  const double bottom = sl.XBOT(nl);

  int k = 1;
  // Example: x0 = 0, L = 2, N = 4 (nodes at 0, 0.5, 1, 1.5, 2) with layers [0, 1.2] and [1.2, 3]:
  // layer 1 is entered at node 1, layer 2 at node 4 (1.2 <= 1.5), first[3] becomes 5, and the
  // loops below give layer 1 nodes 1 to 3 and layer 2 nodes 4 to 5.
  for (int j = 1; j <= N + 1; ++j) {
    // At most one layer is entered per node.
    if (k <= nl && sl.XTOP(k) <= A.NODEDEPTH(m, j)) {
      first[k] = j;
      ++k;
    }
    if (j < N + 1) {
      const double next = A.NODEDEPTH(m, j) + h;
      A.NODEDEPTH(m, j + 1) = next;
      // A node deeper than the deepest layer's bottom stops with a fatal status; the depths
      // already written stay in NODEDEPTH.
      if (next > bottom) {
        below_deepest_layer(ctx, L, status);
        return status;
      }
    }
  }
  // The next layer not entered is marked as starting at the tip node, N + 1.
  first[k] = N + 1;

  const double tip = A.NODEDEPTH(m, N + 1);
  for (int i = 1; i <= nl; ++i) {
    // A layer whose bottom reaches the tip keeps nodes down to N + 1, and a following layer that
    // starts only at the tip is marked empty with first 0.
    if (sl.XBOT(i) < tip) {
      last[i] = first[i + 1] - 1;
    } else {
      last[i] = N + 1;
      if (first[i + 1] == N + 1) first[i + 1] = 0;
    }
  }
  // The deepest layer always runs to the tip.
  last[nl] = N + 1;
  for (int i = nl; i >= 2; --i) {
    // Walking upward, a layer with no first node that shares its last node with the layer above is
    // emptied too, so both of its ends become 0.
    if (last[i] == last[i - 1] && first[i] == 0) last[i] = 0;
  }
  for (int i = 1; i <= nl; ++i) {
    // LAYNODE2 receives the first node of each layer and LAYNODE1 the last.
    A.LAYNODE2(m, i) = first[i];
    A.LAYNODE1(m, i) = last[i];
  }
  return 0;
}

void pycurve_of_member(RunContext& ctx, int type, int& status, int m, soil::NodeIn DEFL, soil::NodeOut ESEC) {
  // Soil movement does not act on the member; the force and reaction outputs are unused.
  std::array<double, kNodeArray> zero{}, fsmov{}, preac{};
  // Every span handed to PYCURVE is cut to DEFL's length.
  const std::size_t n = DEFL.size();
  const std::span<const double> z(zero.data(), n);
  soil::PYCURVE(ctx, type, status, m, m, DEFL, ESEC, z, z, std::span<double>(fsmov.data(), n),
                std::span<double>(preac.data(), n));
}

// Step 2 of the soil response with user p-y curves: SOILMOD for the member, its moduli
// discarded; only its checks and messages take effect. The member has no curve set of
// its own, so it is skipped then (and noted once per run).
void user_curves_step(RunContext& ctx, int m, int N, std::span<const double> r) {
  auto& A = ctx.run.arrays;
  if (A.PILEPYSET(m) <= 0) {
    user_curves_note(ctx);
    return;
  }
  std::array<double, kNodeArray> defls{}, esecs{}, zero{}, fsmov{}, preac{};
  // SOILMOD takes deflections by node slot, so node j (0-based from the head) is placed through
  // model::node_slot; the slot spans have N + 8 elements and the node spans N + 2.
  for (int j = 0; j <= N; ++j) defls[model::node_slot(j)] = r[static_cast<std::size_t>(j)];
  const std::size_t ns = static_cast<std::size_t>(N) + 8;  // slots 1 .. N + 7
  const std::size_t nn = static_cast<std::size_t>(N) + 2;  // nodes 1 .. N + 1
  soil::SOILMOD(ctx, m, std::span<const double>(defls.data(), ns), std::span<double>(esecs.data(), ns),
                std::span<const double>(zero.data(), nn), std::span<const double>(zero.data(), nn),
                std::span<double>(fsmov.data(), nn), std::span<double>(preac.data(), nn));
}

// The moduli of the member's curves at the deflections defl(0..N) (node j = head + j h);
// the member flag is 1 while the curves are built.
void member_moduli(RunContext& ctx, const MemberCurves& curves, int m, int N, std::span<const double> defl,
                   std::span<double> S, int& status) {
  std::array<double, kNodeArray> d{}, e{};
  // The curves take node numbers from 1, so deflection j goes to element j + 1 and element 0 stays
  // unused; the moduli come back the same way.
  for (int j = 0; j <= N; ++j) d[static_cast<std::size_t>(j + 1)] = defl[static_cast<std::size_t>(j)];
  const std::size_t n = static_cast<std::size_t>(N) + 2;
  // ctx.state.capmemstate.member is 1 only for the duration of the curve call and is reset right
  // after it, whatever status the call reports.
  ctx.state.capmemstate.member = 1;
  curves(ctx, member_type(ctx), status, m, std::span<const double>(d.data(), n), std::span<double>(e.data(), n));
  ctx.state.capmemstate.member = 0;
  for (int j = 0; j <= N; ++j) S[static_cast<std::size_t>(j)] = e[static_cast<std::size_t>(j + 1)];
}

// Weighted sums over the nodes j = 0..N of the reactions p_j: sum w_j p_j and
// sum w_j a_j p_j.
void member_sums(int N, double h, std::span<const double> p, double& force, double& moment) {
  // Trapezoidal weights, h/2 at the two end nodes and h between; the end half-intervals use their
  // own centroids as arms, h/4 and L - h/4. Example: N = 2, h = 1, p = (1, 1, 1) gives force 0.5 +
  // 1 + 0.5 = 2 and moment 0.125 + 1 + 0.875 = 2, the integrals of 1 and x over [0, 2].
  force = 0.5 * h * p[0];
  moment = 0.5 * h * 0.25 * h * p[0];
  double a = 0.0;
  for (int j = 1; j < N; ++j) {
    a += h;
    force += h * p[static_cast<std::size_t>(j)];
    moment += h * a * p[static_cast<std::size_t>(j)];
  }
  a += 0.75 * h;
  force += 0.5 * h * p[static_cast<std::size_t>(N)];
  moment += 0.5 * h * a * p[static_cast<std::size_t>(N)];
}

// The member's curves from the p-y frame.
MemberCurves default_curves() { return MemberCurves(pycurve_of_member); }

}  // namespace

// The member occupies the slot after the last pile in every per-pile array.
int member_slot(const RunContext& ctx) { return ctx.run.numconst.npiles + 1; }

// One type past the pile types; ntypes is clamped so the result lies in 1 to kMaxPileTypes.
int member_type(const RunContext& ctx) {
  return std::clamp(ctx.input.arrangeinput.ntypes, 0, model::kMaxPileTypes - 1) + 1;
}

void CAPDISCR(RunContext& ctx, int& status) {
  status = 0;
  const int m = member_slot(ctx);
  const int N = increments(ctx);
  const double L = ctx.tables.capmemgeom.thick;
  const double x0 = ctx.run.arrays.PILEX(m);
  const int user = ctx.run.anlctl.user_py_ctl() == 1 ? 1 : 0;
  const int nl = layer_count(ctx);

  // A cached failure is reported again and sets status through below_deepest_layer, without
  // discretising.
  if (kept_matches(ctx, N, L, x0, user, nl)) {
    if (ctx.state.capmemstate.status != 0) below_deepest_layer(ctx, L, status);
    return;
  }
  status = discretise(ctx, m, N, L, x0, user, nl);
  keep(ctx, N, L, x0, user, nl, status);
}

void CAPSOIL(RunContext& ctx, double y0, double tz, double z0, double ty, double& Fy, double& Fz, double& Mz,
             double& My, int& status) {
  CAPSOIL(ctx, default_curves(), y0, tz, z0, ty, Fy, Fz, Mz, My, status);
}

void CAPSOIL(RunContext& ctx, const MemberCurves& curves, double y0, double tz, double z0, double ty, double& Fy,
             double& Fz, double& Mz, double& My, int& status) {
  const int m = member_slot(ctx);
  const int N = increments(ctx);
  const double h = ctx.tables.capmemgeom.thick / N;
  std::array<double, kNodeArray> y{}, z{}, r{}, S{};
  double x = 0.0;
  for (int j = 0; j <= N; ++j) {
    const auto i = static_cast<std::size_t>(j);
    // Straight-line deflection: y grows with tz and z falls with ty along the depth x; the
    // resultant r is what the curves see, and the modulus at a node is then applied to each
    // component.
    y[i] = y0 + tz * x;
    z[i] = z0 - ty * x;
    r[i] = std::sqrt(y[i] * y[i] + z[i] * z[i]);
    x += h;
  }
  // With user curves SOILMOD runs first for its checks; the moduli still come from curves.
  if (ctx.run.anlctl.user_py_ctl() == 1) user_curves_step(ctx, m, N, r);
  member_moduli(ctx, curves, m, N, r, S, status);
  if (status != 0) return;
  std::array<double, kNodeArray> py{}, pz{};
  for (int j = 0; j <= N; ++j) {
    const auto i = static_cast<std::size_t>(j);
    py[i] = S[i] * y[i];
    pz[i] = S[i] * z[i];
  }
  double sy, my, sz, mz;
  member_sums(N, h, py, sy, my);
  member_sums(N, h, pz, sz, mz);
  // Reactions oppose the deflection, hence the negations; My keeps the sign of the z sum while Mz
  // negates the y sum, matching z = z0 - ty x against y = y0 + tz x.
  Fy = -sy;
  Fz = -sz;
  Mz = -my;
  My = mz;
}

void CAPSOIL2D(RunContext& ctx, double y0, double t, double& F, double& M, int& status) {
  CAPSOIL2D(ctx, default_curves(), y0, t, F, M, status);
}

void CAPSOIL2D(RunContext& ctx, const MemberCurves& curves, double y0, double t, double& F, double& M, int& status) {
  const int m = member_slot(ctx);
  const int N = increments(ctx);
  const double h = ctx.tables.capmemgeom.thick / N;
  std::array<double, kNodeArray> d{}, S{}, p{};
  double x = 0.0;
  for (int j = 0; j <= N; ++j) {
    // The planar case needs no resultant: d may be negative and S multiplies it directly.
    d[static_cast<std::size_t>(j)] = y0 + t * x;
    x += h;
  }
  if (ctx.run.anlctl.user_py_ctl() == 1) user_curves_step(ctx, m, N, d);
  member_moduli(ctx, curves, m, N, d, S, status);
  if (status != 0) return;
  for (int j = 0; j <= N; ++j) p[static_cast<std::size_t>(j)] = S[static_cast<std::size_t>(j)] * d[static_cast<std::size_t>(j)];
  double s, mm;
  member_sums(N, h, p, s, mm);
  F = -s;
  M = -mm;
}

void CAPMEMBER(RunContext& ctx, CapVec F, CapVecIn u, int& status) { CAPMEMBER(ctx, default_curves(), F, u, status); }

void CAPMEMBER(RunContext& ctx, const MemberCurves& curves, CapVec F, CapVecIn u, int& status) {
  std::fill(F.begin(), F.end(), 0.0);
  const int m = member_slot(ctx);
  std::array<double, 36> TT{}, T{}, R{}, RT{};
  // Displacements go through T and then RT into the member frame; forces come back through R and
  // then TT.
  PILETRANS(ctx, m, TT, T, R, RT);
  std::array<double, 6> w{}, v{};
  TRANSF6(w, T, u, 1);
  TRANSF6(v, RT, w, 1);

  CAPDISCR(ctx, status);
  if (status != 0) return;
  double Fy = 0.0, Fz = 0.0, Mz = 0.0, My = 0.0;
  // v[1] and v[2] are the local lateral translations, v[5] and v[4] the rotations paired with them
  // as tz and ty.
  CAPSOIL(ctx, curves, v[1], v[5], v[2], v[4], Fy, Fz, Mz, My, status);
  if (status != 0) return;

  const double f = ctx.run.arrays.PILENROW(m);
  // Components 0 and 3 stay zero, so the member adds only lateral forces and bending moments; f
  // multiplies the single member's resultants.
  const std::array<double, 6> P{0.0, f * Fy, f * Fz, 0.0, f * My, f * Mz};
  std::array<double, 6> g{}, out{};
  TRANSF6(g, R, P, 1);
  TRANSF6(out, TT, g, 1);
  // F was zeroed first, so on any failure it is returned as zeros.
  for (std::size_t i = 0; i < 6; ++i) F[i] += out[i];
}

void CAPMEMBER2D(RunContext& ctx, std::span<double, 3> F, std::span<const double, 3> u, int& status) {
  CAPMEMBER2D(ctx, default_curves(), F, u, status);
}

void CAPMEMBER2D(RunContext& ctx, const MemberCurves& curves, std::span<double, 3> F, std::span<const double, 3> u,
                 int& status) {
  std::fill(F.begin(), F.end(), 0.0);
  const auto& A = ctx.run.arrays;
  const int m = member_slot(ctx);
  const double a = A.PILEANGLE(m);
  const double s = std::sin(a), c = std::cos(a);
  const double X = A.PILEHEADX(m), Y = A.PILEHORZ(m);
  // M by columns (rows (c, s, X s - Y c), (-s, c, X c + Y s), (0, 0, 1)) and its transpose.
  const std::array<double, 9> M{c, -s, 0.0, s, c, 0.0, X * s - Y * c, X * c + Y * s, 1.0};
  const std::array<double, 9> MT{c, s, X * s - Y * c, -s, c, X * c + Y * s, 0.0, 0.0, 1.0};
  std::array<double, 3> v{};
  MATVEC3N(v, M, u, 1);

  CAPDISCR(ctx, status);
  if (status != 0) return;
  double Fl = 0.0, Ml = 0.0;
  // v[1] is the lateral translation and v[2] the rotation at the member head.
  CAPSOIL2D(ctx, curves, v[1], v[2], Fl, Ml, status);
  if (status != 0) return;

  const double f = A.PILENROW(m);
  const std::array<double, 3> P{0.0, f * Fl, f * Ml};
  std::array<double, 3> R{};
  MATVEC3N(R, MT, P, 1);
  for (std::size_t i = 0; i < 3; ++i) F[i] += R[i];
}

void SCALETOL(CapVecIn r, double& hT, double& hR, int noscale, int k) {
  if (noscale == 1) return;
  // In the first two iterations only the translational step shrinks, without looking at r.
  if (k <= 2) {
    hT *= pile::kSmallFactor;
    return;
  }
  const double t = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double q = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  // Later, a step above 1% of the norm of r's translational or rotational part is shrunk once: hT
  // = 0.01 is shrunk against a norm of 0.5 (1 > 0.5) and kept against 2.
  if (100.0 * hT > t) hT *= pile::kSmallFactor;
  if (100.0 * hR > q) hR *= pile::kRotSmallFactor;
}

void CAPJACOB(RunContext& ctx, CapMat K, CapVec u, CapVecIn r, int k, int noscale, int& status,
              const CapForce& fvec) {
  // The default member force is this file's CAPMEMBER.
  const CapForce member = [](RunContext& c, CapVec F, CapVecIn U, int& st) { CAPMEMBER(c, F, U, st); };
  CAPJACOB(ctx, K, u, r, k, noscale, status, fvec, member);
}

void CAPJACOB(RunContext& ctx, CapMat K, CapVec u, CapVecIn r, int k, int noscale, int& status,
              const CapForce& fvec, const CapForce& member) {
  // The status on return is that of the evaluations, never the one received.
  status = 0;
  // The translational step depends on the unit system; the rotational step is fixed before
  // scaling.
  double hT = pile::base_step(ctx.run.numconst.unitsys);
  double hR = pile::kRotStep;
  SCALETOL(r, hT, hR, noscale, k);
  const std::array<double, 6> step{hT, hT, hT, hR, hR, hR};

  const std::array<double, 6> keep{u[0], u[1], u[2], u[3], u[4], u[5]};
  std::array<std::array<double, 6>, 6> fplus{}, fminus{};
  std::array<double, 6> group{};
  // One perturbed evaluation; false when the group evaluation failed (u is then restored).
  auto evaluate = [&](std::size_t j, double sign, std::array<double, 6>& out) {
    // u[j] is restored after each evaluation, on failure as well, so perturbations never
    // accumulate.
    u[j] = keep[j] + sign * step[j];
    fvec(ctx, group, u, status);
    if (status != 0) {
      u[j] = keep[j];
      return false;
    }
    member(ctx, out, u, status);
    u[j] = keep[j];
    return true;
  };
  for (std::size_t j = 0; j < 6; ++j) {
    // Six forward, then six backward perturbations; the first failing group evaluation returns
    // with K untouched and u back at its entry values.
    if (!evaluate(j, 1.0, fplus[j])) return;
  }
  for (std::size_t j = 0; j < 6; ++j) {
    if (!evaluate(j, -1.0, fminus[j])) return;
  }
  for (std::size_t j = 0; j < 6; ++j) {
    // Central difference: K[j * 6 + i] = (F_i(u + h_j e_j) - F_i(u - h_j e_j)) / (2 h_j), so the
    // six entries from j * 6 are derivatives with respect to u_j; 3.02 and 2.98 with h_j = 0.01
    // give 2.
    for (std::size_t i = 0; i < 6; ++i) K[j * 6 + i] = (fplus[j][i] - fminus[j][i]) / step[j] * 0.5;
  }
  for (std::size_t i = 0; i < 6; ++i) u[i] = keep[i];
}

}  // namespace trelk::analysis
