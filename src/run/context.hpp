// The run context: everything one call of the engine owns. Records, model arrays and
// open units live here and nowhere else; every routine takes the context by reference,
// first. A new context starts from nothing, so a second call in the same process, and
// every test that builds a small model directly, starts clean.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "io/pilesink.hpp"
#include "io/units.hpp"
#include "model/array.hpp"
#include "model/capenv.hpp"
#include "model/capgeom.hpp"
#include "model/capctl.hpp"
#include "model/capmember.hpp"
#include "model/capseam.hpp"
#include "model/filenames.hpp"
#include "model/grpcache.hpp"
#include "model/input_records.hpp"
#include "model/input_soil_records.hpp"
#include "model/labels.hpp"
#include "model/mcsets.hpp"
#include "model/modelarrays.hpp"
#include "model/nodeloads.hpp"
#include "model/pilecache.hpp"
#include "model/pilecase.hpp"
#include "model/records.hpp"
#include "model/reportwords.hpp"
#include "model/tables.hpp"
#include "model/targethist.hpp"
#include "model/threadctl.hpp"
#include "model/workteam.hpp"

namespace trelk {

struct RunContext {
  // Folder in which Names.dat is looked for and against which relative names resolve.
  std::string workdir = ".";
  // When set, the report banner uses this local date and time instead of the clock.
  std::optional<std::tm> fixed_time;
  // When set, the run's wall clock (seconds) reads this instead of the threading run
  // time's timer, so that tests get fixed timing reports.
  std::function<double()> clock;

  model::Filenames filenames;  // FILENAMES: the 28 records of Names.dat

  io::Units units;
  model::Allocator alloc;
  model::ModelArrays arrays;

  model::Anlctl anlctl;
  model::Numconst numconst;
  model::Ompctl ompctl;

  // Input sections 2 to 9, as read.
  model::Caprec caprec;            // cap dimensions
  model::Cappassin cappassin;      // CAPPASSIN: passive resistance of an embedded cap
  model::Capmode capmode;          // CAPMODE: cap-slab option and slab values
  model::Runcount runcount;        // RUNCOUNT: case and combination counts, envelopes
  model::Caseset caseset;          // CASESET: settings of the cases and combinations
  model::Loadinput loadinput;      // LOADINPUT: names, tolerances, loads, combination terms
  model::Loadsets loadsets;        // numbers of distributed-load and soil-movement sets
  model::Arrangeinput arrangeinput;  // ARRANGEINPUT: pile properties and their sections
  model::Psectinput psectinput;    // PSECTINPUT: cross sections

  // Input sections 10 to 22, as read.
  model::Soilinput soilinput;      // SOILINPUT: soil layers
  model::Pyrequests pyrequests;    // PYREQUESTS: p-y print requests
  model::Usercurves usercurves;    // USERCURVES: user p-y curves
  model::Axtqcurves axtqcurves;    // AXTQCURVES: user load-displacement and torque-rotation curves
  model::Mcurves mcurves;          // MCURVES: moment-curvature input
  model::Redfactors redfactors;    // REDFACTORS: reduction factors along depth
  model::Soilmove soilmove;        // SOILMOVE: soil-movement profile
  model::Pileglobals pileglobals;  // PILEGLOBALS: profile point count and factor
  model::Curvefile curvefile;      // CURVEFILE: curve-file switches and selections

  model::Unitnames unitnames;  // UNITNAMES: unit texts of the reports
  model::Colheads colheads;    // COLHEADS: headings of the pile result tables

  // Soil profile and pile-type tables, filled by the input echo (the section tables are
  // large, so they live on the heap).
  model::Soillayers soillayers;  // SOILLAYERS
  model::Soilcurves soilcurves;  // SOILCURVES
  model::Piletypes piletypes;    // PILETYPES
  std::unique_ptr<model::Psecttables> psecttables = std::make_unique<model::Psecttables>();  // PSECTTABLES

  // Group reduction factors of each direction and sign, kept with the model values they
  // came from, so that the cap iterations do not recompute them.
  model::GrpFactorCache grpcache;

  // Loads along the piles and the threads of the parallel pile loops.
  model::Nodeloadctl nodeloadctl;  // DLAXFLAG
  model::Threadctl threadctl;      // processor-count hook and the team size chosen last

  // Set by the input echo: the cap width of the analysis and the embedded-cap member's
  // geometry. echoprobe, when set, is called after each table step of the echo with the
  // step's number and the status word (tests make a step fail through it).
  model::Capanl capanl;
  model::Capmemgeom capmemgeom;
  std::function<void(RunContext&, int, int&)> echoprobe;

  // Envelope of the cap loads and displacements over the current series of analyses.
  model::Capenv capenv;  // CAPENV

  // Read by the lateral pile solutions: the moment-curvature sets and the case's pile
  // settings.
  model::Mcsets mcsets;      // MCSETS
  model::Pilecase pilecase;  // PILETOL, PITERMAX, EIPREVIT, BENDRF, SHEARRF, analysis kind, LEVELPTS

  // Print option and node interval of the spatial result report, and its failure status.
  model::Reportwords reportwords;

  // Target-deflection control of a stiffness estimation at points.
  model::Targethist targethist;  // TARGETHIST

  // Warnings and statuses of a parallel pile loop, kept per pile and flushed in pile order
  // (io/pilesink.hpp); writes go straight to the files when no loop runs.
  io::PileSink sink;
  // The worker threads of the parallel loops and their work spaces, started when a loop
  // first needs them and ended with the run (model/workteam.hpp; the loops open their
  // regions through analysis/pileloop.hpp).
  model::WorkTeam team;

  // The embedded-cap member's discretisation, kept for the run, and its once-per-run notes.
  model::Capmemstate capmemstate;

  // Cap-iteration settings and point control of the current case, written by the load-case
  // run and read by the cap analyses.
  model::Capctl capctl;
  model::Stepctl stepctl;  // STEPCTL

  // When set, the load-case run calls this in place of the cap analysis (tests script an
  // analysis run through it); empty in a real run.
  model::CapSeam capseam;
  // When set, the spatial cap analysis calls this in place of the cap-slab stage, with
  // the run's resultant at the cap origin and the status word (tests stand in for the
  // slab solution through it).
  std::function<void(RunContext&, std::span<const double, 6>, int&)> slabprobe;

  // What the pile solutions built from values that stay the same while the cap iterates,
  // kept per pile (the p-y curve constants, the section values along the piles).
  model::PileCache pilecache;
};

}  // namespace trelk
