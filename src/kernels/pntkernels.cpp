/*
 * Builds and applies the 12 x 12 bordered system of a point of definition: the matrix from the cap
 * tangent and the rigid-body ties, the matching residual and load vectors, a product with such a
 * matrix, and the two lengths of a correction.
 */
#include "kernels/pntkernels.hpp"

#include <cmath>

namespace trelk::analysis {

void UVNORMS(CapVecIn v, double& nt, double& nr) {
  nt = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  nr = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
}

void MATVEC12T(Vec12 y, Mat12In A, Vec12In x) {
  for (std::size_t i = 0; i < 12; ++i) {
    double s = 0.0;
    // By columns, element (i, j) counted from 0 sits at j * 12 + i.
    for (std::size_t j = 0; j < 12; ++j) s += A[j * 12 + i] * x[j];
    y[i] = s;
  }
}

void PNTRESID(Vec12 r12, Vec12 f12, CapVecIn R, CapVecIn F, CapVecIn D, CapVecIn u, Coord3In p, CapFlagsIn flags) {
  Vec1<double, 12> r{r12}, f{f12};
  Vec1<const double, 6> Rv{R}, Fv{F}, Dv{D}, U{u};
  const double x = p[0], y = p[1], z = p[2];
  for (int k = 1; k <= 6; ++k) {
    r(k) = Rv(k);
    f(k) = Fv(k);
  }
  // Displacement of the point under u, degree of freedom by degree of freedom.
  const double disp[6] = {U(1) + z * U(5) - y * U(6), U(2) - z * U(4) + x * U(6), U(3) + y * U(4) - x * U(5),
                          U(4), U(5), U(6)};
  Vec1<const int, 6> fl{flags};
  for (int k = 1; k <= 6; ++k) {
    if (fl(k) == 0) {
      f(6 + k) = Dv(k);
      // The residual is the prescribed value minus the point's displacement under u; for example
      // D(1) = 0.01, u1 = 0.004 and z u5 - y u6 = 0.001 give 0.01 - 0.005 = 0.005.
      r(6 + k) = Dv(k) - disp[k - 1];
    } else {
      f(6 + k) = 0.0;
      r(6 + k) = 0.0;
    }
  }
}

void PNTCONSTR(Mat12 S, CapMatIn K, Coord3In p, CapFlagsIn flags) {
  for (double& s : S) s = 0.0;
  Mat1<double> A{S, 12};
  Mat1<const double> Kc{K, 6};
  for (int j = 1; j <= 6; ++j) {
    for (int i = 1; i <= 6; ++i) A(i, j) = Kc(i, j);
  }
  const double x = p[0], y = p[1], z = p[2];
  // Writing v to both places keeps the border row and column equal.
  auto tie = [&](int row, int col, double v) {
    A(row, col) = v;
    A(col, row) = v;
  };
  Vec1<const int, 6> fl{flags};
  for (int k = 1; k <= 6; ++k) {
    const int c = 6 + k;
    if (fl(k) != 0) {
      A(c, c) = 1.0;
      continue;
    }
    switch (k) {
      case 1:
        tie(c, 1, 1.0);
        tie(c, 5, z);
        tie(c, 6, -y);
        break;
      case 2:
        tie(c, 2, 1.0);
        tie(c, 4, -z);
        tie(c, 6, x);
        break;
      case 3:
        tie(c, 3, 1.0);
        tie(c, 4, y);
        tie(c, 5, -x);
        break;
      // Rotations 4 to 6 tie only to the same rotation of the cap, because the point turns as the
      // cap does.
      default:
        tie(c, k, 1.0);
        break;
    }
  }
}

}  // namespace trelk::analysis
