// Elastic subgrade p-y curves (code 12).
//
// A linear subgrade p = k b y whose modulus k is the subgrade column of the soil profile;
// a positive maximum soil stress st (the cohesion column) caps the resistance at b st,
// reached at the yield deflection ye = st / k. The model always uses the pile width (it
// takes no part in the embedded-cap pass and stores no cap resistance), has no
// equivalent depth and adds nothing to the layered-soil sum.
#pragma once

#include "soil/pycurve.hpp"

namespace trelk::soil {

// The elastic-subgrade curve at one node.
struct ElasticCurve {
  double b = 0.0;     // pile width
  double st = 0.0;    // maximum soil stress (0 or less: no limit)
  double k = 0.0;     // subgrade modulus
  double Ki = 0.0;    // k b
  double pmax = 0.0;  // b st
  double ye = 0.0;    // st / k, when the plateau applies

  // The plateau applies with a positive stress limit and a positive modulus. A limit on
  // a subgrade without stiffness (k = 0) has no finite yield deflection: that curve is
  // the line Ki y, which is then 0.
  bool plateau() const { return st > 0.0 && k > 0.0; }
  // p at a deflection y >= 0, before any multiplier.
  double p(double y) const;
  // The 17 report deflections: steps of ye / 10 with the plateau, else of b / 320.
  double ladder(int i) const;
};

ElasticCurve elastic_curve(double b, double st, double k);

// The builder loop model of code 12 (see PyBuilder in pycurve.hpp).
class ElasticBuilder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override { return true; }
  double layer_sum_term(double d, int loadkind) const override { return 0.0; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.Ki; }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 6; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_heading(RunContext& ctx, const PyNode& nd) override {}
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;
  bool cap_pass() const override { return false; }
  bool uses_eqdepth() const override { return false; }

  const ElasticCurve& curve_values() const { return cv_; }

 private:
  double gamma_ = 0.0;  // looked up for its status only
  ElasticCurve cv_;
};

// The builder of code 12, in the builder interface of the frame.
void PYELASTIC(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
               NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
