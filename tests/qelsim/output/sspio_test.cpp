// Named-vector blocks: the written block against a text made by hand from
// its record layout, reading it back, the failures, and initial values read
// and converted.

#include "qelsim/output/sspio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "support/capture.h"
#include "support/folders.h"
#include "tests/qelsim/constant_cp_gas.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
using Vec = std::vector<double>;
using Names = std::vector<std::string>;

constexpr int unit = 44;

using qelsim::testing::rstrip_lines;

class NamedVectors : public qs::testing::EngineTest {
 protected:
  void TearDown() override {
    if (fio::is_open(unit)) fio::close(unit);
    EngineTest::TearDown();
  }
  void write_block() {
    std::string text = "hello";
    int ierr = -9;
    fio::open(unit, "block.dat", fio::OpenStatus::replace);
    qs::inout3(1, 5, text, 6, unit, {.n = 2, .v = v1.data(), .names = n1.data()},
               {.n = 3, .v = v2.data(), .names = n2.data()}, {.n = 1, .v = v3.data(), .names = n3.data()}, ierr);
    EXPECT_EQ(ierr, 0);
    fio::close(unit);
  }
  Vec v1 = {1.5e6, 1e5}, v2 = {10.0, 0.25, -3.0}, v3 = {0.0};
  Names n1 = {"H", "P"}, n2 = {"H2", "O2", "H2O"}, n3 = {"T"};
};

TEST_F(NamedVectors, BlockLayoutAndReadBack) {
  write_block();
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("block.dat")),
            qelkin::testing::read_file(qelkin::testing::test_dir() + "/output/sspio/block.txt"));

  Vec a(2), b(3), c(1);
  Names na(2), nb(3), nc(1);
  std::string text;
  int ierr = -9;
  fio::open(unit, "block.dat", fio::OpenStatus::old);
  qs::inout3(0, 0, text, 6, unit, {.n = 2, .v = a.data(), .names = na.data()},
             {.n = 3, .v = b.data(), .names = nb.data()}, {.n = 1, .v = c.data(), .names = nc.data()}, ierr);
  EXPECT_EQ(ierr, 0);
  qs::inout3(-1, 5, text, 6, unit, {.n = 2, .v = a.data(), .names = na.data()},
             {.n = 3, .v = b.data(), .names = nb.data()}, {.n = 1, .v = c.data(), .names = nc.data()}, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(a, v1);
  EXPECT_EQ(b, v2);
  EXPECT_EQ(c, v3);
  EXPECT_EQ(na, (Names{"H       ", "P       "}));
  EXPECT_EQ(nb[2], "H2O     ");
  EXPECT_EQ(nc[0], "T       ");
  // Past the last block: end of file, no message, no stop.
  qs::inout3(-1, 5, text, 6, unit, {.n = 2, .v = a.data(), .names = na.data()},
             {.n = 3, .v = b.data(), .names = nb.data()}, {.n = 1, .v = c.data(), .names = nc.data()}, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST_F(NamedVectors, ValuesOnlyWithoutHeader) {
  std::string text;
  int ierr = -9;
  fio::open(unit, "vals.dat", fio::OpenStatus::replace);
  qs::inout3(2, 0, text, 6, unit, {.n = 2, .v = v1.data(), .names = n1.data()},
             {.n = 3, .v = v2.data(), .names = n2.data()}, {.n = 0, .v = v3.data(), .names = n3.data()}, ierr);
  fio::close(unit);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("vals.dat")),
            "  1.50000000E+06  1.00000000E+05  1.00000000E+01  2.50000000E-01 -3.00000000E+00\n");
}

struct Bad {
  const char* what;
  const char* file;
  const char* message;
};
void PrintTo(const Bad& b, std::ostream* os) { *os << b.what; }

class BadBlock : public NamedVectors, public ::testing::WithParamInterface<Bad> {};

TEST_P(BadBlock, EndsTheRunWithItsMessage) {
  {
    std::FILE* f = std::fopen("bad.dat", "w");
    std::fputs(GetParam().file, f);
    std::fclose(f);
  }
  auto read_bad = [] {
    (void)std::freopen("death.txt", "w", stdout);
    Vec a(2), b(3), c(1);
    Names na(2), nb(3), nc(1);
    std::string text;
    int ierr = 0;
    fio::open(unit, "bad.dat", fio::OpenStatus::old);
    qs::inout3(-1, 0, text, 6, unit, {.n = 2, .v = a.data(), .names = na.data()},
               {.n = 3, .v = b.data(), .names = nb.data()}, {.n = 1, .v = c.data(), .names = nc.data()}, ierr);
  };
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("death.txt", [&] { read_bad(); }), ::testing::ExitedWithCode(1),
              qelkin::testing::regex_literal(GetParam().message));
  const std::string out = qelkin::testing::read_file("death.txt");
  EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
  EXPECT_NE(out.find(" Error in INOUT3 "), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Inout3, BadBlock,
    ::testing::Values(Bad{"other_count", ">DAT     5\n\n     H\n", "Input data do not fit"},
                      Bad{"no_names", ">DAT     6\n", "Input data incomplete"},
                      Bad{"values_end_early", ">DAT     6\n\n     H  P  H2  O2  H2O\n     T\n  1.0  2.0\n",
                          "Input data incomplete"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(NamedVectors, InitialValuesAreReadAndConverted) {
  qs::testing::ConstCpSpecies species({0.028, 0.032, 0.004}, {29.1, 29.4, 20.8});
  const Vec phi = {20.0, 5.0, 30.0};
  Vec st = {species.enthalpy(phi, 1200.0), 2e5}, sp = phi;
  Names ns1 = {"h", "p"}, ns2 = {"N2", "O2", "H2"};
  std::string text = "start";
  int ierr = 0;
  fio::open(unit, "iva.dat", fio::OpenStatus::replace);
  qs::inout3(1, 5, text, 6, unit, {.n = 2, .v = st.data(), .names = ns1.data()},
             {.n = 3, .v = sp.data(), .names = ns2.data()}, {.n = 0, .v = nullptr, .names = nullptr}, ierr);
  fio::close(unit);

  Vec a(2), b(3), c(3);
  Names na(2), nb(3);
  double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
  int ifail = -1;
  fio::open(unit, "iva.dat", fio::OpenStatus::old);
  qs::testing::with_listing("iva.txt", [&] {
    qs::getiva(1, 1, unit, 6, {.n = 2, .v = a.data(), .names = na.data()}, {.n = 3, .v = b.data(), .names = nb.data()},
               {.n = 0, .v = nullptr, .names = nullptr}, t, ctot, c.data(), rho, h, p, ifail);
  });
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(b, phi);
  EXPECT_NEAR(t, 1200.0, 1e-6);
  EXPECT_NEAR(p, 2e5, 1e-6);
  // Ideal gas: c_i = phi_i rho, rho = p / (R T sum phi).
  const double rho_ideal = 2e5 / (8.3143 * 1200.0 * 55.0);
  EXPECT_NEAR(rho, rho_ideal, 1e-3 * rho_ideal);
  EXPECT_NEAR(c[0], 20.0 * rho, 1e-9 * c[0]);
  EXPECT_NE(qelkin::testing::read_file("iva.txt").find("===>  initial values read from unit 44"), std::string::npos);

  // Nothing more in the file.
  qs::testing::with_listing("iva.txt", [&] {
    qs::getiva(1, 1, unit, 6, {.n = 2, .v = a.data(), .names = na.data()}, {.n = 3, .v = b.data(), .names = nb.data()},
               {.n = 0, .v = nullptr, .names = nullptr}, t, ctot, c.data(), rho, h, p, ifail);
  });
  EXPECT_EQ(ifail, 1);
}

}  // namespace
