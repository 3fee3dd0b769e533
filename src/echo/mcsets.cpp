// TABLE J of the input echo: the moment-curvature sets (MCSETS).
//
// Set numbers: the user sets keep their input numbers 1..NU; every nonlinear cross
// section that is not a user-defined-EI section then gets the next number for its first
// bending axis and, in the spatial model, the one after for its second axis, in the
// order of the cross sections (the numbering the pile-type tables already hold).
//
// The moment-curvature data of a cross section come in two input sections: the curves of
// section 18 (one per axial-load level: r1 the axial load, then the points) and the
// elastic-plastic data of section 19, one curve per level in the same order, whose point
// list holds the leading point numbered 0 and then points 1..n (n = point count - 1),
// and whose integers i1 and i2 are the yield-point numbers a and b.
//
// A set is stored so that the rigidity routine reads it directly: its curves in the
// order of the levels (ascending axial load, checked when the nonlinear rigidity is
// asked for), points (MCCURV, MCMOM) from 1, MCEPFLAG 1 for an elastic-perfectly plastic
// set with the points of its description (3 or 5).
#include <algorithm>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "core/fileopen.hpp"
#include "core/status.hpp"
#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "echo/xsect.hpp"
#include "io/format.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"
#include "shared/logtexts.hpp"

namespace trelk::echo {

namespace {

using report::PRTBLANK;
using report::PRTCHARS;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;

constexpr int kRuntime = model::fch::RUNTIMEFILE;
constexpr std::size_t kMomCurvLine = 256;  // characters of a line of the host's account

void refuse(RunContext& ctx, int& status, int code, const std::string& text) {
  static const io::Format fmt("(/,29X,'" TRELK_TEXT_INPUT_ERROR "',/,5X,A)");
  io::write(ctx.run.units, kRuntime, fmt, text);
  ctx.run.units.flush(kRuntime);
  status = code;
}

int xsect_count(const RunContext& ctx) {
  return std::clamp(ctx.input.psectinput.nxsect, 0, model::InputLimits::kCrossSections);
}

// The elastic-plastic shape test of a user set (exact comparisons; a set without curves
// passes).
bool elastic_plastic(const model::McSet& s, bool nonsym) {
  for (int c = 1; c <= s.curve.size(); ++c) {
    const auto& v = s.curve(c);
    if (nonsym) {
      if (v.npts != 5 || v.mom(3) != 0.0 || v.curv(3) != 0.0 || v.mom(1) != v.mom(2) || v.mom(4) != v.mom(5))
        return false;
    } else {
      if (v.npts != 3 || v.mom(1) != 0.0 || v.curv(1) != 0.0 || v.mom(2) != v.mom(3)) return false;
    }
  }
  return true;
}

// Copies the points of an input curve (npts as read, bounded by the list).
template <class In>
void copy_points(model::McSetCurve& v, const In& in) {
  const int n = std::min({in.npts, in.mom.size(), in.curv.size()});
  v.npts = std::max(n, 0);
  v.mom.resize(v.npts);
  v.curv.resize(v.npts);
  for (int i = 1; i <= v.npts; ++i) {
    v.mom(i) = in.mom(i);
    v.curv(i) = in.curv(i);
  }
}

void user_sets(RunContext& ctx) {
  static const io::Format head("(/,/,/,5X,'* TABLE J *   MOMENT CURVATURE SETS    ')");
  static const io::Format user("(/,/,5X,'  USER DEFINED MOMENT CURVATURE')");
  static const io::Format nsets("(/,7X,'NUM OF SETS :',I3)");
  static const io::Format set("(/,/,7X,'CURVE SET',I3,10X,'NUM OF CURVES',I3,/)");
  static const io::Format curve("(/,8X,'CURVE',I3,6X,'        AXIAL LOAD ',3X,E10.3,A4,/)");
  static const io::Format cols(
      "(12X,'POINT',14X,'MOMENT',13X,'CURVATURE',/,12X,'     ',13X,A4,'-',A2,13X,'RADIAN/',A2)");
  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const auto& in = ctx.input.mcurves;
  auto& ms = ctx.tables.mcsets;
  const int nu = ms.count;
  io::write(u, kEchoFile, head);
  if (nu < 1) return;
  const bool nonsym = ctx.run.anlctl.nonsymmetric_ctl() != 0;
  for (int s = 1; s <= nu && s <= in.user.size(); ++s) {
    const auto& is = in.user(s);
    auto& st = ms.set(s);
    st.curve.resize(is.curve.size());
    for (int c = 1; c <= is.curve.size(); ++c) {
      st.curve(c).axial = is.curve(c).axial;
      copy_points(st.curve(c), is.curve(c));
    }
    if (elastic_plastic(st, nonsym)) {
      st.epflag = 1;
      for (int c = 1; c <= st.curve.size(); ++c) {
        auto& v = st.curve(c);
        v.epnpts = v.npts;
        v.epmom = v.mom;
        v.epcurv = v.curv;
      }
    } else {
      st.epflag = 0;
    }
  }
  io::write(u, kEchoFile, user);
  io::write(u, kEchoFile, nsets, nu);
  for (int s = 1; s <= nu; ++s) {
    const auto& st = ms.set(s);
    io::write(u, kEchoFile, set, s, st.curve.size());
    for (int c = 1; c <= st.curve.size(); ++c) {
      const auto& v = st.curve(c);
      io::write(u, kEchoFile, curve, c, run::KIPFROMLB(ctx, v.axial), un.UFORCEK4);
      io::write(u, kEchoFile, cols, un.UFORCEK4, un.ULEN2, un.ULEN2);
      for (int i = 1; i <= v.npts; ++i) {
        PRTBLANK(ctx, kEchoFile, 10);
        PRTINT(ctx, kEchoFile, 5, i);
        PRTBLANK(ctx, kEchoFile, 11);
        PRTREAL(ctx, kEchoFile, 12, 5, run::KIPFROMLB(ctx, v.mom(i)));
        PRTBLANK(ctx, kEchoFile, 9);
        PRTREAL(ctx, kEchoFile, 12, 5, v.curv(i));
        PRTEOL(ctx, kEchoFile);
      }
    }
  }
}

// Point k (0..n) of the elastic-plastic data of a section curve: k = 0 is the first
// point of its list.
void ep_point(const model::McSectionCurve& e, int k, model::McSetCurve& v, int j) {
  v.epmom(j) = e.mom(k + 1);
  v.epcurv(j) = e.curv(k + 1);
}

// The elastic-plastic description of a level from its section-19 curve; false when the
// data do not hold the points it names.
bool ep_description(const model::McSectionCurve& e, bool nonsym, model::McSetCurve& v) {
  const int np = std::min({e.npts, e.mom.size(), e.curv.size()});
  const int n = np - 1;
  const int a = e.i1, b = e.i2;
  if (n < 0 || a < 0 || a > n || (nonsym && (b < 0 || b > n))) return false;
  v.epnpts = nonsym ? 5 : 3;
  v.epmom.resize(v.epnpts);
  v.epcurv.resize(v.epnpts);
  ep_point(e, 0, v, 1);
  ep_point(e, a, v, 2);
  if (nonsym) {
    v.epmom(3) = v.epcurv(3) = 0.0;
    ep_point(e, b, v, 4);
    ep_point(e, n, v, 5);
  } else {
    ep_point(e, n, v, 3);
  }
  return true;
}

// The sets of the nonlinear cross sections; `filled` marks every set made. Returns
// false (status set) when the elastic-plastic data of a section that the nonlinear
// rigidity will read do not hold the points they name.
bool section_sets(RunContext& ctx, std::vector<bool>& filled, int& status) {
  const bool spatial = ctx.run.anlctl.model != 2;
  const bool nonsym = ctx.run.anlctl.nonsymmetric_ctl() != 0;
  const bool used = ctx.run.anlctl.nonlinear_ei_ctl() >= 1;
  const auto& in = ctx.input.mcurves;
  auto& ms = ctx.tables.mcsets;
  const int nx = std::min({in.sec18.nsets, in.sec18.dir1.size(), xsect_count(ctx)});
  int m = ms.count;
  for (int x = 1; x <= nx; ++x) {
    const auto& sec = ctx.input.psectinput.xsect(x);
    if (sec.nonlin != 1 || sec.nltype == xs::kUserEI) continue;
    for (int d = 1; d <= (spatial ? 2 : 1); ++d) {
      ++m;
      auto& st = ms.set(m);
      filled[static_cast<std::size_t>(m)] = true;
      const auto& l18 = in.sec18.dir(d);
      if (x > l18.size()) continue;
      const auto& levels = l18(x);
      st.curve.resize(levels.curve.size());
      for (int c = 1; c <= levels.curve.size(); ++c) {
        st.curve(c).axial = levels.curve(c).r1;
        copy_points(st.curve(c), levels.curve(c));
      }
      st.epflag = 0;
      if (xs::mcepflag(sec) != 1) continue;
      const auto& l19 = in.sec19.dir(d);
      bool ok = x <= l19.size() && l19(x).curve.size() >= st.curve.size();
      for (int c = 1; ok && c <= st.curve.size(); ++c) ok = ep_description(l19(x).curve(c), nonsym, st.curve(c));
      if (ok) {
        st.epflag = 1;
      } else if (used) {
        refuse(ctx, status, kStatusInputError,
               "CROSS SECTION " + std::to_string(x) + ": THE ELASTIC-PLASTIC MOMENT-CURVATURE DATA OF AXIS " +
                   std::to_string(d) + " DO NOT HOLD THE POINTS THEY NAME");
        return false;
      }
    }
  }
  return true;
}

// The number of sets the step makes: the user sets, then one or two per nonlinear cross
// section that the moment-curvature data cover.
int set_total(const RunContext& ctx) {
  const auto& in = ctx.input.mcurves;
  const int nx = std::min({in.sec18.nsets, in.sec18.dir1.size(), xsect_count(ctx)});
  int m = ctx.tables.mcsets.count;
  for (int x = 1; x <= nx; ++x) {
    const auto& sec = ctx.input.psectinput.xsect(x);
    if (sec.nonlin == 1 && sec.nltype != xs::kUserEI) m += ctx.run.anlctl.model != 2 ? 2 : 1;
  }
  return m;
}

// The host's account of the sets of the cross sections, line by line. Where the file set
// found another user's file under its name (left closed, ctx.run.mcv_refusal), nothing of
// it is read: the run ends with the file error, the runtime log naming the file, its owner
// and how to go on, under the heading written (the echo then shows that the run came to
// read such data).
void copy_account(RunContext& ctx, int& status) {
  static const io::Format head("(/,/,5X,'  " TRELK_TEXT_MCV_HEADING "',/)");
  static const io::Format refused("(/,29X,'" TRELK_TEXT_FILE_ERROR "',/,5X,A)");
  auto& u = ctx.run.units;
  io::write(u, kEchoFile, head);
  if (!ctx.run.mcv_refusal.empty()) {
    io::write(u, kRuntime, refused,
              "THE MOMENT-CURVATURE FILE IS NOT READ: " + run::file_path(ctx, model::frec::MOMCURVFILE) +
                  ctx.run.mcv_refusal);
    u.flush(kRuntime);
    status = kStatusFileError;
    return;
  }
  std::string line;
  while (u.read_line(kMomCurvFile, line)) {
    if (line.size() > kMomCurvLine) line.resize(kMomCurvLine);
    PRTCHARS(ctx, kEchoFile, line);
    PRTEOL(ctx, kEchoFile);
  }
  if (u.read_failed(kMomCurvFile))
    refuse(ctx, status, kStatusFileError,
           "THE MOMENT-CURVATURE FILE CANNOT BE READ: " + u.path(kMomCurvFile));
}

// With the nonlinear rigidity asked for: every set's axial loads strictly ascending (the
// rigidity routine interpolates between the levels and divides by their difference), and
// every set number of a pile section a set that this step filled.
void check_sets(RunContext& ctx, const std::vector<bool>& filled, int& status) {
  if (ctx.run.anlctl.nonlinear_ei_ctl() < 1) return;
  const auto& ms = ctx.tables.mcsets;
  for (int s = 1; s <= ms.set.size(); ++s) {
    const auto& st = ms.set(s);
    for (int c = 2; c <= st.curve.size(); ++c) {
      if (!(st.curve(c).axial > st.curve(c - 1).axial)) {
        refuse(ctx, status, kStatusInputError,
               "MOMENT-CURVATURE SET " + std::to_string(s) + ": THE AXIAL LOADS OF ITS CURVES " + std::to_string(c - 1) +
                   " AND " + std::to_string(c) + " ARE NOT IN STRICTLY ASCENDING ORDER");
        return;
      }
    }
  }
  const bool spatial = ctx.run.anlctl.model != 2;
  const auto& pt = ctx.tables.piletypes;
  const auto& ps = *ctx.tables.psecttables;
  const auto is_filled = [&](int n) {
    return n >= 1 && n < static_cast<int>(filled.size()) && filled[static_cast<std::size_t>(n)];
  };
  for (int t = 1; t <= model::kMaxPileTypes; ++t) {
    const int ns = std::clamp(pt.PTNSECT(t), 0, model::kMaxSections);
    for (int k = 1; k <= ns; ++k) {
      const int n1 = ps.SECMCTAB1(t, k), n2 = spatial ? ps.SECMCTAB2(t, k) : 0;
      const int bad = (n1 != 0 && !is_filled(n1)) ? n1 : ((n2 != 0 && !is_filled(n2)) ? n2 : 0);
      if (bad == 0) continue;
      refuse(ctx, status, kStatusInputError,
             "CROSS SECTION " + std::to_string(ps.SECXSEC(t, k)) + " NAMES MOMENT-CURVATURE SET " +
                 std::to_string(bad) + ", WHICH THE MOMENT-CURVATURE INPUT DOES NOT GIVE");
      return;
    }
  }
}

}  // namespace

void ECHOMCSETS(RunContext& ctx, int& status) {
  auto& ms = ctx.tables.mcsets;
  ms.count = std::max(ctx.input.mcurves.nusersets, 0);
  ms.set.resize(set_total(ctx));
  std::vector<bool> filled(static_cast<std::size_t>(ms.set.size()) + 1, false);
  if (ctx.run.anlctl.nonlinear_ei_ctl() >= 1) {
    user_sets(ctx);
    for (int s = 1; s <= std::min(ms.count, ctx.input.mcurves.user.size()); ++s) filled[static_cast<std::size_t>(s)] = true;
  }
  if (!section_sets(ctx, filled, status)) return;
  if (ms.set.size() > ms.count) {
    copy_account(ctx, status);
    if (status != 0) return;
  }
  check_sets(ctx, filled, status);
}

}  // namespace trelk::echo
