// User-defined p-y curves: SOILMOD (the whole reaction of a pile from its set) and PYUSER
// (the builder of soil-model code 5).
#include "soil/pyuser.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <mutex>

#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "model/nodegeom.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "core/converters.hpp"
#include "soil/pycache.hpp"
#include "model/channels.hpp"

namespace trelk::soil {

namespace {

using model::UserPyCurve;
using model::UserPySet;

// The set of a number, or null when the input has no such set.
const UserPySet* find_set(const RunContext& ctx, int s) {
  const auto& uc = ctx.input.usercurves;
  if (s < 1 || s > uc.nsets || s > uc.set.size()) return nullptr;
  return &uc.set(s);
}

// Curves of a set that can be read.
int curve_count(const UserPySet& S) { return std::clamp(std::min(S.ncurves, S.curve.size()), 0, model::kInPyCurves); }

// Depth of curve k.
double CD(const UserPySet& S, int k) { return S.curve(k).x; }

// The running curve bracket of one call: the index c starts at 2 and never moves back,
// as the nodes come down the pile.
struct Bracket {
  int c = 2;

  // Brackets depth X between curves c1 (upper) and c2 (lower); c1 = c2 when X lies on
  // curve c2. False when X is deeper than the deepest curve. A set of a single curve
  // serves every depth at or above its curve.
  bool place(const UserPySet& S, double X, int& c1, int& c2) {
    const int nc = curve_count(S);
    if (nc < 1) return false;
    if (nc == 1) {
      if (!(X <= CD(S, 1))) return false;
      c1 = c2 = 1;
      return true;
    }
    while (c <= nc && CD(S, c) < X) ++c;
    if (c > nc) return false;
    c2 = c;
    c1 = (CD(S, c) == X) ? c : c - 1;
    return true;
  }
};

// The curves of one node, evaluated at the deflection y.
struct NodeValue {
  double modulus = 0.0;  // secant modulus, interpolated in depth between the two curves
  double pint = 0.0;     // resistance interpolated in depth, without multipliers
  double pdeep = 0.0;    // resistance of the deeper curve, without multipliers
};

// pf, yf: the p- and y-multipliers for closely spaced piles; pm, ym the multipliers by
// depth, applied when rfl is set.
NodeValue evaluate(const UserPySet& S, int c1, int c2, double X, double y, double pf, double yf, bool rfl,
                   double pm, double ym) {
  auto modulus = [&](double p) {
    double e = pf * p / (y * yf);
    if (rfl) e = e * pm / ym;
    return e;
  };
  NodeValue v;
  const double pc = PYUSERVAL(S.curve(c2), y);
  const double ec = modulus(pc);
  v.pdeep = pc;
  const double span = CD(S, c2) - CD(S, c1);
  if (c1 == c2 || !(span > 0.0)) {
    v.modulus = ec;
    v.pint = pc;
    return v;
  }
  const double pc1 = PYUSERVAL(S.curve(c1), y);
  const double ec1 = modulus(pc1);
  const double t = (CD(S, c2) - X) / span;
  v.modulus = ec - (ec - ec1) * t;
  v.pint = pc - (pc - pc1) * t;
  return v;
}

// Soil movement applies to the pile: a movement profile for every pile, or the pile's own
// switch of the load case.
bool movement_active(const RunContext& ctx, int pile) {
  return ctx.input.pileglobals.nsmv > 0 || ctx.run.arrays.PILESMVFLG(pile) > 0;
}

// Increments of a pile type (0 for a type outside the tables).
int increments(const RunContext& ctx, int type) {
  if (type < 1 || type > model::kMaxPileTypes) return -1;
  return std::clamp(ctx.tables.piletypes.PTNINC(type), 0, model::kNodeSlots - 7);
}

}  // namespace

double PYUSERVAL(const UserPyCurve& cv, double y) {
  const int np = std::min({cv.npts, cv.y.size(), cv.p.size()});
  if (np < 1) return 0.0;
  if (np == 1) return cv.p(1);
  for (int i = 2; i <= np; ++i) {
    const double yi = cv.y(i);
    if (yi >= y) {
      if (yi == y) return cv.p(i);
      const double y0 = cv.y(i - 1), p0 = cv.p(i - 1);
      const double dy = yi - y0;
      // Two points at one deflection below y: the first segment is vertical.
      if (!(dy > 0.0)) return p0;
      return p0 + (cv.p(i) - p0) * (y - y0) / dy;
    }
  }
  return cv.p(np);
}

void PYUSERSHORT(RunContext& ctx, int pile) {
  static const io::Format fmt("(/,/,'  -  P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE',', PILE GROUP = ',I5)");
  // Through the run's warning sink: in pile order when a pile loop runs.
  for (int ch : {model::fch::RESULTSFILE, model::fch::RUNTIMEFILE}) ctx.run.sink.warn(ctx.run.units, ch, fmt, pile);
  // Several piles may fail at once in the parallel pile loop; a failure already in the
  // word stands (5 never replaces a failed solution's 1). The pile's own record of it lets
  // the group loops rebuild the word in pile order, so that a tie between a 1 and a 5 goes
  // to the lower-numbered pile whatever the thread count. It is a solver status, not a
  // run status.
  io::combine_solver_status(ctx.state.pilestatus.solvstat, kSolveStatusShortUserCurves);
  ctx.run.sink.pile_solver_status(pile, kSolveStatusShortUserCurves);
}

namespace {

// What SOILMOD finds for one node before it reads the curves at the node's deflection:
// the slots, the depth, the bracketing curves and the multipliers by depth (zero: a node
// above the origin, whose modulus is 0).
struct UserNode {
  std::size_t slot = 0, num = 0;
  bool zero = false, capdefl = false, rfl = false;
  double X = 0.0, pm = 1.0, ym = 1.0;
  int c1 = 0, c2 = 0;
};

// The nodes of one pile as SOILMOD found them, with the values it found them from.
class UserStore final : public model::PileStore {
 public:
  std::vector<double> key;
  std::vector<UserNode> nodes;
  bool valid = false;
};

// Everything SOILMOD reads to find its nodes: the pile type, the head, the pile's set and
// its curve depths, the reduction factors along depth, the cap option and the sizes of
// the caller's arrays.
template <class Put>
void user_inputs(const RunContext& ctx, int pile, int type, std::size_t nslot, std::size_t nnum, Put put) {
  const auto& A = ctx.run.arrays;
  pile_type_inputs(ctx, type, {}, put);
  put(A.PILEHEADX(pile));
  put(ctx.run.anlctl.embedded_cap_ctl());
  put(ctx.input.cappassin.springs);
  depth_factor_inputs(ctx, pile, put);
  put(static_cast<double>(nslot));
  put(static_cast<double>(nnum));
  put(A.PILEPYSET(pile));
  const UserPySet* S = find_set(ctx, std::abs(A.PILEPYSET(pile)));
  if (S == nullptr) return;
  const int nc = curve_count(*S);
  put(nc);
  for (int k = 1; k <= nc; ++k) put(CD(*S, k));
}

UserStore* user_store(RunContext& ctx, int pile) {
  auto& v = ctx.state.pilecache.users;
  if (pile < 1 || static_cast<std::size_t>(pile) >= v.size()) return nullptr;
  auto& slot = v[static_cast<std::size_t>(pile)];
  if (!slot) slot = std::make_unique<UserStore>();
  return dynamic_cast<UserStore*>(slot.get());
}

bool user_store_holds(const RunContext& ctx, const UserStore& st, int pile, int type, std::size_t nslot,
                      std::size_t nnum) {
  if (!st.valid || st.generation != ctx.state.pilecache.generation) return false;
  return model::key_holds(st.key, [&](auto put) { user_inputs(ctx, pile, type, nslot, nnum, put); });
}

// The nodes of SOILMOD in the order it visits them (the cap pass first with an embedded
// cap): false when a node lies deeper than the deepest curve of the set (or there is no
// set), nodes then holding the ones before it.
bool find_nodes(RunContext& ctx, int pile, const UserPySet* S, int n, double h, std::size_t nslot, std::size_t nnum,
                std::vector<UserNode>& nodes) {
  nodes.clear();
  const double headx = ctx.run.arrays.PILEHEADX(pile);
  const int capopt = ctx.run.anlctl.embedded_cap_ctl();
  const bool rflsw = ctx.run.anlctl.reduction_ctl() == 1;
  Bracket br;
  for (int pass = (capopt > 0 ? 1 : 2); pass <= 2; ++pass) {
    const int kmax = (pass == 1) ? std::min(1, n) : n;
    const bool capdefl = pass == 1 && ctx.input.cappassin.equivalent_load(capopt);
    for (int k = 0; k <= kmax; ++k) {
      UserNode u;
      u.slot = static_cast<std::size_t>(k) + 4;
      u.num = static_cast<std::size_t>(k) + 1;
      if (u.slot >= nslot || u.num >= nnum) break;
      const double d = k * h;
      u.X = d + headx;
      u.capdefl = capdefl;
      if (rflsw) {
        int set = 0;
        PMULTDEPTH(ctx, pile, set, d, u.pm, u.ym);
        u.rfl = set >= 1;
      }
      if (u.X < 0.0) {
        u.zero = true;
      } else {
        if (capdefl) u.X = sp(0.99) * headx;
        if (S == nullptr || !br.place(*S, u.X, u.c1, u.c2)) return false;
      }
      nodes.push_back(u);
    }
  }
  return true;
}

#ifdef TRELK_CHECK_CACHES
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The check build: the kept nodes must be the ones found afresh, bit for bit.
void check_nodes(int pile, const std::vector<UserNode>& kept, const std::vector<UserNode>& fresh) {
  bool same = kept.size() == fresh.size();
  for (std::size_t i = 0; same && i < kept.size(); ++i) {
    const UserNode &a = kept[i], &b = fresh[i];
    same = a.slot == b.slot && a.num == b.num && a.zero == b.zero && a.capdefl == b.capdefl && a.rfl == b.rfl &&
           bits(a.X) == bits(b.X) && bits(a.pm) == bits(b.pm) && bits(a.ym) == bits(b.ym) && a.c1 == b.c1 &&
           a.c2 == b.c2;
  }
  if (!same) {
    std::fprintf(stderr, "user-curve store of pile %d does not match the nodes found afresh\n", pile);
    std::abort();
  }
}
#endif

}  // namespace

void SOILMOD(RunContext& ctx, int pile, model::SlotView<const double> DEFLS, model::SlotView<double> ESECS,
             NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  auto& A = ctx.run.arrays;
  const int rq = ctx.state.pyreport.pyprint;
  const double headx = A.PILEHEADX(pile);
  if (rq == 0 || rq == 1) A.PILEGRDX(pile) = A.PILEGROUND(pile) + headx;

  const int type = A.PILEPROP(pile);
  const int n = increments(ctx, type);
  if (n < 0) return;
  const double h = ctx.tables.piletypes.PTINCLEN(type);
  const UserPySet* S = find_set(ctx, std::abs(A.PILEPYSET(pile)));

  const double pf = A.PFACTP1(pile), yf = A.PFACTY1(pile);
  const bool moving = movement_active(ctx, pile);
  const double tol14 = ctx.run.numconst.tol14;
  const std::size_t nslot = std::min(DEFLS.size(), ESECS.size());
  const std::size_t nnum = std::min({SMOV1.size(), SMOV2.size(), FSMOV.size(), PREAC.size()});

  // The curves of a found node read at the node's deflection.
  const auto output = [&](const UserNode& u) {
    if (u.zero) {
      ESECS[u.slot] = 0.0;
      return;
    }
    const double dfl = DEFLS[u.slot];
    double smv = 0.0;
    double y = std::fabs(dfl);
    if (moving) {
      smv = std::sqrt(SMOV1[u.num] * SMOV1[u.num] + SMOV2[u.num] * SMOV2[u.num]);
      y = std::fabs(dfl - smv);
    }
    if (u.capdefl) y = ctx.run.anlctl.capdefl;
    y = std::max(y, tol14);

    const NodeValue v = evaluate(*S, u.c1, u.c2, u.X, y, pf, yf, u.rfl, u.pm, u.ym);
    ESECS[u.slot] = v.modulus;
    if (u.capdefl) A.PILEGRDX1(pile) = v.pint;
    if (rq == 0 && moving) FSMOV[u.num] = v.modulus * smv;
    double P = v.pdeep * pf;
    if (u.rfl) P = P * u.pm;
    PREAC[u.num] = (dfl <= smv) ? P : -P;
  };

  // The nodes are found once and kept in the pile's store while its inputs stay the same.
  UserStore* store = S != nullptr ? user_store(ctx, pile) : nullptr;
  if (store != nullptr && user_store_holds(ctx, *store, pile, type, nslot, nnum)) {
#ifdef TRELK_CHECK_CACHES
    std::vector<UserNode> fresh;
    find_nodes(ctx, pile, S, n, h, nslot, nnum, fresh);
    check_nodes(pile, store->nodes, fresh);
#endif
    for (const UserNode& u : store->nodes) output(u);
    return;
  }
  std::vector<UserNode> local;
  std::vector<UserNode>& nodes = store != nullptr ? store->nodes : local;
  if (store != nullptr) store->valid = false;
  const bool whole = find_nodes(ctx, pile, S, n, h, nslot, nnum, nodes);
  for (const UserNode& u : nodes) output(u);
  if (!whole) {
    PYUSERSHORT(ctx, pile);
    return;
  }
  if (store != nullptr) {
    model::key_keep(store->key, [&](auto put) { user_inputs(ctx, pile, type, nslot, nnum, put); });
    store->generation = ctx.state.pilecache.generation;
    store->valid = true;
  }
}

void PYUSER(RunContext& ctx, int type, int layer, int pile, int mpile, NodeIn DEFL, NodeOut ESEC,
            NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  auto& A = ctx.run.arrays;
  const int first = A.LAYNODE2(pile, layer);
  const int last = A.LAYNODE1(pile, layer);
  if (last < first) return;
  if (increments(ctx, type) < 0) return;
  const double h = ctx.tables.piletypes.PTINCLEN(type);
  const UserPySet* S = find_set(ctx, A.PILEPYSET(pile));

  const bool report = report_mode(ctx);
  const int rq = ctx.state.pyreport.pyprint;
  const int capopt = ctx.run.anlctl.embedded_cap_ctl();
  const double capthk = ctx.input.caprec.capthkx;
  const bool rflsw = ctx.run.anlctl.reduction_ctl() == 1;
  const double headx = A.PILEHEADX(pile);
  const double pf = A.PFACTP1(mpile), yf = A.PFACTY1(mpile);
  const bool moving = movement_active(ctx, pile);
  const double tol14 = ctx.run.numconst.tol14;
  // Node outputs only for the nodes that the caller's arrays hold.
  const int jmax = static_cast<int>(std::min({DEFL.size(), ESEC.size(), SMOV1.size(), SMOV2.size(),
                                              FSMOV.size(), PREAC.size()})) - 1;

  Bracket br;
  double sum = 0.0;
  for (int pass = (capopt > 0 ? 1 : 2); pass <= 2; ++pass) {
    const bool capdefl = pass == 1 && ctx.input.cappassin.equivalent_load(capopt);
    for (int j = first; j <= last; ++j) {
      if (pass == 1 && j > 1) break;
      double x = model::NODEDEPTHV(ctx.run.arrays, pile, j);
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
      if (capdefl) x = sp(0.99) * headx;
      // A node above the head (number 0 or below) has no deflection of its own: outside the
      // cap pass, which takes the cap's deflection, it is left out.
      const bool hasnode = j >= 1 && j <= jmax;
      if (!hasnode && !capdefl) continue;

      double pm = 1.0, ym = 1.0;
      bool rfl = false;
      if (rflsw) {
        int set = 0;
        PMULTDEPTH(ctx, pile, set, x, pm, ym);
        rfl = set >= 1;
      }

      int c1 = 0, c2 = 0;
      if (S == nullptr || !br.place(*S, x, c1, c2)) {
        A.LAYEQD1(pile, layer) = sum;
        PYUSERSHORT(ctx, pile);
        return;
      }

      const double dfl = hasnode ? DEFL[j] : 0.0;
      double smv = 0.0;
      double y = std::fabs(dfl);
      if (hasnode && moving) {
        smv = std::sqrt(SMOV1[j] * SMOV1[j] + SMOV2[j] * SMOV2[j]);
        y = std::fabs(dfl - smv);
      }
      if (capdefl) y = ctx.run.anlctl.capdefl;
      y = std::max(y, tol14);

      const NodeValue v = evaluate(*S, c1, c2, x, y, pf, yf, rfl, pm, ym);
      sum += h * v.pint;
      A.LAYEQD1(pile, layer) = sum;
      if (capdefl) A.PILEGRDX1(pile) = v.pint;
      if (!hasnode) continue;

      ESEC[j] = v.modulus;
      if (rq == 0 && moving) FSMOV[j] = v.modulus * smv;
      double P = v.pdeep * pf;
      if (rfl) P = P * pm;
      PREAC[j] = (dfl <= smv) ? P : -P;
    }
  }
}

}  // namespace trelk::soil
