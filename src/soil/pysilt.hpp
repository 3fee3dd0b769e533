// Silt p-y curves (code 7): a soil with cohesion and friction.
//
// The frictional part pphi of the ultimate resistance follows the sand wedge and flow
// formulas (leading factor gamma z at the true depth, bracket at zeq), the cohesive part
// pc the soft-clay formula with J = 0.5 (Np capped at 9). The curve has the sand shape:
// the initial line Ki y, a parabola C y^(1/n) up to ym = b/60 where it reaches
// pm = 1.5 pphi + pc, a straight line to pu = A pphi at yu = 3b/80, and the plateau pu;
// every p is cut to Ki y. Where the initial line does not meet the parabola below ym, it
// meets the straight line (shape 2) or runs up to pu (shape 3).
//
// The parabola's exponent n = pm / (|m| ym) makes n / (n - 1) undefined at n = 1 and n
// infinite at m = 0; the curve stays finite and continuous there (see SiltCurve).
#pragma once

#include "core/status.hpp"

#include "soil/pycurve.hpp"
#include "soil/pysand.hpp"

namespace trelk::soil {

// Run statuses of the silt checks.
using trelk::kStatusSiltZeroPhi;  // core/status.hpp
using trelk::kStatusSiltSlope;  // core/status.hpp

struct SiltCurve {
  int shape = 1;     // 1, 2 or 3
  bool zero = false; // Ki <= 0 (or no width): p = 0 at every deflection
  double pphi = 0.0, pst = 0.0, psd = 0.0;  // frictional resistance and its wedge and flow forms
  double Np = 0.0, pc = 0.0;                // cohesive resistance
  double A = 0.0, B = 0.0;
  double pu = 0.0, pm = 0.0, Ki = 0.0, k = 0.0;
  double ym = 0.0, yu = 0.0;
  double m = 0.0;   // slope of the straight segment
  double n = 0.0;   // exponent of the parabola (infinite when m = 0)
  double e = 0.0;   // 1 / n: the parabola is C y^e
  double C = 0.0;
  double yk = 0.0, y2 = 0.0, y3 = 0.0;

  double p(double y) const;
  double ladder(int k) const;
};

// gamma, c, phi as looked up, k with its default applied, b, z, zeq, A and B at zeq/b, pi.
//
// The cases the method leaves open: m = 0 (pu = pm) makes the parabola the flat line pm
// (n infinite), which the initial line meets at yk = pm / Ki, the limit of the general
// yk; n = 1 makes the parabola the line C y = pm y / ym, so the curve follows it from the
// origin (yk = 0) when it is flatter than the initial line, and otherwise the initial
// line runs on to ym (yk = ym) and the shape tests go on as usual.
SiltCurve silt_curve(double gamma, double c, double phi, double k, double b, double z, double zeq, double A,
                     double B, double pi);

// The two silt warnings to one channel.
void write_silt_slope_block(RunContext& ctx, int channel);

class SiltBuilder final : public PyBuilderUnmultiplied {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return 0.5 * (tprev_ + tcur_) * d; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.Ki; }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 7; }
  void report_header(RunContext& ctx, const PyNode& nd) override;

  const SiltCurve& curve_values() const { return cv_; }

 private:
  double gamma_ = 0.0, c_ = 0.0, phi_ = 0.0, k_ = 0.0, pi_ = 0.0;
  double tprev_ = 0.0, tcur_ = 0.0;  // A pphi of the previous node and of this node
  SiltCurve cv_;
};

void PYSILT(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
            NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
