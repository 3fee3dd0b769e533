// The pile cap as the analysis sees it, set once per run by the input echo.
//
// The cap record of the input (Caprec) keeps the dimensions as given; the cap width of
// the analysis is a word of its own, so that the slab model, which meshes the cap with
// its plan dimensions, still reads the width as given.
#pragma once

namespace trelk::model {

// The width of the cap face that the embedded-cap member, its section and p-y curves and
// the cap analyses use (internal length unit): in the spatial model the plan diagonal of
// the cap, in the planar model the width as given; the equivalent diameter instead when
// the cap is embedded and gives one.
struct Capanl {
  double capwid = 0.0;
};

// CAPMEMGEOM: the embedded-cap member, a short vertical member standing for the cap in
// the pile slot after the last pile.
struct Capmemgeom {
  double headx = 0.0;  // head X of the member: the lowest pile head X minus the cap thickness
  double thick = 0.0;  // cap thickness
  double width = 0.0;  // cap width of the analysis
};

}  // namespace trelk::model
