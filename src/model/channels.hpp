// The file set of a run in one table: for every file its name in the code, the channel
// number it is written or read on, and the record of Names.dat that names it.
//
// The channel numbers (fch::NAME) and the Names.dat record numbers (frec::NAME) are both
// generated from this one table, so the two can never drift apart. Names.dat itself is
// read on channel NAMESFILE and has no record of its own; the version text is record 1
// and has no channel.
#pragma once

#include <string_view>

namespace trelk::model {

// X(name, channel, Names.dat record): one row per file of the set, in record order.
#define TRELK_FILE_SET(X)      \
  X(INPUTDATA, 15, 5)          \
  X(ECHOFILE, 32, 6)           \
  X(RESULTSFILE, 16, 7)        \
  X(SUMMARYFILE, 18, 8)        \
  X(PLOTFILE, 17, 9)           \
  X(RUNTIMEFILE, 10, 10)       \
  X(STATUSFILE, 19, 11)        \
  X(RESULTTABLES, 14, 12)      \
  X(PROGRESSFILE, 21, 13)      \
  X(LOADXFERFILE, 20, 14)      \
  X(STIFFPOINTS, 11, 15)       \
  X(PUSHPOINTS, 12, 16)        \
  X(PILESCRATCH, 13, 17)       \
  X(STOPFILE, 22, 18)          \
  X(EQSTIFFFILE, 23, 19)       \
  X(EQMATRIXFILE, 24, 20)      \
  X(WARNSCRATCH, 25, 21)       \
  X(ITERTRACE, 26, 22)         \
  X(TZDEPTHFILE, 27, 23)       \
  X(CURVEDATA, 28, 24)         \
  X(STIFFDUMP, 29, 25)         \
  X(SUMMARYSCR, 30, 26)        \
  X(MOMCURVFILE, 33, 27)       \
  X(TZLISTFILE, 34, 28)

struct FileChannel {
  std::string_view name;
  int channel;
  int record;  // record of Names.dat that names the file
};

#define TRELK_FILE_ROW(name, ch, rec) FileChannel{#name, ch, rec},
inline constexpr FileChannel kFileSet[] = {TRELK_FILE_SET(TRELK_FILE_ROW)};
#undef TRELK_FILE_ROW

// Channel numbers of the files of the set.
namespace fch {
#define TRELK_FILE_CH(name, ch, rec) inline constexpr int name = ch;
TRELK_FILE_SET(TRELK_FILE_CH)
#undef TRELK_FILE_CH
inline constexpr int NAMESFILE = 31;  // Names.dat itself
}  // namespace fch

// Record numbers of Names.dat.
namespace frec {
#define TRELK_FILE_REC(name, ch, rec) inline constexpr int name = rec;
TRELK_FILE_SET(TRELK_FILE_REC)
#undef TRELK_FILE_REC
inline constexpr int VERSION = 1;    // version text
}  // namespace frec

}  // namespace trelk::model
