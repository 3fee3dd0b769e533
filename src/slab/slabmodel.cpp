/*
 * Builds a finite-element model of the cap's slab from the run's cap, pile and time-stepping
 * values and writes it twice: as a numeric deck on NUMMODEL and as a keyword deck on KEYMODEL.
 * WRITESLAB drives the work. slab_model_values and slab_nodes give the geometry and the grid of
 * eight-node elements, slab_loads turns the six cap load values into point loads, and slab_pile
 * gives one record per pile. Records stay global (position x, y, z, then six values) until fe_load
 * and fe_pile map them to the slab plane, whose first coordinate is z and second is y.
 */
#include "slab/slabmodel.hpp"

#include <algorithm>
#include <cmath>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/fileopen.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"
#include "pile/pileresp.hpp"
#include "slab/slabaxes.hpp"
#include "slab/stagefiles.hpp"

namespace trelk::slab {

namespace {

// Torsion below this and direction terms below this count as zero (1e-10 in single
// precision).
constexpr double kTiny = sp(1e-10);
// cos 45 degrees.
constexpr double kC = 0.7071067811865476;

constexpr const char* kTitle = " TEST OF TRELK5_FC";

// -x without a negative zero (a zero is written as 0, never as -0).
double neg(double x) { return 0.0 - x; }

// Absolute value of a direction term, with anything below kTiny taken as 0: cos 90 degrees
// computes to about 6e-17 and becomes 0, and -0.5 becomes 0.5.
double term(double v) {
  const double a = std::fabs(v);
  return a < kTiny ? 0.0 : a;
}

// Sizes written into the control record of the numeric deck.
struct Counts {
  int npoin, nelem, nclod, np;
};

// Writes the title, control record and time record, then the element, node, material, point-load
// and pile records in that order; every element uses material 1 and eight nodes.
void write_numeric(RunContext& ctx, const SlabModelValues& v, const Counts& n,
                   const std::vector<std::array<double, 2>>& nodes, const std::vector<std::array<double, 9>>& loads,
                   const std::vector<std::array<double, 9>>& piles) {
  const SlabGeometry& g = v.g;
  static const io::Format fint("(20I8)");
  static const io::Format ftime("(4F10.4,I10,E13.5)");
  static const io::Format fnode("(2I8,2F12.4)");
  static const io::Format fmat("(I8,3E13.5)");
  static const io::Format fpoint("(10E13.5)");
  const int ch = stch::NUMMODEL;
  io::Units& u = ctx.run.units;
  u.write_line(ch, kTitle);
  // Only the counts of nodes, elements, point loads and piles vary; the other control values are
  // written as fixed numbers.
  io::write(u, ch, fint, n.npoin, n.nelem, 1, 8, 2, 0, 0, 0, 0, 0, n.nclod, 0, 0, 0, n.np, 1);
  io::write(u, ch, ftime, v.dt0, 0.0, 1.0, v.dts, v.itl, v.tol);
  // Elements run along y first: element (i, j) is number (j - 1) ny + i, and that number is also
  // its label.
  for (int j = 1; j <= g.nz; ++j) {
    for (int i = 1; i <= g.ny; ++i) {
      const int e = (j - 1) * g.ny + i;
      const auto k = slab_element(g.ny, i, j);
      io::write(u, ch, fint, e, e, 1, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]);
    }
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int nn = static_cast<int>(i) + 1;
    // Node records give z first and y second, the same plane order that fe_load and fe_pile use.
    io::write(u, ch, fnode, nn, nn, nodes[i][1], nodes[i][0]);
  }
  io::write(u, ch, fmat, 1, v.e, v.nu, g.thick);
  for (const auto& l : loads) {
    // Each load goes out as its plane position followed by its six values turned by to_slab.
    const auto r = fe_load(l);
    io::write(u, ch, fpoint, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
  }
  for (const auto& p : piles) {
    const auto r = fe_pile(p);
    // Pile records keep their six values as they are; only the position is reordered.
    io::write(u, ch, fpoint, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
  }
}

// Writes the same model as sections between a keyword and its END_ keyword; data lines start with
// '*', and loads and piles go out as their nine global values, unmapped.
void write_keyword(RunContext& ctx, const SlabModelValues& v, const std::vector<std::array<double, 2>>& nodes,
                   const std::vector<std::array<double, 9>>& loads, const std::vector<std::array<double, 9>>& piles) {
  const SlabGeometry& g = v.g;
  static const io::Format felem("('*',20I8)");
  static const io::Format fnode("('*',I8,3F12.4)");
  static const io::Format fmat("('*','    ALL',3E13.5)");
  static const io::Format fpoint("('*',10E13.5)");
  static const io::Format ftime("(4F10.4,I10,E13.5)");
  const int ch = stch::KEYMODEL;
  io::Units& u = ctx.run.units;
  // Keyword lines get a leading space; the title line is written as it stands.
  auto line = [&](const char* text) { u.write_line(ch, std::string(" ") + text); };
  line("TRELK5_FC");
  line("TITLE");
  u.write_line(ch, kTitle);
  line("ELEMENT_DATA");
  line("QUAD8  REDUCED_INTEGRATION");
  for (int j = 1; j <= g.nz; ++j) {
    for (int i = 1; i <= g.ny; ++i) {
      const int e = (j - 1) * g.ny + i;
      const auto k = slab_element(g.ny, i, j);
      io::write(u, ch, felem, e, 1, k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]);
    }
  }
  line("END_ELEMENT_DATA");
  line("NODE_DATA");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Unlike the numeric deck, nodes here are written as x = 0, then y, then z.
    io::write(u, ch, fnode, static_cast<int>(i) + 1, 0.0, nodes[i][0], nodes[i][1]);
  }
  line("END_NODE_DATA");
  line("MATERIAL_DATA");
  io::write(u, ch, fmat, v.e, v.nu, g.thick);
  line("END_MATERIAL_DATA");
  line("CONCENTRATED_LOAD_DATA");
  for (const auto& r : loads) io::write(u, ch, fpoint, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
  line("END_CONCENTRATED_LOAD_DATA");
  line("TOTAL_CONCENTRATED_STIFFNESS_DATA");
  for (const auto& r : piles) io::write(u, ch, fpoint, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
  line("END_TOTAL_CONCENTRATED_STIFFNESS_DATA");
  line("TIME_STEPPING_DATA");
  io::write(u, ch, ftime, v.dt0, 0.0, 1.0, v.dts, v.itl, v.tol);
  line("END_TIME_STEPPING_DATA");
  line("END_DATA");
}

}  // namespace

SlabGeometry slab_geometry(const RunContext& ctx) {
  SlabGeometry g;
  g.ny = ctx.input.capmode.slabdiv1;
  g.nz = ctx.input.capmode.slabdiv2;
  g.length = ctx.input.caprec.capleny;
  g.width = ctx.input.caprec.capwidz;
  g.thick = ctx.input.caprec.capthkx;
  g.yoff = ctx.input.capmode.slabgeom1;
  g.zoff = ctx.input.capmode.slabgeom2;
  return g;
}

// Adds the material, the time stepping, the length unit (CNVMUL12 applied to 1) and the plane
// positions of the piles; a negative pile count gives no piles.
SlabModelValues slab_model_values(const RunContext& ctx) {
  SlabModelValues v;
  v.g = slab_geometry(ctx);
  v.e = ctx.input.capmode.slabfile1;
  v.nu = ctx.input.capmode.slabfile2;
  const auto& cc = ctx.state.capctl;
  v.dt0 = cc.STEPFIRST;
  v.dts = cc.STEPMIN;
  v.itl = cc.CAPITMAX;
  v.tol = cc.CAPTOL;
  v.length_unit = run::CNVMUL12(ctx, 1.0);
  const int np = std::max(ctx.run.numconst.npiles, 0);
  v.piles.reserve(static_cast<std::size_t>(np));
  for (int p = 1; p <= np; ++p) {
    const auto r = fe_pile(slab_pile(ctx, p));
    v.piles.push_back({r[0], r[1]});
  }
  return v;
}

// Counts nz + 1 corner rows of 2 ny + 1 nodes plus nz middle rows of ny + 1 nodes; ny = 2, nz = 1
// gives 5·2 + 1·3 = 13.
int slab_npoin(int ny, int nz) { return (2 * ny + 1) * (nz + 1) + nz * (ny + 1); }

// Rows start at z = width/2 - zoff and step down by half an element. Even rows hold a node at
// every half step along y; odd rows hold only the side midpoints, at full steps. The result is
// empty when either division count is below 1.
std::vector<std::array<double, 2>> slab_nodes(const SlabGeometry& g) {
  std::vector<std::array<double, 2>> out;
  if (g.ny < 1 || g.nz < 1) return out;
  out.reserve(static_cast<std::size_t>(slab_npoin(g.ny, g.nz)));
  const double hy = (g.length / g.ny) * 0.5;
  const double hz = (g.width / g.nz) * 0.5;
  const double y0 = g.yoff - g.length * 0.5;
  double z = g.width * 0.5 - g.zoff;
  for (int row = 0; row <= 2 * g.nz; ++row) {
    double y = y0;
    if (row % 2 == 0) {
      for (int i = 0; i <= 2 * g.ny; ++i) {
        out.push_back({y, z});
        y += hy;
      }
    } else {
      for (int i = 0; i <= g.ny; ++i) {
        out.push_back({y, z});
        y += hy + hy;
      }
    }
    z += -hz;
  }
  return out;
}

std::array<int, 8> slab_element(int ny, int i, int j) {
  // b is the first corner, and t lies at the same place in the next corner row, one band of 3 ny +
  // 2 nodes on. m is the left midside node in the middle row between them.
  const int b = 1 + (j - 1) * (3 * ny + 2) + 2 * (i - 1);
  const int t = b + 3 * ny + 2;
  const int m = (j - 1) * (3 * ny + 2) + 2 * ny + 1 + i;
  // Gives the corners in order round the element, then the midsides of sides 1-2, 2-3, 3-4 and
  // 4-1; ny = 2, i = j = 1 gives 1, 3, 11, 9, 2, 7, 10, 6.
  return {b, b + 2, t + 2, t, b + 1, m + 1, t + 1, m};
}

double torsion_radius(const SlabGeometry& g) {
  // A point exactly on the slab's outer edge has no neighbouring element to fall into
  // when the location rounds it a hair outside: the edge distances are taken a thousandth
  // short. The moment stays exact, as the force follows the radius.
  constexpr double kInside = 0.999;
  // The radius is the thickness unless an edge is nearer; length 4, yoff 0.5, width 6, zoff 0,
  // thick 2 gives min(2, 1.4985, 2.997) = 1.4985.
  return std::min(
      {g.thick, kInside * (g.length * 0.5 - std::fabs(g.yoff)), kInside * (g.width * 0.5 - std::fabs(g.zoff))});
}

std::vector<std::array<double, 9>> slab_loads(const SlabGeometry& g, std::span<const double, 6> load) {
  // Each record holds the position x, y, z, the forces along X, Y, Z and the moments about X, Y,
  // Z.
  const double FX = load[0], FY = load[1], FZ = load[2], MX = load[3], MY = load[4], MZ = load[5];
  std::vector<std::array<double, 9>> out;
  // Puts every load value at the origin except MX, which the eight forces below carry instead.
  out.push_back({0.0, 0.0, 0.0, FX, FY, FZ, 0.0, MY, MZ});
  const double r = torsion_radius(g);
  // Without a positive radius (a cap of no thickness) the torsion has no lever arm and
  // is left out, as the slab of such a cap is refused by the solution anyway.
  if (!(std::fabs(MX) > kTiny) || !(r > 0.0)) return out;
  // Each load F at distance r has the moment r F about X: the eight apply MX.
  const double F = MX / (8.0 * r);
  // Each force is perpendicular to its radius in the Y-Z plane, so y Fz - z Fy = r F; the diagonal
  // ones give 2 c² r F = r F. The eight forces sum to zero. MX = 80 with r = 0.5 gives F = 20.
  const double cr = kC * r, cF = kC * F;
  out.push_back({0.0, r, 0.0, 0.0, 0.0, F, 0.0, 0.0, 0.0});
  out.push_back({0.0, 0.0, r, 0.0, neg(F), 0.0, 0.0, 0.0, 0.0});
  out.push_back({0.0, neg(r), 0.0, 0.0, 0.0, neg(F), 0.0, 0.0, 0.0});
  out.push_back({0.0, 0.0, neg(r), 0.0, F, 0.0, 0.0, 0.0, 0.0});
  out.push_back({0.0, cr, cr, 0.0, neg(cF), cF, 0.0, 0.0, 0.0});
  out.push_back({0.0, neg(cr), cr, 0.0, neg(cF), neg(cF), 0.0, 0.0, 0.0});
  out.push_back({0.0, neg(cr), neg(cr), 0.0, cF, neg(cF), 0.0, 0.0, 0.0});
  out.push_back({0.0, cr, neg(cr), 0.0, cF, cF, 0.0, 0.0, 0.0});
  return out;
}

// Builds a pile record: position, then the absolute direction terms from the alpha angle, the
// third angle and beta, then three equal flags, 0 when PILECONN is kHeadPin and 1 otherwise.
std::array<double, 9> slab_pile(const RunContext& ctx, int p) {
  const auto& A = ctx.run.arrays;
  const double cb = std::cos(A.PILEBETA(p));
  const double flag = A.PILECONN(p) == pile::kHeadPin ? 0.0 : 1.0;
  return {A.PILEX(p),
          A.PILEY(p),
          A.PILEZ(p),
          term(std::cos(A.PILEALPHA(p))),
          term(std::cos(A.PILEANG3(p)) * cb),
          term(std::sin(A.PILEANG3(p)) * cb),
          flag,
          flag,
          flag};
}

// Turns the six values with to_slab and puts the position in plane order z, y; x is dropped.
std::array<double, 8> fe_load(const std::array<double, 9>& r) {
  const std::array<double, 6> g{r[3], r[4], r[5], r[6], r[7], r[8]};
  const std::array<double, 6> v = to_slab(g);
  return {r[2], r[1], v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::array<double, 8> fe_pile(const std::array<double, 9>& r) {
  return {r[2], r[1], r[3], r[4], r[5], r[6], r[7], r[8]};
}

// Returns false with the reason in why when the stage names cannot be obtained, a file cannot be
// opened or writing fails.
bool WRITESLAB(RunContext& ctx, std::span<const double, 6> load, std::string& why) {
  StageNames names;
  if (!SLABNAMES(ctx, names, why)) return false;

  const SlabModelValues v = slab_model_values(ctx);
  const SlabGeometry& g = v.g;
  const auto nodes = slab_nodes(g);
  const auto loads = slab_loads(g, load);
  std::vector<std::array<double, 9>> piles;
  const int np = std::max(ctx.run.numconst.npiles, 0);
  piles.reserve(static_cast<std::size_t>(np));
  for (int p = 1; p <= np; ++p) piles.push_back(slab_pile(ctx, p));
  const Counts n{static_cast<int>(nodes.size()), std::max(g.ny, 0) * std::max(g.nz, 0),
                 static_cast<int>(loads.size()), np};

  struct Target {
    int ch;
    int name;
  };
  // Both files are opened before either is written; a refused open stops here with the
  // open_refusal text added.
  for (const Target t : {Target{stch::NUMMODEL, kNumModel}, Target{stch::KEYMODEL, kKeyModel}}) {
    const std::string path = stage_path(ctx.run.workdir, names[static_cast<std::size_t>(t.name)]);
    if (const int err = run::open_path(ctx, t.ch, path, io::Access::Write); err != 0) {
      ctx.run.units.close(stch::NUMMODEL);
      why = "CAP SLAB: THE MODEL FILE " + path + " CANNOT BE OPENED" + run::open_refusal(ctx, err);
      return false;
    }
  }
  write_numeric(ctx, v, n, nodes, loads, piles);
  write_keyword(ctx, v, nodes, loads, piles);
  bool ok = true;
  // Both channels are closed in every case, and only the first write failure is reported.
  for (const Target t : {Target{stch::NUMMODEL, kNumModel}, Target{stch::KEYMODEL, kKeyModel}}) {
    if (ok && ctx.run.units.write_failed(t.ch)) {
      why = "CAP SLAB: THE MODEL FILE " + ctx.run.units.path(t.ch) + " CANNOT BE WRITTEN";
      ok = false;
    }
    ctx.run.units.close(t.ch);
  }
  return ok;
}

}  // namespace trelk::slab
