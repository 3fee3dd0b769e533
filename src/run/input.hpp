// Reading the input data file: the state shared by the frame and the section readers.
#pragma once

#include <string>
#include <vector>

#include "io/listread.hpp"
#include "model/input_records.hpp"

namespace trelk {
struct RunContext;
}

namespace trelk::run {

// A section header as read: the section the reader took it for, its line and its text.
struct HeaderRead {
  int section = 0;
  long line = 0;
  std::string text;
};

// Where the reader stands: the free-format reader of the input file and the header line
// (80 characters) of the section being read, which error messages name.
struct InputCursor {
  io::ListReader& in;
  std::string header;
  int section = 0;  // the section being read (0: the titles)
  // Every header read so far, in file order: at the end of the file the message names the
  // first section the file lacks.
  std::vector<HeaderRead> headers;
  // The section being read has read a count (sections 1 and 2 hold none, but for the
  // cap's ignored data): where none, a section that runs short is no count too high.
  bool counted = false;
};

// Report an input error: a message naming the section header (the last "READING" line)
// and the offending line goes to the runtime file, and the status becomes the
// input-error status. The section reader then returns at once. A read of the file that
// failed (err.read_failed) is reported instead as a file error naming the file, with the
// file-error status.
void input_error(RunContext& ctx, const InputCursor& cur, const io::ReadError& err, int& status);
void input_error(RunContext& ctx, const InputCursor& cur, const std::string& what, int& status);

// An input error on value i (0-based) of the record read last: the message names the line
// that value stands on and shows it.
void value_error(RunContext& ctx, const InputCursor& cur, std::size_t i, const std::string& what, int& status);

// A real for a message, the same in every locale: six significant digits, capitals
// ("1E-05", "NAN") as the rest of the message.
std::string msgnum(double v);

// Checks of single values of the record read last, value i (0-based) naming the line it
// stands on. Each returns false after reporting an input error.
//
// A length of the geometry (a cap dimension, a position, a depth, a pile length) is at
// most kMaxLength of the input's length unit in magnitude: no pile group is that large,
// and the conversion and the geometry formed from such lengths (sums, areas, lever arms)
// stay finite numbers.
inline constexpr double kMaxLength = 1e10;
bool length_ok(RunContext& ctx, const InputCursor& cur, std::size_t i, double v, const std::string& what,
               int& status);
// An angle in degrees within [lo, hi].
bool angle_ok(RunContext& ctx, const InputCursor& cur, std::size_t i, double v, double lo, double hi,
              const std::string& what, int& status);
// A warning on value i (0-based) of the record read last, naming the line it stands on:
// written to the runtime file at once and kept for the echo, which prints it under the
// table of the section being read. The reading goes on.
void value_warning(RunContext& ctx, const InputCursor& cur, std::size_t i, const std::string& what);

// A count of the records or values that follow it, where its section gives a negative
// count no meaning (the sets of sections 5 and 6 and their points, the pile rows, the pile
// properties and their sections, the soil layers with their points and values per point,
// the p-y print requests, the user p-y curve sets, their curves and points): refused at
// its own line, before the records it would count are read. The counts that a section
// skips when 0 or less are not checked by it.
bool count_not_negative(RunContext& ctx, const InputCursor& cur, std::size_t i, int n, const std::string& what,
                        int& status);
// A code that is one of lo to hi.
bool code_ok(RunContext& ctx, const InputCursor& cur, std::size_t i, int v, int lo, int hi, const std::string& what,
             int& status);

// The readers of the records of sections 2 to 22. The frame has read and echoed the
// section's header line into cur.header before it calls them, and calls each only when
// its section is present. Each leaves status 0 or sets the input-error status.
void READSEC2(RunContext& ctx, InputCursor& cur, int& status);   // pile cap
void READSEC3(RunContext& ctx, InputCursor& cur, int& status);   // load cases
void READSEC4(RunContext& ctx, InputCursor& cur, int& status);   // load combinations
void READSEC5(RunContext& ctx, InputCursor& cur, int& status);   // distributed-load sets
void READSEC6(RunContext& ctx, InputCursor& cur, int& status);   // soil-movement sets
void READSEC7(RunContext& ctx, InputCursor& cur, int& status);   // pile rows
void READSEC8(RunContext& ctx, InputCursor& cur, int& status);   // pile properties
void READSEC9(RunContext& ctx, InputCursor& cur, int& status);   // cross sections
void READSEC10(RunContext& ctx, InputCursor& cur, int& status);  // soil layers
void READSEC11(RunContext& ctx, InputCursor& cur, int& status);  // p-y print requests
void READSEC12(RunContext& ctx, InputCursor& cur, int& status);  // user p-y curves
void READSEC13(RunContext& ctx, InputCursor& cur, int& status);  // generated load-settlement curves
void READSEC14(RunContext& ctx, InputCursor& cur, int& status);  // generated torque-rotation curves
void READSEC15(RunContext& ctx, InputCursor& cur, int& status);  // user load-displacement curves
void READSEC16(RunContext& ctx, InputCursor& cur, int& status);  // user torque-rotation curves
void READSEC17(RunContext& ctx, InputCursor& cur, int& status);  // user moment-curvature sets
void READSEC18(RunContext& ctx, InputCursor& cur, int& status);  // moment-curvature curves of the sections
void READSEC19(RunContext& ctx, InputCursor& cur, int& status);  // further curves of the nonlinear sections
void READSEC20(RunContext& ctx, InputCursor& cur, int& status);  // reduction factors along depth
void READSEC21(RunContext& ctx, InputCursor& cur, int& status);  // soil-movement profile
void READSEC22(RunContext& ctx, InputCursor& cur, int& status);  // curve-file selections

// Checks made once the whole file is read, before any conversion (references between
// sections, values that later stages cannot work with). Sets the input-error status.
void check_sections_2_9(RunContext& ctx, int& status);

// The defaults of a load case that gives no level list of its stiffness estimation or no
// load factors of its incremental/pushover run (ten of each), applied as the case is read.
void case_defaults(model::CaseSettings& s);
void check_sections_10_22(RunContext& ctx, int& status);

// Soil-model parameters that no curve can be built from (after the two checks above).
void check_soil_models(RunContext& ctx, int& status);

}  // namespace trelk::run
