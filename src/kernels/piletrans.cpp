/*
 * Fills the four 6 x 6 matrices of one pile from its head position and three angles, and caches
 * the sines and cosines of the angles in the pile's trig slots; zeroing first leaves every entry
 * not set below at zero.
 */
#include "kernels/piletrans.hpp"

#include <cmath>

#include "core/context.hpp"

namespace trelk::analysis {

void PILETRANS(RunContext& ctx, int p, CapMat Fs, CapMat Ts, CapMat Rs, CapMat RTs) {
  auto& A = ctx.run.arrays;
  for (std::size_t k = 0; k < 36; ++k) {
    Fs[k] = 0.0;
    Ts[k] = 0.0;
    Rs[k] = 0.0;
    RTs[k] = 0.0;
  }
  const double sa = std::sin(A.PILEALPHA(p)), ca = std::cos(A.PILEALPHA(p));
  const double sb = std::sin(A.PILEBETA(p)), cb = std::cos(A.PILEBETA(p));
  const double st = std::sin(A.PILETHETA(p)), ct = std::cos(A.PILETHETA(p));
  // The slot order is cos theta, sin theta, sin beta, cos beta, sin alpha, cos alpha.
  A.PILETRIG1(p) = ct;
  A.PILETRIG2(p) = st;
  A.PILETRIG3(p) = sb;
  A.PILETRIG4(p) = cb;
  A.PILETRIG5(p) = sa;
  A.PILETRIG6(p) = ca;

  const double X = A.PILEX(p), Y = A.PILEY(p), Z = A.PILEZ(p);
  Mat1<double> T{Ts, 6}, F{Fs, 6}, R{Rs, 6}, RT{RTs, 6};
  for (int i = 1; i <= 6; ++i) T(i, i) = 1.0;
  // Lever arms of the rotations: head displacement = u + theta x r.
  T(2, 4) = -Z;
  T(3, 4) = Y;
  T(1, 5) = Z;
  T(3, 5) = -X;
  T(1, 6) = -Y;
  T(2, 6) = X;
  for (int j = 1; j <= 6; ++j) {
    // F(i, j) = T(j, i) gives the transpose; for example F(4, 2) = T(2, 4) = -Z.
    for (int i = 1; i <= 6; ++i) F(i, j) = T(j, i);
  }

  // Columns: the pile axes x, y, z in global components.
  const double axes[3][3] = {{sb, ca * cb, sa * cb},
                             {-cb * ct, ca * sb * ct - sa * st, sa * sb * ct + ca * st},
                             {cb * st, -(ca * sb * st + sa * ct), ca * ct - sa * sb * st}};
  // b is 0 and then 3, so both diagonal blocks get the same rotation and RT gets its transpose.
  for (int b = 0; b <= 3; b += 3) {
    for (int j = 1; j <= 3; ++j) {
      for (int i = 1; i <= 3; ++i) {
        R(b + i, b + j) = axes[j - 1][i - 1];
        RT(b + j, b + i) = axes[j - 1][i - 1];
      }
    }
  }
}

}  // namespace trelk::analysis
