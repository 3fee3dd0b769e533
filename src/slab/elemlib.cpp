/*
 * Builds the quantities that stiffness and load integration need at one point of one quadrilateral
 * element: Gauss rule, shape functions and natural derivatives, Jacobian and cartesian
 * derivatives, and the strain-displacement and elasticity matrices with their products. Every
 * routine reads and writes the shared Slabshape and Slabwork arrays, so each step uses what the
 * one before left. SHAPEFN fills SHAPEVAL and SHAPEDER, JACOB2 combines them with ELEMXY into
 * CARTDER, and BMEMBR and BBEND read CARTDER. Node and matrix indices run from 1.
 */
#include "slab/elemlib.hpp"

#include "core/context.hpp"
#include "io/format.hpp"
#include "io/single_precision.hpp"

namespace trelk::slab {

namespace {

// Natural coordinates of nodes 1 to 9, indexed by k - 1.
constexpr double kNodeS[9] = {-1.0, 1.0, 1.0, -1.0, 0.0, 1.0, 0.0, -1.0, 0.0};
constexpr double kNodeT[9] = {-1.0, -1.0, 1.0, 1.0, -1.0, 0.0, 1.0, 0.0, 0.0};

// One-dimensional quadratic Lagrange functions through -1, 0, 1, picked by the node's
// coordinate a, and their derivatives.
double lag(double a, double x) {
  // Chosen by the sign of a: a < 0 gives the function that is 1 at x = -1 and 0 at x = 0 and x =
  // 1, a > 0 the one that is 1 at x = 1, and a = 0 the bubble 1 - x^2.
  if (a < 0.0) return x * (x - 1.0) / 2.0;
  if (a > 0.0) return x * (x + 1.0) / 2.0;
  return 1.0 - x * x;
}
double lag_der(double a, double x) {
  if (a < 0.0) return x - 0.5;
  if (a > 0.0) return x + 0.5;
  return -2.0 * x;
}

}  // namespace

double node_s(int k) { return kNodeS[k - 1]; }
double node_t(int k) { return kNodeT[k - 1]; }

void GAUSSPTS(Slabsolution& s) {
  auto& pos = s.shape.GAUSSPOS;
  auto& wt = s.shape.GAUSSWT;
  const int n = s.ctl.NGAUS;
  if (n == 1) {
    pos(1) = 0.0;
    wt(1) = 2.0;
  } else if (n == 2) {
    pos(1) = sp(-0.577350269189626);
    wt(1) = 1.0;
  } else if (n == 3) {
    pos(1) = sp(-0.774596669241483);
    pos(2) = 0.0;
    wt(1) = sp(0.555555555555556);
    wt(2) = sp(0.888888888888889);
  } else {
    return;  // the control checks refuse any other count
  }
  // Mirrors the first half into the second. For n = 3 the single pass sets pos(3) = -pos(1) and
  // wt(3) = wt(1), leaving centre point 2 alone; for n = 1 the loop does not run.
  for (int i = 1; i <= n / 2; ++i) {
    pos(n + 1 - i) = -pos(i);
    wt(n + 1 - i) = wt(i);
  }
}

void SHAPEFN(Slabshape& sh, double sv, double t, int nnode) {
  if (nnode != 4 && nnode != 8 && nnode != 9) return;
  for (int k = 1; k <= nnode; ++k) {
    const double sk = kNodeS[k - 1], tk = kNodeT[k - 1];
    double n, ds, dt;
    if (nnode == 4) {
      n = (1.0 + sv * sk) * (1.0 + t * tk) / 4.0;
      ds = sk * (1.0 + t * tk) / 4.0;
      dt = tk * (1.0 + sv * sk) / 4.0;
    } else if (nnode == 8) {
      // Serendipity corner. At node 1 (sv = t = -1) the value is 2 * 2 * (1 + 1 - 1) / 4 = 1, and
      // at every other node one factor vanishes.
      if (k <= 4) {
        n = (1.0 + sv * sk) * (1.0 + t * tk) * (sv * sk + t * tk - 1.0) / 4.0;
        ds = sk * (1.0 + t * tk) * (2.0 * sv * sk + t * tk) / 4.0;
        dt = tk * (1.0 + sv * sk) * (sv * sk + 2.0 * t * tk) / 4.0;
      } else if (sk == 0.0) {
        n = (1.0 - sv * sv) * (1.0 + t * tk) / 2.0;
        ds = -sv * (1.0 + t * tk);
        dt = tk * (1.0 - sv * sv) / 2.0;
      } else {
        n = (1.0 + sv * sk) * (1.0 - t * t) / 2.0;
        ds = sk * (1.0 - t * t) / 2.0;
        dt = -t * (1.0 + sv * sk);
      }
    } else {
      n = lag(sk, sv) * lag(tk, t);
      ds = lag_der(sk, sv) * lag(tk, t);
      dt = lag(sk, sv) * lag_der(tk, t);
    }
    sh.SHAPEVAL(k) = n;
    sh.SHAPEDER(1, k) = ds;
    sh.SHAPEDER(2, k) = dt;
  }
}

namespace {

// The Jacobian of the element map at the point whose shape derivatives sh holds (rows: the
// local coordinates, columns: x and y); returns its determinant.
double jacobian(const Slabshape& sh, int nnode, double (&jac)[2][2]) {
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      double v = 0.0;
      for (int k = 1; k <= nnode; ++k) v += sh.SHAPEDER(i, k) * sh.ELEMXY(j, k);
      jac[i - 1][j - 1] = v;
    }
  }
  // Rows hold d/ds and d/dt of (x, y), so J maps cartesian derivatives to natural ones.
  return jac[0][0] * jac[1][1] - jac[0][1] * jac[1][0];
}

}  // namespace

bool JACOB2(RunContext& ctx, Slabsolution& s, int ielem, double& jacdet, int kgasp) {
  static const io::Format halt(
      "(/,/,' PROGRAM HALTED IN SUBROUTINE JACOB2',/,11X,' ZERO OR NEGATIVE AREA',/,10X,"
      "' ELEMENT NUMBER ',I5)");
  Slabshape& sh = s.shape;
  const int nnode = s.ctl.NNODE;
  for (int i = 1; i <= 2; ++i) {
    double g = 0.0;
    // GAUSSXY is written before the determinant test, so the column is set even when the call
    // fails.
    for (int k = 1; k <= nnode; ++k) g += sh.SHAPEVAL(k) * sh.ELEMXY(i, k);
    sh.GAUSSXY(i, kgasp) = g;
  }
  double jac[2][2];
  const double det = jacobian(sh, nnode, jac);
  jacdet = det;
  if (!(det > 0.0)) {
    io::write(ctx.run.units, sch::SLABLIST, halt, ielem);
    return false;
  }
  // Inverse of J by its adjugate, so CARTDER(i, k) = sum over j of inv(i, j) SHAPEDER(j, k),
  // turning dN/ds and dN/dt into dN/dx and dN/dy.
  const double inv[2][2] = {{jac[1][1] / det, -jac[0][1] / det}, {-jac[1][0] / det, jac[0][0] / det}};
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= nnode; ++k) {
      double v = 0.0;
      for (int j = 1; j <= 2; ++j) v += inv[i - 1][j - 1] * sh.SHAPEDER(j, k);
      sh.CARTDER(i, k) = v;
    }
  }
  return true;
}

bool point_derivatives(const Slabshape& sh, int nnode, double* dx, double* dy) {
  double jac[2][2];
  const double det = jacobian(sh, nnode, jac);
  if (!(det > 0.0)) return false;
  for (int k = 1; k <= nnode; ++k) {
    dx[k - 1] = (jac[1][1] * sh.SHAPEDER(1, k) - jac[0][1] * sh.SHAPEDER(2, k)) / det;
    dy[k - 1] = (-jac[1][0] * sh.SHAPEDER(1, k) + jac[0][0] * sh.SHAPEDER(2, k)) / det;
  }
  return true;
}

bool membrane_turn(const Slabshape& sh, int nnode, double* wu, double* wv) {
  double dx[9], dy[9];
  if (!point_derivatives(sh, nnode, dx, dy)) return false;
  for (int k = 0; k < nnode; ++k) {
    // u_k enters omega through -dN_k/dy / 2, and v_k through dN_k/dx / 2.
    wu[k] = -0.5 * dy[k];
    wv[k] = 0.5 * dx[k];
  }
  return true;
}

void DMEMBR(Slabsolution& s, int lprop, const model::Array<double, 2>& props) {
  auto& d = s.work.DMEMB;
  const double e = props(1, lprop), nu = props(2, lprop);
  // Example: E = 1 and nu = 0.25 give c = 1.0667, d(1, 2) = 0.2667 and d(3, 3) = 0.4, which is the
  // shear modulus E / (2 (1 + nu)).
  const double c = e / (1.0 - nu * nu);
  d.fill(0.0);
  d(1, 1) = d(2, 2) = c;
  d(1, 2) = d(2, 1) = nu * c;
  d(3, 3) = (1.0 - nu) / 2.0 * c;
}

void DBEND(Slabsolution& s, int lprop, const model::Array<double, 2>& props) {
  auto& d = s.work.DPLATE;
  const double e = props(1, lprop), nu = props(2, lprop), h = props(3, lprop);
  // Rows 1 to 3 act on the curvatures and rows 4 and 5 on the transverse shear strains, matching
  // the rows of BBEND.
  const double dd = h * (e * h) * h / ((1.0 - nu * nu) * 12.0);
  d.fill(0.0);
  d(1, 1) = d(2, 2) = dd;
  d(1, 2) = d(2, 1) = nu * dd;
  d(3, 3) = 0.5 * dd * (1.0 - nu);
  // G h / 1.2: a shear correction factor of 5/6.
  d(4, 4) = d(5, 5) = e * h / ((1.0 + nu) * sp(2.4));
}

void BMEMBR(Slabsolution& s) {
  auto& b = s.work.BMEMB;
  const auto& cd = s.shape.CARTDER;
  const int nnode = s.ctl.NNODE;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= s.ctl.NEVMEM; ++j) b(i, j) = 0.0;
  }
  for (int k = 1; k <= nnode; ++k) {
    // Node k owns columns 2k - 1 (u) and 2k (v), so node 2 owns columns 3 and 4. The rows are
    // eps_x, eps_y and gamma_xy.
    const int u = 2 * k - 1, v = 2 * k;
    b(1, u) = cd(1, k);
    b(3, u) = cd(2, k);
    b(2, v) = cd(2, k);
    b(3, v) = cd(1, k);
  }
}

void BBEND(Slabsolution& s) {
  auto& b = s.work.BPLATE;
  const auto& cd = s.shape.CARTDER;
  const auto& n = s.shape.SHAPEVAL;
  const int nnode = s.ctl.NNODE;
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= s.ctl.NEVPLT; ++j) b(i, j) = 0.0;
  }
  for (int k = 1; k <= nnode; ++k) {
    // Node k owns columns 3k - 2 (w), 3k - 1 and 3k (the rotations), so node 1 owns columns 1 to
    // 3.
    const int w = 3 * k - 2, tx = 3 * k - 1, ty = 3 * k;
    b(4, w) = cd(1, k);
    b(5, w) = cd(2, k);
    b(1, tx) = -cd(1, k);
    b(3, tx) = -cd(2, k);
    // Shear row 4 is dw/dx minus N_k times the tx rotation; row 5 is dw/dy minus N_k times the ty
    // rotation.
    b(4, tx) = -n(k);
    b(2, ty) = -cd(2, k);
    b(3, ty) = -cd(1, k);
    b(5, ty) = -n(k);
  }
}

void DBMEMBR(Slabsolution& s) {
  const auto& d = s.work.DMEMB;
  const auto& b = s.work.BMEMB;
  auto& db = s.work.DBMEMB;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= s.ctl.NEVMEM; ++j) {
      double v = 0.0;
      for (int k = 1; k <= 3; ++k) v += d(i, k) * b(k, j);
      db(i, j) = v;
    }
  }
}

void DBBEND(Slabsolution& s) {
  const auto& d = s.work.DPLATE;
  const auto& b = s.work.BPLATE;
  auto& db = s.work.DBPLATE;
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= s.ctl.NEVPLT; ++j) {
      double v = 0.0;
      for (int k = 1; k <= 5; ++k) v += d(i, k) * b(k, j);
      db(i, j) = v;
    }
  }
}

}  // namespace trelk::slab
