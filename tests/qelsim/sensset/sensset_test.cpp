// Sensitivity parameter list, net stoichiometric matrix, the capacity of the
// parameter list, and sensitivities of the hydrogen-air ignition: DASSL
// against LIMEX against finite differences of whole runs with a perturbed
// pre-exponential factor; the sensitivity bar listing of a full run.

#include "qelsim/sensset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/output/sensfloor.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/stats.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim_support.h"
#include "sensset/sensitivity_runs.h"
#include "support/capture.h"
#include "support/folders.h"
#include "support/names.h"
#include "support/programs.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// ---- Parameter list -----------------------------------------------------------

struct ListCase {
  const char* what;
  int neq, konise, konrse;
  std::vector<int> flags, ispe;
  std::vector<int> ipsen, decoded;
  int nisen, nrsen, iprsen, iposen;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class ParameterList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ParameterList, CountsPositionsAndDecodedFlags) {
  const auto& c = GetParam();
  std::vector<int> flags = c.flags;
  qelsim::Bsens sens;
  sens.words.fill(-7);
  sens.iposen = -1;
  qelsim::inisen(c.neq, sens, 99, c.konise, static_cast<int>(flags.size()), c.konrse, flags.data(), 5,
                 static_cast<int>(c.ispe.size()), c.ispe.data());
  const int npar = sens.npar();
  EXPECT_EQ(sens.nisen(), c.nisen);
  EXPECT_EQ(sens.nrsen(), c.nrsen);
  EXPECT_EQ(npar, c.nisen + c.nrsen);
  EXPECT_EQ(sens.word(5), 0) << "nosen";
  EXPECT_EQ(sens.ipisen(), 1);
  EXPECT_EQ(sens.iprsen(), c.iprsen);
  EXPECT_EQ(sens.iposen, c.iposen);
  EXPECT_EQ(std::vector<int>(sens.ipsen_list(), sens.ipsen_list(npar + 1)), c.ipsen);
  EXPECT_EQ(*sens.ipsen_list(npar + 1), -7) << "nothing written past the list";
  EXPECT_EQ(flags, c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ParameterList,
    ::testing::Values(
        // Code 4 opens a pair of one-way reactions written in the mechanism:
        // decoded as the forward reaction of a pair (1), as 5 is its reverse (2).
        ListCase{"all states, marked reactions", 5, 2, 1, {3, -1, 2, -4}, {}, {1, 2, 3, 4, 5, 2, 4}, {2, 0, 1, 1},
                 5, 2, 6, 8},
        ListCase{"nothing, flags still decoded", 5, 0, 0, {3, -1, 2, -4, 5}, {1}, {}, {2, 0, 1, 1, 2}, 0, 0, 1, 1},
        ListCase{"flagged states, every reaction", 4, 1, 2, {-2, 1, 3}, {3, 1, 5}, {3, 1, 5, 1, 2, 3}, {1, 0, 2}, 3,
                 3, 4, 7},
        ListCase{"unknown kinds select nothing", 4, 3, 7, {-2, -3}, {2}, {}, {1, 2}, 0, 0, 1, 1},
        ListCase{"no reactions", 3, 2, 2, {}, {}, {1, 2, 3}, {}, 3, 0, 4, 4}),
    qelkin::testing::CaseName());

class ParameterCapacity : public qt::EngineTest {};

TEST_F(ParameterCapacity, ListBeyond8500EndsTheRunWithTheRparMessage) {
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "cap.txt",
                  [&] {
                    qt::with_listing("cap.txt", [] {
                      std::vector<int> flags(8501, 1);
                      qelsim::Bsens sens;
                      qelsim::inisen(3, sens, 2, 0, 8501, 2, flags.data(), 0, 0, nullptr);
                    });
                    std::exit(0);
                  }),
              ::testing::ExitedWithCode(1), "ERROR - NEEDED ARRAY FOR RPAR \\( 8501\\) > SUPPLIED ARRAY\\( 8500\\)");
  const std::string out = read_file("cap.txt");
  EXPECT_NE(out.find("1 ERROR - NEEDED ARRAY FOR RPAR ( 8501) > SUPPLIED ARRAY( 8500)"), std::string::npos) << out;
  EXPECT_NE(out.find(" ABNORMAL END "), std::string::npos) << out;

  // Exactly 8500 parameters fit.
  std::vector<int> flags(8497, -1);
  qelsim::Bsens sens;
  qelsim::inisen(3, sens, 2, 2, 8497, 1, flags.data(), 0, 0, nullptr);
  EXPECT_EQ(sens.npar(), 8500);
  EXPECT_EQ(sens.ipsen(8500), 8497);
}

// A data set's list replaces the whole list of the one before: a shorter
// list leaves no entry of the longer one behind it.
TEST_F(ParameterCapacity, ShorterListOfTheNextDataSetLeavesNothingOfTheLongerOne) {
  auto& bi = diviva::bireac;
  auto& bn = diviva::bnreac;
  const int saved_nr = bn.nr, saved_prev = bi.iprev, saved_nspe = qelsim::bout.nspe;
  bn.nr = 40;
  bi.iprev = 1;
  qelsim::bout.nspe = 0;
  auto set_flags = [&] {
    for (int r = 0; r < bn.nr; ++r) bi.ireac[r] = r % 7 == 3 ? -1 : 1;  // reactions 4, 11, ... marked
  };
  set_flags();
  qelsim::build_sensitivity_list(12, 11, 2, 2);  // 12 initial values and all 40 reactions
  EXPECT_EQ(qelsim::bsens.npar(), 52);
  EXPECT_EQ(qelsim::bsens.ipsen(52), 40);
  set_flags();
  qelsim::build_sensitivity_list(12, 11, 0, 1);  // the 6 marked reactions only
  EXPECT_EQ(qelsim::bsens.npar(), 6);
  EXPECT_EQ(qelsim::bsens.nisen(), 0);
  EXPECT_EQ(qelsim::bsens.ipsen(1), 4);
  EXPECT_EQ(qelsim::bsens.ipsen(6), 39);
  for (int p = 7; p <= 60; ++p) EXPECT_EQ(qelsim::bsens.ipsen(p), 0) << "entry " << p << " of the longer list";
  bn.nr = saved_nr;
  bi.iprev = saved_prev;
  qelsim::bout.nspe = saved_nspe;
}

// ---- Stoichiometric matrix -------------------------------------------------------

TEST(StoichiometricMatrix, ProductsMinusReactantsIgnoringOtherSlots) {
  // Species A=1, B=2, C=3; slot 4 is a third body, 5 the empty slot.
  const int ireac[] = {1, 1, 5,  /* A + A -> B */
                       1, 3, 5,  /* A + C -> B + C (catalyst) */
                       2, 4, 0}; /* B + M -> A + A + M */
  const int iprod[] = {2, 5, 5, 2, 3, 5, 1, 1, 4};
  std::vector<int> koef(9, 77);
  qelsim::spakoe(3, 3, ireac, iprod, koef.data());
  EXPECT_EQ(koef, (std::vector<int>{-2, 1, 0, -1, 1, 0, 2, -1, 0}));
  std::vector<int> untouched(3, 77);
  qelsim::spakoe(3, 0, ireac, iprod, untouched.data());
  EXPECT_EQ(untouched, std::vector<int>(3, 77));
}

// ---- Whole runs of the hydrogen-air example -----------------------------------------

using namespace qelsim::testing::sens;
using qelsim::SensitivityFloor;

class SensitivityRun : public qt::EngineTest {};

TEST_F(SensitivityRun, DasslLimexAndFiniteDifferencesAgree) {
  // O + H2 = H + OH (text line 8) and H + O2 = O + OH (line 16): the
  // preprocessor marks each forward reaction and its generated reverse.
  const double tend = 2.0e-4;
  write_case("TIGN   99/LSEN    1/EXTR    2/", {8, 16}, tend, 4);
  const Final d = integrate();
  ASSERT_EQ(d.npar, 4);
  EXPECT_EQ(qelsim::bsens.ipsen(1), 5);
  EXPECT_EQ(qelsim::bsens.ipsen(3), 21);
  ASSERT_NEAR(d.time, tend, 1e-12);
  const std::string base = read_file("fort.3");

  write_case("TIGN   99/LSEN    1/EXTR    1/", {8, 16}, tend, 4);
  const Final l = integrate();
  ASSERT_EQ(l.npar, 4);
  ASSERT_NEAR(l.time, tend, 1e-12);

  // Relative sensitivities d ln y / d ln A of the components that matter,
  // against central differences of two runs with A scaled by 1.01 and 1/1.01.
  for (int p = 1; p <= 4; ++p) {
    const int r = qelsim::bsens.ipsen(p);
    double big = 0;
    for (int i = 1; i <= d.neq; ++i) big = std::max(big, std::abs(d.sens(p, i)) / std::max(std::abs(d.y(i)), 1e-30));
    write_file("fort.3", base);
    const double up = scale_rate(r, 1.01);
    const Final fu = integrate();
    write_file("fort.3", base);
    const double dn = scale_rate(r, 1.0 / 1.01);
    const Final fd = integrate();
    const double dlna = std::log(up) - std::log(dn);
    int checked = 0, compared_fd = 0;
    for (int i = 1; i <= d.neq; ++i) {
      const double y = d.y(i);
      if (std::abs(y) < 1e-6) continue;
      const double sd = d.sens(p, i) / y, sl = l.sens(p, i) / y;
      const double fdq = (fu.y(i) - fd.y(i)) / dlna / y;
      // Relative sensitivities below 1e-5 are left out: there the two
      // integrators' difference quotients in the parameter dominate.
      if (std::abs(sd) < 1e-3 * big || std::abs(sd) < 1e-5) continue;
      ++checked;
      EXPECT_NEAR(sl, sd, 0.005 * std::abs(sd) + 1e-4 * big) << "reaction " << r << " component " << i;
      // Two runs at RTOL 1e-8 resolve relative sensitivities down to about
      // 1e-5 through a 2 % change of A; the weak reverse reactions are below.
      if (std::abs(sd) < 1e-4) continue;
      ++compared_fd;
      EXPECT_NEAR(fdq, sd, 0.03 * std::abs(sd) + 1e-4 * big) << "reaction " << r << " component " << i;
    }
    if (big > 1e-3) {
      EXPECT_GE(checked, 3) << "reaction " << r;
    }
    if (big > 0.1) {
      EXPECT_GE(compared_fd, 3) << "reaction " << r;
    }
  }
}

// Sensitivities that must vanish: at constant volume nitrogen only collides
// (its concentration cannot change), argon is absent, and H + O2 + AR = HO2
// + AR (text line 15) cannot run without argon.  Both integrators must report
// exact zeros there, beside the chain branching H + O2 = O + OH (line 16)
// and O + H2 = H + OH (line 8), after ignition.
TEST_F(SensitivityRun, ZeroForInertSpeciesAndAReactionThatCannotRun) {
  for (const char* extr : {"EXTR    2/", "EXTR    1/"}) {
    write_case(std::string("VPRO    1/LSEN    1/") + extr, {8, 15, 16}, 3.2e-4, 4);
    const Final r = integrate();
    ASSERT_EQ(r.npar, 6) << extr;
    ASSERT_NEAR(r.time, 3.2e-4, 1e-12) << extr;
    ASSERT_GT(r.y(r.neq), 2500.0) << "ignited, " << extr;
    const int in2 = 9, iar = 10;  // species order of the example
    ASSERT_GT(r.y(in2), 1.0);
    ASSERT_EQ(r.y(iar), 0.0);
    for (int p = 1; p <= r.npar; ++p) {
      const int reaction = qelsim::bsens.ipsen(p);
      EXPECT_EQ(r.sens(p, in2), 0.0) << "N2, reaction " << reaction << ", " << extr;
      EXPECT_EQ(r.sens(p, iar), 0.0) << "AR, reaction " << reaction << ", " << extr;
      double big = 0;
      for (int i = 1; i <= r.neq; ++i) big = std::max(big, std::abs(r.sens(p, i)));
      if (reaction == 19 || reaction == 20) {
        EXPECT_EQ(big, 0.0) << "reaction " << reaction << " has no rate, " << extr;
      } else {
        EXPECT_GT(big, 1.0) << "temperature sensitivity of reaction " << reaction << ", " << extr;
      }
    }
  }
}

// At tight tolerances (RTOL = RTOS = 1e-8) the rate sensitivities of the
// induction period follow central differences of whole runs with A scaled by
// 1 +- 1e-3 to some 1e-4 of the largest, with either integrator: O + H2 = H +
// OH, H + O2 + M = HO2 + M and H + O2 = O + OH (text lines 8, 11, 16).
TEST_F(SensitivityRun, TightTolerancesFollowFiniteDifferences) {
  const Tolerances tight{"1.0E-8", "1.0E-20", "1.0E-8", "1.0E-12"};
  for (const char* extr : {"EXTR    2/", "EXTR    1/"}) {
    write_case(std::string("LSEN    1/") + extr, {8, 11, 16}, 2.0e-4, 4, false, tight);
    const Final d = integrate();
    ASSERT_EQ(d.npar, 6) << extr;
    const std::string base = read_file("fort.3");
    ASSERT_NE(base.find(" AT,RT,ST    1.0000E-20  1.0000E-08  1.0000E-11  1.0000E-12  1.0000E-08"), std::string::npos);
    for (int p = 1; p <= d.npar; ++p) {
      const int r = qelsim::bsens.ipsen(p);
      if (r != 5 && r != 11 && r != 21) continue;  // the reverses barely act
      write_file("fort.3", base);
      const double up = scale_rate(r, 1.0 + 1e-3);
      const Final fu = integrate();
      write_file("fort.3", base);
      const double dn = scale_rate(r, 1.0 / (1.0 + 1e-3));
      const Final fd = integrate();
      const double dlna = std::log(up) - std::log(dn);
      double big = 0;
      for (int i = 1; i <= d.neq; ++i) big = std::max(big, std::abs(d.sens(p, i)));
      ASSERT_GT(big, 0.1) << "reaction " << r;
      for (int i = 1; i <= d.neq; ++i) {
        const double fdq = (fu.y(i) - fd.y(i)) / dlna;
        EXPECT_NEAR(d.sens(p, i), fdq, 3e-4 * big) << "reaction " << r << ", component " << i << ", " << extr;
      }
    }
  }
}

TEST_F(SensitivityRun, InitialValuesIncludingZeroConcentrations) {
  // The flagged components are parameters: H2, O2, OH, N2 and the
  // temperature.  OH starts at zero, so its perturbation must not be zero.
  const double tend = 5.0e-5;
  write_case("ISEN    1/EXTR    2/", {}, tend, 2, true);
  const Final d = integrate();
  ASSERT_EQ(d.npar, 5);
  std::vector<int> comp(static_cast<std::size_t>(d.npar));
  for (int p = 1; p <= d.npar; ++p) comp[static_cast<std::size_t>(p - 1)] = qelsim::bsens.ipsen(p);
  const std::string base = read_file("fort.3");
  write_case("ISEN    1/EXTR    1/", {}, tend, 2, true);
  const Final l = integrate();
  ASSERT_EQ(l.npar, d.npar);
  for (int p = 1; p <= d.npar; ++p) {
    double big = 0;
    for (int i = 1; i <= d.neq; ++i) big = std::max(big, std::abs(d.sens(p, i)));
    for (int i = 1; i <= d.neq; ++i) {
      ASSERT_TRUE(std::isfinite(d.sens(p, i)));
      EXPECT_NEAR(l.sens(p, i), d.sens(p, i), 0.01 * std::abs(d.sens(p, i)) + 1e-5 * big)
          << "initial value of " << comp[static_cast<std::size_t>(p - 1)] << ", component " << i;
    }
  }

  // A little OH in the initial mixture: the mole fractions are renormalised,
  // so H2, O2 and N2 start a little lower as well; the change of the final
  // state follows from the initial-value sensitivities together.
  auto l3 = qt::lines_of(base);
  std::size_t ixu = 0, ins = 0;
  while (l3[ixu].rfind(" XU ", 0) != 0) ++ixu;
  while (l3[ins].rfind(" NSYMB", 0) != 0) ++ins;
  int ioh = 0;
  for (int k = 0; k < 5; ++k) {
    if (l3[ins].substr(12 + 10 * static_cast<std::size_t>(k), 3) == "OH ") ioh = k + 1;
  }
  ASSERT_GT(ioh, 0) << "OH among the first five species";
  std::vector<double> xu;
  {
    std::string all;
    for (std::size_t j = ixu; j < ixu + 2; ++j) all += l3[j].substr(j == ixu ? 12 : 0) + " ";
    std::istringstream in(all);
    double v;
    while (in >> v) xu.push_back(v);
  }
  ASSERT_EQ(static_cast<int>(xu.size()), d.neq - 1);
  for (int i = 1; i < d.neq; ++i) {
    const bool flagged = std::find(comp.begin(), comp.end(), i) != comp.end();
    ASSERT_TRUE(flagged || i == ioh || xu[static_cast<std::size_t>(i - 1)] == 0.0) << "species " << i;
  }

  // Central difference over +-eps of OH.
  const double eps = 1e-7;
  auto run_with = [&](double x) {
    auto rec = l3;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%20.13E", x);
    rec[ixu].replace(12 + 21 * static_cast<std::size_t>(ioh - 1), 20, buf);
    std::string out;
    for (auto& r : rec) out += r + "\n";
    write_file("fort.3", out);
    return integrate();
  };
  const Final fu = run_with(eps), fd = run_with(-eps);
  double sum = 0;
  for (double x : xu) sum += x;
  const double ctot = 101300.0 / (8.3143 * 1000.0);  // the pressure record holds 1.013 bar
  auto s0 = [&](int i, double e) {
    if (i == d.neq) return 0.0;  // the temperature does not change
    const double x = xu[static_cast<std::size_t>(i - 1)] + (i == ioh ? e : 0.0);
    return ctot * x / (sum + e);
  };
  int checked = 0;
  for (int i = 1; i <= d.neq; ++i) {
    double predicted = 0;
    for (int p = 1; p <= d.npar; ++p) {
      const int k = comp[static_cast<std::size_t>(p - 1)];
      predicted += d.sens(p, i) * (s0(k, eps) - s0(k, -eps));
    }
    const double actual = fu.y(i) - fd.y(i);
    if (std::abs(actual) < 1e-12) continue;
    ++checked;
    EXPECT_NEAR(actual, predicted, 0.01 * std::abs(predicted)) << "component " << i;
  }
  EXPECT_GE(checked, 5);
}

TEST_F(SensitivityRun, LocalSensitivityTablesOfAFullRun) {
  // Tables of the flagged components per marked reaction, in parameter
  // order, normalised by the largest value of each component.
  write_case("LSEN    1/TABL    1/EXTR    2/", {8, 16}, 2.0e-4, 4);
  ASSERT_EQ(qt::run_engine(), 0);
  const auto l = qt::lines_of(read_file("listing.txt"));
  std::vector<int> order;
  std::size_t at5 = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const auto k = l[i].find("Normalized Local Sensitivities with Respect to Reaction ");
    if (k == std::string::npos) continue;
    order.push_back(std::stoi(l[i].substr(k + 56, 4)));
    if (order.back() == 5) at5 = i;
  }
  ASSERT_EQ(order, (std::vector<int>{5, 6, 21, 22}));
  // The numbers count the generated reverse reactions: the reaction itself
  // stands under the heading (fort.4 text line 8, O + H2 = H + OH, its products in the order of the mechanism store).
  EXPECT_EQ(l[at5 + 1], "      --- Reaction    5: O + H2 -> OH + H ---");
  EXPECT_EQ(l[at5 + 3], "    t(s)   | H2       | O2       | OH       | H2O      |  T (K)   |");
  std::size_t last = at5 + 4;
  while (last + 1 < l.size() && l[last + 1].rfind("  ", 0) == 0 && l[last + 1].find('|') != std::string::npos) ++last;
  std::vector<double> row;
  {
    std::string r = l[last];
    std::replace(r.begin(), r.end(), '|', ' ');
    std::istringstream in(r);
    double v;
    while (in >> v) row.push_back(v);
  }
  ASSERT_EQ(row.size(), 6u);
  EXPECT_NEAR(row[0], 2.0e-4, 1e-7);

  // The same run integrated here: H2 falls, so its largest value is the
  // initial concentration.
  const Final d = integrate();
  const auto f3 = qt::lines_of(read_file("fort.3"));
  std::size_t ixu = 0;
  while (f3[ixu].rfind(" XU ", 0) != 0) ++ixu;
  double sum = 0, xh2 = 0;
  {
    std::string all = f3[ixu].substr(12) + " " + f3[ixu + 1];
    std::istringstream in(all);
    double v;
    for (int k = 0; in >> v; ++k) {
      sum += v;
      if (k == 0) xh2 = v;
    }
  }
  const double h2max = 101300.0 / (8.3143 * 1000.0) * xh2 / sum;
  EXPECT_LT(row[1], 0.0) << "a faster O + H2 consumes more H2";
  EXPECT_NEAR(row[1], d.sens(1, 1) / h2max, 2e-3 * std::abs(row[1]));
}


// The parameters of reaction `r` among the run's.
int parameter_of(int r, int npar) {
  for (int p = 1; p <= npar; ++p)
    if (qelsim::bsens.ipsen(p) == r) return p;
  return 0;
}

// After the ignition the sensitivities are some 1e-4 of their peak, and the
// error made at the peak stays in them.  The temperature's sensitivity to
// H + O2 = O + OH (text line 16; reactions 21 and 22 together, as for a
// change of its A that the reverse follows) at 1 ms at the default
// tolerances, against central differences of whole runs: each of reactions
// 21 and 22 scaled by 1.01 and 1/1.01 in fort.3, RTOL 1e-10 and ATOL 1e-20,
// T at 1 ms from the nine digits of fort.18.  That gave +36.949 K and
// -35.184 K (RTOL 1e-12 with a step of 0.3 % agrees within 0.005 K); OH
// +1.6131e-2 and -1.6397e-2 mol/m^3.  The default integrator, DASSL, controls
// the sensitivities' error through RTOS; LIMEX through RTOL alone.
TEST_F(SensitivityRun, LocalSensitivityAfterIgnitionAtTheDefaults) {
  constexpr double kDtDlnk = 36.949 - 35.184;  // K
  constexpr double kDohDlnk = 1.6131e-2 - 1.6397e-2;  // mol/m^3
  write_case("TIGN   99/LSEN    1/", {16}, 1.0e-3, 10, false, Tolerances{nullptr, nullptr, nullptr, nullptr});
  const Final d = integrate();
  ASSERT_EQ(d.npar, 2);
  ASSERT_NEAR(d.time, 1.0e-3, 1e-12);
  ASSERT_GT(d.y(d.neq), 2500.0) << "ignited";
  const int p21 = parameter_of(21, d.npar), p22 = parameter_of(22, d.npar);
  ASSERT_TRUE(p21 > 0 && p22 > 0);
  const int ioh = 5;  // species order of the example
  EXPECT_NEAR(d.sens(p21, d.neq) + d.sens(p22, d.neq), kDtDlnk, 0.05 * kDtDlnk);
  EXPECT_NEAR(d.sens(p21, ioh) + d.sens(p22, ioh), kDohDlnk, 0.1 * std::abs(kDohDlnk));
}

// RTOL and ATOL bound the state's error whatever RTOS and ATOS are.  The
// example ignites at 0.3 ms; at 0.309 ms its temperature rises by some 7e7
// K/s, so T there measures the error of the ignition time (20 K for 0.1 %).
// A whole run at RTOL 1e-10 gives the truth; the plain run at the default
// RTOL 1e-3 is some 28 K off.  Loosely held sensitivities (GSens. with
// ATOS 1e-6, or RTOS 0.5) once diluted the state's share of one error test
// over all components, and were 136 and 158 K off (0.6 % and 0.7 % early).
TEST_F(SensitivityRun, LooseSensitivityTolerancesKeepTheStateWithinItsOwn) {
  constexpr double kAt = 3.09e-4;
  auto temperature = [&](const char* options, const Tolerances& tol) {
    write_case(options, {}, kAt, 1, false, tol);
    const Final r = integrate();
    EXPECT_NEAR(r.time, kAt, 1e-12) << options;
    return r.y(r.neq);
  };
  const double truth = temperature("TIGN   99/", Tolerances{"1.0E-10", "1.0E-20", nullptr, nullptr});
  ASSERT_GT(truth, 1300.0) << "in the rise";
  ASSERT_LT(truth, 1600.0) << "in the rise";
  const double plain = std::abs(temperature("TIGN   99/", Tolerances{nullptr, nullptr, nullptr, nullptr}) - truth);
  ASSERT_GT(plain, 1.0) << "the default RTOL leaves an error to compare with";
  struct Case {
    const char* options;
    Tolerances tol;
  };
  const Case cases[] = {
      {"GSEN     /", Tolerances{nullptr, nullptr, nullptr, "1.0E-6"}},
      {"GSEN     /", Tolerances{nullptr, nullptr, "0.5", nullptr}},
      {"GSEN     /", Tolerances{nullptr, nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    const double off = std::abs(temperature(c.options, c.tol) - truth);
    EXPECT_LE(off, 1.5 * plain) << c.options << " RTOS " << (c.tol.rtos ? c.tol.rtos : "default") << " ATOS "
                                << (c.tol.atos ? c.tol.atos : "default") << ": " << off << " K off, the plain run "
                                << plain << " K";
  }
}

// The case's fort.2 made lean: H2:O2:N2 = 1:1:3.76 at 10 atm and 1200 K.
void make_lean() {
  std::string cfg = read_file("fort.2");
  cfg = std::regex_replace(cfg, std::regex("\nT       =[^\n]*\n"), "\nT       =     1200. \n");
  cfg = std::regex_replace(cfg, std::regex("\nP       =[^\n]*\n"), "\nP       =   10.1325 \n");
  cfg = std::regex_replace(cfg, std::regex("\nH2      =[^\n]*\n"), "\nH2      =       1.0 \n");
  write_file("fort.2", cfg);
}

// Lean hydrogen-air (H2:O2:N2 = 1:1:3.76) at 10 atm and 1200 K, H + O2 = O
// + OH marked (reactions 21 and 22), every variable in the tables: at 1 ms,
// after the ignition at 67 us, the sensitivities are some 1e-5 of their
// peak, and the screen of the error floor flags most of them.
void write_lean_case(const char* rtos, const char* rtol = nullptr, const char* atol = nullptr, int nt = 10,
                     const char* atos = nullptr) {
  write_case("TIGN   99/LSEN    1/TABL    2/", {16}, 1.0e-3, nt, false, Tolerances{rtol, atol, rtos, atos});
  make_lean();
  ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
}

// dy/dln k of reactions 21 and 22 at 1 ms in the lean case, every variable,
// by central differences of whole runs: each reaction's A times e^0.005 and
// e^-0.005 in fort.3 (with the factors as fort.3 carries them), RTOL 1e-10,
// ATOL 1e-20.  T: -0.8240 K for 21 and +0.8252 K for 22 (0.002 and 0.001
// instead of 0.005 gave -0.8225 and -0.8250 K from the nine digits of
// fort.18); the sum, 0.00113 K, some 4e-9 of the peak (3.05e5 K), lies below
// the floor of the difference Jacobian.
struct LeanTruth {
  std::vector<double> r21, r22;  // per variable, 0-based
};
const LeanTruth& lean_truth() {
  static const LeanTruth t = [] {
    LeanTruth out;
    write_lean_case(nullptr, "1.0E-10", "1.0E-20");
    const std::string base = read_file("fort.3");
    for (const int r : {21, 22}) {
      write_file("fort.3", base);
      const double up = std::log(scale_rate(r, std::exp(0.005)));
      const Final u = integrate();
      write_file("fort.3", base);
      const double down = std::log(scale_rate(r, std::exp(-0.005)));
      const Final dn = integrate();
      auto& v = r == 21 ? out.r21 : out.r22;
      for (int i = 1; i <= u.neq; ++i) v.push_back((u.y(i) - dn.y(i)) / (up - down));
    }
    write_file("fort.3", base);
    return out;
  }();
  return t;
}

// A value more than 5 % off must be named in the listing, at its rows, with
// a bound that covers its error, and the advice never asks for an RTOS below
// the Jacobian's floor (it says that none resolves the value).  A value
// right within 2.5 % is not named: the screen flags such values by the
// dozen, and the check by a run at tolerances ten times tighter clears them
// (at the default RTOS dy/dln k of reaction 21 for H2, O2 and H2O, 0.03 to
// 2 % off, were named "UP TO 17 % / 27 % / 39 %").  At RTOS 1e-8 and below
// no tighter run gains accuracy, and the screen alone judges.
TEST_F(SensitivityRun, LocalSensitivitiesBelowTheirErrorFloorAreTold) {
  const LeanTruth& truth = lean_truth();
  constexpr double truth_sum = 0.00113;  // K, reactions 21 + 22 at 1 ms
  // The names of the lean case's variables as the listing writes them.
  const char* const names[] = {"H2      ", "O2      ", "H       ", "O       ", "OH      ", "H2O     ",
                               "HO2     ", "H2O2    ", "N2      ", "AR      ", " T (K)  "};
  for (const char* rtos :
       {static_cast<const char*>(nullptr), "3.0E-6", "1.0E-5", "1.0E-8", "1.0E-9", "1.0E-10"}) {
    const std::string label = std::string("RTOS ") + (rtos != nullptr ? rtos : "default");
    write_lean_case(rtos);
    const Final d = integrate();
    ASSERT_NEAR(d.time, 1.0e-3, 1e-12) << label;
    ASSERT_GT(d.y(d.neq), 2300.0) << "ignited";
    ASSERT_EQ(static_cast<int>(truth.r21.size()), d.neq);
    ASSERT_EQ(d.neq, 11);
    const int p21 = parameter_of(21, d.npar), p22 = parameter_of(22, d.npar);
    ASSERT_TRUE(p21 > 0 && p22 > 0);
    ASSERT_EQ(qt::run_engine(), 0) << label;
    const std::string listing = read_file("listing.txt");
    const auto block = listing.find("WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR");
    const auto lines = qt::lines_of(listing);
    // The two lines that name the value at 1 ms (the last row), or nothing;
    // any line: whether other rows of it are named.
    auto named = [&](const std::string& what, bool any) -> std::string {
      if (block == std::string::npos) return {};
      const std::string head = "      " + what;
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(head, 0) != 0) continue;
        const auto& l = lines[i];
        const bool last = l.find("AT T (S) =") != std::string::npos ? l.find("1.000E-03") != std::string::npos
                                                                     : l.find("TO 1.000E-03 S") != std::string::npos;
        if (any || last) return l + "\n" + lines[i + 1];
      }
      return {};
    };
    // The tighter run checks the flagged values at every RTOS.
    EXPECT_NE(listing.find("SENSITIVITY CHECK -"), std::string::npos) << label;
    EXPECT_EQ(listing.find("NO RTOS RESOLVES THEM"), std::string::npos) << label;
    for (const int r : {21, 22}) {
      const int p = r == 21 ? p21 : p22;
      for (int i = 1; i <= d.neq; ++i) {
        const double t = (r == 21 ? truth.r21 : truth.r22)[static_cast<std::size_t>(i - 1)];
        if (t == 0.0) continue;  // AR
        const double v = d.sens(p, i);
        const std::string what =
            "REACTION " + std::to_string(r) + ", " + names[i - 1] + ":";
        const double off = std::abs(v - t) / std::abs(t);
        const std::string line = named(what, true);
        if (off <= 0.025) {
          EXPECT_EQ(line, "") << label << ", " << what << " " << v << " against " << t << " is right";
        }
        if (off <= SensitivityFloor::kResolved) continue;
        const std::string last = named(what, false);
        ASSERT_NE(last, "") << label << ", " << what << " " << v << " against " << t << "\n" << listing;
        // A bound that covers the error of the value shown.
        const auto up = last.find("MAY BE OFF BY UP TO");
        ASSERT_NE(up, std::string::npos) << last;
        EXPECT_GE(std::stod(last.substr(up + 19, 9)), 100.0 * std::abs(v - t) / std::abs(v))
            << label << ": " << v << " against " << t << "\n" << last;
      }
    }
    // The sum, some 4e-9 of its peak: named where it is more than 5 % off.
    const double sum = d.sens(p21, d.neq) + d.sens(p22, d.neq);
    const std::string sum_line = named("REACTIONS 21 + 22,  T (K)  :", false);
    if (std::abs(sum - truth_sum) > SensitivityFloor::kResolved * truth_sum) {
      EXPECT_NE(sum_line, "") << label << ": " << sum << " against " << truth_sum << "\n" << listing;
    }
  }
}

// The listing states what a run measured, not what an RTOS it did not run
// would leave.  Lean hydrogen-air at 10 atm, the default RTOS: the sums of
// reactions 21 and 22 for several variables were named "NOT RESOLVED: EVEN
// RTOS 1.0E-09 LEAVES THEM MORE THAN 5 % OFF", an RTOS no run had measured.
// The line now gives the two RTOS measured and the run that measures them at
// the least RTOS it names; followed, that run has some of them within 5 % of
// central differences of whole runs, and names every one it leaves more
// than 5 % off, with a bound that covers its error.
TEST_F(SensitivityRun, AValueNeedingMoreThanTheLeastRtosNamedIsToldWhatWasMeasured) {
  const LeanTruth& truth = lean_truth();
  const char* const names[] = {"H2      ", "O2      ", "H       ", "O       ", "OH      ", "H2O     ",
                               "HO2     ", "H2O2    ", "N2      ", "AR      ", " T (K)  "};
  write_lean_case(nullptr);
  ASSERT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
  const std::string listing = read_file("listing.txt");
  EXPECT_EQ(listing.find("EVEN RTOS"), std::string::npos) << listing;
  const auto lines = qt::lines_of(listing);
  // The variables whose sum is told to be measured at RTOS 1e-9.
  std::vector<int> told;
  for (int i = 1; i <= 11; ++i) {
    const std::string head = std::string("      REACTIONS 21 + 22, ") + names[i - 1] + ":";
    for (std::size_t k = 0; k + 2 < lines.size(); ++k) {
      if (lines[k].rfind(head, 0) != 0 || lines[k].find("TO 1.000E-03 S") == std::string::npos) continue;
      if (lines[k + 2].find("RUN AGAIN WITH RTOS 1.0E-09, THE LEAST THE LISTING NAMES, TO MEASURE THEM THERE") ==
          std::string::npos)
        continue;
      EXPECT_NE(lines[k + 1].find("(CHECKED: RTOS 1.0E-06 AGAINST 1.0E-07);"), std::string::npos) << lines[k + 1];
      told.push_back(i);
    }
  }
  ASSERT_FALSE(told.empty()) << listing;
  // Followed.
  write_lean_case("1.0E-9");
  const Final d = integrate();
  ASSERT_NEAR(d.time, 1.0e-3, 1e-12);
  const int p21 = parameter_of(21, d.npar), p22 = parameter_of(22, d.npar);
  ASSERT_TRUE(p21 > 0 && p22 > 0);
  ASSERT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
  const std::string followed = read_file("listing.txt");
  const auto after = qt::lines_of(followed);
  int right = 0;
  for (const int i : told) {
    const double t = truth.r21[static_cast<std::size_t>(i - 1)] + truth.r22[static_cast<std::size_t>(i - 1)];
    const double v = d.sens(p21, i) + d.sens(p22, i);
    const double error = std::abs(v - t) / std::abs(t);
    if (error <= SensitivityFloor::kResolved) {
      ++right;
      continue;
    }
    const std::string head = std::string("      REACTIONS 21 + 22, ") + names[i - 1] + ":";
    std::size_t k = 0;
    while (k + 1 < after.size() &&
           !(after[k].rfind(head, 0) == 0 && after[k].find("TO 1.000E-03 S") != std::string::npos))
      ++k;
    ASSERT_LT(k + 1, after.size()) << names[i - 1] << " " << v << " against " << t << "\n" << followed;
    const auto up = after[k + 1].find("MAY BE OFF BY UP TO");
    ASSERT_NE(up, std::string::npos) << after[k + 1];
    EXPECT_GE(std::stod(after[k + 1].substr(up + 19, 9)), 100.0 * std::abs(v - t) / std::abs(v)) << after[k + 1];
  }
  EXPECT_GT(right, 0) << "the case no longer shows the fault";
}

// Each line names exactly the values it means: as many rows of the tables as
// it counts.  Stoichiometric hydrogen-air at 1 atm and 1000 K with rows every
// 10 microseconds: the sum of reactions 21 and 22 for H2O was named "10 OF
// 100 VALUES, THOSE FROM T = 4.105E-04 TO 1.000E-03 S", a range of some 60
// rows of the tables.  The rows of every line, by their times, by a range
// (every row from one time to the other) or by runs of such ranges, are
// counted in the table of the listing.
TEST_F(SensitivityRun, EachNamedLineCoversAsManyRowsAsItCounts) {
  write_case("TIGN   99/LSEN    1/TABL    2/", {16}, 1.0e-3, 100, false,
             Tolerances{nullptr, nullptr, nullptr, nullptr});
  ASSERT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
  const std::string listing = read_file("listing.txt");
  const auto lines = qt::lines_of(listing);
  // The times of the rows of the first table of the sensitivities.
  std::vector<double> rows;
  const std::regex row("^  ([0-9]\\.[0-9]{3}E[-+][0-9]{2})\\|");
  std::size_t k = 0;
  while (k < lines.size() && lines[k].find("Normalized Local Sensitivities with Respect to Reaction") == std::string::npos)
    ++k;
  for (; k < lines.size(); ++k) {
    std::smatch m;
    if (std::regex_search(lines[k], m, row)) {
      rows.push_back(std::stod(m[1]));
    } else if (!rows.empty() && lines[k].find('|') == std::string::npos) {
      break;
    }
  }
  ASSERT_GT(rows.size(), 90u) << listing;
  const std::regex head("^      REACTIONS? .*: *([0-9]+) OF *[0-9]+ VALUES, (.*)$");
  const std::regex time("[0-9]\\.[0-9]{3}E[-+][0-9]{2}");
  auto times = [&](const std::string& text) {
    std::vector<double> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), time); it != std::sregex_iterator(); ++it)
      out.push_back(std::stod(it->str()));
    return out;
  };
  auto count_in = [&](double lo, double hi) {
    return std::count_if(rows.begin(), rows.end(),
                         [&](double t) { return t >= lo * (1 - 1e-9) && t <= hi * (1 + 1e-9); });
  };
  int named = 0, ranges = 0, runs = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_search(lines[i], m, head)) continue;
    ++named;
    const long long n = std::stoll(m[1]);
    const std::string rest = m[2];
    long long covered = 0;
    if (rest.rfind("AT T (S) =", 0) == 0) {
      for (const double t : times(rest)) covered += count_in(t, t);
    } else if (rest.rfind("THOSE FROM T =", 0) == 0) {
      const auto t = times(rest);
      ASSERT_EQ(t.size(), 2u) << lines[i];
      covered = count_in(t[0], t[1]);
      ++ranges;
    } else {
      ASSERT_NE(rest.find("RUNS OF ROWS AT T (S) ="), std::string::npos) << lines[i];
      ++runs;
      for (std::size_t j = i + 1; j < lines.size() && lines[j].find("MAY BE OFF BY UP TO") == std::string::npos; ++j) {
        std::stringstream parts(lines[j]);
        std::string part;
        while (std::getline(parts, part, ',')) {
          const auto t = times(part);
          if (t.size() == 1) covered += count_in(t[0], t[0]);
          if (t.size() == 2) covered += count_in(t[0], t[1]);
        }
      }
      ++ranges;
    }
    EXPECT_EQ(covered, n) << lines[i] << "\n" << lines[i + 1] << "\n" << lines[i + 2];
  }
  EXPECT_GT(named, 0) << listing;
  EXPECT_GT(ranges, 0) << "the case names no range of rows";
  // The sum for H2O: ten rows, one apart from the other nine.
  EXPECT_GT(runs, 0) << "no line of the case names rows apart from each other\n" << listing;
}

// The check of the values near their floor is a second integration of the
// data set that writes nothing: the listing has one integration block, the
// result file one row per step of the data set's own run (NT -1), the state
// blocks of fort.18 the same, and the run's statistics count the steps of
// that run alone (the check's apart).
TEST_F(SensitivityRun, TheCheckOfTheFloorWritesNothing) {
  write_lean_case(nullptr, nullptr, nullptr, -1);
  qelsim::run_stats = {};
  ASSERT_EQ(qt::run_engine(), 0);
  const qelsim::RunStats stats = qelsim::run_stats;
  const std::string listing = read_file("listing.txt");
  ASSERT_NE(listing.find("SENSITIVITY CHECK -"), std::string::npos) << "the check was made\n" << listing;
  auto count = [](const std::string& text, const std::string& what) {
    long long n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(listing, "SUBSYSTEM   INTEGRATION"), 1);
  EXPECT_EQ(count(listing, "--- Normalized Local Sensitivities with Respect to Reaction"), 2);
  EXPECT_GT(stats.check_steps, 0);
  // The rows of the result file: the start and one per step.
  long long rows = 0;
  for (const std::string& l : qt::lines_of(read_file("fort.29"))) {
    if (l.rfind("  0.", 0) == 0) ++rows;
  }
  EXPECT_EQ(rows, stats.steps + 1);
  EXPECT_EQ(count(read_file("fort.18"), "> TIME"), stats.steps + 1);
}

// The error of the sensitivities follows RTOS: no floor stays below it.
// With the Jacobian products taken from the state's difference Jacobian,
// the lean case at RTOS 1e-10 was up to 0.65 % off the whole runs (N2 of
// reaction 21; 0.58 % at RTOS 1e-9), and dT/dln k of reactions 21 + 22 at
// 1 ms, 0.00113 K by whole runs, came out 0.00295 K.  Along each
// sensitivity they are 0.02 % and 0.00126 K (0.08 % at RTOS 1e-9).  No
// tables: the check of the listing plays no part.
TEST_F(SensitivityRun, SensitivitiesFollowRtosWithoutAFloor) {
  const LeanTruth& truth = lean_truth();
  write_case("TIGN   99/LSEN    1/", {16}, 1.0e-3, 10, false, Tolerances{nullptr, nullptr, "1.0E-10", nullptr});
  make_lean();
  ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  const Final d = integrate();
  ASSERT_NEAR(d.time, 1.0e-3, 1e-12);
  const int p21 = parameter_of(21, d.npar), p22 = parameter_of(22, d.npar);
  ASSERT_TRUE(p21 > 0 && p22 > 0);
  for (const int r : {21, 22}) {
    for (int i = 1; i <= d.neq; ++i) {
      const double t = (r == 21 ? truth.r21 : truth.r22)[static_cast<std::size_t>(i - 1)];
      if (t == 0.0) continue;  // AR
      EXPECT_NEAR(d.sens(r == 21 ? p21 : p22, i), t, 1e-3 * std::abs(t)) << "reaction " << r << ", variable " << i;
    }
  }
  EXPECT_NEAR(d.sens(p21, d.neq) + d.sens(p22, d.neq), 0.00113, 0.25 * 0.00113);
}

// Right values are not named.  Lean hydrogen-air (H2:O2:N2 = 1:1:3.76) at
// 40 bar and 1100 K, H + O2 + M = HO2 + M marked (reactions 11 and 12), at
// RTOS 1e-7: dH2/dln k of reaction 11 at 2 ms, some 5e-7 of H2's peak, is
// right within 0.3 % of central differences of whole runs (A times e^+-0.005,
// RTOL 1e-10), and the listing named it (with the floor of the difference
// Jacobian, "NO RTOS RESOLVES THEM").
TEST_F(SensitivityRun, ARightValueFarBelowItsPeakIsNotNamed) {
  auto write_40bar = [](const Tolerances& tol) {
    write_case("TIGN   99/LSEN    1/TABL    2/", {11}, 2.0e-3, 10, false, tol);
    std::string cfg = read_file("fort.2");
    cfg = std::regex_replace(cfg, std::regex("\nT       =[^\n]*\n"), "\nT       =     1100. \n");
    cfg = std::regex_replace(cfg, std::regex("\nP       =[^\n]*\n"), "\nP       =      40.0 \n");
    cfg = std::regex_replace(cfg, std::regex("\nH2      =[^\n]*\n"), "\nH2      =       1.0 \n");
    write_file("fort.2", cfg);
    ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  };
  const int ih2 = 1;
  write_40bar(Tolerances{"1.0E-10", "1.0E-20", nullptr, nullptr});
  const std::string base = read_file("fort.3");
  const double up = std::log(scale_rate(11, std::exp(0.005)));
  const double hi = integrate().y(ih2);
  write_file("fort.3", base);
  const double down = std::log(scale_rate(11, std::exp(-0.005)));
  const double lo = integrate().y(ih2);
  const double truth = (hi - lo) / (up - down);
  write_40bar(Tolerances{nullptr, nullptr, "1.0E-7", nullptr});
  const Final d = integrate();
  ASSERT_NEAR(d.time, 2.0e-3, 1e-12);
  const int p11 = parameter_of(11, d.npar);
  ASSERT_GT(p11, 0);
  ASSERT_NEAR(d.sens(p11, ih2), truth, 0.025 * std::abs(truth)) << "right within 2.5 %";
  ASSERT_EQ(qt::run_engine(), 0);
  const std::string listing = read_file("listing.txt");
  EXPECT_EQ(listing.find("      REACTION 11, H2      :"), std::string::npos) << listing;
}

// A run that fails because its sensitivity tolerances ask too much says so,
// and names the tolerances to write.  Lean hydrogen-air at 10 atm and 1200
// K, H + O2 = O + OH marked, RTOS 1e-12 and ATOS 1e-20, near the rounding
// of the arithmetic: DASSL's error test fails repeatedly (code -6) at the
// ignition.  The same run without sensitivities runs, so the state is not
// the cause.  RTOS 1e-10 with ATOS 1e-16 runs (it failed so with the
// Jacobian products of the state's difference Jacobian).
TEST_F(SensitivityRun, AFailureCausedByTheSensitivityTolerancesSaysWhatToLoosen) {
  auto run = [&](const char* options, const char* rtos, const char* atos) {
    write_case(options, {16}, 1.0e-4, 2, false, Tolerances{nullptr, nullptr, rtos, atos});
    make_lean();
    EXPECT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
    // A failed data set ends the program: the built engine runs it.
    qelkin::testing::run_program("qelsim/qelsim", "listing.txt");
    return read_file("listing.txt");
  };
  const std::string failed = run("TIGN   99/LSEN    1/TABL    1/", "1.0E-12", "1.0E-20");
  ASSERT_NE(failed.find("(CODE   -6)"), std::string::npos) << failed;
  EXPECT_NE(failed.find("THE SENSITIVITIES FAILED THE ERROR TEST, NOT THE STATE: RTOS 1.00E-12 AND ATOS 1.00E-20"),
            std::string::npos)
      << failed;
  // The values to write, in numbers; written into the data set, they run.
  std::smatch advice;
  ASSERT_TRUE(std::regex_search(failed, advice,
                                std::regex("WRITE RTOS = *([0-9.]+E[-+][0-9]+) AND ATOS = *([0-9.]+E[-+][0-9]+) IN THE "
                                           "CONDITIONS BLOCK")))
      << failed;
  const std::string rtos = advice[1], atos = advice[2];
  const std::string followed = run("TIGN   99/LSEN    1/TABL    1/", rtos.c_str(), atos.c_str());
  EXPECT_NE(followed.find("CONGRATULATION"), std::string::npos) << "RTOS " << rtos << ", ATOS " << atos << "\n"
                                                                  << followed;
  EXPECT_EQ(followed.find("INTEGRATION FAILED"), std::string::npos);
  // The state alone runs at its tolerances.
  EXPECT_NE(run("TIGN   99/", nullptr, nullptr).find("CONGRATULATION"), std::string::npos);
  const std::string tight = run("TIGN   99/LSEN    1/", "1.0E-10", "1.0E-16");
  EXPECT_NE(tight.find("CONGRATULATION"), std::string::npos) << tight;
  EXPECT_EQ(tight.find("INTEGRATION FAILED"), std::string::npos);
}

// The GRI-Mech 3.0 mechanism and data of examples/gri30-methane (folder
// `ex`) with reaction 156 marked for its sensitivities.
void write_gri_marked(const std::string& ex) {
  auto mech = qt::lines_of(read_file(ex + "fort.4"));
  mech[155][44] = '*';
  std::string out;
  for (const auto& l : mech) out += l + "\n";
  write_file("fort.4", out);
  write_file("fort.9", read_file(ex + "fort.9"));
}

// A value above the error floor is measured by the check too.
// Stoichiometric GRI methane at 20 bar and 1000 K (ignition near 40 ms),
// HO2 + CH3 = OH + CH3O marked (line 156 of fort.4; reaction 237), RTOS
// 1e-7: dNO/dln k of reaction 237 at 45 ms, behind the flame, stands at the
// peak of that sensitivity so far, so the screen never flagged it; with the
// default RTOL it came out 15.7 % off central differences of whole runs and
// was not named.  The check's run reaches that row (other values of it are
// flagged), and its value names it.  Truth: reaction 237's A in fort.3
// times e^+-h, h = 0.005 and 0.002, whole runs at RTOL 1e-10 and ATOL 1e-20
// to 45 ms, extrapolated to h = 0.
TEST_F(SensitivityRun, AValueAboveTheFloorThatIsOffIsNamed) {
  const std::string ex = qelkin::testing::source_dir() + "/examples/gri30-methane/";
  auto write_gri = [&](const std::string& options, const char* rtol, const char* atol, const char* rtos) {
    std::string cfg = read_file(ex + "fort.2");
    const std::string from = "TIGN   99/MOLE     /";
    cfg.replace(cfg.find(from), from.size(), options);
    const std::pair<const char*, const char*> values[] = {
        {"TEND", "4.5E-2"}, {"NT", "9."}, {"T", "1000."}, {"P", "20."}};
    char buf[64];
    for (const auto& [key, value] : values) {
      std::snprintf(buf, sizeof buf, "%-8s=%10s \n", key, value);
      cfg = std::regex_replace(cfg, std::regex("\n" + std::string(key) + " *=[^\n]*\n"), std::string("\n") + buf);
    }
    std::string extra;
    for (const auto& [key, value] : {std::pair{"RTOL", rtol}, std::pair{"ATOL", atol}, std::pair{"RTOS", rtos}}) {
      if (value == nullptr) continue;
      std::snprintf(buf, sizeof buf, "%-8s=%10s \n", key, value);
      extra += buf;
    }
    cfg.replace(cfg.rfind("END"), 3, extra + "END");
    write_file("fort.2", cfg);
    write_gri_marked(ex);
    ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  };
  const int ino = 36;  // NO, the 36th species of the SPECIES block
  write_gri("TIGN   99/", "1.0E-10", "1.0E-20", nullptr);
  const std::string base = read_file("fort.3");
  double truth[2] = {0.0, 0.0};
  const double steps[2] = {0.005, 0.002};
  for (int k = 0; k < 2; ++k) {
    write_file("fort.3", base);
    const double up = std::log(scale_rate(237, std::exp(steps[k])));
    const double hi = integrate().y(ino);
    write_file("fort.3", base);
    const double down = std::log(scale_rate(237, std::exp(-steps[k])));
    const double lo = integrate().y(ino);
    truth[k] = (hi - lo) / (up - down);
  }
  const double whole = truth[1] + (truth[1] - truth[0]) * 0.002 * 0.002 / (0.005 * 0.005 - 0.002 * 0.002);
  ASSERT_LT(std::abs(truth[1] - whole), 0.05 * std::abs(whole)) << "whole runs resolve it";
  write_gri("TIGN   99/LSEN    1/TABL    2/", nullptr, nullptr, "1.0E-7");
  const Final d = integrate();
  ASSERT_NEAR(d.time, 4.5e-2, 1e-12);
  const int p237 = parameter_of(237, d.npar);
  ASSERT_GT(p237, 0);
  const double value = d.sens(p237, ino);
  ASSERT_EQ(qt::run_engine(), 0);
  const std::string listing = read_file("listing.txt");
  const bool named = listing.find("      REACTION 237, NO      :") != std::string::npos;
  const double off = std::abs(value - whole) / std::abs(whole);
  // Off by more than 5 %: named; named or not, the value is not right
  // within 2.5 % unnamed by chance.
  if (off > SensitivityFloor::kResolved) {
    EXPECT_TRUE(named) << value << " against " << whole << "\n" << listing;
  }
  EXPECT_GT(off, SensitivityFloor::kResolved) << "the case no longer shows the fault: " << value << " against " << whole;
}

// A value above its floor whose error comes from the state's tolerances is
// measured too.  Stoichiometric hydrogen-air at 1 atm and 1000 K, at RTOL
// 1e-2 (ten times the default) and RTOS 1e-7, H + O2 = O + OH marked:
// dH2O/dln k at 0.4006 ms, in the ignition front, is some 8 % off central
// differences of whole runs.  Nothing in that run lies below its floor in
// that row, so the check, which measured only the rows holding a flagged
// value, never looked at it, and the listing called it resolved.
TEST_F(SensitivityRun, AValueOffByTheStatesToleranceIsMeasuredAndNamed) {
  auto write_front = [](const char* options, const Tolerances& tol) {
    write_case(options, {16}, 4.0e-4, 4, false, tol);
    std::string cfg = read_file("fort.2");
    cfg = std::regex_replace(cfg, std::regex("\nTEND    =[^\n]*\n"), "\nTEND    =  4.006E-4 \n");
    write_file("fort.2", cfg);
    ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
  };
  const int ih2o = 6;  // H2O, the 6th species of the SPECIES block
  write_front("TIGN   99/", Tolerances{"1.0E-10", "1.0E-20", nullptr, nullptr});
  const std::string base = read_file("fort.3");
  double truth[2] = {0.0, 0.0};
  const double steps[2] = {0.005, 0.002};
  for (int k = 0; k < 2; ++k) {
    write_file("fort.3", base);
    const double up = std::log(scale_rate(21, std::exp(steps[k])));
    const double hi = integrate().y(ih2o);
    write_file("fort.3", base);
    const double down = std::log(scale_rate(21, std::exp(-steps[k])));
    const double lo = integrate().y(ih2o);
    truth[k] = (hi - lo) / (up - down);
  }
  // Central differences err by a h^2 in the front: the two steps
  // extrapolated to h = 0.
  const double whole = truth[1] + (truth[1] - truth[0]) * 0.002 * 0.002 / (0.005 * 0.005 - 0.002 * 0.002);
  ASSERT_LT(std::abs(truth[1] - whole), 0.05 * std::abs(whole)) << "whole runs resolve it";
  write_front("TIGN   99/LSEN    1/TABL    2/", Tolerances{"1.0E-2", nullptr, "1.0E-7", nullptr});
  const Final d = integrate();
  ASSERT_NEAR(d.time, 4.006e-4, 1e-12);
  const int p21 = parameter_of(21, d.npar);
  ASSERT_GT(p21, 0);
  const double value = d.sens(p21, ih2o);
  ASSERT_EQ(qt::run_engine(), 0);
  const std::string listing = read_file("listing.txt");
  const double off = std::abs(value - whole) / std::abs(whole);
  EXPECT_GT(off, SensitivityFloor::kResolved) << "the case no longer shows the fault: " << value << " against "
                                              << whole;
  if (off > SensitivityFloor::kResolved) {
    EXPECT_NE(listing.find("      REACTION 21, H2O     :"), std::string::npos)
        << value << " against " << whole << "\n" << listing;
  }
}

// Values that ATOS holds name the ATOS to write, and writing it resolves
// them.  Stoichiometric hydrogen-air at 1 atm and 1000 K, H + O2 = O + OH
// marked, one row at 10 us: dH2O, dHO2 and dH2O2/dln k of reaction 21 (some
// 5e-9, 1e-9 and 7e-13 mol/m**3) lie near or below ATOS (default 1e-9),
// which alone weighs them in DASSL's error test (RTOS |s| + ATOS), and come
// out some 4, 9 and 18 % off central differences of whole runs; the listing
// said NO TOLERANCE IS KNOWN TO RESOLVE THEM.  It names ATOS with its
// number, and the run with that ATOS has them within 5 % and names them no
// more.  Truth: reaction 21's A in fort.3 times e^+-h, h = 0.005 and 0.002,
// whole runs at RTOL 1e-10 and ATOL 1e-20 to 10 us, extrapolated to h = 0.
TEST_F(SensitivityRun, ValuesThatAtosHoldsNameTheAtosThatResolvesThem) {
  struct Held {
    int i;  // the variable, 1-based
    const char* head;
    double truth = 0.0;
  };
  Held held[] = {{6, "      REACTION 21, H2O     :"}, {7, "      REACTION 21, HO2     :"},
                 {8, "      REACTION 21, H2O2    :"}};
  write_case("TIGN   99/", {16}, 1.0e-5, 1, false, Tolerances{"1.0E-10", "1.0E-20", nullptr, nullptr});
  const std::string base = read_file("fort.3");
  for (Held& h : held) {
    double truth[2] = {0.0, 0.0};
    const double steps[2] = {0.005, 0.002};
    for (int k = 0; k < 2; ++k) {
      write_file("fort.3", base);
      const double up = std::log(scale_rate(21, std::exp(steps[k])));
      const double hi = integrate().y(h.i);
      write_file("fort.3", base);
      const double down = std::log(scale_rate(21, std::exp(-steps[k])));
      const double lo = integrate().y(h.i);
      truth[k] = (hi - lo) / (up - down);
    }
    ASSERT_LT(std::abs(truth[1] - truth[0]), 0.005 * std::abs(truth[1])) << h.head << ": whole runs resolve it";
    h.truth = truth[1] + (truth[1] - truth[0]) * 0.002 * 0.002 / (0.005 * 0.005 - 0.002 * 0.002);
  }
  // The run at the given ATOS (and ATOL): its values at 10 us and its listing.
  auto run = [&](const char* atos, std::vector<double>& values, const char* atol = nullptr) {
    write_case("TIGN   99/LSEN    1/TABL    2/", {16}, 1.0e-5, 1, false,
               Tolerances{nullptr, atol, nullptr, atos});
    const Final d = integrate();
    EXPECT_NEAR(d.time, 1.0e-5, 1e-15);
    const int p21 = parameter_of(21, d.npar);
    EXPECT_GT(p21, 0);
    values.clear();
    for (const Held& h : held) values.push_back(p21 > 0 ? d.sens(p21, h.i) : 0.0);
    EXPECT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
    return read_file("listing.txt");
  };
  std::vector<double> values;
  const std::string listing = run(nullptr, values);
  const auto lines = qt::lines_of(listing);
  std::string atos, atol;
  int off = 0;
  for (std::size_t k = 0; k < std::size(held); ++k) {
    const double error = std::abs(values[k] - held[k].truth) / std::abs(held[k].truth);
    if (error <= SensitivityFloor::kResolved) continue;
    ++off;
    std::size_t at = 0;
    while (at + 2 < lines.size() && lines[at].rfind(held[k].head, 0) != 0) ++at;
    ASSERT_LT(at + 2, lines.size()) << held[k].head << " " << values[k] << " against " << held[k].truth << "\n"
                                    << listing;
    // ATOS holds them, and the state's ATOL may: the line names both.
    EXPECT_NE(lines[at + 1].find("ATOS 1.0E-09 OR ATOL 1.0E-10 HOLDS THEM"), std::string::npos) << lines[at + 1];
    const auto up = lines[at + 1].find("MAY BE OFF BY UP TO");
    ASSERT_NE(up, std::string::npos) << lines[at + 1];
    EXPECT_GE(std::stod(lines[at + 1].substr(up + 19, 9)), 100.0 * std::abs(values[k] - held[k].truth) /
                                                               std::abs(values[k]))
        << lines[at + 1];
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        lines[at + 2], m,
        std::regex("WRITE ATOS = *([0-9.]+E[-+][0-9]+) AND ATOL = *([0-9.]+E[-+][0-9]+) IN THE CONDITIONS BLOCK")))
        << lines[at + 2];
    if (atos.empty()) atos = m[1];
    EXPECT_EQ(m[1], atos) << "one ATOS for the values of one row";
    if (atol.empty() || std::stod(m[2]) < std::stod(atol)) atol = m[2];
  }
  ASSERT_GT(off, 0) << "the case no longer shows the fault";
  EXPECT_EQ(listing.find("NO TOLERANCE IS KNOWN TO RESOLVE THEM"), std::string::npos) << listing;
  // Followed: the values are right, and named no more.
  const std::string followed = run(atos.c_str(), values, atol.c_str());
  EXPECT_NE(followed.find("CONGRATULATION"), std::string::npos) << "ATOS " << atos << "\n" << followed;
  for (std::size_t k = 0; k < std::size(held); ++k) {
    EXPECT_NEAR(values[k], held[k].truth, SensitivityFloor::kResolved * std::abs(held[k].truth))
        << "ATOS " << atos << ", " << held[k].head;
    EXPECT_EQ(followed.find(held[k].head), std::string::npos) << "ATOS " << atos << "\n" << followed;
  }
}

// Values that an absolute tolerance holds name every tolerance that may
// hold them, and the run with what the line names resolves them.  Hydrogen
// at a prescribed temperature (stoichiometric, 1 atm, 1000 K, TProfile 1),
// H + O2 = O + OH marked, rows every 10 us: the listing named "ATOS
// 1.0E-09 HOLDS THEM, NOT RTOS OR RTOL: WRITE ATOS = 1.0E-11"; followed,
// values of those rows were named again with a tighter ATOS, their error
// held by the state's ATOL (H2O2 near ATOL in the first rows), not ATOS.
// The check tightens every tolerance at once and cannot tell which one
// holds them: each line names ATOS and ATOL, and every such line, followed
// (both tolerances written), leaves none of its values named.  Truth: the
// tighter tolerances' own check, and whole runs for the bench
// (bench/sens_follow_every.txt, this case at the default RTOS: ATOS 1e-11
// alone left 15 of 97 values named again, one 12.8 % off central
// differences of whole runs; the lines naming both, 87 values, of which
// whole runs resolve 16, 9 of them more than 5 % off before, none after
// and none named again).
TEST_F(SensitivityRun, ValuesThatAnAbsoluteToleranceHoldsNameEveryOneThatMayAndFollowedAreNamedNoMore) {
  auto run = [&](const char* atol, const char* atos) {
    write_case("TIGN   99/LSEN    1/TABL    2/TPRO    1/", {16}, 1.0e-3, 100, false,
               Tolerances{nullptr, atol, nullptr, atos});
    EXPECT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
    return read_file("listing.txt");
  };
  const std::string listing = run(nullptr, nullptr);
  ASSERT_NE(listing.find("CONGRATULATION"), std::string::npos) << listing;
  // Per line of held values: its head (reaction and variable), its times,
  // and the tolerances it names.
  struct Held {
    std::string head;
    std::vector<std::string> times;
    std::string atos, atol;
  };
  std::vector<Held> held;
  const auto lines = qt::lines_of(listing);
  static const std::regex row("^(      REACTION [0-9]+, .{8}:)[^=]*= *(.*)$");
  static const std::regex time("[0-9]\\.[0-9]{3}E[-+][0-9]{2}");
  for (std::size_t k = 0; k + 2 < lines.size(); ++k) {
    std::smatch m;
    if (!std::regex_match(lines[k], m, row) || lines[k].find("RUNS OF ROWS") != std::string::npos) continue;
    std::smatch w;
    const std::string advice = lines[k + 1] + lines[k + 2];
    if (lines[k + 1].find("HOLDS THEM") == std::string::npos) continue;
    ASSERT_TRUE(std::regex_search(advice, w, std::regex("WRITE ATOS = *([0-9.]+E[-+][0-9]+) AND ATOL = *([0-9.]+E[-+][0-9]+)")))
        << lines[k + 1] << "\n" << lines[k + 2] << ": ATOS and ATOL both named";
    Held h{m[1], {}, w[1], w[2]};
    const std::string rest = m[2];
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), time); it != std::sregex_iterator(); ++it)
      h.times.push_back(it->str());
    held.push_back(h);
  }
  ASSERT_FALSE(held.empty()) << "the case no longer shows values that ATOS holds\n" << listing;
  // Each distinct advice followed once.
  std::vector<std::pair<std::string, std::string>> followed;
  for (const Held& h : held) {
    const std::pair<std::string, std::string> tol{h.atos, h.atol};
    if (std::find(followed.begin(), followed.end(), tol) != followed.end()) continue;
    followed.push_back(tol);
    SCOPED_TRACE("ATOS " + h.atos + ", ATOL " + h.atol);
    const std::string after = run(h.atol.c_str(), h.atos.c_str());
    ASSERT_NE(after.find("CONGRATULATION"), std::string::npos) << after;
    ASSERT_NE(after.find("SENSITIVITY CHECK -"), std::string::npos) << after;
    for (const Held& g : held) {
      if (g.atos != h.atos || g.atol != h.atol) continue;
      for (const std::string& line : qt::lines_of(after)) {
        if (line.rfind(g.head, 0) != 0) continue;
        for (const std::string& t : g.times) EXPECT_EQ(line.find(t), std::string::npos) << g.head << " " << t << "\n" << line;
      }
    }
  }
}

// Lean GRI methane (CH4:O2:N2 = 1:4:15.04) at 20 bar and 900 K, ignition at
// 0.30 s, with HO2 + CH3 = OH + CH3O marked (line 156 of fort.4).  With the
// Jacobian products of the sensitivities taken from the state's difference
// Jacobian, DASSL's error test failed repeatedly on the sensitivities at
// RTOS 1e-8 (code -6 at 0.3019 s), yet the listing of the default run named
// RTOS 1e-8 as the one that resolves its small values.  RTOS 1e-8 runs, and
// so does every RTOS the listing names.
TEST_F(SensitivityRun, LeanMethaneRunsAtRtos1e8AndAtEveryRtosItsListingNames) {
  const std::string ex = qelkin::testing::source_dir() + "/examples/gri30-methane/";
  auto run = [&](const std::string& rtos) {
    std::string cfg = read_file(ex + "fort.2");
    const std::string from = "TIGN   99/MOLE     /";
    cfg.replace(cfg.find(from), from.size(), "TIGN   99/LSEN    1/TABL    1/");
    const std::pair<const char*, const char*> values[] = {{"TEND", "0.5"}, {"NT", "100."}, {"T", "900."},
                                                          {"P", "20."},    {"CH4", "1.0"}, {"O2", "4.0"},
                                                          {"N2", "15.04"}};
    char buf[64];
    for (const auto& [key, value] : values) {
      std::snprintf(buf, sizeof buf, "%-8s=%10s \n", key, value);
      cfg = std::regex_replace(cfg, std::regex("\n" + std::string(key) + " *=[^\n]*\n"), std::string("\n") + buf);
    }
    if (!rtos.empty()) {
      std::snprintf(buf, sizeof buf, "RTOS    =%10s \nEND", rtos.c_str());
      cfg.replace(cfg.rfind("END"), 3, buf);
    }
    write_file("fort.2", cfg);
    write_gri_marked(ex);
    EXPECT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
    // A failed data set ends the program: the built engine runs it.
    qelkin::testing::run_program("qelsim/qelsim", "listing.txt");
    return read_file("listing.txt");
  };
  // The RTOS values a listing names.
  auto named = [](const std::string& listing, std::vector<std::string>& rtos) {
    static const std::regex advice("(; RTOS|AGAIN WITH RTOS|LOOSEN RTOS TO) *([0-9.]+E[-+][0-9]+)");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), advice); it != std::sregex_iterator(); ++it) {
      const std::string value = (*it)[2];
      if (std::find(rtos.begin(), rtos.end(), value) == rtos.end()) rtos.push_back(value);
    }
  };
  std::vector<std::string> rtos;
  const std::string defaults = run("");
  ASSERT_NE(defaults.find("CONGRATULATION"), std::string::npos) << defaults;
  ASSERT_NE(defaults.find("WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR (RTOS 1.0E-06)"), std::string::npos);
  named(defaults, rtos);
  // The run that failed with the Jacobian products of the state's
  // difference Jacobian (code -6 at 0.3019 s).
  const std::string tight = run("1.0E-8");
  EXPECT_NE(tight.find("CONGRATULATION"), std::string::npos) << tight;
  EXPECT_EQ(tight.find("INTEGRATION FAILED"), std::string::npos);
  named(tight, rtos);
  ASSERT_FALSE(rtos.empty());
  for (const std::string& r : rtos) {
    const std::string followed = run(r);
    EXPECT_NE(followed.find("CONGRATULATION"), std::string::npos) << "RTOS " << r << "\n" << followed;
    EXPECT_EQ(followed.find("INTEGRATION FAILED"), std::string::npos) << "RTOS " << r;
  }
}

// The check of the tables that would cost more than six times its run stops
// as soon as it has spent that much, and the listing says so and what to
// do.  Stoichiometric hydrogen-air with H + O2 = O + OH marked, RTOL 1e-6,
// RTOS 1e-9 and ATOS 1e-13: the run takes 216,716 evaluations of the
// equations, and its check, at RTOL 1e-7, RTOS 1e-10 and ATOS 1e-14, took
// 1,604,494 (7.4 times) when it had no such limit; it now stops before its
// last row.  Followed, RTOS 1e-8 and ATOS 1e-9 (RTOL as it was) are checked
// (2.8 times their run).
TEST_F(SensitivityRun, ACheckThatWouldCostMoreThanItsLimitStopsAndSaysWhatToDo) {
  write_case("TIGN   99/LSEN    1/TABL    2/", {16}, 1.0e-3, 10, false,
             Tolerances{"1.0E-6", nullptr, "1.0E-9", "1.0E-13"});
  ASSERT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("CONGRATULATION"), std::string::npos) << listing;
  const std::regex stop(
      "TO CHECK (THEM|THE TABLES) STOPPED AT T = ([0-9.E+-]+) S\n *\\(MORE THAN +[0-9]+ EVALUATIONS OF THE "
      "EQUATIONS,  6 TIMES THE RUN TO THAT TIME\\): (THESE VALUES|THE VALUES OF THE TABLES) ARE NOT CHECKED\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(listing, m, stop)) << listing;
  EXPECT_LT(std::stod(m[2]), 1.0e-3);
  // What to do, on the lines after it.
  EXPECT_TRUE(std::regex_search(listing, std::regex("ARE NOT CHECKED\n +TAKE THE VALUES FROM WHOLE RUNS WITH THE "
                                                    "PARAMETER CHANGED, "
                                                    "OR WRITE\n +RTOS = 1\\.0E-08 AND ATOS = 1\\.0E-09 IN THE "
                                                    "CONDITIONS BLOCK \\(ITS CHECK COSTS LESS, AND STOPS TOO\n +"
                                                    "BEYOND 6 TIMES ITS RUN\\)\n")))
      << listing;
  // Nothing in it reads as checked.
  EXPECT_EQ(listing.find("MEASURED BY THE DATA SET"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("(CHECKED"), std::string::npos) << listing;

  write_case("TIGN   99/LSEN    1/TABL    2/", {16}, 1.0e-3, 10, false,
             Tolerances{"1.0E-6", nullptr, "1.0E-8", "1.0E-9"});
  ASSERT_EQ(qelkin::testing::run_program("qelsim/qelsim", "listing.txt"), 0);
  const std::string followed = read_file("listing.txt");
  EXPECT_NE(followed.find("MEASURED BY THE DATA SET"), std::string::npos) << followed;
  EXPECT_EQ(followed.find("ARE NOT CHECKED"), std::string::npos) << followed;
}

// The value S of a reaction in the chart of the temperature of a listing.
double chart_value(const std::string& listing, int reaction) {
  const auto head = listing.find("Sensitivity analysis with respect to  T (K)");
  EXPECT_NE(head, std::string::npos);
  if (head == std::string::npos) return 0.0;
  char key[32];
  std::snprintf(key, sizeof key, "Reaction %4d:", reaction);
  const auto at = listing.find(key, head);
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return 0.0;
  const auto s = listing.find("S =", at);
  return std::stod(listing.substr(s + 3, 10));
}

// Tight sensitivity tolerances run: with the parameter derivatives of the
// equations exact, the sensitivities near zero carry no noise that their
// absolute tolerance would see as error.  The extremes of the chart agree
// with those at the default RTOS 2e-3.  The same holds for the exothermic
// centre, whose equations are affine in the rate parameters as well (with
// the integrators' small increments it stopped after 100,000 steps of some
// 4e-11 s at the ignition).  The chart shows three digits: the centre's
// reaction 21 reads 1.22E+05 at the defaults and 1.20E+05 at the tight
// tolerances (and at RTOS 1e-7), hence its 2 %.
TEST_F(SensitivityRun, GlobalSensitivitiesAtTightTolerances) {
  for (const auto& [options, within] : {std::pair{"MOLE     /GSEN     /", 0.01},
                                        std::pair{"MOLE     /CENT    3/GSEN     /", 0.02}}) {
    write_case(options, {}, 1.0e-3, 10, false, Tolerances{nullptr, nullptr, nullptr, nullptr});
    ASSERT_EQ(qt::run_engine(), 0) << options;
    const std::string loose = read_file("listing.txt");
    write_case(options, {}, 1.0e-3, 10, false, Tolerances{nullptr, nullptr, "1.0E-5", "1.0E-11"});
    ASSERT_EQ(qt::run_engine(), 0) << options;
    const std::string tight = read_file("listing.txt");
    EXPECT_NE(tight.find("CONGRATULATION"), std::string::npos) << options;
    for (int r : {11, 17, 21}) {
      EXPECT_NEAR(chart_value(tight, r), chart_value(loose, r), within * std::abs(chart_value(loose, r)))
          << options << " reaction " << r;
    }
  }
}

// GRI-Mech methane (the example, 1 atm and 1400 K, ignition at 3.46 ms) with
// GSens. at the defaults: behind the ignition the sensitivities of the
// species near zero followed the noise of the difference Jacobian, whose
// increments for those species were some 1e-18 mol/m**3, and the run took
// 10,844 steps to 5 ms against 260 without sensitivities.  The
// sensitivities may cost steps, but not ten times as many.
TEST_F(SensitivityRun, GlobalSensitivitiesBehindTheIgnitionOfMethaneKeepTheSteps) {
  const std::string ex = qelkin::testing::source_dir() + "/examples/gri30-methane/";
  long long steps[2] = {0, 0};
  for (int with = 0; with <= 1; ++with) {
    std::string cfg = read_file(ex + "fort.2");
    const std::string from = "TIGN   99/MOLE     /";
    cfg.replace(cfg.find(from), from.size(), with != 0 ? "MOLE     /GSEN     /" : "MOLE     /         /");
    cfg = std::regex_replace(cfg, std::regex("TEND    =[^\n]*\n"), "TEND    =    5.0E-3 \n");
    write_file("fort.2", cfg);
    write_file("fort.4", read_file(ex + "fort.4"));
    write_file("fort.9", read_file(ex + "fort.9"));
    ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << read_file("pre.txt");
    qelsim::run_stats = {};
    ASSERT_EQ(qt::run_engine(), 0) << with;
    steps[with] = qelsim::run_stats.steps;
    const std::string listing = read_file("listing.txt");
    ASSERT_NE(listing.find("CONGRATULATION"), std::string::npos) << with;
    if (with != 0) {
      EXPECT_NE(listing.find("Sensitivity analysis with respect to  T (K)"), std::string::npos);
    }
  }
  ASSERT_GT(steps[0], 100);
  EXPECT_LE(steps[1], 10 * steps[0]) << "plain run " << steps[0] << " steps";
}

// With Tables 2 the tables headed "Normalized Local Sensitivities" show every
// component, and every one of them is normalised by its own peak: O, not
// flagged, shows the same column as in a run where it is flagged.
TEST_F(SensitivityRun, NormalizedTablesNormaliseEveryColumnShown) {
  auto column_o = [](const std::string& listing) {
    const auto l = qt::lines_of(listing);
    std::vector<std::string> col;
    std::size_t i = 0;
    while (i < l.size() && l[i].find("Normalized Local Sensitivities with Respect to Reaction  21") == std::string::npos) ++i;
    while (i < l.size() && l[i].find("t(s)") == std::string::npos) ++i;
    if (i == l.size()) return col;
    // The column of O in the heading.
    const auto at = l[i].find("| O        |");
    if (at == std::string::npos) return col;
    for (std::size_t j = i + 2; j < l.size() && l[j].find('|') != std::string::npos; ++j)
      col.push_back(l[j].substr(at + 1, 10));
    return col;
  };
  write_case("LSEN    1/TABL    2/", {16}, 5.0e-4, 5);
  ASSERT_EQ(qt::run_engine(), 0);
  const auto all = column_o(read_file("listing.txt"));
  write_case("LSEN    1/TABL    1/", {16}, 5.0e-4, 5);
  {
    std::string cfg = read_file("fort.2");
    const std::string o = "O       ,";
    cfg.replace(cfg.find(o), o.size(), "O       *");
    write_file("fort.2", cfg);
    std::remove("fort.3");
    ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0);
  }
  ASSERT_EQ(qt::run_engine(), 0);
  const auto flagged = column_o(read_file("listing.txt"));
  ASSERT_GE(flagged.size(), 5u);
  EXPECT_EQ(all, flagged);
}

// ---- Combinations that cannot carry sensitivities -----------------------------------

class SensitivityRefused : public qt::EngineTest,
                           public ::testing::WithParamInterface<std::vector<std::pair<int, int>>> {};

TEST_P(SensitivityRefused, BeforeTheFirstDataSet) {
  write_file("fort.3", qt::header_with(GetParam()) + qt::data_set({{101325.0, 0}}, {{1.0, 0}}, {{1000.0, 0}},
                                                                   qt::h2_air(), 0.0, 1e-4, 2));
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1),
              "ERROR - SENSITIVITY ANALYSIS \\(OPTIONS ISENS\\., GSENS\\., LSENS\\.\\) NEEDS THE");
  const std::string out = read_file("listing.txt");
  EXPECT_NE(out.find("ERROR - SENSITIVITY ANALYSIS (OPTIONS ISENS., GSENS., LSENS.) NEEDS THE"), std::string::npos)
      << out;
  EXPECT_NE(out.find(" ABNORMAL END "), std::string::npos);
  EXPECT_EQ(out.find("CALCULATION FOR DATA SET"), std::string::npos);
}

// GSens. with EULEX, with zones, with wall heat transfer.
INSTANTIATE_TEST_SUITE_P(Models, SensitivityRefused,
                         ::testing::Values(std::vector<std::pair<int, int>>{{10, 1}, {20, -1}},
                                           std::vector<std::pair<int, int>>{{10, 1}, {32, 2}},
                                           std::vector<std::pair<int, int>>{{10, 1}, {4, 1}}),
                         [](const ::testing::TestParamInfo<std::vector<std::pair<int, int>>>& i) {
                           // The option that GSens. meets: 20 Extrap., 32 Mulzon, 4 Wall.
                           const int option = i.param.back().first;
                           return std::string(option == 20 ? "Eulex" : option == 32 ? "Mulzon" : "Wall");
                         });


// LIMEX at a relative tolerance of 1e-14 gives up (step limit) at about
// 8e-5 s, long before the mixture ignites.  The extremes of the
// sensitivities up to there are some 1e-6 against some 1e2 over the
// ignition, in another ranking: the failed data set prints no overview,
// only its failure.
TEST_F(SensitivityRun, FailedDataSetPrintsNoSensitivityOverview) {
  write_case("GSEN    1/EXTR    1/", {}, 2.0e-4, 4);
  std::string out;
  for (auto& l : qt::lines_of(read_file("fort.3"))) {
    // The short field edited, the full values after it dropped (a file
    // that carries them would refuse the edit as a contradiction).
    if (l.rfind(" AT,RT,ST", 0) == 0)
      l = std::regex_replace(l.substr(0, 72), std::regex("^( AT,RT,ST +\\S+ +)\\S+"), "$011.0000E-14");
    out += l + "\n";
  }
  ASSERT_NE(out.find("1.0000E-14"), std::string::npos);
  write_file("fort.3", out);
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [] { qt::run_engine(); }),
              ::testing::ExitedWithCode(1), "ERROR - INTEGRATION FAILED IN DATA SET NO\\.   1");
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("MORE THAN NSTMAX"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Sensitivity analysis with respect to"), std::string::npos) << listing;
}

// ---- Sensitivity listing of a full run ------------------------------------------------

// The listing from the first sensitivity page to the end of the data set.
std::string sensitivity_pages(const std::string& listing) {
  const auto l = qt::lines_of(listing);
  std::size_t a = 0, b = 0;
  while (a < l.size() && l[a].find("Sensitivity analysis with respect to") == std::string::npos) ++a;
  while (b < l.size() && l[b].find("CONGRATULATION") == std::string::npos) ++b;
  std::string out;
  for (std::size_t i = a; i + 2 < b; ++i) out += l[i] + "\n";
  return out;
}

struct ListingCase {
  const char* options;
  const char* golden;
};
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.golden << " (options " << c.options << ")"; }

class SensitivityListing : public qt::EngineTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(SensitivityListing, FullRunAgainstGolden) {
  // Every reaction is a parameter (GSens.); narrow: bars only; wide: the
  // reaction texts, and initial values of the flagged species only, which
  // are too few for the overview.
  write_case(GetParam().options, {}, 2.0e-4, 4);
  ASSERT_EQ(qt::run_engine(), 0);
  const std::string listing = read_file("listing.txt");
  EXPECT_NE(listing.find("CONGRATULATION"), std::string::npos);
  // With QELKIN_UPDATE_GOLDEN set the pages just written replace the stored
  // ones (review the difference!).
  const std::string golden = qelkin::testing::test_dir() + "/sensset/" + GetParam().golden;
  if (std::getenv("QELKIN_UPDATE_GOLDEN") != nullptr) write_file(golden, sensitivity_pages(listing));
  EXPECT_EQ(sensitivity_pages(listing), read_file(golden));
}

INSTANTIATE_TEST_SUITE_P(Widths, SensitivityListing,
                         ::testing::Values(ListingCase{"GSEN    1/TSO     1/EXTR    2/", "gsens_narrow.listing"},
                                           ListingCase{"GSEN    1/ISEN    1/TPRO    1/EXTR    2/",
                                                       "gsens_wide.listing"}),
                         [](const auto& info) { return qelkin::testing::test_name(info.param.golden); });

}  // namespace
