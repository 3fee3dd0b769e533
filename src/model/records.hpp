// The shared records of one run (the small fixed-size ones; the large per-pile tables
// are the model arrays of ModelArrays). A RunContext holds one of each, value-initialised,
// so every call starts from nothing. Fields are added by the stages that own them.
#pragma once

#include <string>

#include "model/array.hpp"

namespace trelk::model {

// Analysis control: control-record values, titles, cap dimensions, per-case analysis
// words, p-y curve words, solver status and failure counters.
struct Anlctl {
  FixedArray<int, 1, 24> ctl;  // the 24 control values as read (CONTROLREC)
  std::string endword = "END ";  // the word just before title 1
  std::string title1, title2;    // 80 characters each
  int model = 0;                 // 2 planar, 3 spatial (control value 2)
  int pyprint = 0;               // p-y print word (0 in the analysis, the request in the report, 1 for the curve file)
  int curveout = 0;              // curve-output flag: 1 while the p-y report and the curve-file writer run
  int storemode = 0;             // result-storing mode of the solvers
  int solvstat = 0;              // solver status of the current pile solution
  int loadkind = 1;              // loading kind of the current case: 1 static, 0 cyclic
  double ncycles = 0.0;          // number of load cycles of the current case
  double capdefl = 0.0;          // cap-deflection word used at cap level
  int PYUSETS = 0;               // number of user p-y curve sets, copied for the echo
  int RFLSETS = 0;               // number of sets of reduction factors along depth, copied for the echo

  // Words of the cap iteration that the single-pile responses read or that their pile
  // events are combined into.
  FixedArray<int, 1, 3> failcount;  // FAILCOUNT: piles failing in bearing, pull-out, torsion
  int inforce = 0;                  // INFORCE: 1 while the iteration's own group-force evaluation runs
  int firsteval = 0;                // FIRSTEVAL: 1 until the first group-force evaluation of an analysis returned
  int axvarflag = 0;                // AXVARFLAG: 1 when the case includes the axial load along the piles
};

// Numeric constants and model scalars.
struct Numconst {
  double pi = 0.0;        // the PI word (see the input reader, the echo and the curve writers)
  double tol14 = 1e-14;
  double tol6 = 1e-6;
  double tol5 = 1e-5;
  double grpfac1 = 1.0, grpfac2 = 1.0;  // the two group-factor values
  int grpopt = 0;      // group-factor option (control value 8)
  int unitsys = 0;     // 1 US customary, 2 SI, 3 consistent
  int npiles = 0;      // pile count
  int nrow3d = 0, nrow2d = 0;
  int nlayers = 0;
  int nlsgen = 0, ntrgen = 0;
  int transmode = 0;   // transformation-mode word (set to 1 by OPENFILES)
};

// Run timing and thread control.
struct Ompctl {
  double ELAPSED = 0.0, CASETIME = 0.0, CASEMARK = 0.0;
  double PARTIME = 0.0, SERTIME = 0.0, PRTTIME = 0.0;
  int THRLIMIT = 0, NPROCS = 1, NTHREADS = 1, NTHREADSMAX = 1, ANLKIND = 0;
};

}  // namespace trelk::model
