// Rock p-y curves: weak rock (code 9) and vuggy limestone (code 6).
//
// Weak rock follows the weak-rock method of 1997: the compressive strength is reduced by
// the rock quality designation (alpha_r = 1 - RQD/150), the ultimate resistance grows
// with depth below the top of rock up to three widths and is constant below, a stiff
// initial line of modulus Kir runs up to ya, and beyond it the curve grows with the
// quarter power of y / yrm (yrm = krm b) up to the ultimate resistance.
//
// Vuggy limestone is a trilinear strong-rock curve governed by the shear strength
// su = qu / 2: 2000 su up to y1 = 0.0004 b, 100 su up to y2, and b su beyond.
//
// In rock layers the cohesion column of the soil profile holds the uniaxial compressive
// strength qu. Both builders take the pile width at every node (they take no part in the
// embedded-cap pass, never use the cap width and store no cap resistance) and neither
// uses the equivalent depth of layered soil.
//
// The curve of one node is a pure value (WeakRockCurve, LimestoneCurve) so that it can
// be checked by hand; the builders plug it into the frame's builder loop (pycurve.hpp).
#pragma once

#include "core/status.hpp"

#include "soil/pycurve.hpp"

namespace trelk::soil {

// Run status of a weak-rock layer whose strength is zero below its first node.
using trelk::kStatusWeakRockZeroStrength;  // core/status.hpp

// ---------------------------------------------------------------------------------------
// Weak rock.

struct WeakRockCurve {
  double b = 0.0;       // pile width
  double sa = 0.0;      // average half strength qu / 2 over the rock above the node
  double alphar = 0.0;  // strength reduction 1 - RQD / 150
  double krm = 0.0;     // strain factor
  double Em = 0.0;      // rock-mass modulus
  double xr = 0.0;      // depth below the top of rock (plus 1e-8)
  double pur = 0.0;     // ultimate resistance
  double Kir = 0.0;     // initial modulus
  double yrm = 0.0;     // krm b
  double ya = 0.0;      // end of the initial line

  // p at a deflection y >= 0, before any multiplier.
  double p(double y) const;
  // Deflections on the initial line (y < ya, or y = 0) take the modulus Kir.
  bool initial(double y) const { return y < ya || y == 0.0; }
  // Report ladder point k = 1..17: ya, then ya + f (16 yrm - ya), then 16 yrm and 20 yrm.
  double ladder(int k) const;
};

// The curve of one node from the width b, the average half strength sa, RQD in per cent,
// krm, Em and the depth xr below the top of rock (1e-8 included). xr <= 3 b takes the
// shallow forms, deeper nodes the deep forms.
WeakRockCurve weakrock_curve(double b, double sa, double rqd, double krm, double Em, double xr);

class WeakRockBuilder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override { return status == 0; }
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override {}
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return sumterm_; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.Kir; }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 9; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_heading(RunContext& ctx, const PyNode& nd) override {}
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;
  bool cap_pass() const override { return false; }
  bool uses_eqdepth() const override { return false; }
  bool small_deflection(double y, double tol14) const override { return y < tol14 || cv_.initial(y); }

  const WeakRockCurve& curve_values() const { return cv_; }
  double strength() const { return s_; }  // qu / 2 at the node

 private:
  WeakRockCurve cv_;
  double s_ = 0.0;      // qu / 2 at the node
  double gamma_ = 0.0;  // average unit weight (reported only)
  double sumterm_ = 0.0;
  // Running trapezoid of qu / 2 over the layer, from its first node.
  bool started_ = false;
  double trap_ = 0.0, xfirst_ = 0.0, xprev_ = 0.0, sprev_ = 0.0;
};

// ---------------------------------------------------------------------------------------
// Vuggy limestone.

struct LimestoneCurve {
  double b = 0.0, su = 0.0;
  double y1 = 0.0, p1 = 0.0, pu = 0.0, y2 = 0.0;

  double p(double y) const;
  double small_modulus() const;  // 2000 su
  // Report ladder point k = 1..17: (k - 1) y2 / 15.
  double ladder(int k) const;
};

// The curve of one node from the width b and su = qu / 2. With su = 0 the second break
// takes the form y1 + (b - 2000 y1) / 100 that the general form reduces to for every
// su other than 0, so that the curve is 0 everywhere and its ladder finite.
LimestoneCurve limestone_curve(double b, double su);

class LimestoneBuilder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override { return status == 0; }
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override {}
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return 0.0; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return cv_.small_modulus(); }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 6; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_heading(RunContext& ctx, const PyNode& nd) override {}
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;
  bool cap_pass() const override { return false; }
  bool uses_eqdepth() const override { return false; }

  const LimestoneCurve& curve_values() const { return cv_; }

 private:
  LimestoneCurve cv_;
};

// The builders of codes 9 and 6, in the builder interface of the frame.
void PYWEAKROCK(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);
void PYLIMESTONE(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                 NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
