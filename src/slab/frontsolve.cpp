#include "slab/frontsolve.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/context.hpp"
#include "io/format.hpp"

namespace trelk::slab {

namespace {

// The rank-one update skips columns whose coefficient is smaller than this (the single
// precision 1e-30 of the design, widened).
constexpr double kTiny = 1.0000000031710769e-30;

// Puts back the node numbers of ELEMNODES that the last-appearance marks negated, on
// every way out of the solver.
struct RestoreNodes {
  model::Array<int, 2>& nodes;
  ~RestoreNodes() {
    int* p = nodes.data();
    if (!p) return;
    for (std::size_t i = 0; i < nodes.size(); ++i) p[i] = std::abs(p[i]);
  }
};

}  // namespace

bool FRONTSOLVE(RunContext& ctx, Slabsolution& s, const model::Array<double, 2>& FIXVALUE,
                model::Array<double, 1>& DSDIS, const model::Array<double, 2>& ELEMRHS,
                const model::Array<int, 1>& FIXNODE, model::Array<double, 1>& NODEREACT,
                const model::Array<double, 3>& ELEMKSTORE, const model::Array<int, 2>& FIXCODE,
                model::Array<int, 2>& ELEMNODES, int* maxfront) {
  static const io::Format fpivot(
      "(' ',3X,'NEGATIVE OR ZERO PIVOT ENCOUNTERED FOR VARIABLE NO. ',I4,' OF VALUE ',E17.6)");
  static const io::Format fslots("(' ',3X,'FRONT WIDTH EXCEEDS ',I6,' SLOTS AT ELEMENT ',I6)");
  static const io::Format falloc("(' ',3X,'WORK ARRAYS OF THE FRONTAL SOLVER CANNOT BE ALLOCATED')");
  static const io::Format frecord("(' ',3X,'SCRATCH FILE OF THE FRONTAL SOLVER CANNOT BE WRITTEN OR READ')");
  static const io::Format fcoupling("(' ',3X,'COUPLING OF THE ELEMENTS AT PILE ',I5,' DOES NOT FIT THE MESH')");
  const Slabctl& c = s.ctl;
  const int npoin = c.NPOIN, nelem = c.NELEM, nnode = c.NNODE, nevab = c.NEVAB;
  const int cap = c.FRONTCAP;
  const long neq = 6L * npoin;
  if (maxfront) *maxfront = 0;
  if (cap < 1 || nevab != 6 * nnode) return false;

  RestoreNodes restore{ELEMNODES};

  // Work arrays of the call.
  std::vector<double> frontk, frontrhs, eqrow, frontsol;
  std::vector<int> frontvar, dofcode, slotof, elemeq, elemdest;
  std::vector<unsigned char> rec;
  const std::size_t recbytes = 8u * static_cast<std::size_t>(cap) + 16u;
  try {
    frontk.assign(static_cast<std::size_t>(cap) * (cap + 1) / 2, 0.0);
    frontrhs.assign(cap + 1, 0.0);
    eqrow.assign(cap + 1, 0.0);
    frontsol.assign(cap + 1, 0.0);
    frontvar.assign(cap + 1, 0);
    dofcode.assign(neq + 1, 0);
    slotof.assign(neq + 1, 0);
    elemeq.assign(nevab + 1, 0);
    elemdest.assign(nevab + 1, 0);
    rec.assign(recbytes, 0);
  } catch (const std::bad_alloc&) {
    io::write(ctx.run.units, sch::SLABLIST, falloc);
    return false;
  }
  // Packed upper triangle by columns: entry (i, j), i <= j.
  auto K = [&](int i, int j) -> double& {
    if (i > j) std::swap(i, j);
    return frontk[static_cast<std::size_t>(j) * (j - 1) / 2 + i - 1];
  };

  // Restraints. Values count only where the degree of freedom is restrained: a value
  // given for a free degree of freedom is not a reaction.
  for (long v = 1; v <= neq; ++v) NODEREACT(v) = 0.0;
  for (int r = 1; r <= c.NVFIX; ++r) {
    const int n = FIXNODE(r);
    if (n < 1 || n > npoin) continue;
    for (int d = 1; d <= 6; ++d) {
      const long v = 6L * (n - 1) + d;
      const int code = FIXCODE(d, r);
      NODEREACT(v) = code > 0 ? FIXVALUE(d, r) : 0.0;
      dofcode[v] = code;
    }
  }

  // Last appearances, scanning elements and positions in increasing order.
  std::vector<int> lastelem;  // the last element of every node, where couplings need it
  {
    std::vector<long> lastpos(static_cast<std::size_t>(npoin) + 1, -1);
    if (!s.couplings.empty()) lastelem.assign(static_cast<std::size_t>(npoin) + 1, 0);
    for (int e = 1; e <= nelem; ++e) {
      for (int k = 1; k <= nnode; ++k) {
        const int n = ELEMNODES(k, e);
        if (n >= 1 && n <= npoin) {
          lastpos[n] = &ELEMNODES(k, e) - ELEMNODES.data();
          if (!lastelem.empty()) lastelem[n] = e;
        }
      }
    }
    int* p = ELEMNODES.data();
    for (int n = 1; n <= npoin; ++n) {
      if (lastpos[n] >= 0) p[lastpos[n]] = -n;
    }
  }
  // The couplings of shared pile points: each is assembled after its element `after`,
  // and an equation that one of them holds leaves the front after the later of its last
  // element and its last coupling. For every such equation: the element after which its
  // last coupling comes (0: none) and that coupling.
  const std::vector<PointCoupling>& cps = s.couplings;
  std::vector<int> cpafter, cplast;
  if (!cps.empty()) {
    try {
      cpafter.assign(neq + 1, 0);
      cplast.assign(neq + 1, -1);
    } catch (const std::bad_alloc&) {
      io::write(ctx.run.units, sch::SLABLIST, falloc);
      return false;
    }
    for (std::size_t i = 0; i < cps.size(); ++i) {
      if (cps[i].after < 1 || cps[i].after > nelem || (i > 0 && cps[i].after < cps[i - 1].after) ||
          cps[i].g.size() != cps[i].eq.size() * cps[i].eq.size()) {
        io::write(ctx.run.units, sch::SLABLIST, fcoupling, cps[i].pile);
        return false;
      }
      for (int v : cps[i].eq) {
        if (v < 1 || v > neq || lastelem[(v - 1) / 6 + 1] < 1) {
          io::write(ctx.run.units, sch::SLABLIST, fcoupling, cps[i].pile);
          return false;
        }
        // The couplings come in the order of their elements: the latest that holds v is
        // its last.
        cpafter[v] = cps[i].after;
        cplast[v] = static_cast<int>(i);
      }
    }
  }

  ctx.run.units.rewind(sch::FORT2);
  ctx.run.units.rewind(sch::FORT3);
  ctx.run.units.rewind(sch::FORT4);

  int w = 0, widest = 0;
  long neliminated = 0;
  std::size_t nextcp = 0;   // the next coupling to assemble
  std::vector<int> pending;  // the equations to eliminate next
  pending.reserve(static_cast<std::size_t>(nevab));
  for (int e = 1; e <= nelem; ++e) {
    for (int k = 1; k <= nnode; ++k) {
      const int n = ELEMNODES(k, e);
      const int an = std::abs(n);
      if (an < 1 || an > npoin) return false;  // the mesh checks refuse such elements
      for (int d = 1; d <= 6; ++d) {
        const int v = 6 * (an - 1) + d;
        elemeq[6 * (k - 1) + d] = n < 0 ? -v : v;
      }
    }
    // Destinations: the slot already holding the equation, or the lowest free one.
    for (int a = 1; a <= nevab; ++a) {
      const int v = std::abs(elemeq[a]);
      int p = slotof[v];
      if (p == 0) {
        for (int j = 1; j <= cap; ++j) {
          if (frontvar[j] == 0) {
            p = j;
            break;
          }
        }
        if (p == 0) {
          io::write(ctx.run.units, sch::SLABLIST, fslots, cap, e);
          return false;
        }
        frontvar[p] = v;
        slotof[v] = p;
      }
      elemdest[a] = p;
      if (p > w) w = p;
    }
    if (w > widest) widest = w;
    // Assembly.
    for (int a = 1; a <= nevab; ++a) {
      const int pa = elemdest[a];
      frontrhs[pa] += ELEMRHS(a, e);
      for (int b = 1; b <= a; ++b) K(pa, elemdest[b]) += ELEMKSTORE(a, b, e);
    }
    // Elimination of the equations whose last element this is (and that no later
    // coupling holds), then the couplings that come after this element, each followed by
    // the elimination of the equations whose last appearance it is.
    pending.clear();
    for (int a = 1; a <= nevab; ++a) {
      if (elemeq[a] >= 0) continue;
      const int v = -elemeq[a];
      if (!cps.empty() && cpafter[v] >= e) continue;
      pending.push_back(v);
    }
    for (;;) {
      for (const int v : pending) {
        const int p = slotof[v];
        if (p == 0 || p > w) continue;
        for (int j = 1; j <= cap; ++j) {
          if (j <= w) {
            double& kj = K(p, j);
            eqrow[j] = kj;
            kj = 0.0;
          } else {
            eqrow[j] = 0.0;
          }
        }
        const double rhs = frontrhs[p];
        frontrhs[p] = 0.0;
        std::memcpy(rec.data(), &eqrow[1], 8u * static_cast<std::size_t>(cap));
        std::memcpy(rec.data() + 8u * cap, &rhs, 8);
        const std::int32_t p32 = p, v32 = v;
        std::memcpy(rec.data() + 8u * cap + 8, &p32, 4);
        std::memcpy(rec.data() + 8u * cap + 12, &v32, 4);
        if (!ctx.run.units.write_record(sch::FORT2, rec.data(), static_cast<std::uint32_t>(recbytes))) {
          io::write(ctx.run.units, sch::SLABLIST, frecord);
          return false;
        }
        ++neliminated;
        const double pivot = eqrow[p];
        const bool prescribed = dofcode[v] == 1;
        // A prescribed equation needs no pivot: restraining a degree of freedom without
        // stiffness is how a user removes it.
        if (!prescribed && (pivot == 0.0 || std::isnan(pivot))) {
          io::write(ctx.run.units, sch::SLABLIST, fpivot, v, pivot);
          if (maxfront) *maxfront = widest;
          return false;
        }
        eqrow[p] = 0.0;
        if (prescribed) {
          const double cv = NODEREACT(v);
          for (int j = 1; j <= w; ++j) frontrhs[j] -= eqrow[j] * cv;
        } else {
          for (int j = 1; j <= w; ++j) {
            frontrhs[j] -= (rhs * eqrow[j]) / pivot;
            if (std::fabs(eqrow[j]) >= kTiny) {
              double* col = &frontk[static_cast<std::size_t>(j) * (j - 1) / 2];
              for (int i = 1; i <= j; ++i) col[i - 1] -= (eqrow[i] * eqrow[j]) / pivot;
            }
          }
        }
        frontvar[p] = 0;
        slotof[v] = 0;
        while (w > 0 && frontvar[w] == 0) --w;
      }
      if (nextcp >= cps.size() || cps[nextcp].after != e) break;
      const PointCoupling& cp = cps[nextcp];
      const std::size_t n = cp.eq.size();
      for (std::size_t i = 0; i < n; ++i) {
        const int pi = slotof[cp.eq[i]];
        if (pi == 0) {
          io::write(ctx.run.units, sch::SLABLIST, fcoupling, cp.pile);
          return false;
        }
        for (std::size_t j = 0; j <= i; ++j) K(pi, slotof[cp.eq[j]]) += cp.k66 * cp.g[i * n + j];
      }
      pending.clear();
      for (const int v : cp.eq)
        if (cplast[v] == static_cast<int>(nextcp) && lastelem[(v - 1) / 6 + 1] <= e) pending.push_back(v);
      ++nextcp;
    }
  }
  if (maxfront) *maxfront = widest;

  // Back substitution in reverse elimination order.
  std::vector<unsigned char> in;
  for (long q = neliminated; q >= 1; --q) {
    if (!ctx.run.units.backspace(sch::FORT2) || !ctx.run.units.read_record(sch::FORT2, in) || in.size() != recbytes ||
        !ctx.run.units.backspace(sch::FORT2)) {
      io::write(ctx.run.units, sch::SLABLIST, frecord);
      return false;
    }
    std::memcpy(&eqrow[1], in.data(), 8u * static_cast<std::size_t>(cap));
    double rhs;
    std::int32_t p, v;
    std::memcpy(&rhs, in.data() + 8u * cap, 8);
    std::memcpy(&p, in.data() + 8u * cap + 8, 4);
    std::memcpy(&v, in.data() + 8u * cap + 12, 4);
    if (p < 1 || p > cap || v < 1 || v > neq) {
      io::write(ctx.run.units, sch::SLABLIST, frecord);
      return false;
    }
    const double pivot = eqrow[p];
    if (dofcode[v] == 1) {
      frontsol[p] = NODEREACT(v);
      double r = rhs;
      for (int j = 1; j <= cap; ++j) r -= eqrow[j] * frontsol[j];
      NODEREACT(v) = -r;
      DSDIS(v) = frontsol[p];
    } else {
      frontsol[p] = 0.0;
      double r = rhs;
      for (int j = 1; j <= cap; ++j) r -= eqrow[j] * frontsol[j];
      const double x = r / pivot;
      frontsol[p] = x;
      DSDIS(v) = x;
      if (dofcode[v] == 2) NODEREACT(v) = x * NODEREACT(v);
    }
  }
  return true;
}

}  // namespace trelk::slab
