// Sand p-y curves (code 4), after the sand method of 1974, and the pieces that the API
// sand (code 8) and silt (code 7) curves share with it: the wedge angles, the wedge and
// flow resistances, and the depth-factor tables A and B against zeq / b.
//
// The ultimate resistance is the lesser of a wedge resistance at the equivalent depth
// and a flow resistance at the true depth, scaled by A (pu) and B (pm). The curve has four
// segments: the initial line Ki y, a parabola C y^(1/n) from yk to ym = b/60, a straight
// line from (ym, pm) to (yu, pu), yu = 3b/80, and the plateau pu; every p is also cut to
// Ki y.
//
// The curve of one node is a pure value (SandCurve) so that it can be checked by hand;
// SandBuilder plugs it into the frame's builder loop (pycurve.hpp).
#pragma once

#include "core/status.hpp"

#include <array>

#include "soil/pycurve.hpp"

namespace trelk::soil {

// Run status of a zero friction angle in a sand layer (codes 4 and 8).
using trelk::kStatusSandZeroPhi;  // core/status.hpp

// The depth-factor tables, ten values each at zeq / b = 0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6,
// as single-precision values. Loading kind 1 is static; any other value takes the cyclic
// tables.
const std::array<double, 10>& sand_zd();
const std::array<double, 10>& sand_A(int loadkind);
const std::array<double, 10>& sand_B(int loadkind);
// A table at the node's z/D position (zeq below the ground line): USERZDTAB with the
// pile's width there, or USERZDTAB2 with the curve width in the frame's cap cases.
double sand_table_at(RunContext& ctx, const PyNode& nd, const std::array<double, 10>& values);

// The wedge angles of a friction angle phi (radians) with the given pi.
struct SandAngles {
  double phi = 0.0, alpha = 0.0, beta = 0.0, K0 = 0.0, Ka = 0.0;
};
SandAngles sand_angles(double phi, double pi);

// The bracket of the wedge resistance at depth H for a width b: the wedge resistance is
// gamma * (leading depth) * bracket.
double sand_wedge_bracket(const SandAngles& a, double H, double b);
// The flow resistance over gamma z: b (Ka (tan^8 beta - 1) + K0 tan phi tan^4 beta).
double sand_flow_factor(const SandAngles& a, double b);

// The friction terms the equivalent depth of a lower layer needs (sand family).
void sand_eqdepth_terms(const SandAngles& a, double b, double gamma, double z, int loadkind, EqDepthTerms& t);

// Ladders and curves of the sand model at one node.
struct SandCurve {
  double pu = 0.0, pm = 0.0, Ki = 0.0;
  double ym = 0.0, yu = 0.0;
  double m = 0.0, n = 0.0, C = 0.0, yk = 0.0;
  bool zero = false;  // no curve constants (zeq <= 0 or no width): every p is 0

  // p at a deflection y >= 0, before any multiplier.
  double p(double y) const;
  // The deflection of report ladder point k = 1..17.
  double ladder(int k) const;
};

// The curve from pu, pm, the initial modulus Ki = k zeq, the width b and zeq.
SandCurve sand_curve(double pu, double pm, double Ki, double b, double zeq);

// All values of one node of the sand model.
struct SandNode {
  double A = 0.0, B = 0.0;
  double pst = 0.0, psd = 0.0;  // wedge (at zeq) and flow (at z) resistance
  double k = 0.0;               // modulus constant with its default applied
  SandCurve cv;
};

// The sand node: gamma' and phi as looked up, k as looked up (0 or less: the sand fit of
// the unit system), width b, depth z and equivalent depth zeq, the depth factors A and B
// at zeq / b, and pi.
SandNode sand_node(double gamma, double phi, double k, double b, double z, double zeq, double A, double B,
                   int unitsys, double pi);

// The zero-friction warning of the sand family (also the silt one with "SILT"), written
// to one channel: a blank line and three lines indented by 7 blanks.
void write_zero_phi_block(RunContext& ctx, int channel, const char* soil);

// The sand builder loop model (see PyBuilder in pycurve.hpp).
class SandBuilder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return node_.cv.pu * d; }
  double p(double y) const override { return node_.cv.p(y); }
  double small_modulus() const override { return node_.cv.Ki; }
  double ladder(int k) const override { return node_.cv.ladder(k); }
  int curve_kind() const override { return 4; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_heading(RunContext& ctx, const PyNode& nd) override;

  const SandNode& node_values() const { return node_; }

 private:
  double gamma_ = 0.0, phi_ = 0.0, k_ = 0.0, pi_ = 0.0;
  SandNode node_;
};

void PYSAND(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
            NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
