// Element library of the slab solution: the Gauss-Legendre rule, the shape functions of
// the 4-, 8- and 9-node quadrilaterals with their natural derivatives, the Jacobian with
// the cartesian derivatives and the Gauss-point coordinates, the membrane and plate
// elasticity matrices of a material, the two strain-displacement matrices and their
// products with the elasticity matrices.
//
// Every routine works in place on the fixed arrays of Slabshape and Slabwork of one
// solution, which always describe the current point of the current element; nothing is
// allocated. Calling order at a point: SHAPEFN, JACOB2, then BMEMBR before DBMEMBR and
// BBEND before DBBEND; DMEMBR and DBEND once per element before its point loop.
//
// Natural square, the same node numbering for all three types: corners 1 (-1,-1),
// 2 (1,-1), 3 (1,1), 4 (-1,1); mid-sides 5 (0,-1), 6 (1,0), 7 (0,1), 8 (-1,0); centre
// 9 (0,0). Side 1 (nodes 1, 5, 2) is the line t = -1 run with increasing s.
#pragma once

#include "model/array.hpp"
#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// Natural coordinates of node k (1 to 9) of the natural square.
double node_s(int k);
double node_t(int k);

// Fills GAUSSPOS and GAUSSWT (1 .. NGAUS) with the single-precision positions and
// weights widened to double, in increasing order of position.
void GAUSSPTS(Slabsolution& s);

// Shape functions and their exact natural derivatives at (sv, t) for an element of
// nnode nodes (4, 8 or 9); any other count leaves SHAPEVAL and SHAPEDER as they were.
void SHAPEFN(Slabshape& sh, double sv, double t, int nnode);

// Gauss-point coordinates (column kgasp of GAUSSXY), Jacobian determinant and cartesian
// derivatives at the current point of element ielem, from ELEMXY, SHAPEVAL and SHAPEDER
// over the NNODE nodes. A determinant not above zero (NaN included) writes the halt
// lines naming the element to SLABLIST and returns false with nothing else computed.
bool JACOB2(RunContext& ctx, Slabsolution& s, int ielem, double& jacdet, int kgasp);

// Cartesian derivatives dN/dx (dx) and dN/dy (dy) of the nnode shape functions at the
// current point (SHAPEDER of the last SHAPEFN) of the element whose nodes ELEMXY holds,
// leaving the Gauss-point arrays alone. False when the Jacobian there is not above zero.
bool point_derivatives(const Slabshape& sh, int nnode, double* dx, double* dy);

// The membrane's in-plane turn about the slab normal at the current point of an element,
// omega = (dv/dx - du/dy) / 2, as weights of the element's membrane displacements: omega =
// sum over nodes k of wu[k] u_k + wv[k] v_k (k from 0). False as point_derivatives.
bool membrane_turn(const Slabshape& sh, int nnode, double* wu, double* wv);

// Plane-stress elasticity of material lprop of the material table (thickness left out).
void DMEMBR(Slabsolution& s, int lprop, const model::Array<double, 2>& props);
// Plate elasticity of material lprop: bending block and transverse-shear block.
void DBEND(Slabsolution& s, int lprop, const model::Array<double, 2>& props);

// Strain-displacement matrices of the current point, from CARTDER and SHAPEVAL.
void BMEMBR(Slabsolution& s);
void BBEND(Slabsolution& s);

// DMEMB x BMEMB and DPLATE x BPLATE over the used rows and columns.
void DBMEMBR(Slabsolution& s);
void DBBEND(Slabsolution& s);

}  // namespace trelk::slab
