// Stiff clay p-y curves without free water: stiff clay (code 3) and stiff clay with an
// initial k (code 10).
//
// Both follow the stiff-clay method for clay above the water table: a wedge ultimate
// resistance from the average cohesion above the node, capped by the flow resistance
// 9 c b; a fourth-root curve 0.5 pu (y / y50)^0.25 with y50 = 2.5 e50 b that reaches pu at
// 16 y50; under cyclic loading the curve is stretched along the deflection axis by
// 1 + 0.6 log10 N (N load cycles), so that it reaches pu at (16 + 9.6 log10 N) y50.
// Code 10 adds the initial straight line Ki y with Ki = k zeq.
//
// The curve of one node is a pure value (StiffClayCurve) so that it can be checked by
// hand; the two builders plug it into the frame's builder loop (pycurve.hpp).
#pragma once

#include "soil/pycurve.hpp"
#include "model/codes.hpp"

namespace trelk::soil {

// The average cohesion ca above a node of a stiff-clay layer (codes 2, 3 and 10), kept
// for one call of a builder. In the analysis it is the trapezoid average of the cohesion
// from the layer's first node (ca = c at that node); in report mode it is the mean of the
// cohesion at the node and at the layer top. The first layer replaces it by the average
// from the surface (the caller does that).
struct StiffCohesionAvg {
  double trap = 0.0;    // running trapezoid integral from the layer's first node
  double xfirst = 0.0;  // position of the layer's first node
  double cprev = 0.0;   // cohesion of the previous node of this call

  // ca at node nd with cohesion c. Returns false when the cohesion lookup at the layer
  // top (report mode) has set the status.
  bool average(RunContext& ctx, const PyNode& nd, double c, double& ca, int& status);
};

// The stiff-clay e50 of codes 3 and 10 when the input leaves it at 0 or less: by cohesion
// class with the class step of 1000 lb/ft2 (6.944444 lb/in2, 47.88026 kPa): 0.011, 0.007,
// 0.005, 0.004. Other unit systems have no default: e50 is returned as given.
double stiffclay_e50_default(double c, double e50, int unitsys);

// The stiff-clay curve at one node.
struct StiffClayCurve {
  int code = 3;       // 3 stiff clay, 10 with an initial k
  bool cyclic = false;  // loading kind 0 (any other value is static)
  double pt = 0.0;    // wedge resistance 3 ca b + gamma b zeq + 0.5 ca zeq
  double pd = 0.0;    // flow resistance 9 c b
  double pu = 0.0;    // ultimate resistance min(pt, pd)
  double y50 = 0.0;   // 2.5 e50 b
  double stretch = 1.0;  // 1 + 0.6 log10 N under cyclic loading, 1 under static loading
  double yult = 0.0;  // deflection at which the curve reaches pu
  double Kmax = 0.0;  // secant modulus of the static curve at y = 1e-14 (code 3)
  double Ki = 0.0;    // initial modulus k zeq (code 10)

  // p at a deflection y >= 0, before any multiplier (the curve value also below 1e-14).
  double p(double y) const;
  // The secant modulus used for deflections below 1e-14: Kmax (code 3) or Ki (code 10).
  double small_modulus() const { return code == model::soilcode::kStiffClayK ? Ki : Kmax; }
  // The resistance at a deflection below 1e-14: the curve value (code 10 with its Ki y cut,
  // which there is the initial line unless the curve itself is lower, as with pu = 0).
  double small_p(double y) const { return p(y); }
};

// Build the curve of one node: loadkind 0 cyclic (any other value static), N the number
// of load cycles (0 or less taken as 1), c the cohesion at the node, ca the average
// cohesion above it, gamma the average effective unit weight, e50 and k (code 10 only)
// with their defaults applied, b the width and zeq the equivalent depth.
StiffClayCurve stiffclay_curve(int code, int loadkind, double N, double c, double ca, double gamma, double e50,
                               double k, double b, double zeq);

// The 17 report deflections of a curve: the fractions 0 .. 1.2 of yult.
double stiffclay_ladder(const StiffClayCurve& cv, int k);

// The builder loop model of codes 3 and 10 (see PyBuilder in pycurve.hpp).
class StiffClayBuilder final : public PyBuilder {
 public:
  explicit StiffClayBuilder(int code) : code_(code) {}

  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return sumterm_; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.small_modulus(); }
  double small_p(double y) const override { return cv_.small_p(y); }
  bool steep_origin() const override { return code_ != model::soilcode::kStiffClayK; }
  double ladder(int k) const override { return stiffclay_ladder(cv_, k); }
  int curve_kind() const override { return code_; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_heading(RunContext& ctx, const PyNode& nd) override;

  const StiffClayCurve& curve_values() const { return cv_; }
  double ca() const { return ca_; }

 private:
  int code_;  // 3 or 10
  double c_ = 0.0, ca_ = 0.0, gamma_ = 0.0, e50_ = 0.0, k_ = 0.0;
  StiffCohesionAvg avg_;  // the average cohesion of this call
  double sumterm_ = 0.0;  // the node's term of the layer sum
  StiffClayCurve cv_;
};

// The builders of codes 3 and 10, in the builder interface of the frame.
void PYSTIFFCLAY(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);
void PYSTIFFCLAYK(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                  NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
