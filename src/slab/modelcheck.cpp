#include "slab/modelcheck.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "io/format.hpp"

namespace trelk::slab {

namespace {

// The layouts in which the model file holds the values compared (slab/slabmodel.cpp).
const io::Format& fcoord() {  // node coordinates
  static const io::Format f("(F12.4)");
  return f;
}
const io::Format& fstep() {  // the load steps of the time record
  static const io::Format f("(F10.4)");
  return f;
}
const io::Format& freal() {  // materials, loads and pile records
  static const io::Format f("(E13.5)");
  return f;
}

// A value as the model file holds it in layout f, read back.
double as_held(const io::Format& f, double x) {
  const std::string t = io::format_to_string(f, x);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  return end != t.c_str() ? v : x;
}

// Whether two values stand alike in layout f: the same text, or texts that read back as the
// same number. A zero stands as "0.0000" or "-0.0000" (a node on a centre line summed to a
// tiny negative number is written with its sign, and read back as -0.0): either is the one
// value 0. A value that no layout holds, such as a number beyond every finite one, stands
// as its own text.
bool alike(const io::Format& f, double a, double b) {
  const std::string ta = io::format_to_string(f, a), tb = io::format_to_string(f, b);
  if (ta == tb) return true;
  char *ea = nullptr, *eb = nullptr;
  const double va = std::strtod(ta.c_str(), &ea), vb = std::strtod(tb.c_str(), &eb);
  const auto whole = [](const std::string& t, const char* e) {
    return e != t.c_str() && std::string(e).find_first_not_of(' ') == std::string::npos;
  };
  return whole(ta, ea) && whole(tb, eb) && std::isfinite(va) && va == vb;
}

// A value as it is said: a zero of either sign is 0.
double plain(double x) { return x + 0.0; }

std::string said(const std::string& name, double model, double input) {
  char text[160];
  std::snprintf(text, sizeof text, " %.6G IN THE MODEL, %.6G IN THE INPUT", plain(model), plain(input));
  return name + text;
}

std::string said(const std::string& name, long model, long input) {
  return name + " " + std::to_string(model) + " IN THE MODEL, " + std::to_string(input) + " IN THE INPUT";
}

// The extents and the centre of a set of points (x, y) as the model file holds them.
struct Box {
  double xlo = 0.0, xhi = 0.0, ylo = 0.0, yhi = 0.0;
  bool any = false;
  void add(double x, double y) {
    if (!any) {
      xlo = xhi = x;
      ylo = yhi = y;
      any = true;
      return;
    }
    xlo = std::min(xlo, x);
    xhi = std::max(xhi, x);
    ylo = std::min(ylo, y);
    yhi = std::max(yhi, y);
  }
};

// Two lengths worked out alike from values the model file holds: the same but for the
// rounding of the arithmetic.
bool same_length(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// The elements along Y and Z of a mesh laid out as the option 2 lays it out: its first row
// of nodes (those whose x stands as the first node's) holds 2 NY + 1 of them, and the
// counts follow; 0, 0 for any other mesh.
std::array<int, 2> laid_out(const Slabsolution& s) {
  const Slabctl& c = s.ctl;
  if (c.NPOIN < 3 || c.NELEM < 1) return {0, 0};
  int row = 1;
  while (row < c.NPOIN && alike(fcoord(), s.a.NODEXY(1, row + 1), s.a.NODEXY(1, 1))) ++row;
  if (row < 3 || row % 2 == 0) return {0, 0};
  const int ny = (row - 1) / 2;
  if (c.NELEM % ny != 0) return {0, 0};
  const int nz = c.NELEM / ny;
  return slab_npoin(ny, nz) == c.NPOIN ? std::array<int, 2>{ny, nz} : std::array<int, 2>{0, 0};
}

void mesh_differences(const Slabsolution& s, const SlabModelValues& v, std::vector<std::string>& out) {
  const Slabctl& c = s.ctl;
  const SlabGeometry& g = v.g;
  const int nelem = std::max(g.ny, 0) * std::max(g.nz, 0), npoin = nelem > 0 ? slab_npoin(g.ny, g.nz) : 0;
  const std::size_t said_before = out.size();
  const std::array<int, 2> own = laid_out(s);
  if (own[0] > 0) {
    if (own[0] != g.ny) out.push_back(said("SLABNY (ELEMENTS ALONG Y)", long{own[0]}, long{g.ny}));
    if (own[1] != g.nz) out.push_back(said("SLABNZ (ELEMENTS ALONG Z)", long{own[1]}, long{g.nz}));
  } else if (c.NELEM != nelem || c.NPOIN != npoin) {
    out.push_back("THE MESH " + std::to_string(c.NELEM) + " ELEMENTS OF " + std::to_string(c.NPOIN) +
                  " NODES IN THE MODEL, " + std::to_string(nelem) + " (SLABNY " + std::to_string(g.ny) +
                  " BY SLABNZ " + std::to_string(g.nz) + ") OF " + std::to_string(npoin) + " IN THE INPUT");
  }
  // The cap's length and width are the extents of the mesh along Y (the model's y) and Z
  // (its x), the offsets its centre (YOFF, -ZOFF): the model's nodes against those the
  // option 2 writes, both as the model file holds them.
  const std::vector<std::array<double, 2>> want = slab_nodes(g);  // (Y, Z)
  Box mine, theirs;
  for (int n = 1; n <= c.NPOIN; ++n) mine.add(as_held(fcoord(), s.a.NODEXY(1, n)), as_held(fcoord(), s.a.NODEXY(2, n)));
  for (const auto& yz : want) theirs.add(as_held(fcoord(), yz[1]), as_held(fcoord(), yz[0]));
  if (mine.any && theirs.any) {
    // The cap's length and width as the input gives them (feet where it holds feet); the
    // offsets are read in internal units and said so.
    const double u = v.length_unit > 0.0 ? v.length_unit : 1.0;
    if (!same_length(mine.yhi - mine.ylo, theirs.yhi - theirs.ylo))
      out.push_back(said("THE CAP'S LENGTH (ALONG Y)", (mine.yhi - mine.ylo) / u, g.length / u));
    if (!same_length(mine.xhi - mine.xlo, theirs.xhi - theirs.xlo))
      out.push_back(said("THE CAP'S WIDTH (ALONG Z)", (mine.xhi - mine.xlo) / u, g.width / u));
    if (!same_length(mine.yhi + mine.ylo, theirs.yhi + theirs.ylo))
      out.push_back(said("SLABYOFF", 0.5 * (mine.yhi + mine.ylo), g.yoff));
    if (!same_length(mine.xhi + mine.xlo, theirs.xhi + theirs.xlo))
      out.push_back(said("SLABZOFF", -0.5 * (mine.xhi + mine.xlo), g.zoff));
  }
  // The same mesh by every measure above, and yet nodes elsewhere (a model whose nodes
  // were moved): said as such.
  if (out.size() == said_before && c.NPOIN == static_cast<int>(want.size())) {
    int moved = 0;
    for (int n = 1; n <= c.NPOIN; ++n) {
      const auto& yz = want[static_cast<std::size_t>(n - 1)];
      if (!alike(fcoord(), s.a.NODEXY(1, n), yz[1]) || !alike(fcoord(), s.a.NODEXY(2, n), yz[0])) ++moved;
    }
    if (moved > 0)
      out.push_back("THE NODES OF THE MESH " + std::to_string(moved) + " OF " + std::to_string(c.NPOIN) +
                    " ELSEWHERE IN THE MODEL THAN THE INPUT'S MESH PUTS THEM");
  }
}

void material_differences(const Slabsolution& s, const SlabModelValues& v, std::vector<std::string>& out) {
  const Slabctl& c = s.ctl;
  for (int m = 1; m <= c.NMATS; ++m) {
    const std::string of = c.NMATS > 1 ? " OF MATERIAL " + std::to_string(m) : std::string();
    const double own[3] = {s.a.MATPROPS(1, m), s.a.MATPROPS(2, m), s.a.MATPROPS(3, m)};
    // The thickness as the input gives it (feet where it holds feet).
    const double u = v.length_unit > 0.0 ? v.length_unit : 1.0;
    const double input[3] = {v.e, v.nu, v.g.thick};
    const double shown[2] = {own[2] / u, v.g.thick / u};
    const char* names[3] = {"SLABE (THE SLAB'S YOUNG MODULUS)", "SLABNU (ITS POISSON RATIO)",
                            "THE CAP'S THICKNESS (THE SLAB'S)"};
    for (int i = 0; i < 3; ++i)
      if (!alike(freal(), own[i], input[i]))
        out.push_back(i < 2 ? said(names[i] + of, own[i], input[i]) : said(names[i] + of, shown[0], shown[1]));
  }
}

void step_differences(const Slabsolution& s, const SlabModelValues& v, std::vector<std::string>& out) {
  const Slabctl& c = s.ctl;
  if (!alike(fstep(), c.DT, v.dt0)) out.push_back(said("THE FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3)", c.DT, v.dt0));
  if (!alike(fstep(), c.DTMIN, v.dts))
    out.push_back(said("THE SMALLEST LOAD STEP (SETTINGS B OF THE CASE, VALUE 4)", c.DTMIN, v.dts));
  if (c.MAXITER != v.itl)
    out.push_back(said("THE CAP'S ITERATION LIMIT (SETTINGS A OF THE CASE, VALUE 6)", long{c.MAXITER}, long{v.itl}));
}

// The pile points against the input's piles: pile point p takes the spring of pile p.
void pile_differences(const Slabsolution& s, const SlabModelValues& v, std::vector<std::string>& out) {
  const Slabctl& c = s.ctl;
  const int np = static_cast<int>(v.piles.size());
  const int points = c.PILESW > 0 ? std::max(c.NCTSTI, 0) : 0;
  if (points == 0 && np == 0) return;
  if (points == 0) {
    out.push_back("THE PILE POINTS 0 THAT ACT IN THE MODEL" +
                  std::string(c.NCTSTI > 0 ? " (ITS LAST CONTROL VALUE, PILESW, IS 0 OR LESS)" : "") + ", " +
                  std::to_string(np) + " PILES IN THE INPUT");
    return;
  }
  if (points != np)
    out.push_back("THE PILE POINTS " + std::to_string(points) + " IN THE MODEL, " + std::to_string(np) +
                  " PILES IN THE INPUT");
  const int n = std::min({points, np, static_cast<int>(s.pile_read.size())});
  constexpr int kNamed = 3;  // the piles elsewhere named; the others counted
  int elsewhere = 0;
  for (int p = 1; p <= n; ++p) {
    const auto& own = s.pile_read[static_cast<std::size_t>(p - 1)];  // (Z, Y)
    const auto& input = v.piles[static_cast<std::size_t>(p - 1)];
    if (alike(freal(), own[0], input[0]) && alike(freal(), own[1], input[1])) continue;
    if (++elsewhere > kNamed) continue;
    // Said as the input gives the pile heads (feet where it holds feet).
    const double u = v.length_unit > 0.0 ? v.length_unit : 1.0;
    char text[200];
    std::snprintf(text, sizeof text, "PILE %d AT Y %.6G, Z %.6G IN THE MODEL, Y %.6G, Z %.6G IN THE INPUT", p,
                  plain(own[1] / u), plain(own[0] / u), plain(input[1] / u), plain(input[0] / u));
    out.emplace_back(text);
  }
  if (elsewhere > kNamed)
    out.push_back("AND " + std::to_string(elsewhere - kNamed) + " PILE" + (elsewhere - kNamed > 1 ? "S" : "") +
                  " MORE ELSEWHERE");
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i > 0 ? "; " : "") + parts[i];
  return s;
}

// The first line of the warnings of a model written from other values than the input's.
std::string other_values_line(const std::string& name, const std::vector<std::string>& differences) {
  return "** WARNING **  CAP SLAB: THE SLAB MODEL " + name + " WAS WRITTEN FROM OTHER VALUES THAN THE INPUT'S: " +
         joined(differences);
}

}  // namespace

std::vector<std::string> model_differences(const Slabsolution& s, const SlabModelValues& v, bool read) {
  std::vector<std::string> out;
  if (read || s.piles_reached) {
    // Elements along Y or Z below 1 are refused by the option 2 and read by no solving run:
    // the mesh of such an input is none to write again.
    if (v.g.ny >= 1 && v.g.nz >= 1) mesh_differences(s, v, out);
    material_differences(s, v, out);
    step_differences(s, v, out);
    pile_differences(s, v, out);
  } else if (s.ctl.NCTSTI > 0 && s.pile_read.size() == static_cast<std::size_t>(s.ctl.NCTSTI)) {
    pile_differences(s, v, out);
  }
  return out;
}

std::vector<std::string> load_differences(const std::array<double, 6>& model, const std::array<double, 6>& input,
                                          double extent) {
  static const char* const kNames[6] = {"FX", "FY", "FZ", "MX", "MY", "MZ"};
  const double arm = extent > 0.0 ? extent : 1.0;
  double scale = 0.0;
  for (std::size_t i = 0; i < 6; ++i)
    scale = std::max({scale, std::fabs(model[i]) / (i < 3 ? 1.0 : arm), std::fabs(input[i]) / (i < 3 ? 1.0 : arm)});
  std::vector<std::string> out;
  for (std::size_t i = 0; i < 6; ++i) {
    const double tol = 1e-4 * scale * (i < 3 ? 1.0 : arm);
    if (std::fabs(model[i] - input[i]) <= tol) continue;
    out.push_back(said(kNames[i], model[i], input[i]));
  }
  return out;
}

std::vector<std::string> unheld_steps_warning(const SlabModelValues& v) {
  const struct {
    const char* name;
    double value;
  } steps[2] = {{"THE FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3)", v.dt0},
                {"THE SMALLEST LOAD STEP (SETTINGS B OF THE CASE, VALUE 4)", v.dts}};
  std::vector<std::string> below;
  bool zero = false;
  for (const auto& st : steps) {
    if (!(st.value > 0.0 && st.value < kSmallestHeldStep)) continue;
    const double held = as_held(fstep(), st.value) + 0.0;
    zero = zero || !(held > 0.0);
    char text[200];
    std::snprintf(text, sizeof text, "%s %.6G, HELD AS %.4f", st.name, st.value, held);
    below.emplace_back(text);
  }
  if (below.empty()) return {};
  return {"** WARNING **  CAP SLAB: A LOAD STEP BELOW 0.0001, THE SMALLEST STEP THE SLAB MODEL'S RECORD HOLDS (F10.4): " +
              joined(below) + (zero ? "; A STEP HELD AS 0 NO SOLVING RUN ACCEPTS (ITS STEPS MUST BE ABOVE 0)" : ""),
          "               GIVE THE LOAD STEPS 0.0001 OR MORE AND RUN THE INPUT WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE "
          "4) AGAIN TO WRITE THE MODEL WITH THEM"};
}

std::vector<std::string> stale_load_warning(const std::string& name, const std::vector<std::string>& differences) {
  return {"** WARNING **  CAP SLAB: THE LOAD OF THE SLAB MODEL " + name + " IS NOT THE LOAD OF THE CASE: " +
              joined(differences),
          "               THE MODEL WAS WRITTEN FOR ANOTHER LOAD AND IS SOLVED UNDER ITS OWN; RUN THE INPUT WITH THE "
          "CAP-SLAB OPTION 2 AGAIN TO WRITE IT FOR THIS ONE"};
}

std::vector<std::string> unsolved_model_warning(const Slabsolution& s, const SlabModelValues& v,
                                                const std::string& name) {
  const std::vector<std::string> differences = model_differences(s, v, false);
  if (differences.empty()) return {};
  const bool more_points = s.ctl.NCTSTI > static_cast<int>(v.piles.size());
  return {other_values_line(name, differences),
          std::string("               ") +
              (more_points ? "THE MODEL HOLDS MORE PILE POINTS THAN THE INPUT HAS PILES AND IS NOT SOLVED"
                           : "THE MODEL'S INPUT FAILED (SEE THE SLAB LISTING) AND IT IS NOT SOLVED") +
              ": IT WAS WRITTEN FROM ANOTHER INPUT OR BEFORE THIS ONE CHANGED; RUN THIS INPUT WITH THE CAP-SLAB OPTION 2 "
              "(CONTROL VALUE 4) AGAIN TO WRITE THE MODEL FROM IT, THEN SOLVE IT"};
}

std::vector<std::string> stale_values_warning(const std::string& name, const std::vector<std::string>& differences) {
  return {other_values_line(name, differences),
          "               THE MODEL IS SOLVED WITH ITS OWN VALUES, NOT THE INPUT'S: A VALUE CHANGED IN THE INPUT TAKES "
          "EFFECT ONLY IN A MODEL WRITTEN AGAIN; RUN THE INPUT WITH THE CAP-SLAB OPTION 2 AGAIN TO WRITE IT WITH THESE, "
          "THEN SOLVE IT"};
}

}  // namespace trelk::slab
