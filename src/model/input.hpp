// The records of the input sections of a run, as the reader leaves them after the unit
// conversion (see core/context.hpp for who may write them).
#pragma once

#include <string>
#include <vector>

#include "model/input_records.hpp"
#include "model/input_soil_records.hpp"

namespace trelk::model {

// A line of the input data file on which values stand after the last value of a record
// (ignored by the reader): the section being read, the line number and the values left.
struct SurplusLine {
  int section = 0;
  long line = 0;
  std::string values;
};

// A value the reader takes in a meaning the input did not spell out, and warns of (a
// soil-model code outside those of the models, built as soft clay): the section being read
// and the warning as the runtime log and the echo print it.
struct ReadWarning {
  int section = 0;
  std::string text;
};

struct Input {
  // Sections 2 to 9.
  Caprec caprec;            // cap dimensions
  Cappassin cappassin;      // CAPPASSIN: passive resistance of an embedded cap
  Capmode capmode;          // CAPMODE: cap-slab option and slab values
  Runcount runcount;        // RUNCOUNT: case and combination counts, envelope requests
  Caseset caseset;          // CASESET: settings of the cases and combinations
  Loadinput loadinput;      // LOADINPUT: names, tolerances, loads, combination terms
  Loadsets loadsets;        // numbers of distributed-load and soil-movement sets
  Arrangeinput arrangeinput;  // ARRANGEINPUT: pile properties and their sections
  Psectinput psectinput;    // PSECTINPUT: cross sections

  // Sections 10 to 22.
  Soilinput soilinput;      // SOILINPUT: soil layers
  Pyrequests pyrequests;    // PYREQUESTS: p-y print requests
  Usercurves usercurves;    // USERCURVES: user p-y curves
  Axtqcurves axtqcurves;    // AXTQCURVES: user load-displacement and torque-rotation curves
  Mcurves mcurves;          // MCURVES: moment-curvature input
  Redfactors redfactors;    // REDFACTORS: reduction factors along depth
  Soilmove soilmove;        // SOILMOVE: soil-movement profile
  Pileglobals pileglobals;  // PILEGLOBALS: profile point count
  Curvefile curvefile;      // CURVEFILE: curve-file switches and selections

  // The lines with values after the end of their record, in file order; the reader warns
  // of each in the runtime file and the echo under the table of its section.
  std::vector<SurplusLine> surplus;
  // The values taken in another meaning than they stand, in file order; warned of in the
  // runtime file at once and in the echo under the table of their section.
  std::vector<ReadWarning> warnings;
};

}  // namespace trelk::model
