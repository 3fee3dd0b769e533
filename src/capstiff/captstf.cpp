/*
 * Works out the group's equivalent stiffness at the cap origin for one point and reports it. Each
 * pile's head stiffness is carried to the cap origin as H^T R Kh R^T H and stored in that pile's
 * own PHEADKCAP slot, with the piles run in parallel. Once the loop ends and any pile's exception
 * is rethrown, the slots are summed in pile order into K. K is then written to STIFFDUMP,
 * EQMATRIXFILE, the point record, RESULTSFILE, SUMMARYFILE and RESULTTABLES, in that order.
 */
#include "model/channels.hpp"
#include "capstiff/captstf.hpp"

#include <exception>

#include "analysis/pileloop.hpp"
#include "capstiff/channels.hpp"
#include "capstiff/pushout.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"
#include "io/format.hpp"
#include "kernels/capvec.hpp"
#include "kernels/matkernels.hpp"
#include "kernels/ompthreads.hpp"
#include "kernels/piletrans.hpp"
#include "report/common/print.hpp"

namespace trelk::capstiff {

namespace {

using analysis::Mat1;

constexpr int kEqMatrixFile = model::fch::EQMATRIXFILE;
constexpr int kStiffDump = model::fch::STIFFDUMP;

// One pile's share of the group matrix into its PHEADKCAP slot.
void pile_share(RunContext& ctx, int p, int g, bool planar) {
  auto& A = ctx.run.arrays;
  if (planar) {
    double kh[9], kp[9];
    PHEADK2D(ctx, p, g, kh);
    carry_head_stiffness2d(ctx, p, kh, kp);
    // In the planar model the carried 3 x 3 matrix is scaled by the pile row's PILENROW before it
    // is stored.
    const double rows = A.PILENROW(p);
    for (int j = 1; j <= 3; ++j) {
      // kp is stored by columns, so (i, j) sits at (j-1)*3+(i-1); for example, i=2 and j=3 gives
      // index 7.
      for (int i = 1; i <= 3; ++i) A.PHEADKCAP(p, i, j) = rows * kp[(j - 1) * 3 + (i - 1)];
    }
  } else {
    double kh[36], kp[36];
    PHEADK(ctx, p, g, kh);
    carry_head_stiffness(ctx, p, kh, kp);
    for (int j = 1; j <= 6; ++j) {
      for (int i = 1; i <= 6; ++i) A.PHEADKCAP(p, i, j) = kp[(j - 1) * 6 + (i - 1)];
    }
  }
}

}  // namespace

void carry_head_stiffness2d(const RunContext& ctx, int p, Mat3In Kh, Mat3 Kp) {
  double HT[9], R[9], H[9], RT[9], a[9], b[9], c[9];
  // The products below apply from the inside out: R Kh first, then times RT, then HT on the left,
  // then H on the right.
  PILETRANS2D(ctx, p, HT, R, H, RT);
  MATVEC3N(a, R, Kh, 3);
  MATVEC3N(b, a, RT, 3);
  MATVEC3N(c, HT, b, 3);
  MATVEC3N(Kp, c, H, 3);
}

void carry_head_stiffness(RunContext& ctx, int p, analysis::CapMatIn Kh, analysis::CapMat Kp) {
  double HT[36], H[36], R[36], RT[36], a[36], b[36];
  analysis::PILETRANS(ctx, p, HT, H, R, RT);
  analysis::TRANSF6(a, R, Kh, 6);   // R Kh
  analysis::TRANSF6(b, a, RT, 6);   // R Kh R^T
  // a can be overwritten here because its R Kh value was already used up in b.
  analysis::TRANSF6(a, HT, b, 6);   // H^T R Kh R^T
  analysis::TRANSF6(Kp, a, H, 6);   // H^T R Kh R^T H
}

void CAPTSTF(RunContext& ctx, int g, int npts, int point, double factor, const PointRow& row,
             analysis::CapVecIn load, analysis::CapVecIn disp, analysis::CapMat Ks) {
  const int model = ctx.run.anlctl.model;
  const bool planar = model == 2;
  const int ndof = planar ? 3 : 6;
  const int n = ctx.run.numconst.npiles;
  auto& A = ctx.run.arrays;
  io::Units& u = ctx.run.units;
  // K keeps a leading dimension of 6 even in the planar model, and only its leading ndof x ndof
  // block is cleared and filled.
  Mat1<double> K{Ks, 6};
  for (int j = 1; j <= ndof; ++j) {
    for (int i = 1; i <= ndof; ++i) K(i, j) = 0.0;
  }

  static const io::Format npiles("(5X,'NPILES=',I5)");
  io::write(u, kStiffDump, npiles, n);

  // Each pile writes only its own PHEADKCAP slot; its STIFFDUMP block is kept by the sink
  // and written in pile order after the loop, so the file does not depend on the thread
  // count; the sum follows the loop.
  const std::exception_ptr failed = analysis::run_piles(
      ctx, n, analysis::pile_team(n, analysis::THREADCOUNT(ctx)), [&](int p, int) { pile_share(ctx, p, g, planar); });
  // end_loop runs before the rethrow, so the sink's kept pile blocks are handled whether or not a
  // pile threw.
  ctx.run.sink.end_loop(u);
  if (failed) std::rethrow_exception(failed);

  // The summation stays single-threaded and in ascending pile order, so the floating-point
  // additions happen in the same order whatever the thread count.
  for (int p = 1; p <= n; ++p) {
    for (int j = 1; j <= ndof; ++j) {
      for (int i = 1; i <= ndof; ++i) K(i, j) += A.PHEADKCAP(p, i, j);
    }
  }

  static const io::Format eqtitle("(5X,'* EQV. STIFFNESS MATRIX AT ORIGIN *')");
  io::write(u, kEqMatrixFile, eqtitle);
  for (int i = 1; i <= ndof; ++i) {
    report::PRTBLANK(ctx, kEqMatrixFile, 5);
    for (int j = 1; j <= ndof; ++j) report::PRTREAL(ctx, kEqMatrixFile, 19, 5, K(i, j));
    report::PRTEOL(ctx, kEqMatrixFile);
  }

  const auto& t = ctx.state.targethist;
  // The point record falls between the EQMATRIXFILE matrix and the report matrices, which fixes
  // where it appears among the writes.
  CAPSTEPOUT(ctx, npts, model, point, factor, t.THACHIEVED, t.THTARGET, row, load, disp);

  static const io::Format title16("(/,10X,'* EQUIVALENT STIFFNESS MATRIX AT ORIGIN *')");
  static const io::Format title18("(/,10X,'* EQV. STIFFNESS MATRIX AT ORIGIN *')");
  static const io::Format dofs("(2X,'  DOF',6(I11,4X))");
  io::write(u, kResultsFile, title16);
  io::write(u, kSummaryFile, title18);
  for (int ch : {kResultsFile, kSummaryFile}) {
    if (planar) {
      io::write(u, ch, dofs, 1, 2, 3);
    } else {
      io::write(u, ch, dofs, 1, 2, 3, 4, 5, 6);
    }
  }
  for (int r = 1; r <= ndof; ++r) {
    for (int ch : {kResultsFile, kSummaryFile}) {
      report::PRTBLANK(ctx, ch, 2);
      report::PRTINT(ctx, ch, 5, r);
      // Only RESULTSFILE and SUMMARYFILE get K through KIPFROMLB; EQMATRIXFILE and RESULTTABLES
      // get K unconverted.
      for (int c = 1; c <= ndof; ++c) report::PRTREAL(ctx, ch, 15, 5, run::KIPFROMLB(ctx, K(r, c)));
      report::PRTEOL(ctx, ch);
    }
  }

  static const io::Format diag_start("(5X,5X,2X,\\)");
  static const io::Format row_start("(5X,I5,2X,\\)");
  // RESULTTABLES first gets a line with the diagonal terms, then the full matrix, one line per row
  // r.
  io::write(u, kResultTables, diag_start);
  report::PRTBLANK(ctx, kResultTables, 2);
  for (int i = 1; i <= ndof; ++i) {
    report::PRTREAL(ctx, kResultTables, 18, 8, K(i, i));
    report::PRTBLANK(ctx, kResultTables, 4);
  }
  report::PRTEOL(ctx, kResultTables);
  for (int r = 1; r <= ndof; ++r) {
    io::write(u, kResultTables, row_start, r);
    report::PRTBLANK(ctx, kResultTables, 2);
    for (int c = 1; c <= ndof; ++c) {
      report::PRTREAL(ctx, kResultTables, 18, 8, K(r, c));
      report::PRTBLANK(ctx, kResultTables, 4);
    }
    report::PRTEOL(ctx, kResultTables);
  }
}

}  // namespace trelk::capstiff
