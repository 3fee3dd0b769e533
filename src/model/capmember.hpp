// The run's state of the embedded-cap member: the discretisation of the member, kept
// once it has been made (it depends only on values fixed for the run), and the words of
// the notes written once per run.
#pragma once

#include "model/array.hpp"
#include "model/tables.hpp"

namespace trelk::model {

struct Capmemstate {
  // The values the kept discretisation was made from; a call with other values makes it
  // again.
  bool kept = false;
  int status = 0;          // status of the kept discretisation: 0, or the below-the-layers code
  int nincr = 0;           // increment count N
  int user_py = 0;         // lateral-curve option (1: user p-y curves)
  int nlayer = 0;          // layer count
  double length = 0.0;     // member length L
  double headx = 0.0;      // head level X0
  FixedArray<double, 1, kMaxSoilLayers> xtop;  // layer tops
  FixedArray<double, 1, kMaxSoilLayers> xbot;  // layer bottoms

  // 1 once the note that the member has no passive resistance with user p-y curves is
  // written.
  int user_py_note = 0;

  // 1 while the curves of the embedded-cap member are built.
  int member = 0;
};

}  // namespace trelk::model
