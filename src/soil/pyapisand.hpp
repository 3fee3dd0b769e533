// API sand p-y curves (code 8).
//
// The ultimate resistance is the shallow form (C1 zeq + C2 b) gamma' z down to the
// transition depth zt = (C3 - C2) b / C1 and the deep form C3 b gamma' z below it, with
// C1, C2, C3 from the friction angle; the loading factor A (static max(0.9, 3 - 0.8 zeq/b),
// cyclic 0.9) scales it to puA, and the curve is p = puA tanh(y / yr) with the reference
// deflection yr = puA / (k zeq), so that the initial slope is k zeq.
#pragma once

#include "soil/pycurve.hpp"
#include "soil/pysand.hpp"

namespace trelk::soil {

// The exact pi of the API sand model.
inline constexpr double kApiPi = 3.141592653589793;

// C1, C2, C3 of a friction angle (radians), with the exact pi.
struct ApiCoefs {
  double C1 = 0.0, C2 = 0.0, C3 = 0.0;
};
ApiCoefs api_coefs(double phi);

// The curve of one node.
struct ApiSandCurve {
  double zt = 0.0;                   // transition depth
  double pshallow = 0.0, pdeep = 0.0;  // the two forms of pu (both printed)
  double pu = 0.0;                   // the form in use
  double A = 0.0, puA = 0.0;
  double k = 0.0, Ki = 0.0;          // k with its default, Ki = k zeq
  double yr = 0.0;                   // reference deflection (0: no curve)

  double p(double y) const;
  double ladder(int k) const;
};

// gamma' and phi as looked up, k as looked up (0 or less: the sand fit), b, z, zeq, the
// loading kind (1 static) and the unit system.
ApiSandCurve apisand_curve(double gamma, double phi, double k, double b, double z, double zeq, int loadkind,
                           int unitsys);

// The API sand builder loop model (see PyBuilder in pycurve.hpp). Report mode prints the
// points with the frame's multipliers; the curve file takes them without.
class ApiSandBuilder final : public PyBuilderUnmultiplied {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return cv_.puA * d; }
  double p(double y) const override { return cv_.p(y); }
  // The initial slope k zeq; 0 for the zero curve (no reference deflection).
  double small_modulus() const override { return cv_.yr > 0.0 ? cv_.Ki : 0.0; }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 8; }
  void report_header(RunContext& ctx, const PyNode& nd) override;

  const ApiSandCurve& curve_values() const { return cv_; }

 private:
  double gamma_ = 0.0, phi_ = 0.0, k_ = 0.0;
  ApiSandCurve cv_;
};

void PYAPISAND(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
               NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
