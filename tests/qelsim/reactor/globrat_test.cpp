// Global (complex) reactions: real reaction orders, the guard against used-up
// reactants, the participant rules, the reaction limit, and an engine run
// whose global reaction has a known closed-form solution.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/reactor/reactor.h"
#include "tests/qelsim/qelsim_support.h"
#include "support/capture.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;

constexpr double R = 8.3143;

// One global reaction: reactants (species, coefficient, order), products
// (species, coefficient), and A, b, E.
void set_reaction(int l, std::vector<std::array<double, 3>> reac, std::vector<std::array<double, 2>> prod, double a,
                  double b, double e) {
  auto& g = qelsim::bcre;
  for (int k = 0; k < 6; ++k) {
    g.nums[l][k] = 0;
    g.stobr[l][k] = 0.0;
    g.ord[l][k] = 0.0;
  }
  for (std::size_t k = 0; k < reac.size(); ++k) {
    g.nums[l][k] = static_cast<int>(reac[k][0]);
    g.stobr[l][k] = reac[k][1];
    g.ord[l][k] = reac[k][2];
  }
  for (std::size_t k = 0; k < prod.size(); ++k) {
    g.nums[l][3 + k] = static_cast<int>(prod[k][0]);
    g.stobr[l][3 + k] = prod[k][1];
  }
  g.abr[l] = a;
  g.tbr[l] = b;
  g.ebr[l] = e;
}

class GlobalRates : public ::testing::Test {
 protected:
  void SetUp() override { qelsim::bcre = qelsim::Bcre{}; }
  void TearDown() override { qelsim::bcre = qelsim::Bcre{}; }
};

TEST_F(GlobalRates, HalfOrderStaysAHalfPower) {
  // 2 A + 0.5 B -> C with orders 0.5 and 1.5.
  set_reaction(0, {{1, 2.0, 0.5}, {2, 0.5, 1.5}}, {{3, 1.0}}, 3.0e4, 0.7, 5.0e4);
  qelsim::bcre.nbrut = 1;
  const double c[3] = {4.0, 0.25, 1.0};
  double om[3] = {1.0, 2.0, 3.0};
  const double t = 1200.0;
  qelsim::horwre(3, 0.0, c, t, 6, om);
  const double r = 3.0e4 * std::pow(t, 0.7) * std::exp(-5.0e4 / (R * t)) * std::sqrt(4.0) * std::pow(0.25, 1.5);
  EXPECT_NEAR(om[0], 1.0 - 2.0 * r, 1e-12 * r);
  EXPECT_NEAR(om[1], 2.0 - 0.5 * r, 1e-12 * r);
  EXPECT_NEAR(om[2], 3.0 + r, 1e-12 * r);
}

TEST_F(GlobalRates, UsedUpReactantStopsTheReaction) {
  set_reaction(0, {{1, 1.0, 0.5}, {2, 1.0, 1.0}}, {{3, 1.0}}, 1.0, 0.0, 0.0);
  qelsim::bcre.nbrut = 1;
  for (double c1 : {0.0, -1e-12}) {
    const double c[3] = {c1, 1.0, 1.0};
    double om[3] = {0.5, 0.5, 0.5};
    qelsim::horwre(3, 0.0, c, 1000.0, 6, om);
    for (double v : om) EXPECT_EQ(v, 0.5);
  }
}

TEST_F(GlobalRates, ParticipantRules) {
  // Order 0 and an empty slot give no factor, but a species with order 0 is
  // consumed; a species on both sides gets both contributions.
  set_reaction(0, {{1, 1.0, 0.0}, {2, 2.0, 1.0}}, {{2, 1.0}, {3, 1.0}}, 10.0, 0.0, 0.0);
  qelsim::bcre.nbrut = 1;
  const double c[3] = {7.0, 3.0, 0.0};
  double om[3] = {0.0, 0.0, 0.0};
  qelsim::horwre(3, 0.0, c, 800.0, 6, om);
  const double r = 10.0 * 3.0;
  EXPECT_DOUBLE_EQ(om[0], -r);
  EXPECT_DOUBLE_EQ(om[1], -2.0 * r + r);
  EXPECT_DOUBLE_EQ(om[2], r);
  // A negative order divides.
  set_reaction(0, {{1, 1.0, -1.0}}, {{3, 1.0}}, 10.0, 0.0, 0.0);
  double om2[3] = {0.0, 0.0, 0.0};
  qelsim::horwre(3, 0.0, c, 800.0, 6, om2);
  EXPECT_DOUBLE_EQ(om2[2], 10.0 / 7.0);
}

TEST_F(GlobalRates, NoGlobalReactionLeavesTheRatesAlone) {
  const double c[2] = {1.0, 1.0};
  double om[2] = {0.25, -0.25};
  qelsim::horwre(2, 0.0, c, 1000.0, 6, om);
  EXPECT_EQ(om[0], 0.25);
  EXPECT_EQ(om[1], -0.25);
}

TEST_F(GlobalRates, MoreThanTwentyReactionsEndTheRun) {
  qelsim::bcre.nbrut = 21;
  const double c[2] = {1.0, 1.0};
  double om[2] = {0.0, 0.0};
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelsim::horwre(2, 0.0, c, 1000.0, 6, om); }),
              ::testing::ExitedWithCode(1), "TOO MANY COMPLEX REACTIONS");
}

TEST_F(GlobalRates, SpeciesNumberBeyondTheStateEndsTheRun) {
  set_reaction(0, {{3, 1.0, 1.0}}, {{1, 1.0}}, 1.0, 0.0, 0.0);
  qelsim::bcre.nbrut = 1;
  const double c[2] = {1.0, 1.0};
  double om[2] = {0.0, 0.0};
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelsim::horwre(2, 0.0, c, 1000.0, 6, om); }),
              ::testing::ExitedWithCode(1), "SPECIES NUMBER   3 OF COMPLEX REACTION  1 IS NOT A SPECIES");
}

// Engine run at a prescribed 300 K and constant volume, where the elementary
// hydrogen-oxygen chemistry is frozen: the global reaction
// H2 + 0.5 O2 -> H2O with r = k [H2] [O2]^0.5 keeps [H2] = 2 [O2] and gives
// d[O2]/dt = -k [O2]^1.5, so [O2]^-0.5 = [O2]0^-0.5 + k t / 2.
class GlobalRun : public qt::EngineTest {};

std::string global_reaction_records(double k) {
  char buf[256];
  std::string s = "    1 COMPLEX REACTIONS\n";
  // Species of the fixture: H2 H O O2 OH H2O HO2 H2O2 N2 AR.
  std::snprintf(buf, sizeof buf, " STOBR      %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f \n", 1.0, 0.5, 0.0, 1.0, 0.0, 0.0);
  s += buf;
  std::snprintf(buf, sizeof buf, " NUMS       %4d   %4d   %4d   %4d   %4d   %4d   \n", 1, 4, 0, 6, 0, 0);
  s += buf;
  std::snprintf(buf, sizeof buf, " ORD        %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f \n", 1.0, 0.5, 0.0, 0.0, 0.0, 0.0);
  s += buf;
  std::snprintf(buf, sizeof buf, " ABR,TBR,EBR%11.4E %11.4E %11.4E \n", k, 0.0, 0.0);
  s += buf;
  return s;
}

TEST_F(GlobalRun, HalfOrderReactionFollowsItsClosedForm) {
  const double k = 800.0, tend = 1e-3;
  std::string h = qt::header_with({{1, 1}, {2, 1}, {35, 1}});
  const std::string mark = "    0 COMPLEX REACTIONS\n";
  const auto pos = h.find(mark);
  ASSERT_NE(pos, std::string::npos);
  h.replace(pos, mark.size(), global_reaction_records(k));
  qelkin::testing::write_file("fort.3", h + qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{300.0, 0.0}},
                                                         qt::h2_air(), 0.0, tend, 10.0, 1e-12, 1e-8));
  ASSERT_EQ(qt::run_engine(), 0);
  qt::reset_units();
  // Last row of the result table: t, T, C, P, then the concentrations.
  const auto lines = qt::lines_of(read_file("fort.29"));
  ASSERT_GE(lines.size(), 4u);
  auto values = [](const std::string& line) {
    std::istringstream row(line);
    std::vector<double> v;
    for (double x; row >> x;) v.push_back(x);
    return v;
  };
  const auto v0 = values(lines[3]);
  const auto v = values(lines[lines.size() - 2]);
  ASSERT_GE(v0.size(), 14u);
  ASSERT_GE(v.size(), 14u);
  EXPECT_NEAR(v[0], tend, 1e-12);
  const double o20 = v0[4 + 3];
  EXPECT_NEAR(o20, v0[2] / 6.76, 1e-5 * o20);
  const double o2 = 1.0 / std::pow(1.0 / std::sqrt(o20) + 0.5 * k * tend, 2);
  EXPECT_NEAR(v[4 + 3], o2, 1e-5 * o20);            // O2
  EXPECT_NEAR(v[4 + 0], 2.0 * o2, 2e-5 * o20);      // H2
  EXPECT_NEAR(v[4 + 5], 2.0 * (o20 - o2), 2e-5 * o20);  // H2O
  EXPECT_LT(o2, 0.7 * o20);  // the reaction has gone a good way
}

}  // namespace
