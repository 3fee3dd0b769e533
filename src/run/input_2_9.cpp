// Readers of the input sections 2 to 9: the pile cap, the load cases, the load
// combinations, the distributed-load and soil-movement sets, the pile rows, the pile
// properties and the cross sections; and the checks across them once the file is read.
//
// Every count is checked against the extent of the table it fills before anything is
// stored under it: a count above its extent ends the reading with the input-error status
// and a message that names the section (the header read last) and the count. A count of
// 0 or less reads nothing and is stored as 0 where the section says so; where it gives a
// negative count no meaning, a negative count is refused at its own line
// (count_not_negative).
#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/status.hpp"
#include "drivers/stiffpoints.hpp"
#include "io/listread.hpp"
#include "io/single_precision.hpp"
#include "kernels/capload.hpp"
#include "model/input_records.hpp"
#include "run/input.hpp"
#include "run/inputedit.hpp"
#include "shared/logtexts.hpp"

namespace trelk::run {

namespace {

using model::InputLimits;

// The largest inclination of a pile axis from the vertical, in degrees (planar SLOPE; the
// spatial BETA, measured from the horizontal, lies within 90 degrees less and more than
// it). The model's soil (p-y curves at depths below a level ground, horizontal layers,
// side friction by depth) describes a member that goes down into the soil; a batter of
// 60 degrees (1.73 horizontal to 1 vertical) is well beyond the steepest driven.
constexpr double kMaxBatter = 60.0;
// The direction angles ALPHA and THETA: a turn either way.
constexpr double kFullTurn = 360.0;

constexpr int kRuntime = 10;
constexpr std::size_t kNameWidth = 80;

// One free-format record into the targets; a record cut short or a value of the wrong
// kind is an input error.
bool rd(RunContext& ctx, InputCursor& cur, std::initializer_list<io::Target> t, int& status) {
  io::ReadError err;
  if (cur.in.read(t, err)) return true;
  input_error(ctx, cur, err, status);
  return false;
}

bool rd(RunContext& ctx, InputCursor& cur, const std::vector<io::Target>& t, int& status) {
  io::ReadError err;
  if (cur.in.read(t, err)) return true;
  input_error(ctx, cur, err, status);
  return false;
}

// A name line of 80 characters.
bool rd_name(RunContext& ctx, InputCursor& cur, std::string& out, const std::string& what, int& status) {
  io::ReadError err;
  if (cur.in.read_text(out, kNameWidth, err)) return true;
  if (err.what.empty()) err.what = what + " IS MISSING (END OF THE INPUT DATA FILE)";
  input_error(ctx, cur, err, status);
  return false;
}

// Targets for every entry of a small 1-based array.
template <typename T, int Lo, int Hi>
std::vector<io::Target> all_of(model::FixedArray<T, Lo, Hi>& a) {
  std::vector<io::Target> t;
  t.reserve(Hi - Lo + 1);
  for (int i = Lo; i <= Hi; ++i) t.emplace_back(&a(i));
  return t;
}

// A count just read: above its limit it is an input error naming it; 0 or less counts
// nothing and becomes 0.
bool count_ok(RunContext& ctx, InputCursor& cur, int& n, int limit, const std::string& what, int& status) {
  if (n > limit) {
    input_error(ctx, cur, what + " = " + std::to_string(n) + " EXCEEDS THE LIMIT OF " + std::to_string(limit),
                status);
    return false;
  }
  if (n < 0) n = 0;
  return true;
}

std::string case_label(int k) { return "LOAD CASE " + std::to_string(k) + ": "; }
std::string comb_label(int k) { return "LOAD COMBINATION " + std::to_string(k) + ": "; }
std::string prop_label(int k) { return "PILE PROPERTY " + std::to_string(k) + ": "; }
std::string xsect_label(int k) { return "CROSS SECTION " + std::to_string(k) + ": "; }

bool planar(const RunContext& ctx) { return ctx.run.anlctl.model_ctl() == 2; }

// A head record of five integers (count, envelope switch, print option, node interval,
// a fifth value) and, when the envelope is wanted, its 25-integer selection.
bool read_head(RunContext& ctx, InputCursor& cur, int& n, int limit, const std::string& what, int& envsw,
               int& envprint, int& envstep, int& env5, model::FixedArray<int, 1, InputLimits::kSelections>& sel,
               int& status) {
  int count = 0;
  if (!rd(ctx, cur, {&count, &envsw, &envprint, &envstep, &env5}, status)) return false;
  if (!count_ok(ctx, cur, count, limit, what, status)) return false;
  n = count;
  if (envsw > 0 && !rd(ctx, cur, all_of(sel), status)) return false;
  return true;
}

// The loading of a case or combination (value 4 of its first record): 1 static, 0 cyclic.
// Any other value is taken as it stands, and the p-y builders read it as each of them does
// (the loading is bounded nowhere): most as cyclic, one as static, and none of them gives a
// k from the cohesion for it. Said, so that a typing slip does not pass unseen.
void loading_warning(RunContext& ctx, const InputCursor& cur, const std::string& label, int loadkind) {
  if (loadkind == 0 || loadkind == 1) return;
  const std::string more = "\n" + std::string(14, ' ');
  value_warning(ctx, cur, 3,
                "SECTION " + std::to_string(cur.section) + ": " + label + "LOADING = " + std::to_string(loadkind) +
                    " IS NEITHER 1 (STATIC) NOR 0 (CYCLIC)" + more +
                    "THE P-Y CURVES TAKE IT AS CYCLIC LOADING, BUT STIFF CLAY WITHOUT FREE WATER (SOIL MODELS 3 AND 10)"
                    " AS STATIC;" + more +
                    "A k GIVEN AS 0 GETS NO DEFAULT FROM THE COHESION (SOIL MODELS 2, 10 AND 14 KEEP 0, SILT (7) ONLY ITS"
                    " FRICTION PART);" + more +
                    "SOFT CLAY AND STIFF CLAY WITH FREE WATER ADD NOTHING TO THE EQUIVALENT DEPTH OF THE LAYERS BELOW");
}

// Records 1 to 3 of a case or a combination: seven integers, four reals and the name.
// label: "LOAD CASE k: " or "LOAD COMBINATION k: ".
template <typename Settings, typename Loads>
bool read_settings_ab(RunContext& ctx, InputCursor& cur, Settings& s, Loads& l, const std::string& label,
                      const std::string& what, int& status) {
  int ncycles = 0;
  if (!rd(ctx, cur, {&s.set1a, &s.set1b, &s.thrlimit, &s.loadkind, &ncycles, &s.capitmax, &s.pitermax}, status))
    return false;
  loading_warning(ctx, cur, label, s.loadkind);
  s.ncycles = ncycles;
  if (!rd(ctx, cur, {&l.captol, &l.piletol, &l.stepfirst, &l.stepmin}, status)) return false;
  return rd_name(ctx, cur, l.name, what, status);
}

// A counted block of distributed-load or soil-movement entries.
template <int N>
bool read_dloads(RunContext& ctx, InputCursor& cur, model::FixedArray<model::Dload, 1, N>& tab, int& count,
                 const std::string& what, int& status) {
  int m = 0;
  if (!rd(ctx, cur, {&m}, status)) return false;
  if (!count_ok(ctx, cur, m, N, what, status)) return false;
  count = m;
  for (int j = 1; j <= m; ++j) {
    model::Dload& d = tab(j);
    if (!rd(ctx, cur,
            {&d.unused1, &d.AXIS, &d.INI_PILE, &d.END_PILE, &d.INC_PILE, &d.SET_Y, &d.FACTOR_Y, &d.SET_Z,
             &d.FACTOR_Z},
            status))
      return false;
  }
  return true;
}

// The records 1 to 13 of load case k.
bool read_case(RunContext& ctx, InputCursor& cur, int k, int& status) {
  model::CaseSettings& s = edit_input(ctx).caseset.lcase(k);
  model::CaseLoads& l = edit_input(ctx).loadinput.lcase(k);
  const std::string lab = case_label(k);

  if (!read_settings_ab(ctx, cur, s, l, lab, lab + "CASE NAME", status)) return false;

  // Record 4: settings C.
  if (!rd(ctx, cur,
          {&s.loadtype, &s.anlkind, &s.repopt1, &s.repopt2, &s.set4e, &s.set4f, &s.axglobal, &l.CASEPTDEF},
          status))
    return false;

  // The later stages take the specified displacements as present when this switch is 1
  // (the loads at the origin), or 1 or more (the echo and the prescribed cap degrees of
  // freedom); a larger value would read as both and fix the cap with zero displacements.
  if (l.CASEPTDEF > 1) {
    input_error(ctx, cur,
                lab + "SWITCH OF SPECIFIED DISPLACEMENTS OR LOADS = " + std::to_string(l.CASEPTDEF) +
                    " IS NEITHER 0 NOR 1",
                status);
    return false;
  }

  // Record 5: settings D; its pushover count is replaced by the count of record 12.
  int npush5 = 0;
  if (!rd(ctx, cur,
          {&s.printopt, &s.printstep, &l.scale, &s.alttolsw, &l.captoldsp, &l.captolrot, &s.axvarflag,
           &s.notanalysed, &s.eiprevit, &s.pushsw, &npush5},
          status))
    return false;
  s.npush = std::max(npush5, 0);

  // Records 6 and 7.
  if (!rd(ctx, cur, {&s.unused6}, status)) return false;
  if (!rd(ctx, cur, all_of(s.resultsel), status)) return false;

  // Record 8: concentrated loads.
  int m = 0;
  if (!rd(ctx, cur, {&m}, status)) return false;
  if (!count_ok(ctx, cur, m, InputLimits::kConLoads, lab + "NUMBER OF CONCENTRATED LOADS", status)) return false;
  s.nconc = m;
  for (int j = 1; j <= m; ++j) {
    model::Conload& c = l.conload(j);
    if (!rd(ctx, cur, {&c.fx, &c.fy, &c.mz, &c.fz, &c.my, &c.mx, &c.x, &c.y, &c.z}, status)) return false;
    const std::string load = lab + "CONCENTRATED LOAD " + std::to_string(j) + ": ";
    if (!length_ok(ctx, cur, 6, c.x, load + "X", status) || !length_ok(ctx, cur, 7, c.y, load + "Y", status) ||
        !length_ok(ctx, cur, 8, c.z, load + "Z", status))
      return false;
  }

  // Record 9: distributed loads.
  if (!read_dloads(ctx, cur, l.dload, s.ndload, lab + "NUMBER OF DISTRIBUTED LOADS", status)) return false;

  // Record 10: the level list of a stiffness estimation.
  int p = 0;
  if (!rd(ctx, cur, {&p}, status)) return false;
  if (!count_ok(ctx, cur, p, InputLimits::kLevels, lab + "NUMBER OF STIFFNESS LEVELS", status)) return false;
  s.nlevels = p;
  for (int j = 1; j <= p; ++j)
    if (!rd(ctx, cur, {&s.levels(j)}, status)) return false;

  // Record 11: specified displacements or loads.
  if (l.CASEPTDEF == 1) {
    model::Ptdef& d = l.ptdef;
    if (!rd(ctx, cur, all_of(d.flag), status)) return false;
    // A switch is 0 (the displacement is given) or 1 (the load is given); the later
    // stages would read any other value one way here and the other way there.
    const int ndof = planar(ctx) ? 3 : 6;
    for (int i = 1; i <= ndof; ++i) {
      if (d.flag(i) != 0 && d.flag(i) != 1) {
        input_error(ctx, cur,
                    lab + "SWITCH OF DEGREE OF FREEDOM " + std::to_string(i) + " = " + std::to_string(d.flag(i)) +
                        " IS NEITHER 0 (DISPLACEMENT) NOR 1 (LOAD)",
                    status);
        return false;
      }
    }
    if (!rd(ctx, cur, {&d.disp(1), &d.load(1), &d.disp(2), &d.load(2), &d.disp(3), &d.load(3)}, status))
      return false;
    if (!rd(ctx, cur, {&d.disp(4), &d.load(4), &d.disp(5), &d.load(5), &d.disp(6), &d.load(6)}, status))
      return false;
    if (!rd(ctx, cur, {&d.x, &d.y, &d.z}, status)) return false;
    if (!length_ok(ctx, cur, 0, d.x, lab + "LOCATION X", status) || !length_ok(ctx, cur, 1, d.y, lab + "LOCATION Y", status) ||
        !length_ok(ctx, cur, 2, d.z, lab + "LOCATION Z", status))
      return false;
  }

  // Record 12: pushover load factors and, when there are any, the pushover control.
  int q = 0;
  if (!rd(ctx, cur, {&q}, status)) return false;
  if (!count_ok(ctx, cur, q, InputLimits::kPushFactors, lab + "NUMBER OF PUSHOVER LOAD FACTORS", status))
    return false;
  s.npush = q;
  for (int j = 1; j <= q; ++j)
    if (!rd(ctx, cur, {&s.pushfactors(j)}, status)) return false;
  if (q > 0 && !rd(ctx, cur, all_of(s.keepflags), status)) return false;

  // Record 13: soil movement.
  if (!read_dloads(ctx, cur, l.smove, s.nsmove, lab + "NUMBER OF SOIL MOVEMENTS", status)) return false;
  case_defaults(s);
  return true;
}

// The records 1 to 8 of load combination k.
bool read_comb(RunContext& ctx, InputCursor& cur, int k, int& status) {
  model::CombSettings& s = edit_input(ctx).caseset.lcomb(k);
  model::CombLoads& l = edit_input(ctx).loadinput.lcomb(k);
  const std::string lab = comb_label(k);

  if (!read_settings_ab(ctx, cur, s, l, lab, lab + "COMB. NAME", status)) return false;

  // Record 4: the reduction factors and a term count that record 8 replaces.
  int m4 = 0;
  if (!rd(ctx, cur, {&l.bendrf, &l.shearrf, &m4}, status)) return false;
  s.nterms = std::max(m4, 0);

  if (!rd(ctx, cur,
          {&s.printopt, &s.printstep, &s.alttolsw, &l.captoldsp, &l.captolrot, &s.axvarflag, &s.notanalysed,
           &s.eiprevit},
          status))
    return false;
  if (!rd(ctx, cur, {&s.unused6}, status)) return false;
  if (!rd(ctx, cur, all_of(s.resultsel), status)) return false;

  int m = 0;
  if (!rd(ctx, cur, {&m}, status)) return false;
  if (!count_ok(ctx, cur, m, InputLimits::kCombTerms, lab + "NUMBER OF LOAD CASES IN THE COMBINATION", status))
    return false;
  s.nterms = m;
  for (int j = 1; j <= m; ++j) {
    model::CombTerm& t = l.term(j);
    if (!rd(ctx, cur, {&t.caseno, &t.factor}, status)) return false;
  }
  return true;
}

// Sections 5 and 6: a number of sets, each a count and that many (depth, value) points.
bool read_sets(RunContext& ctx, InputCursor& cur, model::Array<model::I32, 1>& npts,
               model::Array<double, 3>& pts, int& nsets, const std::string& kind, int& status) {
  int s = 0;
  if (!rd(ctx, cur, {&s}, status)) return false;
  if (!count_not_negative(ctx, cur, 0, s, "NUMBER OF " + kind + " SETS", status)) return false;
  if (!count_ok(ctx, cur, s, InputLimits::kSets, "NUMBER OF " + kind + " SETS", status)) return false;
  nsets = s;
  for (int i = 1; i <= s; ++i) {
    int p = 0;
    if (!rd(ctx, cur, {&p}, status)) return false;
    if (!count_not_negative(ctx, cur, 0, p, kind + " SET " + std::to_string(i) + ": NUMBER OF POINTS", status))
      return false;
    if (!count_ok(ctx, cur, p, InputLimits::kSetPoints,
                  kind + " SET " + std::to_string(i) + ": NUMBER OF POINTS", status))
      return false;
    npts(i) = p;
    for (int j = 1; j <= p; ++j) {
      if (!rd(ctx, cur, {&pts(i, j, 1), &pts(i, j, 2)}, status)) return false;
      if (!length_ok(ctx, cur, 0, pts(i, j, 1), kind + " SET " + std::to_string(i) + ": DEPTH", status)) return false;
    }
  }
  return true;
}

// Records 3 to 8 of an elastic cross section.
bool read_elastic(RunContext& ctx, InputCursor& cur, model::CrossSection& x, const std::string& lab, int& status) {
  if (!rd(ctx, cur, all_of(x.dimtop), status)) return false;
  {
    std::vector<io::Target> t = all_of(x.proptop);
    t.emplace_back(&x.perimtop);
    t.emplace_back(&x.specmcap);
    t.emplace_back(&x.mn2top);
    t.emplace_back(&x.vn2top);
    t.emplace_back(&x.tapered);
    if (!rd(ctx, cur, t, status)) return false;
  }
  if (x.tapered != 0) {
    if (!rd(ctx, cur, all_of(x.dimbot), status)) return false;
    std::vector<io::Target> t = all_of(x.propbot);
    t.emplace_back(&x.perimbot);
    t.emplace_back(&x.mn2bot);
    t.emplace_back(&x.vn2bot);
    if (!rd(ctx, cur, t, status)) return false;
  } else {
    x.dimbot = x.dimtop;
    x.propbot = x.proptop;
    x.perimbot = x.perimtop;
    x.mn2bot = x.mn2top;
    x.vn2bot = x.vn2top;
  }
  if (!rd(ctx, cur, {&x.aiscfam, &x.opt7b, &x.aiscwall, &x.aiscdflag, &x.opt7e, &x.opt7f}, status)) return false;
  return rd_name(ctx, cur, x.name2, lab + "SECOND NAME LINE", status);
}

// A counted list of individually placed rebars or strands.
bool read_bars(RunContext& ctx, InputCursor& cur, model::FixedArray<model::Bar, 1, InputLimits::kRebars>& bars,
               int n, int& status) {
  for (int j = 1; j <= n; ++j) {
    model::Bar& b = bars(j);
    if (!rd(ctx, cur, {&b.id, &b.area, &b.c1, &b.c2, &b.diam}, status)) return false;
  }
  return true;
}

// Records 3 to 12 of a nonlinear cross section.
bool read_nonlinear(RunContext& ctx, InputCursor& cur, model::CrossSection& x, const std::string& lab,
                    int& status) {
  // Record 3 goes into the fields an elastic section keeps its properties in.
  if (!rd(ctx, cur,
          {&x.dimtop(1), &x.proptop(2), &x.proptop(3), &x.proptop(4), &x.proptop(6), &x.proptop(7),
           &x.proptop(8), &x.proptop(9), &x.perimtop},
          status))
    return false;
  x.dimbot = x.dimtop;
  x.propbot = x.proptop;
  x.perimbot = x.perimtop;
  x.mn2bot = x.mn2top;
  x.vn2bot = x.vn2top;

  {
    std::vector<io::Target> t{&x.nltype};
    for (int i = 1; i <= 10; ++i) t.emplace_back(&x.nldim(i));
    if (!rd(ctx, cur, t, status)) return false;
    if (!code_ok(ctx, cur, 0, x.nltype, 1, 10, lab + "SHAPE OF THE NONLINEAR SECTION", status)) return false;
  }
  {
    std::vector<io::Target> t = all_of(x.nlmat);
    for (int i = 1; i <= 4; ++i) t.emplace_back(&x.nlopt(i));
    if (!rd(ctx, cur, t, status)) return false;
  }
  if (!rd_name(ctx, cur, x.nlname, lab + "NAME LINE", status)) return false;

  // Record 7: reinforcement; its fifth integer counts the rebars of record 9.
  {
    std::vector<io::Target> t = all_of(x.reinfi);
    for (int i = 1; i <= 5; ++i) t.emplace_back(&x.reinfr(i));
    t.emplace_back(&x.reinfi6);
    if (!rd(ctx, cur, t, status)) return false;
    int r = x.reinfi(5);
    if (!count_ok(ctx, cur, r, InputLimits::kRebars, lab + "NUMBER OF INDIVIDUAL REBARS", status)) return false;
    x.nrebars = r;
  }
  // Record 8: transverse reinforcement.
  {
    std::vector<io::Target> t = all_of(x.confi);
    for (int i = 1; i <= 4; ++i) t.emplace_back(&x.confr(i));
    if (!rd(ctx, cur, t, status)) return false;
  }
  if (!read_bars(ctx, cur, x.rebar, x.nrebars, status)) return false;

  // Record 10: strands; its fifth integer counts the strands of record 11.
  {
    std::vector<io::Target> t = all_of(x.strandi);
    for (int i = 1; i <= 5; ++i) t.emplace_back(&x.strandr(i));
    if (!rd(ctx, cur, t, status)) return false;
    int p = x.strandi(5);
    if (!count_ok(ctx, cur, p, InputLimits::kStrands, lab + "NUMBER OF INDIVIDUAL STRANDS", status)) return false;
    x.nstrands = p;
  }
  if (!read_bars(ctx, cur, x.strand, x.nstrands, status)) return false;

  // Record 12: steel and prestress data with a counted list, then the closing record.
  if (!rd(ctx, cur, {&x.steeli(1), &x.steeli(2), &x.steeli(3), &x.steelr(1), &x.steelr(2)}, status)) return false;
  int q = x.steeli(1);
  if (!count_ok(ctx, cur, q, InputLimits::kSteelValues, lab + "NUMBER OF VALUES OF THE STEEL DATA LIST", status))
    return false;
  x.nsteelv = q;
  for (int j = 1; j <= q; ++j)
    if (!rd(ctx, cur, {&x.steelv(j)}, status)) return false;
  std::vector<io::Target> t = all_of(x.lasti);
  for (int i = 1; i <= 3; ++i) t.emplace_back(&x.lastr1(i));
  t.emplace_back(&x.lasti9);
  for (int i = 1; i <= 3; ++i) t.emplace_back(&x.lastr2(i));
  t.emplace_back(&x.lasti10);
  return rd(ctx, cur, t, status);
}

}  // namespace

// A stiffness estimation without a level list takes ten levels (0.1, then the common
// logarithms of 2 to 10); an incremental/pushover run without load factors takes ten
// factors (0.1, 0.2, ..., 1.0).
void case_defaults(model::CaseSettings& s) {
  constexpr int kDefaultCount = 10;
  constexpr double kFirstDefault = sp(0.1);
  if (s.anlkind >= 1 && s.nlevels <= 0) {
    s.nlevels = kDefaultCount;
    s.levels(1) = kFirstDefault;
    for (int i = 2; i <= kDefaultCount; ++i) s.levels(i) = std::log10(static_cast<double>(i));
  }
  if (s.pushsw >= 1 && s.npush <= 0) {
    s.npush = kDefaultCount;
    s.pushfactors(1) = kFirstDefault;
    for (int i = 2; i <= kDefaultCount; ++i) s.pushfactors(i) = static_cast<double>(i) / 10.0;
  }
}

// Section 2: cap record, ignored data, embedded-cap record, slab record.
void READSEC2(RunContext& ctx, InputCursor& cur, int& status) {
  model::Caprec& c = edit_input(ctx).caprec;
  int ignored = 0;
  if (!rd(ctx, cur, {&c.capleny, &c.capwidz, &c.capthkx, &c.capeqdiam, &c.capreal5, &ignored}, status)) return;
  if (!length_ok(ctx, cur, 0, c.capleny, "CAP LENGTH", status) || !length_ok(ctx, cur, 1, c.capwidz, "CAP WIDTH", status) ||
      !length_ok(ctx, cur, 2, c.capthkx, "CAP THICKNESS", status) ||
      !length_ok(ctx, cur, 3, c.capeqdiam, "CAP EQUIVALENT DIAMETER", status))
    return;

  // Blocks of data that this engine does not use: read and discarded.
  if (ignored == 1) {
    cur.counted = true;
    int n = 0;
    if (!rd(ctx, cur, {&n}, status)) return;
    for (int i = 1; i <= n; ++i) {
      int m = 0;
      if (!rd(ctx, cur, {&m}, status)) return;
      for (int j = 1; j <= m; ++j) {
        double v = 0.0;
        if (!rd(ctx, cur, {&v}, status)) return;
      }
    }
  }

  model::Cappassin& p = edit_input(ctx).cappassin;
  p.springs = 0;
  p.nincr = 2;
  const int embedded = ctx.run.anlctl.embedded_cap_ctl();
  if (embedded == 2) {
    if (!rd(ctx, cur, {&p.springs, &p.nincr}, status)) return;
  } else if (embedded > 2) {
    if (!rd(ctx, cur, {&p.springs, &p.soilmodel, &p.nincr, &p.k50, &p.fult, &p.ymax}, status)) return;
  }
  // The embedded-cap member is divided into this many increments: it needs at least one
  // and its nodes must fit the node tables.
  if (embedded >= 2 && (p.nincr < 1 || p.nincr > InputLimits::kIncrements)) {
    input_error(ctx, cur,
                "EMBEDDED CAP: NUMBER OF INCREMENTS = " + std::to_string(p.nincr) + " IS OUTSIDE 1 TO " +
                    std::to_string(InputLimits::kIncrements),
                status);
    return;
  }

  model::Capmode& s = edit_input(ctx).capmode;
  s.slabopt = ctx.run.anlctl.cap_slab_ctl();
  if (s.slabopt > 0) {
    if (!rd(ctx, cur, {&s.slabgeom1, &s.slabgeom2, &s.slabdiv1, &s.slabdiv2, &s.slabfile1, &s.slabfile2}, status))
      return;
  }
}

// Section 3: head record, envelope selection, then every load case.
void READSEC3(RunContext& ctx, InputCursor& cur, int& status) {
  model::Runcount& rc = edit_input(ctx).runcount;
  if (!read_head(ctx, cur, rc.ncases, InputLimits::kCases, "NUMBER OF LOAD CASES", rc.ENVCASESW, rc.envcaseprint,
                 rc.envcasestep, rc.envcase5, rc.envcasesel, status))
    return;
  for (int k = 1; k <= rc.ncases; ++k)
    if (!read_case(ctx, cur, k, status)) return;
}

// Section 4: head record, envelope selection, then every load combination.
void READSEC4(RunContext& ctx, InputCursor& cur, int& status) {
  model::Runcount& rc = edit_input(ctx).runcount;
  if (!read_head(ctx, cur, rc.ncombs, InputLimits::kCombs, "NUMBER OF LOAD COMBINATIONS", rc.ENVCOMBSW,
                 rc.envcombprint, rc.envcombstep, rc.envcomb5, rc.envcombsel, status))
    return;
  for (int k = 1; k <= rc.ncombs; ++k)
    if (!read_comb(ctx, cur, k, status)) return;
}

// Section 5: distributed-load sets.
void READSEC5(RunContext& ctx, InputCursor& cur, int& status) {
  read_sets(ctx, cur, ctx.run.arrays.DLDSETN, ctx.run.arrays.DLDSET, edit_input(ctx).loadsets.ndldsets, "DISTRIBUTED-LOAD", status);
}

// Section 6: soil-movement sets.
void READSEC6(RunContext& ctx, InputCursor& cur, int& status) {
  read_sets(ctx, cur, ctx.run.arrays.SMVSETN, ctx.run.arrays.SMVSET, edit_input(ctx).loadsets.nsmvsets, "SOIL-MOVEMENT", status);
}

// Section 7: the pile rows, in the form of the model.
void READSEC7(RunContext& ctx, InputCursor& cur, int& status) {
  const int model = ctx.run.anlctl.model_ctl();
  if (model != 2 && model != 3) return;

  // The embedded-cap member takes the slot after the last pile.
  const bool embedded = ctx.run.anlctl.embedded_cap_ctl() > 0;
  const int limit = embedded ? InputLimits::kPileRows - 1 : InputLimits::kPileRows;
  int r = 0;
  if (!rd(ctx, cur, {&r}, status)) return;
  if (!count_not_negative(ctx, cur, 0, r, "NUMBER OF PILE ROWS", status)) return;
  if (!count_ok(ctx, cur, r, limit,
                embedded ? "NUMBER OF PILE ROWS (WITH AN EMBEDDED CAP)" : "NUMBER OF PILE ROWS", status))
    return;

  model::ModelArrays& a = ctx.run.arrays;
  if (model == 2) {
    ctx.run.numconst.nrow2d = r;
    for (int i = 1; i <= r; ++i) {
      const std::string row = "PILE ROW " + std::to_string(i) + ": ";
      std::vector<io::Target> t;
      for (int j = 1; j <= 7; ++j) t.emplace_back(&a.PILEINP2D(i, j));
      if (!rd(ctx, cur, t, status)) return;
      if (!code_ok(ctx, cur, 0, a.PILEINP2D(i, 1), 1, 3, row + "CONNECT", status)) return;
      t.clear();
      for (int j = 1; j <= 5; ++j) t.emplace_back(&a.PILEINPR2D(i, j));
      if (!rd(ctx, cur, t, status)) return;
      if (!length_ok(ctx, cur, 1, a.PILEINPR2D(i, 2), row + "SPACING", status)) return;
      t.clear();
      for (int j = 6; j <= 9; ++j) t.emplace_back(&a.PILEINPR2D(i, j));
      if (!rd(ctx, cur, t, status)) return;
      if (!length_ok(ctx, cur, 0, a.PILEINPR2D(i, 6), row + "VERT", status) ||
          !length_ok(ctx, cur, 1, a.PILEINPR2D(i, 7), row + "HOR", status) ||
          !angle_ok(ctx, cur, 2, a.PILEINPR2D(i, 8), -kMaxBatter, kMaxBatter, row + "SLOPE", status) ||
          !length_ok(ctx, cur, 3, a.PILEINPR2D(i, 9), row + "GROUND", status))
        return;
    }
  } else {
    ctx.run.numconst.nrow3d = r;
    for (int i = 1; i <= r; ++i) {
      const std::string row = "PILE ROW " + std::to_string(i) + ": ";
      std::vector<io::Target> t;
      for (int j = 1; j <= 10; ++j) t.emplace_back(&a.PILEINP3D(i, j));
      if (!rd(ctx, cur, t, status)) return;
      if (!code_ok(ctx, cur, 0, a.PILEINP3D(i, 1), 1, 3, row + "CONN.Z-Z", status) ||
          !code_ok(ctx, cur, 1, a.PILEINP3D(i, 2), 1, 3, row + "CONN.Y-Y", status))
        return;
      t.clear();
      for (int j = 1; j <= 7; ++j) t.emplace_back(&a.PILEINPR3D(i, j));
      if (!rd(ctx, cur, t, status)) return;
      t.clear();
      for (int j = 8; j <= 14; ++j) t.emplace_back(&a.PILEINPR3D(i, j));
      if (!rd(ctx, cur, t, status)) return;
      if (!length_ok(ctx, cur, 0, a.PILEINPR3D(i, 8), row + "CORX", status) ||
          !length_ok(ctx, cur, 1, a.PILEINPR3D(i, 9), row + "CORY", status) ||
          !length_ok(ctx, cur, 2, a.PILEINPR3D(i, 10), row + "CORZ", status) ||
          !angle_ok(ctx, cur, 3, a.PILEINPR3D(i, 11), -kFullTurn, kFullTurn, row + "ALPHA", status) ||
          !angle_ok(ctx, cur, 4, a.PILEINPR3D(i, 12), 90.0 - kMaxBatter, 90.0 + kMaxBatter, row + "BETA", status) ||
          !angle_ok(ctx, cur, 5, a.PILEINPR3D(i, 13), -kFullTurn, kFullTurn, row + "THETA", status) ||
          !length_ok(ctx, cur, 6, a.PILEINPR3D(i, 14), row + "GROUND", status))
        return;
    }
  }
}

// Section 8: pile properties and their sections.
void READSEC8(RunContext& ctx, InputCursor& cur, int& status) {
  model::Arrangeinput& ai = edit_input(ctx).arrangeinput;
  int t = 0;
  if (!rd(ctx, cur, {&t}, status)) return;
  if (!count_not_negative(ctx, cur, 0, t, "NUMBER OF PILE PROPERTIES", status)) return;
  if (!count_ok(ctx, cur, t, InputLimits::kPileTypes, "NUMBER OF PILE PROPERTIES", status)) return;
  ai.ntypes = t;
  for (int i = 1; i <= t; ++i) {
    model::PileType& p = ai.type(i);
    const std::string lab = prop_label(i);
    int s = 0;
    if (!rd(ctx, cur, {&p.propno, &s}, status)) return;
    if (!count_not_negative(ctx, cur, 1, s, lab + "NUMBER OF SECTIONS", status)) return;
    if (!count_ok(ctx, cur, s, InputLimits::kSections, lab + "NUMBER OF SECTIONS", status)) return;
    p.nsect = s;
    if (!rd(ctx, cur, {&p.ninc, &p.length, &p.kind}, status)) return;
    if (!length_ok(ctx, cur, 1, p.length, lab + "LENGTH", status) ||
        !code_ok(ctx, cur, 2, p.kind, 1, 2, lab + "PILE TYPE", status))
      return;
    if (p.ninc > InputLimits::kIncrements) {
      input_error(ctx, cur,
                  lab + "NUMBER OF INCREMENTS = " + std::to_string(p.ninc) + " EXCEEDS THE LIMIT OF " +
                      std::to_string(InputLimits::kIncrements),
                  status);
      return;
    }
    p.secto(0) = 0.0;
    for (int j = 1; j <= s; ++j) {
      if (!rd(ctx, cur, {&p.secfrom(j), &p.secto(j), &p.secxsec(j)}, status)) return;
      const std::string sec = lab + "SECTION " + std::to_string(j) + ": ";
      if (!length_ok(ctx, cur, 0, p.secfrom(j), sec + "FROM", status) ||
          !length_ok(ctx, cur, 1, p.secto(j), sec + "TO", status))
        return;
    }
  }
}

// Section 9: cross sections, elastic or nonlinear.
void READSEC9(RunContext& ctx, InputCursor& cur, int& status) {
  model::Psectinput& ps = edit_input(ctx).psectinput;
  int c = 0;
  if (!rd(ctx, cur, {&c}, status)) return;
  if (!count_ok(ctx, cur, c, InputLimits::kCrossSections, "NUMBER OF CROSS SECTIONS", status)) return;
  ps.nxsect = c;
  edit_input(ctx).arrangeinput.nxsect = c;

  // The reinforcement and strand tables of the sections start empty.
  for (int i = 1; i <= c; ++i) {
    model::CrossSection& x = ps.xsect(i);
    x.reinfi.fill(0);
    x.reinfr.fill(0.0);
    x.reinfi6 = 0;
    x.confi.fill(0);
    x.confr.fill(0.0);
    x.nrebars = 0;
    x.rebar.fill(model::Bar{});
    x.strandi.fill(0);
    x.strandr.fill(0.0);
    x.nstrands = 0;
    x.strand.fill(model::Bar{});
  }

  for (int i = 1; i <= c; ++i) {
    model::CrossSection& x = ps.xsect(i);
    const std::string lab = xsect_label(i);
    if (!rd(ctx, cur, {&x.unused1, &x.unused2, &x.shape, &x.nonlin}, status)) return;
    // The kind: 0 an elastic section, any other value a nonlinear one, kept as 1 so that
    // every reader of the kind takes the section alike. The shape of an elastic section:
    // 0 to 5.
    if (x.nonlin != 0) x.nonlin = 1;
    if (x.nonlin == 0 && !code_ok(ctx, cur, 2, x.shape, 0, 5, lab + "CROSS SECTION TYPE", status)) return;
    if (!rd_name(ctx, cur, x.name, lab + "SECTION NAME", status)) return;
    const bool ok = x.nonlin == 0 ? read_elastic(ctx, cur, x, lab, status) : read_nonlinear(ctx, cur, x, lab, status);
    if (!ok) return;
  }
}

// ---------------------------------------------------------------------------------------
// Checks across the sections.

namespace {

// Collects the faults found and writes them to the runtime file, at most a screenful.
class FaultList {
 public:
  void add(std::string s) {
    ++count_;
    if (lines_.size() < kMaxShown) lines_.push_back(std::move(s));
  }
  bool empty() const { return count_ == 0; }
  void write(RunContext& ctx) const {
    ctx.run.units.write_line(kRuntime, "");
    ctx.run.units.write_line(kRuntime, "     " TRELK_TEXT_INPUT_ERROR);
    for (const auto& l : lines_) ctx.run.units.write_line(kRuntime, "     " + l);
    if (count_ > lines_.size())
      ctx.run.units.write_line(kRuntime, "     AND " + std::to_string(count_ - lines_.size()) + " MORE INPUT ERRORS");
    ctx.run.units.flush(kRuntime);
  }

 private:
  static constexpr std::size_t kMaxShown = 20;
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

std::string str(int v) { return std::to_string(v); }

// Set numbers and pile ranges of the distributed-load or soil-movement entries of a case.
void check_entries(const model::Dload& d, const std::string& where, int nsets, const std::string& setkind,
                   bool spatial, int npiles, FaultList& f) {
  // A set number of 0 or less names no set.
  if (d.SET_Y > nsets)
    f.add(where + "SET_Y = " + str(d.SET_Y) + " IS NOT DEFINED (" + str(nsets) + " " + setkind + " SETS)");
  if (spatial && d.SET_Z > nsets)
    f.add(where + "SET_Z = " + str(d.SET_Z) + " IS NOT DEFINED (" + str(nsets) + " " + setkind + " SETS)");
  // The piles run from the smaller to the larger of the first and the last pile; a range
  // that starts below pile 1 loads nothing.
  const int last = d.END_PILE == 0 ? d.INI_PILE : d.END_PILE;
  const int lo = std::min(d.INI_PILE, last);
  const int hi = std::max(d.INI_PILE, last);
  if (lo >= 1 && hi > npiles)
    f.add(where + "PILE " + str(hi) + " IS NOT DEFINED (" + str(npiles) + " PILES)");
}

// The pile increment and the axes code of an entry. A negative increment walks down
// from the first pile of the range, below it, and loads piles outside the range. The
// analysis takes a distributed load with a code other than 0 as given in global axes,
// while the echo prints every code other than 1 as pile axes: only 0 and 1 mean one
// thing to both. (Soil movement is in pile axes for 1 and global for every other code,
// in the analysis and the echo alike.)
void check_walk(const model::Dload& d, const std::string& where, bool distributed, FaultList& f) {
  if (d.INC_PILE < 0) f.add(where + "INC_PILE = " + str(d.INC_PILE) + " IS NEGATIVE");
  if (distributed && d.AXIS != 0 && d.AXIS != 1)
    f.add(where + "AXIS = " + str(d.AXIS) + " IS NEITHER 0 (PILE AXES) NOR 1 (GLOBAL AXES)");
}

// A negative thread limit would ask for fewer than one thread; 0 means no limit.
void check_thrlimit(int limit, const std::string& where, FaultList& f) {
  if (limit < 0) f.add(where + "THREAD LIMIT = " + str(limit) + " IS NEGATIVE");
}

// The reduction factors of a combination to be analysed: the capacity ratios of the pile
// solutions are divided by them, so each must be above 0.
void check_reduction(const model::CombLoads& l, const std::string& where, FaultList& f) {
  if (!(l.bendrf > 0.0)) f.add(where + "BENDING RF = " + msgnum(l.bendrf) + " IS NOT ABOVE 0");
  if (!(l.shearrf > 0.0)) f.add(where + "SHEAR RF = " + msgnum(l.shearrf) + " IS NOT ABOVE 0");
}

// The load steps of a cap analysis: a first step factor of 0 or less never reaches the
// full load, a smallest factor of 0 or less lets a failing step be halved for ever.
void check_load_steps(double first, double smallest, const std::string& where, FaultList& f) {
  if (!(first > 0.0))
    f.add(where + "FACTOR TO APPLY THE LOAD IN INCREMENTS = " + msgnum(first) + " IS NOT A POSITIVE NUMBER");
  if (!(smallest > 0.0))
    f.add(where + "MINIMUM FACTOR FOR LOAD INCREMENTS = " + msgnum(smallest) + " IS NOT A POSITIVE NUMBER");
}

// A stiffness estimation at load levels (kind 11 and above) based on the target
// deflection: its level list holds m load levels and the twelve parameters. The run
// divides by the target of every point (the controlled component's target per unit level
// times the point's level), reads the cap displacement of the controlled degree of
// freedom, and keeps at most 20 (deflection, factor) pairs per point, the first point's
// pair carried into every later one: so the degree of freedom must be one of the model's,
// its target and every level must not be 0, and the runs per point must be 1 to 19.
void check_target_levels(const model::CaseSettings& s, const std::string& where, bool spatial, FaultList& f) {
  using analysis::kLevelParams, analysis::kMaxPointRuns, analysis::level_int;
  if (s.anlkind < 11 || s.nlevels <= kLevelParams) return;
  const int n = std::min(s.nlevels, InputLimits::kLevels);
  const int m = n - kLevelParams;
  const auto p = [&](int j) { return s.levels(m + j); };
  if (level_int(p(1)) != 1) return;

  const int d = level_int(p(2));
  const bool dof_ok = spatial ? (d >= 1 && d <= 6) : (d == 1 || d == 2 || d == 3 || d == 6);
  if (!dof_ok) {
    f.add(where + "TARGET DEGREE OF FREEDOM = " + str(d) +
          (spatial ? " IS NOT 1 TO 6" : " IS NOT 1, 2, 3 OR 6 (PLANAR MODEL)"));
  } else {
    // The planar rotation (3 or 6) takes the target of the rotation about Z.
    const double target = (!spatial && (d == 3 || d == 6)) ? p(8) : p(2 + d);
    if (target == 0.0) f.add(where + "TARGET OF DEGREE OF FREEDOM " + str(d) + " IS 0");
  }
  const int runs = level_int(p(10));
  if (runs < 1 || runs > kMaxPointRuns)
    f.add(where + "ITERATIONS = " + str(runs) + " IS NOT 1 TO " + str(kMaxPointRuns));
  for (int j = 1; j <= m; ++j) {
    if (s.levels(j) == 0.0) f.add(where + "LOAD LEVEL " + str(j) + " IS 0: ITS TARGET DEFLECTION WOULD BE 0");
  }
}

}  // namespace

void check_sections_2_9(RunContext& ctx, int& status) {
  FaultList f;
  const int model = ctx.run.anlctl.model_ctl();
  const bool spatial = model != 2;
  const int npiles = model == 2 ? ctx.run.numconst.nrow2d : (model == 3 ? ctx.run.numconst.nrow3d : 0);
  const model::Runcount& rc = ctx.input.runcount;

  // Load cases: the thread limit, and the sets, piles, pile increments and axes of their
  // distributed loads and soil movements.
  for (int k = 1; k <= rc.ncases; ++k) {
    const model::CaseSettings& s = ctx.input.caseset.lcase(k);
    const model::CaseLoads& l = ctx.input.loadinput.lcase(k);
    check_thrlimit(s.thrlimit, case_label(k), f);
    check_load_steps(l.stepfirst, l.stepmin, case_label(k), f);
    // The pushover load factors are further points of an ordinary case only: the points
    // of an estimation would read them as load levels or past their table.
    if (s.pushsw > 0 && s.anlkind >= 1)
      f.add(case_label(k) + "INCREMENTAL/PUSHOVER SWITCH = " + str(s.pushsw) + " WITH ANALYSIS KIND " +
            str(s.anlkind) + ": THE PUSHOVER RUNS ONLY WITH AN ORDINARY ANALYSIS (KIND 0)");
    if (s.notanalysed != 1) check_target_levels(s, case_label(k), spatial, f);
    for (int j = 1; j <= s.ndload; ++j) {
      check_entries(l.dload(j), case_label(k) + "DISTRIBUTED LOAD " + str(j) + ": ", edit_input(ctx).loadsets.ndldsets,
                    "DISTRIBUTED-LOAD", spatial, npiles, f);
      check_walk(l.dload(j), case_label(k) + "DISTRIBUTED LOAD " + str(j) + ": ", true, f);
    }
    for (int j = 1; j <= s.nsmove; ++j) {
      check_entries(l.smove(j), case_label(k) + "SOIL MOVEMENT " + str(j) + ": ", edit_input(ctx).loadsets.nsmvsets,
                    "SOIL-MOVEMENT", spatial, npiles, f);
      check_walk(l.smove(j), case_label(k) + "SOIL MOVEMENT " + str(j) + ": ", false, f);
    }
  }

  // Load combinations: the thread limit, the reduction factors and the cases they combine.
  for (int k = 1; k <= rc.ncombs; ++k) {
    const model::CombSettings& s = ctx.input.caseset.lcomb(k);
    const model::CombLoads& l = ctx.input.loadinput.lcomb(k);
    check_thrlimit(s.thrlimit, comb_label(k), f);
    if (s.notanalysed != 1) check_reduction(l, comb_label(k), f);
    check_load_steps(l.stepfirst, l.stepmin, comb_label(k), f);
    for (int j = 1; j <= s.nterms; ++j) {
      const int c = l.term(j).caseno;
      if (c < 1 || c > rc.ncases)
        f.add(comb_label(k) + "LOAD NUMBER " + str(c) + " IS NOT DEFINED (" + str(rc.ncases) + " LOAD CASES)");
    }
  }

  // Pile rows: the pile property of every row; which properties the piles use.
  const model::Arrangeinput& ai = ctx.input.arrangeinput;
  std::vector<int> first_row(InputLimits::kPileTypes + 1, 0);
  for (int i = 1; i <= npiles; ++i) {
    const int p = model == 2 ? ctx.run.arrays.PILEINP2D(i, 3) : ctx.run.arrays.PILEINP3D(i, 3);
    if (p < 1 || p > ai.ntypes)
      f.add("PILE ROW " + str(i) + ": PILE PROPERTY " + str(p) + " IS NOT DEFINED (" + str(ai.ntypes) +
            " PILE PROPERTIES)");
    else if (first_row[p] == 0)
      first_row[p] = i;
  }

  // Pile properties: every section names a cross section of the file; a property that a
  // pile uses needs increments, a length, sections of non-zero length and a positive
  // width (diameter) at both ends of each section.
  const model::Psectinput& ps = ctx.input.psectinput;
  for (int t = 1; t <= ai.ntypes; ++t) {
    const model::PileType& p = ai.type(t);
    const bool used = first_row[t] != 0;
    const std::string lab = prop_label(t);
    const std::string usedby = " (USED BY PILE ROW " + str(first_row[t]) + ")";
    if (used && p.nsect < 1) f.add(lab + "HAS NO SECTIONS" + usedby);
    if (used && p.ninc < 1) f.add(lab + "NUMBER OF INCREMENTS = " + str(p.ninc) + " IS LESS THAN 1" + usedby);
    if (used && !(p.length > 0.0)) f.add(lab + "PILE LENGTH IS 0 OR LESS" + usedby);
    for (int j = 1; j <= p.nsect; ++j) {
      const std::string sec = lab + "SECTION " + str(j) + ": ";
      const int c = p.secxsec(j);
      const bool known = c >= 1 && c <= ps.nxsect;
      if (!known)
        f.add(sec + "CROSS SECTION " + str(c) + " IS NOT DEFINED (" + str(ps.nxsect) + " CROSS SECTIONS)");
      if (!used) continue;
      if (p.secto(j) == p.secfrom(j)) f.add(sec + "THE SECTION HAS ZERO LENGTH" + usedby);
      if (known) {
        const model::CrossSection& x = ps.xsect(c);
        if (!(x.dimtop(1) > 0.0) || !(x.dimbot(1) > 0.0))
          f.add(sec + "WIDTH (DIAMETER) OF CROSS SECTION " + str(c) + " IS 0 OR LESS" + usedby);
      }
    }
  }

  // The cap-slab stage (spatial model, option above 0) takes the place of every cap
  // analysis: it writes no point file and no equivalent-stiffness file, so a case that
  // reads them back (a stiffness or flexibility estimation, a pushover) cannot run.
  const model::Capmode& cm = ctx.input.capmode;
  if (spatial && cm.slabopt > 0) {
    for (int k = 1; k <= rc.ncases; ++k) {
      const model::CaseSettings& s = ctx.input.caseset.lcase(k);
      if (s.notanalysed == 1) continue;
      if (s.anlkind >= 1)
        f.add(case_label(k) + "ANALYSIS KIND = " + str(s.anlkind) + " CANNOT RUN WITH THE CAP-SLAB OPTION " +
              str(cm.slabopt));
      if (s.pushsw > 0) f.add(case_label(k) + "INCREMENTAL LOADING CANNOT RUN WITH THE CAP-SLAB OPTION " + str(cm.slabopt));
    }
  }
  // The slab model (option 2): at least one element each way, and the cap origin, where
  // the resultant acts, inside the slab (offsets as read, cap dimensions as converted).
  if (spatial && cm.slabopt == 2) {
    // Node and element numbers are written in fields of 8 digits.
    constexpr long long kMaxSlabNumber = 99999999;
    const long long ny = cm.slabdiv1, nz = cm.slabdiv2;
    if (ny < 1 || nz < 1)
      f.add("CAP SLAB: SLABNY = " + str(cm.slabdiv1) + " AND SLABNZ = " + str(cm.slabdiv2) +
            ": EACH MUST BE AT LEAST 1");
    else if (ny > kMaxSlabNumber || nz > kMaxSlabNumber ||
             (2 * ny + 1) * (nz + 1) + nz * (ny + 1) > kMaxSlabNumber)
      f.add("CAP SLAB: SLABNY = " + str(cm.slabdiv1) + " AND SLABNZ = " + str(cm.slabdiv2) +
            " GIVE MORE THAN 99999999 NODES");
    const double half_l = 0.5 * CNVMUL12(ctx, edit_input(ctx).caprec.capleny);
    const double half_w = 0.5 * CNVMUL12(ctx, edit_input(ctx).caprec.capwidz);
    if (!(std::fabs(cm.slabgeom1) < half_l) || !(std::fabs(cm.slabgeom2) < half_w))
      f.add("CAP SLAB: THE CAP ORIGIN LIES OUTSIDE THE SLAB (OFFSETS " + msgnum(cm.slabgeom1) + ", " +
            msgnum(cm.slabgeom2) + "; HALF LENGTH " + msgnum(half_l) + ", HALF WIDTH " + msgnum(half_w) + ")");
  }

  // The resultant of the loads of every case and combination at the cap origin, which the
  // echo prints and the analysis applies: a load, a scale factor or a combination factor
  // so large that it is no finite number is no load (the moments are taken with lever arms
  // in the internal length unit, up to 12 times the input's). Checked once the cases and
  // combinations refer only to what is there.
  if (f.empty()) {
    std::array<double, 6> v{};
    const auto finite = [&v] {
      return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(12.0 * x); });
    };
    const std::string what = "THE EQUIVALENT CONCENTRATED LOAD AT THE ORIGIN IS NOT A FINITE NUMBER";
    for (int k = 1; k <= rc.ncases; ++k) {
      analysis::EQLOADORIG(ctx, k, v);
      if (!finite()) f.add(case_label(k) + what);
    }
    for (int k = 1; k <= rc.ncombs; ++k) {
      analysis::EQLOADCOMB(ctx, k, v);
      if (!finite()) f.add(comb_label(k) + what);
    }
  }

  if (!f.empty()) {
    f.write(ctx);
    status = kStatusInputError;
  }
}

}  // namespace trelk::run
