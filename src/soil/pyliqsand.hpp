// Liquefied sand p-y curves (code 11).
//
// The power-law relation for liquefied sand of 2005: p = Pd A (B y)^C with y in mm, p in
// kN/m and the coefficients A, B, C depending on the depth parameter zd (metres):
//   A = 3e-7 (zd + 1)^6.05,  B = 2.8 (zd + 1)^0.11,  C = 2.85 (zd + 1)^-0.41,
// and the diameter factor Pd = bm / 0.3 for a pile narrower than 0.3 m, else
// 3.81 ln(bm) + 5.6 (bm the width in metres). The relation is capped at a deflection of
// 150 mm or half the width and at 15 kN/m (before Pd). In the first layer zd is the depth
// in metres; in a lower layer it is the vertical effective stress in kPa over 10.
//
// Internal units are metres and kilonewtons in SI (and in consistent units, treated as
// SI), inches and pounds in US customary units, converted to the relation's units and
// back. The curve has no initial stiffness: y = 0 gives p = 0 and a secant modulus of 0.
#pragma once

#include "soil/pycurve.hpp"

namespace trelk::soil {

struct LiqSandCurve {
  bool us = false;    // US customary units (lengths in inches, forces in pounds)
  double zd = 0.0;    // depth parameter, metres
  double A = 0.0, B = 0.0, C = 0.0;
  double bm = 0.0;    // width in metres
  double Pd = 0.0;    // diameter factor
  double pa = 0.0;    // the relation at 150 mm
  double pb = 0.0;    // the relation at half the width
  double pmax = 0.0;  // Pd min(pa, pb, 15), in internal units of force per length

  // p at a deflection y >= 0 in internal units, before any multiplier.
  double p(double y) const;
  // Deflection (metres) at which the relation reaches 15 kN/m, at most 0.15 m.
  double ymax() const;
  // Report ladder point k = 1..17: fractions 0.0001 to 1.1 of ymax, in internal units.
  double ladder(int k) const;
};

// A, B and C of the relation at the depth parameter zd (metres).
void liqsand_abc(double zd, double& A, double& B, double& C);

// The depth parameter of a node at depth z (internal units) below the ground line with
// the average effective unit weight gamma: first layer or lower layer.
double liqsand_zd(bool us, bool first_layer, double z, double gamma);

// The curve of one node from its depth parameter and width b (internal units).
LiqSandCurve liqsand_curve(bool us, double zd, double b);

class LiqSandBuilder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override { return status == 0; }
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override {}
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return sumterm_; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return 0.0; }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 11; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_heading(RunContext& ctx, const PyNode& nd) override {}
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;
  bool uses_eqdepth() const override { return false; }
  // No tolerance: only y = 0 has no resistance and no modulus.
  bool small_deflection(double y, double tol14) const override { return y == 0.0; }
  bool scales_deflection() const override { return true; }

  const LiqSandCurve& curve_values() const { return cv_; }

 private:
  LiqSandCurve cv_;
  double gamma_ = 0.0;
  double sumterm_ = 0.0;
  double pmaxprev_ = 0.0;  // the previous node's pmax (0 at the start of the call)
};

void PYLIQSAND(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
               NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

// ---------------------------------------------------------------------------------------
// The variant of the relation that no soil-model code selects (PYLIQSAND2): the same A, B,
// C, with
//   - the depth parameter zd = 0.1 gamma' zeq in every layer (US customary units:
//     0.0254 gamma' zeq / 0.036), zeq the frame's equivalent depth;
//   - Pd = 3.81 ln(bm) + 5.6 at every width (below zero for a narrow pile);
//   - the relation at half the width (pb) as its only cap: p = Pd min(A (B y)^C, pb);
//   - a layer sum of d1 pmax at every node of the layer (d1 the pile's node spacing);
//   - a ladder of fixed fractions of the width: b / 100 times 0.0005 to 12;
//   - a clay header (depth, width, cohesion, unit weight) and the frame's point heading;
//     the point rows are those of PYLIQSAND.
struct LiqSand2Curve {
  bool us = false;
  double zd = 0.0;    // depth parameter, metres
  double A = 0.0, B = 0.0, C = 0.0;
  double b = 0.0;     // width, internal units
  double bm = 0.0;    // width in metres
  double Pd = 0.0;    // diameter factor
  double pb = 0.0;    // the relation at half the width
  double pmax = 0.0;  // Pd pb, in internal units of force per length

  double p(double y) const;
  double ladder(int k) const;  // k = 1..17, internal units
};

// zd from the equivalent depth zeq (internal units) and the average effective unit weight.
double liqsand2_zd(bool us, double zeq, double gamma);
LiqSand2Curve liqsand2_curve(bool us, double zd, double b);

class LiqSand2Builder final : public PyBuilder {
 public:
  bool lookup(RunContext& ctx, const PyNode& nd, int& status) override;
  void eqdepth_terms(const PyNode& nd, EqDepthTerms& t) const override;
  bool curve(RunContext& ctx, const PyNode& nd, int& status) override;
  double layer_sum_term(double d, int loadkind) const override { return sumterm_; }
  double p(double y) const override { return cv_.p(y); }
  double small_modulus() const override { return 0.0; }
  double ladder(int k) const override { return cv_.ladder(k); }
  int curve_kind() const override { return 11; }
  void report_header(RunContext& ctx, const PyNode& nd) override;
  void report_row(RunContext& ctx, const PyNode& nd, int k, double yr, double pr) override;
  bool small_deflection(double y, double tol14) const override { return y == 0.0; }
  bool scales_deflection() const override { return true; }

  const LiqSand2Curve& curve_values() const { return cv_; }

 private:
  LiqSand2Curve cv_;
  double c_ = 0.0, ca_ = 0.0, gamma_ = 0.0;
  double sumterm_ = 0.0;
};

void PYLIQSAND2(RunContext& ctx, int type, int layer, int& status, int pile, int mpile, NodeIn DEFL,
                NodeOut ESEC, NodeIn SMOV1, NodeIn SMOV2, NodeOut FSMOV, NodeOut PREAC);

}  // namespace trelk::soil
