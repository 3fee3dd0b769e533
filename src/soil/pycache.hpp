// The p-y frame's store of a pile: the curves of its nodes, built once and read again.
//
// In analysis mode (the laterally loaded pile solutions) a builder makes the same curve at
// a node every time the frame is called for the pile: only the deflection at which the
// curve is read changes. So the first analysis-mode call for a pile builds every layer as
// usual and keeps, node by node, a copy of the builder's model as it stood when the node's
// curve was read (PyLayerNodes), with the node's depth multipliers and, per layer, the
// layer sum the call left; the calls that follow with the same inputs read each kept
// curve at the new deflection through the same code (py_node_output) and restore the layer
// sums, and write nothing else, exactly as the build would have.
//
// What the build reads besides the deflections (the pile's geometry and nodes, its layer
// map and equivalent depths, the case's loading kind and cycles, the control values, the
// cap values, the constants, and the input tables it looks up: soil layers and curves,
// the pile type's sections, the reduction factors along depth) is kept with the store as
// its key (py_inputs) and compared at every call; any difference, a new case (the cache's generation), report or
// curve-file mode, a status, or a record written through the sink during the build
// (warnings must come out on every call) makes the call build again. The multipliers of
// the pile and soil movement are read at every call, as before. A pile whose profile has a
// layer of user curves (code 5) is built at every call: that layer's sum depends on the
// deflections and may reach the equivalent depths of the layers below it.
//
// The store of pile p is ctx.state.pilecache.curves[p]; only the thread that solves pile p
// touches it.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/context.hpp"
#include "model/pilecache.hpp"
#include "soil/pycurve.hpp"

namespace trelk::soil {

// The input tables that the soil lookups read (the soil layers and both soil curves),
// handed to put one value at a time. Part of the key of every kept value that comes from
// the soil lookups.
template <class Put>
void soil_table_inputs(const RunContext& ctx, Put put) {
  const auto& sl = ctx.tables.soillayers;
  const auto& sc = ctx.tables.soilcurves;
  const int nl = std::clamp(sl.NLAYER, 0, model::kMaxSoilLayers);
  put(sl.NLAYER);
  for (int L = 1; L <= nl; ++L) {
    put(sl.XTOP(L));
    put(sl.XBOT(L));
    put(sl.KSOIL(L));
  }
  put(sl.XTOP(nl + 1));
  const int nw = std::clamp(sc.SCWNPTS, 0, model::kMaxSoilPoints);
  put(sc.SCWNPTS);
  for (int k = 1; k <= nw; ++k) {
    put(sc.SCWDEPTH(k));
    put(sc.SCGAMMA(k));
  }
  const int ns = std::clamp(sc.SCNPTS, 0, model::kMaxSoilPoints);
  put(sc.SCNPTS);
  for (int k = 1; k <= ns; ++k) {
    for (const auto* col : {&sc.SCDEPTH, &sc.SCCOHES, &sc.SCPHI, &sc.SCE50, &sc.SCKPY, &sc.SCEROCK, &sc.SCJRQD,
                            &sc.SCFMAX, &sc.SCQMAX})
      put((*col)(k));
  }
}

// The pile type's length, increments and sections (where each starts and ends, and the
// top and bottom values of the given columns of PSECTTABLES).
template <class Put>
void pile_type_inputs(const RunContext& ctx, int type, std::initializer_list<model::SectPair model::Psecttables::*> cols,
                      Put put) {
  put(type);
  if (type < 1 || type > model::kMaxPileTypes) return;
  const auto& pt = ctx.tables.piletypes;
  put(pt.PTNINC(type));
  put(pt.PTLENGTH(type));
  put(pt.PTINCLEN(type));
  put(pt.PTNSECT(type));
  const auto& ps = *ctx.tables.psecttables;
  const int n = std::clamp(pt.PTNSECT(type), 0, model::kMaxSections);
  for (int s = 1; s <= n; ++s) {
    put(ps.SECFROM(type, s));
    put(ps.SECTO(type, s));
    for (auto col : cols) {
      put((ps.*col).top(type, s));
      put((ps.*col).bot(type, s));
    }
  }
}

// The reduction factors along depth of a pile: the switch, the pile's set number and the
// rows of its set.
template <class Put>
void depth_factor_inputs(const RunContext& ctx, int pile, Put put) {
  put(ctx.run.anlctl.reduction_ctl());
  const int set = ctx.run.arrays.PILERFLSET(pile);
  put(set);
  const auto& rf = ctx.input.redfactors;
  put(rf.nsets);
  if (set < 1 || set > rf.nsets) return;
  const auto& r = rf.set(set);
  const int n = std::clamp(r.npts, 0, model::kInRflPoints);
  put(r.npts);
  for (int k = 1; k <= n; ++k) {
    put(r.depth(k));
    put(r.pfac(k));
    put(r.yfac(k));
  }
}

// The frame's values that the output of a node reads, taken once per layer.
struct PyOutFrame {
  double pf = 1.0, yf = 1.0;  // p- and y-multipliers of the pile (PFACTP1, PFACTY1 of mpile)
  double tol14 = 0.0;
  double yfloor = 0.0;        // the small-deflection floor of curves with a steep origin
  bool moving = false;        // soil movement applies to the pile
  int rq = 0;                 // the print request word as the frame reads it
  bool capload = false;       // the cap pass keeps the resistance at cap level (PILEGRDX1)
};

// The small-deflection floor of the analysis: the tolerance of the pile deflections, the
// deflection the lateral solutions do not tell from zero. Curves with a steep origin
// (PyBuilder::steep_origin) are read below it as their secant at it.
inline double small_deflection_floor(const RunContext& ctx) {
  const double t = ctx.state.pilecase.piletol;
  return (t > 0.0 && std::isfinite(t)) ? t : 0.0;
}

// The output of node j in analysis mode from the node's curve (model), as the frame
// writes it: ESEC, PREAC, FSMOV of the node and, in the cap pass for the equivalent
// lateral load of an embedded cap, PILEGRDX1.
template <class Model>
inline void py_node_output(RunContext& ctx, int pile, const Model& model, const PyOutFrame& f, int pass, int j,
                           bool rflset, double pm, double ym, NodeIn DEFL, NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2,
                           NodeOut FSMOV, NodeOut PREAC) {
  const double smv = f.moving ? std::sqrt(SMOV1[j] * SMOV1[j] + SMOV2[j] * SMOV2[j]) : 0.0;
  double y = std::fabs(DEFL[j]);
  if (f.rq == 0 && f.moving) {
    y = std::fabs(DEFL[j] - smv);
  } else if (model.scales_deflection()) {
    y = y / f.yf;
  }
  ESEC[j] = 0.0;
  double p;
  if (model.steep_origin() && y < f.yfloor) {
    // A curve with an infinite initial slope is read below the floor as its secant there,
    // a finite modulus: the lateral solutions then settle at and near zero (relative)
    // deflection, and a pile that does not move still has its lateral stiffness.
    const double pf = model.p(f.yfloor);
    double e = f.pf * pf / f.yfloor / f.yf;
    if (rflset) e = e * pm / ym;
    ESEC[j] = e;
    p = pf / f.yfloor * y;
  } else if (model.small_deflection(y, f.tol14)) {
    ESEC[j] = model.small_modulus();
    p = model.small_p(y);
  } else {
    p = model.p(y);
    double e = f.pf * p / y / f.yf;
    if (rflset) e = e * pm / ym;
    ESEC[j] = e;
  }
  if (pass == 1 && f.capload) ctx.run.arrays.PILEGRDX1(pile) = p;
  if (f.rq == 0 && f.moving) FSMOV[j] = ESEC[j] * smv;
  double P = p * f.pf;
  if (rflset) P = P * pm;
  PREAC[j] = (DEFL[j] > smv) ? -P : P;
}

// The arguments of one frame call.
struct PyCall {
  RunContext& ctx;
  int type;
  int pile, mpile;
  NodeIn DEFL;
  NodeOut ESEC;
  NodeIn SMOV1, SMOV2;
  NodeOut FSMOV, PREAC;
};

// What the builder loop hands to a store while it builds a layer.
class PyKeeper {
 public:
  virtual ~PyKeeper() = default;
  // A node whose curve was read, with the model as it stands then.
  virtual void keep(const PyBuilder& model, const PyNode& nd) = 0;
  // The values of the frame that the layer's outputs read.
  virtual void frame(const PyOutFrame& f) = 0;
};

// One layer of a pile's store.
class PyLayerStore : public PyKeeper {
 public:
  // Writes the layer's outputs for the call as its build would.
  virtual void replay(const PyCall& c, int layer) const = 0;
  // Forgets the nodes (the memory is kept for the next build).
  virtual void reset() {
    complete = false;
    sum_set = false;
  }
  void keep(const PyBuilder&, const PyNode&) override {}
  void frame(const PyOutFrame&) override {}

  bool complete = false;  // the build of the layer ran to its end
  bool sum_set = false;   // the build wrote the layer sum LAYEQD1, whose last value is sum
  double sum = 0.0;
};

// The kept nodes of a layer built by the model type M (a final PyBuilder).
template <class M>
class PyLayerNodes final : public PyLayerStore {
 public:
  struct Node {
    M model;
    int pass, j;
    bool rflset;
    double pm, ym;
  };

  void reset() override {
    PyLayerStore::reset();
    nodes_.clear();
  }
  void keep(const PyBuilder& model, const PyNode& nd) override {
    nodes_.push_back(Node{static_cast<const M&>(model), nd.pass, nd.j, nd.rflset, nd.pm, nd.ym});
  }
  void frame(const PyOutFrame& f) override { capload_ = f.capload; }

  void replay(const PyCall& c, int layer) const override {
    auto& A = c.ctx.run.arrays;
    PyOutFrame f;
    f.pf = A.PFACTP1(c.mpile);
    f.yf = A.PFACTY1(c.mpile);
    f.tol14 = c.ctx.run.numconst.tol14;
    f.yfloor = small_deflection_floor(c.ctx);
    f.moving = c.ctx.input.pileglobals.nsmv > 0 || A.PILESMVFLG(c.pile) > 0;
    f.rq = 0;
    f.capload = capload_;
    for (const Node& n : nodes_) {
      py_node_output(c.ctx, c.pile, n.model, f, n.pass, n.j, n.rflset, n.pm, n.ym, c.DEFL, c.ESEC, c.SMOV1, c.SMOV2,
                     c.FSMOV, c.PREAC);
    }
    if (sum_set) A.LAYEQD1(c.pile, layer) = sum;
  }

 private:
  std::vector<Node> nodes_;
  bool capload_ = false;
};

// The store of one pile.
class PyPileStore final : public model::PileStore {
 public:
  std::vector<double> key;   // the inputs it was built from (py_inputs)
  bool valid = false;        // it holds a complete build
  bool building = false;     // a frame call is building it now
  long builds = 0;           // frame calls that built the pile's curves
  std::vector<std::unique_ptr<PyLayerStore>> layers;  // by layer number (element 0 unused)

  // The layer's store for a build by model type M, emptied.
  template <class M>
  PyLayerNodes<M>* nodes_for(int layer) {
    auto& slot = slot_of(layer);
    auto* n = dynamic_cast<PyLayerNodes<M>*>(slot.get());
    if (n == nullptr) {
      slot = std::make_unique<PyLayerNodes<M>>();
      n = static_cast<PyLayerNodes<M>*>(slot.get());
    }
    n->reset();
    return n;
  }

 private:
  std::unique_ptr<PyLayerStore>& slot_of(int layer);
};

// The store that the current frame call for pile builds (null when none is built).
PyPileStore* building_store(RunContext& ctx, int pile);

// A builder's entry into the frame: PYBUILDLOOP, and the layer kept in the pile's store
// when the call builds it.
template <class M>
void PYBUILDLAYER(RunContext& ctx, M& model, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                  NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC) {
  PyPileStore* store = building_store(ctx, pile);
  PyLayerStore* keep = store != nullptr ? store->nodes_for<M>(layer) : nullptr;
  PYBUILDLOOP(ctx, model, type, layer, status, pile, mpile, DEFL, ESEC, SMOV1, SMOV2, FSMOV, PREAC, keep);
}

}  // namespace trelk::soil
