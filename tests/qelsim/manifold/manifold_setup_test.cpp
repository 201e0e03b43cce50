// Manifold set-up of option State: the problem file written by the built
// preprocessor from a small hydrogen-air configuration, read into the engine's
// blocks by the header reader; whole engine runs with and without a manifold
// stage; damaged set-up sections; the matrix builder and the basis routine.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/manifold.h"
#include "support/capture.h"
#include "support/folders.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelkin::testing::write_file;
using qelsim::bchis;
using qelsim::bicmat;
using qelsim::blimit;
using qelsim::bmix;
using qelsim::bulimi;

// Species order of the configuration: H2 O2 H O OH H2O HO2 H2O2 N2 AR; state
// component of species i is i + 2.
enum Sp { H2 = 1, O2, H, O, OH, H2O, HO2, H2O2, N2, AR };
constexpr int kNs = 10, kNe = 4, kNhpw = 12;

// fort.3 of the configuration under tests/qelsim/manifold, by the preprocessor.
void make_problem_file() {
  const std::string ex = qelkin::testing::source_dir() + "/examples/h2-air/";
  write_file("fort.2", read_file(qelkin::testing::test_dir() + "/manifold/state.conf"));
  write_file("fort.4", read_file(ex + "fort.4"));
  write_file("fort.9", read_file(ex + "fort.9"));
  std::remove("fort.3");
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
  ASSERT_TRUE(rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << read_file("pre.txt");
}

// Replaces the first occurrence of `from` in fort.3.
void edit_fort3(const std::string& from, const std::string& to) {
  std::string t = read_file("fort.3");
  const auto at = t.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  t.replace(at, from.size(), to);
  write_file("fort.3", t);
}

// Sets option k (1..40) in the two option records of fort.3.
void set_option(int k, int value) {
  std::string t = read_file("fort.3");
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", value);
  const std::size_t line = k > 20 ? t.find('\n') + 1 : 0;
  t.replace(line + static_cast<std::size_t>(12 + 3 * ((k - 1) % 20)), 3, buf);
  write_file("fort.3", t);
}

class ManifoldSetup : public qt::HeaderTest {
 protected:
  static double cmat(int i, int j) { return bicmat.cmat[static_cast<std::size_t>((i - 1) + 8 * (j - 1))]; }
  static double cmati(int i, int j) { return bicmat.cmati[static_cast<std::size_t>((i - 1) + kNhpw * (j - 1))]; }
  static double alim(int i, int j) { return blimit.alim[static_cast<std::size_t>((i - 1) + blimit.nlim * (j - 1))]; }
  static double aulim(int i, int j) {
    return bulimi.aulim[static_cast<std::size_t>((i - 1) + bulimi.nulim * (j - 1))];
  }
};

TEST_F(ManifoldSetup, RecordsOfThePreprocessorFillTheBlocks) {
  make_problem_file();
  read_header();
  const int* ipar = qelsim::bparm.ipar.data();
  ASSERT_EQ(nspec_, kNs);
  EXPECT_EQ(ipar[1], kNhpw);
  EXPECT_EQ(ipar[10], 8) << "NC: 4 element vectors, 2 parametrisation vectors, 2 unit rows";
  EXPECT_EQ(ipar[38], 1);

  // Conserved quantities: unit columns, then the element vectors (H, O, N, AR).
  EXPECT_EQ(cmati(1, 1), 1.0);
  EXPECT_EQ(cmati(2, 2), 1.0);
  EXPECT_EQ(cmati(1, 2), 0.0);
  const std::vector<double> hydrogen = {2, 0, 1, 0, 1, 2, 1, 2, 0, 0};
  for (int i = 1; i <= kNs; ++i) EXPECT_EQ(cmati(i + 2, 3), hydrogen[static_cast<std::size_t>(i - 1)]) << i;
  EXPECT_EQ(cmati(N2 + 2, 5), 2.0);
  EXPECT_EQ(cmati(AR + 2, 6), 1.0);

  // Controlled quantities: element rows 3..6, then "1.0 H2O -1.000 H2" and
  // "OH 0.5 H 0.25 O" (an empty coefficient counts as 1).
  EXPECT_EQ(cmat(1, 1), 1.0);
  EXPECT_EQ(cmat(2, 2), 1.0);
  for (int i = 1; i <= kNs; ++i) EXPECT_EQ(cmat(3, i + 2), hydrogen[static_cast<std::size_t>(i - 1)]) << i;
  for (int j = 1; j <= kNhpw; ++j) {
    const double r7 = j == H2O + 2 ? 1.0 : (j == H2 + 2 ? -1.0 : 0.0);
    const double r8 = j == OH + 2 ? 1.0 : (j == H + 2 ? 0.5 : (j == O + 2 ? 0.25 : 0.0));
    EXPECT_EQ(cmat(7, j), r7) << j;
    EXPECT_EQ(cmat(8, j), r8) << j;
  }
  // Scaling pairs of the six controlling vectors in columns 3..8.
  for (int k = 3; k <= 7; ++k) EXPECT_EQ(qelsim::becva.at(1, k), 0.0);
  EXPECT_EQ(qelsim::becva.at(1, 8), -1.5e-3);
  EXPECT_EQ(qelsim::becva.at(2, 8), 25.0);

  // Domain limits "2. H2O" (0, 100) and "1. H2 3.000 O2" (-1, 50).
  ASSERT_EQ(blimit.nlim, 4);
  EXPECT_EQ(alim(1, 1), 1.0);
  EXPECT_EQ(alim(2, 2), 1.0);
  EXPECT_EQ(alim(3, H2O + 2), 2.0);
  EXPECT_EQ(alim(4, H2 + 2), 1.0);
  EXPECT_EQ(alim(4, O2 + 2), 3.0);
  EXPECT_EQ(alim(4, N2 + 2), 0.0);
  EXPECT_EQ(blimit.b(1, 1), -1e30);
  EXPECT_EQ(blimit.b(2, 2), 1e30);
  EXPECT_EQ(blimit.b(1, 3), 0.0);
  EXPECT_EQ(blimit.b(2, 3), 100.0);
  EXPECT_EQ(blimit.b(1, 4), -1.0);
  EXPECT_EQ(blimit.b(2, 4), 50.0);
  // User limits "o2" (1e-5, 9.99e9) and "4. N2 -1.000 AR" (0.025, 750).
  ASSERT_EQ(bulimi.nulim, 4);
  EXPECT_EQ(aulim(3, O2 + 2), 1.0);
  EXPECT_EQ(aulim(4, N2 + 2), 4.0);
  EXPECT_EQ(aulim(4, AR + 2), -1.0);
  EXPECT_EQ(bulimi.b(1, 3), 1e-5);
  EXPECT_EQ(bulimi.b(2, 3), 9.99e9);
  EXPECT_EQ(bulimi.b(1, 4), 0.025);
  EXPECT_EQ(bulimi.b(2, 4), 750.0);
  EXPECT_EQ(bulimi.b(1, 1), -1e30);

  // Table set-up: CHI 0..1, H(T0) -2e6..3e6 J/kg, P 1..20 bar.
  EXPECT_EQ(bchis.mixfra, 1);
  EXPECT_EQ(bchis.ivh, 1);
  EXPECT_EQ(bchis.ivp, 1);
  EXPECT_EQ(bchis.rg(1, 1), 0.0);
  EXPECT_EQ(bchis.rg(2, 1), 1.0);
  EXPECT_EQ(bchis.rg(3, 1), -2e6);
  EXPECT_EQ(bchis.rg(4, 1), 3e6);
  EXPECT_EQ(bchis.rg(5, 1), 1e5);
  EXPECT_EQ(bchis.rg(6, 1), 2e6);

  // Streams: H2:N2 = 1:1 and air at 1 bar (pressure in item 2, IEQ 1).
  EXPECT_EQ(ipar[9], 1);
  EXPECT_EQ(bchis.c(2, 1), 1e5);
  EXPECT_EQ(bchis.c(2, 2), 1e5);
  EXPECT_NEAR(bchis.c(H2 + 2, 1), 1.0 / (2.01588e-3 + 28.0134e-3), 1e-3);
  EXPECT_EQ(bchis.c(H2 + 2, 1), bchis.c(N2 + 2, 1));
  EXPECT_NEAR(bchis.c(O2 + 2, 2) / bchis.c(N2 + 2, 2), 0.21 / 0.79, 1e-8);
  EXPECT_EQ(bchis.c(H2 + 2, 2), 0.0);
  // Element vectors agree with the species of the stream.
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(bchis.e(1, j), bchis.c(1, j));
    EXPECT_EQ(bchis.e(2, j), bchis.c(2, j));
    for (int e = 1; e <= kNe; ++e) {
      double s = 0;
      for (int i = 1; i <= kNs; ++i) s += cmati(i + 2, e + 2) * bchis.c(i + 2, j);
      EXPECT_NEAR(bchis.e(e + 2, j), s, 1e-8 * (1.0 + std::abs(s))) << "stream " << j << " element " << e;
    }
  }
  // The least-squares map inverts the element vectors of the streams.
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      double s = 0;
      for (int k = 1; k <= kNe + 2; ++k) s += qelsim::bcvb.at(i, k) * bchis.e(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9) << i << "," << j;
    }
  }

  // Mixing point: PHI 0.25, H(T0) 0, H2:O2:N2 = 2:1:3.76; no additional point.
  EXPECT_EQ(qelsim::bimixp.ipmix, 1);
  EXPECT_EQ(bmix.omega, 0.25);
  EXPECT_EQ(bmix.xmixp[0], 0.0);
  EXPECT_GT(bmix.xmixp[1], 0.0);
  EXPECT_NEAR(bmix.xmixp[H2 + 1] / bmix.xmixp[O2 + 1], 2.0, 1e-8);
  EXPECT_NEAR(bmix.xmixp[N2 + 1] / bmix.xmixp[O2 + 1], 3.76, 1e-8);
  EXPECT_EQ(bmix.xmixp[OH + 1], 0.0);

  // Reduced mechanism: one reaction in partial equilibrium, HO2 and H2O2
  // quasi-steady, O with zero rate.
  const auto& r = qelsim::breduc;
  EXPECT_EQ(r.npe, 1);
  EXPECT_EQ(r.nqs, 2);
  EXPECT_EQ(r.nzc, 1);
  ASSERT_EQ(r.list.size(), 4u);
  EXPECT_GT(r.list[0], 0);
  EXPECT_EQ(r.list[1], HO2);
  EXPECT_EQ(r.list[2], H2O2);
  EXPECT_EQ(r.list[3], O);
  EXPECT_EQ(r.start, (std::array<int, 3>{1, 2, 4}));
}

// Reduced-mechanism lists longer than one record of 15 numbers.
TEST_F(ManifoldSetup, LongReducedMechanismListsAreReadAsWritten) {
  make_problem_file();
  edit_fort3("  2 QSS. SPEC. :\n  7  8\n",
             " 17 QSS. SPEC. :\n  1  2  3  4  5  6  7  8  9 10  1  2  3  4  5\n  6  7\n");
  read_header();
  const auto& r = qelsim::breduc;
  ASSERT_EQ(r.nqs, 17);
  EXPECT_EQ(r.list[static_cast<std::size_t>(r.start[1] - 1 + 15)], 6);
  EXPECT_EQ(r.list[static_cast<std::size_t>(r.start[1] - 1 + 16)], 7);
  EXPECT_EQ(r.nzc, 1);
  EXPECT_EQ(r.list.back(), O);
}

TEST_F(ManifoldSetup, StateWithoutManifoldStageRuns) {
  make_problem_file();
  ASSERT_EQ(qt::run_engine("listing.txt"), 0);
  EXPECT_NE(read_file("listing.txt").find("CONGRATULATION"), std::string::npos);
}

// Mansens 1 without GSens. and LSens.: no manifold routine runs, but the data
// set still ends with the "<" record and two separators appended to fort.8.
TEST_F(ManifoldSetup, MansensAloneRunsNoManifoldRoutine) {
  make_problem_file();
  set_option(13, 1);
  set_option(27, 1);
  ASSERT_EQ(qt::run_engine("listing.txt"), 0);
  const auto listing = read_file("listing.txt");
  EXPECT_NE(listing.find("CONGRATULATION"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("ILDM Routine Called"), std::string::npos);
  EXPECT_EQ(listing.find("MANSEN"), std::string::npos);
  const auto fort8 = read_file("fort.8");
  const std::string sep(79, '*');
  const std::string tail = "<\n " + sep + "\n " + sep + "\n";
  ASSERT_GE(fort8.size(), tail.size());
  EXPECT_EQ(fort8.substr(fort8.size() - tail.size()), tail);
}

struct DamageCase {
  const char* what;
  std::string from, to;
  const char* expected;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class ManifoldSetupFatal : public qt::EngineTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ManifoldSetupFatal, EndsWithMessage) {
  const auto& c = GetParam();
  make_problem_file();
  if (c.from == "option") {
    set_option(13, 1);
    // "k=v" items separated by commas.
    for (std::size_t at = 0; at < c.to.size();) {
      const auto end = std::min(c.to.find(',', at), c.to.size());
      const std::string item = c.to.substr(at, end - at);
      const auto eq = item.find('=');
      set_option(std::stoi(item.substr(0, eq)), std::stoi(item.substr(eq + 1)));
      at = end + 1;
    }
  } else {
    edit_fort3(c.from, c.to);
  }
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("listing.txt", [&] { qt::run_engine("listing.txt"); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.expected));
  const auto text = read_file("listing.txt");
  EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
  EXPECT_NE(text.find("ABNORMAL END"), std::string::npos) << c.what;
  EXPECT_EQ(text.find("CONGRATULATION"), std::string::npos) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifoldSetupFatal,
    ::testing::Values(
        DamageCase{"too many controlling vectors", "  6 controlling vectors", " 19 controlling vectors",
                   "Too many controlling vectors in the manifold set-up:    19 >    18"},
        DamageCase{"too many domain limits", "  2 domain limits", " 99 domain limits",
                   "Too many domain limits in the manifold set-up:    99 >    98"},
        DamageCase{"set-up records damaged", "  6 controlling vectors\n 2.0", "  6 controlling vectors\n X.0",
                   "ERROR - OPTION STATE: MANIFOLD SET-UP OF THE PROBLEM FILE"},
        DamageCase{"mixing-point state damaged", "  1 Mixing points       2.500E-01\n 0.0",
                   "  1 Mixing points       2.500E-01\n  0 Additional points\n 0.0",
                   "ERROR - OPTION STATE: MANIFOLD SET-UP OF THE PROBLEM FILE"},
        DamageCase{"too many mixture fractions", "  1 MIX   1 H", "  7 MIX   1 H", "MIXFRA("}),
    qelkin::testing::CaseName());

// ---- Set-up records ----------------------------------------------------------------

class SetupRecords : public qt::EngineTest {};

// Two species, one element, no controlling vectors, one domain limit, no user
// limits: the count records follow each other directly.
TEST_F(SetupRecords, EmptyListsReadNoRecords) {
  write_file("fort.31",
             "ELEMENT COMPOSITION OF THE SPECIES\n 2.000000000E+00 1.000000000E+00\n  0 controlling vectors\n"
             "  1 domain limits      \n 0.000000000E+00-3.000000000E+00\n 1.000000000E+00 2.000000000E+00\n"
             "  0 Update Limits       \nNEXT\n");
  std::vector<double> rve(2), gve(40, -1), xlim(200), uxlim(200, -1), ecva(64, -1), blim(200), bulim(200, -1);
  qelsim::SetupVectors v{
      .rve = rve.data(), .ngve = -1, .gve = gve.data(), .nls = -1, .xlim = xlim.data(), .nuls = -1, .uxlim = uxlim.data()};
  const int& ngve = v.ngve;
  const int& nls = v.nls;
  const int& nuls = v.nuls;
  int ierr = -1;
  qelsim::genpma(31, 2, 1, v, &ecva[4], 18, &blim[4], &bulim[4], 98, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rve, (std::vector<double>{2.0, 1.0}));
  EXPECT_EQ(ngve, 0);
  EXPECT_EQ(nls, 1);
  EXPECT_EQ(nuls, 0);
  EXPECT_EQ(xlim[1], -3.0);
  EXPECT_EQ(blim[4], 1.0);
  EXPECT_EQ(blim[5], 2.0);
  EXPECT_EQ(ecva[4], -1.0);
  EXPECT_EQ(gve[0], -1.0);
  std::string next(4, ' ');
  ASSERT_EQ(diviva::fortio::read(31, "(A4)", {next}), diviva::fortio::IoStat::ok);
  EXPECT_EQ(next, "NEXT");
  diviva::fortio::close(31);

  // A block that ends early gives code 2.
  write_file("fort.31", "ELEMENT COMPOSITION OF THE SPECIES\n 2.000000000E+00 1.000000000E+00\n  1 controlling\n");
  qelsim::genpma(31, 2, 1, v, &ecva[4], 18, &blim[4], &bulim[4], 98, ierr);
  EXPECT_EQ(ierr, 2);
  diviva::fortio::close(31);
}

// ---- Matrix builder and basis -------------------------------------------------------

TEST(Setmat, UnitRowsThenVectorsAndSizes) {
  // N = 3 species, NE = 1, no controlling vectors, one domain limit.
  double rve[] = {1, 2, 3};
  double xlim[] = {4, 5, 6};
  std::vector<double> cm(40, -1), cmi(40, -1), al(40, -1), aul(40, -1);
  qelsim::SetupMatrices m{.cmat = cm, .cmati = cmi, .alim = al, .aulim = aul};
  qelsim::setmat(6, 5, m, 3, 1, {.rve = rve, .ngve = 0, .nls = 1, .xlim = xlim, .nuls = 0});
  EXPECT_EQ(m.nhpw, 5);
  EXPECT_EQ(m.nc, 2);
  EXPECT_EQ(m.ncs, 3);
  EXPECT_EQ(m.nlim, 3);
  EXPECT_EQ(m.nulim, 2);
  EXPECT_EQ(std::vector<double>(cm.begin(), cm.begin() + 10), (std::vector<double>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<double>(cmi.begin(), cmi.begin() + 15),
            (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 3}));
  // ALIM (3 x 5): row 3 = (0, 0, 4, 5, 6).
  EXPECT_EQ(std::vector<double>(al.begin(), al.begin() + 15),
            (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 5, 0, 0, 6}));
}

class SetmatListing : public qt::EngineTest {};

TEST_F(SetmatListing, ShortArrayAndUnknownEquationSystemAreReported) {
  double rve[] = {1, 2, 3};
  std::vector<double> cm(40), cmi(40), al(40), aul(40);
  qelsim::SetupMatrices m{.nhpw = -7, .cmat = cm, .cmati = cmi, .alim = al, .aulim = aul};
  const int& nhpw = m.nhpw;
  qt::with_listing("out.txt", [&] { qelsim::setmat(6, 3, m, 3, 1, {.rve = rve}); });
  auto text = read_file("out.txt");
  EXPECT_NE(text.find(" Program not able to handle equation system IEQ=  3"), std::string::npos) << text;
  EXPECT_NE(text.find(" +++++ Error in -SETMAT- +++++"), std::string::npos);
  EXPECT_EQ(nhpw, -7);
  m.cmati = std::span<double>(cmi.data(), 10);
  qt::with_listing("out.txt", [&] { qelsim::setmat(6, 1, m, 3, 1, {.rve = rve}); });
  text = read_file("out.txt");
  EXPECT_NE(text.find(" Supplied array for matrix of conserved quantities not big enough,   15 >   10"),
            std::string::npos)
      << text;
}

TEST(Orbas, BasisSpansTheGivenVector) {
  const double s = 1.0 / std::sqrt(2.0);
  const double a[] = {s, s};
  double b[4] = {}, rw[16] = {};
  int iw[4] = {}, ierr = -1;
  for (int iopt : {1, 2, -1}) {
    qelsim::orbas(2, 1, iopt > 0 ? 2 : 1, a, 2, b, 16, rw, 4, iw, iopt, ierr);
    ASSERT_EQ(ierr, 0);
    // Orthonormal columns (or rows).
    EXPECT_NEAR(b[0] * b[0] + b[1] * b[1], 1.0, 1e-14);
    EXPECT_NEAR(b[2] * b[2] + b[3] * b[3], 1.0, 1e-14);
    EXPECT_NEAR(b[0] * b[2] + b[1] * b[3], 0.0, 1e-14);
    if (iopt == 2) {
      EXPECT_EQ(b[0], s);
      EXPECT_EQ(b[1], s);
    } else if (iopt == 1) {
      EXPECT_NEAR(std::abs(b[0] * s + b[1] * s), 1.0, 1e-14);
    } else {
      // Rows: the first row is +-(s, s).
      EXPECT_NEAR(std::abs(b[0] * s + b[2] * s), 1.0, 1e-14);
    }
  }
  qelsim::orbas(2, 1, 2, a, 2, b, 3, rw, 4, iw, 1, ierr);
  EXPECT_EQ(ierr, 7);
  qelsim::orbas(2, 1, 2, a, 2, b, 16, rw, 0, iw, 1, ierr);
  EXPECT_EQ(ierr, 8);
}

TEST(Orbas, TransposeTwiceAndPermutation) {
  double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  qelsim::dtrad(3, 3, a);
  EXPECT_EQ(std::vector<double>(a, a + 9), (std::vector<double>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
  qelsim::dtrad(3, 3, a);
  EXPECT_EQ(std::vector<double>(a, a + 9), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  double b[9] = {};
  qelsim::permat(1, 3, 1, a, b);  // rows 2, 3 first, then row 1
  EXPECT_EQ(std::vector<double>(b, b + 9), (std::vector<double>{2, 3, 1, 5, 6, 4, 8, 9, 7}));
  qelsim::permat(3, 3, 1, a, b);
  EXPECT_EQ(std::vector<double>(b, b + 9), (std::vector<double>{5, 6, 4, 8, 9, 7, 2, 3, 1}));
}

}  // namespace
