// The working state of the analyses of a run: what the load-case run sets up for each
// case, what the cap analyses and their endings keep between steps and runs, and the
// words through which the pile solutions and the reports are told the current case.
// None of it is input: the input records stay as read (model/input.hpp).
#pragma once

#include "model/capctl.hpp"
#include "model/capenv.hpp"
#include "model/capmember.hpp"
#include "model/grpcache.hpp"
#include "model/input_soil_records.hpp"
#include "model/nodeloads.hpp"
#include "model/pilecache.hpp"
#include "model/pilecall.hpp"
#include "model/pilecase.hpp"
#include "model/reportwords.hpp"
#include "model/targethist.hpp"

namespace trelk::model {

// The case or combination being run and the envelope counter of the current series.
struct Casecount {
  int caseno = 0;    // current case or combination number (one word serves both loops)
  int combno = 0;    // current combination, 0 during the load cases
  int envcount = 0;  // ENVCOUNT: 1 for the first analysis run of a series (envelopes are copied), then counted up
};

// The soil-movement profile at the current case's level (the input movements times the
// case's scale factor, rewritten before every cap analysis) and at the current load level
// (the case-level movements times the level's factor, rewritten by the cap analyses).
struct Smovelevel {
  FixedArray<double, 1, kInSoilMoveSlots> casey, casez;  // case level
  FixedArray<double, 1, kInSoilMoveSlots> worky, workz;  // in use
  double smvfac = 1.0;  // factor of the current load level
};

// The p-y report: the request being printed, the point count its p-y builders use, and
// the outcome code of every request.
struct Pyreport {
  int pyprint = 0;   // p-y print word: the request while the report runs, 1 for the curve file, else 0
  int curveout = 0;  // 1 while the p-y report and the curve-file writer run
  int current = 0;  // index of the request being printed (read by the p-y builders)
  int npts = 0;     // point count the p-y builders use (0: their own 17-point ladder)
  FixedArray<int, 1, kInPyRequests> outcome;
};

// The curve-file writer: whether it runs, and the half-segment curve a p-y builder leaves
// for it.
struct Curvepoint {
  int flag = 0;  // 1 while the curve-file writers run, 0 while the p-y report runs
  FixedArray<double, 1, kInCurveFilePoints> ptdefl;
  FixedArray<double, 1, kInCurveFilePoints> ptres;
  int ptkind = 0;        // curve-kind value
  int ptinsoil = 0;      // in-soil flag of the node
  double ptdepth = 0.0;  // depth below the ground line
};

struct AnalysisState {
  // The case or combination being run and the envelope counter.
  Casecount casecount;
  // Cap-iteration settings and point control of the current case, written by the
  // load-case run and read by the cap analyses.
  Capctl capctl;
  Stepctl stepctl;  // STEPCTL
  // Envelope of the cap loads and displacements over the current series of analyses.
  Capenv capenv;  // CAPENV
  // Target-deflection control of a stiffness estimation at points.
  Targethist targethist;  // TARGETHIST
  // Loads along the piles: the distributed-load flag, and the soil-movement profile at
  // the case's level and at the current load level.
  Nodeloadctl nodeloadctl;
  Smovelevel smovelevel;
  // The embedded-cap member's discretisation, kept for the run, and its once-per-run notes.
  Capmemstate capmemstate;
  // Group reduction factors of each direction and sign, kept with the model values they
  // came from, so that the cap iterations do not recompute them.
  GrpFactorCache grpcache;
  // What the pile solutions built from values that stay the same while the cap iterates,
  // kept per pile (the p-y curve constants, the section values along the piles).
  PileCache pilecache;
  // The settings of the current pile-solution call and the outcome of the last group
  // evaluation (model/pilecall.hpp).
  PileCall pilecall;
  Pilestatus pilestatus;
  // The case's settings that the lateral pile solutions read.
  Pilecase pilecase;  // PILETOL, PITERMAX, EIPREVIT, BENDRF, SHEARRF, analysis kind, LEVELPTS
  // Print option and node interval of the spatial result report, and its failure status.
  Reportwords reportwords;
  // The p-y report and the curve-file writer.
  Pyreport pyreport;
  Curvepoint curvepoint;
  // The passes of the load steps that the cap analyses of the run have made: one per
  // analysis, and one more when its load steps start again from the start.
  long steppasses = 0;
};

}  // namespace trelk::model
