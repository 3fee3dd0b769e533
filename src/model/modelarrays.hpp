// The model arrays of one run (per-pile, per-node and per-set tables of fixed extent).
//
// Every extent is a constant of the design: nothing is sized from the input, and the
// constants below are the limits of the model that the input reader enforces. Indices
// are 1-based and written in the model's own order, pile first (NODERES(pile, slot,
// quantity)); the pile index varies slowest in memory, so each pile's data is one
// contiguous block and threads working on different piles do not share cache lines.
//
// ALLOCMODEL allocates the whole collection at the start of a run in three sets, each in
// a fixed order; the memory comes zeroed and untouched (fresh pages cost nothing until a
// stage writes them), so a run on one pile pays only for that pile's slots. FREEMODEL
// releases everything at the end of every run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/array.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::model {

// Fixed limits of the model.
inline constexpr int kMaxPiles = 2500;         // piles of a model (2499 with an embedded cap)
inline constexpr int kPileSlots = 2501;        // pile slots: the piles plus the embedded-cap member
inline constexpr int kNodeSlots = 207;         // node k (0 = head .. 200) in slot k + 4
inline constexpr int kNodeCols = 201;          // nodes 0 to 200 of the per-node load arrays
inline constexpr int kNodeQuantities = 29;     // node-result quantities
inline constexpr int kHeadValues = 13;         // pile-head values (6 displacements, 6 forces, stress)
inline constexpr int kHeadDofs = 6;            // pile-head matrices are 6 by 6
inline constexpr int kSoilLayers = 40;         // soil layers of the soil tables
inline constexpr int kGenCurvePoints = 50;        // points of a generated curve
inline constexpr int kLoadSets = 2500;         // distributed-load sets, soil-movement sets
inline constexpr int kSetPoints = 201;         // points of one set
inline constexpr int kSmvProfilePoints = 25;   // points of a pile's soil-movement profile

using I32 = std::int32_t;

struct ModelArrays {
  // ---- PILEINPUT: pile rows as read
  Array<I32, 2> PILEINP3D;     // (pile, 10) spatial integer columns
  Array<double, 2> PILEINPR3D; // (pile, 14) spatial real columns
  Array<I32, 2> PILEINP2D;     // (pile, 7) planar integer columns
  Array<double, 2> PILEINPR2D; // (pile, 9) planar real columns
  Array<I32, 1> LSGENLIST, TRGENLIST;  // lists of generated load-settlement and torque curves

  // ---- PILES: per-pile model
  Array<I32, 1> PILEPROP;
  Array<I32, 1> PILECONN, PILECONNY;
  Array<I32, 1> PILEPYSET;
  Array<I32, 1> PILELSUSER, PILETRUSER;
  Array<I32, 1> PILELSGEN, PILETRGEN;
  Array<I32, 1> PILERFLSET;
  Array<I32, 1> PILEICOL8, LSGENSET, TRGENSET;
  Array<double, 1> PILEX, PILEY, PILEZ;
  Array<double, 1> PILEHEADX, PILEHORZ;
  Array<double, 1> PILEALPHA, PILEBETA, PILETHETA, PILEANGLE, PILEANG3;
  Array<double, 1> PILESPRZ, PILESPRY;
  Array<double, 1> PILEAXFAC, PILEGROUND, PILENROW, PILESPACE;
  Array<double, 1> PILEDLDFAC;
  Array<I32, 1> PILEDLDFLG, PILESMVFLG;
  Array<double, 1> PILETRIG1, PILETRIG2, PILETRIG3, PILETRIG4, PILETRIG5, PILETRIG6;
  Array<I32, 1> HINGENUM, HINGENUM2D;
  Array<double, 1> EQKTOP1, EQKTOP2, EQKTOP3;
  Array<double, 2> EQKTOPC;    // (pile, 4)
  Array<double, 1> PILEGRDX, PILEGRDX1;

  // ---- PFACTORS: p- and y-multipliers
  Array<double, 1> PFACTP0, PFACTY0, PFACTP1, PFACTY1, PFACTP2, PFACTY2;

  // ---- PILENODES
  Array<double, 2> NODEXP, NODEDEPTH;        // (pile 1..2500, slot)
  Array<double, 2> EQKNODE;                  // (pile, slot)
  Array<double, 3> EQKALONG;                 // (pile, slot, 3)
  Array<I32, 3> NODEIFLG1, NODEIFLG2;        // (pile, slot, 2)
  Array<double, 2> HINGEDEP, HINGEDEP2D;     // (pile 1..2500, slot)

  // ---- NODERES: node results of the current case and their envelopes
  Array<double, 3> NODERES, NODERESA, NODERESB;  // (pile, slot, quantity)

  // ---- PHEADENV: pile-head values and their envelopes
  Array<double, 2> PHEADVAL1, PHEADVAL2;                       // (pile, 13)
  Array<double, 2> PHEADMAX1, PHEADMIN1, PHEADMAX2, PHEADMIN2; // (pile, 13)

  // ---- PHEADMAT: pile-head stiffness matrices and force vector
  Array<double, 3> PHEADKGRP, PHEADKCAP;  // (pile, 6, 6)
  Array<double, 3> PHEADFVEC;             // (pile, 6, 1)

  // ---- SOILLAYPILE
  Array<I32, 2> LAYNODE2, LAYNODE1;       // (pile, layer)
  Array<double, 2> LAYEQD1, LAYEQD2;      // (pile, layer)

  // ---- GENCURVES
  Array<I32, 1> LSCURVEN, TRCURVEN;
  Array<double, 2> LSCURVEX, LSCURVEY, TRCURVEX, TRCURVEY;      // (property, point)
  Array<double, 2> AXTRCURV1, AXTRCURV2, AXTRCURV3, AXTRCURV4;  // (property, point)

  // ---- LOADSETS
  Array<I32, 1> DLDSETN, SMVSETN;         // (set)
  Array<double, 3> DLDSET, SMVSET;        // (set, point, 1 depth / 2 value)
  Array<double, 2> SMVPROFX, SMVPROFV1, SMVPROFV2;  // (pile, point)

  // ---- NODELOADS: loads of the current case at the nodes
  Array<double, 2> NDDLOAD1, NDDLOAD2, NDDLOAD3;  // (pile 1..2500, node column)
  Array<double, 2> NDSMOV1, NDSMOV2, NDSMOV3;
  Array<double, 2> NDLOADA1, NDLOADA2, NDLOADB1, NDLOADB2;

  // ---- Reserved arrays of the collection that no stage uses; they carry nothing and,
  // never touched, cost no memory. Kept so that the collection has its full size.
  Array<I32, 3> NODEIFLG3;                                // (pile, slot, 2)
  Array<double, 2> GENSPARE1, GENSPARE2, GENSPARE3, GENSPARE4;  // (pile, 50)
  Array<I32, 1> GENSPAREN1, GENSPAREN2;                   // (pile)

  // Visit every array of one allocation set (1, 2 or 3) in its fixed order:
  // f(name, array, extents), the extents as a std::array<long, N> in index order.
  template <typename F>
  void visit_set(int set, F&& f);

  // Visit all three sets, 1 to 3.
  template <typename F>
  void visit_all(F&& f) {
    visit_set(1, f);
    visit_set(2, f);
    visit_set(3, f);
  }

  // Bytes of the arrays now allocated.
  std::size_t bytes_allocated();
};

// Allocate every array of the collection from alloc. True on success; on a failure
// nothing stays allocated and the result is false.
bool ALLOCMODEL(Allocator& alloc, ModelArrays& arrays);

// Release every array of the collection (third set, second, first).
void FREEMODEL(ModelArrays& arrays);

// The run's form (defined with the driver, which owns the status): allocate from the
// context's allocator; leaves the status 0, or stores the allocation-failure status and
// returns with nothing allocated. FREEMODEL never changes the status.
void ALLOCMODEL(RunContext& ctx, int& status);
void FREEMODEL(RunContext& ctx, int& status);

// ---------------------------------------------------------------------------------------
template <typename F>
void ModelArrays::visit_set(int set, F&& f) {
  using E1 = std::array<long, 1>;
  using E2 = std::array<long, 2>;
  using E3 = std::array<long, 3>;
  constexpr long P = kPileSlots;
  constexpr long P0 = kMaxPiles;
  constexpr long S = kNodeSlots;
  switch (set) {
    case 1:
      // Pile-head and node-result arrays, the equivalent stiffnesses, the node flags, the
      // load and soil-movement sets and the soil-movement profiles.
      f("PHEADVAL1", PHEADVAL1, E2{P, kHeadValues});
      f("PHEADVAL2", PHEADVAL2, E2{P, kHeadValues});
      f("PHEADMAX1", PHEADMAX1, E2{P, kHeadValues});
      f("PHEADMIN1", PHEADMIN1, E2{P, kHeadValues});
      f("PHEADMAX2", PHEADMAX2, E2{P, kHeadValues});
      f("PHEADMIN2", PHEADMIN2, E2{P, kHeadValues});
      f("NODERES", NODERES, E3{P, S, kNodeQuantities});
      f("NODERESA", NODERESA, E3{P, S, kNodeQuantities});
      f("NODERESB", NODERESB, E3{P, S, kNodeQuantities});
      f("EQKTOPC", EQKTOPC, E2{P, 4});
      f("EQKALONG", EQKALONG, E3{P, S, 3});
      f("NODEIFLG1", NODEIFLG1, E3{P, S, 2});
      f("NODEIFLG2", NODEIFLG2, E3{P, S, 2});
      f("NODEIFLG3", NODEIFLG3, E3{P, S, 2});
      f("EQKNODE", EQKNODE, E2{P, S});
      f("EQKTOP1", EQKTOP1, E1{P});
      f("EQKTOP2", EQKTOP2, E1{P});
      f("EQKTOP3", EQKTOP3, E1{P});
      f("DLDSETN", DLDSETN, E1{kLoadSets});
      f("SMVSETN", SMVSETN, E1{kLoadSets});
      f("DLDSET", DLDSET, E3{kLoadSets, kSetPoints, 2});
      f("SMVSET", SMVSET, E3{kLoadSets, kSetPoints, 2});
      f("SMVPROFX", SMVPROFX, E2{P, kSmvProfilePoints});
      f("SMVPROFV1", SMVPROFV1, E2{P, kSmvProfilePoints});
      f("SMVPROFV2", SMVPROFV2, E2{P, kSmvProfilePoints});
      break;
    case 2:
      // Multipliers, the per-pile model, the pile-head matrices, the node loads, the
      // hinge and node-position arrays and the pile rows as read.
      f("PFACTP0", PFACTP0, E1{P});
      f("PFACTY0", PFACTY0, E1{P});
      f("PFACTP1", PFACTP1, E1{P});
      f("PFACTY1", PFACTY1, E1{P});
      f("PFACTP2", PFACTP2, E1{P});
      f("PFACTY2", PFACTY2, E1{P});
      f("PILEPROP", PILEPROP, E1{P});
      f("PILECONN", PILECONN, E1{P});
      f("PILECONNY", PILECONNY, E1{P});
      f("PILEPYSET", PILEPYSET, E1{P});
      f("PILELSUSER", PILELSUSER, E1{P});
      f("PILETRUSER", PILETRUSER, E1{P});
      f("PILELSGEN", PILELSGEN, E1{P});
      f("PILETRGEN", PILETRGEN, E1{P});
      f("PILERFLSET", PILERFLSET, E1{P});
      f("PILEICOL8", PILEICOL8, E1{P});
      f("LSGENSET", LSGENSET, E1{P});
      f("TRGENSET", TRGENSET, E1{P});
      f("PILEX", PILEX, E1{P});
      f("PILEY", PILEY, E1{P});
      f("PILEZ", PILEZ, E1{P});
      f("PILEHEADX", PILEHEADX, E1{P});
      f("PILEHORZ", PILEHORZ, E1{P});
      f("PILEALPHA", PILEALPHA, E1{P});
      f("PILEBETA", PILEBETA, E1{P});
      f("PILETHETA", PILETHETA, E1{P});
      f("PILEANGLE", PILEANGLE, E1{P});
      f("PILEANG3", PILEANG3, E1{P});
      f("PILESPRZ", PILESPRZ, E1{P});
      f("PILESPRY", PILESPRY, E1{P});
      f("PILEAXFAC", PILEAXFAC, E1{P});
      f("PILEGROUND", PILEGROUND, E1{P});
      f("PILENROW", PILENROW, E1{P});
      f("PILESPACE", PILESPACE, E1{P});
      f("PILEDLDFAC", PILEDLDFAC, E1{P});
      f("PILEDLDFLG", PILEDLDFLG, E1{P});
      f("PILESMVFLG", PILESMVFLG, E1{P});
      f("PILETRIG1", PILETRIG1, E1{P});
      f("PILETRIG2", PILETRIG2, E1{P});
      f("PILETRIG3", PILETRIG3, E1{P});
      f("PILETRIG4", PILETRIG4, E1{P});
      f("PILETRIG5", PILETRIG5, E1{P});
      f("PILETRIG6", PILETRIG6, E1{P});
      f("HINGENUM", HINGENUM, E1{P});
      f("HINGENUM2D", HINGENUM2D, E1{P});
      f("PHEADKGRP", PHEADKGRP, E3{P, kHeadDofs, kHeadDofs});
      f("PHEADKCAP", PHEADKCAP, E3{P, kHeadDofs, kHeadDofs});
      f("PHEADFVEC", PHEADFVEC, E3{P, kHeadDofs, 1});
      f("NDDLOAD1", NDDLOAD1, E2{P0, kNodeCols});
      f("NDDLOAD2", NDDLOAD2, E2{P0, kNodeCols});
      f("NDDLOAD3", NDDLOAD3, E2{P0, kNodeCols});
      f("NDSMOV1", NDSMOV1, E2{P0, kNodeCols});
      f("NDSMOV2", NDSMOV2, E2{P0, kNodeCols});
      f("NDSMOV3", NDSMOV3, E2{P0, kNodeCols});
      f("NDLOADA1", NDLOADA1, E2{P0, kNodeCols});
      f("NDLOADA2", NDLOADA2, E2{P0, kNodeCols});
      f("NDLOADB1", NDLOADB1, E2{P0, kNodeCols});
      f("NDLOADB2", NDLOADB2, E2{P0, kNodeCols});
      f("HINGEDEP", HINGEDEP, E2{P0, S});
      f("HINGEDEP2D", HINGEDEP2D, E2{P0, S});
      f("NODEXP", NODEXP, E2{P0, S});
      f("NODEDEPTH", NODEDEPTH, E2{P0, S});
      f("PILEINP3D", PILEINP3D, E2{P, 10});
      f("PILEINPR3D", PILEINPR3D, E2{P, 14});
      f("PILEINP2D", PILEINP2D, E2{P, 7});
      f("PILEINPR2D", PILEINPR2D, E2{P, 9});
      f("LSGENLIST", LSGENLIST, E1{P});
      f("TRGENLIST", TRGENLIST, E1{P});
      break;
    case 3:
      // Soil layers along the piles, ground-line positions and generated curves.
      f("LAYNODE2", LAYNODE2, E2{P, kSoilLayers});
      f("LAYNODE1", LAYNODE1, E2{P, kSoilLayers});
      f("LAYEQD1", LAYEQD1, E2{P, kSoilLayers});
      f("LAYEQD2", LAYEQD2, E2{P, kSoilLayers});
      f("PILEGRDX", PILEGRDX, E1{P});
      f("PILEGRDX1", PILEGRDX1, E1{P});
      f("LSCURVEN", LSCURVEN, E1{P});
      f("TRCURVEN", TRCURVEN, E1{P});
      f("LSCURVEX", LSCURVEX, E2{P, kGenCurvePoints});
      f("LSCURVEY", LSCURVEY, E2{P, kGenCurvePoints});
      f("TRCURVEX", TRCURVEX, E2{P, kGenCurvePoints});
      f("TRCURVEY", TRCURVEY, E2{P, kGenCurvePoints});
      f("AXTRCURV1", AXTRCURV1, E2{P, kGenCurvePoints});
      f("AXTRCURV2", AXTRCURV2, E2{P, kGenCurvePoints});
      f("AXTRCURV3", AXTRCURV3, E2{P, kGenCurvePoints});
      f("AXTRCURV4", AXTRCURV4, E2{P, kGenCurvePoints});
      f("GENSPARE1", GENSPARE1, E2{P, kGenCurvePoints});
      f("GENSPARE2", GENSPARE2, E2{P, kGenCurvePoints});
      f("GENSPARE3", GENSPARE3, E2{P, kGenCurvePoints});
      f("GENSPARE4", GENSPARE4, E2{P, kGenCurvePoints});
      f("GENSPAREN1", GENSPAREN1, E1{P});
      f("GENSPAREN2", GENSPAREN2, E1{P});
      break;
    default:
      break;
  }
}

}  // namespace trelk::model
