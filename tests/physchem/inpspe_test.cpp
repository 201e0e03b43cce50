// Reader of the species section: lists, transport regions, capacity check.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "fort3_writer.h"
#include "support/workdir.h"

namespace {

using physchem_test::Fort3;
namespace fortio = diviva::fortio;

const std::vector<std::string> kNames = {"H2", "O2", "H", "O", "OH", "H2O", "HO2"};
const std::vector<double> kXmol = {2.0158e-3, 31.9988e-3, 1.0079e-3, 15.9994e-3, 17.0073e-3, 18.0152e-3, 33.0067e-3};

// Species lists of the problem header for the first ns species, elements H and O.
void species_lists(Fort3& f, int ns, int ne) {
  f.names(" NSYMB      ", {kNames.begin(), kNames.begin() + ns}, 8);
  f.reals(" XMOL       ", {kXmol.begin(), kXmol.begin() + ns}, "%20.13E", " ");
  const std::vector<std::string> sym = {"H", "O"};
  const std::vector<double> emol = {1.0079e-3, 15.9994e-3};
  f.names(" SYME       ", {sym.begin(), sym.begin() + ne}, 2);
  f.reals(" EMOL       ", {emol.begin(), emol.begin() + ne}, "%20.13E", " ");
  const int h[7] = {2, 0, 1, 0, 1, 2, 1}, o[7] = {0, 2, 0, 1, 1, 1, 2};
  std::vector<double> xe;
  for (int i = 0; i < ns; ++i) {
    if (ne >= 1) xe.push_back(h[i] * emol[0] / kXmol[i]);
    if (ne >= 2) xe.push_back(o[i] * emol[1] / kXmol[i]);
  }
  f.reals(" XE         ", xe, "%20.13E", " ");
}

// Transport block for ns species with recognisable values.
void transport_block(Fort3& f, int ns) {
  using physchem_test::fmti;
  const char* labels[3] = {" XLAM(", " XLMO(", " ETA ("};
  for (int b = 0; b < 3; ++b)
    for (int i = 1; i <= ns; ++i)
      f.reals(std::string(labels[b]) + fmti("%4d", i) + ") ",
              {100.0 * (b + 1) + i + 0.1, 100.0 * (b + 1) + i + 0.2, 100.0 * (b + 1) + i + 0.3,
               100.0 * (b + 1) + i + 0.4},
              "%11.4E", " ");
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= i; ++j)
      f.reals(" D(" + fmti("%4d", i) + fmti("%4d", j) + ")", {1000.0 * i + j, 1000.0 * i + j + 0.5, -1.0 * i, -1.0 * j},
              "%11.4E", " ");
  std::vector<double> v(ns);
  const char* lists[5] = {" EPS/K      ", " SIGMA      ", " DI1        ", " DI2        ", " DI3        "};
  for (int l = 0; l < 5; ++l) {
    for (int i = 0; i < ns; ++i) v[i] = 10.0 * (l + 1) + i + 1;
    f.reals(lists[l], v, "%11.4E", " ");
  }
  for (int i = 1; i <= ns; ++i) {
    std::string l1 = " HL,HH(" + fmti("%4d", i) + ")", l2, l3;
    for (int k = 1; k <= 5; ++k) l1 += physchem_test::fmt("%11.4E", i + 0.01 * k) + " ";
    for (int k = 6; k <= 10; ++k) l2 += physchem_test::fmt("%11.4E", i + 0.01 * k) + " ";
    for (int k = 11; k <= 14; ++k) l3 += physchem_test::fmt("%11.4E", i + 0.01 * k) + " ";
    l3 += physchem_test::fmt("%10.3E", 300.0) + " " + physchem_test::fmt("%10.3E", 1000.0) + " " +
          physchem_test::fmt("%10.3E", 5000.0);
    f.line(l1);
    f.line(l2);
    f.line(l3);
  }
}

struct SpeciesReader : qelkin::testing::InWorkDir {
  std::vector<std::string> symb = std::vector<std::string>(60);
  std::vector<std::string> esymb = std::vector<std::string>(8);
  // The species and transport-fit blocks of one reading, on the heap; the
  // stores start as -1 and -5 so that untouched words show.
  std::unique_ptr<diviva::Bxmol> bx = std::make_unique<diviva::Bxmol>();
  std::unique_ptr<diviva::Brspec> bs = std::make_unique<diviva::Brspec>();
  std::span<double> xmol{bx->xmol}, emol{bx->emol}, xe{bx->xe};
  std::span<double> rspec{bs->rspec};
  std::array<int, 9> p = {};  // ipsp1..ipsp9 after the reading

  SpeciesReader() {
    for (std::span<double> v : {xmol, emol, xe}) std::fill(v.begin(), v.end(), -1.0);
    std::fill(rspec.begin(), rspec.end(), -5.0);
  }

  int read(const std::string& text, int ns, int ne, bool transport, int iprint = 1) {
    qelkin::testing::write_file("fort.3", text);
    int ierr = transport ? 0 : 1;
    bs->lrspec = diviva::kLrspec;
    diviva::inpspe(ns, ne, 3, 6, iprint, ierr, symb.data(), esymb.data(), *bx, *bs);
    p = {bs->ipsp1, bs->ipsp2, bs->ipsp3, bs->ipsp4, bs->ipsp5, bs->ipsp6, bs->ipsp7, bs->ipsp8, bs->ipsp9};
    return ierr;
  }
  std::string next_record() {
    std::string l;
    EXPECT_EQ(fortio::read_line(3, l), fortio::IoStat::ok);
    return l;
  }
  void TearDown() override { fortio::close(3); }
};

TEST_F(SpeciesReader, ListsWithoutTransport) {
  Fort3 f;
  species_lists(f, 6, 2);
  f.line("NEXT");
  EXPECT_EQ(read(f.text, 6, 2, false), 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(symb[i], physchem_test::pad(kNames[i], 8));
    EXPECT_DOUBLE_EQ(xmol[i], kXmol[i]);
  }
  EXPECT_EQ(esymb[0], "H       ");
  EXPECT_EQ(esymb[1], "O       ");
  EXPECT_DOUBLE_EQ(emol[1], 15.9994e-3);
  // Composition with leading dimension NS: (i, j) at (j-1)*NS + i.
  EXPECT_NEAR(xe[0 * 6 + 5], 2 * 1.0079e-3 / 18.0152e-3, 1e-13);
  EXPECT_NEAR(xe[1 * 6 + 5], 15.9994e-3 / 18.0152e-3, 1e-13);
  EXPECT_DOUBLE_EQ(xe[1 * 6 + 0], 0.0);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(p[k], 1);
  EXPECT_EQ(rspec[0], -5.0);
  EXPECT_EQ(next_record(), "NEXT");
}

TEST_F(SpeciesReader, NoElementsStillConsumesOneRecordPerList) {
  Fort3 f;
  species_lists(f, 3, 0);
  f.line("NEXT");
  EXPECT_EQ(read(f.text, 3, 0, false), 0);
  EXPECT_EQ(symb[2], "H       ");
  EXPECT_EQ(next_record(), "NEXT");
}

TEST_F(SpeciesReader, TransportRegions) {
  const int ns = 3;
  Fort3 f;
  species_lists(f, ns, 2);
  transport_block(f, ns);
  f.line("NEXT");
  ASSERT_EQ(read(f.text, ns, 2, true), 0);
  const int expect[9] = {1, ns + 1, 2 * ns + 1, 16 * ns + 1, 19 * ns + 1, 23 * ns + 1, 27 * ns + 1, 31 * ns + 1,
                         34 * ns + 1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(p[k], expect[k]) << "pointer " << k + 1;
  auto at = [&](int ptr, int off) { return rspec[ptr - 1 + off]; };
  // Conductivity (XLAM) into region 6, XLMO into 7, viscosity into 5.
  EXPECT_DOUBLE_EQ(at(p[5], 4 * 1 + 2), 102.3);
  EXPECT_DOUBLE_EQ(at(p[6], 4 * 2 + 0), 203.1);
  EXPECT_DOUBLE_EQ(at(p[4], 4 * 0 + 3), 301.4);
  // Pair (k, i, j) at ipsp9 + (k-1) + 4(i-1) + 4NS(j-1), symmetric.
  for (int i = 1; i <= ns; ++i)
    for (int j = 1; j <= i; ++j) {
      const int ij = 4 * (i - 1) + 4 * ns * (j - 1), ji = 4 * (j - 1) + 4 * ns * (i - 1);
      EXPECT_DOUBLE_EQ(at(p[8], ij), 1000.0 * i + j);
      EXPECT_DOUBLE_EQ(at(p[8], ij + 3), -1.0 * j);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(at(p[8], ij + k), at(p[8], ji + k));
    }
  EXPECT_DOUBLE_EQ(at(p[0], 2), 13.0);  // EPS/K of species 3
  EXPECT_DOUBLE_EQ(at(p[1], 0), 21.0);  // SIGMA of species 1
  // DI1, DI2, DI3 interleaved per species.
  EXPECT_DOUBLE_EQ(at(p[7], 3 * 1 + 0), 32.0);
  EXPECT_DOUBLE_EQ(at(p[7], 3 * 1 + 1), 42.0);
  EXPECT_DOUBLE_EQ(at(p[7], 3 * 1 + 2), 52.0);
  // Second copy of the polynomials: low sets, then high sets from 2NS+1+7NS.
  EXPECT_DOUBLE_EQ(at(p[2], 7 * 1 + 0), 2.01);
  EXPECT_DOUBLE_EQ(at(p[2], 7 * ns + 7 * 2 + 6), 3.14);
  EXPECT_DOUBLE_EQ(at(p[3], 3 * 2 + 2), 5000.0);
  EXPECT_EQ(next_record(), "NEXT");
}

TEST_F(SpeciesReader, TransportCapacity) {
  // 46 species need 10028 words and are read; 47 need 10434 and are refused
  // before any record is read.
  const int ns46 = 46;
  Fort3 f;
  std::vector<std::string> names;
  std::vector<double> masses;
  for (int i = 0; i < ns46; ++i) {
    names.push_back("S" + std::to_string(i + 1));
    masses.push_back(1e-3 * (i + 1));
  }
  f.names(" NSYMB      ", names, 8);
  f.reals(" XMOL       ", masses, "%20.13E", " ");
  f.names(" SYME       ", {"H"}, 2);
  f.reals(" EMOL       ", {1.0079e-3}, "%20.13E", " ");
  f.reals(" XE         ", std::vector<double>(ns46, 1.0), "%20.13E", " ");
  transport_block(f, ns46);
  f.line("NEXT");
  ASSERT_EQ(read(f.text, ns46, 1, true), 0);
  EXPECT_EQ(symb[45], "S46     ");
  EXPECT_EQ(next_record(), "NEXT");
  fortio::close(3);

  ::testing::internal::CaptureStdout();
  const int ierr = read("FIRST\n", 47, 1, true);
  fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(out,
            " ++++++      ERROR IN -INPSPE-      ++++++\n"
            " ++++++      ERROR IN -INPSPE-      ++++++\n"
            " ++++++      ERROR IN -INPSPE-      ++++++\n");
  EXPECT_EQ(next_record(), "FIRST");
}

TEST_F(SpeciesReader, EchoOfTheLists) {
  Fort3 f;
  species_lists(f, 6, 2);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(read(f.text, 6, 2, false, 2), 0);
  fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("   H2        O2        H         O         OH        H2O     \n"), std::string::npos) << out;
  EXPECT_NE(out.find("             2.0158E-03  3.1999E-02  1.0079E-03  1.5999E-02  1.7007E-02\n"
                     "             1.8015E-02\n"),
            std::string::npos)
      << out;
}

TEST_F(SpeciesReader, TruncatedFileIsReported) {
  Fort3 f;
  f.names(" NSYMB      ", {"H2", "O2"}, 8);
  ::testing::internal::CaptureStdout();
  const int ierr = read(f.text, 2, 1, false);
  fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ierr, 5);
  EXPECT_NE(out.find("ERROR IN -INPSPE-"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SpeciesReader, NoSpeciesReadsNothing) {
  EXPECT_EQ(read("FIRST\n", 0, 0, false), 0);
  EXPECT_EQ(next_record(), "FIRST");
}

}  // namespace
