// The slab model of the cap: the cap in plan (length L along Y, width W along Z, in the
// plane X = 0 of the pile-group axes), meshed with NY by NZ 8-node quadrilaterals, one
// material of the cap's thickness T, the run's resultant as concentrated loads (its
// torsion MX as eight point loads around the cap origin) and one pile point per pile at
// the pile head.
//
// WRITESLAB writes it in two layouts:
//   - the numeric model, the finite-element input of the slab solution. Its points and
//     loads are written in the solution's own axes (slab/slabaxes.hpp): in-plane x = Z
//     and y = Y of the pile group, normal z = -X. Node records carry (x, y) = (Z, Y),
//     load records the point's Z and Y and the six components (FZ, FY, -FX, -MY, MZ,
//     -MX), pile records the head's Z and Y followed by the six values of the pile
//     record as they stand (the solution reads only the point). With these axes the
//     element's node order runs counter-clockwise.
//   - the keyword model, which nothing reads, in pile-group axes (X = 0, Y, Z).
//
// Nodes lie in rows of constant Z from Z0 = W/2 - ZOFF downwards, alternately full rows
// (2 NY + 1 nodes, every half element along Y) and mid rows (NY + 1 nodes, element
// corners only), each row starting at Y0 = YOFF - L/2; the mesh is centred on
// (Y, Z) = (YOFF, -ZOFF). Elements run row by row from Z0 down, along Y within a row.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// The values the slab model takes from the pile-group model.
struct SlabGeometry {
  int ny = 0, nz = 0;                   // elements along Y and along Z
  double length = 0.0, width = 0.0;     // L (along Y) and W (along Z), internal units
  double thick = 0.0;                   // T
  double yoff = 0.0, zoff = 0.0;        // mesh offsets, as read
};

// The slab geometry of the run: the cap-slab values as read and the cap's length, width
// (as given in the input, not the width the analysis uses) and thickness after the unit
// conversion.
SlabGeometry slab_geometry(const RunContext& ctx);

// What the slab model of the current case takes from the input, as WRITESLAB writes it:
// the geometry, the material, the time record's first and smallest load step, the cap's
// iteration limit and tolerance (the current case's, as the load-case run copied them),
// and the pile points (Z, Y of every pile head, in pile order). The load is the run's
// resultant, which the stage hands over apart.
struct SlabModelValues {
  SlabGeometry g;
  double e = 0.0, nu = 0.0;  // SLABE, SLABNU as read
  double dt0 = 0.0, dts = 0.0;
  int itl = 0;
  double tol = 0.0;
  std::vector<std::array<double, 2>> piles;
  // Internal units of length per unit of the input's geometry (12 where the input holds
  // feet, 1 in SI): the cap's size and the pile heads are said as the input gives them.
  double length_unit = 1.0;
};
SlabModelValues slab_model_values(const RunContext& ctx);

// Nodes and elements of the mesh.
int slab_npoin(int ny, int nz);
// (Y, Z) of every node, in node-number order (element 0 is node 1), by repeated addition.
std::vector<std::array<double, 2>> slab_nodes(const SlabGeometry& g);
// The eight node numbers of the element in column i (1..NY, along Y) of element row j
// (1..NZ, from Z0 downwards): the corners counter-clockwise, then the mid-sides.
std::array<int, 8> slab_element(int ny, int i, int j);

// The concentrated loads of the resultant (FX, FY, FZ, MX, MY, MZ at the cap origin), in
// pile-group form: X, Y, Z of the point, then FX, FY, FZ, MX, MY, MZ. Record 1 is the
// resultant at the origin without its torsion; when |MX| > 1e-10 eight point loads
// follow on a circle of radius r around the origin, each tangential, together a moment
// MX about X and no net force.
std::vector<std::array<double, 9>> slab_loads(const SlabGeometry& g, std::span<const double, 6> load);
// The radius of the torsion point loads: the thickness, or less where the slab's edge is
// nearer to the cap origin (then 0.999 of the edge distance, strictly inside the slab).
double torsion_radius(const SlabGeometry& g);

// The pile record of pile p in pile-group form: X, Y, Z of the head, |cos ALPHA|,
// |cos ANG3 cos BETA|, |sin ANG3 cos BETA| (each 0 below 1e-10), then three rotation
// flags (0 for a pinned head, 1 otherwise).
std::array<double, 9> slab_pile(const RunContext& ctx, int p);

// The numeric-model (finite-element) form of a load record: Z, Y, then the six
// components in slab axes.
std::array<double, 8> fe_load(const std::array<double, 9>& rec);
// The numeric-model form of a pile record: Z, Y, then the six other values.
std::array<double, 8> fe_pile(const std::array<double, 9>& rec);

// WRITESLAB: rewrites gslab.dat (SLABNAMES), then both model files. False with the
// reason in `why` when a name is refused or a file cannot be opened or written.
bool WRITESLAB(RunContext& ctx, std::span<const double, 6> load, std::string& why);

}  // namespace trelk::slab
