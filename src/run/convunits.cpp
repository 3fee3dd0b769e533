// Conversion of the input to internal units, in place, once per run between the reading
// and the echo.
//
// Internal units: inches and pounds in US customary and consistent units, metres and
// kilonewtons in SI. Geometry lengths come in feet (or metres), so they are multiplied by
// 12 except in SI; cross-section lengths come in millimetres in SI and are divided by
// 1000 (areas by 1e6, moments of inertia by 1e12); soil unit weights and stresses come
// per cubic and square foot. Forces, moments, springs, moduli, factors, angles and the
// values of user curves are read in internal units and left alone. Repeated factors are
// applied one after another by the converters (x / 12 / 12, not x / 144).
#include "run/convunits.hpp"

#include "core/context.hpp"
#include "core/converters.hpp"
#include "run/inputedit.hpp"

namespace trelk::run {

namespace {

void mul12(const RunContext& ctx, double& x) { x = CNVMUL12(ctx, x); }
void div1e3(const RunContext& ctx, double& x) { x = CNVDIV1E3(ctx, x); }
void div1e6(const RunContext& ctx, double& x) { x = CNVDIV1E6(ctx, x); }
void div1e12(const RunContext& ctx, double& x) { x = CNVDIV1E12(ctx, x); }

// Spatial model for every model word other than 2.
bool spatial(const RunContext& ctx) { return ctx.run.anlctl.model_ctl() != 2; }

// 1. Cap dimensions.
void conv_cap(RunContext& ctx) {
  auto& cap = edit_input(ctx).caprec;
  mul12(ctx, cap.capleny);
  mul12(ctx, cap.capwidz);
  mul12(ctx, cap.capthkx);
  mul12(ctx, cap.capeqdiam);
}

// 2. Points of application of the concentrated loads and of the specified displacements.
void conv_cases(RunContext& ctx) {
  const bool sp3 = spatial(ctx);
  for (int k = 1; k <= ctx.input.runcount.ncases; ++k) {
    const auto& set = ctx.input.caseset.lcase(k);
    auto& lc = edit_input(ctx).loadinput.lcase(k);
    if (set.nconc > 0) {
      for (int j = 1; j <= set.nconc; ++j) {
        auto& cl = lc.conload(j);
        mul12(ctx, cl.x);
        mul12(ctx, cl.y);
        if (sp3) mul12(ctx, cl.z);
      }
    }
    if (lc.CASEPTDEF > 0) {
      mul12(ctx, lc.ptdef.x);
      mul12(ctx, lc.ptdef.y);
      if (sp3) mul12(ctx, lc.ptdef.z);
    }
  }
}

// 3. Depths of the distributed-load and soil-movement sets.
void conv_sets(RunContext& ctx) {
  auto& a = ctx.run.arrays;
  for (int s = 1; s <= ctx.input.loadsets.ndldsets; ++s) {
    for (int i = 1; i <= a.DLDSETN(s); ++i) mul12(ctx, a.DLDSET(s, i, 1));
  }
  for (int s = 1; s <= ctx.input.loadsets.nsmvsets; ++s) {
    for (int i = 1; i <= a.SMVSETN(s); ++i) mul12(ctx, a.SMVSET(s, i, 1));
  }
}

// 4. Pile rows, and the pile count.
void conv_rows(RunContext& ctx) {
  auto& a = ctx.run.arrays;
  if (spatial(ctx)) {
    ctx.run.numconst.npiles = ctx.run.numconst.nrow3d;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      for (int col : {8, 9, 10, 14}) mul12(ctx, a.PILEINPR3D(i, col));  // CorX, CorY, CorZ, GROUND
    }
  } else {
    ctx.run.numconst.npiles = ctx.run.numconst.nrow2d;
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      for (int col : {2, 6, 7, 9}) mul12(ctx, a.PILEINPR2D(i, col));  // SPACING, VERT, HOR, GROUND
    }
  }
}

// 5. Pile properties: lengths and the ends of their sections.
void conv_types(RunContext& ctx) {
  auto& ar = edit_input(ctx).arrangeinput;
  for (int i = 1; i <= ar.ntypes; ++i) {
    auto& t = ar.type(i);
    mul12(ctx, t.length);
    for (int k = 1; k <= t.nsect; ++k) {
      mul12(ctx, t.secfrom(k));
      mul12(ctx, t.secto(k));
    }
  }
}

// 6. Cross sections, in SI only: millimetres to metres.
void conv_xsects(RunContext& ctx) {
  const bool sp3 = spatial(ctx);
  auto& ps = edit_input(ctx).psectinput;
  for (int i = 1; i <= ps.nxsect; ++i) {
    auto& x = ps.xsect(i);
    for (int j = 1; j <= 8; ++j) div1e3(ctx, x.dimtop(j));
    for (int j = 1; j <= 8; ++j) div1e3(ctx, x.dimbot(j));
    div1e3(ctx, x.perimtop);
    div1e3(ctx, x.perimbot);
    div1e3(ctx, x.aiscwall);  // wall thickness of an AISC pipe, a length like the others
    div1e6(ctx, x.proptop(2));  // area
    div1e6(ctx, x.propbot(2));
    div1e12(ctx, x.proptop(3));  // moment of inertia about z
    div1e12(ctx, x.propbot(3));
    if (sp3) {
      div1e12(ctx, x.proptop(4));  // moment of inertia about y
      div1e12(ctx, x.propbot(4));
    }
    if (x.nonlin != 0) {
      for (int j = 1; j <= 10; ++j) div1e3(ctx, x.nldim(j));
      div1e3(ctx, x.nlmat(1));
      // Reinforcement, transverse reinforcement and strands: an area, then two lengths.
      for (auto* r : {&x.reinfr, &x.strandr}) {
        div1e6(ctx, (*r)(1));
        div1e3(ctx, (*r)(2));
        div1e3(ctx, (*r)(3));
      }
      div1e6(ctx, x.confr(1));
      div1e3(ctx, x.confr(2));
      div1e3(ctx, x.confr(3));
      // Every slot of the individually placed rebars and strands.
      for (auto* bars : {&x.rebar, &x.strand}) {
        for (int j = bars->lower(); j <= bars->upper(); ++j) {
          auto& b = (*bars)(j);
          div1e6(ctx, b.area);
          div1e3(ctx, b.c1);
          div1e3(ctx, b.c2);
          div1e3(ctx, b.diam);
        }
      }
    }
  }
}

// 7. Soil layers: top and bottom; unit weight, cohesion (not for the rock codes 6 and 9),
// ultimate unit side friction and tip resistance at both property points.
void conv_soil(RunContext& ctx) {
  auto& si = edit_input(ctx).soilinput;
  for (int i = 1; i <= si.nlayers; ++i) {
    auto& L = si.layer(i);
    mul12(ctx, L.xtop);
    mul12(ctx, L.xbot);
    for (int p = 1; p <= 2; ++p) {
      L.val(p, 1) = CNVDIV1728(ctx, L.val(p, 1));
      if (L.code != 6 && L.code != 9) L.val(p, 2) = CNVDIV144(ctx, L.val(p, 2));
      L.val(p, 8) = CNVDIV144(ctx, L.val(p, 8));
      L.val(p, 9) = CNVDIV144(ctx, L.val(p, 9));
    }
  }
}

}  // namespace

void CONVUNITS(RunContext& ctx) {
  const auto& c = ctx.run.anlctl.ctl;

  conv_cap(ctx);
  conv_cases(ctx);
  conv_sets(ctx);
  conv_rows(ctx);
  conv_types(ctx);
  conv_xsects(ctx);
  conv_soil(ctx);

  // 8. Depths of the p-y print requests.
  if (c(12) == 1) {
    for (int i = 1; i <= ctx.input.pyrequests.nreq; ++i) mul12(ctx, edit_input(ctx).pyrequests.req(i).depth);
  }

  // 9. User p-y curves: the set count for the echo, and the position of every curve.
  if (c(5) == 1) {
    auto& uc = edit_input(ctx).usercurves;
    ctx.run.anlctl.PYUSETS = uc.nsets;
    for (int s = 1; s <= uc.nsets; ++s) {
      auto& S = uc.set(s);
      for (int k = 1; k <= S.ncurves; ++k) mul12(ctx, S.curve(k).x);
    }
  }

  // 10. Reduction factors along depth: the set count for the echo, and every depth.
  if (c(21) == 1) {
    auto& rf = edit_input(ctx).redfactors;
    ctx.run.anlctl.RFLSETS = rf.nsets;
    for (int s = 1; s <= rf.nsets; ++s) {
      auto& S = rf.set(s);
      for (int i = 1; i <= S.npts; ++i) mul12(ctx, S.depth(i));
    }
  }

  // 11. Depths of the soil-movement profile.
  if (c(22) == 1) {
    for (int i = 1; i <= ctx.input.pileglobals.nsmv; ++i) mul12(ctx, edit_input(ctx).soilmove.depth(i));
  }
}

}  // namespace trelk::run
