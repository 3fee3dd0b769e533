#include "analysis/pmultdir.hpp"

#include <cmath>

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

double sense(double v) { return v < 0.0 ? -1.0 : 1.0; }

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

// The senses of the two lateral directions for option 1. A direction takes the sense of
// the cap's movement along it where the movement is more than the floor; below it (a
// movement at round-off level, as under a torsion moment) it keeps the sense it had, at the
// first iteration of a load step that of the load along it, else positive. A sense
// reverses at most once in a load step: under a torsion moment the movement that the
// factors of one sense give may point the other way, and the leading and trailing rows
// would swap in every iteration; the second reversal is not taken, so that the iteration
// can settle. The evaluations of the group tangent (g.hold) read the senses so decided and
// change nothing.
void decide_senses(model::GrpSense& g, CapVecIn u, CapVecIn load, int iter, double floor, double out[2]) {
  for (int d = 0; d < 2; ++d) {
    const double m = u[static_cast<std::size_t>(d + 1)], l = load[static_cast<std::size_t>(d + 1)];
    double s = g.sense[d];
    int changes = g.changes[d];
    if (iter <= 1) {
      changes = 0;
      s = std::fabs(m) > floor ? sense(m) : (l != 0.0 ? sense(l) : 1.0);
    } else if (std::fabs(m) > floor && sense(m) != s && changes < 1) {
      s = sense(m);
      ++changes;
    }
    out[d] = s;
    if (!g.hold) {
      g.sense[d] = s;
      g.changes[d] = changes;
    }
  }
}
}  // namespace

void PMULTDIR(RunContext& ctx, CapVecIn u, CapVecIn load, int iter, int toronly) {
  const auto& nc = ctx.run.numconst;
  const int opt = nc.grpopt;
  if (opt <= 0) return;

  auto& g = ctx.state.grpsense;
  if (opt == 1 && g.fixed) {
    fixed_treatment(ctx, g.treat);
  } else if (opt == 1) {
    // The floor: the cap tolerance (relative) times the size of the cap's translation.
    const double floor = ctx.state.capctl.CAPTOL * std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double s[2];
    decide_senses(g, u, load, iter, floor, s);
    recompute(ctx, s[0], s[1]);
    if (!g.hold) g.late = false;
  }
  if (opt == 3) recompute(ctx, sense(nc.grpfac1), sense(nc.grpfac2));

  double cY, cZ;
  if (opt == 3 || opt == 4) {
    cY = std::fabs(nc.grpfac1);
    cZ = std::fabs(nc.grpfac2);
    if (cY == 0.0 && cZ == 0.0) cY = cZ = 1.0;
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
      if (!g.fixed) {
        recompute(ctx, 1.0, 1.0);
        if (!g.hold) g.late = true;
      }
      cY = cZ = 1.0;
    } else if (opt == 2) {
      cY = cZ = 1.0;
    }
  }

  const double d = std::sqrt(cY * cY + cZ * cZ);
  cY = cY / d;
  cZ = cZ / d;

  auto& A = ctx.run.arrays;
  for (int p = 1; p <= nc.npiles; ++p) {
    const double py = A.PFACTP0(p) * cY, pz = A.PFACTP2(p) * cZ;
    const double yy = A.PFACTY0(p) * cY, yz = A.PFACTY2(p) * cZ;
    A.PFACTP1(p) = std::sqrt(py * py + pz * pz);
    A.PFACTY1(p) = std::sqrt(yy * yy + yz * yz);
  }
}

}  // namespace trelk::analysis
