// Input reader of the slab solution: reads, echoes and checks everything after the time
// record, locates the point loads, point springs and pile points in their elements (with
// the couplings of the pile points that several elements share), sets up the Gauss rule
// and fixes the front capacity of the frontal solver.
//
// Sections after the time record, in order (counts from the control record):
//   NELEM element records: element number, label, material number, NNODE node numbers;
//   node records up to the one whose number is NPOIN: node number, label, x, y;
//   NVFIX restraint records: node, 6 codes (0 free, positive restrained), 6 values;
//   NMATS material records: material number, Young modulus, Poisson ratio, thickness;
//   NNLOD nodal loads and NNSTI nodal springs: node, 6 values;
//   NDLOD distributed loads and NDSTI distributed springs: element, 6 values;
//   NCLOD point loads and NCSTI point springs: x, y, 6 values;
//   NELOD edge loads and NESTI edge springs: element, side, degree of freedom, 3 values;
//   NCTSTI pile points: x, y.
// A section whose count is 0 or less is absent.
//
// Everything is read from the input channel and echoed on SLABLIST. Every failure (an
// input check, a record that cannot be read, a number outside its range, a point that
// no element holds) writes its diagnosis and makes the reader return false; nothing ends
// the process.
#pragma once

#include <array>
#include <vector>

#include "model/array.hpp"
#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// Reads the rest of the input into the arrays of the solution (allocated beforehand from
// the control values), echoing it on SLABLIST. True when the input is complete and passes
// every check.
bool SLABINPUT(RunContext& ctx, Slabsolution& s);

// Control checks 1 to 12. Clears every check counter; for every failed check, in
// ascending order, writes its diagnosis to SLABLOG and SLABLIST; then lists the rest of
// the input and returns false. Only elements of 4, 8 and 9 nodes pass (check 6).
bool CHECK1(RunContext& ctx, Slabsolution& s);

// Mesh, material and restraint checks 13 to 25, counting on from CHECK1's cleared
// counters; writes the largest frontwidth and sets FRONTCAP (60, or the largest
// frontwidth + 1 when that exceeds 60). The frontwidth is the frontal solver's: the
// equations that the couplings of shared pile points (s.couplings) keep in the front
// until they are assembled count. On any non-zero count writes the diagnoses to
// SLABLIST, lists the rest of the input and returns false.
bool CHECK2(RunContext& ctx, Slabsolution& s);

// Locates npts points (pts(1, i) = x, pts(2, i) = y) in the elements, the lower-numbered
// element first. A located point gets its element number in elems(i) and its natural
// coordinates s, t in place of x, y; any other keeps element 0 and its x, y. Elements with
// a node number outside 1 .. NPOIN are passed over. A point belongs to an element when
// its natural coordinates lie within kLocateEdge of -1 .. 1 (a point on a side or corner
// that rounding puts a hair outside every element holding it is found), and is then
// taken onto the element's boundary (s and t held to -1 .. 1).
void LOCATEPT(Slabsolution& s, int npts, model::Array<double, 2>& pts, model::Array<int, 1>& elems);

// Fills s.pile_shares: for every pile point located in PILEELEM(p) (its natural
// coordinates in PILEXY), that element and every higher-numbered one that also holds the
// point, xy(p - 1) as read, by the same rule as LOCATEPT. A point on a node or a side
// that several elements share thus belongs to all of them.
void locate_shares(Slabsolution& s, const std::vector<std::array<double, 2>>& xy);

// How far outside -1 .. 1 the natural coordinates of a point may lie for the element to
// hold it.
inline constexpr double kLocateEdge = 1e-6;

// Writes the heading of the listing and then every line of the input not yet read, as 80
// characters each, to SLABLIST.
void list_rest_of_input(RunContext& ctx);

}  // namespace trelk::slab
