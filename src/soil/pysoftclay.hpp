// Soft clay p-y curves: soft clay (code 1, and every code outside 1 to 14), soft clay
// with the user's J (code 13) and modified soft clay with an initial k (code 14).
//
// The three follow the soft-clay method of 1970: the ultimate resistance pu grows with
// depth up to 9 c b, the curve grows with the cube root of y / y50, the static curve is
// flat at pu beyond 8 y50, and the cyclic curve drops to 0.72 pu beyond 3 y50 and, above
// the transition depth xr, decays further to 0.72 pu zeq / xr at 15 y50.
//
// The curve of one node is a pure value (SoftClayCurve) so that it can be checked by
// hand; the three builders plug it into the frame's builder loop (pycurve.hpp).
#pragma once

#include "soil/pycurve.hpp"
#include "model/codes.hpp"

namespace trelk::soil {

// The soft-clay e50 when the input leaves it at 0 or less: by cohesion class, with the
// class step of 500 lb/ft2 (US customary, lb/in2) or its value in kPa (SI); 0.001 in
// any other unit system.
double softclay_e50_default(double c, int unitsys);

// The code-14 k when the input leaves it at 0 or less: by cohesion class (step 1000
// lb/ft2) and loading kind (1 static, 0 cyclic). Returns k unchanged in other unit
// systems and for other loading kinds.
double softclay_k_default(double c, double k, int unitsys, int loadkind);

// The soft-clay curve at one node.
struct SoftClayCurve {
  int code = 1;      // 1 soft clay, 13 with the user's J, 14 with an initial k
  int loadkind = 1;  // 1 static, 0 cyclic; any other value builds the cyclic curve
  double zeq = 0.0;  // equivalent depth of the node
  double pu = 0.0;   // ultimate resistance per unit length
  double y50 = 0.0;  // 2.5 e50 b
  double xr = 0.0;   // transition depth of the cyclic curve
  double pr = 0.0;   // residual cyclic resistance 0.72 pu zeq / xr
  double Kmax = 0.0; // secant modulus at y = 1e-14 (codes 1 and 13)
  double Ki = 0.0;   // initial modulus k zeq (code 14)

  // p at a deflection y >= 0, before any multiplier.
  double p(double y) const;
  // The secant modulus used for deflections below 1e-14: Kmax, or Ki for code 14.
  double small_modulus() const { return code == model::soilcode::kSoftClayK ? Ki : Kmax; }
  // The node's term of the layer sum for a slice of thickness d: d pu static,
  // d 0.72 pu cyclic, nothing for any other loading kind.
  double layer_sum_term(double d) const;
};

// Build the curve of one node from its soil values (c, average effective unit weight,
// e50 with its default applied, J, k with its default applied), width b and equivalent
// depth zeq. J is 0.5 for code 1; k is read only for code 14.
SoftClayCurve softclay_curve(int code, int loadkind, double c, double gamma, double e50, double J,
                             double k, double b, double zeq);

// The soft-clay builder loop model (see PyBuilder in pycurve.hpp).
class SoftClayBuilder final : public PyBuilder {
 public:
  explicit SoftClayBuilder(int code) : code_(code) {}

  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return cv_.layer_sum_term(d); }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.small_modulus(); }
  // Below 1e-14: Kmax y (codes 1, 13), or for code 14 the curve value cut by Ki y, so that a
  // node without resistance (pu = 0) gives 0 there as well.
  double small_p(double y) const override { return cv_.p(y); }
  bool steep_origin() const override { return code_ != model::soilcode::kSoftClayK; }
  double ladder(int k) const override;
  int curve_kind() const override { return 1; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;

  const SoftClayCurve& curve_values() const { return cv_; }

 private:
  int code_;  // 1, 13 or 14 (the code the builder was called for)
  double c_ = 0.0, gamma_ = 0.0, e50_ = 0.0, J_ = 0.0, k_ = 0.0, b_ = 0.0;
  SoftClayCurve cv_;
};

// The builders of codes 1, 13 and 14, in the builder interface of the frame.
void PYSOFTCLAY(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);
void PYSOFTCLAYJ(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);
void PYSOFTCLAYK(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
