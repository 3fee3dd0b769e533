// TABLE E of the input echo: pile types, pile sections, the description of every cross
// section and the table of cross-section properties. Values are printed in the units of
// the input.
#include <algorithm>
#include <string>

#include "core/context.hpp"
#include "core/converters.hpp"
#include "echo/channels.hpp"
#include "echo/piletypes.hpp"
#include "echo/xsect.hpp"
#include "io/format.hpp"
#include "model/codes.hpp"
#include "report/common/print.hpp"

namespace trelk::echo {

namespace {

using report::PRTBLANK;
using report::PRTEOL;
using report::PRTINT;
using report::PRTREAL;
// Shorthand for the echo file unit that every write in this file targets.
constexpr int E = kEchoFile;

// A negative count gives 0, so the loops print nothing, and a count above kCrossSections is cut to
// that limit.
int xsect_count(const RunContext& ctx) {
  return std::clamp(ctx.input.psectinput.nxsect, 0, model::InputLimits::kCrossSections);
}

// The section length unit: inches, millimetres, blank in consistent units.
std::string sect_unit(const RunContext& ctx) {
  // In consistent units two blanks are returned, so the A2 fields that take this unit are filled
  // with spaces instead of a unit name.
  return ctx.run.numconst.unitsys == model::unitsys::kConsistent ? std::string("  ") : ctx.tables.unitnames.USMALL2;
}

// ---- Labelled lines of the cross-section description ------------------------------------

enum class Kind { Length, Area, Stress, Moment, Force, Count, Loss, Plain };

// The label part of a line: 6 blanks, the label in 19 characters and " : " (a label of 20
// characters is followed by ": " directly).
void label(RunContext& ctx, const std::string& text) {
  // Both branches make the label text 22 characters long. For example "YOUNG MODULUS" (13) is
  // padded to 19 and gets " : ", while "FRACT. PRESS. LOSSES" (20) takes the first branch and gets
  // ": ", so the values of both line up in the same column.
  std::string l = text;
  if (l.size() >= 20) {
    l = l.substr(0, 20) + ": ";
  } else {
    l.resize(19, ' ');
    l += " : ";
  }
  // The 5X and the quoted blank put the label at column 7. The trailing backslash keeps the record
  // open, so the value and unit written after it land on the same line.
  static const io::Format f("(5X,' ',A,\\)");
  io::write(ctx.run.units, E, f, l);
}

// Count values pass through unchanged. Stress, Moment, Force and Loss fall to the default and go
// through KIPFROMLB, and Plain is scaled like Area.
double convert(RunContext& ctx, Kind k, double v) {
  switch (k) {
    case Kind::Length: return run::CNVMUL1E3(ctx, v);
    case Kind::Area: return run::CNVMUL1E6(ctx, v);
    case Kind::Plain: return run::CNVMUL1E6(ctx, v);
    case Kind::Count: return v;
    default: return run::KIPFROMLB(ctx, v);
  }
}

// The unit written after a value of the kind.
void unit(RunContext& ctx, Kind k) {
  // Every unit format starts with one blank and keeps the record open. The unit text is pieced
  // together from the unitnames entries passed in.
  static const io::Format len("(' ',A2,\\)");
  static const io::Format area("(' ',A2,A2,A1,\\)");
  static const io::Format stress("(' ',A3,A1,A2,A2,A1,\\)");
  static const io::Format moment("(' ',A3,A1,A2,\\)");
  static const io::Format force("(' ',A3,\\)");
  static const io::Format blank("(' ',\\)");
  const auto& un = ctx.tables.unitnames;
  auto& u = ctx.run.units;
  switch (k) {
    case Kind::Length: io::write(u, E, len, sect_unit(ctx)); break;
    case Kind::Area: io::write(u, E, area, sect_unit(ctx), un.UPOW, un.USQ); break;
    case Kind::Stress: io::write(u, E, stress, un.UFORCEK3, un.USLASH, un.ULEN2, un.UPOW, un.USQ); break;
    case Kind::Moment: io::write(u, E, moment, un.UFORCEK3, un.UDASH, un.ULEN2); break;
    case Kind::Force: io::write(u, E, force, un.UFORCEK3); break;
    // Loss writes only the blank. Count and Plain fall to the default and write nothing after the
    // value.
    case Kind::Loss: io::write(u, E, blank); break;
    default: break;
  }
}

// Writes one whole line: label, value, unit, end of line. A Count value is printed as an integer
// cut by static_cast (3.0 prints 3) with no unit. Every other kind is converted by convert() and
// printed 13 wide with 5 decimals, followed by its unit.
void line(RunContext& ctx, const std::string& text, Kind k, double v) {
  label(ctx, text);
  if (k == Kind::Count) {
    PRTINT(ctx, E, 13, static_cast<int>(v));
  } else {
    PRTREAL(ctx, E, 13, 5, convert(ctx, k, v));
    unit(ctx, k);
  }
  PRTEOL(ctx, E);
}

// A tapered line: top value, a blank, its unit in 9 characters, bottom value, a blank and
// its unit.
void tapered_line(RunContext& ctx, const std::string& text, Kind k, double top, double bot) {
  // The top value goes in the first column, converted the same way as in line().
  label(ctx, text);
  PRTREAL(ctx, E, 13, 5, convert(ctx, k, top));
  // The top unit is built here as one string rather than through unit(), so it can be padded to a
  // fixed width before the bottom value. Force, Loss, Count and Plain leave it empty.
  std::string un;
  {
    const auto& n = ctx.tables.unitnames;
    switch (k) {
      case Kind::Length: un = sect_unit(ctx); break;
      case Kind::Area: un = sect_unit(ctx) + n.UPOW + n.USQ; break;
      case Kind::Stress: un = n.UFORCEK3 + n.USLASH + n.ULEN2 + n.UPOW + n.USQ; break;
      case Kind::Moment: un = n.UFORCEK3 + n.UDASH + n.ULEN2; break;
      default: break;
    }
  }
  // The blank plus the unit is padded or cut to exactly 10 characters. For example " in" becomes "
  // in" plus 7 blanks. A stress unit made of pieces 3+1+2+2+1 = 9 characters wide, as in unit()'s
  // stress format, fills the 10 exactly.
  std::string first = " " + un;
  first.resize(10, ' ');
  static const io::Format text10("(A10,\\)");
  io::write(ctx.run.units, E, text10, first);
  PRTREAL(ctx, E, 13, 5, convert(ctx, k, bot));
  // The bottom value's unit goes through unit(), so it ends up with the same text as the top unit,
  // only without the padding.
  unit(ctx, k);
  PRTEOL(ctx, E);
}

// This format has no trailing backslash, so the type line ends its own record. The name is
// appended directly after the colon and so carries its own leading blank.
void type_line(RunContext& ctx, const std::string& name) {
  static const io::Format f("(5X,' CROSS SECTION TYPE  :',A)");
  io::write(ctx.run.units, E, f, name);
}

// Family codes 0 to 3, 11 and 12 have their own label. Any other code prints the generic AISC
// label.
void aisc_family_line(RunContext& ctx, int fam) {
  switch (fam) {
    case 0: type_line(ctx, " AISC SECTION (W) "); break;
    case 1: type_line(ctx, " AISC SECTION (M) "); break;
    case 2: type_line(ctx, " AISC SECTION (S) "); break;
    case 3: type_line(ctx, " AISC SECTION (HP)"); break;
    case 11: type_line(ctx, " AISC SECTION (HSS) "); break;
    case 12: type_line(ctx, " AISC SECTION (PIPE)"); break;
    default: type_line(ctx, " AISC SECTION       "); break;
  }
}

void aisc_name(RunContext& ctx, const std::string& name) {
  static const io::Format f("(5X,' AISC SECTION NAME   : ',A32)");
  // The name is cut or padded to exactly 32 characters to fill the A32 field.
  std::string n = name.substr(0, 32);
  n.resize(32, ' ');
  io::write(ctx.run.units, E, f, n);
}

// ---- Elastic cross sections ----------------------------------------------------------------

void elastic(RunContext& ctx, const model::CrossSection& c) {
  static const io::Format with1("(5X,' TYPE',16X,': ',' ELASTIC WITH')");
  static const io::Format with2("(5X,5X,16X,2X,' SPEC. MOMENT CAPACITY')");
  static const io::Format plain("(5X,' TYPE                : ',' ELASTIC')");
  static const io::Format taper("(5X,' TAPERED SECTION       ','         TOP                  BOTTOM')");
  auto& u = ctx.run.units;
  // Model 3 marks the spatial analysis, which adds the shear modulus and a second plastic moment
  // about the other axis.
  const bool spatial = ctx.run.anlctl.model == 3;
  // Any nonzero specmcap selects the two-line heading. The plastic moment lines further down are
  // printed only when specmcap is exactly 1.
  if (c.specmcap != 0) {
    io::write(u, E, with1);
    io::write(u, E, with2);
  } else {
    io::write(u, E, plain);
  }
  // Selects the bottom or top value of dimension j. The index j follows the slot numbers used
  // below, for example 1 for the equivalent or external diameter and 7 for the flange thickness.
  const auto dim = [&](int j, bool bot) { return bot ? c.dimbot(j) : c.dimtop(j); };
  // Indexed by shape 0 to 4. Shape 5, the AISC case, prints its type line through aisc_family_line
  // instead.
  static const char* kShapes[] = {" GENERAL SECTION  ", " CIRCULAR PIPE    ", " RECTANGULAR PIPE ", " I SECTION        ",
                                  " H SECTION        "};

  // Any tapered value other than 1 is printed as a prismatic section with single values.
  if (c.tapered != 1) {
    const auto L = [&](const char* t, int j) { line(ctx, t, Kind::Length, dim(j, false)); };
    switch (c.shape) {
      case 0: type_line(ctx, kShapes[0]); L("EQUIVALENT DIAMETER", 1); break;
      case 1: type_line(ctx, kShapes[1]); L("EXTERNAL DIAMETER", 1); L("INTERNAL DIAMETER", 2); break;
      case 2:
        type_line(ctx, kShapes[2]);
        L("EQUIVALENT DIAMETER", 1); L("EXTERNAL WIDTH", 3); L("EXTERNAL DEPTH", 4);
        L("INTERNAL WIDTH", 5); L("INTERNAL DEPTH", 6);
        break;
      case 3:
      case 4:
        type_line(ctx, kShapes[c.shape]);
        L("EQUIVALENT DIAMETER", 1); L("EXTERNAL WIDTH", 3); L("EXTERNAL DEPTH", 4);
        L("FLANGE THICKNESS", 7); L("WEB THICKNESS", 8);
        break;
      case 5:
        aisc_family_line(ctx, c.aiscfam);
        aisc_name(ctx, c.name2);
        // aiscdflag only picks the label for dimension 1. The value printed is the same either
        // way.
        L(c.aiscdflag != 0 ? "EXTERNAL DIAMETER" : "EQUIVALENT DIAMETER", 1);
        // Families 12 and above are printed with an internal diameter and the wall thickness
        // aiscwall. Lower families get the flange and web dimensions.
        if (c.aiscfam >= 12) {
          L("INTERNAL DIAMETER", 2);
          line(ctx, "THICKNESS", Kind::Length, c.aiscwall);
        } else {
          L("EXTERNAL WIDTH", 3); L("EXTERNAL DEPTH", 4); L("FLANGE THICKNESS", 7); L("WEB THICKNESS", 8);
        }
        break;
      // A shape outside 0 to 5 prints no type line and no dimensions, but the modulus lines below
      // are still written.
      default: break;
    }
    line(ctx, "YOUNG MODULUS", Kind::Stress, xs::young(c, false));
    if (spatial && c.shape != 0) line(ctx, "SHEAR MODULUS", Kind::Stress, xs::shearmod(c, false));
    if (c.specmcap == 1) {
      if (spatial) {
        line(ctx, "PLASTIC MOMENT ZZ", Kind::Moment, xs::mn(c, false));
        line(ctx, "PLASTIC MOMENT YY", Kind::Moment, xs::mn2(c, false));
      } else {
        line(ctx, "PLASTIC MOMENT", Kind::Moment, xs::mn(c, false));
      }
    }
    // Returning here keeps the tapered layout below for sections with tapered exactly 1.
    return;
  }

  // In the tapered layout any shape outside 0 to 3, including the AISC shape 5, gets the H-section
  // label.
  type_line(ctx, c.shape >= 0 && c.shape <= 3 ? kShapes[c.shape] : kShapes[4]);
  io::write(u, E, taper);
  const auto T = [&](const char* t, int j) { tapered_line(ctx, t, Kind::Length, dim(j, false), dim(j, true)); };
  switch (c.shape) {
    case 0: T("EQUIVALENT DIAMETER", 1); break;
    case 1: T("EXTERNAL DIAMETER", 1); T("INTERNAL DIAMETER", 2); break;
    case 2:
      T("EQUIVALENT DIAMETER", 1); T("EXTERNAL WIDTH", 3); T("EXTERNAL DEPTH", 4);
      T("INTERNAL WIDTH", 5); T("INTERNAL DEPTH", 6);
      break;
    // This branch covers shapes 3 and 4 and every other shape, printing the flange and web set.
    default:
      T("EQUIVALENT DIAMETER", 1); T("EXTERNAL WIDTH", 3); T("EXTERNAL DEPTH", 4);
      T("FLANGE THICKNESS", 7); T("WEB THICKNESS", 8);
      break;
  }
  // In the tapered layout every property line carries both the top (false) and the bottom (true)
  // value from the xs accessors.
  tapered_line(ctx, "YOUNG MODULUS", Kind::Stress, xs::young(c, false), xs::young(c, true));
  if (spatial && c.shape != 0)
    tapered_line(ctx, "SHEAR MODULUS", Kind::Stress, xs::shearmod(c, false), xs::shearmod(c, true));
  if (c.specmcap == 1) {
    if (spatial) {
      tapered_line(ctx, "PLASTIC MOMENT ZZ", Kind::Moment, xs::mn(c, false), xs::mn(c, true));
      tapered_line(ctx, "PLASTIC MOMENT YY", Kind::Moment, xs::mn2(c, false), xs::mn2(c, true));
    } else {
      tapered_line(ctx, "PLASTIC MOMENT", Kind::Moment, xs::mn(c, false), xs::mn(c, true));
    }
  }
}

// ---- Nonlinear cross sections ---------------------------------------------------------------

void word(RunContext& ctx, const char* text, bool open = false) {
  // With open the record stays unfinished for more output on the same line. Otherwise the word
  // ends the line.
  static const io::Format kept("(5X,A,\\)");
  static const io::Format ended("(5X,A)");
  io::write(ctx.run.units, E, open ? kept : ended, text);
}

// A word line after its label, on the same line.
void worded(RunContext& ctx, const char* lbl, const char* text) {
  // The caller pads the label itself (for example "STRAND TYPE        "), since this format adds
  // no padding before " : ".
  static const io::Format l("(5X,' ',A,' : ',\\)");
  io::write(ctx.run.units, E, l, lbl);
  word(ctx, text);
}

// The bar list of the reinforcement or the strands.
void bar_list(RunContext& ctx, const model::CrossSection& c, bool strands, int layout) {
  // The same routine serves strands and rebars. Both counts are clamped to kRebars, and a negative
  // count prints only the header line.
  const auto& bars = strands ? c.strand : c.rebar;
  const int n = std::clamp(strands ? c.nstrands : c.nrebars, 0, model::InputLimits::kRebars);
  const std::string u = sect_unit(ctx);
  static const io::Format u2("(' ',A2,\\)");
  static const io::Format u2sq("(' ',A2,'^2',\\)");
  auto& un = ctx.run.units;
  // Layouts 0 and 1 get two coordinate columns. Layout 2 and above (manual) adds an area column
  // and a diameter column in front of them.
  if (layout < 2) {
    word(ctx, strands ? " STRAND COORDS       : " : " REINF. COORDS       : ", true);
    // The blank counts place the unit labels over the value columns below, which are 13 wide and
    // separated by 3 blanks.
    PRTBLANK(ctx, E, 7);
    io::write(un, E, u2, u);
    PRTBLANK(ctx, E, 13);
    io::write(un, E, u2, u);
  } else {
    word(ctx, strands ? " STRAND A , D, COORDS: " : " REINF. A , D, COORDS: ", true);
    PRTBLANK(ctx, E, 6);
    io::write(un, E, u2sq, u);
    for (int i = 0; i < 3; ++i) {
      PRTBLANK(ctx, E, i == 0 ? 12 : 13);
      io::write(un, E, u2, u);
    }
  }
  PRTEOL(ctx, E);
  static const io::Format rebar("(5X,' - REBAR ',I4,7X,' : ',\\)");
  static const io::Format strand("(5X,' - STRAND ',I4,6X,' : ',\\)");
  // Bars are numbered from 1, matching the 1-based bars(k) accessor.
  for (int k = 1; k <= n; ++k) {
    const model::Bar& b = bars(k);
    io::write(un, E, strands ? strand : rebar, k);
    // In manual layouts each bar carries its own area and diameter, so these are printed per bar
    // before the coordinates.
    if (layout >= 2) {
      PRTREAL(ctx, E, 13, 5, run::CNVMUL1E6(ctx, b.area));
      PRTBLANK(ctx, E, 3);
      PRTREAL(ctx, E, 13, 5, run::CNVMUL1E3(ctx, b.diam));
      PRTBLANK(ctx, E, 3);
    }
    PRTREAL(ctx, E, 13, 5, run::CNVMUL1E3(ctx, b.c1));
    PRTBLANK(ctx, E, 3);
    PRTREAL(ctx, E, 13, 5, run::CNVMUL1E3(ctx, b.c2));
    PRTEOL(ctx, E);
  }
}

void nonlinear(RunContext& ctx, const model::CrossSection& c) {
  static const io::Format head("(5X,' TYPE                : ',' NONLINEAR')");
  io::write(ctx.run.units, E, head);
  // The nltype value t selects the type line in step 1. A value outside the listed cases prints no
  // type line, and each later step tests t against its own range.
  const int t = c.nltype;
  const auto L = [&](const char* lbl, double v) { line(ctx, lbl, Kind::Length, v); };
  const auto S = [&](const char* lbl, double v) { line(ctx, lbl, Kind::Stress, v); };
  // The equivalent diameter comes from the section's top value and is reused by several types.
  const double eqd = xs::diam(c, false);
  const auto& d = c.nldim;
  // nlopt(1) picks H over I, nlopt(2) the embedded steel section of type 3, nlopt(3) the AISC
  // family, and nlopt(4) whether the equivalent diameter of type 9 is suppressed.
  const int hflag = c.nlopt(1), embed = c.nlopt(2), fam = c.nlopt(3), eqflag = c.nlopt(4);

  // 1. Type line and opening lines.
  switch (t) {
    case 1: type_line(ctx, " RECTANGULAR CONCRETE PILE  "); L("EQUIVALENT DIAMETER", eqd); L("EXTERNAL WIDTH", d(1)); L("EXTERNAL DEPTH", d(2)); break;
    case 2: type_line(ctx, " ROUND CONCRETE SHAFT       "); L("EXTERNAL DIAMETER", d(1)); break;
    case 3: type_line(ctx, " ROUND CONC. SHAFT, CASING (AND STEEL SECTION)"); L("CONCRETE DIAMETER", d(1)); break;
    case 4: type_line(ctx, " ROUND PRESTRESSED PILE     "); L("EXTERNAL DIAMETER", d(1)); L("VOID DIAMETER", d(3)); break;
    case 5:
      type_line(ctx, " SQUARE PRESTRESSED PILE    ");
      L("EQUIVALENT DIAMETER", eqd); L("EXTERNAL WIDTH", d(1)); L("CORNER CHAMFER", d(4)); L("VOID DIAMETER", d(3));
      break;
    case 6: type_line(ctx, " OCTOGONAL PRESTRESSED PILE "); L("EQUIVALENT DIAMETER", eqd); L("EXTERNAL WIDTH", d(1)); L("VOID DIAMETER", d(3)); break;
    case 7: type_line(ctx, " STEEL PIPE PILE            "); break;
    case 8: type_line(ctx, hflag == 1 ? " STEEL H SECTION PILE       " : " STEEL I SECTION PILE       "); break;
    case 9: type_line(ctx, " STEEL AISC SECTION PILE    "); break;
    case 10: type_line(ctx, " USER DEFINED EI            "); break;
    default: break;
  }
  // 2. Concrete strength.
  if (t >= 1 && t <= 6) S("CONCRETE FC", c.nlmat(2));
  // 3. Casing and embedded steel section.
  if (t == 3) {
    // The casing is printed only when both its diameter d(5) and its thickness d(6) are positive.
    // Otherwise a single NO CASING line stands in for it.
    if (d(5) > 0.0 && d(6) > 0.0) {
      L("DIAMETER CASING", d(5)); L("THICKNESS CASING", d(6)); S("ES CASING", c.nlmat(3)); S("FY CASING", c.nlmat(4));
    } else {
      word(ctx, " DIAMETER CASING     : NO CASING");
    }
    // An embed value outside 0 to 3 prints no embedded line, and the steel steps below also skip
    // it because they test embed 1 to 3.
    switch (embed) {
      case 0: word(ctx, " EMBEDDED STEEL SECT : NONE"); break;
      case 1: word(ctx, " EMBEDDED STEEL SECT : PIPE"); break;
      case 2: word(ctx, hflag == 1 ? " EMBEDDED STEEL SECT : H   " : " EMBEDDED STEEL SECT : I   "); break;
      case 3: word(ctx, " EMBEDDED STEEL SECT : AISC"); break;
      default: break;
    }
  }
  // 4. Steel section.
  const auto ih = [&] { L("EXTERNAL WIDTH", d(7)); L("EXTERNAL DEPTH", d(8)); L("FLANGE THICKNESS", d(9)); L("WEB THICKNESS", d(10)); };
  if (t == 7 || (t == 3 && embed == 1)) { L("DIAMETER STEEL", d(7)); L("THICKNESS STEEL", d(8)); }
  if (t == 8) L("EQUIVALENT DIAMETER", eqd);
  if (t == 8 || (t == 3 && embed == 2)) ih();
  if (t == 9 || (t == 3 && embed == 3)) {
    aisc_name(ctx, c.nlname);
    // The equivalent diameter is printed only for type 9 with eqflag 0. An AISC section embedded
    // in a type 3 shaft never prints it.
    if (t == 9 && eqflag == 0) L("EQUIVALENT DIAMETER", eqd);
    if (fam >= 12) { L("DIAMETER STEEL", d(7)); L("THICKNESS STEEL", d(8)); } else { ih(); }
  }
  // Steel moduli follow every case that printed a steel section above: pipe, I/H and AISC piles,
  // and type 3 with embed 1 to 3.
  if (t == 7 || t == 8 || t == 9 || (t == 3 && embed >= 1 && embed <= 3)) { S("ES STEEL", c.nlmat(5)); S("FY STEEL", c.nlmat(6)); }
  // 5. Reinforcement.
  if (t >= 1 && t <= 3 && c.reinfi(1) > 0) {
    const int layout = c.reinfi(2);
    line(ctx, "NUMBER REBARS", Kind::Count, c.reinfi(1));
    // The diameter and area are common values only for generated layouts. Manual layouts give them
    // per bar in bar_list.
    if (layout < 2) { L("DIAMETER REINF.", c.reinfr(2)); line(ctx, "AREA REINFORCEMENT", Kind::Area, c.reinfr(1)); }
    S("ES REINFORCEMENT", c.reinfr(4));
    S("FY REINFORCEMENT", c.reinfr(5));
    const io::Format lay("(5X,' REINF. LAYOUT       : ',\\)");
    io::write(ctx.run.units, E, lay);
    // The layout label is written after the open " REINF. LAYOUT" record. A layout above 2 has no
    // word, so PRTEOL ends the line empty.
    if (layout == 0) word(ctx, " CIRCULAR    ");
    else if (layout == 1) word(ctx, " RECTANGULAR ");
    else if (layout == 2) word(ctx, " MANUAL      ");
    else PRTEOL(ctx, E);
    // Cover applies only to generated layouts. Manual bars are placed by their own coordinates.
    if (layout < 2) L("COVER", c.reinfr(3));
    bar_list(ctx, c, false, layout);
  }
  // 6. Equivalent Young modulus of the concrete sections.
  if (t >= 1 && t <= 3) S("EQ. YOUNG MODULUS", xs::young(c, false));
  // 7. Confinement.
  if ((t == 1 || t == 2) && c.confi(1) > 0) {
    // The open word followed by PRTEOL prints the heading alone on its line.
    word(ctx, " CONFINED SECTION      ", true);
    PRTEOL(ctx, E);
    if (t == 2) worded(ctx, "TRANSV. REINF. TYPE", c.confi(2) == 1 ? " HOOP        " : " SPIRAL      ");
    line(ctx, "NUMBER TR. REBARS", Kind::Count, c.confi(3));
    if (t == 1) { line(ctx, "NUMBER LEGS Y", Kind::Count, c.confi(4)); line(ctx, "NUMBER LEGS Z", Kind::Count, c.confi(5)); }
    L("DIAMETER TR. REINF.", c.confr(2));
    line(ctx, "AREA TRANSV. REINF.", Kind::Area, c.confr(1));
    L("SPACING TR. REINF.", c.confr(3));
    S("FY TRANSV. REINF.", c.confr(4));
    // The strain hardening values come from lastr1 and are printed only when confi(6) is positive.
    if (c.confi(6) > 0) {
      word(ctx, " USE STRAIN HARDENING MODEL ");
      line(ctx, "ESH", Kind::Plain, c.lastr1(1));
      line(ctx, "ESU", Kind::Plain, c.lastr1(2));
      line(ctx, "FU/FY", Kind::Plain, c.lastr1(3));
    }
  }
  // 8. Strands.
  if (t >= 4 && t <= 6) {
    // Strand lines need a positive count. The EQ. YOUNG MODULUS line after this block is printed
    // for types 4 to 6 even without strands.
    if (c.strandi(1) > 0) {
      const int layout = c.strandi(2);
      line(ctx, "NUMBER STRANDS", Kind::Count, c.strandi(1));
      if (layout < 2) { L("DIAMETER STRAND", c.strandr(2)); line(ctx, "AREA STRAND", Kind::Area, c.strandr(1)); }
      static const char* kStrands[] = {" USER-DEFINED          ", " GRADE 250 LO-LAX      ", " GRADE 270 LO-LAX      ",
                                       " GRADE 300 LO-LAX      ", " SMOOTH 145            ", " SMOOTH 160            ",
                                       " DEFORMED 150          ", " DEFORMED 157          ", " DEFORMED 160          ",
                                       " CARBON FIBER COMPOSITE CABLE(CFCC)"};
      const int st = c.strandi(3);
      // A strand type outside 0 to 9 is shown with the first entry's label.
      worded(ctx, "STRAND TYPE        ", st >= 0 && st <= 9 ? kStrands[st] : kStrands[0]);
      S("FU STRAND", c.strandr(4));
      S("ES STRAND", c.lastr2(3));
      line(ctx, "INITIAL PRESS. FORCE", Kind::Force, c.lastr2(1));
      line(ctx, "FRACT. PRESS. LOSSES", Kind::Loss, c.lastr2(2));
      line(ctx, "FORCE AFTER LOSSES", Kind::Force, c.strandr(5));
      // Layout 3 and above gets no word (nullptr), so the open layout record is ended empty.
      const char* lw = layout == 0 ? " CIRCULAR    " : layout == 1 ? " SQUARE      " : layout == 2 ? " MANUAL      " : nullptr;
      const io::Format lay("(5X,' STRAND LAYOUT       : ',\\)");
      io::write(ctx.run.units, E, lay);
      if (lw != nullptr) word(ctx, lw); else PRTEOL(ctx, E);
      if (layout < 2) L("COVER", c.strandr(3));
      bar_list(ctx, c, true, layout);
    }
    S("EQ. YOUNG MODULUS", xs::young(c, false));
  }
  // 9. User-defined flexural rigidity.
  if (t == xs::kUserEI) {
    L("EQUIVALENT DIAMETER", eqd);
    // The Young modulus is printed when the first table index is 0, or in the spatial model when
    // the second index is nonzero.
    if (xs::mctab1(c) == 0 || (ctx.run.anlctl.model == 3 && xs::mctab2(c) != 0)) S("YOUNG MODULUS", xs::young(c, false));
  }
}

}  // namespace

// Writes two tables: one row per pile type with its section count, increment, kind and length,
// then one row per pile section with its range and cross-section number. The type count is clamped
// to kPileTypes.
void ECHOTYPETABLE(RunContext& ctx) {
  static const io::Format heading(
      "(/,/,/,5X,'* TABLE E *   PILE GEOMETRY AND PROPERTIES ',/,5X,'              PILE TYPE = 1 - DRIVEN PILE',/,5X,"
      "'                        = 2 - DRILLED SHAFT')");
  static const io::Format typehead("(/,7X,'PROP  ',' SECTS ','  INC  ','   PILE TYPE',6X,'LENGTH,',A3,4X)");
  static const io::Format secthead1("(/,5X,'* PILE SECTIONS *')");
  static const io::Format secthead2("(/,7X,'PROP    ','SECT',6X,'FROM,',A2,9X,'TO,',A2,4X,'CROSS SECT',2X)");
  auto& u = ctx.run.units;
  const auto& pt = ctx.tables.piletypes;
  const auto& ps = *ctx.tables.psecttables;
  const int nt = std::clamp(ctx.input.arrangeinput.ntypes, 0, model::InputLimits::kPileTypes);
  io::write(u, E, heading);
  // ULARGE3 fills the A3 unit after the LENGTH column label.
  io::write(u, E, typehead, ctx.tables.unitnames.ULARGE3);
  for (int t = 1; t <= nt; ++t) {
    PRTBLANK(ctx, E, 5);
    PRTINT(ctx, E, 5, t);
    PRTINT(ctx, E, 7, pt.PTNSECT(t));
    PRTINT(ctx, E, 8, pt.PTNINC(t));
    PRTINT(ctx, E, 11, pt.PTKIND(t));
    PRTBLANK(ctx, E, 3);
    // The length goes through CNVDIV12 and is printed 16 wide with 4 decimals.
    PRTREAL(ctx, E, 16, 4, run::CNVDIV12(ctx, pt.PTLENGTH(t)));
    PRTEOL(ctx, E);
  }
  io::write(u, E, secthead1);
  // FROM and TO are printed in the long length unit (feet, metres), so they are labelled
  // with it.
  io::write(u, E, secthead2, ctx.tables.unitnames.ULARGE2, ctx.tables.unitnames.ULARGE2);
  for (int t = 1; t <= nt; ++t) {
    // The type's section count is clamped to kMaxSections, so a negative count prints no rows for
    // that type.
    const int n = std::clamp(pt.PTNSECT(t), 0, model::kMaxSections);
    for (int s = 1; s <= n; ++s) {
      PRTBLANK(ctx, E, 5);
      PRTINT(ctx, E, 5, t);
      PRTINT(ctx, E, 8, s);
      PRTBLANK(ctx, E, 1);
      PRTREAL(ctx, E, 14, 5, run::CNVDIV12(ctx, ps.SECFROM(t, s)));
      PRTREAL(ctx, E, 15, 5, run::CNVDIV12(ctx, ps.SECTO(t, s)));
      // SECXSEC is the cross-section number, matching the numbering ECHOXSECTS prints.
      PRTINT(ctx, E, 8, ps.SECXSEC(t, s));
      PRTEOL(ctx, E);
    }
  }
}

// Prints a block for each cross section: its number and name, then the elastic or nonlinear
// description.
void ECHOXSECTS(RunContext& ctx) {
  static const io::Format heading("(/,5X,'* PILE CROSS SECTIONS *')");
  static const io::Format head("(/,5X,' CROSS SECTION       : ',I5,/,5X,' SECTION NAME        : ',A32)");
  io::write(ctx.run.units, E, heading);
  for (int c = 1; c <= xsect_count(ctx); ++c) {
    const model::CrossSection& x = ctx.input.psectinput.xsect(c);
    // The name is cut or padded to exactly 32 characters for the A32 field.
    std::string name = x.name.substr(0, 32);
    name.resize(32, ' ');
    io::write(ctx.run.units, E, head, c, name);
    // Any nonzero nonlin routes the section to the nonlinear description.
    if (x.nonlin != 0) {
      nonlinear(ctx, x);
    } else {
      elastic(ctx, x);
    }
  }
}

// Prints the property tables: an elastic block and a nonlinear block, each with a header line
// whose unit fields are filled from unitnames. The spatial model uses wider headers with Iz, Iy
// and GJ columns.
void ECHOXPROPS(RunContext& ctx) {
  static const io::Format heading("(/,5X,'* PILE CROSS SECTIONS PROPERTIES *')");
  static const io::Format elhead("(/,5X,'         ELASTIC SECTIONS         ')");
  static const io::Format nlhead("(/,5X,'         NONLINEAR SECTIONS       ')");
  static const io::Format el2(
      "(/,5X,'  SECT',11X,'DIAM,',A2,5X,3X,'PERIM,',A2,4X,'AREA,',A2,A2,A1,4X,'  I,',A2,A2,A1,4X,' Mn,',A3,A1,A2,5X,' "
      "Vn,',A3)");
  static const io::Format el3(
      "(/,2X,'  SECT',9X,'DIAM,',A2,3X,2X,'PERIM,',A2,1X,2X,'AREA,',A2,A2,A1,2X,' Iz,',A2,A2,A1,3X,' Iy,',A2,A2,A1,2X,"
      "' GJ,',A3,A1,A2,A2,A1,2X,' Mn,',A3,A1,A2,3X,' Vn,',A3)");
  static const io::Format nl2(
      "(/,5X,'  SECT',11X,'DIAM,',A2,5X,'PERIM,',A2,4X,'AREA,',A2,A2,A1,4X,'  I,',A2,A2,A1,4X,' EI INDEX ',4X,' Mn,',"
      "A3,A1,A2,5X,' Vn,',A3)");
  static const io::Format nl3(
      "(/,2X,'  SECT',4X,'DIAM,',A2,3X,'PERIM,',A2,1X,'AREA,',A2,A2,A1,2X,' Iz,',A2,A2,A1,2X,' Iy,',A2,A2,A1,1X,' GJ,',"
      "A3,A1,A2,A2,A1,2X,' EIz IND ',' EIy IND ',1X,' Mn,',A3,A1,A2,3X,' Vn,',A3)");
  static const io::Format text3("(A3,\\)");
  auto& u = ctx.run.units;
  const auto& un = ctx.tables.unitnames;
  const bool spatial = ctx.run.anlctl.model == 3;
  const std::string L = sect_unit(ctx);
  const std::string& F = un.UFORCEK3;
  const std::string& S = un.ULEN2;
  const int n = xsect_count(ctx);
  const auto& X = ctx.input.psectinput;

  io::write(u, E, heading);
  bool any_el = false, any_nl = false;
  // Each section sets one of the two flags, so a block and its header are written only when at
  // least one section of that kind exists.
  for (int c = 1; c <= n; ++c) (X.xsect(c).nonlin == 0 ? any_el : any_nl) = true;

  if (any_el) {
    io::write(u, E, elhead);
    if (spatial) {
      // The argument order must follow the A fields of el3 one for one. For example the area unit
      // is L, UPOW and USQ, and the inertia unit is L, UPOW and UFOUR.
      io::write(u, E, el3, L, L, L, un.UPOW, un.USQ, L, un.UPOW, un.UFOUR, L, un.UPOW, un.UFOUR, F, un.UDASH, S,
                un.UPOW, un.USQ, F, un.UDASH, S, F);
    } else {
      io::write(u, E, el2, L, L, L, un.UPOW, un.USQ, L, un.UPOW, un.UFOUR, F, un.UDASH, S, F);
    }
    for (int c = 1; c <= n; ++c) {
      const model::CrossSection& x = X.xsect(c);
      if (x.nonlin != 0) continue;
      const bool tap = x.tapered == 1;
      // A prismatic section breaks out before the bottom pass and prints one row. A tapered
      // section prints a TOP row and then a BOT row.
      for (bool bot : {false, true}) {
        if (bot && !tap) break;
        if (spatial) {
          // Both spatial prefixes are 12 characters wide: 2+5+1+1+3 with TOP, 2+5+1+4 without it,
          // and 9+3 for BOT.
          if (!bot) {
            PRTBLANK(ctx, E, 2);
            PRTINT(ctx, E, 5, c);
            PRTBLANK(ctx, E, 1);
            if (tap) { PRTBLANK(ctx, E, 1); io::write(u, E, text3, "TOP"); } else { PRTBLANK(ctx, E, 4); }
          } else {
            PRTBLANK(ctx, E, 9);
            io::write(u, E, text3, "BOT");
          }
          // The scalings follow the quantity: lengths CNVMUL1E3, areas CNVMUL1E6, inertias
          // CNVMUL1E12, and GJ, moments and shears KIPFROMLB.
          PRTREAL(ctx, E, 12, 4, run::CNVMUL1E3(ctx, xs::diam(x, bot)));
          PRTREAL(ctx, E, 14, 5, run::CNVMUL1E3(ctx, xs::perim(x, bot)));
          PRTREAL(ctx, E, 12, 4, run::CNVMUL1E6(ctx, xs::area(x, bot)));
          PRTREAL(ctx, E, 12, 4, run::CNVMUL1E12(ctx, xs::iz(x, bot)));
          PRTREAL(ctx, E, 12, 4, run::CNVMUL1E12(ctx, xs::iy(x, bot)));
          PRTBLANK(ctx, E, 1);
          PRTREAL(ctx, E, 12, 4, run::KIPFROMLB(ctx, xs::gj(x, bot)));
          PRTREAL(ctx, E, 12, 4, run::KIPFROMLB(ctx, xs::mn(x, bot)));
          PRTREAL(ctx, E, 12, 4, run::KIPFROMLB(ctx, xs::vn(x, bot)));
        } else {
          // Both planar prefixes are 16 characters wide: 5+5+1+1+3+1 with TOP, 5+5+1+5 without it,
          // and 12+3+1 for BOT.
          if (!bot) {
            PRTBLANK(ctx, E, 5);
            PRTINT(ctx, E, 5, c);
            PRTBLANK(ctx, E, 1);
            if (tap) { PRTBLANK(ctx, E, 1); io::write(u, E, text3, "TOP"); PRTBLANK(ctx, E, 1); } else { PRTBLANK(ctx, E, 5); }
          } else {
            PRTBLANK(ctx, E, 12);
            io::write(u, E, text3, "BOT");
            PRTBLANK(ctx, E, 1);
          }
          PRTREAL(ctx, E, 14, 5, run::CNVMUL1E3(ctx, xs::diam(x, bot)));
          PRTREAL(ctx, E, 14, 5, run::CNVMUL1E3(ctx, xs::perim(x, bot)));
          PRTREAL(ctx, E, 14, 5, run::CNVMUL1E6(ctx, xs::area(x, bot)));
          PRTREAL(ctx, E, 14, 5, run::CNVMUL1E12(ctx, xs::iz(x, bot)));
          PRTREAL(ctx, E, 14, 5, run::KIPFROMLB(ctx, xs::mn(x, bot)));
          PRTREAL(ctx, E, 14, 5, run::KIPFROMLB(ctx, xs::vn(x, bot)));
        }
        PRTEOL(ctx, E);
      }
    }
  }

  if (any_nl) {
    io::write(u, E, nlhead);
    if (spatial) {
      io::write(u, E, nl3, L, L, L, un.UPOW, un.USQ, L, un.UPOW, un.UFOUR, L, un.UPOW, un.UFOUR, F, un.UDASH, S,
                un.UPOW, un.USQ, F, un.UDASH, S, F);
    } else {
      io::write(u, E, nl2, L, L, L, un.UPOW, un.USQ, L, un.UPOW, un.UFOUR, F, un.UDASH, S, F);
    }
    for (int c = 1; c <= n; ++c) {
      const model::CrossSection& x = X.xsect(c);
      // Only nonlin exactly 1 gets a row here, while any nonzero value sets any_nl above.
      if (x.nonlin != 1) continue;
      const bool user = x.nltype == xs::kUserEI;
      // The inertias are printed only for user-defined EI sections whose table index for that axis
      // is 0. In every other case the column shows 0.0.
      const double iz = user && xs::mctab1(x) == 0 ? xs::iz(x, false) : 0.0;
      const double iy = user && xs::mctab2(x) == 0 ? xs::iy(x, false) : 0.0;
      // The EI index column shows a positive table index for user-defined EI sections, and 0
      // otherwise.
      const int i1 = user && xs::mctab1(x) >= 1 ? xs::mctab1(x) : 0;
      const int i2 = user && xs::mctab2(x) >= 1 ? xs::mctab2(x) : 0;
      if (spatial) {
        PRTBLANK(ctx, E, 2);
        PRTINT(ctx, E, 5, c);
        PRTBLANK(ctx, E, 1);
        // Nonlinear sections print one row of top values only; the bottom values are never read
        // here.
        PRTREAL(ctx, E, 11, 4, run::CNVMUL1E3(ctx, xs::diam(x, false)));
        PRTREAL(ctx, E, 11, 4, run::CNVMUL1E3(ctx, xs::perim(x, false)));
        PRTREAL(ctx, E, 11, 4, run::CNVMUL1E6(ctx, xs::area(x, false)));
        PRTREAL(ctx, E, 11, 4, run::CNVMUL1E12(ctx, iz));
        PRTREAL(ctx, E, 11, 4, run::CNVMUL1E12(ctx, iy));
        PRTBLANK(ctx, E, 2);
        PRTREAL(ctx, E, 11, 4, run::KIPFROMLB(ctx, xs::gj(x, false)));
        PRTBLANK(ctx, E, 2);
        PRTINT(ctx, E, 5, i1);
        PRTBLANK(ctx, E, 4);
        PRTINT(ctx, E, 5, i2);
        PRTBLANK(ctx, E, 4);
        PRTREAL(ctx, E, 11, 4, run::KIPFROMLB(ctx, xs::mn(x, false)));
        PRTREAL(ctx, E, 11, 4, run::KIPFROMLB(ctx, xs::vn(x, false)));
      } else {
        // In the planar layout the 6 blanks after the section number take the place of the TOP/BOT
        // field of the elastic rows.
        PRTBLANK(ctx, E, 5);
        PRTINT(ctx, E, 5, c);
        PRTBLANK(ctx, E, 6);
        PRTREAL(ctx, E, 14, 5, run::CNVMUL1E3(ctx, xs::diam(x, false)));
        PRTREAL(ctx, E, 14, 5, run::CNVMUL1E3(ctx, xs::perim(x, false)));
        PRTREAL(ctx, E, 14, 5, run::CNVMUL1E6(ctx, xs::area(x, false)));
        PRTREAL(ctx, E, 14, 5, run::CNVMUL1E12(ctx, iz));
        PRTBLANK(ctx, E, 5);
        PRTINT(ctx, E, 5, i1);
        PRTREAL(ctx, E, 14, 5, run::KIPFROMLB(ctx, xs::mn(x, false)));
        PRTREAL(ctx, E, 14, 5, run::KIPFROMLB(ctx, xs::vn(x, false)));
      }
      PRTEOL(ctx, E);
    }
  }
}

}  // namespace trelk::echo
