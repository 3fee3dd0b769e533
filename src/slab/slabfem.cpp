#include "slab/slabfem.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/context.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "io/format.hpp"
#include "shared/logtexts.hpp"
#include "slab/cycleguard.hpp"
#include "slab/elemloads.hpp"
#include "slab/elemstiff.hpp"
#include "slab/frontsolve.hpp"
#include "slab/modelcheck.hpp"
#include "slab/slabctl.hpp"
#include "slab/slabending.hpp"
#include "slab/slabinput.hpp"
#include "slab/slabaxes.hpp"
#include "slab/slabout.hpp"
#include "slab/stagefiles.hpp"

namespace trelk::slab {

void FILLVEC(model::Array<double, 1>& a, long n, double value) {
  for (long i = 1; i <= n; ++i) a(i) = value;
}

void VECADD(model::Array<double, 1>& a, const model::Array<double, 1>& b, long n) {
  for (long i = 1; i <= n; ++i) a(i) += b(i);
}

void DISPNORMS(const model::Array<double, 1>& v, double& t, double& r, long n) {
  t = 0.0;
  r = 0.0;
  if (n < 1) return;
  const long m = n / 6;
  double st = 0.0, sr = 0.0;
  for (long k = 1; k <= m; ++k) {
    const long b = 6 * (k - 1);
    for (int d = 1; d <= 3; ++d) st += v(b + d) * v(b + d);
    for (int d = 4; d <= 6; ++d) sr += v(b + d) * v(b + d);
  }
  t = std::sqrt(st);
  r = std::sqrt(sr);
}

namespace {

// How an attempt that failed ended (the first three as its line in the log says).
constexpr const char* kNotFinite = TRELK_TEXT_SLAB_ATTEMPT_ENDED "AN ERROR OR A DISPLACEMENT IS NOT A FINITE NUMBER";
constexpr const char* kDiverges = TRELK_TEXT_SLAB_ATTEMPT_ENDED "THE ITERATION DIVERGES";
constexpr const char* kUnbalanced = TRELK_TEXT_SLAB_ATTEMPT_ENDED "THE PILE FORCES DO NOT BALANCE THE LOAD";
constexpr const char* kIterLimit = TRELK_TEXT_SLAB_ATTEMPT_ENDED "NO CONVERGENCE WITHIN THE ITERATION LIMIT";
constexpr const char* kRunaway = TRELK_TEXT_SLAB_ATTEMPT_ENDED "THE SLAB MOVES MORE THAN TEN TIMES THE MESH'S LARGEST EXTENT";

// The bound below which a norm counts as zero: 1e-10 in single precision.
constexpr double kNormFloor = 1.000000013351432e-10;

// The solution's channels, closed on every return.
struct ChannelGuard {
  RunContext& ctx;
  ~ChannelGuard() {
    for (int ch : {sch::INPUT, sch::SLABLIST, sch::SLABSTEPS, sch::SLABLOG, sch::FORT2, sch::FORT3, sch::FORT4,
                   sch::SLABITER}) {
      ctx.run.units.close(ch);
    }
  }
};

// Reads the five lines of gslab.dat; each is a field of 128 characters less its trailing
// blanks. False with the reason in `why`.
bool read_gslab(RunContext& ctx, const std::string& path, std::vector<std::string>& names, std::string& why) {
  // Written by the stage of this run just before: read back, never through a link.
  if (const int err = run::open_path(ctx, sch::GSLAB, path, io::Access::ReadOwn); err != 0) {
    why = "SLAB SOLUTION: CANNOT OPEN " + path + run::open_refusal(ctx, err);
    return false;
  }
  names.clear();
  std::string line;
  for (int i = 0; i < 5; ++i) {
    if (!ctx.run.units.read_line(sch::GSLAB, line)) break;
    if (line.size() > 128) line.resize(128);
    const auto last = line.find_last_not_of(' ');
    line.resize(last == std::string::npos ? 0 : last + 1);
    names.push_back(line);
  }
  ctx.run.units.close(sch::GSLAB);
  if (names.size() < 5 || names[1].empty() || names[2].empty() || names[3].empty() || names[4].empty()) {
    why = "SLAB SOLUTION: " + path + " DOES NOT HOLD FIVE FILE NAMES";
    return false;
  }
  return true;
}

// The work arrays of the time stepping, sized once per solution.
struct StepArrays {
  model::Array<double, 1> ASDIS, DSDIS, TSDIS, NODEREACT, NODEWT;
  model::Array<double, 1> LOADVEC;  // the external load of the level, assembled at the nodes
  model::Array<double, 1> PREVDS;   // the previous correction as applied (the cycle guard's)
  model::Array<double, 2> ELEMRHS, NODESTR, FIXSOLVE;
  model::Array<double, 3> ELEMKSTORE;
};

bool allocate_step_arrays(RunContext& ctx, const Slabctl& c, StepArrays& w) {
  auto n = [](int count) { return count > 0 ? count : 0; };
  model::Allocator& al = ctx.run.alloc;
  const long neq = 6L * n(c.NPOIN);
  return w.ASDIS.allocate(al, neq) && w.DSDIS.allocate(al, neq) && w.TSDIS.allocate(al, neq) &&
         w.ELEMRHS.allocate(al, n(c.NEVAB), n(c.NELEM)) && w.NODEREACT.allocate(al, neq) &&
         w.NODESTR.allocate(al, n(c.NSTRE), n(c.NPOIN)) && w.NODEWT.allocate(al, n(c.NPOIN)) &&
         w.ELEMKSTORE.allocate(al, n(c.NEVAB), n(c.NEVAB), n(c.NELEM)) && w.FIXSOLVE.allocate(al, 6, n(c.NVFIX)) &&
         w.LOADVEC.allocate(al, neq) && w.PREVDS.allocate(al, neq);
}

template <typename A>
void zero(A& a) {
  double* p = a.data();
  for (std::size_t i = 0; i < a.size(); ++i) p[i] = 0.0;
}

// One block of the iteration trace: its name, then one line per node.
void trace_block(RunContext& ctx, const Slabsolution& s, const char* name, const model::Array<double, 1>& v,
                 const model::Array<double, 1>* plus) {
  static const io::Format fnode("(I5,7E13.5)");
  io::write_list(ctx.run.units, sch::SLABITER, name);
  for (int n = 1; n <= s.ctl.NPOIN; ++n) {
    double x[6];
    for (int d = 1; d <= 6; ++d) {
      const long i = 6L * (n - 1) + d;
      x[d - 1] = v(i) + (plus ? (*plus)(i) : 0.0);
    }
    io::write(ctx.run.units, sch::SLABITER, fnode, n, x[0], x[1], x[2], x[3], x[4], x[5]);
  }
}

// The prescribed values handed to the solver: a restrained (code 1) degree of freedom
// carries the total prescribed at the current time less what the displacement already
// holds, so that the first solve of an attempt applies the whole step and the later
// ones none; the other codes keep their values.
void prescribed_increments(const Slabsolution& s, StepArrays& w, double lf) {
  const Slabctl& c = s.ctl;
  model::Array<double, 2>& F = w.FIXSOLVE;
  for (int r = 1; r <= c.NVFIX; ++r) {
    const int n = s.a.FIXNODE(r);
    for (int d = 1; d <= 6; ++d) {
      const double v = s.a.FIXVALUE(d, r);
      if (s.a.FIXCODE(d, r) == 1 && n >= 1 && n <= c.NPOIN) {
        const long i = 6L * (n - 1) + d;
        F(d, r) = v * lf - (w.ASDIS(i) + w.TSDIS(i));
      } else {
        F(d, r) = v;
      }
    }
  }
}

using PileForce = std::function<int(int, std::span<const double, 6>, std::span<double, 6>)>;

bool all_finite(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

bool converged(double err, double d, double u, double rhs, double tol) {
  return err <= tol || d <= kNormFloor || u <= kNormFloor || rhs <= kNormFloor;
}

// The balance of a converged attempt: the forces on the pile heads against the load of
// the level, both at the cap origin in the pile group's axes.
struct Balance {
  std::array<double, 6> sum{}, load{};
  bool tested = false;  // the slab rests on its piles alone and the load is not zero
  bool holds = true;
};

// The slab rests on its piles alone (no restraints, no springs of the input) and the
// piles answer for their forces: the forces on their heads must then balance the load.
bool on_piles_alone(const Slabctl& c, const SlabPileResponse* piles) {
  if (!piles || !piles->force || c.PILESW <= 0 || c.NCTSTI <= 0) return false;
  return !(c.NVFIX > 0 || c.NNSTI > 0 || c.NDSTI > 0 || c.NCSTI > 0 || c.NESTI > 0);
}

// The load of the model at the current time, as the iterations apply it at the level,
// summed at the cap origin in the pile group's axes, its in-plane moments at the nodes
// left out: these act on the shell's own rotation about the normal, which no pile takes.
bool level_load(RunContext& ctx, Slabsolution& s, StepArrays& w, std::array<double, 6>& load) {
  const Slabctl& c = s.ctl;
  load.fill(0.0);
  const long neq = 6L * (c.NPOIN > 0 ? c.NPOIN : 0);
  zero(w.ELEMRHS);
  if (!ELEMLOADS(ctx, s, w.ELEMRHS)) return false;
  FILLVEC(w.LOADVEC, neq, 0.0);
  ASSEMBVEC(s, w.ELEMRHS, w.LOADVEC);
  for (int n = 1; n <= c.NPOIN; ++n) {
    const long i = 6L * (n - 1);
    const std::array<double, 6> v{w.LOADVEC(i + 1), w.LOADVEC(i + 2), w.LOADVEC(i + 3),
                                  w.LOADVEC(i + 4), w.LOADVEC(i + 5), 0.0};
    // The node (x, y) of the slab is (Z, Y) of the pile group.
    add_at_origin(load, to_group(v), s.a.NODEXY(2, n), s.a.NODEXY(1, n));
  }
  return true;
}

// The forces on the pile heads at the total displacement U, summed at the cap origin in
// the pile group's axes, as `force` gives each (what the pile exerts on the slab, turned
// round); a point in no element carries nothing, and a pile's status is not looked at.
void pile_sum(Slabsolution& s, const model::Array<double, 1>& U, const PileForce& force, std::array<double, 6>& sum) {
  sum.fill(0.0);
  for (int p = 1; p <= s.ctl.NCTSTI; ++p) {
    std::array<double, 6> us{}, fg{};
    double x = 0.0, y = 0.0;
    if (!pile_head_at(s, U, p, us, x, y)) continue;
    (void)force(p, to_group(us), fg);
    std::array<double, 6> f{};
    for (std::size_t i = 0; i < 6; ++i) f[i] = 0.0 - fg[i];
    add_at_origin(sum, f, y, x);
  }
}

// The displacement test of the iteration can pass while the piles carry only part of
// the load (a slab so soft that it moves far away at each correction, whose relative
// correction is small). When the piles are the slab's only supports (no restraints, no
// springs of the input), the forces on their heads must balance the load of the level:
// each force within 1 % of the load's largest component, each moment within 1 % of that
// times the mesh's largest extent (the moments counted as forces at that lever arm).
// The load is the model's own, as the iterations apply it at the level (level_load).
bool check_balance(RunContext& ctx, Slabsolution& s, StepArrays& w, const model::Array<double, 1>& U,
                   const SlabPileResponse* piles, double extent, Balance& b) {
  const Slabctl& c = s.ctl;
  b = Balance{};
  if (!on_piles_alone(c, piles)) return true;
  if (!level_load(ctx, s, w, b.load)) return false;
  pile_sum(s, U, piles->force, b.sum);
  const double arm = extent > 0.0 ? extent : 1.0;
  const double scale = load_scale(b.load, arm);
  if (!(scale > 0.0)) return true;
  b.tested = true;
  for (std::size_t i = 0; i < 6; ++i) {
    const double tol = 0.01 * scale * (i < 3 ? 1.0 : arm);
    if (!(std::fabs(b.sum[i] - b.load[i]) <= tol)) b.holds = false;
  }
  return true;
}

// The load of the model at its full level (the end of its time), assembled at the nodes
// and summed at the cap origin in the pile group's axes, every component the nodes carry.
bool model_load(RunContext& ctx, Slabsolution& s, StepArrays& w, std::array<double, 6>& sum) {
  Slabctl& c = s.ctl;
  sum.fill(0.0);
  const double tcur = c.TCUR;
  c.TCUR = c.TEND;
  zero(w.ELEMRHS);
  const bool ok = ELEMLOADS(ctx, s, w.ELEMRHS);
  c.TCUR = tcur;
  if (!ok) return false;
  const long neq = 6L * (c.NPOIN > 0 ? c.NPOIN : 0);
  FILLVEC(w.LOADVEC, neq, 0.0);
  ASSEMBVEC(s, w.ELEMRHS, w.LOADVEC);
  for (int n = 1; n <= c.NPOIN; ++n) {
    const long i = 6L * (n - 1);
    const std::array<double, 6> v{w.LOADVEC(i + 1), w.LOADVEC(i + 2), w.LOADVEC(i + 3),
                                  w.LOADVEC(i + 4), w.LOADVEC(i + 5), w.LOADVEC(i + 6)};
    add_at_origin(sum, to_group(v), s.a.NODEXY(2, n), s.a.NODEXY(1, n));
  }
  return true;
}

}  // namespace

bool SLABFEM(RunContext& ctx, const SlabFemSetup& setup, SlabFemResult* result) {
  static const io::Format fstep("(/,'STEP ',I5,'   TCUR   =',F10.4,'  DT = ',F10.4)");
  static const io::Format fiter(
      "('ITER =',I5,' ERR1 =',E11.4,' D = ',E11.4,' U =',E11.4,' RHS = ',E11.4,/,"
      "'      ',5X,' ERR2 =',E11.4,' R = ',E11.4,' RU=',E11.4,' RRHS= ',E11.4)");
  static const io::Format fnotfinite("('" TRELK_TEXT_SLAB_ATTEMPT_ENDED "AN ERROR OR A DISPLACEMENT IS NOT A FINITE NUMBER')");
  static const io::Format fdiverge("('" TRELK_TEXT_SLAB_ATTEMPT_ENDED "THE ITERATION DIVERGES')");
  static const io::Format funbalanced("('" TRELK_TEXT_SLAB_ATTEMPT_ENDED "THE PILE FORCES DO NOT BALANCE THE LOAD')");
  static const io::Format frunaway("('" TRELK_TEXT_SLAB_ATTEMPT_ENDED "THE SLAB MOVES MORE THAN TEN TIMES THE MESH''S LARGEST EXTENT')");
  static const io::Format fmoved("('LARGEST TRANSLATION',E12.4,', TEN TIMES THE EXTENT',E12.4)");
  static const io::Format fbalance("(A6,6E12.4)");
  static const io::Format ftrace("('EARLIER ITERATIONS LEFT OUT: THE TRACE KEEPS ITS NEWEST ONES')");
  static const io::Format fdtmin("('error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED')");
  static const io::Format fswing(
      "('THE CORRECTION SWINGS BACK OVER THE LAST ONE: HALVED, AND EACH LATER ONE OF THE ATTEMPT HELD "
      "WITHIN A LENGTH HALVED AT EVERY TURN')");
  static const io::Format fagain("('THE ATTEMPT FAILED WITH ITS SWINGS CUT: IT IS SOLVED AGAIN WITHOUT THE CUT')");
  static const io::Format frefine("('THE STEPS STOPPED BELOW THE SMALLEST INCREMENT: THEY GO ON FROM TIME',F10.4,"
                                  "' WITH THE PILE SOLUTIONS CLOSED AT A THOUSANDTH OF THE PILE TOLERANCE')");
  static const io::Format fend("('END_STEP_DATA')");
  static const io::Format ffailed("(/,/,' ',5X,'THE SOLUTION FAILED')");
  static const io::Format freason("(' ',5X,A)");

  SlabFemResult local;
  SlabFemResult& res = result ? *result : local;
  res = SlabFemResult{};
  auto fail = [&](std::string why) {
    res.message = std::move(why);
    return false;
  };
  ChannelGuard guard{ctx};

  // Hand-over file and the solution's files.
  std::vector<std::string> names;
  {
    std::string why;
    if (!read_gslab(ctx, stage_path(setup.dir, "gslab.dat"), names, why)) {
      res.status = kStatusFileError;
      return fail(why);
    }
  }
  // A name that may not be used is refused before anything is opened: it could name a
  // file of the run or another file of the solution, which the solution would replace.
  {
    const std::string why =
        check_stage_names(ctx, std::span<const std::string, kStageFiles>(names.data(), kStageFiles), setup.dir);
    if (!why.empty()) {
      res.status = kStatusFileError;
      return fail(why);
    }
  }
  struct Open {
    int ch;
    std::string path;
    io::Form form;
  };
  const Open files[] = {{sch::INPUT, stage_path(setup.dir, names[1]), io::Form::Formatted},
                        {sch::SLABLIST, stage_path(setup.dir, names[2]), io::Form::Formatted},
                        {sch::SLABSTEPS, stage_path(setup.dir, names[3]), io::Form::Formatted},
                        {sch::SLABLOG, stage_path(setup.dir, names[4]), io::Form::Formatted},
                        {sch::FORT3, stage_path(setup.dir, "fort3"), io::Form::Unformatted},
                        {sch::FORT4, stage_path(setup.dir, "fort4"), io::Form::Unformatted},
                        {sch::FORT2, stage_path(setup.dir, "fort2"), io::Form::Unformatted},
                        {sch::SLABITER, stage_path(setup.dir, "fort.9"), io::Form::Formatted}};
  // The model is only read, and only when it is the user's own file or where a link of
  // the user's own leads (another user's could hand the run any file the user may read,
  // and its text would reach the listing); every file the solution writes is made or
  // emptied without following a link and never written into another user's file, its
  // scratch files and trace only as regular files, and one it cannot open is a file error
  // of the run.
  for (const Open& f : files) {
    const bool scratch = f.ch == sch::FORT2 || f.ch == sch::FORT3 || f.ch == sch::FORT4 || f.ch == sch::SLABITER;
    const io::Access acc = f.ch == sch::INPUT ? io::Access::ReadMine : scratch ? io::Access::Scratch : io::Access::Write;
    if (const int err = run::open_path(ctx, f.ch, f.path, acc, f.form); err != 0) {
      res.no_input = f.ch == sch::INPUT && err != io::kOthersToRead;
      if (!res.no_input) res.status = kStatusFileError;
      return fail("SLAB SOLUTION: CANNOT OPEN " + f.path +
                  run::open_refusal(ctx, err,
                                    "COPY THE MODEL INTO A FILE OF YOUR OWN, OR WRITE IT YOURSELF WITH THE CAP-SLAB"
                                    " OPTION 2 (CONTROL VALUE 4)"));
    }
    if (f.ch == sch::SLABLIST) res.listing = true;
  }

  // Input.
  Slabsolution s;
  Slabctl& c = s.ctl;
  if (!read_slab_head(ctx, s)) return false;
  if (!(c.DT > 0.0) || !(c.DTMIN > 0.0)) {
    slab_input_error(ctx, "TIME RECORD: THE INCREMENT DT AND THE MINIMUM INCREMENT DTMIN MUST BE ABOVE ZERO");
    return false;
  }
  StepArrays w;
  if (!allocate_slab_arrays(ctx, s)) return false;
  if (!allocate_step_arrays(ctx, c, w)) {
    slab_input_error(ctx, "THE ARRAYS OF THE SOLUTION CANNOT BE ALLOCATED");
    return false;
  }
  if (!SLABINPUT(ctx, s)) {
    // A model whose input fails (a pile point in no element, say) may be one written for
    // other piles: said as for a model that is solved, after the diagnosis.
    if (setup.model) res.stale = unsolved_model_warning(s, *setup.model, names[1]);
    if (!res.stale.empty()) ctx.run.units.write_line(sch::SLABLIST, "");
    for (const std::string& l : res.stale) ctx.run.units.write_line(sch::SLABLIST, "     " + l);
    return false;
  }
  ctx.run.units.close(sch::INPUT);

  // The largest extent of the mesh: a translation ten times beyond it has run away.
  double extent = 0.0;
  if (c.NPOIN > 0) {
    double lo[2] = {s.a.NODEXY(1, 1), s.a.NODEXY(2, 1)}, hi[2] = {lo[0], lo[1]};
    for (int n = 2; n <= c.NPOIN; ++n)
      for (int i = 0; i < 2; ++i) {
        lo[i] = std::min(lo[i], s.a.NODEXY(i + 1, n));
        hi[i] = std::max(hi[i], s.a.NODEXY(i + 1, n));
      }
    extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  }

  // The model against the input it is solved for: its load against the case's, and every
  // other value both hold against what the option 2 would write now. A model written from
  // other values is said, on the listing and (by the caller) in the runtime file, and
  // solved as it stands.
  if (setup.load) {
    std::array<double, 6> own{};
    if (!model_load(ctx, s, w, own)) return false;
    const std::vector<std::string> diff = load_differences(own, *setup.load, extent);
    if (!diff.empty()) res.stale = stale_load_warning(names[1], diff);
  }
  if (setup.model) {
    const std::vector<std::string> diff = model_differences(s, *setup.model, true);
    if (!diff.empty()) {
      const std::vector<std::string> more = stale_values_warning(names[1], diff);
      res.stale.insert(res.stale.end(), more.begin(), more.end());
    }
  }
  if (!res.stale.empty()) {
    ctx.run.units.write_line(sch::SLABLIST, "");
    for (const std::string& l : res.stale) ctx.run.units.write_line(sch::SLABLIST, "     " + l);
  }

  // Time stepping.
  const long neq = 6L * (c.NPOIN > 0 ? c.NPOIN : 0);
  const double span = c.TEND - c.TINI;
  // A time that repeated addition leaves just short of TEND is TEND.
  auto snap = [&](double t) { return (t < c.TEND && c.TEND - t <= 1e-9 * std::fabs(span)) ? c.TEND : t; };
  double tlast = c.TINI;  // time of the last converged increment
  double lastinc = 0.0;   // and its increment
  double DTCUR = c.DT;
  c.TCUR = c.TINI + c.DT;
  if (c.TCUR > c.TEND && c.TINI < c.TEND) c.TCUR = c.TEND;
  c.TCUR = snap(c.TCUR);
  int step = 1;
  c.SLABTOL = setup.tolerance;
  zero(w.DSDIS);
  zero(w.ASDIS);
  zero(w.TSDIS);
  bool dtmin_stop = false;
  const char* ended = nullptr;  // how the last attempt that failed ended
  int endstep = 0;              // its step number, end time and increment
  double endtime = 0.0, enddt = 0.0;
  int lastiter = 0;  // iterations of the last attempt
  // The largest translation of a node at the attempt's total displacement.
  auto largest_move = [&] {
    double m = 0.0;
    for (int n = 1; n <= c.NPOIN; ++n)
      for (int d = 1; d <= 3; ++d) {
        const long i = 6L * (n - 1) + d;
        m = std::max(m, std::fabs(w.ASDIS(i) + w.TSDIS(i)));
      }
    return m;
  };
  auto runaway = [&] { return extent > 0.0 && largest_move() > 10.0 * extent; };
  // The guard against an iteration that swings between two states (a pile force that jumps
  // where the load of the level falls). An attempt that fails after the guard cut its
  // corrections is solved once more without it before its increment is halved, so that
  // the guard never costs a level that the plain iteration reaches.
  CycleGuard cycle;
  bool guarded = true;
  // The steps on pile solutions closed finer (SlabPileResponse::refine): the increments
  // converged before they began, and how the attempt that stopped the steps before them
  // ended. A second try that converges no increment leaves the state of the first and
  // reports it as the first did.
  struct FirstTry {
    int converged = 0;
    const char* ended = nullptr;
    int endstep = 0;
    double endtime = 0.0, enddt = 0.0;
  } first;

  while (c.TCUR <= c.TEND) {
    int ITER = 0;
    io::write(ctx.run.units, sch::SLABLOG, fstep, step, c.TCUR, DTCUR);
    io::write(ctx.run.units, sch::SLABITER, fstep, step, c.TCUR, DTCUR);
    if (setup.piles && setup.piles->attempt) setup.piles->attempt();
    FILLVEC(w.TSDIS, neq, 0.0);
    cycle.reset(guarded);
    bool ok_attempt = false;
    ended = nullptr;
    double Dmin = 0.0, Dlast = 0.0;  // smallest and last translation correction of the attempt
    int growing = 0;                 // iterations in a row whose correction grew
    for (;;) {
      // A stop request ends the solution where it stands, before the next iteration.
      if (ctx.run.stoprequest.check()) {
        res.status = kStatusStopped;
        return false;
      }
      if (setup.progress) setup.progress(step, c.TCUR, ITER + 1);
      // A trace grown beyond its bound starts again from this iteration.
      if (setup.trace_bound > 0 && ctx.run.units.mark(sch::SLABITER) > setup.trace_bound &&
          ctx.run.units.cut(sch::SLABITER, 0)) {
        io::write(ctx.run.units, sch::SLABITER, ftrace);
        io::write(ctx.run.units, sch::SLABITER, fstep, step, c.TCUR, DTCUR);
      }
      zero(w.ELEMRHS);
      FILLVEC(w.DSDIS, neq, 0.0);
      int pilestatus = 0;
      if (!ELEMSTIFF(ctx, s, w.ASDIS, w.TSDIS, w.ELEMRHS, w.ELEMKSTORE, setup.piles, ITER, pilestatus)) {
        res.status = pilestatus;
        return false;
      }
      io::write_list(ctx.run.units, sch::SLABITER, "ITER = ", ITER, step);
      if (!ELEMLOADS(ctx, s, w.ELEMRHS)) return false;
      double RHS = 0.0, RRHS = 0.0;
      FILLVEC(w.NODEREACT, neq, 0.0);
      ASSEMBVEC(s, w.ELEMRHS, w.NODEREACT);
      DISPNORMS(w.NODEREACT, RHS, RRHS, neq);
      FILLVEC(w.NODEREACT, neq, 0.0);
      prescribed_increments(s, w, LOADFACTOR(c));
      if (!FRONTSOLVE(ctx, s, w.FIXSOLVE, w.DSDIS, w.ELEMRHS, s.a.FIXNODE, w.NODEREACT, w.ELEMKSTORE, s.a.FIXCODE,
                      s.a.ELEMNODES)) {
        return false;
      }
      ++res.solves;
      {
        const bool engaged = cycle.engaged();
        const auto n = static_cast<std::size_t>(neq);
        cycle.check(std::span<double>(w.DSDIS.data(), n), std::span<double>(w.PREVDS.data(), n),
                    std::sqrt(RHS * RHS + RRHS * RRHS));
        if (!engaged && cycle.engaged()) io::write(ctx.run.units, sch::SLABLOG, fswing);
      }
      trace_block(ctx, s, "DSDIS", w.DSDIS, nullptr);
      VECADD(w.TSDIS, w.DSDIS, neq);
      trace_block(ctx, s, "TSDIS", w.TSDIS, nullptr);
      trace_block(ctx, s, "ASDIS + TSDIS", w.ASDIS, &w.TSDIS);
      double D = 0.0, R = 0.0, U = 0.0, RU = 0.0;
      DISPNORMS(w.DSDIS, D, R, neq);
      DISPNORMS(w.TSDIS, U, RU, neq);
      ++ITER;
      const double ERR1 = U != 0.0 ? D / U : D;
      const double ERR2 = RU != 0.0 ? R / RU : R;
      io::write(ctx.run.units, sch::SLABLOG, fiter, ITER, ERR1, D, U, RHS, ERR2, R, RU, RRHS);
      io::write(ctx.run.units, sch::SLABITER, fiter, ITER, ERR1, D, U, RHS, ERR2, R, RU, RRHS);
      // An iteration that has run away (an error or a displacement beyond every finite
      // number) cannot come back: the attempt has failed, whatever the iteration limit.
      if (!all_finite({ERR1, ERR2, D, U, R, RU})) {
        io::write(ctx.run.units, sch::SLABLOG, fnotfinite);
        ended = kNotFinite;
        break;
      }
      growing = (ITER > 1 && D > Dlast) ? growing + 1 : 0;
      Dmin = ITER == 1 ? D : std::min(Dmin, D);
      Dlast = D;
      if (ITER == 1) continue;
      if (converged(ERR1, D, U, RHS, c.SLABTOL) && converged(ERR2, R, RU, RRHS, c.SLABTOL)) {
        // The displacements have settled; the attempt holds when the piles carry the
        // load. The correction is spent, so its vector takes the total displacement.
        for (long i = 1; i <= neq; ++i) w.DSDIS(i) = w.ASDIS(i) + w.TSDIS(i);
        Balance b;
        if (!check_balance(ctx, s, w, w.DSDIS, setup.piles, extent, b)) return false;
        // A slab that has settled ten times its own size away is no answer either, however
        // small the last correction beside that and whatever its piles carry (a slab so
        // soft that each solution throws it far): the attempt has failed as one that runs
        // away.
        if (b.holds && runaway()) {
          io::write(ctx.run.units, sch::SLABLOG, frunaway);
          io::write(ctx.run.units, sch::SLABLOG, fmoved, largest_move(), 10.0 * extent);
          ended = kRunaway;
          break;
        }
        if (b.holds) {
          ok_attempt = true;
          break;
        }
        io::write(ctx.run.units, sch::SLABLOG, funbalanced);
        io::write(ctx.run.units, sch::SLABLOG, fbalance, "   SUM", b.sum[0], b.sum[1], b.sum[2], b.sum[3], b.sum[4],
                  b.sum[5]);
        io::write(ctx.run.units, sch::SLABLOG, fbalance, "  LOAD", b.load[0], b.load[1], b.load[2], b.load[3],
                  b.load[4], b.load[5]);
        ended = kUnbalanced;
        break;
      }
      // An iteration that plainly diverges cannot come back either: the slab has moved
      // beyond any size of the model, or the correction has grown in each of the last
      // three iterations to orders of magnitude above the smallest of the attempt.
      if (runaway() || (growing >= 3 && D > 1e3 * std::max(Dmin, kNormFloor))) {
        io::write(ctx.run.units, sch::SLABLOG, fdiverge);
        ended = kDiverges;
        break;
      }
      if (ITER > c.MAXITER) {
        ended = kIterLimit;
        break;
      }
    }
    lastiter = ITER;
    if (!ok_attempt) {
      endstep = step;
      endtime = c.TCUR;
      enddt = DTCUR;
      if (guarded && cycle.engaged()) {
        io::write(ctx.run.units, sch::SLABLOG, fagain);
        guarded = false;
        continue;
      }
    }
    guarded = true;
    if (ok_attempt) {
      VECADD(w.ASDIS, w.TSDIS, neq);
      ++res.converged;
      lastinc = c.TCUR - tlast;
      tlast = c.TCUR;
      if (!SLABNODES(ctx, s, step, c.TCUR, w.ASDIS, w.NODEREACT)) return false;
      if (!SLABSTRESS(ctx, s, step, w.ASDIS, w.NODESTR, w.NODEWT)) return false;
      double t = c.TCUR + DTCUR;
      if (t > c.TEND && tlast < c.TEND) t = c.TEND;
      // An increment below the resolution of the level would repeat the level for ever:
      // the march ends there as below the minimum increment.
      if (!(snap(t) > c.TCUR) && c.TCUR < c.TEND) {
        io::write(ctx.run.units, sch::SLABLOG, fdtmin);
        dtmin_stop = true;
        break;
      }
      c.TCUR = snap(t);
      ++step;
    } else {
      // Half of the attempt's own length, from the last converged state.
      DTCUR = 0.5 * (c.TCUR - tlast);
      // Stopped below the smallest increment: the roughness of the pile forces at the pile
      // tolerance may be what stopped it (SLABFEM). Once per solution the steps go on from
      // the level reached, from the start where no increment converged, with the increment
      // they started with, on pile solutions closed finer.
      if ((DTCUR < c.DTMIN || !(tlast + DTCUR > tlast)) && res.refined < 0.0 && setup.piles && setup.piles->refine &&
          setup.piles->refine()) {
        res.refined = span == 0.0 ? 1.0 : (tlast - c.TINI) / span;
        first = {res.converged, ended, endstep, endtime, enddt};
        io::write(ctx.run.units, sch::SLABLOG, frefine, tlast);
        DTCUR = c.DT;
        c.TCUR = tlast + DTCUR;
        if (c.TCUR > c.TEND) c.TCUR = c.TEND;
        c.TCUR = snap(c.TCUR);
        continue;
      }
      if (DTCUR < c.DTMIN || !(tlast + DTCUR > tlast)) {
        io::write(ctx.run.units, sch::SLABLOG, fdtmin);
        dtmin_stop = true;
        break;
      }
      c.TCUR = snap(tlast + DTCUR);
    }
  }
  // A second try that converged no increment: the state is the first try's, converged on
  // pile solutions closed at the pile tolerance, and the final pass evaluates its piles so;
  // the steps stopped where the first try's did, and its last attempt says how.
  if (res.refined >= 0.0 && res.converged == first.converged) {
    if (setup.piles->unrefine) setup.piles->unrefine();
    ended = first.ended;
    endstep = first.endstep;
    endtime = first.endtime;
    enddt = first.enddt;
  }
  res.tlast = tlast;
  res.level = span == 0.0 ? 1.0 : (tlast - c.TINI) / span;
  // No pile solution closes: what stopped the steps, whatever else the slab is.
  const bool unclosed = c.PILESW > 0 && c.NCTSTI > 0 && setup.piles && setup.piles->closes_none &&
                        setup.piles->closes_none();
  res.partial = tlast < c.TEND;
  // Stopped below the minimum increment before anything was solved: nothing to report
  // but the reason, at the end of the listing (and for the caller's runtime file).
  if (dtmin_stop && res.converged == 0) {
    res.reason = no_increment_reason(endstep, endtime, enddt, ended ? ended : kIterLimit, unclosed,
                                     c.NMATS >= 1 ? s.a.MATPROPS(1, 1) : 0.0);
    io::write(ctx.run.units, sch::SLABLIST, ffailed);
    for (const std::string& l : res.reason) io::write(ctx.run.units, sch::SLABLIST, freason, l);
    return false;
  }

  if (step > 1) {
    if (setup.piles && setup.piles->attempt) setup.piles->attempt();
    if (setup.piles && setup.piles->report) setup.piles->report();
    PileHeadRows rows;
    SLABPILES(ctx, s, w.ASDIS, setup.piles, lastiter, res.level, setup.load, &rows);
    res.heads = rows.any;
    res.head_translation = rows.translation;
    res.head_rotation = rows.rotation;
    // The state reported against the model's own load of its level: a miss beyond a
    // thousandth of the load is said under the rows SUM and LOAD (and by the caller in
    // the runtime file), with its cause as the state shows it.
    ReportedState st;
    st.modulus = c.NMATS >= 1 ? s.a.MATPROPS(1, 1) : 0.0;
    st.increment = span == 0.0 ? 1.0 : lastinc / span;
    st.level = res.level;
    st.smallest = c.DTMIN;
    st.slabmove = largest_translation(w.ASDIS, c.NPOIN);  // how far the slab moves beside its pile heads
    st.headmove = rows.translation;
    if (rows.any && on_piles_alone(c, setup.piles)) {
      st.sum = rows.sum;
      st.extent = extent;
      const double tcur = c.TCUR;
      c.TCUR = tlast;
      const bool ok = level_load(ctx, s, w, st.load);
      c.TCUR = tcur;
      if (!ok) return false;
      if (misses(st.sum, st.load, extent)) {
        // The closure the state converged on: the finer one where the second try converged
        // an increment beyond the first.
        st.fine = res.refined >= 0.0 && res.converged > first.converged;
        st.plunged = piles_beyond_curves(ctx, setup.piles);
        st.piletol = ctx.state.pilecase.piletol;
        // The same state's pile forces closed a thousand times finer: how rough its forces
        // are, against the miss.
        if (!st.fine && setup.piles->closed_force) {
          const auto finer = [&setup](int p, std::span<const double, 6> ug, std::span<double, 6> fg) {
            return setup.piles->closed_force(p, ug, kFineClosure, fg);
          };
          pile_sum(s, w.ASDIS, finer, st.finer);
          st.finer_known = std::all_of(st.finer.begin(), st.finer.end(), [](double x) { return std::isfinite(x); });
        }
        res.miss = miss_words(st);
        ctx.run.units.write_line(sch::SLABLIST, "");
        for (const std::string& l : res.miss) ctx.run.units.write_line(sch::SLABLIST, "     " + l);
      }
    }
    // Stopped below the full load after a failed attempt: how that attempt ended and, for a
    // state that misses nothing, what to do, for the caller's runtime file.
    const bool advise = res.miss.empty() && rows.any && on_piles_alone(c, setup.piles);
    if (dtmin_stop && ended)
      res.reason = stopped_reason(endstep, endtime, enddt, ended, unclosed, advise ? &st : nullptr);
  }
  io::write(ctx.run.units, sch::SLABSTEPS, fend);
  for (int ch : {sch::SLABLIST, sch::SLABSTEPS, sch::SLABLOG, sch::FORT2, sch::FORT3, sch::FORT4, sch::SLABITER}) {
    if (ctx.run.units.write_failed(ch)) return fail("SLAB SOLUTION: A WRITE TO " + ctx.run.units.path(ch) + " FAILED");
  }
  return true;
}

}  // namespace trelk::slab
