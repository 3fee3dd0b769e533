// The slab's axes and degrees of freedom against the pile group's, for everything that
// passes between the two: the coordinates and load components of the slab model, the
// pile-head displacement handed to a pile, and the head stiffness and force it hands back.
//
// The pile group has X vertical (downwards), Y and Z horizontal, and turns and moments
// about these axes by the right hand. The slab lies in the plane X = 0 with its in-plane
// axes x = Z and y = Y and its normal z = -X, again a right-handed set. Its nodal degrees
// of freedom are u, v, w along x, y, z and theta-x, theta-y, theta-z. The plate element
// defines theta-x and theta-y as the slopes of the deflected surface (its shear strains are
// gamma-xz = dw/dx - theta-x and gamma-yz = dw/dy - theta-y), so theta-x turns the normal
// in the x-z plane and theta-y in the y-z plane:
//   - a turn theta-Y about Y moves the point at Z by UX = theta-Y Z, so w = -UX = -theta-Y x
//     and theta-x = dw/dx = -theta-Y;
//   - a turn theta-Z about Z moves the point at Y by UX = -theta-Z Y, so w = theta-Z y and
//     theta-y = dw/dy = theta-Z;
//   - theta-z is the in-plane turn by the right hand about z = -X: theta-z = -theta-X.
// Hence
//     (u, v, w, theta-x, theta-y, theta-z) = (UZ, UY, -UX, -theta-Y, theta-Z, -theta-X),
// and forces and moments the same way, (FZ, FY, -FX, -MY, MZ, -MX), so that each force
// does the same work on its displacement in both sets. SLABAXES is this 6 x 6 matrix T;
// it is orthogonal, so its transpose takes slab quantities back to the pile group.
#pragma once

#include <array>
#include <span>

namespace trelk::slab {

// T(i, j), i and j from 1 to 6.
double SLABAXES(int i, int j);

// T by columns, as the 6 x 6 kernels take it.
std::array<double, 36> slab_axes_by_columns();

// T g and T' s. A zero comes out as 0, never as -0.
std::array<double, 6> to_slab(std::span<const double, 6> g);
std::array<double, 6> to_group(std::span<const double, 6> s);

}  // namespace trelk::slab
