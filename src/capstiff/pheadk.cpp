#include "capstiff/pheadk.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/context.hpp"
#include "io/format.hpp"
#include "kernels/capvec.hpp"
#include "model/array.hpp"
#include "model/channels.hpp"
#include "pile/noderes.hpp"
#include "soil/sectprops.hpp"

namespace trelk::capstiff {

namespace {

using analysis::Mat1;

constexpr int kMaxIncrements = 200;  // increments of a pile type

// Connection codes of the pile head.
constexpr int kConnPin = 1;
constexpr int kConnRes = 3;

// Releases rotation r of the n x n head matrix K: the rotation becomes free of the cap,
// K := K - K(:, r) K(r, :) / K(r, r), then row and column r are cleared. A rotation with
// no stiffness at all (a pile of zero rigidity without springs) is cleared without the
// division: it carries nothing either way.
void release_rotation(Mat1<double> K, int n, int r) {
  const double d = K(r, r);
  if (d != 0.0) {
    double col[6], row[6];
    for (int i = 1; i <= n; ++i) {
      col[i - 1] = K(i, r);
      row[i - 1] = K(r, i);
    }
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) K(i, j) -= col[i - 1] * row[j - 1] / d;
    }
  }
  for (int i = 1; i <= n; ++i) {
    K(i, r) = 0.0;
    K(r, i) = 0.0;
  }
}

// A rotational spring s (not 0) in series between the pile head and the cap on rotation
// r of the n x n head matrix, acting on the degrees of freedom first..n: the spatial head
// takes all six, the planar head leaves its axial row and column (first 2). Both hold
// zeros there at this point, the chain being free axially at its tip.
void spring_in_series(Mat1<double> K, int n, int r, double s, int first) {
  const double f = 1.0 + K(r, r) / s;
  double col[6], row[6];
  for (int i = first; i <= n; ++i) {
    col[i - 1] = K(i, r);
    row[i - 1] = K(r, i);
  }
  for (int j = first; j <= n; ++j) {
    if (j == r) continue;
    for (int i = first; i <= n; ++i) {
      if (i == r) continue;
      K(i, j) -= col[i - 1] * row[j - 1] / (f * s);
    }
  }
  for (int i = first; i <= n; ++i) {
    if (i == r) continue;
    K(i, r) = col[i - 1] / f;
    K(r, i) = row[i - 1] / f;
  }
  K(r, r) = K(r, r) / f;
}

// One head connection on rotation r with spring s: PIN, or RES with a spring of exactly
// 0, releases the rotation; RES with a spring puts it in series (on the degrees of
// freedom first..n); FIX and any other code leave the matrix as it is.
void connect_head(Mat1<double> K, int n, int r, int conn, double s, int first = 1) {
  if (conn == kConnPin || (conn == kConnRes && s == 0.0)) {
    release_rotation(K, n, r);
  } else if (conn == kConnRes) {
    spring_in_series(K, n, r, s, first);
  }
}

// The lateral node springs of pile p from the last analysis run: entry k is node k
// (0 head, n tip).
using Springs = std::array<double, kMaxIncrements + 1>;

// Condensation of the pile's chain of n elements from the tip up to the head node, M
// degrees of freedom per node (6 spatial, 3 planar). element(e, ke) gives the 2M x 2M
// matrix of element e (counted from the head; lower node first); the spring ks[k] of node
// k acts on the lateral degrees of freedom `lateral` of that node. kc (M x M) carries the
// stiffness of everything below the current element's lower node; on return it is the
// head stiffness of the chain. A zero pivot carries a zero matrix on.
template <int M, class Element>
void condense_chain(int n, const Springs& ks, std::initializer_list<int> lateral, Element&& element,
                    std::span<double, M * M> kc) {
  std::array<double, 4 * M * M> ke{};
  std::fill(kc.begin(), kc.end(), 0.0);
  for (int e = n; e >= 1; --e) {
    element(e, std::span<double, 4 * M * M>(ke));
    Mat1<double> Ke{ke, 2 * M};
    Mat1<double> Kc{kc, M};
    for (int j = 1; j <= M; ++j) {
      for (int i = 1; i <= M; ++i) Ke(i, j) += Kc(i, j);
    }
    if (e == n) {
      for (int d : lateral) Ke(d, d) += ks[static_cast<std::size_t>(n)];  // the tip spring
    }
    for (int d : lateral) Ke(M + d, M + d) += ks[static_cast<std::size_t>(e - 1)];  // spring of node e-1
    int status = 0;
    CONDENSE(ke, kc, 2 * M, M, status);
  }
}

// The STIFFDUMP block of a pile: the header record, the head stiffnesses as one
// free-format record, then one free-format record per node spring, head first. The block
// is formatted into a buffer of the call and then written as one group of records.
void write_dump_block(RunContext& ctx, int p, int n, const io::Item* head, std::size_t nhead,
                      std::span<const double> ks) {
  static const io::Format kHeader("(5X,'PILE=',I5,5X,'NNODES=',I5)");
  std::string block;
  block.reserve(static_cast<std::size_t>(n + 3) * 28);
  block += io::format_to_string(kHeader, p, n + 1);
  block += '\n';
  io::list_append(block, head, nhead);
  block += '\n';
  for (int k = 0; k <= n; ++k) {
    io::list_append(block, ks[static_cast<std::size_t>(k)]);
    block += '\n';
  }
  // Inside a pile loop of the sink the block is kept with the pile and written in pile
  // order after the loop; otherwise it is written at once, whole, under the line lock.
  const int ch = model::fch::STIFFDUMP;
  block.pop_back();  // the last line's end
  auto g = ctx.run.sink.guard(ctx.run.units, ch);
  ctx.run.sink.write_text(ctx.run.units, ch, std::move(block));
}

}  // namespace

void BEAMSTIFF(double EI1, double EI2, double EA, double GJ, double h, double P, int g, Mat12 Ke) {
  for (double& v : Ke) v = 0.0;
  Mat1<double> K{Ke, 12};
  const double gam = g == 1 ? 1.0 : 0.0;
  const double h2 = h * h, h3 = h2 * h;
  auto put = [&](int i, int j, double v) {
    K(i, j) = v;
    K(j, i) = v;
  };
  put(1, 1, EA / h);
  put(7, 7, EA / h);
  put(1, 7, -EA / h);
  put(4, 4, GJ / h);
  put(10, 10, GJ / h);
  put(4, 10, -GJ / h);
  // Bending with the local y displacement (rotation about z).
  put(2, 2, 12.0 * EI1 / h3 - gam * P / h);
  put(8, 8, 12.0 * EI1 / h3 - gam * P / h);
  put(2, 8, -12.0 * EI1 / h3 + gam * P / h);
  put(2, 6, -6.0 * EI1 / h2 + gam * P / 10.0);
  put(2, 12, -6.0 * EI1 / h2 + gam * P / 10.0);
  put(6, 8, 6.0 * EI1 / h2 - gam * P / 10.0);
  put(8, 12, 6.0 * EI1 / h2 - gam * P / 10.0);
  put(6, 6, 4.0 * EI1 / h - gam * 2.0 * P * h / 15.0);
  put(12, 12, 4.0 * EI1 / h - gam * 2.0 * P * h / 15.0);
  put(6, 12, 2.0 * EI1 / h + gam * P * h / 30.0);
  // Bending with the local z displacement (rotation about y).
  put(3, 3, 12.0 * EI2 / h3 - gam * P / h);
  put(9, 9, 12.0 * EI2 / h3 - gam * P / h);
  put(3, 9, -12.0 * EI2 / h3 + gam * P / h);
  put(3, 5, 6.0 * EI2 / h2 - gam * P / 10.0);
  put(3, 11, 6.0 * EI2 / h2 - gam * P / 10.0);
  put(5, 9, -6.0 * EI2 / h2 + gam * P / 10.0);
  put(9, 11, -6.0 * EI2 / h2 + gam * P / 10.0);
  put(5, 5, 4.0 * EI2 / h - gam * 2.0 * P * h / 15.0);
  put(11, 11, 4.0 * EI2 / h - gam * 2.0 * P * h / 15.0);
  put(5, 11, 2.0 * EI2 / h + gam * P * h / 30.0);
}

void BEAMSTIFF2D(double EI, double EA, double h, double P, int g, Mat6 Ke) {
  // The plane of the local y displacement and the rotation about z, with the axial pair:
  // degrees of freedom 1, 2, 6 of the spatial element's lower node and 7, 8, 12 of its
  // upper node. The second bending plane and the torsion are not taken.
  static constexpr int kPlane[6] = {1, 2, 6, 7, 8, 12};
  double ke[144];
  BEAMSTIFF(EI, EI, EA, 1.0, h, P, g, ke);
  Mat1<double> K12{ke, 12};
  Mat1<double> K{Ke, 6};
  for (int j = 1; j <= 6; ++j) {
    for (int i = 1; i <= 6; ++i) K(i, j) = K12(kPlane[i - 1], kPlane[j - 1]);
  }
}

void CONDENSE(std::span<double> Kspan, std::span<double> Kcspan, int a, int m, int& status) {
  Mat1<double> K{Kspan, a};
  Mat1<double> Kc{Kcspan, m};
  status = 0;
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) Kc(i, j) = 0.0;
  }
  for (int i = 1; i <= a - m; ++i) {
    const double d = K(i, i);
    if (d == 0.0) {
      status = 1;
      return;
    }
    for (int j = i + 1; j <= a; ++j) {
      const double f = K(i, j) / d;
      for (int k = i + 1; k <= a; ++k) K(k, j) -= f * K(k, i);
    }
  }
  const int o = a - m;
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= m; ++i) Kc(i, j) = K(o + i, o + j);
  }
}

void PHEADK(RunContext& ctx, int p, int g, Mat6 Kh) {
  auto& A = ctx.run.arrays;
  const int t = A.PILEPROP(p);
  const int n = ctx.tables.piletypes.PTNINC(t);
  const double h = ctx.tables.piletypes.PTINCLEN(t);

  // Rigidities at nodes 0, 0, 1, ..., n-1 (entry j at node max(j-2, 0)), along the axis.
  model::FixedArray<double, 1, kMaxIncrements + 1> E1, E2;
  for (int j = 1; j <= n + 1; ++j) {
    const int node = j - 2 > 0 ? j - 2 : 0;
    const double x = A.NODEXP(p, node + 1);
    E1(j) = soil::PSECTEI1(ctx, p, t, x);
    E2(j) = soil::PSECTEI2(ctx, p, t, x);
  }

  const double P = A.EQKTOP1(p);
  const double ka = A.EQKTOP2(p);
  const double kt = A.EQKTOP3(p);
  Springs ks{};
  pile::PILEVEC(ctx, p, ks);
  const io::Item head[2] = {ka, kt};
  write_dump_block(ctx, p, n, head, 2, ks);

  // Both lateral directions take the node springs.
  condense_chain<6>(
      n, ks, {2, 3},
      [&](int e, Mat12 ke) {
        BEAMSTIFF(0.5 * (E1(e) + E1(e + 1)), 0.5 * (E2(e) + E2(e + 1)), 1.0, 1.0, h, P, g, ke);
      },
      Kh);

  Mat1<double> K{Kh, 6};
  connect_head(K, 6, 6, A.PILECONN(p), A.PILESPRZ(p));   // CONN.Z-Z: plane of 2 and 6
  connect_head(K, 6, 5, A.PILECONNY(p), A.PILESPRY(p));  // CONN.Y-Y: plane of 3 and 5
  K(1, 1) = ka;
  K(4, 4) = kt;
}

void PHEADK2D(RunContext& ctx, int p, int g, Mat3 Kh) {
  auto& A = ctx.run.arrays;
  const int t = A.PILEPROP(p);
  const int n = ctx.tables.piletypes.PTNINC(t);
  const double h = ctx.tables.piletypes.PTINCLEN(t);

  // Rigidities at nodes 0, 0, 1, ..., n-1, at their vertical positions.
  model::FixedArray<double, 1, kMaxIncrements + 1> E;
  for (int j = 1; j <= n + 1; ++j) {
    const int node = j - 2 > 0 ? j - 2 : 0;
    E(j) = soil::PSECTEI1(ctx, p, t, A.NODEDEPTH(p, node + 1));
  }

  const double P = A.EQKTOP1(p);
  const double ka = A.EQKTOP2(p);
  Springs ks{};
  pile::PILEVEC(ctx, p, ks);
  const io::Item head[1] = {ka};
  write_dump_block(ctx, p, n, head, 1, ks);

  condense_chain<3>(
      n, ks, {2}, [&](int e, Mat6 ke) { BEAMSTIFF2D(0.5 * (E(e) + E(e + 1)), 1.0, h, P, g, ke); }, Kh);

  // CONNECT on the rotation; a spring in series leaves the axial row and column as they are.
  Mat1<double> K{Kh, 3};
  connect_head(K, 3, 3, A.PILECONN(p), A.PILESPRZ(p), 2);
  K(1, 1) = ka;
}

void PILETRANS2D(const RunContext& ctx, int p, Mat3 HT, Mat3 R, Mat3 H, Mat3 RT) {
  const auto& A = ctx.run.arrays;
  const double y = A.PILEHORZ(p);
  const double x = A.PILEHEADX(p);
  const double a = A.PILEANGLE(p);
  const double c = std::cos(a), s = std::sin(a);
  // Rows as written: H = [[1, 0, -y], [0, 1, x], [0, 0, 1]], R = [[c, -s, 0], [s, c, 0], [0, 0, 1]].
  const double hrows[3][3] = {{1.0, 0.0, -y}, {0.0, 1.0, x}, {0.0, 0.0, 1.0}};
  const double rrows[3][3] = {{c, -s, 0.0}, {s, c, 0.0}, {0.0, 0.0, 1.0}};
  Mat1<double> mHT{HT, 3}, mR{R, 3}, mH{H, 3}, mRT{RT, 3};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      mH(i, j) = hrows[i - 1][j - 1];
      mHT(j, i) = hrows[i - 1][j - 1];
      mR(i, j) = rrows[i - 1][j - 1];
      mRT(j, i) = rrows[i - 1][j - 1];
    }
  }
}

}  // namespace trelk::capstiff
