/*
 * Writes the slab solution's results to the run's channels. Each converged step gives the node
 * tables and the Gauss-point stress resultants on SLABLIST, and its block of nodal averages on
 * SLABSTEPS. The final pass over the pile points traces head displacements on SLABITER and ends
 * SLABLIST with the head tables and their sum about the cap origin. SLABSTRESS reads fort3 from
 * its start, one record per element in element order. It accumulates into the caller's NODESTR and
 * NODEWT and leaves the averages in NODESTR. SLABPILES locates each head through pile_head_at and
 * sums its forces through add_at_origin.
 */
#include "slab/slabout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/context.hpp"
#include "io/format.hpp"
#include "slab/elemlib.hpp"
#include "slab/pilepoint.hpp"
#include "slab/slabaxes.hpp"

namespace trelk::slab {

namespace {

// Layout of a stress-recovery record: the plate store (per Gauss point 5 rows by 27
// columns, by columns), the membrane store (3 by 18), the Gauss-point coordinates.
constexpr int kPlateBlock = 5 * 27, kMembBlock = 3 * 18;
// Each block is sized for nine Gauss points: 9 × 135 plate doubles, 9 × 54 membrane doubles and 18
// coordinates (an x and a y for each point).
constexpr int kPlateDoubles = 9 * kPlateBlock, kMembDoubles = 9 * kMembBlock, kGaussDoubles = 18;
// 8 × (1215 + 486 + 18) = 13752 bytes; a shorter record stops SLABSTRESS, and bytes past this
// length are ignored.
constexpr std::size_t kRecordBytes = 8u * (kPlateDoubles + kMembDoubles + kGaussDoubles);

}  // namespace

bool SLABNODES(RunContext& ctx, const Slabsolution& s, int step, double tcur, const model::Array<double, 1>& ASDIS,
               const model::Array<double, 1>& NODEREACT) {
  static const io::Format fstep("('   STEP =',I5,'   TIME =',F10.4)");
  static const io::Format fdisp("(/,' ',5X,'DISPLACEMENTS')");
  static const io::Format fdhead(
      "(/,' ',5X,'NODE',5X,'X-DISP',8X,'Y-DISP',7X,'Z-DISP',8X,'XZ-ROT.',7X,'YZ-ROT.',7X,'Z-ROT')");
  static const io::Format fline("(I10,6E14.6)");
  static const io::Format freac("(/,' ',5X,'REACTIONS')");
  static const io::Format frhead(
      "(/,' ',5X,'NODE',4X,'X-FORCE',7X,'Y-FORCE',7X,'Z-FORCE',6X,'XZ-MOMENT',6X,'YZ-MOMENT',5X,'Z-MOMENT')");
  const int npoin = s.ctl.NPOIN;
  auto table = [&](const model::Array<double, 1>& v) {
    for (int n = 1; n <= npoin; ++n) {
      // Node n's six displacements or reactions are entries 6(n-1)+1 to 6(n-1)+6; node 3, for
      // example, reads entries 13 to 18.
      const long b = 6L * (n - 1);
      io::write(ctx.run.units, sch::SLABLIST, fline, n, v(b + 1), v(b + 2), v(b + 3), v(b + 4), v(b + 5), v(b + 6));
    }
  };
  io::write(ctx.run.units, sch::SLABLIST, fstep, step, tcur);
  io::write(ctx.run.units, sch::SLABLIST, fdisp);
  io::write(ctx.run.units, sch::SLABLIST, fdhead);
  table(ASDIS);
  io::write(ctx.run.units, sch::SLABLIST, freac);
  io::write(ctx.run.units, sch::SLABLIST, frhead);
  table(NODEREACT);
  return true;
}

bool SLABSTRESS(RunContext& ctx, Slabsolution& s, int step, const model::Array<double, 1>& ASDIS,
                model::Array<double, 2>& NODESTR, model::Array<double, 1>& NODEWT) {
  static const io::Format fstress("(/,10X,'STRESSES',/)");
  static const io::Format fhead(
      "(/,' ','G,P.',2X,'X-COORD.',2X,'Y-COORD.',3X,'SIGMA_XX',4X,'SIGMA_YY',4X,'SIGMA_XY',3X,'X-MOMENT',4X,"
      "'Y-MOMENT',3X,'XY-MOMENT',2X,'XZ-S,FORCE',2X,'YZ-S,FORCE')");
  static const io::Format felem("(/,5X,'ELEMENT NO.=',I5)");
  static const io::Format fpoint("(I5,2F10.4,8E13.5)");
  static const io::Format fmax("(/,10X,'MAXIMUM STRESSES',/)");
  static const io::Format fmin("(/,10X,'MINIMUM STRESSES',/)");
  static const io::Format fxhead(
      "(' ','    ',2X,'        ',2X,'        ',3X,'SIGMA_XX',4X,'SIGMA_YY',4X,'SIGMA_XY',3X,'X-MOMENT',4X,"
      "'Y-MOMENT',3X,'XY-MOMENT',2X,'XZ-S,FORCE',2X,'YZ-S,FORCE')");
  static const io::Format fxval("(10X,A6,9X,8E13.5)");
  static const io::Format fxint("(10X,A6,9X,I6,7I12)");
  static const io::Format fsteps1("('STEP_DATA',/,'14')");
  static const io::Format fsteps2("('UX UY UZ ROTX ROTY ROTZ ','SXX SYY SXY MOM_X MOM_Y MOM_XY SH_XZ SH_YZ')");
  static const io::Format fstepno("('STEP',I8)");
  static const io::Format fnode("(I5,15E12.4)");
  static const io::Format fshort("(' ',3X,'STRESS-RECOVERY FILE CANNOT BE READ')");

  const Slabctl& c = s.ctl;
  const Slabarrays& a = s.a;
  const int nnode = c.NNODE, ngaus = c.NGAUS, npoin = c.NPOIN;
  io::write(ctx.run.units, sch::SLABLIST, fstress);
  io::write(ctx.run.units, sch::SLABLIST, fhead);
  // The accumulators are cleared because every element's Gauss points add into them, and a node
  // shared by several elements collects from each of them.
  for (int n = 1; n <= npoin; ++n) {
    for (int k = 1; k <= c.NSTRE; ++k) NODESTR(k, n) = 0.0;
    NODEWT(n) = 0.0;
  }
  // Nodes that coincide with a Gauss point take that point's values.
  std::vector<char> onpoint(static_cast<std::size_t>(npoin) + 1, 0);
  std::array<double, 8> smax{}, smin{};
  std::array<int, 8> emax{}, emin{}, gmax{}, gmin{};
  std::vector<unsigned char> rec;
  // The rewind makes the e-th record read the record of element e; without it the reads would
  // continue from wherever an earlier step left fort3.
  ctx.run.units.rewind(sch::FORT3);
  for (int e = 1; e <= c.NELEM; ++e) {
    if (!ctx.run.units.read_record(sch::FORT3, rec) || rec.size() < kRecordBytes) {
      io::write(ctx.run.units, sch::SLABLIST, fshort);
      return false;
    }
    // The bytes are copied into a vector of doubles so the three stores are read from aligned
    // storage.
    std::vector<double> r(kPlateDoubles + kMembDoubles + kGaussDoubles);
    std::memcpy(r.data(), rec.data(), kRecordBytes);
    const double* plate = r.data();
    const double* memb = plate + kPlateDoubles;
    const double* gxy = memb + kMembDoubles;
    io::write(ctx.run.units, sch::SLABLIST, felem, a.ELEMLABEL(e));
    // Six displacements for each node of the element, in the element's node order; 54 slots allow
    // for up to nine nodes.
    std::array<double, 54> u{};
    for (int k = 1; k <= nnode; ++k) {
      const int n = a.ELEMNODES(k, e);
      for (int d = 1; d <= 6; ++d) u[6 * (k - 1) + d - 1] = ASDIS(6L * (n - 1) + d);
    }
    int g = 0;
    for (int i = 1; i <= ngaus; ++i) {
      for (int j = 1; j <= ngaus; ++j) {
        ++g;
        std::array<double, 8> S{};
        // Both stores are column-major. Entry (row rr, column c) sits at c × rows + rr − 1; for
        // example, node 2's in-plane u uses membrane column 2, so row 1 is at index 6.
        const double* dm = memb + (g - 1) * kMembBlock;
        const double* dp = plate + (g - 1) * kPlateBlock;
        // The three membrane resultants come only from each node's first two displacements, the
        // in-plane ones.
        for (int rr = 1; rr <= 3; ++rr) {
          double sum = 0.0;
          for (int k = 1; k <= nnode; ++k) {
            sum += dm[(2 * k - 2) * 3 + rr - 1] * u[6 * (k - 1)] + dm[(2 * k - 1) * 3 + rr - 1] * u[6 * (k - 1) + 1];
          }
          S[rr - 1] = sum;
        }
        // The five plate rows (three moments, two shear forces) use displacements 3, 4 and 5 of
        // each node; the sixth displacement enters neither store.
        for (int rr = 1; rr <= 5; ++rr) {
          double sum = 0.0;
          for (int k = 1; k <= nnode; ++k) {
            sum += dp[(3 * k - 3) * 5 + rr - 1] * u[6 * (k - 1) + 2] + dp[(3 * k - 2) * 5 + rr - 1] * u[6 * (k - 1) + 3] +
                   dp[(3 * k - 1) * 5 + rr - 1] * u[6 * (k - 1) + 4];
          }
          S[3 + rr - 1] = sum;
        }
        const double xg = gxy[2 * (g - 1)], yg = gxy[2 * (g - 1) + 1];
        io::write(ctx.run.units, sch::SLABLIST, fpoint, g, xg, yg, S[0], S[1], S[2], S[3], S[4], S[5], S[6], S[7]);
        // The first Gauss point of element 1 seeds every extreme. After that only a strictly
        // larger or smaller value moves it, so a tie keeps the earlier location. The element is
        // stored by its label, not its index.
        for (int cc = 0; cc < 8; ++cc) {
          if (e == 1 && g == 1) {
            smax[cc] = smin[cc] = S[cc];
            emax[cc] = emin[cc] = a.ELEMLABEL(1);
            gmax[cc] = gmin[cc] = 1;
          } else {
            if (S[cc] > smax[cc]) {
              smax[cc] = S[cc];
              emax[cc] = a.ELEMLABEL(e);
              gmax[cc] = g;
            }
            if (S[cc] < smin[cc]) {
              smin[cc] = S[cc];
              emin[cc] = a.ELEMLABEL(e);
              gmin[cc] = g;
            }
          }
        }
        // Nodal averages use inverse squared distance weights. Points at distances 1 and 2 give
        // weights 1 and 0.25, so the node gets (S1 + 0.25 S2) / 1.25. A node exactly on a Gauss
        // point (d2 == 0, no tolerance) is overwritten with that point's values and weight 1, and
        // every later point then skips it.
        for (int k = 1; k <= nnode; ++k) {
          const int n = a.ELEMNODES(k, e);
          if (onpoint[static_cast<std::size_t>(n)]) continue;
          const double dx = a.NODEXY(1, n) - xg, dy = a.NODEXY(2, n) - yg;
          const double d2 = dx * dx + dy * dy;
          if (d2 == 0.0) {
            onpoint[static_cast<std::size_t>(n)] = 1;
            for (int cc = 1; cc <= 8; ++cc) NODESTR(cc, n) = S[cc - 1];
            NODEWT(n) = 1.0;
            continue;
          }
          const double w = 1.0 / d2;
          for (int cc = 1; cc <= 8; ++cc) NODESTR(cc, n) += S[cc - 1] * w;
          NODEWT(n) += w;
        }
      }
    }
  }
  auto extremes = [&](const io::Format& open, const std::array<double, 8>& v, const std::array<int, 8>& el,
                      const std::array<int, 8>& gp) {
    io::write(ctx.run.units, sch::SLABLIST, open);
    io::write(ctx.run.units, sch::SLABLIST, fxhead);
    io::write(ctx.run.units, sch::SLABLIST, fxval, "STRESS", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    io::write(ctx.run.units, sch::SLABLIST, fxint, "ELEM. ", el[0], el[1], el[2], el[3], el[4], el[5], el[6], el[7]);
    io::write(ctx.run.units, sch::SLABLIST, fxint, "IP    ", gp[0], gp[1], gp[2], gp[3], gp[4], gp[5], gp[6], gp[7]);
  };
  extremes(fmax, smax, emax, gmax);
  extremes(fmin, smin, emin, gmin);

  // The header goes out only at step 1, so the steps file holds a single header ahead of all the
  // step blocks.
  if (step == 1) {
    io::write(ctx.run.units, sch::SLABSTEPS, fsteps1);
    io::write(ctx.run.units, sch::SLABSTEPS, fsteps2);
  }
  io::write(ctx.run.units, sch::SLABSTEPS, fstepno, step);
  for (int n = 1; n <= npoin; ++n) {
    std::array<double, 8> v{};
    // A node that no element reached keeps weight 0 and is given zeros rather than divided. The
    // averages are written back into NODESTR for the caller; NODEWT keeps the summed weights.
    for (int cc = 1; cc <= 8; ++cc) v[cc - 1] = NODEWT(n) != 0.0 ? NODESTR(cc, n) / NODEWT(n) : 0.0;
    for (int cc = 1; cc <= 8; ++cc) NODESTR(cc, n) = v[cc - 1];
    const long b = 6L * (n - 1);
    // Fifteen items per row: the node's label, its six displacements and its eight averaged
    // resultants.
    const io::Item items[] = {a.NODELABEL(n), ASDIS(b + 1), ASDIS(b + 2), ASDIS(b + 3), ASDIS(b + 4), ASDIS(b + 5),
                              ASDIS(b + 6),   v[0],         v[1],         v[2],         v[3],         v[4],
                              v[5],           v[6],         v[7]};
    io::write(ctx.run.units, sch::SLABSTEPS, fnode, items, std::size(items));
  }
  return true;
}

bool pile_head_at(Slabsolution& s, const model::Array<double, 1>& U, int p, std::array<double, 6>& us, double& x,
                  double& y) {
  // The outputs are cleared first, so a false return leaves them all zero.
  us = {};
  x = y = 0.0;
  const int e = s.a.PILEELEM(p);
  // A PILEELEM outside 1..NELEM means the point lies in no element of the mesh.
  if (e < 1 || e > s.ctl.NELEM) return false;
  // The point's displacement as in the iterations (a zero area at the point leaves its
  // turn out, as the iterations have already refused it).
  PointWeights first;
  int bad = 0;
  (void)pile_point_displacement(s, p, U, nullptr, us, first, bad);
  x = first.x;
  y = first.y;
  return true;
}

// Takes the moment of a force at r = (0, y, z) as r × F: MX gains y FZ − z FY, MY gains z FX and
// MZ gains −y FX. For example, FX = 10 at y = 2 lowers MZ by 20.
void add_at_origin(std::array<double, 6>& sum, std::span<const double, 6> f, double y, double z) {
  for (std::size_t i = 0; i < 6; ++i) sum[i] += f[i];
  sum[3] += y * f[2] - z * f[1];
  sum[4] += z * f[0];
  sum[5] -= y * f[0];
}

void SLABPILES(RunContext& ctx, Slabsolution& s, const model::Array<double, 1>& ASDIS, const SlabPileResponse* piles,
               int iter, double level, const std::array<double, 6>* load, PileHeadRows* rows) {
  static const io::Format fdd("('DDD  ',7E13.5)");
  static const io::Format fdd2("('DD2  ',7E13.5)");
  static const io::Format fhead("(/,/,' ',5X,'PILE HEADS AT THE FINAL DISPLACEMENT, PILE-GROUP AXES')");
  static const io::Format fdhead(
      "(/,' ',5X,'PILE',8X,'X-DISP',8X,'Y-DISP',8X,'Z-DISP',8X,'X-ROT.',8X,'Y-ROT.',8X,'Z-ROT.')");
  static const io::Format ffhead(
      "(/,' ',5X,'PILE',7X,'X-FORCE',7X,'Y-FORCE',7X,'Z-FORCE',6X,'X-MOMENT',6X,'Y-MOMENT',6X,'Z-MOMENT')");
  static const io::Format fline("(I10,6E14.6)");
  static const io::Format fsum("(A10,6E14.6)");
  static const io::Format fnote(
      "(/,' ',5X,'FORCES ON THE PILE HEADS. SUM: THE FORCES AND THEIR MOMENTS ABOUT THE CAP ORIGIN',/,' ',5X,"
      "'(PILE HEADS IN THE PLANE X = 0). LOAD: THE LOAD OF THE CASE AT THE ORIGIN AT ',F8.2,' % OF THE TOTAL')");
  const Slabctl& c = s.ctl;
  // Returns before anything is written, including the iteration trace.
  if (c.PILESW <= 0 || c.NCTSTI <= 0) return;
  struct Head {
    int pile;
    double y, z;  // the point in the pile group's Y and Z
    std::array<double, 6> u, f;
  };
  std::vector<Head> heads;
  // Every located pile is traced on SLABITER, even when no force can be evaluated for it.
  io::write_list(ctx.run.units, sch::SLABITER, "ITER = ", iter);
  for (int p = 1; p <= c.NCTSTI; ++p) {
    std::array<double, 6> us{};
    double x = 0.0, y = 0.0;
    if (!pile_head_at(s, ASDIS, p, us, x, y)) continue;
    io::write_list(ctx.run.units, sch::SLABITER, p);
    io::write(ctx.run.units, sch::SLABITER, fdd, us[0], us[1], us[2], us[3], us[4], us[5]);
    const std::array<double, 6> ug = to_group(us);
    io::write(ctx.run.units, sch::SLABITER, fdd2, ug[0], ug[1], ug[2], ug[3], ug[4], ug[5]);
    std::array<double, 6> fg{};
    // Without a force response the piles are still traced, but no head is tabled; the empty list
    // then skips the listing tables.
    if (!piles || !piles->force) continue;
    (void)piles->force(p, ug, fg);
    // The force on the pile is the opposite of what the pile exerts on the slab; the
    // point (x, y) of the slab is (Z, Y) of the pile group.
    Head h{p, y, x, ug, {}};
    for (std::size_t i = 0; i < 6; ++i) h.f[i] = 0.0 - fg[i];
    heads.push_back(h);
  }
  if (heads.empty()) return;

  io::Units& u = ctx.run.units;
  io::write(u, sch::SLABLIST, fhead);
  io::write(u, sch::SLABLIST, fdhead);
  for (const Head& h : heads) io::write(u, sch::SLABLIST, fline, h.pile, h.u[0], h.u[1], h.u[2], h.u[3], h.u[4], h.u[5]);
  io::write(u, sch::SLABLIST, ffhead);
  std::array<double, 6> sum{};
  for (const Head& h : heads) {
    io::write(u, sch::SLABLIST, fline, h.pile, h.f[0], h.f[1], h.f[2], h.f[3], h.f[4], h.f[5]);
    add_at_origin(sum, h.f, h.y, h.z);
  }
  io::write(u, sch::SLABLIST, fsum, "       SUM", sum[0], sum[1], sum[2], sum[3], sum[4], sum[5]);
  // The sum is replaced, while translation and rotation keep the larger of their earlier values
  // and this pass's values. A rows object reused across calls therefore holds the largest heads
  // seen.
  if (rows) {
    rows->any = true;
    rows->sum = sum;
    for (const Head& h : heads) {
      rows->translation = std::max(rows->translation, std::hypot(h.u[0], h.u[1], h.u[2]));
      rows->rotation = std::max(rows->rotation, std::hypot(h.u[3], h.u[4], h.u[5]));
    }
  }
  if (load) {
    std::array<double, 6> l{};
    // The load is scaled by level; at level 0.75 an FX of 100 prints as 75, and the note below
    // reads 75.00 %.
    for (std::size_t i = 0; i < 6; ++i) l[i] = level * (*load)[i];
    io::write(u, sch::SLABLIST, fsum, "      LOAD", l[0], l[1], l[2], l[3], l[4], l[5]);
  }
  io::write(u, sch::SLABLIST, fnote, 100.0 * level);
}

}  // namespace trelk::slab
