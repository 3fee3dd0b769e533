// The slab model pair: a run with the cap-slab option 2 writes the model, a run with 1 solves
// it, and the solving run says every value of the model that is not the one the option 2
// would write from its input now. A model written from the very input that solves it
// differs in nothing, whatever the mesh, in SI and in US customary units; a model for more
// piles than the input has is said with both counts and the rest of what differs; load
// steps below what the model's record holds are said where the model is written; an earlier
// solution's listing, step data and log do not stay beside a model written again.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/status.hpp"
#include "core/fileopen.hpp"
#include "run/driver.hpp"
#include "run/run_fixture.hpp"
#include "slab/modelcheck.hpp"
#include "slab/records.hpp"
#include "slab/slabctl.hpp"
#include "slab/slabinput.hpp"
#include "slab/slabmodel.hpp"
#include "slab/stagefiles.hpp"

namespace modelpair_test {

using namespace trelk;
using namespace trelk::testing_run;

std::string example(const std::string& name) {
  std::ifstream in(std::string(TRELK_SOURCE_DIR) + "/examples/" + name);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

// Replaces the first line that starts with `from` (the whole line) by `to`.
std::string with_line(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find("\n" + from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at + 1);
  text.replace(at + 1, end - at - 1, to);
  return text;
}

// examples/cap_slab.inp (SI: a cap 4 m square, 1.2 m thick, on four piles at +-1.5 m) with
// the cap-slab option and the mesh given, its first and smallest load step 1: a solution
// of one increment.
std::string si_pair(int option, int ny, int nz, const std::string& steps = "1.0 1.0") {
  std::string t = example("cap_slab.inp");
  t = with_line(t, "2 3 0 1 0", "2 3 0 " + std::to_string(option) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  t = with_line(t, "0.0 0.0 4 4 3.0E7 0.2", "0.0 0.0 " + std::to_string(ny) + ' ' + std::to_string(nz) + " 3.0E7 0.2");
  return with_line(t, "0.0001 0.00001 0.25 0.01", "0.0001 0.00001 " + steps);
}

// examples/group4.inp (US customary units: a cap 10 ft square, 3 ft thick, on four piles
// at +-3 ft) made a cap slab of E = 4.35e6 psi with the mesh given.
std::string us_pair(int option, int ny, int nz) {
  std::string t = example("group4.inp");
  t = with_line(t, "1 3 0 0 0", "1 3 0 " + std::to_string(option) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0");
  t = with_line(t, "10.0 10.0 3.0 0.0 0.0 0",
                "10.0 10.0 3.0 0.0 0.0 0\n0.0 0.0 " + std::to_string(ny) + ' ' + std::to_string(nz) + " 4.35E6 0.2");
  return with_line(t, "0.0001 0.00001 0.25 0.01", "0.0001 0.00001 1.0 1.0");
}

class ModelPair : public RunFolder {
 protected:
  int run(const std::string& text, decltype(Seams::slabprobe) probe = nullptr) {
    return run_input(text, nullptr, std::move(probe));
  }

  // The model of `text` written (option 2), then read back in a run of the same input with
  // the option 1 as the solving run reads it, in place of its solution: what the check
  // finds different between the model and the input. The model file itself is read
  // through the solution's own reader.
  std::vector<std::string> differences(const std::string& write, const std::string& solve) {
    std::vector<std::string> out;
    if (run(write) != 0) {
      ADD_FAILURE() << file("out.log");
      return out;
    }
    bool read = false;
    auto probe = [&](RunContext& c, std::span<const double, 6>, int&) {
      const slab::StageNames names = slab::stage_names(c);
      ASSERT_EQ(run::open_path(c, slab::sch::INPUT, slab::stage_path(c.run.workdir, names[slab::kNumModel]),
                               io::Access::ReadMine),
                0);
      ASSERT_EQ(run::open_path(c, slab::sch::SLABLIST, (dir_ / "probe.slt").string(), io::Access::Write), 0);
      slab::Slabsolution s;
      const bool ok = slab::read_slab_head(c, s) && slab::allocate_slab_arrays(c, s) && slab::SLABINPUT(c, s);
      c.run.units.close(slab::sch::INPUT);
      c.run.units.close(slab::sch::SLABLIST);
      ASSERT_TRUE(ok) << file("probe.slt");
      out = slab::model_differences(s, slab::slab_model_values(c), true);
      read = true;
    };
    EXPECT_EQ(run(solve, probe), 0) << file("out.log");
    EXPECT_TRUE(read);
    return out;
  }
};

struct Mesh {
  int ny, nz;
};

// Meshes of the 4 m and 10 ft caps whose spacing is no binary fraction (their nodes summed
// along a row put a node of the centre line a hair below 0, written "-0.0000"), and some
// whose spacing is, from 1 x 1 to 30 x 30 and one of other counts along Y and Z.
const Mesh kMeshes[] = {{1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},   {9, 9},
                        {10, 10}, {12, 12}, {13, 13}, {15, 15}, {20, 20}, {24, 24}, {25, 25}, {30, 30},
                        {3, 5},   {5, 3},   {7, 13}};

TEST_F(ModelPair, UneditedPairDiffersInNothingOverMeshesInSI) {
  for (const Mesh& m : kMeshes) {
    const std::vector<std::string> d = differences(si_pair(2, m.ny, m.nz), si_pair(1, m.ny, m.nz));
    EXPECT_TRUE(d.empty()) << m.ny << " x " << m.nz << ": " << (d.empty() ? "" : d.front());
  }
}

TEST_F(ModelPair, UneditedPairDiffersInNothingOverMeshesInUSUnits) {
  for (const Mesh& m : kMeshes) {
    const std::vector<std::string> d = differences(us_pair(2, m.ny, m.nz), us_pair(1, m.ny, m.nz));
    EXPECT_TRUE(d.empty()) << m.ny << " x " << m.nz << ": " << (d.empty() ? "" : d.front());
  }
}

// The whole pair through the engine, on a mesh whose centre line was written "-0.0000"
// (5 x 5 on the 4 m cap, 7 x 7 on the 10 ft one): the solving run completes and says
// nothing of its model.
TEST_F(ModelPair, UneditedPairSolvesWithoutAWordOfItsModel) {
  for (const bool us : {false, true}) {
    ASSERT_EQ(run(us ? us_pair(2, 7, 7) : si_pair(2, 5, 5)), 0) << file("out.log");
    EXPECT_NE(file("in.sfe").find("-0.0000"), std::string::npos) << "the mesh no longer stresses the check";
    ASSERT_EQ(run(us ? us_pair(1, 7, 7) : si_pair(1, 5, 5)), 0) << file("out.log");
    EXPECT_EQ(file("out.log").find("OTHER VALUES THAN THE INPUT'S"), std::string::npos) << file("out.log");
    EXPECT_EQ(file("in.slt").find("OTHER VALUES THAN THE INPUT'S"), std::string::npos);
  }
}

// A value edited after the model was written is still said, and in the input's units:
// the 10 ft cap made 11 ft long and 2.5 ft thick is said in feet, a pile moved in feet; an
// offset (read in internal units, inches) in inches, and a zero never with a sign.
TEST_F(ModelPair, EditedValuesAreSaidInTheInputsUnits) {
  std::string edited = us_pair(1, 5, 5);
  edited = with_line(edited, "10.0 10.0 3.0 0.0 0.0 0", "11.0 10.0 2.5 0.0 0.0 0");
  edited = with_line(edited, "0.0 -3.0 -3.0 0.0 90.0 0.0 0.0", "0.0 -3.5 -3.0 0.0 90.0 0.0 0.0");
  const std::vector<std::string> d = differences(us_pair(2, 5, 5), edited);
  std::string all;
  for (const std::string& l : d) all += l + "\n";
  EXPECT_NE(all.find("THE CAP'S LENGTH (ALONG Y) 10 IN THE MODEL, 11 IN THE INPUT"), std::string::npos) << all;
  EXPECT_NE(all.find("THE CAP'S THICKNESS (THE SLAB'S) 3 IN THE MODEL, 2.5 IN THE INPUT"), std::string::npos) << all;
  EXPECT_NE(all.find("PILE 1 AT Y -3, Z -3 IN THE MODEL, Y -3.5, Z -3 IN THE INPUT"), std::string::npos) << all;
  // The offset: the model's mesh centred at Y 0, the input's at 6 in.
  std::string offset = us_pair(1, 5, 5);
  offset = with_line(offset, "0.0 0.0 5 5 4.35E6 0.2", "6.0 0.0 5 5 4.35E6 0.2");
  const std::vector<std::string> o = differences(us_pair(2, 5, 5), offset);
  ASSERT_FALSE(o.empty());
  EXPECT_EQ(o.front(), "SLABYOFF 0 IN THE MODEL, 6 IN THE INPUT");
  EXPECT_EQ(std::regex_search(o.front(), std::regex("-0\\b")), false);
}

// A model written for four piles, solved by an input of three: refused (status 106, the
// listing's diagnosis stays), and said as the model's other differences are, with both
// counts and what else differs, in the listing, the runtime log and the results, with
// what writes the model again.
TEST_F(ModelPair, ModelForMorePilesIsSaidWithBothCountsAndTheRest) {
  ASSERT_EQ(run(si_pair(2, 4, 4, "0.25 0.01")), 0) << file("out.log");
  std::string three = si_pair(1, 4, 4, "0.25 0.01");
  const std::string fourth = "2 2 1 0 0 0 0 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 1.5 1.5 0.0 90.0 0.0 0.0\n";
  ASSERT_NE(three.find(fourth), std::string::npos);
  three.erase(three.find(fourth), fourth.size());
  const std::string rows = "SECTION 7: PILE ROWS (SPATIAL)\n4\n";
  ASSERT_NE(three.find(rows), std::string::npos);
  three.replace(three.find(rows), rows.size(), "SECTION 7: PILE ROWS (SPATIAL)\n3\n");
  three = with_line(three, "4.0 4.0 1.2 0.0 0.0 0", "4.0 4.0 1.0 0.0 0.0 0");
  ASSERT_EQ(run(three), kStatusSlabFailed) << file("out.log");
  const std::string said =
      "** WARNING **  CAP SLAB: THE SLAB MODEL in.sfe WAS WRITTEN FROM OTHER VALUES THAN THE INPUT'S: THE CAP'S "
      "THICKNESS (THE SLAB'S) 1.2 IN THE MODEL, 1 IN THE INPUT; THE PILE POINTS 4 IN THE MODEL, 3 PILES IN THE INPUT";
  const std::string again =
      "THE MODEL HOLDS MORE PILE POINTS THAN THE INPUT HAS PILES AND IS NOT SOLVED: IT WAS WRITTEN FROM ANOTHER INPUT "
      "OR BEFORE THIS ONE CHANGED; RUN THIS INPUT WITH THE CAP-SLAB OPTION 2 (CONTROL VALUE 4) AGAIN TO WRITE THE "
      "MODEL FROM IT, THEN SOLVE IT";
  for (const char* f : {"out.log", "in.slt", "out.res"}) {
    EXPECT_NE(file(f).find(said + "\n"), std::string::npos) << f << "\n" << file(f);
    EXPECT_NE(file(f).find(again + "\n"), std::string::npos) << f;
  }
  EXPECT_NE(file("in.slt").find("NCTSTI = 4 PILE POINTS, BUT THE MODEL HAS 3 PILES"), std::string::npos);
}

// Load steps below 0.0001: the model's record (F10.4) holds 4e-5 as 0.0000, which no
// solving run accepts; the run that writes it says so with the model written, and the
// solving run ends as before. A step of 6e-5 is held as 0.0001 and said as such; 0.0001
// itself is held and nothing is said.
TEST_F(ModelPair, StepBelowTheModelsFieldIsSaidWhereTheModelIsWritten) {
  const std::string head = "** WARNING **  CAP SLAB: A LOAD STEP BELOW 0.0001, THE SMALLEST STEP THE SLAB MODEL'S "
                           "RECORD HOLDS (F10.4): ";
  ASSERT_EQ(run(si_pair(2, 4, 4, "0.00004 0.00004")), 0) << file("out.log");
  for (const char* f : {"out.log", "out.res", "out.sum"})
    EXPECT_NE(file(f).find(head + "THE FIRST LOAD STEP (SETTINGS B OF THE CASE, VALUE 3) 4E-05, HELD AS 0.0000; THE "
                                  "SMALLEST LOAD STEP (SETTINGS B OF THE CASE, VALUE 4) 4E-05, HELD AS 0.0000; A STEP "
                                  "HELD AS 0 NO SOLVING RUN ACCEPTS (ITS STEPS MUST BE ABOVE 0)\n"),
              std::string::npos)
        << f << "\n" << file(f);
  EXPECT_NE(file("in.sfe").find("    0.0000    0.0000    1.0000    0.0000"), std::string::npos) << file("in.sfe");
  EXPECT_EQ(run(si_pair(1, 4, 4, "0.00004 0.00004")), kStatusSlabFailed);
  EXPECT_NE(file("in.slt").find("DTMIN MUST BE ABOVE ZERO"), std::string::npos);

  ASSERT_EQ(run(si_pair(2, 4, 4, "0.25 0.00006")), 0) << file("out.log");
  EXPECT_NE(file("out.log").find(head + "THE SMALLEST LOAD STEP (SETTINGS B OF THE CASE, VALUE 4) 6E-05, HELD AS "
                                        "0.0001\n"),
            std::string::npos)
      << file("out.log");
  ASSERT_EQ(run(si_pair(2, 4, 4, "0.25 0.0001")), 0) << file("out.log");
  EXPECT_EQ(file("out.log").find("A LOAD STEP BELOW"), std::string::npos);
}

// A model written again does not leave the listing, step data and log of the solution of
// the model it replaces: each is replaced by one line that says the model has no solution
// yet; a file that did not stand there is not made.
TEST_F(ModelPair, ModelWrittenAgainReplacesTheEarlierSolutionsFiles) {
  ASSERT_EQ(run(si_pair(2, 4, 4, "0.25 0.01")), 0);
  EXPECT_FALSE(fs::exists(path("in.slt")));
  ASSERT_EQ(run(si_pair(1, 4, 4, "0.25 0.01")), 0) << file("out.log");
  ASSERT_NE(file("in.slt").find("YOUNG MODULUS"), std::string::npos);
  ASSERT_EQ(run(si_pair(2, 4, 4, "0.25 0.01")), 0);
  const std::string line = "CAP SLAB: NO SOLUTION OF THE SLAB MODEL in.sfe, WRITTEN AGAIN BY A RUN WITH THE CAP-SLAB "
                           "OPTION 2 (CONTROL VALUE 4); A RUN OF THE INPUT WITH THE OPTION 1 SOLVES IT\n";
  for (const char* f : {"in.slt", "in.sst", "in.slg"}) EXPECT_EQ(file(f), line) << f;
}

}  // namespace modelpair_test
