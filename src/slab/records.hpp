// Records of one finite-element solution of the cap slab.
//
// The slab solution is a small finite-element program of its own: its control values,
// the work arrays of the element library, the arrays of the model read from its input and
// the state of the input checks all belong to one Slabsolution, created for a solution and
// dropped after it. Nothing of it outlives the solution and nothing of it is shared.
//
// Nodal vectors of the solution hold degree d of node n at position 6(n - 1) + d, the
// degrees in the order UX, UY, UZ, ROTX, ROTY, ROTZ.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/array.hpp"

namespace trelk::slab {

// Channels of the slab solution. They lie below the run's file set (10 and up), so the
// solution never touches a file of the run.
namespace sch {
inline constexpr int FORT2 = 2;     // eliminated equations of the frontal solver
inline constexpr int FORT3 = 3;     // stress-recovery records
inline constexpr int GSLAB = 4;     // gslab.dat, closed before fort4 takes the channel
inline constexpr int FORT4 = 4;     // scratch of the frontal solver
inline constexpr int INPUT = 5;     // the finite-element input
inline constexpr int SLABLIST = 6;  // listing: echo, diagnoses, results
inline constexpr int SLABSTEPS = 7; // step data
inline constexpr int SLABLOG = 8;   // log: step and iteration lines, diagnoses
inline constexpr int SLABITER = 9;  // iteration trace (fort.9)
}  // namespace sch

// SLABCTL: the control values. The first sixteen come from the control record, the time
// values from the time record; the rest are fixed by the reader of these records whatever
// the input holds, and FRONTCAP by the mesh checks.
struct Slabctl {
  // Control record.
  int NPOIN = 0, NELEM = 0, NMATS = 0, NNODE = 0, NGAUS = 0, NVFIX = 0;
  int NNLOD = 0, NNSTI = 0, NDLOD = 0, NDSTI = 0, NCLOD = 0, NCSTI = 0, NELOD = 0, NESTI = 0;
  int NCTSTI = 0;
  int PILESW = 0;  // the pile points act only when positive
  // Time record.
  double DT = 0.0, TINI = 0.0, TEND = 0.0, DTMIN = 0.0;
  int MAXITER = 0;
  double SLABTOL = 0.0;
  double TCUR = 0.0;  // current time of the time stepping (set by the driver)
  // Fixed values.
  int NCASE = 1, NTYPE = 0, NDIME = 2, NDOFN = 6, NSTRE = 8, NPROP = 3;
  int NEVAB = 0;
  int NSTRMEM = 3, NSTRPLT = 5;
  int NEVMEM = 0, NEVPLT = 0;
  int NDOFMEM = 2, NDOFPLT = 3, NDOFDRL = 1;
  // Front slots of the frontal solver, set by the mesh checks.
  int FRONTCAP = 60;
};

// SLABSHAPE: the Gauss rule and the shape functions, Jacobian and coordinates of the
// current point of the current element.
struct Slabshape {
  model::FixedArray<double, 1, 3> GAUSSPOS;   // Gauss point positions on [-1, 1]
  model::FixedArray<double, 1, 3> GAUSSWT;    // their weights
  model::FixedArray2<double, 3, 9> ELEMXY;    // x (row 1), y (row 2) of the element's nodes
  model::FixedArray<double, 1, 9> SHAPEVAL;   // shape functions at the current point
  model::FixedArray2<double, 2, 9> SHAPEDER;  // natural derivatives: d/ds (row 1), d/dt (row 2)
  model::FixedArray2<double, 2, 9> CARTDER;   // cartesian derivatives: d/dx (row 1), d/dy (row 2)
  model::FixedArray2<double, 2, 9> GAUSSXY;   // x, y of the element's Gauss points, by counter
};

// SLABWORK: the material and strain-displacement matrices of the current point.
struct Slabwork {
  model::FixedArray2<double, 3, 3> DMEMB;     // plane-stress elasticity
  model::FixedArray2<double, 5, 5> DPLATE;    // bending (rows 1-3) and transverse shear (4-5)
  model::FixedArray2<double, 3, 18> BMEMB;    // membrane strain-displacement
  model::FixedArray2<double, 5, 27> BPLATE;   // plate strain-displacement
  model::FixedArray2<double, 3, 18> DBMEMB;   // DMEMB x BMEMB
  model::FixedArray2<double, 5, 27> DBPLATE;  // DPLATE x BPLATE
};

// The arrays of the model, sized from the control values and filled by the input reader.
// Loads and springs are stored in record order, materials by material number, elements
// and nodes by the number that leads their record. The point arrays (CLODXY, CSTIXY,
// PILEXY) hold x, y as read and the natural coordinates s, t once a point is located.
struct Slabarrays {
  model::Array<double, 2> NODEXY;     // (2, NPOIN)
  model::Array<double, 2> MATPROPS;   // (NPROP, NMATS): Young modulus, Poisson ratio, thickness
  model::Array<double, 2> FIXVALUE;   // (6, NVFIX)
  model::Array<double, 2> NLODVAL;    // (6, NNLOD)
  model::Array<double, 2> NSTIVAL;    // (6, NNSTI)
  model::Array<double, 2> ELODVAL;    // (3, NELOD)
  model::Array<double, 2> ESTIVAL;    // (3, NESTI)
  model::Array<double, 2> DLODVAL;    // (6, NDLOD)
  model::Array<double, 2> DSTIVAL;    // (6, NDSTI)
  model::Array<double, 2> CLODVAL;    // (6, NCLOD)
  model::Array<double, 2> CSTIVAL;    // (6, NCSTI)
  model::Array<double, 2> CLODXY;     // (2, NCLOD)
  model::Array<double, 2> CSTIXY;     // (2, NCSTI)
  model::Array<double, 2> PILEXY;     // (2, NCTSTI)
  model::Array<int, 1> FIXNODE;       // (NVFIX)
  model::Array<int, 2> FIXCODE;       // (6, NVFIX): 0 free, positive restrained
  model::Array<int, 1> NLODNODE;      // (NNLOD)
  model::Array<int, 1> NSTINODE;      // (NNSTI)
  model::Array<int, 2> ELODROW;       // (3, NELOD): element, side, degree of freedom
  model::Array<int, 2> ESTIROW;       // (3, NESTI)
  model::Array<int, 1> DLODELEM;      // (NDLOD)
  model::Array<int, 1> DSTIELEM;      // (NDSTI)
  model::Array<int, 1> CLODELEM;      // (NCLOD): element holding the point, 0 for none
  model::Array<int, 1> CSTIELEM;      // (NCSTI)
  model::Array<int, 1> PILEELEM;      // (NCTSTI)
  model::Array<int, 2> ELEMNODES;     // (NNODE, NELEM)
  model::Array<int, 1> ELEMMAT;       // (NELEM)
  model::Array<int, 1> NODELABEL;     // (NPOIN); 0 for a node that no record gives
  model::Array<int, 1> ELEMLABEL;     // (NELEM)
};

// One element that holds a pile point, with the point's natural coordinates in it.
struct PointShare {
  int elem = 0;
  double s = 0.0, t = 0.0;
};

// The part of a shared pile point's tangent that joins the variables of different
// elements. The point's twist is the mean of the elements' in-plane rotations at it, so the
// derivative of the pile's force is Wbar' K Wbar with Wbar the mean of the elements' weights
// W_e, while each element holds (1/m) W_e' K W_e of it with its own weights. The difference
// lies in the twist alone (the other components take the same weights in every element):
// K66 (1/m) sum_e (W_e - Wbar)'(W_e - Wbar), a term over the in-plane displacements of
// the nodes around the point. The frontal solver assembles it after the last of the
// elements, as one more element whose variables are the equations eq.
struct PointCoupling {
  int pile = 0;           // the pile point
  int after = 0;          // the last element that holds it
  std::vector<int> eq;    // global equations 6(n - 1) + d (d = 1, 2), in order of appearance
  std::vector<double> g;  // (1/m) sum_e d_e d_e' with d_e = W_e - Wbar on eq (eq.size() squared, by rows)
  double k66 = 0.0;       // the pile's twist stiffness (slab axes) of the iteration, set by ELEMSTIFF
};

// Numbers of the input checks: 1 to 12 are the control checks (flags), 13 to 24 the mesh
// and restraint checks (counts); 25 counts the materials whose values cannot carry load.
inline constexpr int kDiagCount = 25;

// One finite-element solution of the cap slab.
struct Slabsolution {
  Slabctl ctl;
  Slabshape shape;
  Slabwork work;
  Slabarrays a;
  // DIAGCOUNT: the state of the input checks of the last reading.
  model::FixedArray<long long, 1, kDiagCount> DIAGCOUNT;
  std::string title;  // first 72 characters of the input's first line
  // Every element that holds pile point p (index p - 1), PILEELEM(p) first and the others
  // in element order: a point on a node or side that several elements share belongs to
  // all of them. Empty for a point in no element; a solution whose input reader did not
  // fill it has each located point in PILEELEM(p) alone.
  std::vector<std::vector<PointShare>> pile_shares;
  // The couplings of the pile points that several elements share, in the order of the
  // element after which each is assembled (then by pile); filled by the input reader
  // when the pile points act (PILESW > 0).
  std::vector<PointCoupling> couplings;
  // The pile points as the input gives them (x, y), index p - 1; filled by the input reader
  // once it has read them all, before it locates them.
  std::vector<std::array<double, 2>> pile_read;
  // The input reader read every section before the pile points (the mesh, the materials
  // and the time record are there to compare, whatever became of the pile points).
  bool piles_reached = false;
};

}  // namespace trelk::slab
