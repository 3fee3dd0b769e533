// Input sections 10 to 22: the readers, their limits, the checks across sections, and a
// full input file with every section present read to its end and run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/context.hpp"
#include "core/status.hpp"
#include "frame_fixture.hpp"
#include "io/listread.hpp"
#include "model/modelarrays.hpp"
#include "run/convunits.hpp"
#include "run/driver.hpp"
#include "run/files.hpp"
#include "run/input.hpp"
#include "run/readinput.hpp"
#include "run_fixture.hpp"
#include "run/inputedit.hpp"

namespace trelk::run {
namespace {

using testing::FrameRun;

std::string fixture_text(const char* name) {
  return testing::read_text(std::string(TRELK_SOURCE_DIR) + "/tests/run/fixtures/" + name);
}

using Reader = void (*)(RunContext&, InputCursor&, int&);

Reader reader_of(int section) {
  switch (section) {
    case 10: return READSEC10;
    case 11: return READSEC11;
    case 12: return READSEC12;
    case 13: return READSEC13;
    case 14: return READSEC14;
    case 15: return READSEC15;
    case 16: return READSEC16;
    case 17: return READSEC17;
    case 18: return READSEC18;
    case 19: return READSEC19;
    case 20: return READSEC20;
    case 21: return READSEC21;
    case 22: return READSEC22;
    default: return nullptr;
  }
}

// One section reader on a small input text, with the files of a run open.
struct SectionRun {
  FrameRun run;
  int status = 0;

  explicit SectionRun(int model = 3) {
    RunContext& c = *run.ctx;
    c.run.anlctl.ctl(2) = model;
    c.run.anlctl.model = model;
    EXPECT_TRUE(c.run.arrays.LSGENLIST.allocate(c.run.alloc, model::kPileSlots));
    EXPECT_TRUE(c.run.arrays.TRGENLIST.allocate(c.run.alloc, model::kPileSlots));
  }
  RunContext& ctx() { return *run.ctx; }

  // Read the text with the readers of the given sections, one after the other; then
  // read one more record, which must hold the single integer 999 when the readers took
  // exactly their own lines. Returns false when a reader failed.
  bool read(const std::string& text, std::initializer_list<int> sections, bool check_next = true) {
    run.open_files(text + (check_next ? "999\n" : ""));
    io::ListReader in(ctx().run.units, fch::INPUTDATA);
    InputCursor cur{in, std::string("* THE SECTION HEADER") + std::string(60, ' '), 0, {}};
    for (int s : sections) {
      cur.section = s;
      reader_of(s)(ctx(), cur, status);
      if (status != 0) return false;
    }
    if (check_next) {
      int next = 0;
      io::ReadError err;
      EXPECT_TRUE(in.read({&next}, err)) << err.what;
      EXPECT_EQ(next, 999) << "the readers took too many or too few lines";
    }
    return true;
  }
  std::string runtime() { return run.file(frec::RUNTIMEFILE); }
};

// ---- Section records -------------------------------------------------------------------

TEST(Section10To22, SoilLayersAsRead) {
  SectionRun r;
  ASSERT_TRUE(r.read("2\n"
                     "7 5\n0.0 20.0\n2 9\n"
                     "110.0 1 2 3 4 5 6 1000.0 7\n"
                     "111.0, 2, 3 4 5 6 7 1200.0\n8\n"  // a record continues over lines
                     "8 9\n20.0 60.0\n3,4\n"
                     "1 2 3 4\n5 6 7 8 99 99\n9 10 11 12\n",
                     {10}));
  const auto& si = r.ctx().input.soilinput;
  EXPECT_EQ(si.nlayers, 2);
  EXPECT_EQ(r.ctx().run.numconst.nlayers, 2);
  const auto& a = si.layer(1);
  EXPECT_EQ(a.number, 7);
  EXPECT_EQ(a.code, 5);
  EXPECT_EQ(a.xtop, 0.0);
  EXPECT_EQ(a.xbot, 20.0);
  EXPECT_EQ(a.npts, 2);
  EXPECT_EQ(a.nvals, 9);
  EXPECT_EQ(a.val(1, 1), 110.0);
  EXPECT_EQ(a.val(1, 8), 1000.0);
  EXPECT_EQ(a.val(2, 1), 111.0);
  EXPECT_EQ(a.val(2, 9), 8.0);
  const auto& b = si.layer(2);
  EXPECT_EQ(b.code, 9);
  EXPECT_EQ(b.npts, 3);
  EXPECT_EQ(b.nvals, 4);
  EXPECT_EQ(b.val(2, 4), 8.0);
  EXPECT_EQ(b.val(2, 5), 0.0);  // surplus values of a line are ignored
  EXPECT_EQ(b.val(3, 4), 12.0);
}

TEST(Section10To22, ZeroCountsReadNothing) {
  struct Case {
    int section;
    const char* text;
  };
  const Case cases[] = {
      {10, "0\n"}, {11, "0\n"}, {12, "0\n"}, {13, "0\n"}, {14, "-3\n"}, {15, "0\n"}, {16, "0\n"},
      {17, "0\n"}, {18, "0\n"}, {19, "0\n"}, {20, "0\n"}, {21, "0\n"},
      {11, "1\n3 4.5\n0\n"},                          // a request without deflections
      {12, "1\n1 1\n2.0\n0\n"},                       // a curve without points
      {22, "1 0 0\n"},                                // no lists
      {22, "2 1 0\n0\n"},                             // an empty deflection list
  };
  for (const Case& c : cases) {
    SectionRun r;
    EXPECT_TRUE(r.read(c.text, {c.section})) << c.section << ": " << c.text;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Section10To22, GeneratedCurveLists) {
  SectionRun r;
  ASSERT_TRUE(r.read("3\n4\n1\n2\n0\n", {13, 14}));
  EXPECT_EQ(r.ctx().run.numconst.nlsgen, 3);
  EXPECT_EQ(r.ctx().run.arrays.LSGENLIST(1), 4);
  EXPECT_EQ(r.ctx().run.arrays.LSGENLIST(3), 2);
  EXPECT_EQ(r.ctx().run.numconst.ntrgen, 0);
}

TEST(Section10To22, MomentCurvatureLayoutFollowsModelAndSymmetry) {
  // Planar, symmetric sections: no third real, no second integer, no second direction.
  SectionRun r(2);
  ASSERT_TRUE(r.read("1\n0 1\n500.0\n2.0\n0 1\n1.0 0.1\n"        // section 18
                     "1\n0 1\n700.0\n6.0\n4\n0 1\n3.0 0.3\n",    // section 19
                     {18, 19}));
  const auto& m = r.ctx().input.mcurves;
  EXPECT_EQ(m.sec18.nsets, 1);
  EXPECT_EQ(m.sec18.dir2.size(), 0);
  EXPECT_EQ(m.sec18.dir1(1).curve(1).r2, 2.0);
  EXPECT_EQ(m.sec18.dir1(1).curve(1).r3, 0.0);
  EXPECT_EQ(m.sec19.dir1(1).curve(1).i1, 4);
  EXPECT_EQ(m.sec19.dir1(1).curve(1).mom(1), 3.0);

  // Spatial, non-symmetric sections: the third real, the second integer, both directions.
  SectionRun s(3);
  s.ctx().run.anlctl.ctl(10) = 1;
  ASSERT_TRUE(s.read("1\n0 1\n700.0\n6.0\n7.0\n2\n3\n0 1\n3.0 0.3\n"
                     "0 1\n800.0\n8.0\n9.0\n4\n5\n0 1\n4.0 0.4\n",
                     {19}));
  const auto& d2 = s.ctx().input.mcurves.sec19.dir2(1).curve(1);
  EXPECT_EQ(d2.r1, 800.0);
  EXPECT_EQ(d2.r3, 9.0);
  EXPECT_EQ(d2.i1, 4);
  EXPECT_EQ(d2.i2, 5);
  EXPECT_EQ(d2.curv(1), 0.4);
}

TEST(Section10To22, SoilMovementFillsTheWorkingRows) {
  SectionRun r;
  ASSERT_TRUE(r.read("2\n0.0 0.5 0.25\n10.0 0.2 0.1\n", {21}));
  const auto& sm = r.ctx().input.soilmove;
  EXPECT_EQ(r.ctx().input.pileglobals.nsmv, 2);
  EXPECT_EQ(sm.depth(2), 10.0);
  const auto& lv = r.ctx().state.smovelevel;
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(lv.casey(i), sm.movy(i));
    EXPECT_EQ(lv.worky(i), sm.movy(i));
    EXPECT_EQ(lv.casez(i), sm.movz(i));
    EXPECT_EQ(lv.workz(i), sm.movz(i));
  }
  EXPECT_EQ(lv.workz(1), 0.25);
}

// ---- Limits ------------------------------------------------------------------------------

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Section10To22, CountsBeyondTheirExtentsAreRefused) {
  struct Case {
    int section;
    std::string text;
  };
  const Case cases[] = {
      {10, "21\n"},
      {10, "1\n1 4\n0 10\n11 9\n"},
      {10, "1\n1 4\n0 10\n2 21\n"},
      {11, "51\n"},
      {11, "1\n1 2.0\n51\n"},
      {12, "51\n"},
      {12, "1\n1 21\n"},
      {12, "1\n1 1\n0.0\n51\n"},
      {13, "2501\n"},
      {14, "2501\n"},
      {15, "51\n"},
      {15, "1\n1 51\n"},
      {16, "51\n"},
      {16, "1\n1 51\n"},
      {17, "51\n"},
      {17, "1\n1 21\n"},
      {17, "1\n1 1\n100.0\n0 101\n"},
      {18, "101\n"},
      {18, "1\n0 21\n"},
      {19, "1\n0 1\n1.0\n2.0\n3\n0 101\n"},
      {20, "101\n"},
      {20, "1\n1 51\n"},
      {21, "26\n"},
      {22, "1 1 0\n51\n"},
  };
  for (const Case& c : cases) {
    SectionRun r;
    EXPECT_FALSE(r.read(c.text, {c.section}, false)) << c.section << ": " << c.text;
    EXPECT_EQ(r.status, kStatusInputError);
    const std::string rt = r.runtime();
    EXPECT_NE(rt.find("SECTION " + std::to_string(c.section) + ": "), std::string::npos) << rt;
    EXPECT_NE(rt.find("EXCEEDS THE LIMIT OF"), std::string::npos) << rt;
    EXPECT_NE(rt.find("* THE SECTION HEADER"), std::string::npos) << rt;
  }
}

// A negative count where sections 10 to 12 give it no meaning is refused at its own line:
// a count of -9 values per soil point, read as 0, took the point lines for empty records and
// ended the run only in the analysis, as analysis error 30. Where a section skips the
// records of a count of 0 or less (the deflections of a print request, sections 13 to 22),
// a negative count reads nothing, as 0 does.
TEST(Section10To22, NegativeCountsRefusedAtTheirLine) {
  struct Case {
    int section;
    std::string text;
    int line;  // the line named (the header is not in the text: line 1 is the first record)
    std::string shown, message;
  };
  const Case cases[] = {
      {10, "-1\n", 1, "-1", "SECTION 10: NUMBER OF SOIL LAYERS = -1 IS NEGATIVE"},
      {10, "1\n1 4\n0 10\n2 -9\n1 2 3 4 5 6 7 8 9\n1 2 3 4 5 6 7 8 9\n", 4, "2 -9",
       "SECTION 10: LAYER 1: NUMBER OF VALUES PER PROPERTY POINT = -9 IS NEGATIVE"},
      {10, "1\n1 4\n0 10\n-2\n9\n", 4, "-2", "SECTION 10: LAYER 1: NUMBER OF PROPERTY POINTS = -2 IS NEGATIVE"},
      {11, "-2\n", 1, "-2", "SECTION 11: NUMBER OF P-Y PRINT REQUESTS = -2 IS NEGATIVE"},
      {12, "-1\n", 1, "-1", "SECTION 12: NUMBER OF USER P-Y CURVE SETS = -1 IS NEGATIVE"},
      {12, "1\n1 -3\n", 2, "1 -3", "SECTION 12: USER P-Y SET 1: NUMBER OF CURVES = -3 IS NEGATIVE"},
      {12, "1\n1 1\n2.0\n-4\n", 4, "-4", "SECTION 12: USER P-Y SET 1: CURVE 1: NUMBER OF POINTS = -4 IS NEGATIVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SectionRun r;
    EXPECT_FALSE(r.read(c.text, {c.section}, false));
    EXPECT_EQ(r.status, kStatusInputError);
    const std::string rt = r.runtime();
    EXPECT_NE(rt.find("     LINE " + std::to_string(c.line) + " OF THE INPUT DATA FILE:\n     " + c.shown + "\n"),
              std::string::npos)
        << rt;
    EXPECT_NE(rt.find("     " + c.message + " (A COUNT IS 0 OR MORE)"), std::string::npos) << rt;
  }
  const Case skipped[] = {
      {11, "1\n3 4.5\n-2\n", 0, "", ""}, {13, "-1\n", 0, "", ""},          {15, "-1\n", 0, "", ""},
      {15, "1\n1 -2\n", 0, "", ""},      {17, "1\n1 -1\n", 0, "", ""},     {20, "1\n1 -5\n", 0, "", ""},
      {21, "-3\n", 0, "", ""},            {22, "2 1 1\n-3\n-1\n", 0, "", ""},
  };
  for (const Case& c : skipped) {
    SectionRun r;
    EXPECT_TRUE(r.read(c.text, {c.section})) << c.section << ": " << c.text << r.runtime();
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Section10To22, SoilMovementHoldsAtMost25Points) {
  SectionRun ok;
  ASSERT_TRUE(ok.read("25\n" + repeat("1.0 0.5 0.5\n", 24) + "2.0 0.7 0.3\n", {21}));
  EXPECT_EQ(ok.ctx().input.pileglobals.nsmv, 25);
  EXPECT_EQ(ok.ctx().state.smovelevel.workz(25), 0.3);

  SectionRun bad;
  EXPECT_FALSE(bad.read("26\n" + repeat("1.0 0.5 0.5\n", 26), {21}, false));
  EXPECT_EQ(bad.status, kStatusInputError);
  EXPECT_EQ(bad.ctx().input.pileglobals.nsmv, 0);
  EXPECT_EQ(bad.ctx().input.soilmove.depth(1), 0.0);  // nothing stored
}

TEST(Section10To22, CurveFileSelectionsNeedSegmentsAndTwoDeflections) {
  struct Case {
    std::string text;
    bool ok;
    const char* msg;
  };
  const Case cases[] = {
      {"0 0 0\n", false, "NUMBER OF CURVE-FILE SEGMENTS 0 IS LESS THAN 1"},
      {"-2 1 0\n2\n0.1\n0.2\n", false, "NUMBER OF CURVE-FILE SEGMENTS -2 IS LESS THAN 1"},
      {"4 1 0\n1\n0.1\n", false, "A CURVE-FILE DEFLECTION LIST NEEDS AT LEAST 2 VALUES"},
      {"1 1 0\n2\n0.1\n0.2\n", true, ""},
      {"200 0 0\n", true, ""},
      {"2147483647 0 0\n", false, "NUMBER OF CURVE-FILE SEGMENTS"},
      {"3 2 0\n", true, ""},  // only the switch 1 announces a list
      {"3 0 1\n1\n5.0\n", true, ""},  // the second list may hold one value: it is not used
  };
  for (const Case& c : cases) {
    SectionRun r;
    EXPECT_EQ(r.read(c.text, {22}, c.ok), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(r.status, kStatusInputError);
      EXPECT_NE(r.runtime().find(std::string("SECTION 22: ") + c.msg), std::string::npos) << r.runtime();
    }
  }
}

TEST(Section10To22, MalformedRecordEndsTheReading) {
  SectionRun r;
  EXPECT_FALSE(r.read("1\n1 4\n0.0 TWENTY\n", {10}, false));
  EXPECT_EQ(r.status, kStatusInputError);
  EXPECT_NE(r.runtime().find("* THE SECTION HEADER"), std::string::npos);
}

// ---- Checks across sections ----------------------------------------------------------------

// A spatial model of two vertical piles, 40 long with their heads at X = 0, each naming
// its own p-y set, user curves, reduction-factor set and generated curves, all of which
// exist; every check passes on it. Cases change one thing.
struct CheckModel {
  FrameRun run;
  RunContext& c;

  explicit CheckModel(int model = 3) : c(*run.ctx) {
    auto& a = c.run.arrays;
    auto& al = c.run.alloc;
    EXPECT_TRUE(a.PILEINP3D.allocate(al, model::kPileSlots, 10));
    EXPECT_TRUE(a.PILEINPR3D.allocate(al, model::kPileSlots, 14));
    EXPECT_TRUE(a.PILEINP2D.allocate(al, model::kPileSlots, 7));
    EXPECT_TRUE(a.PILEINPR2D.allocate(al, model::kPileSlots, 9));
    EXPECT_TRUE(a.LSGENLIST.allocate(al, model::kPileSlots));
    EXPECT_TRUE(a.TRGENLIST.allocate(al, model::kPileSlots));
    auto& ctl = c.run.anlctl.ctl;
    ctl(1) = 1;
    ctl(2) = model;
    ctl(5) = 1;
    ctl(6) = 1;
    ctl(7) = 1;
    ctl(12) = 1;
    ctl(21) = 1;
    c.run.numconst.nrow3d = model == 3 ? 2 : 0;
    c.run.numconst.nrow2d = model == 2 ? 2 : 0;
    for (int i = 1; i <= 2; ++i) {
      if (model == 3) {
        const int row[10] = {2, 2, 1, i, i, i, i, 0, i, i};
        for (int j = 1; j <= 10; ++j) a.PILEINP3D(i, j) = row[j - 1];
        a.PILEINPR3D(i, 8) = 0.0;    // head X
        a.PILEINPR3D(i, 12) = 90.0;  // BETA: vertical
      } else {
        const int row[7] = {2, 1, 1, i, i, i, i};
        for (int j = 1; j <= 7; ++j) a.PILEINP2D(i, j) = row[j - 1];
        a.PILEINPR2D(i, 6) = 0.0;  // VERT
        a.PILEINPR2D(i, 8) = 0.0;  // batter angle
      }
    }
    edit_input(c).arrangeinput.ntypes = 1;
    edit_input(c).arrangeinput.type(1).length = 40.0;
    edit_input(c).usercurves.nsets = 2;
    edit_input(c).axtqcurves.nls = 2;
    edit_input(c).axtqcurves.ntr = 2;
    edit_input(c).redfactors.nsets = 2;
    c.run.numconst.nlsgen = 2;
    c.run.numconst.ntrgen = model == 3 ? 2 : 0;
    a.LSGENLIST(1) = 1;
    a.LSGENLIST(2) = 2;
    a.TRGENLIST(1) = 2;
    a.TRGENLIST(2) = 1;
    edit_input(c).pyrequests.nreq = 2;
    edit_input(c).pyrequests.req(1).pile = 2;
    edit_input(c).pyrequests.req(2).pile = 1;
    edit_input(c).soilinput.nlayers = 2;
    edit_input(c).soilinput.layer(1) = layer(5, 0.0, 20.0);
    edit_input(c).soilinput.layer(2) = layer(4, 20.0, 60.0);
  }
  static model::SoilLayerIn layer(int code, double top, double bot) {
    model::SoilLayerIn L;
    L.code = code;
    L.xtop = top;
    L.xbot = bot;
    return L;
  }
  int check() {
    c.run.units.open(fch::RUNTIMEFILE, run.path(frec::RUNTIMEFILE), io::Access::Write);
    int status = 0;
    check_sections_10_22(c, status);
    return status;
  }
  std::string runtime() { return run.file(frec::RUNTIMEFILE); }
};

TEST(Section10To22Checks, ConsistentModelPasses) {
  for (int model : {2, 3}) {
    CheckModel m(model);
    EXPECT_EQ(m.check(), 0) << m.runtime();
    EXPECT_EQ(m.runtime(), "");
  }
}

TEST(Section10To22Checks, ReferencesToPilesCurvesAndSetsThatDoNotExist) {
  struct Case {
    const char* name;
    void (*change)(RunContext&);
    const char* msg;  // empty: accepted
  };
  const Case cases[] = {
      {"request names pile 3", [](RunContext& c) { edit_input(c).pyrequests.req(2).pile = 3; },
       "SECTION 11 (P-Y PRINT REQUESTS): REQUEST 2 NAMES PILE 3; THE MODEL HAS 2 PILE(S)"},
      {"request names pile 0", [](RunContext& c) { edit_input(c).pyrequests.req(1).pile = 0; }, "REQUEST 1 NAMES PILE 0"},
      {"requests not asked for", [](RunContext& c) {
         c.run.anlctl.ctl(12) = 0;
         edit_input(c).pyrequests.req(1).pile = 9;
       }, ""},
      {"load-settlement list names pile 3", [](RunContext& c) { c.run.arrays.LSGENLIST(2) = 3; },
       "SECTION 13 (GENERATED CURVES): ENTRY 2 NAMES PILE 3; THE MODEL HAS 2 PILE(S)"},
      {"torque list names pile -1", [](RunContext& c) { c.run.arrays.TRGENLIST(1) = -1; },
       "SECTION 14 (GENERATED CURVES): ENTRY 1 NAMES PILE -1"},
      {"entry beyond the list is not looked at", [](RunContext& c) { c.run.arrays.LSGENLIST(3) = 77; }, ""},
      {"p-y set 3 of 2", [](RunContext& c) { c.run.arrays.PILEINP3D(1, 4) = 3; },
       "SECTION 12 (USER P-Y CURVES): PILE 1 NAMES P-Y CURVE SET 3; 2 SET(S) GIVEN"},
      {"user load-settlement curve 3 of 2", [](RunContext& c) { c.run.arrays.PILEINP3D(2, 5) = 3; },
       "SECTION 15 (USER LOAD-DISPLACEMENT CURVES): PILE 2 NAMES CURVE 3; 2 CURVE(S) GIVEN"},
      {"user curve without section 15", [](RunContext& c) { c.run.anlctl.ctl(6) = 0; },
       "PILE 1 NAMES CURVE 1; 0 CURVE(S) GIVEN"},
      {"user torque curve 5 of 2", [](RunContext& c) { c.run.arrays.PILEINP3D(1, 6) = 5; },
       "SECTION 16 (USER TORQUE-ROTATION CURVES): PILE 1 NAMES CURVE 5; 2 CURVE(S) GIVEN"},
      {"generated curve 0 where the pile has no user curve", [](RunContext& c) {
         c.run.arrays.PILEINP3D(2, 5) = 0;
         c.run.arrays.PILEINP3D(2, 9) = 0;
       }, "SECTION 13 (GENERATED CURVES): PILE 2 USES GENERATED LOAD-SETTLEMENT CURVE 0; 2 CURVE(S) LISTED"},
      {"generated curve unused with a user curve", [](RunContext& c) { c.run.arrays.PILEINP3D(2, 9) = 0; }, ""},
      {"generated torque curve 3 of 2", [](RunContext& c) {
         c.run.arrays.PILEINP3D(1, 6) = 0;
         c.run.arrays.PILEINP3D(1, 10) = 3;
       }, "SECTION 14 (GENERATED CURVES): PILE 1 USES GENERATED TORQUE-ROTATION CURVE 3; 2 CURVE(S) LISTED"},
      {"no soil layers: no curve is generated", [](RunContext& c) {
         edit_input(c).soilinput.nlayers = 0;
         c.run.arrays.PILEINP3D(2, 5) = 0;
         c.run.arrays.PILEINP3D(2, 9) = 0;
       }, ""},
      {"reduction-factor set 3 of 2", [](RunContext& c) { c.run.arrays.PILEINP3D(2, 7) = 3; },
       "SECTION 20 (REDUCTION FACTORS ALONG DEPTH): PILE 2 NAMES SET 3; 2 SET(S) GIVEN"},
      {"reduction factors not applied", [](RunContext& c) {
         c.run.anlctl.ctl(21) = 0;
         c.run.arrays.PILEINP3D(2, 7) = 3;
       }, ""},
  };
  for (const Case& k : cases) {
    CheckModel m;
    k.change(m.c);
    const int status = m.check();
    const std::string rt = m.runtime();
    if (*k.msg == '\0') {
      EXPECT_EQ(status, 0) << k.name << "\n" << rt;
    } else {
      EXPECT_EQ(status, kStatusInputError) << k.name;
      EXPECT_NE(rt.find("**** INPUT ERROR ****"), std::string::npos) << k.name;
      EXPECT_NE(rt.find(k.msg), std::string::npos) << k.name << "\n" << rt;
    }
  }
}

TEST(Section10To22Checks, UserCurveLayerNeedsASetForEveryPileThatMeetsIt) {
  struct Case {
    const char* name;
    void (*change)(RunContext&);
    const char* msg;
  };
  const Case cases[] = {
      {"no user curves at all", [](RunContext& c) {
         c.run.anlctl.ctl(5) = 0;
         c.run.arrays.PILEINP3D(1, 4) = 0;
         c.run.arrays.PILEINP3D(2, 4) = 0;
       }, "SECTION 10 (SOIL LAYERS): LAYER 1 (USER P-Y CURVES, CODE 5) NEEDS THE USER P-Y CURVES OF SECTION 12"},
      {"pile 2 without a set", [](RunContext& c) { c.run.arrays.PILEINP3D(2, 4) = 0; },
       "SECTION 10 (SOIL LAYERS): LAYER 1 (USER P-Y CURVES, CODE 5): PILE 2 MEETS THE LAYER AND NAMES NO USER P-Y "
       "CURVE SET (P-Y CURVE 0; 2 SET(S) GIVEN)"},
      {"pile 1 with a negative set", [](RunContext& c) { c.run.arrays.PILEINP3D(1, 4) = -1; }, "PILE 1 MEETS THE LAYER"},
      {"layer below the tips", [](RunContext& c) {
         c.run.arrays.PILEINP3D(2, 4) = 0;
         edit_input(c).soilinput.layer(1) = CheckModel::layer(4, 0.0, 45.0);
         edit_input(c).soilinput.layer(2) = CheckModel::layer(5, 45.0, 60.0);
       }, ""},
      {"layer whose top is the tip", [](RunContext& c) {
         c.run.arrays.PILEINP3D(2, 4) = 0;
         edit_input(c).soilinput.layer(1) = CheckModel::layer(4, 0.0, 40.0);
         edit_input(c).soilinput.layer(2) = CheckModel::layer(5, 40.0, 60.0);
       }, "LAYER 2 (USER P-Y CURVES, CODE 5): PILE 2 MEETS THE LAYER"},
      {"layer above the head", [](RunContext& c) {
         c.run.arrays.PILEINP3D(2, 4) = 0;
         c.run.arrays.PILEINPR3D(2, 8) = 30.0;  // head at 30: the layer 0 to 20 lies above it
       }, "LAYER 1 (USER P-Y CURVES, CODE 5): PILE 2 MEETS THE LAYER"},
      {"battered pile, depth adjusted, stops short", [](RunContext& c) {
         c.run.anlctl.ctl(15) = 1;
         c.run.arrays.PILEINP3D(2, 4) = 0;
         c.run.arrays.PILEINPR3D(2, 12) = 60.0;  // 30 degrees from the vertical: tip at 34.64
         edit_input(c).soilinput.layer(1) = CheckModel::layer(4, 0.0, 36.0);
         edit_input(c).soilinput.layer(2) = CheckModel::layer(5, 36.0, 60.0);
       }, ""},
      {"battered pile, depth not adjusted, reaches it", [](RunContext& c) {
         c.run.arrays.PILEINP3D(2, 4) = 0;
         c.run.arrays.PILEINPR3D(2, 12) = 60.0;
         edit_input(c).soilinput.layer(1) = CheckModel::layer(4, 0.0, 36.0);
         edit_input(c).soilinput.layer(2) = CheckModel::layer(5, 36.0, 60.0);
       }, "LAYER 2 (USER P-Y CURVES, CODE 5): PILE 2 MEETS THE LAYER"},
      {"pile type not in the input counts as meeting it", [](RunContext& c) {
         c.run.arrays.PILEINP3D(2, 4) = 0;
         c.run.arrays.PILEINP3D(2, 3) = 7;
         edit_input(c).soilinput.layer(1) = CheckModel::layer(4, 0.0, 500.0);
         edit_input(c).soilinput.layer(2) = CheckModel::layer(5, 500.0, 600.0);
       }, "LAYER 2 (USER P-Y CURVES, CODE 5): PILE 2 MEETS THE LAYER"},
  };
  for (const Case& k : cases) {
    CheckModel m;
    k.change(m.c);
    const int status = m.check();
    const std::string rt = m.runtime();
    if (*k.msg == '\0') {
      EXPECT_EQ(status, 0) << k.name << "\n" << rt;
    } else {
      EXPECT_EQ(status, kStatusInputError) << k.name;
      EXPECT_NE(rt.find(k.msg), std::string::npos) << k.name << "\n" << rt;
    }
  }
}

TEST(Section10To22Checks, PlanarRowsAreChecked) {
  CheckModel m(2);
  m.c.run.arrays.PILEINP2D(1, 4) = 0;  // no p-y set for pile 1, which meets the code-5 layer
  m.c.run.anlctl.ctl(15) = 1;
  m.c.run.arrays.PILEINPR2D(1, 8) = 60.0;  // batter 60 degrees: tip at 20, on the next layer's top
  edit_input(m.c).soilinput.layer(1) = CheckModel::layer(4, 0.0, 20.0);
  edit_input(m.c).soilinput.layer(2) = CheckModel::layer(5, 20.0, 60.0);
  EXPECT_EQ(m.check(), kStatusInputError);
  EXPECT_NE(m.runtime().find("LAYER 2 (USER P-Y CURVES, CODE 5): PILE 1 MEETS THE LAYER"), std::string::npos);

  CheckModel n(2);
  n.c.run.arrays.PILEINP2D(2, 5) = 3;
  EXPECT_EQ(n.check(), kStatusInputError);
  EXPECT_NE(n.runtime().find("PILE 2 NAMES CURVE 3; 2 CURVE(S) GIVEN"), std::string::npos);
}

// ---- The full input file -----------------------------------------------------------------

TEST(Section10To22Full, EverySectionReadToItsEnd) {
  FrameRun run;
  RunContext& c = *run.ctx;
  int status = 0;
  model::ALLOCMODEL(c, status);
  ASSERT_EQ(status, 0);
  run.open_files(fixture_text("sec10_22_full.dat"));
  READINPUT(c, status);
  ASSERT_EQ(status, 0) << run.file(frec::RUNTIMEFILE);

  const auto& si = c.input.soilinput;
  ASSERT_EQ(si.nlayers, 3);
  EXPECT_EQ(c.run.numconst.nlayers, 3);
  EXPECT_EQ(si.layer(1).code, 5);
  EXPECT_EQ(si.layer(1).val(2, 8), 1200.0);
  EXPECT_EQ(si.layer(2).xtop, 20.0);
  EXPECT_EQ(si.layer(2).val(1, 3), 35.0);
  EXPECT_EQ(si.layer(3).number, 3);
  EXPECT_EQ(si.layer(3).code, 9);
  EXPECT_EQ(si.layer(3).xbot, 100.0);
  EXPECT_EQ(si.layer(3).val(2, 2), 4500.0);
  EXPECT_EQ(si.layer(3).val(2, 7), 60.0);

  const auto& pr = c.input.pyrequests;
  ASSERT_EQ(pr.nreq, 2);
  EXPECT_EQ(pr.req(1).pile, 1);
  EXPECT_EQ(pr.req(1).depth, 10.0);
  EXPECT_EQ(pr.req(1).npts, 3);
  EXPECT_EQ(pr.req(1).defl(3), 0.5);
  EXPECT_EQ(pr.req(2).pile, 2);
  EXPECT_EQ(pr.req(2).npts, 0);

  const auto& uc = c.input.usercurves;
  ASSERT_EQ(uc.nsets, 2);
  ASSERT_EQ(uc.set(1).ncurves, 2);
  EXPECT_EQ(uc.set(1).curve(1).npts, 3);
  EXPECT_EQ(uc.set(1).curve(1).y(3), 2.0);
  EXPECT_EQ(uc.set(1).curve(1).p(3), 800.0);
  EXPECT_EQ(uc.set(1).curve(2).x, 45.0);
  EXPECT_EQ(uc.set(1).curve(2).p(2), 1500.0);
  EXPECT_EQ(uc.set(2).number, 2);
  ASSERT_EQ(uc.set(2).ncurves, 2);
  EXPECT_EQ(uc.set(2).curve(1).y(2), 1.5);
  EXPECT_EQ(uc.set(2).curve(2).x, 50.0);
  EXPECT_EQ(uc.set(2).curve(2).p(2), 1900.0);

  EXPECT_EQ(c.run.numconst.nlsgen, 1);
  EXPECT_EQ(c.run.arrays.LSGENLIST(1), 2);
  EXPECT_EQ(c.run.numconst.ntrgen, 2);
  EXPECT_EQ(c.run.arrays.TRGENLIST(2), 2);

  const auto& ax = c.input.axtqcurves;
  ASSERT_EQ(ax.nls, 1);
  EXPECT_EQ(ax.ls(1).npts, 3);
  EXPECT_EQ(ax.ls(1).load(1), -50000.0);
  EXPECT_EQ(ax.ls(1).disp(3), 0.4);
  ASSERT_EQ(ax.ntr, 1);
  EXPECT_EQ(ax.tr(1).torque(2), 2.0e6);
  EXPECT_EQ(ax.tr(1).rot(2), 0.01);

  const auto& mc = c.input.mcurves;
  ASSERT_EQ(mc.nusersets, 1);
  EXPECT_EQ(mc.user(1).curve(1).axial, 100.0);
  EXPECT_EQ(mc.user(1).curve(1).npts, 3);
  EXPECT_EQ(mc.user(1).curve(1).mom(3), 4.5e6);
  EXPECT_EQ(mc.sec18.nsets, 1);
  EXPECT_EQ(mc.sec18.dir1(1).curve(1).r3, 3.0);
  EXPECT_EQ(mc.sec18.dir1(1).curve(1).mom(2), 1.0e6);
  EXPECT_EQ(mc.sec18.dir2(1).curve(1).r1, 600.0);
  EXPECT_EQ(mc.sec18.dir2(1).curve(1).curv(2), 0.0002);
  EXPECT_EQ(mc.sec19.dir1(1).curve(1).i1, 2);
  EXPECT_EQ(mc.sec19.dir1(1).curve(1).i2, 3);
  EXPECT_EQ(mc.sec19.dir2(1).curve(1).r2, 8.0);
  EXPECT_EQ(mc.sec19.dir2(1).curve(1).i2, 5);
  EXPECT_EQ(mc.sec19.dir2(1).curve(1).mom(2), 4.0e6);

  const auto& rf = c.input.redfactors;
  ASSERT_EQ(rf.nsets, 2);
  EXPECT_EQ(rf.set(1).npts, 2);
  EXPECT_EQ(rf.set(1).depth(2), 30.0);
  EXPECT_EQ(rf.set(1).pfac(1), 0.8);
  EXPECT_EQ(rf.set(2).yfac(1), 0.9);

  EXPECT_EQ(c.input.pileglobals.nsmv, 3);
  EXPECT_EQ(c.input.soilmove.depth(2), 10.0);
  EXPECT_EQ(c.input.soilmove.movz(1), 0.25);
  EXPECT_EQ(c.state.smovelevel.worky(2), 0.2);

  const auto& cf = c.input.curvefile;
  EXPECT_EQ(cf.ncf, 4);
  EXPECT_EQ(cf.dlsw, 1);
  EXPECT_EQ(cf.nd, 3);  // the second list does not change the deflection count
  EXPECT_EQ(cf.defl(3), 1.0);
  EXPECT_EQ(cf.wlsw, 1);
  EXPECT_EQ(cf.nw, 2);

  // Converted to internal units (US customary: inches and pounds).
  CONVUNITS(c);
  EXPECT_EQ(si.layer(1).xbot, 240.0);
  EXPECT_EQ(si.layer(1).val(1, 1), 110.0 / 12.0 / 12.0 / 12.0);
  EXPECT_EQ(si.layer(3).val(2, 2), 4500.0);  // weak rock: the strength is not converted
  EXPECT_EQ(si.layer(2).val(2, 2), 0.0);
  EXPECT_EQ(si.layer(2).val(2, 9), 160000.0 / 12.0 / 12.0);
  EXPECT_EQ(pr.req(1).depth, 120.0);
  EXPECT_EQ(uc.set(1).curve(2).x, 540.0);
  EXPECT_EQ(rf.set(1).depth(2), 360.0);
  EXPECT_EQ(c.input.soilmove.depth(2), 120.0);
  EXPECT_EQ(c.input.caprec.capleny, 120.0);
  EXPECT_EQ(c.run.numconst.npiles, 2);
  EXPECT_EQ(c.run.anlctl.PYUSETS, 2);
  EXPECT_EQ(c.run.anlctl.RFLSETS, 2);
  EXPECT_EQ(ax.ls(1).load(1), -50000.0);
  EXPECT_EQ(cf.defl(3), 1.0);

  const std::string rt = run.file(frec::RUNTIMEFILE);
  EXPECT_NE(rt.find("     READING * SECTION 22: CURVE-FILE SELECTIONS"), std::string::npos) << rt;
}

class Section10To22Run : public testing_run::RunFolder {};

TEST_F(Section10To22Run, FullFixtureRunsToTheEndMessage) {
  put_names();
  // The case is flagged not to be analysed: the run reads, echoes and ends in order.
  std::string text = fixture_text("sec10_22_full.dat");
  const std::string rec5 = "2 5 1.0 0 0.0 0.0 0 0 0 0 0\n";
  const auto at5 = text.find(rec5);
  ASSERT_NE(at5, std::string::npos);
  text.replace(at5, rec5.size(), "2 5 1.0 0 0.0 0.0 0 1 0 0 0\n");
  put("in.dat", text);
  auto ctx = std::make_unique<RunContext>();
  ctx->run.workdir = dir_.string();
  int status = -1;
  RUNANALYSIS(*ctx, status);
  const std::string rt = file("out.log");
  EXPECT_EQ(status, 0) << rt;
  EXPECT_NE(rt.find("    ANALYSIS COMPLETED"), std::string::npos) << rt;
  // The records of the run hold the converted input.
  EXPECT_EQ(ctx->input.soilinput.layer(3).xtop, 720.0);
  EXPECT_EQ(ctx->input.pileglobals.nsmv, 3);
}

}  // namespace
}  // namespace trelk::run
