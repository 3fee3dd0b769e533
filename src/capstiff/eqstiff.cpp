#include "capstiff/eqstiff.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "io/fieldread.hpp"
#include "io/format.hpp"
#include "report/common/print.hpp"
#include "model/channels.hpp"
#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"

namespace trelk::capstiff {

namespace {

constexpr int kCh = model::fch::EQSTIFFFILE;

// Pile blocks of either model: nval lateral values per node line (1 planar, 2 spatial),
// nhead head values, the spacing in head slot hslot.
void write_blocks(RunContext& ctx, int nhead, int hslot, int nval) {
  static const io::Format kPileLine("('* PILE GROUP *',I6)");
  static const io::Format kHeadTitle("(7X,'* PILE TOP EQUIVALENT STIFFNESSES')");
  static const io::Format kAlongTitle("(7X,'* EQUIVALENT STIFFNESSES ALONG PILE')");
  auto& A = ctx.run.arrays;
  auto& u = ctx.run.units;
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    const int n = ctx.tables.piletypes.PTNINC(A.PILEPROP(p));
    io::write(u, kCh, kPileLine, p);
    io::write(u, kCh, kHeadTitle);
    for (int i = 1; i <= nhead; ++i) report::PRTREAL(ctx, kCh, 17, 8, A.EQKTOPC(p, i));
    u.end_line(kCh);
    io::write(u, kCh, kAlongTitle);
    report::PRTBLANK(ctx, kCh, 6);
    report::PRTREAL(ctx, kCh, 16, 8, A.EQKTOPC(p, hslot));
    u.end_line(kCh);
    for (int k = 0; k <= n; ++k) {
      report::PRTBLANK(ctx, kCh, 6);
      report::PRTREAL(ctx, kCh, 16, 8, A.EQKALONG(p, k + 4, 1));
      for (int c = 2; c <= nval + 1; ++c) report::PRTREAL(ctx, kCh, 17, 8, A.EQKALONG(p, k + 4, c));
      u.end_line(kCh);
    }
  }
}

// The path of record r of Names.dat: relative names are taken in the run's working
// folder.
std::string named_path(const RunContext& ctx, int r) {
  const std::string name = ctx.run.filenames.name(r);
  if (name.empty()) return name;
  const std::filesystem::path p(name);
  if (p.is_absolute() || ctx.run.workdir.empty() || ctx.run.workdir == ".") return name;
  return (std::filesystem::path(ctx.run.workdir) / p).string();
}

// Ends the read in order: the message on RUNTIMEFILE, the file closed, the status set.
void fail(RunContext& ctx, int& status, const std::string& what) {
  const int rt = model::fch::RUNTIMEFILE;
  ctx.run.units.write_line(rt, "");
  ctx.run.units.write_line(rt, "     **** ERROR IN THE EQUIVALENT-STIFFNESS FILE ****");
  ctx.run.units.write_line(rt, "     " + what);
  ctx.run.units.flush(rt);
  ctx.run.units.close(kCh);
  status = kStatusFileError;
}

// Line-by-line reader of the open file that reports where it stopped.
struct Reader {
  RunContext& ctx;
  std::string path;
  std::string line;
  long lineno = 0;
  std::string error;

  bool next() {
    if (!ctx.run.units.read_line(kCh, line)) {
      error = "THE FILE ENDS BEFORE LINE " + std::to_string(lineno + 1) + ": " + path;
      return false;
    }
    ++lineno;
    return true;
  }
  bool skip(int count) {
    for (int i = 0; i < count; ++i) {
      if (!next()) return false;
    }
    return true;
  }
  bool real(int first, int last, double& v) {
    if (io::read_real_field(line, first, last, v)) return true;
    error = "NO NUMBER IN COLUMNS " + std::to_string(first) + "-" + std::to_string(last) + " OF LINE " +
            std::to_string(lineno) + ": " + path;
    return false;
  }
};

}  // namespace

void EQSTIFFOUT(RunContext& ctx) { write_blocks(ctx, 3, 4, 2); }

void EQSTIFFOUT2D(RunContext& ctx) { write_blocks(ctx, 2, 3, 1); }

void EQSTIFFIN(RunContext& ctx, int& status) {
  const bool planar = ctx.run.anlctl.model == 2;
  const std::string path = named_path(ctx, model::frec::EQSTIFFFILE);
  // Read back from the file this run wrote, never through a link.
  const int err = run::open_path(ctx, kCh, path, io::Access::ReadOwn);
  if (err != 0) {
    fail(ctx, status, "THE FILE CANNOT BE OPENED: " + path + run::open_refusal(ctx, err));
    return;
  }
  auto& A = ctx.run.arrays;
  Reader r{ctx, path, {}, 0, {}};
  // Case line, matrix title and the matrix rows.
  if (!r.skip(planar ? 5 : 8)) {
    fail(ctx, status, r.error);
    return;
  }
  for (int p = 1; p <= ctx.run.numconst.npiles; ++p) {
    const int n = ctx.tables.piletypes.PTNINC(A.PILEPROP(p));
    double v1 = 0.0, v2 = 0.0, v3 = 0.0, h = 0.0;
    // 4a, 4b, then the head values.
    if (!r.skip(2) || !r.next() || !r.real(1, 17, v1) || !r.real(18, 34, v2) ||
        (!planar && !r.real(35, 51, v3))) {
      fail(ctx, status, r.error);
      return;
    }
    A.EQKTOP1(p) = v1;
    A.EQKTOP2(p) = v2;
    if (!planar) A.EQKTOP3(p) = v3;
    // 4d, then the spacing.
    if (!r.skip(1) || !r.next() || !r.real(7, 22, h)) {
      fail(ctx, status, r.error);
      return;
    }
    for (int k = 0; k <= n; ++k) {
      double a = 0.0, b = 0.0;
      if (!r.next() || !r.real(23, 39, a) || (!planar && !r.real(40, 56, b))) {
        fail(ctx, status, r.error);
        return;
      }
      A.EQKNODE(p, k + 1) = planar ? a : std::max(a, b);
    }
    // Tributary lengths by the trapezoidal rule.
    A.EQKNODE(p, 1) *= 0.5 * h;
    for (int j = 2; j <= n; ++j) A.EQKNODE(p, j) *= h;
    A.EQKNODE(p, n + 1) *= 0.5 * h;
  }
  ctx.run.units.close(kCh);
}

}  // namespace trelk::capstiff
