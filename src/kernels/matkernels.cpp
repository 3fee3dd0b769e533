#include "kernels/matkernels.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

#include "core/context.hpp"

namespace trelk::analysis {

namespace {

// True when the two stretches of storage share an element.
bool overlap(std::span<const double> a, std::span<const double> b) {
  const std::less<const double*> lt;
  return lt(a.data(), b.data() + b.size()) && lt(b.data(), a.data() + a.size());
}

}  // namespace

void MATINV(std::span<double> storage, int n, int L, int& flag) {
  flag = 0;
  if (n <= 0) return;

  // A block that the bookkeeping arrays or the storage cannot hold is not inverted.
  if (n > kMatInvMaxOrder || L < n ||
      storage.size() < static_cast<std::size_t>(L) * static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(n)) {
    flag = 1;
    return;
  }
  const Mat1<double> A{storage, L};

  // An entry that is not a number can never be chosen as a pivot: such a block is
  // singular for every caller, and is reported before anything is changed.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (std::isnan(A(i, j))) {
        flag = 1;
        return;
      }

  // Per column the number of times it was the pivot column; per step the pivot's row
  // and column (index 0 unused).
  int used[kMatInvMaxOrder + 1] = {};
  int prow[kMatInvMaxOrder + 1] = {};
  int pcol[kMatInvMaxOrder + 1] = {};

  for (int s = 1; s <= n; ++s) {
    // Pivot search over the rows and columns not yet pivotal; the comparison admits
    // equality, so the last entry of largest magnitude wins.
    double big = 0.0;
    int r = 0, c = 0;
    for (int i = 1; i <= n; ++i) {
      if (used[i] == 1) continue;
      for (int j = 1; j <= n; ++j) {
        if (used[j] == 0) {
          const double a = std::abs(A(i, j));
          if (a >= big) {
            big = a;
            r = i;
            c = j;
          }
        } else if (used[j] > 1) {
          flag = 1;
          return;
        }
      }
    }
    // Every candidate not a number (the elimination may make such values out of
    // infinite entries): there is no pivot to take.
    if (c == 0) {
      flag = 1;
      return;
    }

    ++used[c];
    if (r != c)
      for (int j = 1; j <= n; ++j) std::swap(A(r, j), A(c, j));
    prow[s] = r;
    pcol[s] = c;

    if (A(c, c) == 0.0) {
      flag = 1;
      return;
    }
    const double p = 1.0 / A(c, c);
    A(c, c) = 1.0;
    for (int j = 1; j <= n; ++j) A(c, j) *= p;

    for (int k = 1; k <= n; ++k) {
      if (k == c) continue;
      const double d = A(k, c);
      A(k, c) = 0.0;
      for (int j = 1; j <= n; ++j) A(k, j) = A(k, j) - A(c, j) * d;
    }
  }

  // Undo the row exchanges by exchanging the columns back, last step first.
  for (int s = n; s >= 1; --s) {
    if (prow[s] == pcol[s]) continue;
    for (int k = 1; k <= n; ++k) std::swap(A(k, prow[s]), A(k, pcol[s]));
  }
}

void MATVEC6(CapVec Yv, CapMatIn Av, CapVecIn Xv) {
  assert(!overlap(Yv, Xv) && "MATVEC6: the result must not share storage with the vector");
  const Vec1<double, 6> Y{Yv};
  const Vec1<const double, 6> X{Xv};
  const Mat1<const double> A{Av, 6};
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += A(i, j) * X(j);
    Y(i) = sum;
  }
}

void UVMAXABS(CapVecIn Vv, double& t, double& r) {
  const Vec1<const double, 6> V{Vv};
  t = std::max({std::abs(V(1)), std::abs(V(2)), std::abs(V(3))});
  r = std::max({std::abs(V(4)), std::abs(V(5)), std::abs(V(6))});
}

void DOFFLAGS(const RunContext& ctx, CapFlagsIn PFv, std::span<char, 6> M1v, std::span<char, 6> M2v) {
  const char blank = ctx.tables.unitnames.UBLANK.empty() ? ' ' : ctx.tables.unitnames.UBLANK[0];
  const char star = ctx.tables.unitnames.USTAR.empty() ? '*' : ctx.tables.unitnames.USTAR[0];
  const Vec1<const int, 6> PF{PFv};
  const Vec1<char, 6> M1{M1v};
  const Vec1<char, 6> M2{M2v};
  for (int i = 1; i <= 6; ++i) {
    const bool load_given = PF(i) != 0;
    M1(i) = load_given ? star : blank;
    M2(i) = load_given ? blank : star;
  }
}

void PNTTOORIG(CapVecIn Uv, CapVec Fv, Coord3In PCv, CapVec Dv, CapVec Gv, CapVecIn PLv, CapFlagsIn PFv,
               int& found) {
  const double x = PCv[0], y = PCv[1], z = PCv[2];
  if (x == 0.0 && y == 0.0 && z == 0.0) {
    found = 0;
    return;
  }
  const Vec1<const double, 6> U{Uv};
  const Vec1<double, 6> F{Fv};
  const Vec1<double, 6> D{Dv};
  const Vec1<double, 6> G{Gv};
  const Vec1<const double, 6> PL{PLv};
  const Vec1<const int, 6> PF{PFv};

  // Displacement at the point: D = U + theta x r.
  D(1) = U(1) - y * U(6) + z * U(5);
  D(2) = U(2) - z * U(4) + x * U(6);
  D(3) = U(3) - x * U(5) + y * U(4);
  D(4) = U(4);
  D(5) = U(5);
  D(6) = U(6);
  found = 1;

  // Loads at the point, all from F as it is on entry: the same forces, the moments
  // taken about the point (M_point = M_origin - r x F).
  double at_point[6] = {
      F(1),
      F(2),
      F(3),
      F(4) - y * F(3) + z * F(2),
      F(5) + x * F(3) - z * F(1),
      F(6) - x * F(2) + y * F(1),
  };

  // Given loads take their slots; a given force is also the force at the origin, a given
  // moment is not the moment at the origin.
  for (int i = 1; i <= 6; ++i) {
    if (PF(i) == 1) {
      G(i) = PL(i);
      if (i <= 3) F(i) = PL(i);
    } else {
      G(i) = at_point[i - 1];
    }
  }
}

void VECNEG6(CapVecIn S, CapVec D) {
  for (std::size_t i = 0; i < 6; ++i) D[i] = -S[i];
}

void TRANSF6(std::span<double> Cv, CapMatIn Mv, std::span<const double> Bv, int N) {
  if (N <= 0) return;
  assert(Cv.size() >= 6 * static_cast<std::size_t>(N) && Bv.size() >= 6 * static_cast<std::size_t>(N));
  const Mat1<double> C{Cv, 6};
  const Mat1<const double> M{Mv, 6};
  const Mat1<const double> B{Bv, 6};
  for (int k = 1; k <= N; ++k) {
    double b[7];
    for (int c = 1; c <= 6; ++c) b[c] = B(c, k);
    for (int r = 1; r <= 6; ++r) {
      double sum = M(r, 1) * b[1];
      for (int c = 2; c <= 6; ++c) sum += M(r, c) * b[c];
      C(r, k) = sum;
    }
  }
}


void UVNORMS2D(Vec3In x, double& t, double& r) {
  t = std::sqrt(x[0] * x[0] + x[1] * x[1]);
  r = std::fabs(x[2]);
}

void UVMAXABS2D(Vec3In x, double& t, double& r) {
  t = std::max(std::fabs(x[0]), std::fabs(x[1]));
  r = std::fabs(x[2]);
}

void MATVEC3(Vec3 a, Mat3In M, Vec3In b) {
  for (std::size_t i = 0; i < 3; ++i) a[i] = M[i] * b[0] + M[3 + i] * b[1] + M[6 + i] * b[2];
}

void VECCOPY3(Vec3In a, Vec3 b) {
  for (std::size_t i = 0; i < 3; ++i) b[i] = a[i];
}

namespace {
// Constraint vector ck of component k (1 to 3) of the point (X, Y).
std::array<double, 3> constraint2d(int k, Point2In P) {
  const double X = P[0], Y = P[1];
  if (k == 1) return {1.0, 0.0, -Y};
  if (k == 2) return {0.0, 1.0, X};
  return {0.0, 0.0, 1.0};
}
}  // namespace

void PNTCONSTR2D(CapMat Av, Mat3In Kv, Point2In P, Flags3In flags) {
  const Mat1<double> A{Av, 6};
  const Mat1<const double> K{Kv, 3};
  for (double& v : Av) v = 0.0;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) A(i, j) = K(i, j);
  for (int k = 1; k <= 3; ++k) {
    if (flags[static_cast<std::size_t>(k - 1)] == 0) {
      const auto c = constraint2d(k, P);
      for (int j = 1; j <= 3; ++j) {
        A(3 + k, j) = c[static_cast<std::size_t>(j - 1)];
        A(j, 3 + k) = c[static_cast<std::size_t>(j - 1)];
      }
    } else {
      A(3 + k, 3 + k) = 1.0;
    }
  }
}

void PNTRESID2D(CapVec R, CapVec W, Vec3In r, Vec3In f, Vec3In D, Vec3In u, Point2In P, Flags3In flags) {
  for (std::size_t i = 0; i < 3; ++i) {
    R[i] = r[i];
    W[i] = f[i];
    R[i + 3] = W[i + 3] = 0.0;
  }
  for (int k = 1; k <= 3; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    if (flags[i] != 0) continue;
    const auto c = constraint2d(k, P);
    W[3 + i] = D[i];
    R[3 + i] = D[i] - (c[0] * u[0] + c[1] * u[1] + c[2] * u[2]);
  }
}

void PNTTOORIG2D(Vec3In u, Vec3 F, Point2In P, Vec3 up, Vec3 fp, Vec3In G, Flags3In flags, int& moved) {
  const double X = P[0], Y = P[1];
  if (X == 0.0 && Y == 0.0) {
    moved = 0;
    return;
  }
  up[0] = u[0] - Y * u[2];
  up[1] = u[1] + X * u[2];
  up[2] = u[2];
  moved = 1;
  const double mpoint = F[2] - X * F[1] + Y * F[0];
  for (std::size_t k = 0; k < 2; ++k) {
    if (flags[k] == 1) {
      fp[k] = G[k];
      F[k] = G[k];
    } else {
      fp[k] = F[k];
    }
  }
  fp[2] = flags[2] == 1 ? G[2] : mpoint;
}

void DOFFLAGS2D(const RunContext& ctx, Flags3In flags, std::span<char, 3> m, std::span<char, 3> n) {
  const char blank = ctx.tables.unitnames.UBLANK.empty() ? ' ' : ctx.tables.unitnames.UBLANK[0];
  const char star = ctx.tables.unitnames.USTAR.empty() ? '*' : ctx.tables.unitnames.USTAR[0];
  for (std::size_t i = 0; i < 3; ++i) {
    const bool load_given = flags[i] != 0;
    m[i] = load_given ? star : blank;
    n[i] = load_given ? blank : star;
  }
}

void MATVEC3N(std::span<double> out, std::span<const double, 9> M, std::span<const double> V, int n) {
  for (int k = 0; k < n; ++k) {
    const std::size_t o = static_cast<std::size_t>(3 * k);
    const double v1 = V[o], v2 = V[o + 1], v3 = V[o + 2];
    for (std::size_t i = 0; i < 3; ++i) out[o + i] = M[i] * v1 + M[3 + i] * v2 + M[6 + i] * v3;
  }
}

}  // namespace trelk::analysis
