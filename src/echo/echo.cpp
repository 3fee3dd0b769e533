// The frame of the input echo: heading, run-mode lines, TABLE B, the cap width of the
// analysis and the order of the table steps with their status rule.
#include "echo/echo.hpp"

#include <cmath>
#include <string>

#include "echo/channels.hpp"
#include "echo/steps.hpp"
#include "io/format.hpp"
#include "io/listread.hpp"
#include "model/codes.hpp"
#include "io/single_precision.hpp"
#include "core/context.hpp"
#include "core/converters.hpp"

namespace trelk::echo {

namespace {

// TABLE B is written for a cap whose dimensions add up to more than this (1e-10 as a
// single).
constexpr double kCapSizeTol = sp(1e-10);

constexpr int kTitleWidth = 80;

// The name of a unit system as the heading prints it; another code is shown as its
// number.
std::string unit_system_name(int sys) {
  switch (sys) {
    case model::unitsys::kUS: return "ENGL";
    case model::unitsys::kSI: return "METR";
    case model::unitsys::kConsistent: return "OPEN";
    default: return std::to_string(sys);
  }
}

struct Step {
  int id;
  void (*run)(RunContext&, int&);
  int first_section, last_section;  // the input sections the step's tables print
};

// The table steps in the order of the report.
constexpr Step kTableSteps[] = {
    {kStepTableC, ECHOTABLEC, 3, 6},      {kStepTableD, ECHOARRANGE, 7, 7}, {kStepTableE, ECHOTYPES, 8, 9},
    {kStepTableF, ECHOSOIL, 10, 10},      {kStepTablesGHI, ECHOCURVES, 11, 16}, {kStepTableJ, ECHOMCSETS, 17, 19},
    {kStepTablesJ1K, ECHOREDFAC, 20, 22},
};

// Under the tables of sections first to last: a warning for every line of those sections
// whose values ran past the end of its record (a record shifted by a value too many or
// too few shows there).
void surplus_warnings(RunContext& ctx, int first, int last) {
  bool any = false;
  for (const model::SurplusLine& s : ctx.input.surplus) {
    if (s.section < first || s.section > last) continue;
    if (!any) ctx.run.units.write_line(kEchoFile, "");
    any = true;
    ctx.run.units.write_line(kEchoFile, io::surplus_warning(s.line, s.values));
  }
}

// Under the tables of sections first to last: the reader's warnings of values it took in
// a meaning the input did not spell out (a soil-model code built as soft clay).
void read_warnings(RunContext& ctx, int first, int last) {
  bool any = false;
  for (const model::ReadWarning& w : ctx.input.warnings) {
    if (w.section < first || w.section > last) continue;
    if (!any) ctx.run.units.write_line(kEchoFile, "");
    any = true;
    ctx.run.units.write_line(kEchoFile, w.text);
  }
}

}  // namespace

std::string planar_slab_warning(const RunContext& ctx) {
  const int option = ctx.input.capmode.slabopt;
  if (ctx.run.anlctl.model_ctl() != 2 || option <= 0) return "";
  return "     ** WARNING **  CAP SLAB (CONTROL VALUE 4 = " + std::to_string(option) +
         ") BELONGS TO THE SPATIAL MODEL: THIS PLANAR RUN WRITES AND SOLVES NO SLAB MODEL AND ANALYSES THE CAP AS "
         "RIGID";
}

void ECHOINPUT(RunContext& ctx, int& status) {
  ctx.run.ompctl.NTHREADS = 1;
  if (status != 0) return;

  ECHOHEAD(ctx);
  ECHOTABLEB(ctx);
  surplus_warnings(ctx, 1, 2);
  read_warnings(ctx, 1, 2);
  if (const std::string slab = planar_slab_warning(ctx); !slab.empty()) {
    ctx.run.units.write_line(kEchoFile, "");
    ctx.run.units.write_line(kEchoFile, slab);
  }
  CAPWIDTH(ctx);

  for (const Step& s : kTableSteps) {
    s.run(ctx, status);
    if (status == 0) surplus_warnings(ctx, s.first_section, s.last_section);
    if (status == 0) read_warnings(ctx, s.first_section, s.last_section);
    if (status == 0 && ctx.seams.echoprobe) ctx.seams.echoprobe(ctx, s.id, status);
    if (status != 0) {
      // The generated axial curves keep their table file open while they are built.
      ctx.run.units.close(kTzListFile);
      return;
    }
  }
}

void ECHOHEAD(RunContext& ctx) {
  static const io::Format blank2("(/,/)");
  static const io::Format heading("(/,/,/,16X,'*****',5X,'INPUT INFORMATION',5X,'*****')");
  static const io::Format title("(/,/,5X,20A4)");
  static const io::Format type("(/,5X,'ANALYSIS TYPE = ',I1,'D ANALYSIS',5X)");
  static const io::Format batter("(/,5X,'ADJUST DEPTH FOR BATTER PILES')");
  static const io::Format generate("(/,5X,'GENERATE LOAD-DISP (AND T-R) CURVES BASED ON',' SOIL PROFILE')");
  static const io::Format extend("(/,5X,'EXTEND INTERPOLATION FOR L-DP (AND T-R) CURVES')");
  static const io::Format nonsym("(/,5X,'CONSIDER NON SYMMETRIC SECTIONS FOR NONLINEAR EI')");
  static const io::Format units("(/,5X,'UNITS SYSTEM  = ',A4)");

  auto& u = ctx.run.units;
  const auto& a = ctx.run.anlctl;
  io::write(u, kEchoFile, blank2);
  io::write(u, kEchoFile, heading);

  // The title as twenty pieces of four characters: the 80 characters as they stand.
  std::string t = a.title1;
  t.resize(kTitleWidth, ' ');
  std::string_view tv(t);
  const io::Item items[kTitleWidth / 4] = {
      tv.substr(0, 4),  tv.substr(4, 4),  tv.substr(8, 4),  tv.substr(12, 4), tv.substr(16, 4),
      tv.substr(20, 4), tv.substr(24, 4), tv.substr(28, 4), tv.substr(32, 4), tv.substr(36, 4),
      tv.substr(40, 4), tv.substr(44, 4), tv.substr(48, 4), tv.substr(52, 4), tv.substr(56, 4),
      tv.substr(60, 4), tv.substr(64, 4), tv.substr(68, 4), tv.substr(72, 4), tv.substr(76, 4),
  };
  io::write(u, kEchoFile, title, items, kTitleWidth / 4);

  io::write(u, kEchoFile, type, a.model);
  if (a.batter_ctl() == 1) io::write(u, kEchoFile, batter);
  if (a.gen_curves_note_ctl() == 1) io::write(u, kEchoFile, generate);
  if (a.beyond_curve_rule_ctl() == 1) io::write(u, kEchoFile, extend);
  if (a.nonsymmetric_ctl() == 1) io::write(u, kEchoFile, nonsym);
  io::write(u, kEchoFile, units, unit_system_name(ctx.run.numconst.unitsys));
}

void ECHOTABLEB(RunContext& ctx) {
  static const io::Format heading("(/,/,/,5X,'* TABLE B *  PILE CAP OPTIONS')");
  static const io::Format dims(
      "(/,5X,'LENGTH,YY    ( ',A2,' ) = ',1P,G12.4,'   ',/,5X,'WIDTH, ZZ    ( ',A2,' ) = ',G12.4,'   ',/,5X,"
      "'THICKNESS,XX ( ',A2,' ) = ',G12.4)");
  static const io::Format eqdiam("(5X,'EQ. DIAMETER ( ',A2,' ) = ',1P,G12.4)");
  static const io::Format notcons(
      "(/,5X,'* PILE CAP DIMENSIONS ARE NOT CONSIDERED',/,5X,'  FOR THE PILE GROUP ANALYSIS ',/)");
  static const io::Format embedded(
      "(/,5X,'* PILE CAP IS EMBEDDED AND PASSIVE EARTH',/,5X,'  RESISTANCE IN FRONT OF PILE CAP WILL ',"
      "'BE CONSIDERED',/)");
  static const io::Format eqload("(5X,'- USING EQUIVALENT LATERAL LOAD')");
  static const io::Format springs("(5X,'- USING EQUIVALENT LATERAL SPRINGS')");
  static const io::Format spring("(5X,'- USING EQUIVALENT LATERAL SPRING')");
  static const io::Format incr("(5X,'  INCREMENTS = ',I5)");
  static const io::Format soildata("(5X,'- USE SOIL MODEL FROM SOIL DATA')");
  static const io::Format fhdsoil("(5X,'- USE FHD MODEL BASED ON SOIL ','PARAMETERS')");
  static const io::Format fhdgiven("(5X,'- USE FHD MODEL, PARAMETERS:    ')");
  static const io::Format fhdvalues(
      "(5X,'  K50    (',A3,'/',A2,'/',A2,') = ',1P,G12.4,'   ',/,5X,'  F ULT  (',A3,'/',A2,')    = ',G12.4,'   ',/,"
      "5X,'  Y MAX  (',A2,')        = ',G12.4)");

  auto& u = ctx.run.units;
  const auto& c = ctx.input.caprec;
  const auto& p = ctx.input.cappassin;
  const auto& un = ctx.tables.unitnames;
  const int option = ctx.run.anlctl.embedded_cap_ctl();
  if (!(option >= 1 || c.capleny + c.capwidz + c.capthkx > kCapSizeTol)) return;

  io::write(u, kEchoFile, heading);
  const auto& L = un.ULARGE2;
  io::write(u, kEchoFile, dims, L, run::CNVDIV12(ctx, c.capleny), L, run::CNVDIV12(ctx, c.capwidz), L,
            run::CNVDIV12(ctx, c.capthkx));
  if (c.capeqdiam > 0.0) io::write(u, kEchoFile, eqdiam, L, run::CNVDIV12(ctx, c.capeqdiam));

  if (option <= 0) {
    io::write(u, kEchoFile, notcons);
    return;
  }
  io::write(u, kEchoFile, embedded);
  if (option == 2) {
    if (p.springs == 0) {
      io::write(u, kEchoFile, eqload);
    } else {
      io::write(u, kEchoFile, springs);
      io::write(u, kEchoFile, incr, p.nincr);
    }
  } else if (option == 3) {
    if (p.springs == 0) {
      io::write(u, kEchoFile, eqload);
    } else {
      io::write(u, kEchoFile, spring);
      io::write(u, kEchoFile, incr, p.nincr);
    }
    if (p.soilmodel == 0) {
      io::write(u, kEchoFile, soildata);
    } else if (p.soilmodel == 1) {
      io::write(u, kEchoFile, fhdsoil);
    } else {
      io::write(u, kEchoFile, fhdgiven);
      const auto& S = un.ULEN2;
      io::write(u, kEchoFile, fhdvalues, un.UFORCE3, S, S, p.k50, un.UFORCE3, S, p.fult, S, p.ymax);
    }
  }
}

void CAPWIDTH(RunContext& ctx) {
  const auto& c = ctx.input.caprec;
  double w = c.capwidz;
  if (ctx.run.anlctl.model == 3) w = std::sqrt(c.capleny * c.capleny + c.capwidz * c.capwidz);
  if (ctx.run.anlctl.embedded_cap_ctl() >= 1 && c.capeqdiam > 0.0) w = c.capeqdiam;
  ctx.tables.capanl.capwid = w;
}

void ECHOKEEP(RunContext& ctx, int flag, std::string_view name) {
  static const io::Format kept("('  -  ',A10,'WILL BE KEPT CONSTANT FOR THE ANALYSIS')");
  static const io::Format change("('  -  ',A10,'WILL CHANGE FOR THE ANALYSIS')");
  std::string n(name.substr(0, 10));
  n.resize(10, ' ');
  io::write(ctx.run.units, kEchoFile, flag != 0 ? kept : change, n);
}

}  // namespace trelk::echo
