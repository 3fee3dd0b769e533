// TABLE G, H and I: the echo of the p-y print requests and of the user curves (golden
// blocks built by hand from the templates), the generated load-settlement and
// torque-rotation curves (stored as 2n + 1 points with the origin in the middle, checked
// against the generator's own branches), the generated-curve table file and the curve
// numbers of the piles after the echo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "echo/steps.hpp"
#include "echo_fixture.hpp"
#include "loadtransfer/axialls.hpp"
#include "loadtransfer/lt_fixture.hpp"
#include "loadtransfer/torsiontr.hpp"
#include "model/channels.hpp"
#include "report/common/print.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using echotest::EchoFixture;
using echotest::golden_block;
using echotest::kEcho;
using echotest::kPlot;

namespace {

constexpr int kRuntime = model::fch::RUNTIMEFILE;

class Curves : public EchoFixture {
 protected:
  void SetUp() override {
    EchoFixture::SetUp();
    ASSERT_TRUE(testutil::open_channels(ctx, dir_, {kRuntime}, ".txt"));
    ctx.run.numconst.pi = 3.141592653589793;
    tzpath_ = dir_ + "/list.tzl";
    ctx.run.filenames.records(model::frec::TZLISTFILE) = tzpath_;
  }

  // n piles at the origin, each of type `type`, with the given user and generated curve
  // numbers (axial, torque).
  void piles(const std::vector<std::array<int, 4>>& rows, int type = 1) {
    auto& A = ctx.run.arrays;
    ctx.run.numconst.npiles = static_cast<int>(rows.size());
    for (int i = 1; i <= ctx.run.numconst.npiles; ++i) {
      const auto& r = rows[static_cast<std::size_t>(i - 1)];
      A.PILELSUSER(i) = r[0];
      A.PILELSGEN(i) = r[1];
      A.PILETRUSER(i) = r[2];
      A.PILETRGEN(i) = r[3];
      A.PILEPROP(i) = type;
      A.PILEHEADX(i) = A.PILEGROUND(i) = A.PILEANGLE(i) = 0.0;
    }
  }
  void lslist(const std::vector<int>& l) {
    ctx.run.numconst.nlsgen = static_cast<int>(l.size());
    for (int f = 1; f <= ctx.run.numconst.nlsgen; ++f) ctx.run.arrays.LSGENLIST(f) = l[static_cast<std::size_t>(f - 1)];
  }
  void trlist(const std::vector<int>& l) {
    ctx.run.numconst.ntrgen = static_cast<int>(l.size());
    for (int f = 1; f <= ctx.run.numconst.ntrgen; ++f) ctx.run.arrays.TRGENLIST(f) = l[static_cast<std::size_t>(f - 1)];
  }
  // Sand-like soil with side friction and tip resistance, and pile type 1: a driven pipe
  // 600 in long, 24 in wide.
  void soil_and_type() {
    lttest::Layer l{0.0, 2000.0, 5};
    l.gamma = 0.03;
    l.fmax = 2.0;
    l.qmax = 500.0;
    lttest::set_soil(ctx, {l});
    lttest::set_piletype(ctx, 1, 1, 600.0, 20, {{600.0, 24.0, 75.4, 100.0, 3e6}});
    ctx.tables.psecttables->SECGJ.top(1, 1) = ctx.tables.psecttables->SECGJ.bot(1, 1) = 1e12;
  }
  int run() {
    int status = 0;
    echo::ECHOCURVES(ctx, status);
    return status;
  }
  std::string runtime() { return contents(kRuntime); }
  std::string tzlist() { return testutil::read_file(tzpath_); }

  std::string tzpath_;
};

// The print requests and the user curves of TABLE G, H and I in US customary units with
// forces in kips.
TEST_F(Curves, UserCurvesByteForByte) {
  units(1, 3, 1);
  ctx.run.anlctl.ctl(12) = 1;
  edit_input(ctx).pyrequests.nreq = 1;
  edit_input(ctx).pyrequests.req(1).pile = 2;
  edit_input(ctx).pyrequests.req(1).depth = 120.0;
  ctx.run.anlctl.ctl(5) = 1;
  auto& uc = edit_input(ctx).usercurves;
  uc.nsets = 1;
  uc.set.resize(1);
  uc.set(1).ncurves = 1;
  uc.set(1).curve.resize(1);
  auto& pc = uc.set(1).curve(1);
  pc.x = 60.0;
  pc.npts = 2;
  pc.p.resize(2);
  pc.y.resize(2);
  pc.p(1) = 50.0;
  pc.p(2) = 100.0;
  pc.y(1) = 0.25;
  pc.y(2) = 0.5;
  ctx.run.anlctl.ctl(6) = 1;
  ctx.run.anlctl.ctl(7) = 1;
  auto& ax = edit_input(ctx).axtqcurves;
  ax.nls = ax.ntr = 1;
  ax.ls.resize(1);
  ax.tr.resize(1);
  auto& ls = ax.ls(1);
  ls.npts = 2;
  ls.disp.resize(2);
  ls.load.resize(2);
  ls.disp(1) = 0.1;
  ls.disp(2) = 0.2;
  ls.load(1) = 20000.0;
  ls.load(2) = 40000.0;
  auto& tr = ax.tr(1);
  tr.npts = 2;
  tr.rot.resize(2);
  tr.torque.resize(2);
  tr.rot(1) = 0.01;
  tr.rot(2) = 0.02;
  tr.torque(1) = 5000.0;
  tr.torque(2) = 8000.0;
  piles({{1, 0, 1, 0}, {1, 0, 1, 0}});
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(contents(kEcho), golden_block("curves.txt", "user_curves"));
  EXPECT_FALSE(std::filesystem::exists(tzpath_));
}

// Control value 5 = 1 without p-y sets, control value 12 = 0: no TABLE G heading and no
// print-request lines; the planar model writes no TABLE I.
TEST_F(Curves, NoSetsNoTableGAndPlanarNoTableI) {
  units(1, 2);
  ctx.run.anlctl.ctl(5) = 1;
  piles({{1, 0, 0, 0}});
  ASSERT_EQ(run(), 0);
  const std::string e = contents(kEcho);
  EXPECT_EQ(e, "\n\n\n     * TABLE H *   AXIAL LOAD VS DISPLACEMENT \n");
}

// Two piles asking for a generated and a user curve: -2 and 3 after TABLE H; every curve
// has 19 points, (0, 0) in the middle, the pull-out branch negated and reversed before
// it, the compression branch after it, as the generator returns them.
TEST_F(Curves, GeneratedAxialCurvesAndPileNumbers) {
  units(1, 3, 1);
  soil_and_type();
  piles({{0, 2, 1, 0}, {3, 0, 1, 0}});
  lslist({1, 1});
  ASSERT_EQ(run(), 0) << runtime();
  const auto& A = ctx.run.arrays;
  EXPECT_EQ(A.PILELSUSER(1), -2);
  EXPECT_EQ(A.PILELSUSER(2), 3);
  EXPECT_EQ(A.LSGENSET(1), 1);
  EXPECT_EQ(A.LSGENSET(2), 1);

  // The branches as the generator gives them, run again on their own.
  model::FixedArray<double, 1, loadtransfer::kBranchPoints> l1, m1, l2, m2;
  int st = 0, n1 = 0, n2 = 0;
  loadtransfer::AXIALLS(ctx, 1, 1, 1, 1, st, n1, l1, m1);
  loadtransfer::AXIALLS(ctx, 1, 2, 1, 1, st, n2, l2, m2);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(n1, 9);
  for (int f = 1; f <= 2; ++f) {
    ASSERT_EQ(A.LSCURVEN(f), 19);
    EXPECT_EQ(A.LSCURVEX(f, 10), 0.0);
    EXPECT_EQ(A.LSCURVEY(f, 10), 0.0);
    for (int i = 1; i <= 9; ++i) {
      EXPECT_EQ(A.LSCURVEX(f, i), -l1(10 - i)) << i;
      EXPECT_EQ(A.LSCURVEY(f, i), -m1(10 - i)) << i;
      EXPECT_EQ(A.LSCURVEX(f, 10 + i), l2(i)) << i;
      EXPECT_EQ(A.LSCURVEY(f, 10 + i), m2(i)) << i;
    }
    for (int i = 2; i <= 19; ++i) EXPECT_LT(A.LSCURVEY(f, i - 1), A.LSCURVEY(f, i)) << i;
    EXPECT_EQ(A.AXTRCURV1(f, 10), 0.0);
    EXPECT_EQ(A.AXTRCURV2(f, 10), 0.0);
  }

  // The echo: heading lines, then per curve the rows with the loads in kips; PLOTFILE
  // the block as stored.
  const auto e = lines(kEcho);
  const auto at = std::find(e.begin(), e.end(), "     AXIAL LOAD-DISPLACEMENT CURVES GENERATED INTERNALLY ");
  ASSERT_NE(at, e.end());
  ASSERT_GE(e.end() - at, 2 + 4 + 19);
  EXPECT_EQ(at[2], "       NUM OF CURVES  2");
  EXPECT_EQ(at[4], "        CURVE  1          NUM OF POINTS 19");
  EXPECT_EQ(at[6], "       DISPLACEMENT, IN       AXIAL LOAD,KIP");
  EXPECT_EQ(at[7], std::string(10, ' ') + report::real_field(12, 5, A.LSCURVEY(1, 1), -4) + std::string(9, ' ') +
                       report::real_field(12, 5, A.LSCURVEX(1, 1) / 1000.0, -4) + " ");
  EXPECT_EQ(at[16], std::string(10, ' ') + "     0.00000" + std::string(9, ' ') + "     0.00000 ");
  const auto p = lines(kPlot);
  ASSERT_EQ(p.size(), 2u + 2u * 20u);
  EXPECT_EQ(p[0], "     * AXIAL LOAD-DISPLACEMENT CURVES *");
  EXPECT_EQ(p[1], "         2");
  EXPECT_EQ(p[2], "         1    1   19");
  EXPECT_EQ(p[22], "         2    2   19");
  EXPECT_EQ(p[3], std::string(10, ' ') + "    1" + std::string(11, ' ') + report::real_field(15, 8, A.LSCURVEX(1, 1), -7) +
                      std::string(9, ' ') + report::real_field(15, 8, A.LSCURVEY(1, 1), -7) + " ");

  // The table file: per curve an empty record and the record of f, pile and type, then
  // the tables of the generator.
  const auto t = testutil::lines_of(tzlist());
  int heads = 0;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i].empty() && (t[i + 1] == " 1 1 1" || t[i + 1] == " 2 1 1")) ++heads;
  EXPECT_EQ(heads, 2);
}

// A pile asking for a generated curve with an empty list: the table file is opened and
// closed empty, "NUM OF CURVES" 0, PLOTFILE the heading and the count 0.
TEST_F(Curves, EmptyListGivesEmptyBlock) {
  units(1, 2);
  soil_and_type();
  piles({{0, 0, 0, 0}});
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(std::filesystem::exists(tzpath_));
  EXPECT_EQ(tzlist(), "");
  const std::string e = contents(kEcho);
  EXPECT_NE(e.find("\n     AXIAL LOAD-DISPLACEMENT CURVES GENERATED INTERNALLY \n\n       NUM OF CURVES  0\n"),
            std::string::npos);
  EXPECT_EQ(contents(kPlot), "     * AXIAL LOAD-DISPLACEMENT CURVES *\n         0\n");
}

// A failing third curve (its pile's type has no sections): the status is passed on, the
// table file holds the records of curves 1 to 3 and is closed, TABLE H has no echo of the
// generated curves.
TEST_F(Curves, FailingThirdCurveEndsTheStep) {
  units(1, 3);
  soil_and_type();
  piles({{0, 1, 1, 0}, {0, 3, 1, 0}});
  ctx.run.arrays.PILEPROP(2) = 2;
  lslist({1, 1, 2});
  EXPECT_EQ(run(), kStatusInputError);
  EXPECT_FALSE(ctx.run.units.is_open(model::fch::TZLISTFILE));
  const std::string t = tzlist();
  EXPECT_NE(t.find("\n 1 1 1\n"), std::string::npos);
  EXPECT_NE(t.find("\n 2 1 1\n"), std::string::npos);
  EXPECT_NE(t.find("\n 3 2 2\n"), std::string::npos);
  EXPECT_EQ(contents(kEcho).find("GENERATED INTERNALLY"), std::string::npos);
  EXPECT_EQ(ctx.run.arrays.LSCURVEN(2), 19);
}

// Generated torque curves in the spatial model: 19 points from the two calls, the first
// negated and reversed; PILETRUSER negated.
TEST_F(Curves, GeneratedTorqueCurve) {
  units(1, 3);
  soil_and_type();
  piles({{1, 0, 0, 1}});
  trlist({1});
  ASSERT_EQ(run(), 0) << runtime();
  const auto& A = ctx.run.arrays;
  EXPECT_EQ(A.PILETRUSER(1), -1);
  loadtransfer::TorqueBranch t1, r1, t2, r2;
  int st = 0, n1 = 0, n2 = 0;
  loadtransfer::TORSIONTR(ctx, 1, 1, 1, 1, st, n1, t1, r1);
  loadtransfer::TORSIONTR(ctx, 1, 2, 1, 1, st, n2, t2, r2);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(A.TRCURVEN(1), 2 * n1 + 1);
  for (int i = 1; i <= n1; ++i) {
    EXPECT_EQ(A.TRCURVEX(1, i), -t1(n1 + 1 - i));
    EXPECT_EQ(A.TRCURVEY(1, i), -r1(n1 + 1 - i));
    EXPECT_EQ(A.TRCURVEX(1, n1 + 1 + i), t2(i));
    EXPECT_EQ(A.TRCURVEY(1, n1 + 1 + i), r2(i));
  }
  EXPECT_EQ(A.TRCURVEX(1, n1 + 1), 0.0);
  const auto p = lines(kPlot);
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[0], "     * TORQUE-ROTATION CURVES *");
  EXPECT_EQ(p[2], "         1    1   19");
  EXPECT_FALSE(std::filesystem::exists(tzpath_));
}

// A torque curve whose section has no torsional rigidity: the generator's status ends
// the step, and TABLE I has no echo of the generated curves.
TEST_F(Curves, FailingTorqueCurveEndsTheStep) {
  units(1, 3);
  soil_and_type();
  ctx.tables.psecttables->SECGJ.top(1, 1) = ctx.tables.psecttables->SECGJ.bot(1, 1) = 0.0;
  piles({{1, 0, 0, 1}});
  trlist({1});
  EXPECT_EQ(run(), kStatusInputError);
  const std::string e = contents(kEcho);
  EXPECT_NE(e.find("* TABLE I *"), std::string::npos);
  EXPECT_EQ(e.find("GENERATED INTERNALLY"), std::string::npos);
  EXPECT_EQ(contents(kPlot), "");
}

// A model without soil layers: a pile without a user curve of a kind is refused, naming
// the pile and the kind; with user curves the step passes.
struct NoSoilCase {
  int model, lsuser, truser, status;
  const char* text;
};

void PrintTo(const NoSoilCase& c, std::ostream* os) {
  *os << "{model " << c.model << ", user load-settlement curve " << c.lsuser << ", user torque curve " << c.truser
      << ", status " << c.status << "}";
}

class NoSoil : public Curves, public ::testing::WithParamInterface<NoSoilCase> {};

TEST_P(NoSoil, PileWithoutCurve) {
  const auto& c = GetParam();
  units(1, c.model);
  piles({{1, 0, 1, 0}, {c.lsuser, 0, c.truser, 0}});
  EXPECT_EQ(run(), c.status);
  const std::string r = runtime();
  if (c.text[0] != '\0') {
    EXPECT_NE(r.find(c.text), std::string::npos) << r;
  } else {
    EXPECT_EQ(r, "");
  }
  EXPECT_FALSE(std::filesystem::exists(tzpath_));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoSoil,
                         ::testing::Values(NoSoilCase{3, 0, 1, kStatusInputError, "PILE 2 HAS NO LOAD-SETTLEMENT CURVE"},
                                           NoSoilCase{3, 2, 0, kStatusInputError, "PILE 2 HAS NO TORQUE-ROTATION CURVE"},
                                           NoSoilCase{2, 2, 0, kStatusOk, ""},
                                           NoSoilCase{3, 2, 2, kStatusOk, ""}),
                         [](const auto& info) {
                           const NoSoilCase& c = info.param;
                           return std::string(c.model == 2 ? "Planar" : "Spatial") +
                                  (c.lsuser != 0 ? "UserLoadSettlement" : "NoLoadSettlement") +
                                  (c.truser != 0 ? "UserTorque" : "NoTorque");
                         });

}  // namespace
