// The p-y curve frame: dispatch over the soil layers, the shared builder loop, the
// multipliers by depth and the equivalent depth of layered soil.
#include "soil/pycurve.hpp"
#include "model/codes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "report/common/print.hpp"
#include "model/nodegeom.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "model/channels.hpp"
#include "core/status.hpp"
#include "soil/pyapisand.hpp"
#include "soil/pycache.hpp"
#include "soil/pyelastic.hpp"
#include "soil/pyliqsand.hpp"
#include "soil/pyrock.hpp"
#include "soil/pysand.hpp"
#include "soil/pysilt.hpp"
#include "soil/pysoftclay.hpp"
#include "soil/pystiffclay.hpp"
#include "soil/pystiffwater.hpp"
#include "soil/pyuser.hpp"
#include "soil/sectprops.hpp"
#include "soil/soilprops.hpp"

namespace trelk::soil {

namespace soilcode = model::soilcode;

namespace {

using model::fch::ECHOFILE;
using model::fch::PLOTFILE;

// A node less than this below the ground line has no soil (1e-6 as a single).
constexpr double kInSoil = 9.999999974752427e-7;

// The p-y print request as the frame reads it: 0 during the analysis, 1 while curves are
// printed or written to the curve file. Any other value of the word (a report asked for
// with another request value) is taken as 1.
int print_request(const RunContext& ctx) { return ctx.state.pyreport.pyprint != 0 ? 1 : 0; }

// One layer: the builder of the layer's soil-model code (any code outside 1 to 14 is
// soft clay). The builder gets its own copy of type.
void dispatch_builder(RunContext& ctx, int code, int type, int layer, int& status, int pile, int mpile,
                      NodeIn DEFL, NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV,
                      NodeOut PREAC) {
  switch (code) {
    case soilcode::kSand:  // sand
      PYSAND(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kSilt:  // silt
      PYSILT(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kApiSand:  // API sand
      PYAPISAND(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      // The API sand model leaves the PI word at 3.141592653589793 after every call. During
      // the analysis (parallel pile loops) the word already holds that value, set by the
      // input echo before any analysis, so it is not written there: only the serial report
      // and curve-file writers, which may have changed the word, get it back here.
      if (report_mode(ctx)) ctx.run.numconst.pi = 3.141592653589793;
      break;
    case soilcode::kVuggyLimestone:  // vuggy limestone
      PYLIMESTONE(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kWeakRock:  // weak rock
      PYWEAKROCK(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kLiquefiedSand:  // liquefied sand
      PYLIQSAND(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kUserCurves:  // PYUSER: user-defined p-y curves; it reports through the solver status
      PYUSER(ctx, type, layer, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kStiffClayWater:  // stiff clay with free water
      PYSTIFFWATER(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kStiffClay:  // stiff clay without free water
      PYSTIFFCLAY(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kStiffClayK:  // stiff clay without free water, with initial k
      PYSTIFFCLAYK(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kElastic:  // elastic subgrade
      PYELASTIC(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kSoftClayJ:
      PYSOFTCLAYJ(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    case soilcode::kSoftClayK:
      PYSOFTCLAYK(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
    default:  // 1 and every code outside 1 to 14
      PYSOFTCLAY(ctx, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC);
      break;
  }
}

// Positive root of a2 z^2 + a1 z = F.
double wedge_root(double a1, double a2, double F) {
  if (a2 == 0.0) return F / a1;
  return (-a1 + std::sqrt(a1 * a1 + 4.0 * a2 * F)) / (2.0 * a2);
}

// Clay families: wedge integral a1 z + a2 z^2 up to the transition depth xr, then the
// flow resistance. f is the cyclic factor (1 static). The factor scales the whole
// resistance, the wedge included, so that the equivalent depth is continuous at xr and
// equals the true depth of the layer top when the layers above have the same soil.
double clay_family(double F, double xr, double a1, double a2, double flow, double f) {
  const double Fxr = f * (a1 * xr + a2 * (xr * xr));
  if (Fxr < F) return xr + (F - Fxr) / (f * flow);
  return wedge_root(f * a1, f * a2, F);
}

double cyclic_factor(int loadkind) { return loadkind == 1 ? 1.0 : sp(0.72); }

// Stiff clay with free water (code 2): 40 steps down to zc.
double eqdepth_stiffwater(RunContext& ctx, int pile, int type, double F, const EqDepthTerms& t,
                          int loadkind) {
  const double b = t.b, c = t.c, ca = t.ca, g = t.gamma;
  const double zc = (sp(11.0) * c - sp(2.0) * ca) * b / (g * b + sp(2.83) * ca);
  const double h = zc / 40.0;
  const double grd = ctx.run.arrays.PILEGRDX(pile);
  double sum = 0.0, factor = 0.0;
  for (int i = 1; i <= 40; ++i) {
    const double depth = i * h;
    const double As = DEPTHFACA(ctx, pile, type, grd + depth);
    const double Ac = DEPTHFACB(ctx, pile, type, grd + depth);
    factor = (loadkind == 1) ? sp(1.225) * std::sqrt(As) - sp(0.411) - sp(0.75) * As
                             : sp(0.936) * Ac - sp(0.418) * As;
    const double prev = sum;
    sum += h * factor * ((g * b + sp(2.83) * ca) * depth + sp(2.0) * ca * b);
    if (sum > F) return depth - h * (sum - F) / (sum - prev);
  }
  return zc + (F - sum) / (sp(11.0) * c * b * factor);
}

// Sand (4), silt (7) and API sand (8): 50 steps down to the transition depth zt, each
// adding the step times the wedge resistance at the step's end, A gamma H (C1 H + C2 b),
// for silt with its cohesive part c (3b + 0.5 H) + gamma b H; below zt the deep
// resistance at the node's depth (silt adds 9 c b). The step-end sum runs ahead of the
// integral by half a step, so for two layers of the same sand the lower layer's top lies
// up to zt / 100 above its true depth; silt's layer sums count only its frictional part,
// so a silt layer under the same silt is placed shallower still.
double eqdepth_sandfamily(RunContext& ctx, int pile, int type, int code, double F, const EqDepthTerms& t,
                          int loadkind) {
  const double b = t.b, g = t.gamma, c = t.c;
  const double tb = std::tan(t.beta), ta = std::tan(t.alpha), tp = std::tan(t.phi);
  const double t2 = t.tan2beta;
  const double C1 = tb * (t2 * ta + t.K0 * (tp * std::sin(t.beta) * (1.0 + 1.0 / std::cos(t.alpha)) - ta));
  const double C2 = t2 - t.Ka;
  const double C3 = (t2 * t2) * (t2 + t.K0 * tp) - t.Ka;
  const double zt = (C3 - C2) * b / C1;
  const double h = zt / 50.0;
  const double grd = ctx.run.arrays.PILEGRDX(pile);
  auto wedge = [&](double H) {
    double A;
    if (code == soilcode::kApiSand) {
      A = (loadkind == 1) ? std::max(sp(0.9), sp(3.0) - sp(0.8) * H / b) : sp(0.9);
    } else {
      A = USERZDTAB(ctx, pile, type, grd + H, t.avals, t.azd);
    }
    double w = A * g * H * (C1 * H + C2 * b);
    if (code == soilcode::kSilt) w += c * (sp(3.0) * b + sp(0.5) * H) + g * b * H;
    return w;
  };
  double sum = 0.0;
  for (int k = 1; k <= 50; ++k) {
    const double H = k * h;
    const double prev = sum;
    sum += h * wedge(H);
    if (sum > F) return H - h * (sum - F) / (sum - prev);
  }
  double r = sp(0.88) * C3 * g * b * t.z;
  if (code == soilcode::kSilt) r += sp(9.0) * c * b;
  return zt + (F - sum) / r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The builder's defaults for report mode.

void PyBuilder::report_heading(RunContext& ctx, const PyNode& nd) {
  static const io::Format fmt("(/,37X,'Y,',A2,13X,'P,',A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, ECHOFILE, fmt, u.ULEN2, u.UFORCEK3, u.USLASH, u.ULEN2);
}

void PyBuilder::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  static const io::Format plot("(1P,2(1X,G15.8))");
  report::PRTBLANK(ctx, ECHOFILE, 21);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, yr);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, run::KIPFROMLB(ctx, pr));
  report::PRTEOL(ctx, ECHOFILE);
  io::write(ctx.run.units, PLOTFILE, plot, yr, pr);
}

void PyBuilder::printed_point(RunContext& ctx, const PyNode& nd, double y, double p, double& yr,
                              double& pr) const {
  const double pf = ctx.run.arrays.PFACTP1(nd.mpile), yf = ctx.run.arrays.PFACTY1(nd.mpile);
  yr = y * yf;
  pr = p * pf;
  if (nd.rflset) {
    yr = yr * nd.ym;
    pr = pr * nd.pm;
  }
}

void PyBuilderUnmultiplied::report_heading(RunContext& ctx, const PyNode& nd) {
  static const io::Format fmt("(/,37X,'Y',19X,'P',/,37X,A2,16X,A3,A1,A2)");
  const auto& u = ctx.tables.unitnames;
  io::write(ctx.run.units, ECHOFILE, fmt, u.ULEN2, u.UFORCEK3, u.USLASH, u.ULEN2);
}

void PyBuilderUnmultiplied::report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) {
  static const io::Format plot("(1P,2(2X,G15.8))");
  report::PRTBLANK(ctx, ECHOFILE, 21);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, yr);
  report::PRTREAL(ctx, ECHOFILE, 20, 5, run::KIPFROMLB(ctx, pr));
  report::PRTEOL(ctx, ECHOFILE);
  io::write(ctx.run.units, PLOTFILE, plot, yr, pr);
}

void PyBuilderUnmultiplied::printed_point(RunContext& ctx, const PyNode& nd, double y, double p, double& yr,
                                          double& pr) const {
  if (curvefile_mode(ctx)) {
    yr = y;
    pr = p;
    return;
  }
  PyBuilder::printed_point(ctx, nd, y, p, yr, pr);
}

// ---------------------------------------------------------------------------------------

bool report_mode(const RunContext& ctx) { return ctx.state.pyreport.curveout == 1; }

bool curvefile_mode(const RunContext& ctx) { return report_mode(ctx) && ctx.state.curvepoint.flag == 1; }

void PMULTDEPTH(const RunContext& ctx, int pile, int& set, double depth, double& pfac, double& yfac) {
  set = ctx.run.arrays.PILERFLSET(pile);
  pfac = 1.0;
  yfac = 1.0;
  const auto& rf = ctx.input.redfactors;
  if (set < 1 || set > rf.nsets) return;
  const auto& s = rf.set(set);
  const int n = std::clamp(s.npts, 0, model::kInRflPoints);
  struct Row {
    double depth, p, y;
  };
  pmult_rows(n, depth, [&s](int k) { return Row{s.depth(k), s.pfac(k), s.yfac(k)}; }, pfac, yfac);
}

double eqdepth_clay(double F, double b, double c, double gamma, int loadkind) {
  const double xr = sp(6.0) * c * b / (sp(0.5) * c + gamma * b);
  return clay_family(F, xr, sp(3.0) * c * b, sp(0.25) * c + sp(0.5) * gamma * b, sp(9.0) * c * b,
                     cyclic_factor(loadkind));
}

double eqdepth_clayj(double F, double b, double c, double gamma, double J, int loadkind) {
  const double xr = sp(6.0) * c * b / (J * c + gamma * b);
  return clay_family(F, xr, sp(3.0) * c * b, sp(0.5) * gamma * b + sp(0.5) * J * c, sp(9.0) * c * b,
                     cyclic_factor(loadkind));
}

double eqdepth_stiffclay(double F, double b, double c, double ca, double gamma) {
  const double xr = (sp(9.0) * c - sp(3.0) * ca) * b / (sp(0.5) * c + gamma * b);
  return clay_family(F, xr, sp(3.0) * c * b, sp(0.25) * c + sp(0.5) * gamma * b, sp(9.0) * c * b, 1.0);
}

void EQDEPTH(RunContext& ctx, int pile, int layer, int type, const EqDepthTerms& t) {
  auto& A = ctx.run.arrays;
  double F = 0.0;
  for (int i = 1; i <= layer - 1; ++i) F += A.LAYEQD1(pile, i);
  const int code = ctx.tables.soillayers.KSOIL(layer);
  const int lk = ctx.run.anlctl.loadkind;
  double zeq;
  switch (code) {
    case soilcode::kSoftClayJ:
    case soilcode::kSoftClayK:
      zeq = eqdepth_clayj(F, t.b, t.c, t.gamma, t.J, lk);
      break;
    case soilcode::kStiffClay:
    case soilcode::kStiffClayK:
      zeq = eqdepth_stiffclay(F, t.b, t.c, t.ca, t.gamma);
      break;
    case soilcode::kStiffClayWater:
      zeq = eqdepth_stiffwater(ctx, pile, type, F, t, lk);
      break;
    case soilcode::kSand:
    case soilcode::kSilt:
    case soilcode::kApiSand:
      zeq = eqdepth_sandfamily(ctx, pile, type, code, F, t, lk);
      break;
    default:
      zeq = eqdepth_clay(F, t.b, t.c, t.gamma, lk);
      break;
  }
  // A layer whose own resistance cannot reach the sum above (no strength, a zero width)
  // has no equivalent depth: it takes the true depth of its top.
  if (!std::isfinite(zeq) || zeq < 0.0) {
    zeq = ctx.tables.soillayers.XTOP(layer) - A.PILEGROUND(pile) - A.PILEHEADX(pile);
  }
  A.LAYEQD2(pile, layer) = zeq;
}

// ---------------------------------------------------------------------------------------

void PYBUILDLOOP(RunContext& ctx, PyBuilder& model, int type, int layer, int& status, int pile,
                 int mpile, NodeIn DEFL, NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV,
                 NodeOut PREAC, PyLayerStore* keep) {
  auto& A = ctx.run.arrays;
  const int first = A.LAYNODE2(pile, layer);
  const int last = A.LAYNODE1(pile, layer);
  if (last < first) {
    if (keep != nullptr) keep->complete = true;
    return;
  }

  const bool report = report_mode(ctx);
  const bool cfile = curvefile_mode(ctx);
  const int rq = print_request(ctx);
  const bool cappass = model.cap_pass();
  const int capopt = cappass ? ctx.run.anlctl.embedded_cap_ctl() : 0;
  const bool member = cappass && ctx.state.capmemstate.member == 1;
  // The cap pass keeps the resistance at cap level for the equivalent lateral load.
  const bool capload = cappass && ctx.input.cappassin.equivalent_load(capopt);
  const bool rflsw = ctx.run.anlctl.reduction_ctl() == 1;
  const double headx = A.PILEHEADX(pile);
  const double ground = A.PILEGROUND(pile);
  const double top = ctx.tables.soillayers.XTOP(layer);
  const double bot = ctx.tables.soillayers.XBOT(layer);
  const double capwid = ctx.tables.capanl.capwid;  // the cap width of the analysis, set by the echo
  const double capthk = ctx.input.caprec.capthkx;
  const double pf = A.PFACTP1(mpile);
  const double yf = A.PFACTY1(mpile);
  const bool moving = ctx.input.pileglobals.nsmv > 0 || A.PILESMVFLG(pile) > 0;
  const double tol14 = ctx.run.numconst.tol14;
  // Spacing of the layer's first node and the next one; a layer whose first node is the
  // tip has no next node and takes the spacing above the tip.
  const int ntip = ctx.tables.piletypes.PTNINC(type) + 1;
  const double dx = (first < ntip) ? model::NODEDEPTHV(ctx.run.arrays, pile, first + 1) - model::NODEDEPTHV(ctx.run.arrays, pile, first)
                                   : model::NODEDEPTHV(ctx.run.arrays, pile, first) - model::NODEDEPTHV(ctx.run.arrays, pile, first - 1);
  // Node outputs only for nodes that the caller's arrays hold.
  const int jmax = static_cast<int>(std::min({DEFL.size(), ESEC.size(), SMOV1.size(), SMOV2.size(),
                                              FSMOV.size(), PREAC.size()})) - 1;

  PyOutFrame out;
  out.pf = pf;
  out.yf = yf;
  out.tol14 = tol14;
  out.yfloor = small_deflection_floor(ctx);
  out.moving = moving;
  out.rq = rq;
  out.capload = capload;
  if (keep != nullptr) keep->frame(out);

  PyNode nd;
  nd.pile = pile;
  nd.mpile = mpile;
  nd.type = type;
  nd.layer = layer;
  nd.loadkind = ctx.run.anlctl.loadkind;

  double sum = 0.0;
  for (int pass = (capopt > 0 ? 1 : 2); pass <= 2; ++pass) {
    for (int j = first; j <= last; ++j) {
      if (pass == 1 && j > 1) break;
      const double x = model::NODEDEPTHV(ctx.run.arrays, pile, j);
      if (report && capopt > 0) {
        // In report mode the cap pass takes the nodes within the cap thickness above the
        // head, and the ordinary pass leaves exactly those.
        const bool incap = headx - capthk <= x && x <= headx;
        if (incap != (pass == 1)) continue;
      }
      if (j == first) {
        sum = 0.0;
        A.LAYEQD1(pile, layer) = 0.0;
      }
      nd.j = j;
      nd.pass = pass;
      nd.first = (j == first);
      nd.x = x;
      nd.xp = model::NODEXPV(ctx.run.arrays, pile, j);
      nd.b = (pass == 1 || member) ? capwid : PSECTDIAM(ctx, pile, type, nd.xp);

      // Multipliers by depth.
      nd.pm = 1.0;
      nd.ym = 1.0;
      nd.rflset = false;
      if (rflsw) {
        int set = 0;
        PMULTDEPTH(ctx, pile, set, x, nd.pm, nd.ym);
        nd.rflset = set >= 1;
      }

      if (!model.lookup(ctx, nd, status)) return;

      const double z = x - ground - headx;
      nd.z = z;
      if (cfile) {
        ctx.state.curvepoint.ptkind = model.curve_kind();
        ctx.state.curvepoint.ptinsoil = (z >= kInSoil) ? 1 : 0;
        ctx.state.curvepoint.ptdepth = z;
      }
      if (z < kInSoil) continue;
      A.PILEGRDX(pile) = ground + headx;

      // Equivalent depth.
      if (layer == 1 || !model.uses_eqdepth()) {
        nd.zeq = z;
      } else {
        if (j == first && rq == 0 && A.LAYEQD2(pile, layer) < ctx.run.numconst.tol6) {
          const int c16 = ctx.run.anlctl.eqdepth_ctl(), c17 = ctx.run.anlctl.eqdepth_same_ctl();
          if (c16 == 0 || (c17 == 1 && ctx.tables.soillayers.KSOIL(layer - 1) == ctx.tables.soillayers.KSOIL(layer))) {
            A.LAYEQD2(pile, layer) = top - ground - headx;
          } else {
            EqDepthTerms t;
            t.b = nd.b;
            model.eqdepth_terms(nd, t);
            EQDEPTH(ctx, pile, layer, type, t);
          }
        }
        nd.zeq = x - top + A.LAYEQD2(pile, layer);
      }
      nd.zdpos = nd.zeq + A.PILEGRDX(pile);

      if (!model.curve(ctx, nd, status)) return;

      // Layer sum over the node slices.
      sum += model.layer_sum_term(layer_slice(x, dx, top, bot), nd.loadkind);
      A.LAYEQD1(pile, layer) = sum;

      if (j < 1 || j > jmax) continue;

      if (!report) {
        py_node_output(ctx, pile, model, out, pass, j, nd.rflset, nd.pm, nd.ym, DEFL, ESEC, SMOV1, SMOV2, FSMOV,
                       PREAC);
        if (keep != nullptr) keep->keep(model, nd);
        continue;
      }

      // Report mode: the requested deflections, or the model's 17-point ladder.
      const auto& rqs = ctx.input.pyrequests;
      const auto& report = ctx.state.pyreport;
      int npts = report.npts;
      const bool ladder = npts <= 0;
      if (ladder) npts = 17;
      const int maxpts = cfile ? std::min(model::kInCurveFilePoints, model::kInCurveFileDefl) : model::kInPyReqDefl;
      npts = std::min(npts, maxpts);
      const model::PyRequest* req = nullptr;
      if (!ladder && !cfile) {
        if (report.current < 1 || report.current > model::kInPyRequests) continue;
        req = &rqs.req(report.current);
      }
      for (int k = 1; k <= npts; ++k) {
        double y;
        if (ladder) {
          y = model.ladder(k);
        } else if (cfile) {
          y = ctx.input.curvefile.defl(k);
        } else {
          y = req->defl(k);
        }
        const double p = model.small_deflection(y, tol14) ? model.small_p(y) : model.p(y);
        double yr, pr;
        model.printed_point(ctx, nd, y, p, yr, pr);
        if (cfile) {
          ctx.state.curvepoint.ptdefl(k) = yr;
          ctx.state.curvepoint.ptres(k) = pr;
          continue;
        }
        if (k == 1) {
          model.report_header(ctx, nd);
          io::write_list(ctx.run.units, PLOTFILE, x);
          model.report_heading(ctx, nd);
        }
        model.report_row(ctx, nd, k, yr, pr);
      }
    }
  }
  if (keep != nullptr) {
    keep->complete = true;
    keep->sum_set = true;
    keep->sum = A.LAYEQD1(pile, layer);
  }
}

namespace {

// The store of pile (null for an index the cache has no room for).
PyPileStore* pile_store(RunContext& ctx, int pile) {
  auto& v = ctx.state.pilecache.curves;
  if (pile < 1 || static_cast<std::size_t>(pile) >= v.size()) return nullptr;
  auto& slot = v[static_cast<std::size_t>(pile)];
  if (!slot) slot = std::make_unique<PyPileStore>();
  return dynamic_cast<PyPileStore*>(slot.get());
}

// Everything a frame call in analysis mode reads besides the deflections, the soil
// movements, the multipliers of the pile and the tables that the input echo completes,
// handed to put one value at a time (integers as doubles, exactly).
template <class Put>
void py_inputs(const RunContext& ctx, const PyCall& c, int nl, Put put) {
  const auto& A = ctx.run.arrays;
  put(c.mpile);
  for (std::size_t size : {c.DEFL.size(), c.ESEC.size(), c.SMOV1.size(), c.SMOV2.size(), c.FSMOV.size(), c.PREAC.size()})
    put(static_cast<double>(size));
  soil_table_inputs(ctx, put);
  pile_type_inputs(ctx, c.type, {&model::Psecttables::SECDIAM}, put);
  depth_factor_inputs(ctx, c.pile, put);
  for (int L = 1; L <= nl; ++L) {
    put(A.LAYNODE1(c.pile, L));
    put(A.LAYNODE2(c.pile, L));
    put(A.LAYEQD2(c.pile, L));
  }
  const auto& a = ctx.run.anlctl;
  for (int i = 1; i <= 24; ++i) put(a.ctl(i));
  put(a.loadkind);
  put(a.ncycles);
  put(ctx.state.capmemstate.member);
  put(ctx.input.cappassin.springs);
  put(ctx.tables.capanl.capwid);
  put(ctx.input.caprec.capthkx);
  put(A.PILEHEADX(c.pile));
  put(A.PILEGROUND(c.pile));
  const auto& nc = ctx.run.numconst;
  put(nc.pi);
  put(nc.unitsys);
  put(nc.tol6);
  put(nc.tol14);
  const bool known = c.type >= 1 && c.type <= model::kMaxPileTypes;
  const int n = known ? std::clamp(ctx.tables.piletypes.PTNINC(c.type), 0, model::kNodeSlots - 7) : 0;
  for (int j = 1; j <= n + 1; ++j) {
    put(A.NODEDEPTH(c.pile, j));
    put(A.NODEXP(c.pile, j));
  }
}

// True when the store holds a build for exactly the inputs of this call.
bool store_holds(const RunContext& ctx, const PyPileStore& store, const PyCall& c, int nl) {
  if (!store.valid || store.generation != ctx.state.pilecache.generation) return false;
  return model::key_holds(store.key, [&](auto put) { py_inputs(ctx, c, nl, put); });
}

// A layer the frame visits (every layer, also after a builder has set the status: its
// builder then returns at its first status test).
bool visited(const RunContext& ctx, int pile, int L, int rq) {
  const auto& A = ctx.run.arrays;
  return !(A.LAYNODE2(pile, L) == 0 && (rq == 1 || A.LAYNODE1(pile, L) == 0));
}

#ifdef TRELK_CHECK_CACHES
// The check build (TRELK_CHECK_CACHES): every call answered from a store is also built
// afresh from the same state, and the two must agree bit for bit, or the process ends.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct Outputs {
  std::vector<double> esec, fsmov, preac, sums;
  double grdx1 = 0.0;
};

Outputs outputs_of(const PyCall& c, int nl) {
  Outputs o;
  o.esec.assign(c.ESEC.begin(), c.ESEC.end());
  o.fsmov.assign(c.FSMOV.begin(), c.FSMOV.end());
  o.preac.assign(c.PREAC.begin(), c.PREAC.end());
  for (int L = 1; L <= nl; ++L) o.sums.push_back(c.ctx.run.arrays.LAYEQD1(c.pile, L));
  o.grdx1 = c.ctx.run.arrays.PILEGRDX1(c.pile);
  return o;
}

void restore(const PyCall& c, int nl, const Outputs& o) {
  std::copy(o.esec.begin(), o.esec.end(), c.ESEC.begin());
  std::copy(o.fsmov.begin(), o.fsmov.end(), c.FSMOV.begin());
  std::copy(o.preac.begin(), o.preac.end(), c.PREAC.begin());
  for (int L = 1; L <= nl; ++L) c.ctx.run.arrays.LAYEQD1(c.pile, L) = o.sums[static_cast<std::size_t>(L - 1)];
  c.ctx.run.arrays.PILEGRDX1(c.pile) = o.grdx1;
}

bool same_vec(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (bits(a[i]) != bits(b[i])) return false;
  return true;
}

void dispatch_layers(const PyCall& c, int nl, int rq, int& status) {
  for (int L = 1; L <= nl; ++L) {
    if (!visited(c.ctx, c.pile, L, rq)) continue;
    dispatch_builder(c.ctx, c.ctx.tables.soillayers.KSOIL(L), c.type, L, status, c.pile, c.mpile, c.DEFL, c.ESEC, c.SMOV1,
                     c.SMOV2, c.FSMOV, c.PREAC);
  }
}

void check_replay(const PyCall& c, int nl, const Outputs& before, int& status) {
  const Outputs replayed = outputs_of(c, nl);
  restore(c, nl, before);
  const unsigned long raised = c.ctx.run.sink.records_raised();
  dispatch_layers(c, nl, 0, status);
  const Outputs built = outputs_of(c, nl);
  const bool same = status == 0 && c.ctx.run.sink.records_raised() == raised && same_vec(replayed.esec, built.esec) &&
                    same_vec(replayed.fsmov, built.fsmov) && same_vec(replayed.preac, built.preac) &&
                    same_vec(replayed.sums, built.sums) && bits(replayed.grdx1) == bits(built.grdx1);
  if (!same) {
    std::fprintf(stderr, "p-y store of pile %d does not match a fresh build\n", c.pile);
    std::abort();
  }
}
#endif

}  // namespace

std::unique_ptr<PyLayerStore>& PyPileStore::slot_of(int layer) {
  const std::size_t i = static_cast<std::size_t>(std::max(layer, 0));
  if (layers.size() <= i) layers.resize(i + 1);
  return layers[i];
}

PyPileStore* building_store(RunContext& ctx, int pile) {
  auto& v = ctx.state.pilecache.curves;
  if (pile < 1 || static_cast<std::size_t>(pile) >= v.size() || !v[static_cast<std::size_t>(pile)]) return nullptr;
  auto* s = dynamic_cast<PyPileStore*>(v[static_cast<std::size_t>(pile)].get());
  return (s != nullptr && s->building) ? s : nullptr;
}

void PYCURVE(RunContext& ctx, int type, int& status, int pile, int mpile, NodeIn DEFL, NodeOut ESEC,
             NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  auto& A = ctx.run.arrays;
  const int rq = print_request(ctx);
  A.PILEGRDX(pile) = A.PILEGROUND(pile) + A.PILEHEADX(pile);

  const int nl = std::clamp(ctx.tables.soillayers.NLAYER, 0, model::kMaxSoilLayers);
  const PyCall call{ctx, type, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC};
  PyPileStore* store = (rq == 0 && !report_mode(ctx) && status == 0) ? pile_store(ctx, pile) : nullptr;
  if (store != nullptr && store_holds(ctx, *store, call, nl)) {
#ifdef TRELK_CHECK_CACHES
    const Outputs before = outputs_of(call, nl);
#endif
    for (int L = 1; L <= nl; ++L) {
      if (visited(ctx, pile, L, rq)) store->layers[static_cast<std::size_t>(L)]->replay(call, L);
    }
#ifdef TRELK_CHECK_CACHES
    check_replay(call, nl, before, status);
#endif
  } else {
    if (store != nullptr) {
      store->valid = false;
      store->building = true;
      ++store->builds;
    }
    const unsigned long raised = ctx.run.sink.records_raised();
    std::array<bool, model::kMaxSoilLayers + 1> built{};
    for (int L = 1; L <= nl; ++L) {
      if (!visited(ctx, pile, L, rq)) continue;
      built[static_cast<std::size_t>(L)] = true;
      dispatch_builder(ctx, ctx.tables.soillayers.KSOIL(L), type, L, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2,
                       FSMOV, PREAC);
    }
    if (store != nullptr) {
      store->building = false;
      // Kept only when the build ran through without a status or a record (warnings
      // come out on every call), and every visited layer was built by a model the store
      // can keep (a layer of user curves is not).
      bool keep = status == 0 && ctx.run.sink.records_raised() == raised;
      for (int L = 1; L <= nl && keep; ++L) {
        if (!built[static_cast<std::size_t>(L)]) continue;
        const auto i = static_cast<std::size_t>(L);
        keep = ctx.tables.soillayers.KSOIL(L) != soilcode::kUserCurves && i < store->layers.size() && store->layers[i] &&
               store->layers[i]->complete;
      }
      if (keep) {
        model::key_keep(store->key, [&](auto put) { py_inputs(ctx, call, nl, put); });
        store->generation = ctx.state.pilecache.generation;
        store->valid = true;
      }
    }
    if (status != 0) return;
  }

  // Ground-line pass: no soil above the ground line.
  const double g = A.PILEGROUND(pile) + A.PILEHEADX(pile);
  const int n = std::clamp(ctx.tables.piletypes.PTNINC(type), 0, model::kNodeSlots - 7);
  const int jend = std::min(n + 1, static_cast<int>(ESEC.size()) - 1);
  for (int j = 1; j <= jend; ++j) {
    if (g > A.NODEDEPTH(pile, j)) ESEC[j] = 0.0;
  }
  A.PILEGRDX(pile) = g - A.NODEDEPTH(pile, 1);
}

}  // namespace trelk::soil
