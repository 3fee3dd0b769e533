// Roles of the values of a cross section that the input reader keeps by position.
//
// A nonlinear cross section keeps its records 4 to 12 as read (model::CrossSection); the
// echo gives them their meaning here, in one place, so that the numbering of the
// moment-curvature tables, the section description and the moment-curvature sets read the
// same slots:
//   record 4   nldim: 1 external width, external or concrete diameter; 2 external depth;
//              3 void diameter; 4 corner chamfer; 5 casing diameter; 6 casing thickness;
//              7 steel diameter or external width of the steel section; 8 steel thickness
//              or external depth; 9 flange thickness; 10 web thickness
//   record 5   nlmat: 2 concrete fc, 3 Es and 4 Fy of the casing, 5 Es and 6 Fy of the
//              steel section; nlopt: 1 H/I flag (1 H, 0 I), 2 embedded steel code,
//              3 AISC family code, 4 equivalent-diameter flag; nlname the AISC name
//   record 7   reinfi: 1 number of rebars, 2 layout; reinfr: area, bar diameter, cover,
//              Es, Fy
//   record 8   confi: 1 confined flag, 2 transverse type, 3 number of transverse rebars,
//              4 legs Y, 5 legs Z, 6 strain-hardening flag; confr: area, diameter,
//              spacing, Fy of the transverse reinforcement
//   record 10  strandi: 1 number of strands, 2 layout, 3 strand type; strandr: area,
//              diameter, cover, Fu, force after losses
//   closing    lasti: 1 and 2 the moment-curvature table numbers of the two bending axes,
//              3 the flag that marks the moment-curvature data as elastic-plastic;
//              lastr1: ESH, ESU, FU/FY; lastr2: initial prestress force, fraction of
//              prestress losses, Es of the strands
#pragma once

#include "model/input_records.hpp"

namespace trelk::echo::xs {

// Nonlinear section type of a user-defined flexural rigidity.
inline constexpr int kUserEI = 10;

template <class C> auto& mctab1(C& c) { return c.lasti(1); }
template <class C> auto& mctab2(C& c) { return c.lasti(2); }
template <class C> auto& mcepflag(C& c) { return c.lasti(3); }

// Record 3 of every cross section, in the elastic fields.
template <class C> auto& diam(C& c, bool bot) { return bot ? c.dimbot(1) : c.dimtop(1); }
template <class C> auto& area(C& c, bool bot) { return bot ? c.propbot(2) : c.proptop(2); }
template <class C> auto& iz(C& c, bool bot) { return bot ? c.propbot(3) : c.proptop(3); }
template <class C> auto& iy(C& c, bool bot) { return bot ? c.propbot(4) : c.proptop(4); }
template <class C> auto& gj(C& c, bool bot) { return bot ? c.propbot(6) : c.proptop(6); }
template <class C> auto& mn(C& c, bool bot) { return bot ? c.propbot(7) : c.proptop(7); }
template <class C> auto& vn(C& c, bool bot) { return bot ? c.propbot(8) : c.proptop(8); }
template <class C> auto& young(C& c, bool bot) { return bot ? c.propbot(9) : c.proptop(9); }
template <class C> auto& shearmod(C& c, bool bot) { return bot ? c.propbot(1) : c.proptop(1); }
template <class C> auto& perim(C& c, bool bot) { return bot ? c.perimbot : c.perimtop; }
template <class C> auto& mn2(C& c, bool bot) { return bot ? c.mn2bot : c.mn2top; }
template <class C> auto& vn2(C& c, bool bot) { return bot ? c.vn2bot : c.vn2top; }

}  // namespace trelk::echo::xs
