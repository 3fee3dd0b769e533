#include "kernels/capload.hpp"

#include "core/context.hpp"
#include "model/input_records.hpp"

namespace trelk::analysis {

namespace {

bool planar(const RunContext& ctx) { return ctx.run.anlctl.model == 2; }

// Adds one load, with its values as a load record holds them, to the sums S at the cap
// origin: its forces, and its moments plus the moments of its forces about the origin
// (r x F, r the point where it acts). The planar form takes FX, FY, MZ, x and y only.
// The point-of-definition loads go through the same sums, so that a load given either
// way gives the same vector to the last bit.
void add_load(bool planar_model, const model::Conload& L, const Vec1<double, 6>& S) {
  if (planar_model) {
    S(1) += L.fx;
    S(2) += L.fy;
    S(6) += L.mz + L.x * L.fy - L.y * L.fx;
    return;
  }
  S(1) += L.fx;
  S(2) += L.fy;
  S(3) += L.fz;
  S(4) += L.mx + L.y * L.fz - L.z * L.fy;
  S(5) += L.my + L.z * L.fx - L.x * L.fz;
  S(6) += L.mz + L.x * L.fy - L.y * L.fx;
}

void zero(CapVec V) {
  for (double& v : V) v = 0.0;
}

}  // namespace

void EQLOADORIG(const RunContext& ctx, int k, CapVec Vv) {
  const model::CaseLoads& lc = ctx.input.loadinput.lcase(k);
  zero(Vv);
  if (lc.CASEPTDEF == 1) return;

  const Vec1<double, 6> V{Vv};
  const bool pl = planar(ctx);
  const int n = ctx.input.caseset.lcase(k).nconc;
  for (int j = 1; j <= n; ++j) add_load(pl, lc.conload(j), V);

  const double c = lc.scale;
  for (int i = 1; i <= 6; ++i) V(i) = c * V(i);
}

void EQLOADCOMB(const RunContext& ctx, int m, CapVec Vv) {
  double T[6] = {};
  double R[6];
  const model::CombLoads& cl = ctx.input.loadinput.lcomb(m);
  const int n = ctx.input.caseset.lcomb(m).nterms;
  for (int i = 1; i <= n; ++i) {
    const model::CombTerm& t = cl.term(i);
    // A case given at a point of definition has no load at the origin of its own.
    if (ctx.input.loadinput.lcase(t.caseno).CASEPTDEF == 1) continue;
    EQLOADORIG(ctx, t.caseno, R);
    for (int s = 0; s < 6; ++s) T[s] += t.factor * R[s];
  }
  for (int s = 0; s < 6; ++s) Vv[static_cast<std::size_t>(s)] = T[s];
}

void LCDOFSET(const RunContext& ctx, int k, CapVec Vv, CapVec PLv, CapVec PDv, CapVec PCv, CapFlags PFv) {
  zero(PCv);
  zero(Vv);
  zero(PLv);
  zero(PDv);
  const model::CaseLoads& lc = ctx.input.loadinput.lcase(k);
  if (lc.CASEPTDEF == 0) return;

  const Vec1<double, 6> V{Vv}, PL{PLv}, PD{PDv}, PC{PCv};
  const Vec1<int, 6> PF{PFv};
  const model::Ptdef& p = lc.ptdef;
  const bool pl = planar(ctx);

  // Per input DOF its switch, displacement and load; the switch keeps only the given
  // one of the two (any other switch value keeps both).
  int sw[7];
  double u[7], f[7];
  const int ndof = pl ? 3 : 6;
  for (int i = 1; i <= 6; ++i) {
    sw[i] = p.flag(i);
    u[i] = p.disp(i);
    f[i] = p.load(i);
  }
  for (int i = 1; i <= ndof; ++i) {
    if (sw[i] == 0)
      f[i] = 0.0;
    else if (sw[i] == 1)
      u[i] = 0.0;
  }

  if (!pl) {
    // Cap slot m takes input DOF s(m): X, Y, Z, about X, about Y, about Z from the input
    // order X, Y, about Z, Z, about Y, about X.
    static constexpr int s[7] = {0, 1, 2, 4, 6, 5, 3};
    for (int m = 1; m <= 6; ++m) {
      PF(m) = sw[s[m]];
      PL(m) = f[s[m]];
      PD(m) = u[s[m]];
    }
    PC(1) = p.x;
    PC(2) = p.y;
    PC(3) = p.z;
    // The given loads act at the point: moved to the origin like a concentrated load.
    model::Conload at_point;
    at_point.fx = PL(1);
    at_point.fy = PL(2);
    at_point.fz = PL(3);
    at_point.mx = PL(4);
    at_point.my = PL(5);
    at_point.mz = PL(6);
    at_point.x = p.x;
    at_point.y = p.y;
    at_point.z = p.z;
    add_load(false, at_point, V);
  } else {
    PF(1) = sw[1];
    PF(2) = sw[2];
    PF(6) = sw[3];
    PL(1) = f[1];
    PL(2) = f[2];
    PL(3) = f[3];
    PD(1) = u[1];
    PD(2) = u[2];
    PD(6) = u[3];
    PC(1) = p.x;
    PC(2) = p.y;
    model::Conload at_point;
    at_point.fx = f[1];
    at_point.fy = f[2];
    at_point.mz = f[3];
    at_point.x = p.x;
    at_point.y = p.y;
    add_load(true, at_point, V);
  }

  const double c = lc.scale;
  for (int i = 1; i <= 6; ++i) {
    V(i) = c * V(i);
    PL(i) = c * PL(i);
    PD(i) = c * PD(i);
  }
}

}  // namespace trelk::analysis
