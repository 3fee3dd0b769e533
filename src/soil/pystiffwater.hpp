// Stiff clay p-y curves with free water (code 2).
//
// The stiff-clay method for clay below the water table (1975): the ultimate resistance
// pc is the smaller of the wedge (2 ca + gamma zeq) b + 2.83 ca zeq and the flow 11 c b;
// with y50 = e50 b and the depth factors As (static) and Ac (cyclic) read at zeq / b, the
// static curve rises as 0.5 pc sqrt(y / y50), softens beyond As y50 and falls linearly
// from 6 As y50 to a residual value at 18 As y50; the cyclic curve is a peak of Ac pc at
// 0.45 yp (yp = 4.1 As y50) falling to a residual value beyond 1.8 yp. Both are cut by
// the initial line Ki y (Ki = k zeq).
//
// The curve of one node is a pure value (StiffWaterCurve) so that it can be checked by
// hand; the builder plugs it into the frame's builder loop (pycurve.hpp).
#pragma once

#include "soil/pycurve.hpp"
#include "soil/pystiffclay.hpp"

namespace trelk::soil {

// The stiff-clay-with-free-water curve at one node.
struct StiffWaterCurve {
  int loadkind = 1;   // 1 static; 0 cyclic; any other value builds the cyclic curve, R = 0
  double pct = 0.0;   // wedge resistance
  double pcd = 0.0;   // flow resistance 11 c b
  double pc = 0.0;    // ultimate resistance min(pct, pcd)
  double As = 0.0;    // static depth factor at zeq
  double Ac = 0.0;    // cyclic depth factor at zeq
  double y50 = 0.0;   // e50 b
  double yp = 0.0;    // 4.1 As y50 (cyclic curve)
  double R = 0.0;     // residual ratio of the layer sum
  double Ki = 0.0;    // initial modulus k zeq

  // p at a deflection y >= 0, before any multiplier.
  double p(double y) const;
  // The secant modulus used for deflections below 1e-14.
  double small_modulus() const { return Ki; }
  // The 17 report deflections (static or cyclic sequence).
  double ladder(int k) const;
};

// Build the curve of one node from the cohesion at the node c, the average cohesion ca,
// the average effective unit weight gamma, e50 and k with their defaults applied, the
// depth factors As and Ac at zeq, the width b and the equivalent depth zeq.
StiffWaterCurve stiffwater_curve(int loadkind, double c, double ca, double gamma, double e50, double k,
                                 double As, double Ac, double b, double zeq);

// The builder loop model of code 2 (see PyBuilder in pycurve.hpp).
class StiffWaterBuilder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  // 0.5 (pc of the previous node + pc) R d.
  double layer_sum_term(double d, int loadkind) const override { return 0.5 * (pcprev_ + cv_.pc) * cv_.R * d; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.small_modulus(); }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 2; }
  void report_header(RunContext& ctx, const PyNode& nd) override;

  const StiffWaterCurve& curve_values() const { return cv_; }
  double ca() const { return ca_; }

 private:
  double c_ = 0.0, ca_ = 0.0, gamma_ = 0.0, e50_ = 0.0, k_ = 0.0;
  StiffCohesionAvg avg_;   // the average cohesion of this call
  double pcprev_ = 0.0;    // pc of the previous node built in this call (0 before the first)
  double pclast_ = 0.0;    // pc of the last node built
  StiffWaterCurve cv_;
};

// The builder of code 2, in the builder interface of the frame.
void PYSTIFFWATER(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                  NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
