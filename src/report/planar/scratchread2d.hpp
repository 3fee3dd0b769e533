// Reading the planar per-pile rows of PILESCRATCH back, for the summary tables and the
// extreme tables of the incremental report.
//
// Every table opens the file by its name, reads it from its first record, takes the rows
// it needs from each pile's block of eight (R1 to R4, D1 to D4) and skips the others
// whole, then closes it. Fields are read by position (io/fieldread.hpp): a field left
// blank, also past the end of a shorter record, reads as 0.
//   R rows   (5X,I6,6X,6(E12.4,2X))        pile in columns 6-11, value k in 18+14(k-1)..29+14(k-1)
//   D1, D3   (I9,2X,29(2X,G12.5))          pile in columns 1-9, value q in 14+14(q-1)..25+14(q-1)
//   D2, D4   (1X,4X,A5,1X,29(3X,F11.4))    label in columns 6-10, depth q in 15+14(q-1)..25+14(q-1)
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/context.hpp"
#include "report/shared/envupdate.hpp"

namespace trelk::report {

// Pile number and values 1..count of an R row.
bool read_head_row2d(std::string_view line, int count, int& pile, EnvVals& value);
// Pile number and the 29 values of a D1 or D3 row.
bool read_node_row2d(std::string_view line, int& pile, EnvVals& value);
// The five-character label and the 29 depths of a D2 or D4 row.
bool read_depth_row2d(std::string_view line, std::string& label, EnvVals& depth);

// The running extremes of one table: the current row, the smallest and largest value of
// every column with the pile index (and, along the piles, the depth) of each.
struct Extremes2D {
  EnvVals value, depth, vmin, vmax, depmin, depmax;
  EnvLocs locmin, locmax;
  std::string label;  // depth label of the last D2/D4 row read
  // Every value and depth 0, every location pile 1, the label "x(" DEPTHUNIT2 ")".
  void clear(const RunContext& ctx);
};

// Reads the blocks of piles 1 to n of PILESCRATCH. For every row r (1 to 8) of pile i
// whose bit (1 << r) is set in `need`, use(i, r, line) is called; the other rows are read
// and dropped. A file that cannot be opened, a block cut short by the end of the file or
// a row that `use` refuses (returns false) ends the reading: the file is closed, the
// file-error message goes to RUNTIMEFILE, ctx.state.reportwords.status takes the file-error
// status and that status is returned. Otherwise 0, the file closed.
int SCRATCHSCAN2D(RunContext& ctx, int n, unsigned need,
                  const std::function<bool(int i, int r, std::string_view line)>& use);

}  // namespace trelk::report
