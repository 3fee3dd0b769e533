// A host may set a locale whose decimal mark is a comma before it calls the engine. No
// byte of any file may change: every number the engine writes goes through its own
// formatter. The test takes a comma-decimal locale of the machine, or builds de_DE.UTF-8
// into a private folder with localedef (LOCPATH), and skips with a message when neither
// can be had.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "core/context.hpp"
#include "core/status.hpp"
#include "io/units.hpp"
#include "model/channels.hpp"
#include "model/codes.hpp"
#include "run/driver.hpp"
#include "run/input.hpp"
#include "run_fixture.hpp"
#include "run/inputedit.hpp"

using namespace trelk;
using namespace trelk::testing_run;

namespace locale_test {

bool comma_decimal() {
  const std::lconv* lc = std::localeconv();
  return lc != nullptr && lc->decimal_point != nullptr && std::string(lc->decimal_point) == ",";
}

// Switches the whole process to a comma-decimal locale; false when none can be had.
bool use_comma_locale(const fs::path& scratch) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && comma_decimal()) return true;
  }
  const fs::path dir = scratch / "locales";
  fs::create_directories(dir);
  const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 && !fs::exists(dir / "de_DE.UTF-8")) return false;
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && comma_decimal();
}

struct CLocaleAfter {
  ~CLocaleAfter() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
};

std::unique_ptr<RunContext> context_in(const fs::path& dir) {
  auto ctx = std::make_unique<RunContext>();
  ctx->run.workdir = dir.string();
  ctx->seams.clock = [] { return 1000.0; };
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 14;
  ctx->seams.fixed_time = t;
  return ctx;
}

class CommaLocale : public RunFolder {};

TEST_F(CommaLocale, WholeRunWritesTheSameBytes) {
  const std::string example = read_file(fs::path(TRELK_SOURCE_DIR) / "examples" / "group4.inp");
  auto run_in = [&](const std::string& sub) {
    const fs::path d = dir_ / sub;
    fs::create_directories(d);
    write_file(d / "Names.dat", names_dat(default_names()));
    write_file(d / "in.dat", example);
    auto ctx = context_in(d);
    int status = -1;
    run::RUNANALYSIS(*ctx, status);
    EXPECT_EQ(status, 0);
    return without_timing(snapshot(d));
  };
  const auto plain = run_in("c");
  CLocaleAfter restore;
  if (!use_comma_locale(dir_)) GTEST_SKIP() << "SKIPPED: no comma-decimal locale on this machine and localedef failed";
  const auto comma = run_in("comma");
  ASSERT_EQ(plain.size(), comma.size());
  for (const auto& [name, text] : plain) {
    ASSERT_TRUE(comma.count(name)) << name;
    EXPECT_EQ(comma.at(name), text) << name;
  }
}

TEST_F(CommaLocale, SoilCheckMessagesKeepTheDecimalPoint) {
  CLocaleAfter restore;
  if (!use_comma_locale(dir_)) GTEST_SKIP() << "SKIPPED: no comma-decimal locale on this machine and localedef failed";
  namespace sc = model::soilcode;
  const struct {
    int code;
    int col;  // value column of the checked property
    double value;
    const char* want;
  } cases[] = {
      {sc::kSand, 4, -5.0, "(SOIL MODEL 4) HAS K = -5.0000E+00 AT POINT 1"},
      {sc::kWeakRock, 6, -0.25, "HAS KRM = -2.5000E-01 AT POINT 1"},
  };
  for (const auto& c : cases) {
    auto ctx = std::make_unique<RunContext>();
    const std::string log = path("rt.log").string();
    ASSERT_EQ(ctx->run.units.open(model::fch::RUNTIMEFILE, log, io::Access::Write), 0);
    ctx->run.anlctl.ctl(1) = model::unitsys::kConsistent;
    edit_input(*ctx).soilinput.nlayers = 1;
    auto& L = edit_input(*ctx).soilinput.layer(1);
    L.code = c.code;
    L.npts = 1;
    L.nvals = 9;
    for (int v = 1; v <= 9; ++v) L.val(1, v) = 1.0;
    L.val(1, c.col) = c.value;
    int status = 0;
    run::check_soil_models(*ctx, status);
    ctx->run.units.close(model::fch::RUNTIMEFILE);
    EXPECT_EQ(status, kStatusInputError) << c.want;
    const std::string rt = file("rt.log");
    EXPECT_NE(rt.find(c.want), std::string::npos) << rt;
  }
}

}  // namespace locale_test
