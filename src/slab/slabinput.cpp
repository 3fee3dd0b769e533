#include "slab/slabinput.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "io/format.hpp"
#include "io/listread.hpp"
#include "io/single_precision.hpp"
#include "slab/elemlib.hpp"
#include "slab/pilepoint.hpp"
#include "slab/slabctl.hpp"

namespace trelk::slab {

namespace {

// Reads the records of the input, naming the record in the failure line of a record that
// cannot be read.
class RecordReader {
 public:
  explicit RecordReader(RunContext& ctx) : ctx_(ctx), lr_(ctx.run.units, sch::INPUT) {}

  bool get(std::string_view section, int rec, const std::vector<io::Target>& targets) {
    io::ReadError err;
    if (lr_.read(targets, err)) return true;
    std::string t = std::string(section) + " RECORD " + std::to_string(rec) + ": " + err.what;
    if (err.line > 0) t += " (line " + std::to_string(err.line) + ")";
    slab_input_error(ctx_, t);
    return false;
  }

 private:
  RunContext& ctx_;
  io::ListReader lr_;
};

// Refuses a number of a record outside lo .. hi, with a failure line naming the record.
bool in_range(RunContext& ctx, std::string_view section, int rec, std::string_view what, int v, int lo, int hi) {
  if (v >= lo && v <= hi) return true;
  slab_input_error(ctx, std::string(section) + " RECORD " + std::to_string(rec) + ": " + std::string(what) + " " +
                            std::to_string(v) + " OUTSIDE " + std::to_string(lo) + " TO " + std::to_string(hi));
  return false;
}

// Writes one diagnosis of a point that no element holds to SLABLIST and SLABLOG.
void unlocated(RunContext& ctx, std::string_view section, int rec, double x, double y) {
  static const io::Format f(
      "(/,' *** ',A,' RECORD',I5,': NO ELEMENT CONTAINS THE POINT  X =',1P,E13.5,'  Y =',E13.5)");
  io::write(ctx.run.units, sch::SLABLIST, f, section, rec, x, y);
  io::write(ctx.run.units, sch::SLABLOG, f, section, rec, x, y);
}

// Locates the points of one section and fails on any point that no element holds: a load
// or a pile support left out would otherwise be lost while the solution reports success.
bool locate_section(RunContext& ctx, Slabsolution& s, std::string_view section, int npts,
                    model::Array<double, 2>& pts, model::Array<int, 1>& elems) {
  LOCATEPT(s, npts, pts, elems);
  bool ok = true;
  for (int i = 1; i <= npts; ++i) {
    if (elems(i) == 0) {
      unlocated(ctx, section, i, pts(1, i), pts(2, i));
      ok = false;
    }
  }
  return ok;
}

// Number of pairs among equal values: the sum of k(k - 1)/2 over the groups of k equal
// values (the values are sorted in place).
template <class T>
long long equal_pairs(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  long long pairs = 0;
  std::size_t i = 0;
  while (i < v.size()) {
    std::size_t j = i + 1;
    while (j < v.size() && v[j] == v[i]) ++j;
    const long long k = static_cast<long long>(j - i);
    pairs += k * (k - 1) / 2;
    i = j;
  }
  return pairs;
}

bool read_all(RunContext& ctx, Slabsolution& s) {
  static const io::Format fctl1(
      "(/,/,' NPOIN =',I4,4X,' NELEM =',I4,4X,' NVFIX =',I4,4X,' NCASE =',I4,4X,' NTYPE =',I4,4X,"
      "' NNODE =',I4,4X,' NDOFN =',I4,/,/,' NMATS =',I4,4X,' NPROP =',I4,4X,' NGAUS =',I4,4X,"
      "' NDIME =',I4,4X,' NSTRE =',I4,4X,' NEVAB =',I4)");
  static const io::Format fctl2(
      "(/,' NNLOD =',I4,4X,' NNSTI =',I4,4X,' NDLOD =',I4,4X,' NDSTI =',I4,4X,' NCLOD =',I4,4X,"
      "' NCSTI =',I4,' NCTSTI =',I4)");
  static const io::Format fctl3(
      "(/,'    DT =',F10.4,4X,'  TINI =',F10.4,4X,' TEND  =',F10.4,4X,' DTMIN =',F10.4,4X,"
      "' MAXITER =',I5)");
  static const io::Format felhead("(/,/,' ELEMENT',3X,'PROPERTY',6X,'NODE NUMBERS')");
  static const io::Format felem("(12I8)");
  static const io::Format fnodhead1("(/,/,'   NODAL POINT COORDINATES')");
  static const io::Format fnodhead2("('     NODE',10X,'X',12X,'Y')");
  static const io::Format fnode("(1X,I8,3F13.4)");
  static const io::Format ffixhead1("(/,/,' RESTRAINED NODES')");
  static const io::Format ffixhead2("('    NODF',1X,' CODF ',6X,'FIXED VALUES')");
  static const io::Format ffix("(1X,I7,2X,6I1,6E13.5)");
  static const io::Format fmathead1("(/,/,'  MATERIAL PROPERTIES')");
  static const io::Format fmathead2("('  NUMBER',7X,'YOUNG MODULUS POISSON RATIO','   THICKNESS   ')");
  static const io::Format fmat("(1X,I5,7X,5E14.6)");
  static const io::Format fnlodhead("(/,/,' NODAL LOADS')");
  static const io::Format fnstihead("(/,/,' NODAL STIFFNESSES')");
  static const io::Format fnodecols("('    NODE,',6X,'     VALUES')");
  static const io::Format fdlodhead("(/,/,' DISTRIBUTED LOADS')");
  static const io::Format fdstihead("(/,/,' DISTRIBUTED STIFFNESSES')");
  static const io::Format felemcols("('  ELEMENT',6X,'     VALUES')");
  static const io::Format flabelvals("(1X,I7,2X,6E13.5)");
  static const io::Format fclodhead("(/,/,' CONCENTRATED LOADS')");
  static const io::Format fcstihead("(/,/,' CONCENTRATED STIFFNESSES')");
  static const io::Format fpointcols("('     X        Y ',6X,'     VALUES')");
  static const io::Format fpoint("(1X,2F10.4,2X,6E13.5)");
  static const io::Format felodhead("(/,/,' EDGE LOADS')");
  static const io::Format festihead("(/,/,' EDGE STIFFNESS')");
  static const io::Format fedgecols("('   ELEM    SIDE    DOF  ',6X,'     VALUES')");
  static const io::Format fedge("(3I8,2X,6E13.5)");
  static const io::Format fpilehead1("(/,/,' CONCENTRATED TOTAL STIFFNESSES')");
  static const io::Format fpilehead2("('       X          Y ')");

  io::Units& u = ctx.run.units;
  constexpr int L = sch::SLABLIST;
  Slabctl& c = s.ctl;
  Slabarrays& a = s.a;

  // 1. The control values.
  io::write(u, L, fctl1, c.NPOIN, c.NELEM, c.NVFIX, c.NCASE, c.NTYPE, c.NNODE, c.NDOFN, c.NMATS, c.NPROP, c.NGAUS,
            c.NDIME, c.NSTRE, c.NEVAB);
  io::write(u, L, fctl2, c.NNLOD, c.NNSTI, c.NDLOD, c.NDSTI, c.NCLOD, c.NCSTI, c.NCTSTI);
  io::write(u, L, fctl3, c.DT, c.TINI, c.TEND, c.DTMIN, c.MAXITER);

  // 2. The control checks.
  if (!CHECK1(ctx, s)) return false;

  RecordReader rd(ctx);
  std::vector<io::Target> tg;
  std::vector<io::Item> items;

  // 3. Elements, stored by their number.
  io::write(u, L, felhead);
  {
    int e = 0, label = 0, mat = 0;
    int nodes[9] = {};
    for (int r = 1; r <= c.NELEM; ++r) {
      tg.assign({&e, &label, &mat});
      for (int k = 0; k < c.NNODE; ++k) tg.emplace_back(&nodes[k]);
      if (!rd.get("ELEMENT", r, tg)) return false;
      if (!in_range(ctx, "ELEMENT", r, "ELEMENT NUMBER", e, 1, c.NELEM)) return false;
      a.ELEMLABEL(e) = label;
      a.ELEMMAT(e) = mat;
      for (int k = 1; k <= c.NNODE; ++k) a.ELEMNODES(k, e) = nodes[k - 1];
      items.assign({io::Item(label), io::Item(mat)});
      for (int k = 0; k < c.NNODE; ++k) items.emplace_back(nodes[k]);
      io::write(u, L, felem, items.data(), items.size());
    }
  }

  // 4. Nodes, stored by their number, up to the record of node NPOIN.
  a.NODEXY.fill(0.0);
  io::write(u, L, fnodhead1);
  io::write(u, L, fnodhead2);
  {
    int n = 0, label = 0;
    double x = 0.0, y = 0.0;
    for (int r = 1; n != c.NPOIN; ++r) {
      if (!rd.get("NODE", r, {&n, &label, &x, &y})) return false;
      if (!in_range(ctx, "NODE", r, "NODE NUMBER", n, 1, c.NPOIN)) return false;
      a.NODELABEL(n) = label;
      a.NODEXY(1, n) = x;
      a.NODEXY(2, n) = y;
    }
    for (int i = 1; i <= c.NPOIN; ++i) io::write(u, L, fnode, a.NODELABEL(i), a.NODEXY(1, i), a.NODEXY(2, i));
  }

  // 5. Restraints, in record order. Their node numbers are checked with the mesh; a
  // number outside the mesh has no label and is echoed as given.
  io::write(u, L, ffixhead1);
  io::write(u, L, ffixhead2);
  for (int r = 1; r <= c.NVFIX; ++r) {
    tg.assign({&a.FIXNODE(r)});
    for (int d = 1; d <= 6; ++d) tg.emplace_back(&a.FIXCODE(d, r));
    for (int d = 1; d <= 6; ++d) tg.emplace_back(&a.FIXVALUE(d, r));
    if (!rd.get("RESTRAINT", r, tg)) return false;
    const int n = a.FIXNODE(r);
    items.assign({io::Item(n >= 1 && n <= c.NPOIN ? a.NODELABEL(n) : n)});
    for (int d = 1; d <= 6; ++d) items.emplace_back(a.FIXCODE(d, r));
    for (int d = 1; d <= 6; ++d) items.emplace_back(a.FIXVALUE(d, r));
    io::write(u, L, ffix, items.data(), items.size());
  }

  // 6. Materials, stored by their number.
  io::write(u, L, fmathead1);
  io::write(u, L, fmathead2);
  {
    int m = 0;
    double p[3] = {};
    for (int r = 1; r <= c.NMATS; ++r) {
      if (!rd.get("MATERIAL", r, {&m, &p[0], &p[1], &p[2]})) return false;
      if (!in_range(ctx, "MATERIAL", r, "MATERIAL NUMBER", m, 1, c.NMATS)) return false;
      for (int k = 1; k <= 3; ++k) a.MATPROPS(k, m) = p[k - 1];
      io::write(u, L, fmat, m, p[0], p[1], p[2]);
    }
  }

  // 7. Loads, springs and pile points, each section only when its count is positive. A
  // point that no element holds is diagnosed where it is located and fails the reading
  // once the input has been checked to its end.
  bool lost = false;
  // Records led by a node: loads and springs at nodes.
  auto node_section = [&](const char* name, const io::Format& head, int count, model::Array<int, 1>& node,
                          model::Array<double, 2>& val) {
    if (count <= 0) return true;
    io::write(u, L, head);
    io::write(u, L, fnodecols);
    for (int r = 1; r <= count; ++r) {
      tg.assign({&node(r)});
      for (int d = 1; d <= 6; ++d) tg.emplace_back(&val(d, r));
      if (!rd.get(name, r, tg)) return false;
      if (!in_range(ctx, name, r, "NODE NUMBER", node(r), 1, c.NPOIN)) return false;
      io::write(u, L, flabelvals, a.NODELABEL(node(r)), val(1, r), val(2, r), val(3, r), val(4, r), val(5, r),
                val(6, r));
    }
    return true;
  };
  // Records led by an element: distributed loads and springs.
  auto elem_section = [&](const char* name, const io::Format& head, int count, model::Array<int, 1>& elem,
                          model::Array<double, 2>& val) {
    if (count <= 0) return true;
    io::write(u, L, head);
    io::write(u, L, felemcols);
    for (int r = 1; r <= count; ++r) {
      tg.assign({&elem(r)});
      for (int d = 1; d <= 6; ++d) tg.emplace_back(&val(d, r));
      if (!rd.get(name, r, tg)) return false;
      if (!in_range(ctx, name, r, "ELEMENT NUMBER", elem(r), 1, c.NELEM)) return false;
      io::write(u, L, flabelvals, a.ELEMLABEL(elem(r)), val(1, r), val(2, r), val(3, r), val(4, r), val(5, r),
                val(6, r));
    }
    return true;
  };
  // Records at a point x, y: point loads and springs, located in their elements.
  auto point_section = [&](const char* name, const io::Format& head, int count, model::Array<double, 2>& xy,
                           model::Array<double, 2>& val, model::Array<int, 1>& elem) {
    if (count <= 0) return true;
    io::write(u, L, head);
    io::write(u, L, fpointcols);
    for (int r = 1; r <= count; ++r) {
      tg.assign({&xy(1, r), &xy(2, r)});
      for (int d = 1; d <= 6; ++d) tg.emplace_back(&val(d, r));
      if (!rd.get(name, r, tg)) return false;
      io::write(u, L, fpoint, xy(1, r), xy(2, r), val(1, r), val(2, r), val(3, r), val(4, r), val(5, r), val(6, r));
    }
    if (!locate_section(ctx, s, name, count, xy, elem)) lost = true;
    return true;
  };
  // Records of an element side: edge loads and springs.
  auto edge_section = [&](const char* name, const io::Format& head, int count, model::Array<int, 2>& row,
                          model::Array<double, 2>& val) {
    if (count <= 0) return true;
    io::write(u, L, head);
    io::write(u, L, fedgecols);
    for (int r = 1; r <= count; ++r) {
      tg.assign({&row(1, r), &row(2, r), &row(3, r), &val(1, r), &val(2, r), &val(3, r)});
      if (!rd.get(name, r, tg)) return false;
      if (!in_range(ctx, name, r, "ELEMENT NUMBER", row(1, r), 1, c.NELEM) ||
          !in_range(ctx, name, r, "SIDE", row(2, r), 1, 4) ||
          !in_range(ctx, name, r, "DEGREE OF FREEDOM", row(3, r), 1, 6))
        return false;
      io::write(u, L, fedge, row(1, r), row(2, r), row(3, r), val(1, r), val(2, r), val(3, r));
    }
    return true;
  };

  if (!node_section("NODAL LOAD", fnlodhead, c.NNLOD, a.NLODNODE, a.NLODVAL)) return false;
  if (!node_section("NODAL STIFFNESS", fnstihead, c.NNSTI, a.NSTINODE, a.NSTIVAL)) return false;
  if (!elem_section("DISTRIBUTED LOAD", fdlodhead, c.NDLOD, a.DLODELEM, a.DLODVAL)) return false;
  if (!elem_section("DISTRIBUTED STIFFNESS", fdstihead, c.NDSTI, a.DSTIELEM, a.DSTIVAL)) return false;
  if (!point_section("CONCENTRATED LOAD", fclodhead, c.NCLOD, a.CLODXY, a.CLODVAL, a.CLODELEM)) return false;
  if (!point_section("CONCENTRATED STIFFNESS", fcstihead, c.NCSTI, a.CSTIXY, a.CSTIVAL, a.CSTIELEM)) return false;
  if (!edge_section("EDGE LOAD", felodhead, c.NELOD, a.ELODROW, a.ELODVAL)) return false;
  if (!edge_section("EDGE STIFFNESS", festihead, c.NESTI, a.ESTIROW, a.ESTIVAL)) return false;

  s.piles_reached = true;
  if (c.NCTSTI > 0) {
    // Every pile point asks the response of its own pile of the pile-group model.
    if (c.NCTSTI > ctx.run.numconst.npiles) {
      slab_input_error(ctx, "NCTSTI = " + std::to_string(c.NCTSTI) + " PILE POINTS, BUT THE MODEL HAS " +
                                std::to_string(ctx.run.numconst.npiles) + " PILES");
      return false;
    }
    io::write(u, L, fpilehead1);
    io::write(u, L, fpilehead2);
    for (int r = 1; r <= c.NCTSTI; ++r) {
      if (!rd.get("PILE POINT", r, {&a.PILEXY(1, r), &a.PILEXY(2, r)})) return false;
      io::write(u, L, fpoint, a.PILEXY(1, r), a.PILEXY(2, r));
    }
    std::vector<std::array<double, 2>> xy(static_cast<std::size_t>(c.NCTSTI));
    for (int r = 1; r <= c.NCTSTI; ++r) xy[static_cast<std::size_t>(r - 1)] = {a.PILEXY(1, r), a.PILEXY(2, r)};
    s.pile_read = xy;
    if (!locate_section(ctx, s, "PILE POINT", c.NCTSTI, a.PILEXY, a.PILEELEM)) lost = true;
    locate_shares(s, xy);
    build_couplings(s);
  }

  // 8. The Gauss rule, 9. the mesh checks, which also run after a point that no element
  // holds, so that a broken connectivity behind it is diagnosed as well.
  GAUSSPTS(s);
  const bool checked = CHECK2(ctx, s);
  return checked && !lost;
}

}  // namespace

void list_rest_of_input(RunContext& ctx) {
  static const io::Format head("(/,/,' NOW FOLLOWING A LISTING OF POST-DISASTER DATA CARDS',/)");
  static const io::Format card("(5X,80A1)");
  io::write(ctx.run.units, sch::SLABLIST, head);
  std::string line;
  std::vector<io::Item> chars;
  chars.reserve(80);
  while (ctx.run.units.read_line(sch::INPUT, line)) {
    const std::string text = io::fixed_width(line, 80);
    chars.clear();
    for (std::size_t i = 0; i < 80; ++i) chars.emplace_back(std::string_view(text).substr(i, 1));
    io::write(ctx.run.units, sch::SLABLIST, card, chars.data(), chars.size());
  }
}

bool CHECK1(RunContext& ctx, Slabsolution& s) {
  static const io::Format diag("(/,/,' *** DIAGNOSIS BY CHECK1, ERROR',I3)");
  const Slabctl& c = s.ctl;
  auto& flag = s.DIAGCOUNT;
  flag.fill(0);
  auto outside = [](int v, int lo, int hi) { return v < lo || v > hi; };
  flag(1) = c.NPOIN <= 0;
  flag(2) = static_cast<long long>(c.NPOIN) > static_cast<long long>(c.NELEM) * c.NNODE;
  flag(3) = c.NVFIX < 0 || c.NVFIX > c.NPOIN;
  flag(4) = c.NCASE <= 0;
  flag(5) = outside(c.NTYPE, 0, 2);
  // The element library knows 4-, 8- and 9-node elements only.
  flag(6) = c.NNODE != 4 && c.NNODE != 8 && c.NNODE != 9;
  flag(7) = outside(c.NDOFN, 2, 6);
  flag(8) = c.NMATS <= 0 || c.NMATS > c.NELEM;
  flag(9) = outside(c.NPROP, 3, 5);
  flag(10) = outside(c.NGAUS, 1, 3);
  flag(11) = outside(c.NDIME, 1, 3);
  flag(12) = outside(c.NSTRE, 2, 8);
  bool any = false;
  for (int k = 1; k <= 12; ++k) {
    if (flag(k) == 0) continue;
    any = true;
    io::write(ctx.run.units, sch::SLABLOG, diag, k);
    io::write(ctx.run.units, sch::SLABLIST, diag, k);
  }
  if (!any) return true;
  list_rest_of_input(ctx);
  return false;
}

bool CHECK2(RunContext& ctx, Slabsolution& s) {
  static const io::Format fnever("(/,' CHECK WHY NODE',I4,' NEVER APPEARS')");
  static const io::Format ffront("(/,/,' MAXIMUM FRONTWIDTH ENCOUNTERED =',I5)");
  static const io::Format diag("(/,/,' *** DIAGNOSIS BY CHECK2, ERROR',I3,6X,' ASSOCIATED NUMBER',I5)");
  Slabctl& c = s.ctl;
  const Slabarrays& a = s.a;
  auto& count = s.DIAGCOUNT;
  const int npoin = c.NPOIN, nelem = c.NELEM, nnode = c.NNODE;
  c.FRONTCAP = 60;
  // Front change at every place of the assembly: the degrees of freedom that enter the
  // front there, less those that left it after the place before.
  std::vector<long long> front;

  // 13: pairs of distinct nodes at exactly the same place.
  {
    std::vector<std::pair<double, double>> xy;
    xy.reserve(static_cast<std::size_t>(npoin));
    for (int i = 1; i <= npoin; ++i) xy.emplace_back(a.NODEXY(1, i), a.NODEXY(2, i));
    count(13) += equal_pairs(xy);
  }
  // 14: elements with a material that does not exist.
  for (int e = 1; e <= nelem; ++e) {
    if (a.ELEMMAT(e) <= 0 || a.ELEMMAT(e) > c.NMATS) ++count(14);
  }
  // 15, 16: node numbers 0 and node numbers outside the mesh.
  for (int e = 1; e <= nelem; ++e) {
    for (int k = 1; k <= nnode; ++k) {
      const int n = a.ELEMNODES(k, e);
      if (n == 0) ++count(15);
      if (n < 0 || n > npoin) ++count(16);
    }
  }
  // Node scan: the first and the last element of every node, and (17) every further
  // occurrence of a node within one element.
  std::vector<int> first(static_cast<std::size_t>(npoin) + 1, 0), last(static_cast<std::size_t>(npoin) + 1, 0);
  for (int e = 1; e <= nelem; ++e) {
    for (int k = 1; k <= nnode; ++k) {
      const int n = a.ELEMNODES(k, e);
      if (n < 1 || n > npoin) continue;
      for (int j = 1; j < k; ++j) {
        if (a.ELEMNODES(j, e) == n) {
          ++count(17);
          break;
        }
      }
      if (first[n] == 0) first[n] = e;
      last[n] = e;
    }
  }
  std::vector<int> fixcount(static_cast<std::size_t>(npoin) + 1, 0);
  for (int r = 1; r <= c.NVFIX; ++r) {
    const int n = a.FIXNODE(r);
    if (n >= 1 && n <= npoin) ++fixcount[n];
  }
  // The places of the elements and of the couplings of shared pile points in the order in
  // which the frontal solver assembles them (each coupling after the last element that
  // holds its point), and the last place of every equation that a coupling holds: the
  // solver keeps such an equation in the front until then.
  std::vector<long long> place(static_cast<std::size_t>(nelem) + 1, 0);
  std::unordered_map<long long, long long> coupled;
  long long places = 0;
  {
    std::size_t i = 0;
    for (int e = 1; e <= nelem; ++e) {
      place[static_cast<std::size_t>(e)] = ++places;
      for (; i < s.couplings.size() && s.couplings[i].after == e; ++i) {
        ++places;
        for (int v : s.couplings[i].eq) coupled[v] = places;
      }
    }
  }
  front.assign(static_cast<std::size_t>(places) + 2, 0);
  for (int n = 1; n <= npoin; ++n) {
    if (first[n] == 0) {
      // 18: a node in no element; 19: and not at the origin; 20: and restrained.
      io::write(ctx.run.units, sch::SLABLIST, fnever, n);
      ++count(18);
      if (std::fabs(a.NODEXY(1, n)) + std::fabs(a.NODEXY(2, n)) > sp(1e-30)) ++count(19);
      count(20) += fixcount[n];
      continue;
    }
    front[static_cast<std::size_t>(place[static_cast<std::size_t>(first[n])])] += c.NDOFN;
    for (int d = 1; d <= c.NDOFN; ++d) {
      long long end = place[static_cast<std::size_t>(last[n])];
      if (!coupled.empty()) {
        const auto it = coupled.find(static_cast<long long>(c.NDOFN) * (n - 1) + d);
        if (it != coupled.end()) end = std::max(end, it->second);
      }
      front[static_cast<std::size_t>(end) + 1] -= 1;
    }
  }
  // Largest frontwidth: the greatest partial sum of the front changes.
  long long width = 0, maxwidth = 0;
  for (long long e = 1; e <= places; ++e) {
    width += front[static_cast<std::size_t>(e)];
    maxwidth = std::max(maxwidth, width);
  }
  io::write(ctx.run.units, sch::SLABLIST, ffront, maxwidth);
  if (maxwidth > 60) c.FRONTCAP = static_cast<int>(std::min<long long>(maxwidth + 1, 2147483647LL));

  // 22 to 24: restraints on no node, restraints restraining nothing, repeated records.
  std::vector<int> fixnodes;
  fixnodes.reserve(static_cast<std::size_t>(std::max(c.NVFIX, 0)));
  for (int r = 1; r <= c.NVFIX; ++r) {
    const int n = a.FIXNODE(r);
    if (n <= 0 || n > npoin) ++count(22);
    bool restrained = false;
    for (int d = 1; d <= 6; ++d) restrained = restrained || a.FIXCODE(d, r) > 0;
    if (!restrained) ++count(23);
    fixnodes.push_back(n);
  }
  count(24) += equal_pairs(fixnodes);

  // 25: materials that cannot carry load: a thickness or Young modulus not above 0, or a
  // Poisson ratio outside -1 < nu <= 0.5 (the elasticity matrices divide by 1 - nu^2 and
  // the in-plane rotation stiffness by the thickness).
  for (int m = 1; m <= c.NMATS; ++m) {
    const double e = a.MATPROPS(1, m), nu = a.MATPROPS(2, m), h = a.MATPROPS(3, m);
    if (!(e > 0.0) || !(h > 0.0) || !(nu > -1.0 && nu <= 0.5)) ++count(25);
  }

  bool any = false;
  for (int k = 13; k <= kDiagCount; ++k) {
    if (count(k) == 0) continue;
    any = true;
    io::write(ctx.run.units, sch::SLABLIST, diag, k, count(k));
  }
  if (!any) return true;
  list_rest_of_input(ctx);
  return false;
}

namespace {

// Whether every node number of element e lies within 1 .. NPOIN; if so, its node
// coordinates are copied into ELEMXY.
bool load_element(Slabsolution& s, int e) {
  const Slabarrays& a = s.a;
  const int nnode = s.ctl.NNODE;
  for (int k = 1; k <= nnode; ++k) {
    const int n = a.ELEMNODES(k, e);
    if (n < 1 || n > s.ctl.NPOIN) return false;
  }
  for (int k = 1; k <= nnode; ++k) {
    s.shape.ELEMXY(1, k) = a.NODEXY(1, a.ELEMNODES(k, e));
    s.shape.ELEMXY(2, k) = a.NODEXY(2, a.ELEMNODES(k, e));
  }
  return true;
}

// The natural coordinates (sv, t) of the point (px, py) in the element whose nodes ELEMXY
// holds, by Newton iteration from the element's centre. True when the point lies in the
// element (within kLocateEdge of its boundary, then taken onto it).
bool natural_point(Slabshape& sh, int nnode, double px, double py, double& sv, double& t) {
  constexpr double kTol = sp(1e-10);
  constexpr int kMaxSteps = 50;
  sv = 0.0;
  t = 0.0;
  for (int step = 1; step <= kMaxSteps; ++step) {
    SHAPEFN(sh, sv, t, nnode);
    double x = 0.0, y = 0.0, xs = 0.0, ys = 0.0, xt = 0.0, yt = 0.0;
    for (int k = 1; k <= nnode; ++k) {
      x += sh.SHAPEVAL(k) * sh.ELEMXY(1, k);
      y += sh.SHAPEVAL(k) * sh.ELEMXY(2, k);
      xs += sh.SHAPEDER(1, k) * sh.ELEMXY(1, k);
      ys += sh.SHAPEDER(1, k) * sh.ELEMXY(2, k);
      xt += sh.SHAPEDER(2, k) * sh.ELEMXY(1, k);
      yt += sh.SHAPEDER(2, k) * sh.ELEMXY(2, k);
    }
    // The full step of the 2 x 2 system [xs xt; ys yt] (ds, dt) = (rx, ry).
    const double det = xs * yt - ys * xt;
    if (!(det > 0.0)) return false;
    const double rx = px - x, ry = py - y;
    const double ds = (yt * rx - xt * ry) / det;
    const double dt = (xs * ry - ys * rx) / det;
    const double sn = sv + ds, tn = t + dt;
    // From the second step on: converged when both changes are below the tolerance,
    // each measured against its coordinate where that lies outside -1 .. 1 and as it
    // is inside (a coordinate near zero, such as a point on an element's centre line,
    // would otherwise have its rounding noise measured against itself and never
    // converge).
    bool converged = false;
    if (step >= 2) {
      const double ms = ds / std::max(1.0, std::fabs(sv));
      const double mt = dt / std::max(1.0, std::fabs(t));
      converged = std::fabs(ms) < kTol && std::fabs(mt) < kTol;
    }
    sv = sn;
    t = tn;
    if (!converged) continue;
    // A point on a side or a corner comes out a rounding error inside or outside the
    // element (node coordinates carry the few decimals of the model file): within
    // kLocateEdge of the boundary it belongs to the element, on its boundary.
    constexpr double lim = 1.0 + kLocateEdge;
    if (!(sv >= -lim && sv <= lim && t >= -lim && t <= lim)) return false;
    sv = std::clamp(sv, -1.0, 1.0);
    t = std::clamp(t, -1.0, 1.0);
    return true;
  }
  return false;
}

}  // namespace

void LOCATEPT(Slabsolution& s, int npts, model::Array<double, 2>& pts, model::Array<int, 1>& elems) {
  const Slabctl& c = s.ctl;
  for (int i = 1; i <= npts; ++i) elems(i) = 0;
  int found = 0;
  for (int e = 1; e <= c.NELEM && found < npts; ++e) {
    // An element naming a node outside the mesh is left to the mesh checks.
    if (!load_element(s, e)) continue;
    for (int i = 1; i <= npts; ++i) {
      if (elems(i) != 0) continue;
      double sv = 0.0, t = 0.0;
      if (!natural_point(s.shape, c.NNODE, pts(1, i), pts(2, i), sv, t)) continue;
      elems(i) = e;
      pts(1, i) = sv;
      pts(2, i) = t;
      ++found;
    }
  }
}

void locate_shares(Slabsolution& s, const std::vector<std::array<double, 2>>& xy) {
  const Slabctl& c = s.ctl;
  const Slabarrays& a = s.a;
  const int npts = static_cast<int>(xy.size());
  s.pile_shares.assign(static_cast<std::size_t>(npts), {});
  for (int p = 1; p <= npts; ++p) {
    const int first = a.PILEELEM(p);
    if (first < 1) continue;
    auto& shares = s.pile_shares[static_cast<std::size_t>(p - 1)];
    shares.push_back({first, a.PILEXY(1, p), a.PILEXY(2, p)});
    for (int e = first + 1; e <= c.NELEM; ++e) {
      double sv = 0.0, t = 0.0;
      if (load_element(s, e) && natural_point(s.shape, c.NNODE, xy[static_cast<std::size_t>(p - 1)][0],
                                              xy[static_cast<std::size_t>(p - 1)][1], sv, t))
        shares.push_back({e, sv, t});
    }
  }
}

bool SLABINPUT(RunContext& ctx, Slabsolution& s) {
  try {
    return read_all(ctx, s);
  } catch (const std::bad_alloc&) {
    slab_input_error(ctx, "NOT ENOUGH MEMORY TO CHECK THE INPUT");
    return false;
  }
}

}  // namespace trelk::slab
