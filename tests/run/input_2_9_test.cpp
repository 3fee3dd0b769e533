// Readers of the input sections 2 to 9 and the checks across them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixture_util.hpp"
#include "core/context.hpp"
#include "core/status.hpp"
#include "io/listread.hpp"
#include "model/codes.hpp"
#include "model/input_records.hpp"
#include "run/files.hpp"
#include "run/input.hpp"
#include "run/inputedit.hpp"

namespace trelk::run {
namespace {

using model::InputLimits;

// Channel of the runtime file that the readers and the checks write their messages to; Bench opens
// it for writing and runtime() reads it back from disk.
constexpr int kRuntime = fch::RUNTIMEFILE;
// Channel the list reader takes the input records from; open_file opens the input file on it for
// reading.
constexpr int kInput = fch::INPUTDATA;

// Each Bench gets its own temporary directory, so the runtime and input files of different tests
// never collide; the destructor removes it.
std::string fresh_dir() { return testutil::make_temp_dir("sec29_"); }

// TRELK_SOURCE_DIR must be defined when this file is compiled, or the fixture paths cannot be
// built.
std::string fixture(const std::string& name) { return std::string(TRELK_SOURCE_DIR) + "/tests/run/fixtures/" + name; }

using testutil::read_file;

using Reader = void (*)(RunContext&, InputCursor&, int&);
// Indexed by section number, so kReaders[n] is the reader of section n. Entries 0 and 1 are null,
// which means section() may only be called with 2 to 9.
const Reader kReaders[] = {nullptr,  nullptr,  READSEC2, READSEC3, READSEC4,
                           READSEC5, READSEC6, READSEC7, READSEC8, READSEC9};

// A context with the arrays the readers fill, the runtime file open on its channel and
// an input file open on the input channel. The sections are read as the frame reads
// them: the header line first, then the section's reader.
class Bench {
 public:
  // Allocates the arrays that sections 5 to 7 fill. Pile rows get 2501 rows, with 10 integer and
  // 14 real columns for the spatial model and 7 and 9 for the planar one. Load and soil-movement
  // sets get 2500 sets of 201 points by 2 values. The default member initializers of ctx and dir
  // run before this body, so both are ready here.
  Bench(int model, int embedded = 0, int slab = 0) {
    model::ModelArrays& a = ctx->run.arrays;
    model::Allocator& al = ctx->run.alloc;
    EXPECT_TRUE(a.PILEINP3D.allocate(al, 2501, 10) && a.PILEINPR3D.allocate(al, 2501, 14) &&
                a.PILEINP2D.allocate(al, 2501, 7) && a.PILEINPR2D.allocate(al, 2501, 9) &&
                a.DLDSETN.allocate(al, 2500) && a.SMVSETN.allocate(al, 2500) &&
                a.DLDSET.allocate(al, 2500, 201, 2) && a.SMVSET.allocate(al, 2500, 201, 2));
    // Control value 2 selects the model: the tests use 3 for the spatial model and 2 for the
    // planar one. It is stored both in the control list and in the separate model field.
    ctx->run.anlctl.ctl(2) = model;
    ctx->run.anlctl.model = model;
    // Control value 3 chooses which embedded-cap record section 2 reads, and control value 4
    // whether the slab record is read.
    ctx->run.anlctl.ctl(3) = embedded;
    ctx->run.anlctl.ctl(4) = slab;
    // A nonzero return means the runtime file could not be opened; every later message would then
    // be lost.
    EXPECT_EQ(ctx->run.units.open(kRuntime, dir + "/runtime.txt", io::Access::Write), 0);
  }
  // Copying is refused because a copy's destructor would close the channels and remove the
  // directory a second time.
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;
  // The channels are closed before the directory is removed, so no file is still open when it is
  // deleted.
  ~Bench() {
    ctx->run.units.close_all();
    testutil::remove_dir(dir);
  }

  // Must be called before section() or at_end(), which use reader and cur without checking them.
  // If the open fails, ASSERT_EQ returns from this function at once and both stay null.
  void open_file(const std::string& path) {
    ASSERT_EQ(ctx->run.units.open(kInput, path, io::Access::Read), 0) << path;
    // The list reader reads through the unit table on the input channel, so it sees exactly the
    // file just opened.
    reader = std::make_unique<io::ListReader>(ctx->run.units, kInput);
    // The cursor holds a reference to *reader. reader is declared before cur, so cur is destroyed
    // first and never refers to a destroyed reader.
    cur = std::make_unique<InputCursor>(InputCursor{*reader, "", 0, {}});
  }

  // The temporary ofstream is flushed and closed at the end of its full expression, so the whole
  // text is on disk before open_file reads it.
  void open_text(const std::string& text) {
    const std::string path = dir + "/input.dat";
    std::ofstream(path) << text;
    open_file(path);
  }

  // Read the header line and then section n; returns the status.
  int section(int n) {
    std::string hdr;
    io::ReadError err;
    // A missing header is only reported here; the reader still runs with whatever text was left in
    // hdr.
    EXPECT_TRUE(reader->read_text(hdr, 80, err)) << "header of section " << n;
    cur->header = hdr;
    cur->section = n;
    int status = 0;
    kReaders[n](*ctx, *cur, status);
    return status;
  }

  // True only when no further line can be read. If a line is present it is consumed, so this is
  // meant as the last call on a bench.
  bool at_end() {
    std::string line;
    io::ReadError err;
    return !reader->read_text(line, 80, err);
  }

  std::string runtime() {
    // Without the flush, buffered messages would not yet be in the file and the returned text
    // could be short.
    ctx->run.units.flush(kRuntime);
    return read_file(dir + "/runtime.txt");
  }

  // Held on the heap and reached through a pointer, so the readers' signature (RunContext&) can be
  // fed with *ctx.
  std::unique_ptr<RunContext> ctx = std::make_unique<RunContext>();
  // Initialised at construction, before the constructor body opens runtime.txt inside it.
  std::string dir = fresh_dir();
  std::unique_ptr<io::ListReader> reader;
  std::unique_ptr<InputCursor> cur;
};

// Lines come back from read_text padded with blanks to 80 characters, and names are stored the
// same way, so expected texts are padded to match. s must be at most 80 characters long.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// ---------------------------------------------------------------------------------------
// The fixture with every optional record (spatial model, embedded cap with its soil
// model, cap slab).

TEST(InputSections2to9, EveryOptionalRecord) {
  // Spatial model, the six-value embedded-cap record (control value 3) and slab option 1.
  Bench b(3, 3, 1);
  b.open_file(fixture("sec2_9_full.dat"));
  // All sections are read from one reader in order, each starting where the previous one stopped.
  // A failure prints the runtime file, which holds the reader's message.
  for (int n = 2; n <= 9; ++n) ASSERT_EQ(b.section(n), 0) << "section " << n << "\n" << b.runtime();
  // Proves that sections 2 to 9 together took every line of the fixture, no more and no fewer.
  EXPECT_TRUE(b.at_end());
  // Load case 1 is a stiffness estimation with pushover data, which the cap-slab stage
  // cannot run: the checks refuse it with the slab option and accept the rest.
  int status = 0;
  // The checks report through status and the runtime file; the first pass sees the fixture's
  // values unchanged.
  check_sections_2_9(*b.ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  const std::string rt = b.runtime();
  EXPECT_NE(rt.find("     LOAD CASE 1: ANALYSIS KIND = 14 CANNOT RUN WITH THE CAP-SLAB OPTION 1\n"), std::string::npos)
      << rt;
  EXPECT_NE(rt.find("     LOAD CASE 1: INCREMENTAL LOADING CANNOT RUN WITH THE CAP-SLAB OPTION 1\n"), std::string::npos)
      << rt;
  // Case 2 has no optional records and must raise nothing, so every message names case 1.
  EXPECT_EQ(rt.find("LOAD CASE 2"), std::string::npos) << rt;
  // edit_input gives writable access to the input records; turning the slab off isolates the
  // refusal that does not depend on it.
  edit_input(*b.ctx).capmode.slabopt = 0;
  status = 0;
  check_sections_2_9(*b.ctx, status);
  // Without the slab the pushover switch on a stiffness estimation is still refused; with
  // the switch off the rest is accepted.
  EXPECT_EQ(status, kStatusInputError);
  EXPECT_NE(b.runtime().find("     LOAD CASE 1: INCREMENTAL/PUSHOVER SWITCH = 1 WITH ANALYSIS KIND 14: THE PUSHOVER "
                             "RUNS ONLY WITH AN ORDINARY ANALYSIS (KIND 0)\n"),
            std::string::npos)
      << b.runtime();
  // With both the slab and the pushover switch off, case 1 passes, which shows that these were the
  // only faults.
  edit_input(*b.ctx).caseset.lcase(1).pushsw = 0;
  status = 0;
  check_sections_2_9(*b.ctx, status);
  EXPECT_EQ(status, 0) << b.runtime();
  // Puts back the values read from the file, so that the expectations below compare against the
  // fixture itself.
  edit_input(*b.ctx).caseset.lcase(1).pushsw = 1;
  edit_input(*b.ctx).capmode.slabopt = 1;
  const RunContext& c = *b.ctx;

  // Section 2: cap, two ignored blocks skipped, the six-value embedded-cap record, slab.
  EXPECT_EQ(c.input.caprec.capleny, 10.0);
  EXPECT_EQ(c.input.caprec.capwidz, 8.0);
  EXPECT_EQ(c.input.caprec.capthkx, 2.5);
  EXPECT_EQ(c.input.caprec.capeqdiam, 6.0);
  EXPECT_EQ(c.input.caprec.capreal5, 7.0);
  EXPECT_EQ(c.input.cappassin.springs, 1);
  EXPECT_EQ(c.input.cappassin.soilmodel, 2);
  EXPECT_EQ(c.input.cappassin.nincr, 6);
  EXPECT_EQ(c.input.cappassin.k50, 1.5e3);
  EXPECT_EQ(c.input.cappassin.fult, 2.0e4);
  EXPECT_EQ(c.input.cappassin.ymax, 0.25);
  // The slab record mixes reals and integers: two geometry offsets, two element counts and two
  // further reals.
  EXPECT_EQ(c.input.capmode.slabopt, 1);
  EXPECT_EQ(c.input.capmode.slabgeom1, 1.0);
  EXPECT_EQ(c.input.capmode.slabgeom2, 2.0);
  EXPECT_EQ(c.input.capmode.slabdiv1, 4);
  EXPECT_EQ(c.input.capmode.slabdiv2, 5);
  EXPECT_EQ(c.input.capmode.slabfile1, 7.5);
  EXPECT_EQ(c.input.capmode.slabfile2, 8.5);

  // Section 3: head record and envelope selection.
  const model::Runcount& rc = c.input.runcount;
  // The head record of section 3 gives the case count, the envelope switch and three more values.
  // The 25 envelope selections follow it and are reached with indices 1 to 25.
  EXPECT_EQ(rc.ncases, 2);
  EXPECT_EQ(rc.ENVCASESW, 1);
  EXPECT_EQ(rc.envcaseprint, 2);
  EXPECT_EQ(rc.envcasestep, 3);
  EXPECT_EQ(rc.envcase5, 9);
  EXPECT_EQ(rc.envcasesel(1), 1);
  EXPECT_EQ(rc.envcasesel(2), 0);
  EXPECT_EQ(rc.envcasesel(25), 25);

  // Case 1: every record.
  const model::CaseSettings& s1 = c.input.caseset.lcase(1);
  const model::CaseLoads& l1 = c.input.loadinput.lcase(1);
  EXPECT_EQ(s1.set1a, 7);
  EXPECT_EQ(s1.set1b, 8);
  EXPECT_EQ(s1.thrlimit, 4);
  EXPECT_EQ(s1.loadkind, 0);
  EXPECT_EQ(s1.ncycles, 100.0);
  EXPECT_EQ(s1.capitmax, 50);
  EXPECT_EQ(s1.pitermax, 200);
  EXPECT_EQ(l1.captol, 1.0e-5);
  EXPECT_EQ(l1.piletol, 1.0e-4);
  EXPECT_EQ(l1.stepfirst, 0.5);
  EXPECT_EQ(l1.stepmin, 0.01);
  // The case name is kept as read, padded to 80 characters.
  EXPECT_EQ(l1.name, pad80("FIRST CASE WITH EVERY OPTIONAL RECORD"));
  EXPECT_EQ(s1.loadtype, 3);
  EXPECT_EQ(s1.anlkind, 14);
  EXPECT_EQ(s1.repopt1, 1);
  EXPECT_EQ(s1.repopt2, 1);
  EXPECT_EQ(s1.set4e, 5);
  EXPECT_EQ(s1.set4f, 6);
  EXPECT_EQ(s1.axglobal, 1);
  EXPECT_EQ(l1.CASEPTDEF, 1);
  EXPECT_EQ(s1.printopt, 2);
  EXPECT_EQ(s1.printstep, 5);
  EXPECT_EQ(l1.scale, 1.5);
  EXPECT_EQ(s1.alttolsw, 1);
  EXPECT_EQ(l1.captoldsp, 0.001);
  EXPECT_EQ(l1.captolrot, 0.0002);
  EXPECT_EQ(s1.axvarflag, 1);
  EXPECT_EQ(s1.notanalysed, 0);
  EXPECT_EQ(s1.eiprevit, 1);
  EXPECT_EQ(s1.pushsw, 1);
  EXPECT_EQ(s1.unused6, 77);
  // Result selection is a list of 25 entries, like the envelope selection.
  EXPECT_EQ(s1.resultsel(1), 1);
  EXPECT_EQ(s1.resultsel(25), 25);

  // Concentrated loads in record order: FX, FY, MZ, FZ, MY, MX, X, Y, Z.
  ASSERT_EQ(s1.nconc, 2);
  const model::Conload& q1 = l1.conload(1);
  EXPECT_EQ(q1.fx, 100.0);
  EXPECT_EQ(q1.fy, 200.0);
  EXPECT_EQ(q1.mz, 300.0);
  EXPECT_EQ(q1.fz, 400.0);
  EXPECT_EQ(q1.my, 500.0);
  EXPECT_EQ(q1.mx, 600.0);
  EXPECT_EQ(q1.x, 1.0);
  EXPECT_EQ(q1.y, 2.0);
  EXPECT_EQ(q1.z, 3.0);
  EXPECT_EQ(l1.conload(2).fx, -1.0);
  EXPECT_EQ(l1.conload(2).z, -9.0);

  // The distributed load keeps its fields in record order: an unused integer, the axes code,
  // first, last and increment pile, then set and factor for Y and for Z.
  ASSERT_EQ(s1.ndload, 1);
  const model::Dload& d1 = l1.dload(1);
  EXPECT_EQ(d1.unused1, 9);
  EXPECT_EQ(d1.AXIS, 1);
  EXPECT_EQ(d1.INI_PILE, 1);
  EXPECT_EQ(d1.END_PILE, 2);
  EXPECT_EQ(d1.INC_PILE, 1);
  EXPECT_EQ(d1.SET_Y, 1);
  EXPECT_EQ(d1.FACTOR_Y, 2.0);
  EXPECT_EQ(d1.SET_Z, 2);
  EXPECT_EQ(d1.FACTOR_Z, -0.5);

  // Levels 1 and 2 are load levels. Levels 3 to 14 follow the parameter layout described at
  // target_levels: basis 1.0, degree of freedom 2.0, six targets (0.01, 0.02, ...), tolerance 5.0
  // at level 11, 19 iterations at level 12, then the axial and one-component switches (1.0 and
  // 0.0).
  ASSERT_EQ(s1.nlevels, 14);
  EXPECT_EQ(s1.levels(1), 0.5);
  EXPECT_EQ(s1.levels(2), 1.0);
  EXPECT_EQ(s1.levels(3), 1.0);
  EXPECT_EQ(s1.levels(4), 2.0);
  EXPECT_EQ(s1.levels(5), 0.01);
  EXPECT_EQ(s1.levels(6), 0.02);
  EXPECT_EQ(s1.levels(11), 5.0);
  EXPECT_EQ(s1.levels(12), 19.0);
  EXPECT_EQ(s1.levels(13), 1.0);
  EXPECT_EQ(s1.levels(14), 0.0);

  // Specified displacements: flags, (displacement, load) pairs by input degree of freedom.
  const model::Ptdef& pd = l1.ptdef;
  // Flags of the six input degrees of freedom. The fixture gives displacement 0.1*i and load 10*i;
  // EXPECT_DOUBLE_EQ is needed because 0.1*3 in double is not exactly the parsed 0.3.
  const int flags[6] = {1, 0, 1, 0, 0, 1};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(pd.flag(i), flags[i - 1]) << i;
    EXPECT_DOUBLE_EQ(pd.disp(i), 0.1 * i) << i;
    EXPECT_DOUBLE_EQ(pd.load(i), 10.0 * i) << i;
  }
  // Coordinates of the point where the displacements or loads are specified, from the record after
  // the load line.
  EXPECT_EQ(pd.x, 1.5);
  EXPECT_EQ(pd.y, 2.5);
  EXPECT_EQ(pd.z, 3.5);

  // The pushover count of record 12 replaces the 9 of record 5.
  ASSERT_EQ(s1.npush, 3);
  EXPECT_EQ(s1.pushfactors(1), 0.25);
  EXPECT_EQ(s1.pushfactors(2), 0.5);
  EXPECT_EQ(s1.pushfactors(3), 1.0);
  // Eight keep flags follow the pushover factors; case_text writes them only when the pushover
  // count is 1 to 25.
  const int keep[8] = {1, 0, 1, 0, 0, 0, 1, 1};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(s1.keepflags(i), keep[i - 1]) << i;

  // An end pile of 0 is stored as read; the checks treat the record as naming its first pile only.
  ASSERT_EQ(s1.nsmove, 1);
  EXPECT_EQ(l1.smove(1).INI_PILE, 2);
  EXPECT_EQ(l1.smove(1).END_PILE, 0);
  EXPECT_EQ(l1.smove(1).SET_Y, 1);
  EXPECT_EQ(l1.smove(1).FACTOR_Y, 3.0);

  // Case 2: no optional record; its empty counts read nothing.
  const model::CaseSettings& s2 = c.input.caseset.lcase(2);
  const model::CaseLoads& l2 = c.input.loadinput.lcase(2);
  EXPECT_EQ(l2.name, pad80("SECOND CASE"));
  EXPECT_EQ(s2.notanalysed, 1);
  EXPECT_EQ(l2.CASEPTDEF, 0);
  EXPECT_EQ(s2.nconc, 0);
  EXPECT_EQ(s2.npush, 0);
  EXPECT_EQ(s2.nsmove, 0);

  // Section 4.
  EXPECT_EQ(rc.ncombs, 1);
  EXPECT_EQ(rc.ENVCOMBSW, 1);
  EXPECT_EQ(rc.envcombprint, 1);
  EXPECT_EQ(rc.envcombstep, 2);
  EXPECT_EQ(rc.envcombsel(2), 1);
  EXPECT_EQ(rc.envcombsel(25), 3);
  // A combination's settings and loads are split like a case's, with bending and shear reduction
  // factors in place of concentrated loads.
  const model::CombSettings& cs = c.input.caseset.lcomb(1);
  const model::CombLoads& cl = c.input.loadinput.lcomb(1);
  EXPECT_EQ(cs.thrlimit, 2);
  EXPECT_EQ(cs.loadkind, 1);
  EXPECT_EQ(cs.ncycles, 10.0);
  EXPECT_EQ(cs.capitmax, 30);
  EXPECT_EQ(cs.pitermax, 100);
  EXPECT_EQ(cl.stepfirst, 1.0);
  EXPECT_EQ(cl.stepmin, 0.05);
  EXPECT_EQ(cl.name, pad80("COMBINATION ONE"));
  EXPECT_EQ(cl.bendrf, 0.9);
  EXPECT_EQ(cl.shearrf, 0.8);
  EXPECT_EQ(cs.printopt, 2);
  EXPECT_EQ(cs.printstep, 3);
  EXPECT_EQ(cs.alttolsw, 1);
  EXPECT_EQ(cl.captoldsp, 0.001);
  EXPECT_EQ(cl.captolrot, 0.002);
  EXPECT_EQ(cs.axvarflag, 1);
  EXPECT_EQ(cs.notanalysed, 0);
  EXPECT_EQ(cs.eiprevit, 1);
  EXPECT_EQ(cs.resultsel(1), 4);
  ASSERT_EQ(cs.nterms, 2);  // record 8 replaces the 5 of record 4
  // Each term pairs a load-case number with its factor; the checks require the case number to be 1
  // to ncases.
  EXPECT_EQ(cl.term(1).caseno, 1);
  EXPECT_EQ(cl.term(1).factor, 1.5);
  EXPECT_EQ(cl.term(2).caseno, 2);
  EXPECT_EQ(cl.term(2).factor, -0.5);

  // Sections 5 and 6.
  const model::ModelArrays& a = c.run.arrays;
  EXPECT_EQ(c.input.loadsets.ndldsets, 2);
  EXPECT_EQ(a.DLDSETN(1), 3);
  EXPECT_EQ(a.DLDSET(1, 2, 1), 5.0);
  EXPECT_EQ(a.DLDSET(1, 2, 2), 20.0);
  EXPECT_EQ(a.DLDSET(1, 3, 2), 30.0);
  // Set 2 has zero points: an empty set is accepted and read as no records.
  EXPECT_EQ(a.DLDSETN(2), 0);
  EXPECT_EQ(c.input.loadsets.nsmvsets, 1);
  EXPECT_EQ(a.SMVSETN(1), 2);
  EXPECT_EQ(a.SMVSET(1, 1, 2), 0.5);
  EXPECT_EQ(a.SMVSET(1, 2, 1), 12.0);

  // Section 7: spatial rows.
  EXPECT_EQ(c.run.numconst.nrow3d, 2);
  EXPECT_EQ(c.run.numconst.nrow2d, 0);
  EXPECT_EQ(a.PILEINP3D(1, 1), 2);
  EXPECT_EQ(a.PILEINP3D(1, 3), 1);
  EXPECT_EQ(a.PILEINP3D(2, 3), 2);
  EXPECT_EQ(a.PILEINP3D(2, 8), 5);
  EXPECT_EQ(a.PILEINPR3D(1, 5), 0.9);
  EXPECT_EQ(a.PILEINPR3D(1, 9), -3.0);
  EXPECT_EQ(a.PILEINPR3D(2, 1), 1.0e6);
  EXPECT_EQ(a.PILEINPR3D(2, 7), 0.3);
  EXPECT_EQ(a.PILEINPR3D(2, 8), 0.5);
  EXPECT_EQ(a.PILEINPR3D(2, 13), 30.0);
  EXPECT_EQ(a.PILEINPR3D(2, 14), -1.0);

  // Section 8.
  const model::Arrangeinput& ai = c.input.arrangeinput;
  ASSERT_EQ(ai.ntypes, 2);
  EXPECT_EQ(ai.type(1).nsect, 2);
  EXPECT_EQ(ai.type(1).ninc, 40);
  EXPECT_EQ(ai.type(1).length, 40.0);
  EXPECT_EQ(ai.type(1).kind, 1);
  EXPECT_EQ(ai.type(1).secto(0), 0.0);
  EXPECT_EQ(ai.type(1).secfrom(2), 20.0);
  EXPECT_EQ(ai.type(1).secto(2), 40.0);
  EXPECT_EQ(ai.type(1).secxsec(2), 2);
  EXPECT_EQ(ai.type(2).propno, 7);
  EXPECT_EQ(ai.type(2).kind, 2);
  // arrangeinput keeps its own count of cross sections, which must agree with section 9's count.
  EXPECT_EQ(ai.nxsect, 2);

  // Section 9: a tapered elastic section and a nonlinear section.
  const model::Psectinput& ps = c.input.psectinput;
  ASSERT_EQ(ps.nxsect, 2);
  const model::CrossSection& x1 = ps.xsect(1);
  EXPECT_EQ(x1.shape, 1);
  EXPECT_EQ(x1.nonlin, 0);
  EXPECT_EQ(x1.name, pad80("TAPERED STEEL PIPE"));
  EXPECT_EQ(x1.dimtop(1), 24.0);
  EXPECT_EQ(x1.dimtop(2), 23.0);
  EXPECT_EQ(x1.dimbot(1), 18.0);
  EXPECT_EQ(x1.proptop(2), 37.0);
  EXPECT_EQ(x1.proptop(9), 29.0e6);
  EXPECT_EQ(x1.propbot(3), 1100.0);
  EXPECT_EQ(x1.perimtop, 75.4);
  EXPECT_EQ(x1.perimbot, 56.5);
  EXPECT_EQ(x1.specmcap, 1);
  EXPECT_EQ(x1.mn2top, 5.0e5);
  EXPECT_EQ(x1.vn2top, 4.0e4);
  EXPECT_EQ(x1.mn2bot, 3.0e5);
  EXPECT_EQ(x1.vn2bot, 2.0e4);
  EXPECT_EQ(x1.tapered, 1);
  EXPECT_EQ(x1.aiscfam, 12);
  EXPECT_EQ(x1.opt7b, 3);
  EXPECT_EQ(x1.aiscwall, 0.375);
  EXPECT_EQ(x1.aiscdflag, 1);
  EXPECT_EQ(x1.name2, pad80("PIPE 24 X 0.375"));

  // Nonlinear sections carry reinforcement, strand and steel lists whose counts are read before
  // their records.
  const model::CrossSection& x2 = ps.xsect(2);
  EXPECT_EQ(x2.nonlin, 1);
  EXPECT_EQ(x2.name, pad80("ROUND CONCRETE SHAFT"));
  // Record 3 in the elastic fields, bottom equal to top.
  EXPECT_EQ(x2.dimtop(1), 36.0);
  EXPECT_EQ(x2.dimbot(1), 36.0);
  EXPECT_EQ(x2.proptop(2), 1017.9);
  EXPECT_EQ(x2.proptop(3), 82448.0);
  EXPECT_EQ(x2.proptop(4), 82448.0);
  EXPECT_EQ(x2.proptop(6), 1.0);
  EXPECT_EQ(x2.proptop(7), 7.0e6);
  EXPECT_EQ(x2.proptop(8), 2.0e4);
  EXPECT_EQ(x2.proptop(9), 3.6e6);
  EXPECT_EQ(x2.propbot(9), 3.6e6);
  EXPECT_EQ(x2.perimtop, 113.1);
  EXPECT_EQ(x2.perimbot, 113.1);
  EXPECT_EQ(x2.nltype, 2);
  EXPECT_EQ(x2.nldim(1), 36.0);
  EXPECT_EQ(x2.nldim(10), 0.5);
  EXPECT_EQ(x2.nlmat(2), 4000.0);
  EXPECT_EQ(x2.nlmat(6), 36000.0);
  EXPECT_EQ(x2.nlopt(1), 1);
  EXPECT_EQ(x2.nlopt(4), 1);
  EXPECT_EQ(x2.nlname, pad80("SHAFT DETAIL"));
  EXPECT_EQ(x2.reinfi(1), 8);
  EXPECT_EQ(x2.reinfi(2), 2);
  EXPECT_EQ(x2.reinfr(1), 0.79);
  EXPECT_EQ(x2.reinfr(5), 60000.0);
  EXPECT_EQ(x2.reinfi6, 3);
  EXPECT_EQ(x2.confi(1), 1);
  EXPECT_EQ(x2.confr(3), 6.0);
  ASSERT_EQ(x2.nrebars, 2);
  EXPECT_EQ(x2.rebar(2).id, 2);
  EXPECT_EQ(x2.rebar(2).area, 0.79);
  EXPECT_EQ(x2.rebar(2).c1, -10.0);
  EXPECT_EQ(x2.rebar(2).c2, 0.0);
  EXPECT_EQ(x2.rebar(2).diam, 1.0);
  ASSERT_EQ(x2.nstrands, 1);
  EXPECT_EQ(x2.strandr(4), 270000.0);
  EXPECT_EQ(x2.strand(1).c1, 5.0);
  EXPECT_EQ(x2.strand(1).diam, 0.5);
  EXPECT_EQ(x2.steeli(2), 1);
  EXPECT_EQ(x2.steelr(2), 0.25);
  ASSERT_EQ(x2.nsteelv, 2);
  EXPECT_EQ(x2.steelv(2), 200.0);
  EXPECT_EQ(x2.lasti(8), 8);
  EXPECT_EQ(x2.lastr1(3), 1.5);
  EXPECT_EQ(x2.lasti9, 9);
  EXPECT_EQ(x2.lastr2(1), 1.0);
  EXPECT_EQ(x2.lasti10, 10);
}

// The fixture without any optional record (planar model, no embedded cap, no slab).
TEST(InputSections2to9, NoOptionalRecord) {
  // Planar model with neither the embedded cap nor the slab, so section 2 reads only the cap
  // record.
  Bench b(2, 0, 0);
  // Values a previous reading could have left: the embedded-cap defaults replace them.
  edit_input(*b.ctx).cappassin.springs = 1;
  edit_input(*b.ctx).cappassin.nincr = 9;
  b.open_file(fixture("sec2_9_bare.dat"));
  for (int n = 2; n <= 9; ++n) ASSERT_EQ(b.section(n), 0) << "section " << n << "\n" << b.runtime();
  EXPECT_TRUE(b.at_end());
  int status = 0;
  check_sections_2_9(*b.ctx, status);
  EXPECT_EQ(status, 0) << b.runtime();
  const RunContext& c = *b.ctx;

  EXPECT_EQ(c.input.caprec.capthkx, 2.5);
  // With control value 3 at 0, section 2 resets the embedded-cap fields to their defaults: springs
  // 0 and 2 increments.
  EXPECT_EQ(c.input.cappassin.springs, 0);
  EXPECT_EQ(c.input.cappassin.nincr, 2);
  // With control value 4 at 0, the slab values are left at zero.
  EXPECT_EQ(c.input.capmode.slabopt, 0);
  EXPECT_EQ(c.input.capmode.slabgeom1, 0.0);
  EXPECT_EQ(c.input.capmode.slabdiv1, 0);

  const model::Runcount& rc = c.input.runcount;
  EXPECT_EQ(rc.ncases, 1);
  EXPECT_EQ(rc.ENVCASESW, 0);
  // With the envelope switch at 0, the selections are all 0.
  EXPECT_EQ(rc.envcasesel(1), 0);
  const model::CaseSettings& s = c.input.caseset.lcase(1);
  const model::CaseLoads& l = c.input.loadinput.lcase(1);
  EXPECT_EQ(l.name, pad80("ONLY CASE"));
  EXPECT_EQ(s.loadkind, 1);
  EXPECT_EQ(l.scale, 1.0);
  EXPECT_EQ(s.nconc, 0);
  EXPECT_EQ(s.ndload, 0);
  EXPECT_EQ(s.nlevels, 0);
  EXPECT_EQ(l.CASEPTDEF, 0);
  EXPECT_EQ(l.ptdef.x, 0.0);
  EXPECT_EQ(s.npush, 0);  // the 7 of record 5 is replaced by the empty list of record 12
  EXPECT_EQ(s.keepflags(1), 0);
  EXPECT_EQ(s.nsmove, 0);
  EXPECT_EQ(rc.ncombs, 0);
  EXPECT_EQ(rc.ENVCOMBSW, 0);
  EXPECT_EQ(c.input.loadsets.ndldsets, 0);
  EXPECT_EQ(c.input.loadsets.nsmvsets, 0);

  // The planar model fills the 2D row arrays instead, with the pile property again in integer
  // column 3.
  EXPECT_EQ(c.run.numconst.nrow2d, 1);
  EXPECT_EQ(c.run.numconst.nrow3d, 0);
  EXPECT_EQ(c.run.arrays.PILEINP2D(1, 1), 2);
  EXPECT_EQ(c.run.arrays.PILEINP2D(1, 3), 1);
  EXPECT_EQ(c.run.arrays.PILEINPR2D(1, 2), 3.0);

  EXPECT_EQ(c.input.arrangeinput.type(1).nsect, 1);
  EXPECT_EQ(c.input.arrangeinput.type(1).ninc, 50);
  const model::CrossSection& x = c.input.psectinput.xsect(1);
  EXPECT_EQ(x.tapered, 0);
  // Not tapered: the bottom takes the top values (record 4 continued over two lines).
  EXPECT_EQ(x.dimbot(1), 24.0);
  EXPECT_EQ(x.propbot(2), 452.4);
  EXPECT_EQ(x.propbot(9), 29.0e6);
  EXPECT_EQ(x.perimtop, 75.4);
  EXPECT_EQ(x.perimbot, 75.4);
  // A section without a second name gets 80 blanks.
  EXPECT_EQ(x.name2, std::string(80, ' '));
}

// With control value 3 = 2 the short embedded-cap record is read; value 4 = 0 leaves a
// slab record unread, so it is taken as the next header line.
TEST(InputSections2to9, ShortEmbeddedCapRecordAndNoSlab) {
  // Control value 3 = 2 selects the two-value embedded-cap record (springs, increments).
  Bench b(3, 2, 0);
  b.open_text("HDR2\n1 2 3 4 5 0\n1 8\n1.0 2.0 4 5 7.5 8.5\n");
  ASSERT_EQ(b.section(2), 0) << b.runtime();
  EXPECT_EQ(b.ctx->input.cappassin.springs, 1);
  EXPECT_EQ(b.ctx->input.cappassin.nincr, 8);
  // The short record carries no soil model, so that field keeps its zero.
  EXPECT_EQ(b.ctx->input.cappassin.soilmodel, 0);
  std::string next;
  io::ReadError err;
  // The line after section 2 comes back padded to 80 characters, which proves the slab line was
  // left for the next reader.
  ASSERT_TRUE(b.reader->read_text(next, 80, err));
  EXPECT_EQ(next, pad80("1.0 2.0 4 5 7.5 8.5"));
}

// ---------------------------------------------------------------------------------------
// Counts beyond their extents.

std::string zeros(int n) {
  // Writes n zeros separated by single blanks on one line. zeros(0) gives an empty line.
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? " 0" : "0";
  return s + "\n";
}

// The records of one load case with the given counts; the counted records are written
// only up to the limit, so a count above it has nothing behind it.
std::string case_text(int nconc, int ndl, int nlev, int npush, int nsm, int ptdef = 0,
                      const std::string& flags = "0 0 0 0 0 0") {
  // The fixed part of a case: settings (7 values, thread limit third), tolerances (4), name, an
  // 8-value line ending in the specified-displacement switch, an 11-value line, a "0" line, and
  // the 25 result selections.
  std::ostringstream s;
  s << "0 0 0 1 0 100 100\n1e-5 1e-4 1.0 0.1\nA CASE\n";
  s << "1 0 0 0 0 0 0 " << ptdef << "\n0 1 1.0 0 0 0 0 0 0 0 0\n0\n" << zeros(25);
  s << nconc << "\n";
  // Negative counts write no records, so these loops also build the text for the negative-count
  // tests.
  for (int i = 0; i < nconc && i < 100; ++i) s << "1 2 3 4 5 6 7 8 9\n";
  s << ndl << "\n";
  for (int i = 0; i < ndl && i < 100; ++i) s << "0 0 0 0 0 0 1.0 0 1.0\n";
  s << nlev << "\n";
  for (int i = 0; i < nlev && i < 24; ++i) s << "0.5\n";
  // With the switch at 1, the case gets the six flags, six displacements, six loads and a
  // coordinate line of three values.
  if (ptdef == 1) s << flags << "\n1 2 3 4 5 6\n7 8 9 10 11 12\n0 0 0\n";
  s << npush << "\n";
  for (int i = 0; i < npush && i < 25; ++i) s << "0.5\n";
  // Keep flags appear only behind a pushover count of 1 to 25, matching what the reader expects.
  if (npush > 0 && npush <= 25) s << zeros(8);
  s << nsm << "\n";
  for (int i = 0; i < nsm && i < 100; ++i) s << "0 0 0 0 0 0 1.0 0 1.0\n";
  return s.str();
}

// Writes a combination up to and including its term count. The term records are left to the
// caller, so a test can append a bad term or none.
std::string comb_text(int nterms) {
  std::ostringstream s;
  s << "0 0 0 1 0 100 100\n1e-5 1e-4 1.0 0.1\nA COMBINATION\n1.0 1.0 0\n0 1 0 0 0 0 0 0\n0\n" << zeros(25);
  s << nterms << "\n";
  return s.str();
}

// One elastic, non-tapered cross section: a 4-value head with nonlinear flag 0, a name, 8
// dimensions, 10 properties, a 5-value line whose last value 0 means not tapered, a 6-value line
// and the second name.
std::string elastic_text() {
  return "0 0 0 0\nNAME\n24 0 0 0 0 0 0 0\n" + zeros(10) + "75 0 0 0 0\n0 0 0 0 0 0\nNAME 2\n";
}

// One nonlinear cross section (head value 4 is 1). Each list count is written in its record, and
// when a count exceeds 100 the text stops there, so nothing stands behind a refused count.
std::string nonlinear_text(int nrebar, int nstrand, int nsteel, const std::string& rebar = zeros(5)) {
  std::ostringstream s;
  // After the name come 9 elastic values, an 11-value line starting with the nonlinear type 2, 10
  // material values and the detail name.
  s << "0 0 0 1\nNAME\n" << zeros(9) << "2 " << zeros(10) << zeros(10) << "DETAIL\n";
  s << "0 0 0 0 " << nrebar << " 0 0 0 0 0 0\n" << zeros(10);
  if (nrebar > 100) return s.str();
  for (int i = 0; i < nrebar; ++i) s << rebar;
  // The strand count is the fifth of ten values and the steel count the first of five. No steel
  // values are written, so callers use a steel count of 0, a negative one or one above 100.
  s << "0 0 0 0 " << nstrand << " 0 0 0 0 0\n";
  if (nstrand > 100) return s.str();
  for (int i = 0; i < nstrand; ++i) s << zeros(5);
  s << nsteel << " 0 0 0 0\n";
  return s.str();
}

// One refused count: which bench to build, which section to read, and the message that must
// appear.
struct CountCase {
  const char* label;
  int model, embedded, section;
  std::string text;     // the section's records (the header is added)
  std::string message;  // the refusal, as written to the runtime file
};

// gtest prints the label instead of the raw bytes of the struct when a case fails.
void PrintTo(const CountCase& k, std::ostream* os) { *os << k.label; }

class CountLimits : public ::testing::TestWithParam<CountCase> {};

// Each case must fail with the header quoted and the count named. Every count is then checked
// against its limit, since any count left over the limit would let later code index past its
// arrays.
TEST_P(CountLimits, RefusedWithTheSectionAndTheCount) {
  const CountCase& k = GetParam();
  Bench b(k.model, k.embedded);
  const std::string header = "HEADER OF SECTION " + std::to_string(k.section);
  b.open_text(header + "\n" + k.text);
  EXPECT_EQ(b.section(k.section), kStatusInputError);
  const std::string rt = b.runtime();
  EXPECT_NE(rt.find("     READING " + header), std::string::npos) << rt;
  EXPECT_NE(rt.find(k.message), std::string::npos) << rt;
  // The refused count is not taken over.
  const RunContext& c = *b.ctx;
  EXPECT_LE(c.input.runcount.ncases, InputLimits::kCases);
  EXPECT_LE(c.input.caseset.lcase(1).nconc, InputLimits::kConLoads);
  EXPECT_LE(c.input.caseset.lcase(1).nlevels, InputLimits::kLevels);
  EXPECT_LE(c.input.caseset.lcase(1).npush, InputLimits::kPushFactors);
  EXPECT_LE(c.input.caseset.lcomb(1).nterms, InputLimits::kCombTerms);
  EXPECT_LE(c.input.loadsets.ndldsets, InputLimits::kSets);
  // With an embedded cap the row limit is 2499 rather than 2500.
  EXPECT_LE(c.run.numconst.nrow2d + c.run.numconst.nrow3d, k.embedded > 0 ? 2499 : 2500);
  EXPECT_LE(c.input.arrangeinput.ntypes, InputLimits::kPileTypes);
  EXPECT_LE(c.input.psectinput.nxsect, InputLimits::kCrossSections);
}

std::vector<CountCase> count_cases() {
  // A section 3 head record with one load case and everything else off.
  const std::string one_case = "1 0 0 0 0\n";
  return {
      {"CapIncrementsHigh", 3, 2, 2, "1 1 1 0 0 0\n0 201\n",
       "EMBEDDED CAP: NUMBER OF INCREMENTS = 201 IS OUTSIDE 1 TO 200"},
      {"CapIncrementsZero", 3, 3, 2, "1 1 1 0 0 0\n0 0 0 0 0 0\n",
       "EMBEDDED CAP: NUMBER OF INCREMENTS = 0 IS OUTSIDE 1 TO 200"},
      {"Cases", 3, 0, 3, "101 0 0 0 0\n", "NUMBER OF LOAD CASES = 101 EXCEEDS THE LIMIT OF 100"},
      {"ConcentratedLoads", 3, 0, 3, one_case + case_text(101, 0, 0, 0, 0),
       "LOAD CASE 1: NUMBER OF CONCENTRATED LOADS = 101 EXCEEDS THE LIMIT OF 100"},
      {"DistributedLoads", 3, 0, 3, one_case + case_text(0, 101, 0, 0, 0),
       "LOAD CASE 1: NUMBER OF DISTRIBUTED LOADS = 101 EXCEEDS THE LIMIT OF 100"},
      {"Levels", 3, 0, 3, one_case + case_text(0, 0, 25, 0, 0),
       "LOAD CASE 1: NUMBER OF STIFFNESS LEVELS = 25 EXCEEDS THE LIMIT OF 24"},
      {"PushoverFactors", 3, 0, 3, one_case + case_text(0, 0, 0, 26, 0),
       "LOAD CASE 1: NUMBER OF PUSHOVER LOAD FACTORS = 26 EXCEEDS THE LIMIT OF 25"},
      {"SoilMovements", 3, 0, 3, one_case + case_text(0, 0, 0, 0, 101),
       "LOAD CASE 1: NUMBER OF SOIL MOVEMENTS = 101 EXCEEDS THE LIMIT OF 100"},
      {"SecondCaseLoads", 3, 0, 3, "2 0 0 0 0\n" + case_text(0, 0, 0, 0, 0) + case_text(101, 0, 0, 0, 0),
       "LOAD CASE 2: NUMBER OF CONCENTRATED LOADS = 101 EXCEEDS THE LIMIT OF 100"},
      {"Combinations", 3, 0, 4, "101 0 0 0 0\n", "NUMBER OF LOAD COMBINATIONS = 101 EXCEEDS THE LIMIT OF 100"},
      {"CombinationTerms", 3, 0, 4, "1 0 0 0 0\n" + comb_text(101),
       "LOAD COMBINATION 1: NUMBER OF LOAD CASES IN THE COMBINATION = 101 EXCEEDS THE LIMIT OF 100"},
      {"LoadSets", 3, 0, 5, "2501\n", "NUMBER OF DISTRIBUTED-LOAD SETS = 2501 EXCEEDS THE LIMIT OF 2500"},
      {"LoadSetPoints", 3, 0, 5, "2\n0\n202\n",
       "DISTRIBUTED-LOAD SET 2: NUMBER OF POINTS = 202 EXCEEDS THE LIMIT OF 201"},
      {"SoilSets", 3, 0, 6, "2501\n", "NUMBER OF SOIL-MOVEMENT SETS = 2501 EXCEEDS THE LIMIT OF 2500"},
      {"SoilSetPoints", 3, 0, 6, "1\n202\n",
       "SOIL-MOVEMENT SET 1: NUMBER OF POINTS = 202 EXCEEDS THE LIMIT OF 201"},
      {"PileRowsSpatial", 3, 0, 7, "2501\n", "NUMBER OF PILE ROWS = 2501 EXCEEDS THE LIMIT OF 2500"},
      {"PileRowsPlanar", 2, 0, 7, "2501\n", "NUMBER OF PILE ROWS = 2501 EXCEEDS THE LIMIT OF 2500"},
      {"PileRowsEmbeddedCap", 3, 1, 7, "2500\n",
       "NUMBER OF PILE ROWS (WITH AN EMBEDDED CAP) = 2500 EXCEEDS THE LIMIT OF 2499"},
      {"Properties", 3, 0, 8, "51\n", "NUMBER OF PILE PROPERTIES = 51 EXCEEDS THE LIMIT OF 50"},
      {"Sections", 3, 0, 8, "2\n1 1\n10 10.0 1\n0 10 1\n2 21\n",
       "PILE PROPERTY 2: NUMBER OF SECTIONS = 21 EXCEEDS THE LIMIT OF 20"},
      {"Increments", 3, 0, 8, "1\n1 1\n201 10.0 1\n0 10 1\n",
       "PILE PROPERTY 1: NUMBER OF INCREMENTS = 201 EXCEEDS THE LIMIT OF 200"},
      {"CrossSections", 3, 0, 9, "101\n", "NUMBER OF CROSS SECTIONS = 101 EXCEEDS THE LIMIT OF 100"},
      {"Rebars", 3, 0, 9, "2\n" + elastic_text() + nonlinear_text(101, 0, 0),
       "CROSS SECTION 2: NUMBER OF INDIVIDUAL REBARS = 101 EXCEEDS THE LIMIT OF 100"},
      {"Strands", 3, 0, 9, "1\n" + nonlinear_text(1, 101, 0),
       "CROSS SECTION 1: NUMBER OF INDIVIDUAL STRANDS = 101 EXCEEDS THE LIMIT OF 100"},
      {"SteelValues", 3, 0, 9, "1\n" + nonlinear_text(0, 0, 101),
       "CROSS SECTION 1: NUMBER OF VALUES OF THE STEEL DATA LIST = 101 EXCEEDS THE LIMIT OF 100"},
  };
}

// The labels become the test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(InputSections2to9, CountLimits, ::testing::ValuesIn(count_cases()),
                         [](const auto& info) { return std::string(info.param.label); });


// ---------------------------------------------------------------------------------------
// Negative counts. Where a section gives a negative count no meaning (the sets of sections
// 5 and 6 and their points, the pile rows, the pile properties and their sections), it is
// refused at its own line, before the records it would count are read: read as 0, the
// reading went on and took the next records for what followed the count. Where the section
// skips the records of a count of 0 or less (sections 2, 3, 4 and 9), a negative count
// reads nothing, as 0 does.

TEST(InputSections2to9, NegativeCountsRefusedAtTheirLine) {
  struct Case {
    int model, section;
    std::string text;  // the section's records (the header, line 1, is added)
    int line;          // the line named
    std::string shown, message;
  };
  const Case cases[] = {
      {3, 5, "-1\n1\n0.0 1.0\n", 2, "-1", "SECTION 5: NUMBER OF DISTRIBUTED-LOAD SETS = -1 IS NEGATIVE"},
      {3, 5, "2\n0\n-2\n0.0 1.0\n", 4, "-2",
       "SECTION 5: DISTRIBUTED-LOAD SET 2: NUMBER OF POINTS = -2 IS NEGATIVE"},
      {3, 6, "1\n-5\n", 3, "-5", "SECTION 6: SOIL-MOVEMENT SET 1: NUMBER OF POINTS = -5 IS NEGATIVE"},
      {3, 7, "-4\n", 2, "-4", "SECTION 7: NUMBER OF PILE ROWS = -4 IS NEGATIVE"},
      {2, 7, "-1\n1 1 1 0 0 0 0\n", 2, "-1", "SECTION 7: NUMBER OF PILE ROWS = -1 IS NEGATIVE"},
      {3, 8, "-2\n", 2, "-2", "SECTION 8: NUMBER OF PILE PROPERTIES = -2 IS NEGATIVE"},
      // The count stands on the record's second line: that line is named.
      {3, 8, "1\n1\n-3\n50 30.0 1\n", 4, "-3", "SECTION 8: PILE PROPERTY 1: NUMBER OF SECTIONS = -3 IS NEGATIVE"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    Bench b(k.model);
    const std::string header = "HEADER OF SECTION " + std::to_string(k.section);
    b.open_text(header + "\n" + k.text);
    EXPECT_EQ(b.section(k.section), kStatusInputError);
    const std::string rt = b.runtime();
    EXPECT_NE(rt.find("     READING " + header), std::string::npos) << rt;
    // The message quotes the line number and then the line itself on its own indented line.
    EXPECT_NE(rt.find("     LINE " + std::to_string(k.line) + " OF THE INPUT DATA FILE:\n     " + k.shown + "\n"),
              std::string::npos)
        << rt;
    // Every negative-count refusal ends with the same reminder in parentheses.
    EXPECT_NE(rt.find("     " + k.message + " (A COUNT IS 0 OR MORE)"), std::string::npos) << rt;
  }
}

// Each text is followed by a NEXT line. After the section has been read, NEXT must be the next
// line, which proves that a negative count consumed exactly the lines a count of 0 would.
TEST(InputSections2to9, NegativeCountsSkippedWhereTheSectionSaysSo) {
  struct Case {
    int section;
    std::string text;
  };
  const Case cases[] = {
      {2, "1 2 3 4 5 1\n-2\n"},                       // ignored blocks
      {2, "1 2 3 4 5 1\n1\n-1\n"},                   // reals of an ignored block
      {3, "-1 0 0 0 0\n"},                             // load cases
      {3, "1 0 0 0 0\n" + case_text(-1, -2, -3, -4, -5)},  // the counted records of a case
      {4, "-3 0 0 0 0\n"},                             // combinations
      {4, "1 0 0 0 0\n" + comb_text(-1)},              // terms of a combination
      {9, "-1\n"},                                     // cross sections
      {9, "1\n" + nonlinear_text(-1, -1, -1) + zeros(16)},  // rebars, strands, steel values
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Bench b(3);
    b.open_text("HEADER\n" + k.text + "NEXT\n");
    EXPECT_EQ(b.section(k.section), 0) << b.runtime();
    std::string next;
    io::ReadError err;
    ASSERT_TRUE(b.reader->read_text(next, 80, err));
    // Only the first four characters are compared, because the line comes back padded to 80.
    EXPECT_EQ(next.substr(0, 4), "NEXT") << "the section took too many or too few lines";
  }
}

// ---------------------------------------------------------------------------------------
// Records cut short and values of the wrong kind.

struct BadCase {
  const char* label;
  int model, embedded, slab, section;
  std::string text;  // the section's records (the header, line 1, is added)
  // A line of 0 means the records ran out and the message must speak of the end of the file.
  int line;          // the line named in the message; 0: the end of the file
};

void PrintTo(const BadCase& k, std::ostream* os) { *os << k.label; }

class BadRecords : public ::testing::TestWithParam<BadCase> {};

// Every cut or mistyped record must stop the section with the error banner, the header, and either
// the line or the end of the file.
TEST_P(BadRecords, RefusedWithTheHeaderAndTheLine) {
  const BadCase& k = GetParam();
  Bench b(k.model, k.embedded, k.slab);
  const std::string header = "HEADER OF SECTION " + std::to_string(k.section);
  b.open_text(header + "\n" + k.text);
  EXPECT_EQ(b.section(k.section), kStatusInputError);
  const std::string rt = b.runtime();
  EXPECT_NE(rt.find("**** INPUT ERROR ****"), std::string::npos) << rt;
  EXPECT_NE(rt.find("     READING " + header), std::string::npos) << rt;
  if (k.line > 0) {
    EXPECT_NE(rt.find("LINE " + std::to_string(k.line) + " OF THE INPUT DATA FILE"), std::string::npos) << rt;
  } else {
    EXPECT_NE(rt.find("AT THE END OF THE INPUT DATA FILE"), std::string::npos) << rt;
  }
}

INSTANTIATE_TEST_SUITE_P(
    InputSections2to9, BadRecords,
    ::testing::Values(
        BadCase{"CapShort", 3, 0, 0, 2, "1 2 3\n", 0},
        BadCase{"CapSwitchReal", 3, 0, 0, 2, "1 2 3 4 5 1.5\n", 2},
        BadCase{"IgnoredBlockShort", 3, 0, 0, 2, "1 2 3 4 5 1\n2\n1\n", 0},
        BadCase{"EmbeddedCapText", 3, 3, 0, 2, "1 2 3 4 5 0\n0 0 2 K50 1 1\n", 3},
        BadCase{"SlabIntegerReal", 3, 0, 1, 2, "1 2 3 4 5 0\n1 2 3.5 4 5 6\n", 3},
        BadCase{"CaseSettingsText", 3, 0, 0, 3,
                "1 0 0 0 0\n0 0 0 1 0 100 100\n1e-5 1e-4 1.0 0.1\nNAME\n1 0 0 0 0 0 0 abc\n", 6},
        BadCase{"CaseNameMissing", 3, 0, 0, 3, "1 0 0 0 0\n0 0 0 1 0 100 100\n1e-5 1e-4 1.0 0.1\n", 0},
        BadCase{"ConcentratedLoadShort", 3, 0, 0, 3,
                "1 0 0 0 0\n0 0 0 1 0 100 100\n1e-5 1e-4 1.0 0.1\nNAME\n1 0 0 0 0 0 0 0\n"
                "0 1 1.0 0 0 0 0 0 0 0 0\n0\n" + zeros(25) + "1\n1 2 3 4\n",
                0},
        BadCase{"EnvelopeSelectionReal", 3, 0, 0, 4, "0 1 0 0 0\n1 2 3 4.0\n", 3},
        BadCase{"CombinationTermReal", 3, 0, 0, 4, "1 0 0 0 0\n" + comb_text(1) + "1.5 1.0\n", 11},
        BadCase{"LoadSetText", 3, 0, 0, 5, "1\n1\n0.0 abc\n", 4},
        BadCase{"SoilSetShort", 3, 0, 0, 6, "1\n2\n0.0 1.0\n", 0},
        BadCase{"SpatialRowReal", 3, 0, 0, 7, "1\n1 1 1 0 0 0 0 0 0 0.5\n", 3},
        BadCase{"PlanarRowShort", 2, 0, 0, 7, "1\n1 1 1 0 0 0 0\n0 3 1 1\n", 0},
        BadCase{"PropertyKindReal", 3, 0, 0, 8, "1\n1 1\n50 30.0 1.0\n", 4},
        BadCase{"SectionShort", 3, 0, 0, 8, "1\n1 2\n50 30.0 1\n0 10 1\n10 20\n", 0},
        BadCase{"CrossSectionNameMissing", 3, 0, 0, 9, "1\n0 0 0 0\n", 0},
        BadCase{"TaperedBottomShort", 3, 0, 0, 9,
                "1\n0 0 0 0\nNAME\n24 0 0 0 0 0 0 0\n" + zeros(10) + "75 0 0 0 1\n" + zeros(8) + "1 2 3\n", 0},
        BadCase{"RebarIdReal", 3, 0, 0, 9, "1\n" + nonlinear_text(1, 0, 0, "1.0 0 0 0 0\n"), 11}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// Degree-of-freedom switches of specified displacements or loads.

TEST(InputSections2to9, DofSwitchOutsideZeroAndOneRefused) {
  Bench b(3);
  // The flags "1 0 1 0 2 0" put 2 on degree of freedom 5; the spatial model checks all six.
  b.open_text("CASES\n1 0 0 0 0\n" + case_text(0, 0, 0, 0, 0, 1, "1 0 1 0 2 0"));
  EXPECT_EQ(b.section(3), kStatusInputError);
  const std::string rt = b.runtime();
  EXPECT_NE(rt.find("LOAD CASE 1: SWITCH OF DEGREE OF FREEDOM 5 = 2 IS NEITHER 0 (DISPLACEMENT) NOR 1 (LOAD)"),
            std::string::npos)
      << rt;
  EXPECT_NE(rt.find("     READING CASES"), std::string::npos) << rt;
}

TEST(InputSections2to9, SpecifiedDisplacementSwitchAboveOneRefused) {
  Bench b(3);
  // A specified-displacement switch of 2 is refused before any flag line is read.
  b.open_text("CASES\n1 0 0 0 0\n" + case_text(0, 0, 0, 0, 0, 2));
  EXPECT_EQ(b.section(3), kStatusInputError);
  EXPECT_NE(b.runtime().find("LOAD CASE 1: SWITCH OF SPECIFIED DISPLACEMENTS OR LOADS = 2 IS NEITHER 0 NOR 1"),
            std::string::npos)
      << b.runtime();
}

TEST(InputSections2to9, PlanarModelChecksItsThreeSwitchesOnly) {
  {
    // For the planar model, a 2 on degree of freedom 5 is neither checked nor altered, and the
    // rest of the record is still read: load 6 is the last value of the load line.
    Bench b(2);
    b.open_text("CASES\n1 0 0 0 0\n" + case_text(0, 0, 0, 0, 0, 1, "1 0 1 0 2 0"));
    EXPECT_EQ(b.section(3), 0) << b.runtime();
    EXPECT_EQ(b.ctx->input.loadinput.lcase(1).ptdef.flag(5), 2);
    EXPECT_EQ(b.ctx->input.loadinput.lcase(1).ptdef.load(6), 12.0);
  }
  {
    Bench b(2);
    // Degree of freedom 2 is among the switches the planar model checks, so -1 there is refused.
    b.open_text("CASES\n1 0 0 0 0\n" + case_text(0, 0, 0, 0, 0, 1, "0 -1 0 0 0 0"));
    EXPECT_EQ(b.section(3), kStatusInputError);
    EXPECT_NE(b.runtime().find("SWITCH OF DEGREE OF FREEDOM 2 = -1"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------------------
// Checks across the sections, on records built directly.

// Two piles of property 1 (one section of cross section 1, width 1.0); property 2 has no
// section and no pile; one load case with a distributed load on piles 1 and 2 from set 1
// and a soil movement without a set; one combination of that case.
void valid_model(RunContext& c, int model) {
  // Sets the model again here because the checks read control value 2, and valid_model is also
  // applied to benches built for either model.
  c.run.anlctl.ctl(2) = model;
  if (model == 2) {
    c.run.numconst.nrow2d = 2;
    // Integer column 3 is the pile property, so both rows use property 1.
    c.run.arrays.PILEINP2D(1, 3) = 1;
    c.run.arrays.PILEINP2D(2, 3) = 1;
  } else {
    c.run.numconst.nrow3d = 2;
    c.run.arrays.PILEINP3D(1, 3) = 1;
    c.run.arrays.PILEINP3D(2, 3) = 1;
  }
  model::Arrangeinput& ai = edit_input(c).arrangeinput;
  // Property 2 stays with no sections and no piles; cases such as UnusedPropertyFaultsAccepted and
  // CrossSectionBeyond change it.
  ai.ntypes = 2;
  ai.type(1).nsect = 1;
  ai.type(1).ninc = 10;
  ai.type(1).length = 10.0;
  ai.type(1).secfrom(1) = 0.0;
  ai.type(1).secto(1) = 10.0;
  ai.type(1).secxsec(1) = 1;
  edit_input(c).psectinput.nxsect = 1;
  edit_input(c).psectinput.xsect(1).dimtop(1) = 1.0;
  edit_input(c).psectinput.xsect(1).dimbot(1) = 1.0;
  // One distributed-load set, so SET_Y = 1 of the load is defined, and no soil-movement set, so
  // the soil movement's set of 0 names none.
  edit_input(c).loadsets.ndldsets = 1;
  edit_input(c).runcount.ncases = 1;
  edit_input(c).caseset.lcase(1).ndload = 1;
  edit_input(c).caseset.lcase(1).nsmove = 1;
  model::Dload& d = edit_input(c).loadinput.lcase(1).dload(1);
  // The load covers piles 1 and 2 with increment 0, within the two rows defined above.
  d.INI_PILE = 1;
  d.END_PILE = 2;
  d.SET_Y = 1;
  edit_input(c).loadinput.lcase(1).smove(1).INI_PILE = 2;
  edit_input(c).runcount.ncombs = 1;
  edit_input(c).caseset.lcomb(1).nterms = 1;
  edit_input(c).loadinput.lcomb(1).term(1).caseno = 1;
  // Both reduction factors must be above 0 unless the combination is not analysed.
  edit_input(c).loadinput.lcomb(1).bendrf = 1.0;
  edit_input(c).loadinput.lcomb(1).shearrf = 0.8;
  // The load-step factors of the case and of the combination must be positive; pointers let one
  // loop set both.
  for (double* f : {&edit_input(c).loadinput.lcase(1).stepfirst, &edit_input(c).loadinput.lcomb(1).stepfirst}) *f = 0.25;
  for (double* f : {&edit_input(c).loadinput.lcase(1).stepmin, &edit_input(c).loadinput.lcomb(1).stepmin}) *f = 0.01;
}

struct CheckCase {
  const char* label;
  int model;
  // A captureless lambda converts to this pointer; it changes one value of valid_model's model.
  void (*change)(RunContext&);
  // Left empty, the model must be accepted with nothing written.
  std::string message;  // empty: the model is accepted
};

void PrintTo(const CheckCase& k, std::ostream* os) { *os << k.label; }

class CrossChecks : public ::testing::TestWithParam<CheckCase> {};

// An accepted model must leave the runtime file empty. A refused one must show the banner and the
// message on a line of its own, indented by five blanks.
TEST_P(CrossChecks, RefusedOrAccepted) {
  const CheckCase& k = GetParam();
  Bench b(k.model);
  valid_model(*b.ctx, k.model);
  k.change(*b.ctx);
  int status = 0;
  check_sections_2_9(*b.ctx, status);
  const std::string rt = b.runtime();
  if (k.message.empty()) {
    EXPECT_EQ(status, 0) << rt;
    EXPECT_EQ(rt, "");
  } else {
    EXPECT_EQ(status, kStatusInputError);
    EXPECT_NE(rt.find("**** INPUT ERROR ****"), std::string::npos) << rt;
    EXPECT_NE(rt.find("     " + k.message + "\n"), std::string::npos) << rt;
  }
}

INSTANTIATE_TEST_SUITE_P(
    InputSections2to9, CrossChecks,
    ::testing::Values(
        CheckCase{"ValidSpatial", 3, [](RunContext&) {}, ""},
        CheckCase{"ValidPlanar", 2, [](RunContext&) {}, ""},
        // The pushover switch runs with an ordinary case only; an estimation without it is fine.
        CheckCase{"PushoverOnOrdinaryCase", 3, [](RunContext& c) { edit_input(c).caseset.lcase(1).pushsw = 1; }, ""},
        CheckCase{"EstimationWithoutPushover", 3, [](RunContext& c) { edit_input(c).caseset.lcase(1).anlkind = 5; }, ""},
        CheckCase{"PushoverOnFlexibilityEstimation", 3,
                  [](RunContext& c) {
                    edit_input(c).caseset.lcase(1).pushsw = 1;
                    edit_input(c).caseset.lcase(1).anlkind = 1;
                  },
                  "LOAD CASE 1: INCREMENTAL/PUSHOVER SWITCH = 1 WITH ANALYSIS KIND 1: THE PUSHOVER RUNS ONLY WITH "
                  "AN ORDINARY ANALYSIS (KIND 0)"},
        CheckCase{"PushoverOnStiffnessLevels", 2,
                  [](RunContext& c) {
                    edit_input(c).caseset.lcase(1).pushsw = 2;
                    edit_input(c).caseset.lcase(1).anlkind = 11;
                  },
                  "LOAD CASE 1: INCREMENTAL/PUSHOVER SWITCH = 2 WITH ANALYSIS KIND 11: THE PUSHOVER RUNS ONLY WITH "
                  "AN ORDINARY ANALYSIS (KIND 0)"},
        CheckCase{"RowPropertyBeyond", 3, [](RunContext& c) { c.run.arrays.PILEINP3D(2, 3) = 3; },
                  "PILE ROW 2: PILE PROPERTY 3 IS NOT DEFINED (2 PILE PROPERTIES)"},
        CheckCase{"RowPropertyZero", 2, [](RunContext& c) { c.run.arrays.PILEINP2D(1, 3) = 0; },
                  "PILE ROW 1: PILE PROPERTY 0 IS NOT DEFINED (2 PILE PROPERTIES)"},
        CheckCase{"UsedPropertyWithoutSections", 3, [](RunContext& c) { edit_input(c).arrangeinput.type(1).nsect = 0; },
                  "PILE PROPERTY 1: HAS NO SECTIONS (USED BY PILE ROW 1)"},
        CheckCase{"ZeroLengthSection", 3, [](RunContext& c) { edit_input(c).arrangeinput.type(1).secto(1) = 0.0; },
                  "PILE PROPERTY 1: SECTION 1: THE SECTION HAS ZERO LENGTH (USED BY PILE ROW 1)"},
        CheckCase{"ZeroWidthAtTop", 3, [](RunContext& c) { edit_input(c).psectinput.xsect(1).dimtop(1) = 0.0; },
                  "PILE PROPERTY 1: SECTION 1: WIDTH (DIAMETER) OF CROSS SECTION 1 IS 0 OR LESS (USED BY PILE ROW 1)"},
        CheckCase{"NegativeWidthAtBottom", 3, [](RunContext& c) { edit_input(c).psectinput.xsect(1).dimbot(1) = -1.0; },
                  "PILE PROPERTY 1: SECTION 1: WIDTH (DIAMETER) OF CROSS SECTION 1 IS 0 OR LESS (USED BY PILE ROW 1)"},
        CheckCase{"NoIncrements", 3, [](RunContext& c) { edit_input(c).arrangeinput.type(1).ninc = 0; },
                  "PILE PROPERTY 1: NUMBER OF INCREMENTS = 0 IS LESS THAN 1 (USED BY PILE ROW 1)"},
        CheckCase{"ZeroLength", 3, [](RunContext& c) { edit_input(c).arrangeinput.type(1).length = 0.0; },
                  "PILE PROPERTY 1: PILE LENGTH IS 0 OR LESS (USED BY PILE ROW 1)"},
        // A property no pile uses is not refused for what only the piles' analyses divide by.
        CheckCase{"UnusedPropertyFaultsAccepted", 3,
                  [](RunContext& c) {
                    model::PileType& t = edit_input(c).arrangeinput.type(2);
                    t.nsect = 1;
                    t.secfrom(1) = 5.0;
                    t.secto(1) = 5.0;
                    t.secxsec(1) = 2;
                    edit_input(c).psectinput.nxsect = 2;  // cross section 2 has width 0
                  },
                  ""},
        // Every section names a cross section of the file, used or not.
        CheckCase{"CrossSectionBeyond", 3,
                  [](RunContext& c) {
                    edit_input(c).arrangeinput.type(2).nsect = 1;
                    edit_input(c).arrangeinput.type(2).secxsec(1) = 5;
                  },
                  "PILE PROPERTY 2: SECTION 1: CROSS SECTION 5 IS NOT DEFINED (1 CROSS SECTIONS)"},
        CheckCase{"CombinationCaseBeyond", 3, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).term(1).caseno = 2; },
                  "LOAD COMBINATION 1: LOAD NUMBER 2 IS NOT DEFINED (1 LOAD CASES)"},
        CheckCase{"CombinationCaseZero", 3, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).term(1).caseno = 0; },
                  "LOAD COMBINATION 1: LOAD NUMBER 0 IS NOT DEFINED (1 LOAD CASES)"},
        CheckCase{"LoadSetYBeyond", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).SET_Y = 2; },
                  "LOAD CASE 1: DISTRIBUTED LOAD 1: SET_Y = 2 IS NOT DEFINED (1 DISTRIBUTED-LOAD SETS)"},
        CheckCase{"LoadSetZBeyond", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).SET_Z = 2; },
                  "LOAD CASE 1: DISTRIBUTED LOAD 1: SET_Z = 2 IS NOT DEFINED (1 DISTRIBUTED-LOAD SETS)"},
        CheckCase{"PlanarIgnoresSetZ", 2, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).SET_Z = 2; }, ""},
        CheckCase{"NegativeSetNamesNone", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).SET_Y = -1; }, ""},
        CheckCase{"SoilSetBeyond", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).smove(1).SET_Y = 1; },
                  "LOAD CASE 1: SOIL MOVEMENT 1: SET_Y = 1 IS NOT DEFINED (0 SOIL-MOVEMENT SETS)"},
        CheckCase{"PileBeyond", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).END_PILE = 3; },
                  "LOAD CASE 1: DISTRIBUTED LOAD 1: PILE 3 IS NOT DEFINED (2 PILES)"},
        CheckCase{"FirstPileOnlyBeyond", 2,
                  [](RunContext& c) {
                    edit_input(c).loadinput.lcase(1).smove(1).INI_PILE = 4;
                    edit_input(c).loadinput.lcase(1).smove(1).END_PILE = 0;
                  },
                  "LOAD CASE 1: SOIL MOVEMENT 1: PILE 4 IS NOT DEFINED (2 PILES)"},
        CheckCase{"RangeFromPileZeroLoadsNothing", 3,
                  [](RunContext& c) {
                    edit_input(c).loadinput.lcase(1).dload(1).INI_PILE = 0;
                    edit_input(c).loadinput.lcase(1).dload(1).END_PILE = 9;
                  },
                  ""},
        // A negative pile increment would walk down from the first pile, below the range.
        CheckCase{"NegativeLoadIncrement", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).INC_PILE = -2; },
                  "LOAD CASE 1: DISTRIBUTED LOAD 1: INC_PILE = -2 IS NEGATIVE"},
        CheckCase{"NegativeSoilIncrement", 2, [](RunContext& c) { edit_input(c).loadinput.lcase(1).smove(1).INC_PILE = -1; },
                  "LOAD CASE 1: SOIL MOVEMENT 1: INC_PILE = -1 IS NEGATIVE"},
        CheckCase{"IncrementAccepted", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).INC_PILE = 1; }, ""},
        // Distributed loads: 0 pile axes, 1 global; no other code.
        CheckCase{"LoadAxisGlobal", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).AXIS = 1; }, ""},
        CheckCase{"LoadAxisTwo", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).AXIS = 2; },
                  "LOAD CASE 1: DISTRIBUTED LOAD 1: AXIS = 2 IS NEITHER 0 (PILE AXES) NOR 1 (GLOBAL AXES)"},
        CheckCase{"LoadAxisNegativePlanar", 2, [](RunContext& c) { edit_input(c).loadinput.lcase(1).dload(1).AXIS = -1; },
                  "LOAD CASE 1: DISTRIBUTED LOAD 1: AXIS = -1 IS NEITHER 0 (PILE AXES) NOR 1 (GLOBAL AXES)"},
        // Soil movement: 1 pile axes, any other code global, in the analysis and the echo.
        CheckCase{"SoilAxisTwoAccepted", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).smove(1).AXIS = 2; }, ""},
        CheckCase{"CaseThreadLimitNegative", 3, [](RunContext& c) { edit_input(c).caseset.lcase(1).thrlimit = -4; },
                  "LOAD CASE 1: THREAD LIMIT = -4 IS NEGATIVE"},
        CheckCase{"CombinationThreadLimitNegative", 2, [](RunContext& c) { edit_input(c).caseset.lcomb(1).thrlimit = -1; },
                  "LOAD COMBINATION 1: THREAD LIMIT = -1 IS NEGATIVE"},
        // The capacity ratios are divided by the reduction factors of a combination.
        CheckCase{"BendingRfZero", 3, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).bendrf = 0.0; },
                  "LOAD COMBINATION 1: BENDING RF = 0 IS NOT ABOVE 0"},
        CheckCase{"ShearRfNegativePlanar", 2, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).shearrf = -0.5; },
                  "LOAD COMBINATION 1: SHEAR RF = -0.5 IS NOT ABOVE 0"},
        CheckCase{"ShearRfNotANumber", 3,
                  [](RunContext& c) { edit_input(c).loadinput.lcomb(1).shearrf = std::numeric_limits<double>::quiet_NaN(); },
                  "LOAD COMBINATION 1: SHEAR RF = NAN IS NOT ABOVE 0"},
        CheckCase{"ReductionOfCombinationNotAnalysedAccepted", 3,
                  [](RunContext& c) {
                    edit_input(c).caseset.lcomb(1).notanalysed = 1;
                    edit_input(c).loadinput.lcomb(1).bendrf = 0.0;
                    edit_input(c).loadinput.lcomb(1).shearrf = 0.0;
                  },
                  ""},
        CheckCase{"SmallReductionAccepted", 3, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).shearrf = 1e-3; }, ""},
        // Load steps: a first factor of 0 or less never reaches the full load, a smallest
        // factor of 0 or less lets a failing step be halved for ever.
        CheckCase{"CaseFirstStepZero", 3, [](RunContext& c) { edit_input(c).loadinput.lcase(1).stepfirst = 0.0; },
                  "LOAD CASE 1: FACTOR TO APPLY THE LOAD IN INCREMENTS = 0 IS NOT A POSITIVE NUMBER"},
        CheckCase{"CaseSmallestStepNegative", 2, [](RunContext& c) { edit_input(c).loadinput.lcase(1).stepmin = -0.5; },
                  "LOAD CASE 1: MINIMUM FACTOR FOR LOAD INCREMENTS = -0.5 IS NOT A POSITIVE NUMBER"},
        CheckCase{"CombinationFirstStepNegative", 3, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).stepfirst = -1.0; },
                  "LOAD COMBINATION 1: FACTOR TO APPLY THE LOAD IN INCREMENTS = -1 IS NOT A POSITIVE NUMBER"},
        CheckCase{"CombinationSmallestStepZero", 2, [](RunContext& c) { edit_input(c).loadinput.lcomb(1).stepmin = 0.0; },
                  "LOAD COMBINATION 1: MINIMUM FACTOR FOR LOAD INCREMENTS = 0 IS NOT A POSITIVE NUMBER"},
        CheckCase{"StepNotANumber", 3,
                  [](RunContext& c) { edit_input(c).loadinput.lcase(1).stepmin = std::numeric_limits<double>::quiet_NaN(); },
                  "LOAD CASE 1: MINIMUM FACTOR FOR LOAD INCREMENTS = NAN IS NOT A POSITIVE NUMBER"},
        CheckCase{"StepsAboveOneAccepted", 3,
                  [](RunContext& c) {
                    edit_input(c).loadinput.lcase(1).stepfirst = 2.0;
                    edit_input(c).loadinput.lcomb(1).stepmin = 1e-6;
                  },
                  ""},
        CheckCase{"ThreadLimitsAccepted", 3,
                  [](RunContext& c) {
                    edit_input(c).caseset.lcase(1).thrlimit = 3;
                    edit_input(c).caseset.lcomb(1).thrlimit = 0;
                  },
                  ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A stiffness estimation at load levels based on the target deflection: two load levels,
// then the twelve parameters (basis 1, degree of freedom, targets X, Y, Z, about X, Y, Z,
// tolerance, iterations, axial switch, one-component switch). Each row changes one value
// of a valid list.
void target_levels(RunContext& c, int dof, double value_at_dof, int iterations) {
  // Analysis kind 11 is a stiffness estimation for which these twelve parameters are checked.
  model::CaseSettings& s = edit_input(c).caseset.lcase(1);
  s.anlkind = 11;
  // Levels 1 and 2 are load levels 0.5 and 1.0. Level 3 is basis 1, level 4 the degree of freedom,
  // levels 5 to 10 the six targets (all 0 here), level 11 tolerance 5.0, level 12 the iteration
  // count, and levels 13 and 14 the two switches.
  const double v[14] = {0.5, 1.0, 1.0, static_cast<double>(dof), 0, 0, 0, 0, 0, 0, 5.0,
                        static_cast<double>(iterations), 0, 0};
  s.nlevels = 14;
  for (int i = 1; i <= 14; ++i) s.levels(i) = v[i - 1];
  // The planar rotation (3 or 6) reads the rotation-about-Z target (position 8 of 12).
  const bool planar = c.run.anlctl.ctl(2) == 2;
  // Parameter position p lies at level 2+p, and the target of degree of freedom d at position 2+d.
  // Example: d = 2 gives position 4 and level 6, the Y target. For the planar model, d = 3 or 6
  // gives position 8 and level 10.
  const int at = planar && (dof == 3 || dof == 6) ? 8 : 2 + dof;
  // Only positions 3 to 8 hold targets. A degree of freedom of 0, 7 or 9 sets no target, leaving
  // them all 0.
  if (at >= 3 && at <= 8) s.levels(2 + at) = value_at_dof;
}

INSTANTIATE_TEST_SUITE_P(
    StiffnessTargets, CrossChecks,
    ::testing::Values(
        CheckCase{"SpatialTargetY", 3, [](RunContext& c) { target_levels(c, 2, 0.01, 4); }, ""},
        CheckCase{"SpatialRotationAboutX", 3, [](RunContext& c) { target_levels(c, 4, 1e-3, 1); }, ""},
        CheckCase{"PlanarRotationAsSix", 2, [](RunContext& c) { target_levels(c, 6, 2e-3, 19); }, ""},
        CheckCase{"PlanarRotationAsThree", 2, [](RunContext& c) { target_levels(c, 3, 2e-3, 3); }, ""},
        // The planar rotation does not read the Z-displacement target.
        CheckCase{"PlanarRotationWithOnlyAZTarget", 2,
                  [](RunContext& c) {
                    // Level 7 is the Z-displacement target (position 5); the planar rotation reads
                    // level 10, which stays 0.
                    target_levels(c, 3, 0.0, 3);
                    edit_input(c).caseset.lcase(1).levels(7) = 0.5;
                  },
                  "LOAD CASE 1: TARGET OF DEGREE OF FREEDOM 3 IS 0"},
        CheckCase{"SpatialZeroTarget", 3, [](RunContext& c) { target_levels(c, 1, 0.0, 4); },
                  "LOAD CASE 1: TARGET OF DEGREE OF FREEDOM 1 IS 0"},
        CheckCase{"SpatialDofSeven", 3, [](RunContext& c) { target_levels(c, 7, 0.0, 4); },
                  "LOAD CASE 1: TARGET DEGREE OF FREEDOM = 7 IS NOT 1 TO 6"},
        CheckCase{"SpatialDofZero", 3, [](RunContext& c) { target_levels(c, 0, 0.0, 4); },
                  "LOAD CASE 1: TARGET DEGREE OF FREEDOM = 0 IS NOT 1 TO 6"},
        CheckCase{"PlanarDofFour", 2, [](RunContext& c) { target_levels(c, 4, 1e-3, 4); },
                  "LOAD CASE 1: TARGET DEGREE OF FREEDOM = 4 IS NOT 1, 2, 3 OR 6 (PLANAR MODEL)"},
        CheckCase{"IterationsZero", 3, [](RunContext& c) { target_levels(c, 2, 0.01, 0); },
                  "LOAD CASE 1: ITERATIONS = 0 IS NOT 1 TO 19"},
        CheckCase{"IterationsTwenty", 2, [](RunContext& c) { target_levels(c, 1, 0.01, 20); },
                  "LOAD CASE 1: ITERATIONS = 20 IS NOT 1 TO 19"},
        CheckCase{"IterationsTruncated", 3,
                  [](RunContext& c) {
                    target_levels(c, 2, 0.01, 4);
                    // Iterations are taken as an integer, so 0.9 becomes 0 and is refused.
                    edit_input(c).caseset.lcase(1).levels(12) = 0.9;
                  },
                  "LOAD CASE 1: ITERATIONS = 0 IS NOT 1 TO 19"},
        CheckCase{"ZeroLoadLevel", 3,
                  [](RunContext& c) {
                    target_levels(c, 2, 0.01, 4);
                    // Level 2 is the second load level, and a level of 0 would make its target
                    // deflection 0.
                    edit_input(c).caseset.lcase(1).levels(2) = 0.0;
                  },
                  "LOAD CASE 1: LOAD LEVEL 2 IS 0: ITS TARGET DEFLECTION WOULD BE 0"},
        // Not checked: a case based on the total applied load, a case not to be analysed,
        // a list of 12 values or fewer (no parameters), a flexibility estimation.
        CheckCase{"TotalLoadBasis", 3,
                  [](RunContext& c) {
                    // Level 3 at 0 selects the total applied load as basis, so the invalid degree
                    // of freedom 9 and the 0 iterations go unchecked.
                    target_levels(c, 9, 0.0, 0);
                    edit_input(c).caseset.lcase(1).levels(3) = 0.0;
                  },
                  ""},
        CheckCase{"NotAnalysed", 3,
                  [](RunContext& c) {
                    target_levels(c, 9, 0.0, 0);
                    edit_input(c).caseset.lcase(1).notanalysed = 1;
                  },
                  ""},
        CheckCase{"TwelveValues", 3,
                  [](RunContext& c) {
                    target_levels(c, 9, 0.0, 0);
                    // With 12 values the list has no parameters, so nothing is checked.
                    edit_input(c).caseset.lcase(1).nlevels = 12;
                  },
                  ""},
        CheckCase{"FlexibilityKind", 3,
                  [](RunContext& c) {
                    target_levels(c, 9, 0.0, 0);
                    // Kind 10 is a flexibility estimation, to which the target checks do not
                    // apply.
                    edit_input(c).caseset.lcase(1).anlkind = 10;
                  },
                  ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The cap-slab stage: a slab model of 2 x 2 elements on a cap 10 by 8 feet (120 by 96
// inches once converted), offsets in inches as read.
void slab_model(RunContext& c, int option) {
  // The option is set both in control value 4 and in the input record, because the checks consult
  // both.
  c.run.anlctl.ctl(4) = option;
  edit_input(c).capmode.slabopt = option;
  edit_input(c).capmode.slabdiv1 = edit_input(c).capmode.slabdiv2 = 2;
  edit_input(c).caprec.capleny = 10.0;
  edit_input(c).caprec.capwidz = 8.0;
  edit_input(c).caprec.capthkx = 3.0;
  // US units convert the cap dimensions from feet to inches, giving half length 60 and half width
  // 48 for the origin test.
  c.run.numconst.unitsys = model::unitsys::kUS;
}

INSTANTIATE_TEST_SUITE_P(
    CapSlab, CrossChecks,
    ::testing::Values(
        CheckCase{"WriteOnlyValid", 3, [](RunContext& c) { slab_model(c, 2); }, ""},
        // The stage writes no point file: estimations and pushovers cannot run with it.
        CheckCase{"StiffnessEstimationRefused", 3,
                  [](RunContext& c) {
                    // Any analysis kind other than 0 is refused with the slab, as kind 3 shows
                    // here.
                    slab_model(c, 1);
                    edit_input(c).caseset.lcase(1).anlkind = 3;
                  },
                  "LOAD CASE 1: ANALYSIS KIND = 3 CANNOT RUN WITH THE CAP-SLAB OPTION 1"},
        CheckCase{"PushoverRefused", 3,
                  [](RunContext& c) {
                    // Incremental loading is refused with option 2 as well as option 1.
                    slab_model(c, 2);
                    edit_input(c).caseset.lcase(1).pushsw = 1;
                  },
                  "LOAD CASE 1: INCREMENTAL LOADING CANNOT RUN WITH THE CAP-SLAB OPTION 2"},
        CheckCase{"CaseNotAnalysedAccepted", 3,
                  [](RunContext& c) {
                    // Not-analysed cases are skipped, whatever their kind.
                    slab_model(c, 1);
                    edit_input(c).caseset.lcase(1).anlkind = 12;
                    edit_input(c).caseset.lcase(1).notanalysed = 1;
                  },
                  ""},
        // The planar model never reaches the stage.
        CheckCase{"PlanarIgnoresTheSlab", 2,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    edit_input(c).caseset.lcase(1).anlkind = 3;
                    // Neither the kind nor a zero element count is refused, because the planar
                    // model skips all slab checks.
                    edit_input(c).capmode.slabdiv1 = 0;
                  },
                  ""},
        CheckCase{"NoElementAlongY", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    // Each element count must be at least 1; the message gives both counts.
                    edit_input(c).capmode.slabdiv1 = 0;
                  },
                  "CAP SLAB: SLABNY = 0 AND SLABNZ = 2: EACH MUST BE AT LEAST 1"},
        CheckCase{"NegativeElementsAlongZ", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    edit_input(c).capmode.slabdiv2 = -1;
                  },
                  "CAP SLAB: SLABNY = 2 AND SLABNZ = -1: EACH MUST BE AT LEAST 1"},
        // Node numbers are written in 8 digits: 5772 x 5772 elements give 99,971,041
        // nodes, 5773 x 5773 give 100,005,680.
        CheckCase{"LargestMesh", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    edit_input(c).capmode.slabdiv1 = edit_input(c).capmode.slabdiv2 = 5772;
                  },
                  ""},
        CheckCase{"MeshBeyondEightDigits", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    edit_input(c).capmode.slabdiv1 = 5773;
                    edit_input(c).capmode.slabdiv2 = 5773;
                  },
                  "CAP SLAB: SLABNY = 5773 AND SLABNZ = 5773 GIVE MORE THAN 99999999 NODES"},
        CheckCase{"MeshOfHugeCounts", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    // The counts are the largest int; the node limit must still refuse them, which
                    // means the node count cannot be allowed to wrap.
                    edit_input(c).capmode.slabdiv1 = 2147483647;
                    edit_input(c).capmode.slabdiv2 = 2147483647;
                  },
                  "CAP SLAB: SLABNY = 2147483647 AND SLABNZ = 2147483647 GIVE MORE THAN 99999999 NODES"},
        // The solving option reads a model written before; it does not mesh the cap.
        CheckCase{"SolvingOptionDoesNotMesh", 3,
                  [](RunContext& c) {
                    // Option 1 is not checked for element counts or for the origin.
                    slab_model(c, 1);
                    edit_input(c).capmode.slabdiv1 = 0;
                    edit_input(c).capmode.slabgeom1 = 500.0;
                  },
                  ""},
        CheckCase{"OriginJustInside", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    // 59.9 and -47.9 lie strictly inside the half length 60 and the half width 48.
                    edit_input(c).capmode.slabgeom1 = 59.9;
                    edit_input(c).capmode.slabgeom2 = -47.9;
                  },
                  ""},
        CheckCase{"OriginOnTheEdgeAlongY", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    // An offset equal to the half length counts as outside, so the origin must lie
                    // strictly inside.
                    edit_input(c).capmode.slabgeom1 = -60.0;
                  },
                  "CAP SLAB: THE CAP ORIGIN LIES OUTSIDE THE SLAB (OFFSETS -60, 0; HALF LENGTH 60, HALF WIDTH 48)"},
        CheckCase{"OriginOutsideAlongZ", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    edit_input(c).capmode.slabgeom2 = 48.5;
                  },
                  "CAP SLAB: THE CAP ORIGIN LIES OUTSIDE THE SLAB (OFFSETS 0, 48.5; HALF LENGTH 60, HALF WIDTH 48)"},
        // SI: the cap dimensions stay in metres.
        CheckCase{"OriginOutsideInSI", 3,
                  [](RunContext& c) {
                    slab_model(c, 2);
                    // In SI units the cap stays at 10 by 8, so an offset of 5 equals the half
                    // length of 5 and is refused.
                    c.run.numconst.unitsys = model::unitsys::kSI;
                    edit_input(c).capmode.slabgeom1 = 5.0;
                  },
                  "CAP SLAB: THE CAP ORIGIN LIES OUTSIDE THE SLAB (OFFSETS 5, 0; HALF LENGTH 5, HALF WIDTH 4)"}),
    [](const auto& info) { return std::string(info.param.label); });

// From the input text: a case with a thread limit of -1, a distributed load on piles 10
// down to 5 by -2 (which would load piles 5, 3 and 1) with axes code 2, and a soil
// movement with axes code 2 (global, accepted). The reader takes the values as they
// stand; the checks across the sections refuse them.
TEST(InputSections2to9, WalkAxesAndThreadLimitRefusedFromTheText) {
  Bench b(3);
  // One distributed load and one soil movement, both written as "0 0 0 0 0 0 1.0 0 1.0", so the
  // first occurrence is the load and the last is the soil movement.
  std::string text = case_text(0, 1, 0, 0, 1);
  // The third value of the settings line is the thread limit, set to -1.
  text.replace(text.find("0 0 0 1 0 100 100"), 17, "0 0 -1 1 0 100 100");
  // Fields in order: unused, axes 2, first pile 10, last pile 5, increment -2, set Y 1.
  text.replace(text.find("0 0 0 0 0 0 1.0 0 1.0"), 21, "0 2 10 5 -2 1 1.0 0 1.0");
  // The soil movement gets axes code 2 with first pile 1 and last pile 0.
  text.replace(text.rfind("0 0 0 0 0 0 1.0 0 1.0"), 21, "0 2 1 0 0 0 1.0 0 1.0");
  b.open_text("CASES\n1 0 0 0 0\n" + text);
  // The reader stores all of these values without complaint; only the checks across the sections
  // refuse them.
  ASSERT_EQ(b.section(3), 0) << b.runtime();
  // Ten rows make piles 5 to 10 defined and one load set makes set Y = 1 defined, so those do not
  // add refusals.
  b.ctx->run.numconst.nrow3d = 10;
  edit_input(*b.ctx).loadsets.ndldsets = 1;
  int status = 0;
  check_sections_2_9(*b.ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  const std::string rt = b.runtime();
  EXPECT_NE(rt.find("     LOAD CASE 1: THREAD LIMIT = -1 IS NEGATIVE\n"), std::string::npos) << rt;
  EXPECT_NE(rt.find("     LOAD CASE 1: DISTRIBUTED LOAD 1: INC_PILE = -2 IS NEGATIVE\n"), std::string::npos) << rt;
  EXPECT_NE(rt.find("     LOAD CASE 1: DISTRIBUTED LOAD 1: AXIS = 2 IS NEITHER 0 (PILE AXES) NOR 1 (GLOBAL AXES)\n"),
            std::string::npos)
      << rt;
  // Soil-movement axes code 2 counts as global and is not refused.
  EXPECT_EQ(rt.find("SOIL MOVEMENT 1: AXIS"), std::string::npos) << rt;
}

TEST(InputSections2to9, ManyFaultsAreListedUpToTwenty) {
  Bench b(3);
  valid_model(*b.ctx, 3);
  // Thirty rows all name property 9 of 2, giving thirty faults of the same kind.
  b.ctx->run.numconst.nrow3d = 30;
  for (int i = 1; i <= 30; ++i) b.ctx->run.arrays.PILEINP3D(i, 3) = 9;
  int status = 0;
  check_sections_2_9(*b.ctx, status);
  EXPECT_EQ(status, kStatusInputError);
  const std::string rt = b.runtime();
  // Only the first twenty faults are written: row 20 appears, row 21 does not, and the remaining
  // ten are counted in one closing line.
  EXPECT_NE(rt.find("PILE ROW 20: PILE PROPERTY 9"), std::string::npos) << rt;
  EXPECT_EQ(rt.find("PILE ROW 21: PILE PROPERTY 9"), std::string::npos) << rt;
  EXPECT_NE(rt.find("     AND 10 MORE INPUT ERRORS\n"), std::string::npos) << rt;
}

}  // namespace
}  // namespace trelk::run
