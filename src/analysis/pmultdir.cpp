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

}  // namespace

void PMULTDIR(RunContext& ctx, CapVecIn u, CapVecIn load, int iter, int toronly) {
  const auto& nc = ctx.run.numconst;
  const int opt = nc.grpopt;
  if (opt <= 0) return;

  if (opt == 1) recompute(ctx, sense(u[1]), sense(u[2]));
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
      recompute(ctx, 1.0, 1.0);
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
