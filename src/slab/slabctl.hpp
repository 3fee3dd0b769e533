// The head of the finite-element input (title, control record, time record), the fixed
// control values, the arrays of the model sized from the counts, and the failure line of
// an input that cannot be read.
//
// Input layout, every record starting on a new line, values separated by blanks or commas,
// values beyond a record's last ignored, a record free to continue over lines:
//   title (first 72 characters of line 1);
//   control record: NPOIN NELEM NMATS NNODE NGAUS NVFIX NNLOD NNSTI NDLOD NDSTI NCLOD
//                   NCSTI NELOD NESTI NCTSTI PILESW;
//   time record: DT TINI TEND DTMIN (reals) MAXITER (integer) SLABTOL (real);
// then the sections that the input reader reads (slab/slabinput.hpp).
#pragma once

#include <string_view>

#include "slab/records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::slab {

// The convergence tolerance of the time stepping: 0.0001 in single precision. The
// tolerance of the time record is read and then replaced by it.
inline constexpr double kSlabTol = 9.999999747378752e-05;

// Reads the title, the control record and the time record from the input channel, writes
// the title as the first line of SLABLIST and sets the fixed control values. NCASE is 1
// before the control record is read. On an input that is missing, too short or not
// numeric it writes a line naming the failure and returns false.
bool read_slab_head(RunContext& ctx, Slabsolution& s);

// Sets the control values that the input does not choose, whatever it holds: NCASE,
// NTYPE, NDIME, NDOFN, NSTRE, NPROP, the per-element variable counts from NNODE, the
// membrane, plate and in-plane-rotation counts, and SLABTOL.
void set_fixed_controls(Slabctl& c);

// Allocates the arrays that the input reader fills, sized from the control values (a
// count of zero or less gives an empty array). False, with a failure line, when the
// memory cannot be had.
bool allocate_slab_arrays(RunContext& ctx, Slabsolution& s);

// Writes the line that names a failure of the reading to SLABLIST and SLABLOG.
void slab_input_error(RunContext& ctx, std::string_view what);

}  // namespace trelk::slab
