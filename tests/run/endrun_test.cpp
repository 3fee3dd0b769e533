// End of run: end messages by status, the stop notice, the summary copy, the closing.
#include "core/context.hpp"
#include "core/status.hpp"
#include "run/endrun.hpp"
#include "run/files.hpp"
#include "run_fixture.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace {

const std::string kHeading =
    "                 *****     SUMMARY FOR LOAD CASES AND COMBINATIONS      *****\n";

class EndRun : public RunFolder {
 protected:
  // A context whose file set is open, as after OPENFILES, with fixed timing words and a
  // clock that stands still (the end of run adds the time its closing took).
  std::unique_ptr<RunContext> opened() {
    put_names();
    put("in.dat", "INPUT\n");
    auto ctx = std::make_unique<RunContext>();
    ctx->run.workdir = dir_.string();
    ctx->seams.clock = [] { return 1000.0; };
    int status = 0;
    run::OPENFILES(*ctx, status);
    EXPECT_EQ(status, 0);
    ctx->run.ompctl.ELAPSED = 12.3;
    ctx->run.ompctl.NTHREADSMAX = 6;
    ctx->run.ompctl.NPROCS = 8;
    return ctx;
  }
};

TEST_F(EndRun, MessageOfEveryKindOfStatus) {
  const std::string e = "     * ERROR IN ANALYSIS *\n";
  const std::string beyond = e + "     CURRENT DEPTH IS BEYOND THE EXTENT\n";
  const struct {
    int status;
    std::string lines;
  } cases[] = {
      {0, "     ANALYSIS COMPLETED\n"},
      {4, "      *** ANALYSIS STOPPED BY USER ***\n"},
      {1, e + "     1, UNKNOWN CODE\n"},
      {2, e + "     2, UNKNOWN CODE\n"},
      {3, e + "     PILE LENGTH EXTENDS BELOW THE BOTTOM\n     OF THE DEEPEST LAYER, NODE\n"},
      {13, e + "     PILE LENGTH EXTENDS BELOW THE BOTTOM\n     OF THE DEEPEST LAYER, NODE2D\n"},
      {12, e + "     12, UNKNOWN CODE\n"},
      {14, e + "     DETERMINANT OF STIFFNESS MATRIX IS ZERO\n"},
      {21, e + "     WEAK ROCK, THE COHESIVE STRENGTH IS ZERO\n"},
      {22, beyond + "     OF INPUT CURVE FOR UNIT WEIGHT\n"},
      {23, beyond + "     OF INPUT CURVE FOR COHESION\n"},
      {24, beyond + "     OF INPUT CURVE FOR FRICTION ANGLE\n"},
      {25, beyond + "     OF INPUT CURVE FOR SIDE FRICTION\n"},
      {26, beyond + "     OF INPUT CURVE FOR SIDE RESISTANCE\n"},
      {27, beyond + "     OF INPUT CURVE FOR FRICTION ANGLE\n"},
      {28, e + "     SILT, THE FRICTION ANGLE IS ZERO\n"},
      {29, e + "     SILT, SLOPE ANGLE GREATER THAN FRICTION ANGLE\n"},
      {30, e + "     SAND, THE FRICTION ANGLE IS ZERO\n"},
      {31, e + "     SAND, SLOPE ANGLE GREATER THAN FRICTION ANGLE\n"},
      {32, e + "      LS CURVE, E50 VALUE IS ZERO\n"},
      {33, e + "       LS CURVE, COHESION VALUE IS ZERO\n"},
      {34, e + "      TORQUE CURVE, E50 VALUE IS ZERO\n"},
      {35, e + "      TORQUE CURVE, COHESION VALUE IS ZERO\n"},
      {36, e + "      CONVERGENCE ERROR, \n      WHILE COMPUTING AXIAL FORCES ALONG PILE\n"},
      {5, e + "     5, UNKNOWN CODE\n"},
      {7, e + "     7, UNKNOWN CODE\n"},
      {11, e + "     11, UNKNOWN CODE\n"},
      {15, e + "     15, UNKNOWN CODE\n"},
      {20, e + "     20, UNKNOWN CODE\n"},
      {37, e + "     37, UNKNOWN CODE\n"},
      {-1, e + "     -1, UNKNOWN CODE\n"},
      {kStatusFileError, e + "     A FILE OF THE RUN CANNOT BE OPENED, READ OR WRITTEN\n"},
      {kStatusAllocFail, e + "     NOT ENOUGH MEMORY: AN ALLOCATION FAILED\n"},
      {kStatusInternalError, e + "     INTERNAL ERROR OF THE ENGINE\n"},
      {kStatusInputError, e + "     ERROR IN THE INPUT DATA FILE\n"},
  };
  for (const auto& c : cases) {
    auto ctx = opened();
    int status = c.status;
    run::ENDMSG(*ctx, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(file("out.log"), "     \n" + c.lines +
                                   "     Execution Time    :   12 sec  300 ms\n"
                                   "     Number Processors :  6/ 8\n")
        << "status " << c.status;
    if (c.status != 4) {
      EXPECT_EQ(file("out.res"), "");
      EXPECT_EQ(file("out.sum"), "\n\n\n\n" + kHeading);
    }
  }
}

TEST_F(EndRun, StopNoticeGoesToResultsAndSummary) {
  auto ctx = opened();
  ctx->run.units.write_line(model::fch::RESULTSFILE, " RESULTS SO FAR");
  int status = 4;
  run::ENDMSG(*ctx, status);
  const std::string notice = "      \n      *** ANALYSIS STOPPED BY USER ***\n";
  EXPECT_EQ(file("out.res"), " RESULTS SO FAR\n" + notice);
  EXPECT_EQ(file("out.sum"), notice + "\n\n\n\n" + kHeading);
  EXPECT_EQ(file("out.ech"), "");
}

TEST_F(EndRun, SummaryScratchIsCopiedBy120ColumnRule) {
  auto ctx = opened();
  io::Units& u = ctx->run.units;
  const int scr = model::fch::SUMMARYSCR;
  const std::string first120 = "   CASE 1" + std::string(99, '.') + "  END";  // 113 characters
  const std::string long_line = first120 + std::string(7, ' ') + std::string(30, 'Z');  // 150
  ASSERT_EQ(long_line.size(), 150u);
  const std::string full = std::string(119, 'a') + "b";  // exactly 120, last one non-blank
  u.write_line(scr, long_line);
  u.write_line(scr, "");
  u.write_line(scr, "ABC   ");
  u.write_line(scr, std::string(130, ' '));
  u.write_line(scr, full + "cut");
  u.append(scr, "UNFINISHED");  // a last line without its end is still a line
  u.write_line(model::fch::SUMMARYFILE, " SUMMARY TABLE");
  int status = 0;
  run::ENDMSG(*ctx, status);
  EXPECT_EQ(file("out.sum"), " SUMMARY TABLE\n\n\n\n\n" + kHeading + first120 + " \n" + "  \n" + "ABC \n" + "  \n" +
                                 full + " \n" + "UNFINISHED \n");
  EXPECT_TRUE(fs::exists(path("out.sms")));  // the scratch stays on disk
}

TEST_F(EndRun, LeftoverScratchOfAnEarlierRunIsNotCopied) {
  // ITERTRACE cannot be opened: the run stops before it opens (and empties) its summary
  // scratch, so what an earlier run left there is not this run's summary.
  auto names = default_names();
  names[at(model::frec::ITERTRACE)] = "adir";
  put_names(names);
  put("in.dat", "INPUT\n");
  put("out.sms", " SUMMARY OF AN EARLIER RUN\n");
  fs::create_directory(path("adir"));
  RunContext ctx;
  ctx.run.workdir = dir_.string();
  int status = 0;
  run::OPENFILES(ctx, status);
  ASSERT_EQ(status, kStatusFileError);
  run::ENDMSG(ctx, status);
  EXPECT_EQ(file("out.sum"), "\n\n\n\n" + kHeading);
}

TEST_F(EndRun, ClosesItsFilesAndLeavesTheStagesOwn) {
  auto ctx = opened();
  io::Units& u = ctx->run.units;
  // Files that later stages open: the end of run closes the curve file and the
  // stiffness points; the others are closed by the stages that opened them.
  ASSERT_EQ(u.open(model::fch::CURVEDATA, path("out.crv").string(), io::Access::Write), 0);
  ASSERT_EQ(u.open(model::fch::STIFFPOINTS, path("out.kpt").string(), io::Access::Write), 0);
  ASSERT_EQ(u.open(model::fch::EQMATRIXFILE, path("out.eqm").string(), io::Access::Write), 0);
  int status = 0;
  run::ENDMSG(*ctx, status);
  for (int c : {15, 16, 32, 18, 17, 10, 19, 14, 11, 20, 26, 27, 28, 29, 30, 33}) EXPECT_FALSE(u.is_open(c)) << c;
  EXPECT_TRUE(u.is_open(model::fch::EQMATRIXFILE));
  u.close_all();
}

TEST_F(EndRun, NothingOpenWritesNothing) {
  RunContext ctx;  // a run that failed before Names.dat was read
  ctx.run.workdir = dir_.string();
  int status = kStatusFileError;
  run::ENDMSG(ctx, status);
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST(Trimlen120, Lengths) {
  const struct {
    std::string line;
    int n;
  } cases[] = {
      {"", 1},
      {std::string(120, ' '), 1},
      {"A", 1},
      {" A", 2},
      {"AB   ", 2},
      {std::string(120, 'x'), 120},
      {std::string(119, ' ') + "x", 120},
      {std::string(120, ' ') + "beyond", 1},
      {"ab" + std::string(200, 'c'), 120},
      {"a  b" + std::string(116, ' ') + "zzz", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(run::TRIMLEN120(c.line), c.n) << "[" << c.line << "]";
}

const std::string kTime = "     Execution Time    :   12 sec  300 ms\n     Number Processors :  6/ 8\n";

// A file error found at the end of run: a completed or a stopped run ends with the file
// error, an earlier failure (status 25) keeps its status.
constexpr struct {
  int status, ending;
} kFileErrorEndings[] = {{kStatusOk, kStatusFileError}, {kStatusStopped, kStatusFileError}, {25, 25}};

// A write to a report file that did not land turns a completed or stopped run into the
// file error, whose end message names the file; an earlier failure keeps its status.
TEST_F(EndRun, ALostWriteOutranksOnlyACompletedOrStoppedRun) {
  const std::string e = "     * ERROR IN ANALYSIS *\n";
  for (const auto& c : kFileErrorEndings) {
    SCOPED_TRACE(c.status);
    auto ctx = opened();
    const std::string tab = path("out.tab").string();
    ctx->run.units.limit_writes(10, tab);
    ctx->run.units.write_line(model::fch::RESULTTABLES, "A LINE OF THE RESULT TABLES");
    int status = c.status;
    run::ENDMSG(*ctx, status);
    EXPECT_EQ(status, c.ending);
    EXPECT_EQ(file("out.tab"), "A LINE OF ");
    if (c.ending == kStatusFileError) {
      EXPECT_EQ(file("out.log"), "     \n" + e + "     A FILE OF THE RUN CANNOT BE OPENED, READ OR WRITTEN\n" +
                                     "     A WRITE FAILED (FILE SYSTEM FULL OR DEVICE ERROR): " + tab + "\n" + kTime);
    } else {
      EXPECT_EQ(file("out.log").find("WRITE FAILED"), std::string::npos);
    }
  }
}

// The runtime file that cannot take the whole ending: the part written is cut off again,
// so that the file never ends with a message other than the status's, and the status
// says the file error.
TEST_F(EndRun, AnEndingThatDoesNotLandIsCutOff) {
  for (long long room : {0LL, 5LL, 6LL, 30LL, 80LL}) {
    SCOPED_TRACE(room);
    auto ctx = opened();
    ctx->run.units.write_line(model::fch::RUNTIMEFILE, " BEFORE THE END");
    ctx->run.units.flush(model::fch::RUNTIMEFILE);
    ctx->run.units.limit_writes(room, path("out.log").string());
    int status = kStatusOk;
    run::ENDMSG(*ctx, status);
    EXPECT_EQ(status, kStatusFileError);
    EXPECT_EQ(file("out.log"), " BEFORE THE END\n");
  }
}

// The summary copy is written by the end of run itself: a write of it that is lost is
// caught before the end message.
TEST_F(EndRun, ALostWriteOfTheSummaryCopyIsCaught) {
  auto ctx = opened();
  ctx->run.units.write_line(model::fch::SUMMARYSCR, " CASE 1");
  ctx->run.units.limit_writes(12, path("out.sum").string());
  int status = kStatusOk;
  run::ENDMSG(*ctx, status);
  EXPECT_EQ(status, kStatusFileError);
  EXPECT_EQ(file("out.sum"), "\n\n\n\n" + std::string(8, ' '));
  EXPECT_NE(file("out.log").find("A WRITE FAILED (FILE SYSTEM FULL OR DEVICE ERROR): " + path("out.sum").string()),
            std::string::npos);
  EXPECT_EQ(file("out.log").find("ANALYSIS COMPLETED"), std::string::npos);
}


// The summary scratch file that the run wrote and that is gone when the end of run reads
// it back: the summary would stop at its heading, so a completed or stopped run ends with
// the file error, whose message names the scratch file; an earlier failure keeps its
// status and its own message.
TEST_F(EndRun, ASummaryScratchThatCannotBeReadBackIsAFileError) {
  const std::string e = "     * ERROR IN ANALYSIS *\n";
  for (const auto& c : kFileErrorEndings) {
    SCOPED_TRACE(c.status);
    auto ctx = opened();
    ctx->run.units.write_line(model::fch::SUMMARYSCR, " CASE 1");
    fs::remove(path("out.sms"));
    int status = c.status;
    run::ENDMSG(*ctx, status);
    EXPECT_EQ(status, c.ending);
    const std::string log = file("out.log");
    const std::string lost = "     **** FILE ERROR ****\n     THE SUMMARY SCRATCH FILE CANNOT BE OPENED: " +
                             path("out.sms").string() +
                             " (REPLACED OR REMOVED DURING THE RUN: THE RUN READS BACK ONLY THE FILE IT WROTE; NOTHING "
                             "STANDS UNDER ITS NAME NOW; LEAVE THE RUN'S FILES AS THEY ARE WHILE IT RUNS, AND RUN AGAIN)\n";
    if (c.ending == kStatusFileError) {
      EXPECT_EQ(log, lost + "     \n" + e + "     A FILE OF THE RUN CANNOT BE OPENED, READ OR WRITTEN\n" + kTime);
    } else {
      EXPECT_EQ(log.find("FILE ERROR"), std::string::npos) << log;
    }
  }
}

}  // namespace
