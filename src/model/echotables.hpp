// The tables of a run: the soil profile, pile-type and section tables, the
// moment-curvature sets and the cap geometry of the analysis, built once by the input
// echo; and the report labels of the unit system, set by the reader right after the
// control record. Every later stage only reads them.
#pragma once

#include <memory>

#include "model/capgeom.hpp"
#include "model/labels.hpp"
#include "model/mcsets.hpp"
#include "model/tables.hpp"

namespace trelk::model {

struct Tables {
  Soillayers soillayers;  // SOILLAYERS
  Soilcurves soilcurves;  // SOILCURVES
  Piletypes piletypes;    // PILETYPES
  // PSECTTABLES (large, so it lives on the heap)
  std::unique_ptr<Psecttables> psecttables = std::make_unique<Psecttables>();
  Mcsets mcsets;          // MCSETS: read by the secant-rigidity routine of the lateral pile solutions
  Capanl capanl;          // the cap width of the analysis
  Capmemgeom capmemgeom;  // CAPMEMGEOM: the embedded-cap member's geometry
  Unitnames unitnames;    // UNITNAMES: unit texts of the reports
  Colheads colheads;      // COLHEADS: headings of the pile result tables
};

}  // namespace trelk::model
