/*
 * Runs the slab input reader through gtest cases and checks what SlabRead exposes: the listing,
 * the log of diagnoses, the diag counters, and the control values and arrays the reader fills.
 * Each input is a fixture text, a text built by quad8_input, or one of these edited line by line
 * with with_line and with_lines_at. Records are addressed by zero-based line index, with the title
 * at 0, the control record at 1 and the time record at 2, so inserting lines shifts every later
 * index. The cases cover the echo of a correct four-pile slab, free-format records, fixed control
 * values, the frontwidth, the CHECK1 and CHECK2 diagnoses, and refusals raised during reading. A
 * reading stopped by CHECK1 or CHECK2 is expected to end its listing with the post-disaster
 * heading and the unread input lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "io/listread.hpp"
#include "slab/elemlib.hpp"
#include "slab_fixture.hpp"

using namespace trelk;
using namespace trelk::slab;
using trelk::slabtest::fixture;
using trelk::slabtest::first_lines;
using trelk::slabtest::joined;
using trelk::slabtest::quad8_input;
using trelk::slabtest::quad8_mesh;
using trelk::slabtest::SlabRead;
using trelk::slabtest::with_line;
using trelk::slabtest::with_lines_at;

namespace {

// The format attribute lets the compiler check each call's arguments against its printf format.
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  // Output longer than 511 characters is cut off by vsnprintf, and the buffer stays
  // null-terminated. Every expected line built here is far shorter.
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// The four lines of the control values of the four-pile slab, worked out from the echo
// templates (two blank lines before the first, one between the others).
const std::vector<std::string> kFourPileControls = {
    "",
    "",
    " NPOIN =  21     NELEM =   4     NVFIX =   0     NCASE =   1     NTYPE =   0     NNODE =   8     NDOFN =   6",
    "",
    " NMATS =   1     NPROP =   3     NGAUS =   2     NDIME =   2     NSTRE =   8     NEVAB =  48",
    "",
    " NNLOD =   0     NNSTI =   0     NDLOD =   0     NDSTI =   0     NCLOD =   1     NCSTI =   0 NCTSTI =   4",
    "",
    "    DT =    1.0000      TINI =    0.0000     TEND  =    1.0000     DTMIN =    0.1000     MAXITER =   10",
};

TEST(SlabInput, FourPileSlabEchoesItsControlValuesAndOnlyItsSections) {
  // The second argument is the pile count. The refusal test below shows it being compared with
  // NCTSTI.
  SlabRead r(fixture("fourpiles_2x2.dat"), 4);
  ASSERT_TRUE(r.ok) << r.list;
  std::vector<std::string> want;
  // The title is padded to 72 columns, as the reader echoes it.
  want.push_back(io::fixed_width(" SLAB 2 X 2 ON FOUR PILES", 72));
  want.insert(want.end(), kFourPileControls.begin(), kFourPileControls.end());
  want.insert(want.end(), {"", "", " ELEMENT   PROPERTY      NODE NUMBERS"});
  const auto mesh = quad8_mesh(2, 2);
  for (int e = 1; e <= 4; ++e) {
    // Element number, then property 1, then the eight node numbers from the generated mesh, each
    // in a field of 8.
    std::string l = fmt("%8d%8d", e, 1);
    for (int n : mesh.elems[e - 1]) l += fmt("%8d", n);
    want.push_back(l);
  }
  want.insert(want.end(), {"", "", "   NODAL POINT COORDINATES", "     NODE          X            Y"});
  // The fixture's nodes: rows of x = -2 .. 2 at y = -2, -1, 0, 1, 2 (full rows of five
  // nodes, mid rows of three).
  int n = 0;
  // Even rows step by 1 and give five nodes; odd rows step by 2 and give three. That makes 5 + 3 +
  // 5 + 3 + 5 = 21 nodes, numbered row by row from the bottom.
  for (int row = 0; row < 5; ++row) {
    const double y = -2.0 + row;
    const double step = row % 2 == 0 ? 1.0 : 2.0;
    // The x values -2, -1, 0, 1 and 2 are exact in binary, so the comparison x <= 2.0 ends the row
    // on its last node without a rounding miss.
    for (double x = -2.0; x <= 2.0; x += step) want.push_back(fmt(" %8d%13.4f%13.4f", ++n, x, y));
  }
  // Guards the loop above: the fixture's NPOIN is 21.
  ASSERT_EQ(n, 21);
  want.insert(want.end(),
              {"", "", " RESTRAINED NODES", "    NODF  CODF       FIXED VALUES", "", "", "  MATERIAL PROPERTIES",
               "  NUMBER       YOUNG MODULUS POISSON RATIO   THICKNESS   ",
               "     1         0.300000E+07  0.200000E+00  0.150000E+01", "", "", " CONCENTRATED LOADS",
               "     X        Y            VALUES",
               "     0.0000    0.0000    0.00000E+00  0.00000E+00 -0.10000E+03  0.00000E+00  0.00000E+00  0.00000E+00",
               "", "", " CONCENTRATED TOTAL STIFFNESSES", "       X          Y ", "    -1.5000   -0.5000",
               "     1.5000   -1.5000", "    -0.5000    1.5000", "     1.0000    0.5000", "", "",
               " MAXIMUM FRONTWIDTH ENCOUNTERED =   60"});
  // The listing is compared as one joined string, so a mismatch shows the whole diff rather than a
  // line count.
  EXPECT_EQ(joined(r.list_lines()), joined(want));
  // An empty log means no diagnosis and no refusal was raised.
  EXPECT_EQ(r.log, "");

  const Slabctl& c = r.sol.ctl;
  // NEVAB is 8 nodes times 6 degrees of freedom per node.
  EXPECT_EQ(c.NEVAB, 48);
  EXPECT_EQ(c.FRONTCAP, 60);
  EXPECT_EQ(c.PILESW, 1);
  const Slabarrays& a = r.sol.a;
  // Corner nodes come first, then mid-side nodes. Node 3 is at (0,-2), 5 at (2,-2), 13 at (2,0)
  // and 11 at (0,0), so element 2 covers x 0..2, y -2..0.
  const int elem2[8] = {3, 5, 13, 11, 4, 8, 12, 7};
  // ELEMNODES is indexed (position in element, element), both 1-based.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(a.ELEMNODES(k, 2), elem2[k - 1]);
  EXPECT_EQ(a.ELEMMAT(3), 1);
  // Node 13 is the last of the five nodes in row y = 0 (nodes 9 to 13), so it sits at x = 2.
  EXPECT_EQ(a.NODEXY(1, 13), 2.0);
  EXPECT_EQ(a.NODEXY(2, 13), 0.0);
  EXPECT_EQ(a.MATPROPS(1, 1), 3.0e6);
  EXPECT_EQ(a.MATPROPS(2, 1), 0.2);
  EXPECT_EQ(a.MATPROPS(3, 1), 1.5);
  // Index 3 is the third of the six load values, the -100 in the echoed record.
  EXPECT_EQ(a.CLODVAL(3, 1), -100.0);
  // The load at the common corner of all four elements goes to element 1, at its corner 3.
  EXPECT_EQ(a.CLODELEM(1), 1);
  // The load is at (0,0). Element 1 spans -2..0 in both directions, with centre (-1,-1), so s = 0
  // - (-1) = 1 and t = 1.
  EXPECT_NEAR(a.CLODXY(1, 1), 1.0, 1e-15);
  EXPECT_NEAR(a.CLODXY(2, 1), 1.0, 1e-15);
  // Each element spans 2 by 2 units: s = x - (element centre x), t likewise.
  const int pe[4] = {1, 2, 3, 4};
  // Worked through: pile 1 at (-1.5,-0.5) in element 1 with centre (-1,-1) gives (-0.5, 0.5). Pile
  // 4 at (1,0.5) in element 4 with centre (1,1) gives (0, -0.5).
  const double ps[4][2] = {{-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}, {0.0, -0.5}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(a.PILEELEM(i), pe[i - 1]) << i;
    EXPECT_NEAR(a.PILEXY(1, i), ps[i - 1][0], 1e-12) << i;
    EXPECT_NEAR(a.PILEXY(2, i), ps[i - 1][1], 1e-12) << i;
  }
  // The Gauss values are compared exactly, so the stored value is pinned bit for bit, not just to
  // the nearest decimal.
  EXPECT_EQ(r.sol.shape.GAUSSPOS(1), -0.5773502588272095);
  EXPECT_EQ(r.sol.shape.GAUSSWT(2), 1.0);
}

TEST(SlabInput, ControlRecordIgnoresValuesBeyondItsSixteenthAndTheToleranceIsFixed) {
  const std::string base = fixture("mesh_1x1.dat");
  for (const char* tol : {"0.5", "1e-12", "0.0001", "-3"}) {
    // Twenty values are given, but only the first sixteen count. The 16th, 1, becomes PILESW, and
    // 77 66 55 44 leave no trace.
    std::string text = with_line(base, 1, "8 1 1 8 2 0 0 0 0 0 0 0 0 0 0 1 77 66 55 44");
    // Time record: DT, TINI, TEND, DTMIN, MAXITER, then the tolerance under test.
    text = with_line(text, 2, std::string("1.0 0.0 1.0 0.1 10 ") + tol);
    SlabRead r(text);
    ASSERT_TRUE(r.ok) << tol << "\n" << r.list;
    const Slabctl& c = r.sol.ctl;
    EXPECT_EQ(c.NPOIN, 8);
    EXPECT_EQ(c.PILESW, 1);
    EXPECT_EQ(c.MAXITER, 10);
    EXPECT_EQ(c.DTMIN, 0.1);
    // The same SLABTOL is expected for every tolerance in the loop, negative ones included, so the
    // input value is never used.
    EXPECT_EQ(c.SLABTOL, 9.999999747378752e-05) << tol;
  }
}

TEST(SlabInput, ControlAndTimeRecordsMayRunOverLinesWithCommas) {
  // The control record is split 4 + 12 over two lines, with commas and blanks both acting as
  // separators.
  std::string text = with_line(fixture("mesh_1x1.dat"), 1, std::vector<std::string>{"8,1,1,8", "2 0 0 0 0, 0 0 0 0 0 0 1"});
  text = with_line(text, 3, std::vector<std::string>{"0.25,0.0", "1.0 0.05", "7 0.001"});
  SlabRead r(text);
  ASSERT_TRUE(r.ok) << r.list;
  const Slabctl& c = r.sol.ctl;
  EXPECT_EQ(c.NNODE, 8);
  EXPECT_EQ(c.NGAUS, 2);
  EXPECT_EQ(c.PILESW, 1);
  EXPECT_EQ(c.DT, 0.25);
  EXPECT_EQ(c.TEND, 1.0);
  EXPECT_EQ(c.DTMIN, 0.05);
  EXPECT_EQ(c.MAXITER, 7);
}

TEST(SlabInput, FixedValuesWhateverTheInputHolds) {
  Slabctl c;
  c.NCASE = 5;
  c.NTYPE = 2;
  c.NDIME = 3;
  c.NDOFN = 2;
  c.NSTRE = 3;
  c.NPROP = 5;
  c.NNODE = 9;
  c.SLABTOL = 0.3;
  // Every field set above is overwritten. Only NNODE survives and feeds the derived sizes.
  set_fixed_controls(c);
  EXPECT_EQ(c.NCASE, 1);
  EXPECT_EQ(c.NTYPE, 0);
  EXPECT_EQ(c.NDIME, 2);
  EXPECT_EQ(c.NDOFN, 6);
  EXPECT_EQ(c.NSTRE, 8);
  EXPECT_EQ(c.NPROP, 3);
  // With NNODE = 9: NEVAB = 9 × 6 = 54, NEVMEM = 9 × 2 = 18, NEVPLT = 9 × 3 = 27.
  EXPECT_EQ(c.NEVAB, 54);
  EXPECT_EQ(c.NEVMEM, 18);
  EXPECT_EQ(c.NEVPLT, 27);
  // The stresses split 3 + 5 = 8 (NSTRE), and the degrees of freedom split 2 + 3 + 1 = 6 (NDOFN).
  EXPECT_EQ(c.NSTRMEM, 3);
  EXPECT_EQ(c.NSTRPLT, 5);
  EXPECT_EQ(c.NDOFMEM, 2);
  EXPECT_EQ(c.NDOFPLT, 3);
  EXPECT_EQ(c.NDOFDRL, 1);
  EXPECT_EQ(c.SLABTOL, 9.999999747378752e-05);
}

TEST(SlabInput, NodesInAnyOrderAndANodeWithoutRecordHasLabelZeroAtTheOrigin) {
  // Node 4 of the single element is never given; node 2 comes first.
  const std::string base = fixture("mesh_1x1.dat");
  std::vector<std::string> lines = testutil::lines_of(base);
  // Index 4 is the first node record, right after title, control, time and the single element
  // record.
  std::swap(lines[4], lines[5]);       // node 2 before node 1
  lines.erase(lines.begin() + 7);      // no record of node 4
  const std::string text = joined(lines);
  SlabRead r(text);
  ASSERT_TRUE(r.ok) << r.list;
  // The missing node is listed with label 0 at (0,0), rather than causing a reading error.
  EXPECT_TRUE(r.list_has("\n        0       0.0000       0.0000\n")) << r.list;
  EXPECT_TRUE(r.list_has("\n        2       0.0000      -1.0000\n")) << r.list;
  // NODELABEL of the missing node 4 is also expected to stay 0.
  EXPECT_EQ(r.sol.a.NODELABEL(4), 0);
}

TEST(SlabInput, AbsentSectionsOfZeroOrNegativeCountsAreSkipped) {
  // Counts of -2 for nodal loads and edge springs: no section, the materials are the last.
  SlabRead r(with_line(fixture("mesh_1x1.dat"), 1, "8 1 1 8 2 0 -2 0 0 0 0 0 0 -2 0 1"));
  ASSERT_TRUE(r.ok) << r.list;
  // Neither heading may appear in the listing, so a negative count is treated like zero.
  EXPECT_FALSE(r.list_has("NODAL LOADS"));
  EXPECT_FALSE(r.list_has("EDGE"));
}

// Largest frontwidth and front capacity of the slab model meshes of 8-node elements.
struct FrontCase {
  std::string name;
  std::string text;
  // The expected MAXIMUM FRONTWIDTH ENCOUNTERED value in the listing.
  int width;
  // The expected FRONTCAP in the control values, which can exceed the width, as in the 3 x 2 cases
  // (72 against 73).
  int cap;
};

TEST(SlabInput, LargestFrontwidthOfTheSlabModelMeshes) {
  std::vector<FrontCase> cases = {
      {"1 x 1 fixture", fixture("mesh_1x1.dat"), 48, 60},
      {"2 x 2 fixture", fixture("fourpiles_2x2.dat"), 60, 60},
      {"3 x 2 fixture", fixture("mesh_3x2.dat"), 72, 73},
      {"2 x 2", quad8_input(2, 2), 60, 60},
      {"3 x 2", quad8_input(3, 2), 72, 73},
  };
  // Single rows of one to seven elements are all expected to keep width 48, the 8 nodes × 6
  // degrees of freedom of one element, however long the row.
  for (int ny = 1; ny <= 7; ++ny) cases.push_back({std::to_string(ny) + " x 1", quad8_input(ny, 1), 48, 60});
  for (const auto& c : cases) {
    SlabRead r(c.text, 4);
    ASSERT_TRUE(r.ok) << c.name << "\n" << r.list;
    // The width is matched as a whole listing line, with its surrounding newlines, in a field of
    // 5.
    EXPECT_TRUE(r.list_has(fmt("\n MAXIMUM FRONTWIDTH ENCOUNTERED =%5d\n", c.width))) << c.name << "\n" << r.list;
    EXPECT_EQ(r.sol.ctl.FRONTCAP, c.cap) << c.name;
  }
}

TEST(SlabInput, FrontChangeTableHoldsMoreThan253Elements) {
  // 260 elements in one row: every element after the first brings 5 nodes and lets 3 go.
  SlabRead r(quad8_input(260, 1));
  // The listing of 260 elements is long, so only its first 2000 characters go into the failure
  // message.
  ASSERT_TRUE(r.ok) << r.list.substr(0, 2000);
  // If the front-change table were limited to 253 entries, this 260-element row would not read, so
  // reaching the width line of 48 shows the table grew.
  EXPECT_TRUE(r.list_has("\n MAXIMUM FRONTWIDTH ENCOUNTERED =   48\n"));
}

// ---- Control checks ----

struct Check1Case {
  const char* name;
  const char* control;   // replaces the control record of the four-pile slab
  // The CHECK1 error numbers expected, each with count 1. Any number absent here must have count
  // 0.
  std::vector<int> errors;
};

TEST(SlabCheck1, DiagnosesEveryFailedCheckAndListsTheInputFromTheElements) {
  const std::vector<Check1Case> cases = {
      {"no materials", "21 4 0 8 2 0 0 0 0 0 1 0 0 0 4 1", {8}},
      {"more materials than elements", "21 4 5 8 2 0 0 0 0 0 1 0 0 0 4 1", {8}},
      {"no nodes", "0 4 1 8 2 0 0 0 0 0 1 0 0 0 4 1", {1}},
      {"no nodes but restraints", "0 4 1 8 2 1 0 0 0 0 1 0 0 0 4 1", {1, 3}},
      {"negative restraint count", "21 4 1 8 2 -1 0 0 0 0 1 0 0 0 4 1", {3}},
      {"more restraints than nodes", "21 4 1 8 2 22 0 0 0 0 1 0 0 0 4 1", {3}},
      {"more nodes than element corners", "33 4 1 8 2 0 0 0 0 0 1 0 0 0 4 1", {2}},
      {"6-node elements", "21 4 1 6 2 0 0 0 0 0 1 0 0 0 4 1", {6}},
      {"3-node elements", "21 4 1 3 2 0 0 0 0 0 1 0 0 0 4 1", {2, 6}},
      {"7-node elements", "21 4 1 7 2 0 0 0 0 0 1 0 0 0 4 1", {6}},
      {"10-node elements", "21 4 1 10 2 0 0 0 0 0 1 0 0 0 4 1", {6}},
      {"no Gauss points", "21 4 1 8 0 0 0 0 0 0 1 0 0 0 4 1", {10}},
      {"four Gauss points", "21 4 1 8 4 0 0 0 0 0 1 0 0 0 4 1", {10}},
      {"no elements", "21 0 1 8 2 0 0 0 0 0 1 0 0 0 4 1", {2, 8}},
  };
  const std::string base = fixture("fourpiles_2x2.dat");
  const std::vector<std::string> input = testutil::lines_of(base);
  for (const auto& c : cases) {
    SlabRead r(with_line(base, 1, c.control), 4);
    // head_ok means the control and time records themselves were read; only the checks failed.
    ASSERT_TRUE(r.head_ok) << c.name;
    EXPECT_FALSE(r.ok) << c.name;
    // Every diagnosis number is checked, so any unexpected diagnosis also fails the case.
    for (int k = 1; k <= kDiagCount; ++k) {
      const bool want = std::find(c.errors.begin(), c.errors.end(), k) != c.errors.end();
      EXPECT_EQ(r.diag(k), want ? 1 : 0) << c.name << " error " << k;
    }
    std::string diag;
    // Diagnoses are logged in the order the case lists them, with the error number in a field of
    // 3.
    for (int k : c.errors) diag += fmt("\n\n *** DIAGNOSIS BY CHECK1, ERROR%3d\n", k);
    EXPECT_EQ(r.log, diag) << c.name;
    // Listing: the diagnoses after the control values, then every line from the first
    // element record on.
    std::string tail = diag + "\n\n NOW FOLLOWING A LISTING OF POST-DISASTER DATA CARDS\n\n";
    // Index 3 is the first element record. Each unread line is echoed padded to 80 columns after
    // five spaces, and this must form the exact end of the listing.
    for (std::size_t i = 3; i < input.size(); ++i) tail += "     " + io::fixed_width(input[i], 80) + "\n";
    ASSERT_GE(r.list.size(), tail.size()) << c.name;
    EXPECT_EQ(r.list.substr(r.list.size() - tail.size()), tail) << c.name;
    // Reading stops after CHECK1, so the element table is never echoed.
    EXPECT_FALSE(r.list_has("ELEMENT   PROPERTY")) << c.name;
  }
}

// ---- Mesh checks ----

struct Check2Case {
  const char* name;
  std::string text;
  // Maps each CHECK2 error number to its associated number. Numbers absent from the map must have
  // count 0.
  std::map<int, long long> errors;  // non-zero counts
  // Whole listing lines that must appear somewhere, each checked between newlines.
  std::vector<std::string> lines;   // further lines of the listing
};

// A 2 x 1 mesh of 8-node elements away from the origin: 13 nodes (lines 5 to 17 of the
// text, node n on line n + 4), two elements (lines 3, 4), the material on line 18.
std::string mesh2x1() { return quad8_input(2, 1, 10.0); }
std::string control2x1(int npoin, int nvfix, int nmats = 1) {
  // NELEM is fixed at 2 and all load and spring counts at 0. The final 1 is PILESW.
  return fmt("%d 2 %d 8 2 %d 0 0 0 0 0 0 0 0 0 1", npoin, nmats, nvfix);
}
// A restraint record: node, six restraint codes, then six fixed values, all zero.
std::string restrained(int node, const char* codes) { return fmt("%d %s 0 0 0 0 0 0", node, codes); }

std::vector<Check2Case> check2_cases() {
  const std::string m = mesh2x1();
  // Inserting at 18 puts the record after node 13 and before the material. Here it declares node
  // 14 at the origin, and no element uses it.
  const std::string extra_node = with_lines_at(with_line(m, 1, control2x1(14, 0)), 18, {"14 14 0 0"});
  // The same unused node 14, placed at (5,5) instead of the origin.
  const std::string extra_far = with_lines_at(with_line(m, 1, control2x1(14, 0)), 18, {"14 14 5 5"});
  // Builds a mesh with NVFIX restraint records inserted between the last node and the material.
  auto with_fix = [&](int nvfix, const std::vector<std::string>& recs) {
    return with_lines_at(with_line(m, 1, control2x1(13, nvfix)), 18, recs);
  };
  return {
      {"two nodes at one place", with_line(m, 9, "5 5 10 0"), {{13, 1}}, {}},
      {"three nodes at one place", with_line(with_line(m, 9, "5 5 10 0"), 17, "13 13 10 0"), {{13, 3}}, {}},
      {"a node in no element at the origin", extra_node, {{18, 1}}, {" CHECK WHY NODE  14 NEVER APPEARS"}},
      {"a node in no element elsewhere", extra_far, {{18, 1}, {19, 1}}, {" CHECK WHY NODE  14 NEVER APPEARS"}},
      {"a restrained node in no element",
       with_lines_at(with_line(m, 1, control2x1(14, 1)), 18, {"14 14 0 0", restrained(14, "1 1 1 1 1 1")}),
       {{18, 1}, {20, 1}},
       {" CHECK WHY NODE  14 NEVER APPEARS"}},
      {"restraint codes 000000", with_fix(1, {restrained(1, "0 0 0 0 0 0")}), {{23, 1}},
       {"       1  000000  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00"}},
      {"two records of one node", with_fix(2, {restrained(3, "1 1 1 0 0 0"), restrained(3, "0 0 0 1 1 1")}),
       {{24, 1}}, {}},
      {"three records of one node",
       with_fix(3, {restrained(3, "1 0 0 0 0 0"), restrained(3, "0 1 0 0 0 0"), restrained(3, "0 0 1 0 0 0")}),
       {{24, 3}}, {}},
      {"a restraint of node 0", with_fix(1, {restrained(0, "1 1 1 1 1 1")}), {{22, 1}}, {}},
      {"a restraint of a node beyond the mesh", with_fix(1, {restrained(99, "1 1 1 1 1 1")}), {{22, 1}},
       {"      99  111111  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00"}},
      {"an element of material 0", with_line(m, 3, "1 1 0 1 3 11 9 2 7 10 6"), {{14, 1}}, {}},
      {"an element of a material not given", with_line(m, 4, "2 2 2 3 5 13 11 4 8 12 7"), {{14, 1}}, {}},
      {"node number 0 in an element", with_line(m, 3, "1 1 1 1 3 11 9 2 7 10 0"), {{15, 1}, {18, 1}, {19, 1}},
       {" CHECK WHY NODE   6 NEVER APPEARS"}},
      {"a negative node number", with_line(m, 3, "1 1 1 1 3 11 9 2 7 10 -3"), {{16, 1}, {18, 1}, {19, 1}}, {}},
      {"a node number beyond the mesh", with_line(m, 3, "1 1 1 1 3 11 9 2 7 10 99"), {{16, 1}, {18, 1}, {19, 1}}, {}},
      {"a node twice in one element", with_line(m, 3, "1 1 1 1 3 11 9 2 7 10 9"), {{17, 1}, {18, 1}, {19, 1}}, {}},
      {"Young modulus 0", with_line(m, 18, "1 0.0 0.2 1.5"), {{25, 1}}, {}},
      {"negative Young modulus", with_line(m, 18, "1 -3.0E6 0.2 1.5"), {{25, 1}}, {}},
      {"thickness 0", with_line(m, 18, "1 3.0E6 0.2 0"), {{25, 1}}, {}},
      {"Poisson ratio -1", with_line(m, 18, "1 3.0E6 -1 1.5"), {{25, 1}}, {}},
      {"Poisson ratio above 0.5", with_line(m, 18, "1 3.0E6 0.6 1.5"), {{25, 1}}, {}},
      {"a material given twice, another not at all",
       with_lines_at(with_line(m, 1, control2x1(13, 0, 2)), 18, {"1 3.0E6 0.2 1.5"}), {{25, 1}}, {}},
  };
}

TEST(SlabCheck2, DiagnosesTheMeshAndTheRestraints) {
  for (const auto& c : check2_cases()) {
    SlabRead r(c.text);
    ASSERT_TRUE(r.head_ok) << c.name;
    EXPECT_FALSE(r.ok) << c.name;
    for (int k = 1; k <= kDiagCount; ++k) {
      const auto it = c.errors.find(k);
      // The expected associated number is compared as the diagnosis count itself, not as a flag.
      EXPECT_EQ(r.diag(k), it == c.errors.end() ? 0 : it->second) << c.name << " error " << k;
    }
    // The diagnoses in ascending order, then the listing of nothing left.
    std::string tail;
    // The map iterates in ascending error number, which is the order the reader is expected to log
    // them. %lld matches the long long counts.
    for (auto [k, n] : c.errors) tail += fmt("\n\n *** DIAGNOSIS BY CHECK2, ERROR%3d       ASSOCIATED NUMBER%5lld\n", k, n);
    tail += "\n\n NOW FOLLOWING A LISTING OF POST-DISASTER DATA CARDS\n\n";
    ASSERT_GE(r.list.size(), tail.size()) << c.name;
    EXPECT_EQ(r.list.substr(r.list.size() - tail.size()), tail) << c.name << "\n" << r.list;
    for (const auto& l : c.lines) EXPECT_TRUE(r.list_has("\n" + l + "\n")) << c.name << ": " << l << "\n" << r.list;
  }
}

// Fixes the order: the unused-node line, then the frontwidth, then the CHECK2 diagnosis, then the
// post-disaster listing.
TEST(SlabCheck2, NodeThatNeverAppearsIsReportedBeforeTheFrontwidth) {
  const std::string text =
      with_lines_at(with_line(mesh2x1(), 1, control2x1(14, 0)), 18, {"14 14 0 0"});
  SlabRead r(text);
  EXPECT_FALSE(r.ok);
  const std::string tail =
      "\n CHECK WHY NODE  14 NEVER APPEARS\n\n\n MAXIMUM FRONTWIDTH ENCOUNTERED =   48\n\n\n"
      " *** DIAGNOSIS BY CHECK2, ERROR 18       ASSOCIATED NUMBER    1\n\n\n"
      " NOW FOLLOWING A LISTING OF POST-DISASTER DATA CARDS\n\n";
  ASSERT_GE(r.list.size(), tail.size());
  EXPECT_EQ(r.list.substr(r.list.size() - tail.size()), tail) << r.list;
}

TEST(SlabCheck2, ListsTheLinesLeftAfterTheInput) {
  // Trailing lines after the last record, including an empty one, are echoed as unread data cards.
  const std::string text = mesh2x1() + "THE REST OF THE FILE\n\n   , 1 2 3\n";
  // Index 9 is node 5's record. Moving it onto another node forces the CHECK2 failure that
  // triggers the echo.
  SlabRead r(with_line(text, 9, "5 5 10 0"));
  EXPECT_FALSE(r.ok);
  const std::string tail = " NOW FOLLOWING A LISTING OF POST-DISASTER DATA CARDS\n\n     " +
                           io::fixed_width("THE REST OF THE FILE", 80) + "\n     " + io::fixed_width("", 80) +
                           "\n     " + io::fixed_width("   , 1 2 3", 80) + "\n";
  ASSERT_GE(r.list.size(), tail.size());
  EXPECT_EQ(r.list.substr(r.list.size() - tail.size()), tail);
}

TEST(SlabCheck2, PoissonRatioOfOneHalfIsAccepted) {
  // A Poisson ratio of exactly 0.5 is the top of the allowed range.
  SlabRead r(with_line(mesh2x1(), 18, "1 3.0E6 0.5 1.5"));
  EXPECT_TRUE(r.ok) << r.list;
}

// ---- Refusals of the reading ----

TEST(SlabInput, PointThatNoElementHoldsFailsTheReadingWithItsDiagnosis) {
  const std::string base = fixture("fourpiles_2x2.dat");
  struct Case {
    // Zero-based index of the record to replace: 29 is the point load and 32 is the third pile
    // point.
    std::size_t line;
    const char* record;
    const char* diag;
  };
  const Case cases[] = {
      {29, "10 0 0 0 -100 0 0 0",
       " *** CONCENTRATED LOAD RECORD    1: NO ELEMENT CONTAINS THE POINT  X =  1.00000E+01  Y =  0.00000E+00"},
      {32, "-0.5 2.25", " *** PILE POINT RECORD    3: NO ELEMENT CONTAINS THE POINT  X = -5.00000E-01  Y =  2.25000E+00"},
  };
  // Each failure is written the same way to both the listing and the log.
  for (const auto& c : cases) {
    SlabRead r(with_line(base, c.line, c.record), 4);
    EXPECT_FALSE(r.ok) << c.record;
    EXPECT_TRUE(r.list_has("\n" + std::string(c.diag) + "\n")) << r.list;
    EXPECT_EQ(r.log, "\n" + std::string(c.diag) + "\n");
    // The mesh checks still ran and found nothing.
    EXPECT_TRUE(r.list_has(" MAXIMUM FRONTWIDTH ENCOUNTERED =   60\n"));
    EXPECT_FALSE(r.list_has("DIAGNOSIS BY CHECK2"));
  }
  // The point keeps element 0 and its x, y.
  SlabRead r(with_line(base, 32, "-0.5 2.25"), 4);
  EXPECT_EQ(r.sol.a.PILEELEM(3), 0);
  EXPECT_EQ(r.sol.a.PILEXY(1, 3), -0.5);
  EXPECT_EQ(r.sol.a.PILEXY(2, 3), 2.25);
  EXPECT_EQ(r.sol.a.PILEELEM(4), 4);
}

TEST(SlabInput, ElementWithANodeOutsideTheMeshIsPassedOverAndDiagnosed) {
  // Element 4 names node 99 in place of its corner 21; pile point 4 lies in element 4 only.
  const std::string text = with_line(fixture("fourpiles_2x2.dat"), 6, "4 4 1 11 13 99 19 12 16 20 15");
  SlabRead r(text, 4);
  EXPECT_FALSE(r.ok);
  // With element 4 passed over, pile 4 finds no element, while pile 3 in element 3 is still found.
  EXPECT_EQ(r.sol.a.PILEELEM(4), 0);
  EXPECT_EQ(r.sol.a.PILEELEM(3), 3);
  EXPECT_TRUE(r.list_has(" *** PILE POINT RECORD    4: NO ELEMENT CONTAINS THE POINT")) << r.list;
  EXPECT_EQ(r.diag(16), 1);
  EXPECT_EQ(r.diag(18), 1);  // node 21
  EXPECT_EQ(r.diag(19), 1);
  EXPECT_TRUE(r.list_has(" *** DIAGNOSIS BY CHECK2, ERROR 16       ASSOCIATED NUMBER    1\n"));
}

TEST(SlabInput, MorePilePointsThanPilesAreRefused) {
  const std::string text = fixture("fourpiles_2x2.dat");
  {
    // Three piles against NCTSTI = 4 refuses the reading before the pile-stiffness section is
    // echoed.
    SlabRead r(text, 3);
    EXPECT_FALSE(r.ok);
    const std::string line = "\n *** SLAB INPUT ERROR: NCTSTI = 4 PILE POINTS, BUT THE MODEL HAS 3 PILES\n";
    EXPECT_TRUE(r.list_has(line)) << r.list;
    EXPECT_EQ(r.log, line);
    EXPECT_FALSE(r.list_has("CONCENTRATED TOTAL STIFFNESSES"));
  }
  SlabRead r(text, 4);
  EXPECT_TRUE(r.ok) << r.list;
}

TEST(SlabInput, NumbersOutsideTheirRangesAreRefusedWhileReading) {
  // The four-pile slab with one section of each kind before its point load.
  const std::string base = with_lines_at(
      with_line(fixture("fourpiles_2x2.dat"), 1, "21 4 1 8 2 0 1 1 1 1 1 1 1 1 4 1"), 29,
      {"5 1 2 3 4 5 6", "6 1 2 3 4 5 6", "2 1 2 3 4 5 6", "3 1 2 3 4 5 6"});
  // Adds, after the point load, a concentrated stiffness at (0.5,-1.5), an edge load on element 1
  // side 1 dof 3, and an edge stiffness on element 4 side 4 dof 6, at indexes 34 to 36.
  const std::string good = with_lines_at(base, 34, {"0.5 -1.5 1 2 3 4 5 6", "1 1 3 10 20 30", "4 4 6 1 2 3"});
  {
    SlabRead r(good, 4);
    ASSERT_TRUE(r.ok) << r.list;
    EXPECT_TRUE(r.list_has("\n NODAL LOADS\n    NODE,           VALUES\n       5    0.10000E+01"));
    EXPECT_TRUE(r.list_has("\n DISTRIBUTED LOADS\n  ELEMENT           VALUES\n       2    0.10000E+01"));
    EXPECT_TRUE(r.list_has("\n EDGE LOADS\n   ELEM    SIDE    DOF             VALUES\n       1       1       3"
                           "    0.10000E+02  0.20000E+02  0.30000E+02\n"));
    EXPECT_TRUE(r.list_has("\n EDGE STIFFNESS\n"));
    EXPECT_EQ(r.sol.a.ESTIROW(2, 1), 4);
    // The point spring lies in element 2 (x from 0 to 2, y from -2 to 0).
    EXPECT_TRUE(r.list_has("\n CONCENTRATED STIFFNESSES\n     X        Y            VALUES\n"
                           "     0.5000   -1.5000    0.10000E+01  0.20000E+01"));
    EXPECT_EQ(r.sol.a.CSTIELEM(1), 2);
    // The point is in element 2 with centre (1,-1): s = 0.5 - 1 = -0.5 and t = -1.5 + 1 = -0.5.
    EXPECT_NEAR(r.sol.a.CSTIXY(1, 1), -0.5, 1e-14);
    EXPECT_NEAR(r.sol.a.CSTIXY(2, 1), -0.5, 1e-14);
    EXPECT_EQ(r.sol.a.CSTIVAL(6, 1), 6.0);
  }
  {
    // x = 9 lies outside the mesh, which spans -2..2.
    SlabRead r(with_line(good, 34, "9 -1.5 1 2 3 4 5 6"), 4);
    EXPECT_FALSE(r.ok);
    const std::string line =
        "\n *** CONCENTRATED STIFFNESS RECORD    1: NO ELEMENT CONTAINS THE POINT  X =  9.00000E+00  Y = -1.50000E+00\n";
    EXPECT_TRUE(r.list_has(line)) << r.list;
    EXPECT_EQ(r.log, line);
  }
  struct Case {
    std::size_t line;
    const char* record;
    const char* diag;
  };
  // The ranges checked during reading: elements 1 to NELEM, nodes 1 to NPOIN, materials 1 to
  // NMATS, sides 1 to 4, and degrees of freedom 1 to 6.
  const Case cases[] = {
      {3, "0 1 1 1 3 11 9 2 7 10 6", "ELEMENT RECORD 1: ELEMENT NUMBER 0 OUTSIDE 1 TO 4"},
      {4, "5 2 1 3 5 13 11 4 8 12 7", "ELEMENT RECORD 2: ELEMENT NUMBER 5 OUTSIDE 1 TO 4"},
      {7, "22 1 -2 -2", "NODE RECORD 1: NODE NUMBER 22 OUTSIDE 1 TO 21"},
      {8, "-2 2 -1 -2", "NODE RECORD 2: NODE NUMBER -2 OUTSIDE 1 TO 21"},
      {28, "2 3.0E+06 0.2 1.5", "MATERIAL RECORD 1: MATERIAL NUMBER 2 OUTSIDE 1 TO 1"},
      {29, "0 1 2 3 4 5 6", "NODAL LOAD RECORD 1: NODE NUMBER 0 OUTSIDE 1 TO 21"},
      {30, "22 1 2 3 4 5 6", "NODAL STIFFNESS RECORD 1: NODE NUMBER 22 OUTSIDE 1 TO 21"},
      {31, "5 1 2 3 4 5 6", "DISTRIBUTED LOAD RECORD 1: ELEMENT NUMBER 5 OUTSIDE 1 TO 4"},
      {32, "-1 1 2 3 4 5 6", "DISTRIBUTED STIFFNESS RECORD 1: ELEMENT NUMBER -1 OUTSIDE 1 TO 4"},
      {35, "9 1 3 10 20 30", "EDGE LOAD RECORD 1: ELEMENT NUMBER 9 OUTSIDE 1 TO 4"},
      {35, "1 5 3 10 20 30", "EDGE LOAD RECORD 1: SIDE 5 OUTSIDE 1 TO 4"},
      {35, "1 0 3 10 20 30", "EDGE LOAD RECORD 1: SIDE 0 OUTSIDE 1 TO 4"},
      {36, "4 4 7 1 2 3", "EDGE STIFFNESS RECORD 1: DEGREE OF FREEDOM 7 OUTSIDE 1 TO 6"},
      {36, "4 4 0 1 2 3", "EDGE STIFFNESS RECORD 1: DEGREE OF FREEDOM 0 OUTSIDE 1 TO 6"},
  };
  for (const auto& c : cases) {
    SlabRead r(with_line(good, c.line, c.record), 4);
    EXPECT_FALSE(r.ok) << c.record;
    const std::string line = "\n *** SLAB INPUT ERROR: " + std::string(c.diag) + "\n";
    EXPECT_TRUE(r.list_has(line)) << c.record << "\n" << r.list;
    EXPECT_EQ(r.log, line) << c.record;
    // These refusals stop the reading before the mesh checks, so no frontwidth line is listed. By
    // contrast, a point that no element holds still lets the mesh checks run.
    EXPECT_FALSE(r.list_has("MAXIMUM FRONTWIDTH")) << c.record;
  }
}

}  // namespace
