// The p-y curve frame: the lateral soil resistance of one pile, node by node.
//
// PYCURVE visits the soil layers that a pile meets, hands each to the builder of the
// layer's soil-model code, and then clears the nodes above the ground line. The
// laterally loaded pile solutions call it in every iteration (analysis mode); the p-y
// report and the curve-file writer call it with node 1 placed at a requested depth
// (report mode, curve-file mode).
//
// ---------------------------------------------------------------------------------------
// Node arrays (the convention of every p-y routine)
//
// The six node arrays of a call belong to the caller and are indexed by NODE NUMBER:
// element j of the span is node j, 1 = pile head, n + 1 = pile tip (n = the number of
// increments of the pile's type, at most 200). Element 0 is not used, so a span holds at
// least n + 2 doubles. A caller whose arrays are indexed by node slot (node number j in
// slot j + 3, as in NODERES) passes the span that starts at slot 3.
//
//   DEFL          in   resultant lateral deflection of the node
//   ESEC          out  secant soil modulus p / y (0 where the node has no soil)
//   SMOV1, SMOV2  in   the two components of the soil movement at the node
//   FSMOV         out  secant modulus times the resultant soil movement
//   PREAC         out  soil reaction of the node, signed
//
// Node numbers of a layer (LAYNODE2 first, LAYNODE1 last) may be 0 or negative for a layer
// that begins above the head: such nodes have positions extrapolated from nodes 1 and 2
// and take part in the layer sums, but never index the node arrays.
// ---------------------------------------------------------------------------------------
//
// Builder interface (for every soil model that plugs into the frame)
//
// A builder is a function with the frame's builder signature,
//   void PYXXX(RunContext&, int type, int layer, int& status, int pile, int mpile,
//              NodeIn DEFL, NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC)
// that makes a model object of a final class deriving from PyBuilder on its own stack and
// runs the shared builder loop with it through PYBUILDLAYER (pycache.hpp), which keeps the
// node curves in the pile's store when the frame asks for it:
//   MyModel m(...); PYBUILDLAYER(ctx, m, type, layer, status, pile, mpile, ...);
// The model must be copyable and its p(y) and the other const members must depend on
// nothing but its own members: a copy taken at a node is read again in later calls.
// The dispatch in pycurve.cpp calls the builder of each layer's code.
//
// The loop calls the model, per node of the layer, in this order:
//   1. lookup(nd)          soil parameters at nd.x (soilprops.hpp lookups). Return false
//                          when the status word is non-zero afterwards (also when it was
//                          already non-zero on entry): the layer ends at once and every
//                          node not yet reached keeps its previous outputs.
//      (the frame now computes z; a node less than 1e-6 below the ground line is skipped)
//   2. eqdepth_terms(nd, t) only at the first node of a lower layer, when the equivalent
//                          depth of the layer top must be computed: the model's values at
//                          that node (b is already filled in). nd.z is known, nd.zeq not.
//                          EQDEPTH chooses its branch by the layer's code (clay, clay with
//                          J, stiff clay, stiff clay with free water, sand, API sand, silt)
//                          and reads from t only what that branch needs.
//   3. curve(nd)           the curve at the node from nd.zeq and nd.b (ultimate resistance
//                          and the like). May run the model's own checks; return false with
//                          the status set to end the layer.
//   4. layer_sum_term(d, loadkind)  the node's term of the layered-soil sum for a slice d.
//   5. p(y) for y >= 1e-14 and small_modulus() (used for y < 1e-14, p = modulus * y), for
//      one point in analysis mode and for every point in report mode.
// Report mode adds ladder(k) (k = 1..17, used when no deflections are requested),
// report_header (the model's parameter lines; the frame then writes the PLOTFILE depth
// record and report_heading), report_row per point, and curve_kind() for the curve file.
// report_heading and report_row have the frame's default layout; printed_point applies
// the frame's multipliers to a point and may be replaced by models that print without
// them.
//
// Rules for every builder: it writes only the given pile's node arrays and its slots of
// the per-pile arrays (through the frame); it keeps all scratch in the model object; it
// never writes a shared record word (NUMCONST, ANLCTL, ...) since it runs inside the
// parallel pile loops. (The PI word that the API sand model leaves exact is set by the
// frame's dispatch, and only in report mode.) The status word is the caller's per-pile status and is set only
// through the lookups or the model's own soil-model checks. Report-mode writes happen
// only in the serial report and curve-file writers.
#pragma once

#include <array>
#include <span>

#include "model/nodeview.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::soil {

using NodeIn = model::NodeView<const double>;  // a node array read by the frame, by node number
using NodeOut = model::NodeView<double>;       // a node array written by the frame, by node number

// What the frame knows of the node being built; filled step by step (see above).
struct PyNode {
  int pile = 0, mpile = 0, type = 0, layer = 0;
  int j = 0;           // node number
  int pass = 2;        // 1: the embedded-cap pass, 2: the ordinary pass
  bool first = false;  // the layer's first node
  double x = 0.0;      // vertical position (soil-profile frame)
  double xp = 0.0;     // coordinate along the pile axis
  double b = 0.0;      // width of the curve: the pile width, or the cap width
  double z = 0.0;      // depth below the ground line
  double zeq = 0.0;    // equivalent depth (z in layer 1)
  double zdpos = 0.0;  // zeq + PILEGRDX(pile): the position for the z/D lookups
  double pm = 1.0, ym = 1.0;  // p- and y-multipliers by depth
  bool rflset = false;        // multipliers by depth apply (switch on and the pile has a set)
  int loadkind = 1;           // 1 static, 0 cyclic
};

// The builder's values for the equivalent depth of a lower layer (EQDEPTH), taken at the
// layer's first node. Clay models fill b, c, ca, gamma (and J); the sand family also the
// friction terms, the node depth z and its A table of 10 z/D points.
struct EqDepthTerms {
  double b = 0.0, c = 0.0, ca = 0.0, gamma = 0.0, J = 0.0;
  double phi = 0.0, alpha = 0.0, beta = 0.0, K0 = 0.0, Ka = 0.0, tan2beta = 0.0;
  double z = 0.0;                 // depth of the node below the ground line
  std::array<double, 10> avals{};  // A table values, static or cyclic as loaded (sand, silt)
  std::array<double, 10> azd{};    // A table z/D points
};

class PyBuilder {
 public:
  virtual ~PyBuilder() = default;

  virtual bool lookup(RunContext& ctx, const PyNode& nd, int& status) = 0;
  virtual void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const = 0;
  virtual bool curve(RunContext& ctx, const PyNode& nd, int& status) = 0;
  virtual double layer_sum_term(double d, int loadkind) const = 0;
  virtual double p(double y) const = 0;
  virtual double small_modulus() const = 0;

  // Report mode.
  virtual double ladder(int k) const = 0;  // deflection of ladder point k = 1..17
  virtual int curve_kind() const = 0;
  virtual void report_header(RunContext& ctx, const PyNode& nd) {}
  virtual void report_heading(RunContext& ctx, const PyNode& nd);
  virtual void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr);
  // The printed point of a deflection y and its resistance p (before multipliers).
  virtual void printed_point(RunContext& ctx, const PyNode& nd, double y, double p, double& yr,
                             double& pr) const;

  // How the model departs from the general loop (the defaults are the general loop).
  // cap_pass: false for models that never take the cap width (no embedded-cap pass, the
  // pile width at every node, also for the embedded-cap member; in report mode every
  // node is handled in the ordinary pass).
  virtual bool cap_pass() const { return true; }
  // uses_eqdepth: false for models without an equivalent depth (zeq = z, LAYEQD2 untouched).
  virtual bool uses_eqdepth() const { return true; }
  // small_deflection: whether a deflection y takes small_modulus() (ESEC = the modulus
  // without multipliers, p = modulus * y) instead of p(y) and the secant rule.
  virtual bool small_deflection(double y, double tol14) const { return y < tol14; }
  // small_p: the resistance at such a small deflection (before multipliers); by default
  // the small-deflection modulus times y, a model may keep its curve value instead.
  virtual double small_p(double y) const { return small_modulus() * y; }
  // steep_origin: true for curves that rise from the origin as a power of y below 1 (the
  // cube root of soft clay, the fourth root of stiff clay), whose initial slope is
  // infinite: the analysis reads them below the small-deflection floor as their secant
  // at the floor (see py_node_output, pycache.hpp).
  virtual bool steep_origin() const { return false; }
  // scales_deflection: true for models that read their curve at |DEFL| / PFACTY1 in the
  // analysis without soil movement.
  virtual bool scales_deflection() const { return false; }
};

// Builders whose report prints the point heading on two lines ("Y", "P", then the units),
// whose PLOTFILE points are 1P,2(2X,G15.8), and whose curve-file points are the curve
// itself, without the group and depth multipliers that the printed rows carry (API sand
// and silt).
class PyBuilderUnmultiplied : public PyBuilder {
 public:
  void report_heading(RunContext& ctx, const PyNode& nd) override;
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;
  void printed_point(RunContext& ctx, const PyNode& nd, double y, double p, double& yr,
                     double& pr) const override;
};

// Report mode: the curve-output flag is set (the p-y report and the curve-file writer).
bool report_mode(const RunContext& ctx);

// Curve-file mode: report mode while the curve-file writer runs.
bool curvefile_mode(const RunContext& ctx);

// The frame.
void PYCURVE(RunContext& ctx, int type, int& status, int pile, int mpile, NodeIn DEFL, NodeOut ESEC,
             NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

class PyLayerStore;

// The builder loop: one layer of one pile with the given model. keep, when given, receives
// every node whose curve is read in analysis mode (the pile's store, pycache.hpp; a
// builder enters the loop through PYBUILDLAYER, which hands it over).
void PYBUILDLOOP(RunContext& ctx, PyBuilder& model, int type, int layer, int& status, int pile,
                 int mpile, NodeIn DEFL, NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV,
                 NodeOut PREAC, PyLayerStore* keep = nullptr);

// The multipliers by depth of a pile: set receives PILERFLSET(pile); (1, 1) without a
// set, above its first depth or below its last.
void PMULTDEPTH(const RunContext& ctx, int pile, int& set, double depth, double& pfac, double& yfac);

// The rule of PMULTDEPTH on the n rows of one set; row(k) gives {depth, p, y} of row k.
template <class Row>
void pmult_rows(int n, double depth, Row row, double& pfac, double& yfac) {
  pfac = 1.0;
  yfac = 1.0;
  if (n < 1) return;
  const auto r1 = row(1);
  const auto rn = row(n);
  if (depth < r1.depth || depth > rn.depth) return;
  if (depth == r1.depth) {
    pfac = r1.p;
    yfac = r1.y;
    return;
  }
  if (depth == rn.depth) {
    pfac = rn.p;
    yfac = rn.y;
    return;
  }
  for (int k = 2; k <= n; ++k) {
    const auto b = row(k);
    if (b.depth >= depth) {
      const auto a = row(k - 1);
      const double f = (depth - a.depth) / (b.depth - a.depth);
      pfac = a.p + f * (b.p - a.p);
      yfac = a.y + f * (b.y - a.y);
      return;
    }
  }
}

// The equivalent depth of the top of a lower layer in layered soil: writes
// LAYEQD2(pile, layer) from the layer sums of the layers above and the model's terms.
void EQDEPTH(RunContext& ctx, int pile, int layer, int type, const EqDepthTerms& t);

// The branches of EQDEPTH as pure functions of the upper layers' sum F. loadkind 1 is
// static; any other value takes the cyclic factors. Each returns a negative value when
// the layer's own resistance cannot reach F (the caller then takes the true depth).
double eqdepth_clay(double F, double b, double c, double gamma, int loadkind);            // code 1, others
double eqdepth_clayj(double F, double b, double c, double gamma, double J, int loadkind); // codes 13, 14
double eqdepth_stiffclay(double F, double b, double c, double ca, double gamma);          // codes 3, 10

// The slice of a layer that one node stands for: dx, cut to x - top when the layer top
// lies less than dx above the node, plus bottom - x when the layer bottom lies less than
// dx below it.
inline double layer_slice(double x, double dx, double top, double bottom) {
  const double d1 = (top > x - dx) ? x - top : dx;
  return (x + dx > bottom) ? d1 + (bottom - x) : d1;
}

}  // namespace trelk::soil
