#include "analysis/pmultdir.hpp"

#include <array>
#include <cmath>

#include "analysis/grptreat.hpp"
#include "core/context.hpp"
#include "soil/grpfactors.hpp"

namespace trelk::analysis {

namespace {

// Recomputes the factors of both directions for the senses sY, sZ and keeps the Y pair
// as pair 0 (GRPPMULT1 writes it into pair 1).
void recompute(RunContext& ctx, double sY, double sZ) {
  soil::GRPPMULT1(ctx, sY);
  soil::GRPPMULT2(ctx, sZ);
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    A.PFACTP0(p) = A.PFACTP1(p);
    A.PFACTY0(p) = A.PFACTY1(p);
  }
}

// The treatment of a repeated analysis, fixed for all its iterations: each direction the
// factors of its sense (+1, -1) or, without a leading row (0), the mean of both senses';
// the Y pair kept as pair 0.
void fixed_treatment(RunContext& ctx, const double treat[2]) {
  if (treat[0] == 0.0) {
    soil::group_factors_mean(ctx, false);
  } else {
    soil::GRPPMULT1(ctx, treat[0]);
  }
  if (treat[1] == 0.0) {
    soil::group_factors_mean(ctx, true);
  } else {
    soil::GRPPMULT2(ctx, treat[1]);
  }
  auto& A = ctx.run.arrays;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    A.PFACTP0(p) = A.PFACTP1(p);
    A.PFACTY0(p) = A.PFACTY1(p);
  }
}

// The senses of the two lateral directions for option 1 (decide_sense, grptreat.hpp). The
// evaluations of the group tangent (g.hold) read the senses so decided and change nothing.
void decide_senses(model::GrpSense& g, CapVecIn u, CapVecIn load, int iter, double floor, double out[2]) {
  for (int d = 0; d < 2; ++d) {
    const StepSense s = decide_sense(StepSense{g.step.sense[d], g.step.changes[d]}, u[static_cast<std::size_t>(d + 1)],
                                     load[static_cast<std::size_t>(d + 1)], iter, floor);
    out[d] = s.sense;
    if (!g.hold) {
      g.step.sense[d] = s.sense;
      g.step.changes[d] = s.changes;
    }
  }
}

// The weights under a fixed treatment: the directions that weigh are decided at the
// iteration's own update and kept for the evaluations of its group tangent, so that a
// difference step along a direction whose translation is round-off does not swap the mix.
std::array<double, 2> fixed_weights(RunContext& ctx, CapVecIn u) {
  auto& it = ctx.state.grpsense.iteration;
  if (!ctx.state.grpsense.hold) {
    const std::array<bool, 2> w = weighing_directions(u, movement_floor(ctx.state.capctl.CAPTOL, u));
    it.weighs[0] = w[0];
    it.weighs[1] = w[1];
  }
  return fixed_treatment_weights(u, {it.weighs[0], it.weighs[1]});
}
}  // namespace

void PMULTDIR(RunContext& ctx, CapVecIn u, CapVecIn load, int iter, int toronly) {
  const auto& nc = ctx.run.numconst;
  const int opt = nc.grpopt;
  if (opt <= 0) return;

  auto& g = ctx.state.grpsense;
  const bool fixed = opt == 1 && g.analysis.fixed;
  if (fixed) {
    fixed_treatment(ctx, g.analysis.treat);
  } else if (opt == 1) {
    double s[2];
    decide_senses(g, u, load, iter, movement_floor(ctx.state.capctl.CAPTOL, u), s);
    recompute(ctx, s[0], s[1]);
    if (!g.hold) g.step.late = false;
  }
  if (opt == 3) recompute(ctx, movement_sense(nc.grpfac1), movement_sense(nc.grpfac2));

  double cY, cZ;
  if (opt == 3 || opt == 4) {
    cY = std::fabs(nc.grpfac1);
    cZ = std::fabs(nc.grpfac2);
    if (cY == 0.0 && cZ == 0.0) cY = cZ = 1.0;
  } else if (fixed) {
    const std::array<double, 2> w = fixed_weights(ctx, u);
    cY = w[0];
    cZ = w[1];
  } else {
    cY = std::fabs(u[1]);
    cZ = std::fabs(u[2]);
    if (cY == 0.0 && cZ == 0.0) {
      cY = std::fabs(load[1]);
      cZ = std::fabs(load[2]);
      if (cY == 0.0 && cZ == 0.0) {
        cY = 1.0;
        cZ = 0.0;
      }
    }
  }

  // A pure torsion load late in the iteration: the lateral movement that remains says
  // nothing of the direction, so both directions weigh alike.
  if (iter > 20 && toronly == 1) {
    if (opt == 1) {
      if (!fixed) {
        recompute(ctx, 1.0, 1.0);
        if (!g.hold) g.step.late = true;
      }
      cY = cZ = 1.0;
    } else if (opt == 2) {
      cY = cZ = 1.0;
    }
  }

  const double d = std::sqrt(cY * cY + cZ * cZ);
  cY = cY / d;
  cZ = cZ / d;
  if (fixed && !g.hold) {
    // The factors in force change under a fixed treatment only with the weights.
    auto& it = g.iteration;
    it.changed = cY != it.weights[0] || cZ != it.weights[1];
    it.weights[0] = cY;
    it.weights[1] = cZ;
  }

  auto& A = ctx.run.arrays;
  for (int p = 1; p <= nc.npiles; ++p) {
    const double py = A.PFACTP0(p) * cY, pz = A.PFACTP2(p) * cZ;
    const double yy = A.PFACTY0(p) * cY, yz = A.PFACTY2(p) * cZ;
    A.PFACTP1(p) = std::sqrt(py * py + pz * pz);
    A.PFACTY1(p) = std::sqrt(yy * yy + yz * yz);
  }
}

}  // namespace trelk::analysis
