// Transport step: collision integrals, least-squares fits, kinetic-theory
// properties, the database reader, the transport records, and whole runs.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/transport.h"
#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

// ---- Collision integrals --------------------------------------------------------

struct OmegaCase {
  int kind;
  double tstar, dstar, expected, tol;
};

TEST(CollisionIntegral, TableInterpolationAndHighTemperatureForm) {
  const OmegaCase cases[] = {
      {2, 300.0 / 97.53, 0.0, 1.03243, 5e-6},  // stencil 3.0, 3.5, 4.0
      {2, 1.0, 0.0, 1.593, 1e-6},              // grid point
      {1, 1.0, 1.0, 1.665, 1e-6},
      {1, 0.6, 2.5, 3.747, 1e-5},
      {2, 0.1 + 1e-7, 0.0, 4.1, 1e-4},
      {1, 100.0, 0.5, 0.5182, 1e-6},  // last interval, stencil 50, 75, 100
      {2, 100.0, 2.5, 0.5885, 1e-6},
      {1, 150.0, 0.0, 0.623 - 0.00136 * 150 + 3.46e-6 * 22500 - 3.43e-9 * 3375000, 1e-12},
      {2, 150.0, 0.0, 0.703 - 0.00146 * 150 + 3.57e-6 * 22500 - 3.43e-9 * 3375000, 1e-12},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const double v = qelpre::mxiome(c.kind, c.tstar, c.dstar, 6, ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(v, c.expected, c.tol) << c.kind << " " << c.tstar << " " << c.dstar;
  }
  // Between grid values the integral falls with temperature and rises with
  // the dipole moment.
  bool ok = false;
  double prev = 10.0;
  for (double t = 0.15; t < 100.0; t *= 1.1) {
    const double v = qelpre::mxiome(1, t, 0.0, 6, ok);
    EXPECT_LT(v, prev) << t;
    prev = v;
  }
  EXPECT_LT(qelpre::mxiome(2, 2.2, 0.3, 6, ok), qelpre::mxiome(2, 2.2, 1.2, 6, ok));
}

// The table against the published reduced collision integrals of the
// Stockmayer potential (Monchick and Mason, J. Chem. Phys. 35 (1961) 1676):
// Omega(2,2)* as published, Omega(1,1)* = Omega(2,2)*/A* from the published
// A*, both to four digits; cells marked "kept" are the values the fits have
// always used and must stay exactly.  Every grid point is also reproduced by
// the interpolation where it has a stencil (rows above T* = 0.1).
TEST(CollisionIntegral, TableAgreesWithThePublishedValues) {
  std::ifstream in(qelkin::testing::test_dir() + "/transport/omega-stockmayer.tsv");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line.rfind("tstar\tdeltastar\tomega11\tomega22", 0), 0u);
  const auto cells = qelpre::collision_table();
  ASSERT_EQ(cells.size(), 37u * 8u);
  std::size_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream row(line);
    double tstar = 0, dstar = 0, om11 = 0, om22 = 0, astar = 0;
    std::string src11, src22;
    row >> tstar >> dstar >> om11 >> om22 >> astar >> src11 >> src22;
    ASSERT_FALSE(row.fail()) << line;
    ASSERT_LT(n, cells.size());
    const auto& c = cells[n++];
    SCOPED_TRACE("T* = " + std::to_string(tstar) + ", delta* = " + std::to_string(dstar));
    EXPECT_EQ(c.tstar, static_cast<double>(static_cast<float>(tstar)));
    EXPECT_EQ(c.dstar, static_cast<double>(static_cast<float>(dstar)));
    struct Col {
      double code, published;
      const std::string& source;
    };
    for (const Col& col : {Col{c.omega11, om11, src11}, Col{c.omega22, om22, src22}}) {
      if (col.source == "kept") {
        EXPECT_EQ(col.code, static_cast<double>(static_cast<float>(col.published)));
      } else {
        EXPECT_NEAR(col.code, col.published, 2e-3 * col.published) << col.source;
      }
    }
    if (c.tstar > 0.15) {
      bool ok = false;
      EXPECT_NEAR(qelpre::mxiome(1, c.tstar, c.dstar, 6, ok), c.omega11, 1e-12);
      EXPECT_TRUE(ok);
      EXPECT_NEAR(qelpre::mxiome(2, c.tstar, c.dstar, 6, ok), c.omega22, 1e-12);
      EXPECT_TRUE(ok);
    }
  }
  EXPECT_EQ(n, cells.size());
}

class Transport : public ReaderTest {};

TEST_F(Transport, CollisionIntegralOutsideTheTable) {
  const std::string undefined = "\n     ERROR: Collision integral undefined in -MXIOME-\n";
  const std::string table = "\n     ERROR: Table of collision integrals in -MXIOME- incorrect\n";
  struct Bad {
    double tstar, dstar;
    std::string message;
  };
  const Bad cases[] = {{0.1, 0.0, table},   {0.09999, 0.0, table}, {0.0999, 0.0, undefined},
                       {150.0, 0.5, undefined}, {600.0, 0.0, undefined}, {1.0, 2.6, undefined},
                       {1.0, -0.5, undefined}};
  for (const auto& c : cases) {
    bool ok = true;
    qelpre::mxiome(1, c.tstar, c.dstar, kList, ok);
    EXPECT_FALSE(ok) << c.tstar << " " << c.dstar;
    EXPECT_EQ(listing(), c.message) << c.tstar << " " << c.dstar;
    std::remove("fort.16");
  }
}

TEST(CollisionIntegral, BlendedInterpolation) {
  const double xs[3] = {1.0, 2.0, 4.0};
  const double line[3] = {3.0, 5.0, 9.0};  // 2x + 1
  for (double x : {0.5, 1.0, 1.7, 2.0, 3.1, 4.0, 5.0}) {
    double r = 0.0;
    qelpre::mxiint(x, xs, line, r);
    EXPECT_NEAR(r, 2 * x + 1, 1e-13) << x;
  }
  const double ys[3] = {1.0, 7.0, 2.0};
  double r = 0.0;
  qelpre::mxiint(2.0, xs, ys, r);
  EXPECT_EQ(r, 7.0);
  qelpre::mxiint(1.0, xs, ys, r);
  EXPECT_EQ(r, 1.0);
  qelpre::mxiint(4.0, xs, ys, r);
  EXPECT_EQ(r, 2.0);
  double ratio = 0.0;
  qelpre::mxipar(298.0, 97.53, ratio);
  EXPECT_EQ(ratio, 1.0);
  qelpre::mxipar(2000.0, 97.53, ratio);
  EXPECT_GT(ratio, 1.0);  // more collisions to relax rotation when hot
}

// ---- Fits ---------------------------------------------------------------------------

TEST_F(Transport, FitRecoversACubicInLogT) {
  const int m = 25;
  std::vector<double> t(m), v(m), vf(m), a(4 * m), w1(m), w2(m), c(4);
  const double coef[4] = {-12.0, 1.5, -0.05, 0.002};
  for (int i = 0; i < m; ++i) {
    t[i] = 200.0 + 100.0 * i;
    const double x = std::log(t[i]);
    v[i] = std::exp(coef[0] + x * (coef[1] + x * (coef[2] + x * coef[3])));
  }
  double err = 1.0;
  int imax = 0;
  bool ok = false;
  qelpre::logfit(m, 4, t.data(), v.data(), vf.data(), c.data(), err, imax, kList, a.data(), w1.data(), w2.data(), ok,
                 0);
  ASSERT_TRUE(ok);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], coef[k], 1e-6 * std::max(1.0, std::fabs(coef[k])));
  EXPECT_LT(err, 1e-9);
  EXPECT_EQ(listing(), "");
}

TEST_F(Transport, FitFailures) {
  std::vector<double> t = {300, 300, 300, 300, 300}, v(5, 1.0), vf(5), a(20), w1(5), w2(5), c(4);
  double err = 0;
  int imax = 0;
  bool ok = true;
  // Three points for four coefficients.
  qelpre::logfit(3, 4, t.data(), v.data(), vf.data(), c.data(), err, imax, kList, a.data(), w1.data(), w2.data(), ok,
                 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(listing(), "\n     NUMBER OF UNKNOWN VALUES IN -INIAGL- TOO LARGE\n      STATIONARITY IN -GENLAM-(AGL)\n");
  std::remove("fort.16");
  // All points at one temperature: singular normal equations.
  ok = true;
  qelpre::logfit(5, 4, t.data(), v.data(), vf.data(), c.data(), err, imax, kList, a.data(), w1.data(), w2.data(), ok,
                 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(listing(), "\n     STATIONARITY IN -INIAGL-\n      STATIONARITY IN -GENLAM-(AGL)\n");
}

// ---- Properties of species ----------------------------------------------------------

// Thermodynamic data and molar masses of named species with the NASA data of
// another species (so that names can be varied).
struct Species {
  std::unique_ptr<qelpre::Run> run = std::make_unique<qelpre::Run>();
  void load(const std::vector<std::pair<std::string, Thermo>>& list) {
    std::vector<Thermo> t;
    auto& r = *run;
    r.ns = static_cast<int>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      Thermo th = list[i].second;
      th.name = list[i].first;
      t.push_back(th);
      r.nsymb[i] = qelpre::fixlen(list[i].first, 8);
    }
    write_file("fort.12", thermo_text(t));
    bool ok = false;
    qelpre::genthe(r.ns, 12, kList, r.nsymb.data(), 0, r.ncheck.data(), r.hcpl.data(), r.hcph.data(), r.hinf.data(),
                   r.sele.data(), r.nele.data(), ok);
    ASSERT_TRUE(ok);
    qelpre::elecom(r.ns, r.sele.data(), r.nele.data(), qelpre::NEMAX, r.ne, r.syme.data(), r.ncompe.data(),
                   r.xe.data(), r.xmol.data(), r.emol.data(), kList, ok);
    ASSERT_TRUE(ok);
  }
};

struct Params {
  std::vector<int> geo;
  std::vector<double> m, eps, sig, di1, di2, di3, zero;
  // The database record of these values (molar masses m, the unused four zero).
  qelpre::MolecularParameters view() {
    return {.nlinm = geo.data(),
            .xmolg = m.data(),
            .sig = sig.data(),
            .eps = eps.data(),
            .di1 = di1.data(),
            .di2 = di2.data(),
            .di3 = di3.data(),
            .tlimi = zero.data(),
            .al = zero.data(),
            .bl = zero.data(),
            .zrinf = zero.data()};
  }
};

// Value of a fit at temperature t.
double fitted(const double* c, double t) {
  const double x = std::log(t);
  return std::exp(c[0] + x * (c[1] + x * (c[2] + x * c[3])));
}

TEST_F(Transport, NitrogenLikeViscosity) {
  Species s;
  s.load({{"N2", n2()}});
  Params p{{1}, {28.014}, {97.53}, {3.621}, {0.0}, {1.76}, {4.0}, {0.0}};
  std::vector<double> xlam(4), xlmo(4), eta(4);
  bool ok = true;
  auto& r = *s.run;
  qelpre::TransportFits fits{.xlam = xlam.data(), .xlmo = xlmo.data(), .eta = eta.data()};
  qelpre::genlam(1, 0, 26, r.thermo(), p.m.data(), p.view(), r.nsymb.data(), kList, fits, ok, 1, 0, 1);
  ASSERT_TRUE(ok);
  const std::string l = listing();
  // The exact value at 300 K in the test table, 1.8075E-05 kg/(m s) (just
  // below the rounding boundary).
  EXPECT_TRUE(contains(l, "\n    RESULTS OF -INLAM- FOR SPECIES N2       AT 1 BAR\n")) << l;
  EXPECT_TRUE(contains(l, "   3.000E+02   1.807E-05")) << l;
  EXPECT_NEAR(fitted(eta.data(), 300.0), 1.8075e-5, 0.01 * 1.8075e-5);
  // Conductivity of nitrogen near 1000 K, about 0.067 W/(m K); the
  // translational part is the larger share.
  EXPECT_NEAR(fitted(xlam.data(), 1000.0), 0.067, 0.006);
  EXPECT_GT(fitted(xlmo.data(), 1000.0), 0.5 * fitted(xlam.data(), 1000.0));
  EXPECT_LT(fitted(xlmo.data(), 1000.0), fitted(xlam.data(), 1000.0));
  EXPECT_FALSE(contains(l, "WARNING"));
}

TEST_F(Transport, WaterCorrectionOnlyForTheCapitalName) {
  // The species and a copy under another name; the correction applies to
  // the name H2O in capitals only.
  auto conductivity = [&](const std::string& name) {
    Species s;
    s.load({{name, h2o()}, {"X2O", h2o()}});
    Params p{{2, 2}, {18.015, 18.015}, {572.4, 572.4}, {2.605, 2.605}, {1.844, 1.844}, {0, 0}, {4.0, 4.0}, {0, 0}};
    std::vector<double> xlam(8), xlmo(8), eta(8);
    bool ok = true;
    auto& r = *s.run;
    qelpre::TransportFits fits{.xlam = xlam.data(), .xlmo = xlmo.data(), .eta = eta.data()};
    qelpre::genlam(2, 0, 26, r.thermo(), p.m.data(), p.view(), r.nsymb.data(), kList, fits, ok, 0, 0, 1);
    EXPECT_TRUE(ok);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(eta[k], eta[4 + k]);  // the viscosity is never corrected
    return std::pair{fitted(&xlam[0], 1000.0), fitted(&xlam[4], 1000.0)};
  };
  auto [upper, copy1] = conductivity("H2O");
  auto [lower, copy2] = conductivity("h2o");
  EXPECT_EQ(lower, copy2);
  EXPECT_EQ(copy1, copy2);
  EXPECT_NE(upper, copy1);
}

TEST_F(Transport, PolarSpeciesBeyondTheTable) {
  // A polar species with so small a well depth that T* passes 100 at 2600 K.
  Species s;
  s.load({{"H2O", h2o()}});
  Params p{{2}, {18.015}, {20.0}, {2.605}, {1.844}, {0}, {4.0}, {0}};
  std::vector<double> xlam(4), xlmo(4), eta(4);
  bool ok = true;
  auto& r = *s.run;
  qelpre::TransportFits fits{.xlam = xlam.data(), .xlmo = xlmo.data(), .eta = eta.data()};
  qelpre::genlam(1, 0, 26, r.thermo(), p.m.data(), p.view(), r.nsymb.data(), kList, fits, ok, 0, 0, 1);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(ends_with(listing(), "\n     ERROR: Collision integral undefined in -MXIOME-\n"));
}

TEST_F(Transport, BinaryDiffusionPairs) {
  // N2, O2 (nonpolar) and H2O (polar); the fourth a copy of N2.
  Params p{{1, 1, 2, 1},           {28.014, 31.999, 18.015, 28.014}, {97.53, 107.4, 572.4, 97.53},
           {3.621, 3.458, 2.605, 3.621}, {0, 0, 1.844, 0},          {1.76, 1.6, 0, 1.76},
           {4, 3.8, 4, 4},         {0, 0, 0, 0}};
  std::vector<std::string> names = {"N2      ", "O2      ", "H2O     ", "N2COPY  "};
  std::vector<double> djk(4 * 16, 0.0);
  bool ok = true;
  qelpre::gendif(4, p.view(), p.m.data(), names.data(), 0, 26, kList, djk.data(), ok, 0, 0, 1);
  ASSERT_TRUE(ok);
  auto D = [&](int j, int k) { return &djk[4 * ((j - 1) + 4 * (k - 1))]; };
  // Pressure times diffusion coefficient at 300 K in Pa m2/s: N2-O2 near
  // 0.21 cm2/s at 1 bar, H2O-N2 near 0.25 cm2/s.
  EXPECT_NEAR(fitted(D(2, 1), 300.0), 2.1, 0.25);
  EXPECT_NEAR(fitted(D(3, 1), 300.0), 2.5, 0.4);
  // A species with itself and with an identical copy.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(D(4, 1)[k], D(1, 1)[k], 1e-9 * (1 + std::fabs(D(1, 1)[k])));
  // The upper triangle is never computed.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(D(1, 2)[k], 0.0);
  // Diffusion grows with temperature roughly as T^1.5 to T^2.
  const double ratio = fitted(D(2, 1), 2000.0) / fitted(D(2, 1), 500.0);
  EXPECT_GT(ratio, std::pow(4.0, 1.5));
  EXPECT_LT(ratio, std::pow(4.0, 2.0));
}

// ---- Database reader ---------------------------------------------------------------

// The arrays the database reader fills for three species: geometry indices,
// the ten values of each species (molar masses first, then sigma, epsilon/k,
// DI1, DI2, DI3 and the four unused) and the found-flags.
struct ThreeRecords {
  std::vector<int> geo = std::vector<int>(3);
  std::vector<double> w = std::vector<double>(30);
  std::array<bool, 3> found{};
  qelpre::MolecularParameters view() {
    return {.nlinm = geo.data(),
            .xmolg = &w[0],
            .sig = &w[3],
            .eps = &w[6],
            .di1 = &w[9],
            .di2 = &w[12],
            .di3 = &w[15],
            .tlimi = &w[18],
            .al = &w[21],
            .bl = &w[24],
            .zrinf = &w[27],
            .found = found.data()};
  }
};

TEST_F(Transport, DatabaseLines) {
  Species s;
  s.load({{"N2", n2()}, {"O2", o2()}, {"AR", ar()}});
  write_file("fort.1", text({"n2        28.014    97.530     3.621     0.000     1.760     4.000",
                             "XX       1    10.000    10.000     1.000     0.000     0.000     0.000",
                             "O2       1    31.999   107.400     3.458     0.000     1.600     3.800",
                             "O2       2    31.999   107.400     3.458     0.000     1.600       380",
                             "AR       0    39.948   136.500     3.330     0.000     0.000     0.000"}));
  ThreeRecords arrays;
  const std::vector<int>& geo = arrays.geo;
  const std::vector<double>& w = arrays.w;
  bool ok = false;
  auto& r = *s.run;
  const qelpre::MolecularParameters mp = arrays.view();
  qelpre::genspe(3, 1, kList, r.nsymb.data(), mp, ok, 1, 1);
  EXPECT_FALSE(ok);        // 380 in the line of O2 is refused
  EXPECT_EQ(geo[0], 0);    // blank geometry field, read as 0 and refused
  EXPECT_EQ(geo[1], 2);    // the later line of O2
  EXPECT_EQ(w[16], 0.38);  // three implied decimals
  EXPECT_EQ(w[6], 97.53);
  // The two lines of O2 differ: the listing names the one used.
  EXPECT_EQ(listing(),
            "0     WARNING - Species O2       has two lines of different data in fort.1; the later one, line 4, is "
            "used\n"
            "      (it replaces line 3; write each species once)\n"
            "0     ERROR - Transport database fort.1, line 1 (species N2): columns 9-10 (geometry index, I2) are blank "
            "and would be read as 0: write the value, 0 for an atom\n"
            "      Line: n2        28.014    97.530     3.621     0.000     1.760     4.000\n"
            "      Written: \"\" in columns 9-10\n"
            "0     ERROR - Transport database fort.1, line 4 (species O2): a number without a decimal point is read\n"
            "      with 3 implied decimals (columns 61-70, rotational relaxation number, F10.3)\n"
            "      Line: O2       2    31.999   107.400     3.458     0.000     1.600       380\n"
            "      Written: \"380\" in columns 68-70 is read as 0.380: write \"380.\"\n"
            "        SPECIES PROPERTIES FROM DATA BASE\n"
            "  N2      : M  = 2.80E+01 G/MOL,  SIG= 3.62E+00 A   ,  EPS= 9.75E+01 K\n"
            "        DI1= 0.00E+00      ,  DI2= 1.76E+00     ,  DI3= 4.00E+00  ,  Atom    \n"
            "  O2      : M  = 3.20E+01 G/MOL,  SIG= 3.46E+00 A   ,  EPS= 1.07E+02 K\n"
            "        DI1= 0.00E+00      ,  DI2= 1.60E+00     ,  DI3= 3.80E-01  ,  non-lin.\n"
            "  AR      : M  = 3.99E+01 G/MOL,  SIG= 3.33E+00 A   ,  EPS= 1.36E+02 K\n"
            "        DI1= 0.00E+00      ,  DI2= 0.00E+00     ,  DI3= 0.00E+00  ,  Atom    \n");
}

// A number without a decimal point in a record of a species of the run is
// read with the three implied decimals of its F10.3 field (98 as 0.098) and
// is refused, naming the line, the columns, what was written, how it is read
// and what to write.  A zero written 0 reads as written; the records of
// species the run does not use are not looked at.
struct DatabaseCase {
  const char* what;
  std::vector<std::string> lines;  // the database
  bool accepted;
  std::string message;  // the listing, by hand
};

void PrintTo(const DatabaseCase& c, std::ostream* os) { *os << c.what; }

const std::string kN2 = "N2       1    28.014    97.530     3.621     0.000     1.760     4.000";
const std::string kO2 = "O2       1    31.999   107.400     3.458     0.000     1.600     3.800";
const std::string kAr = "AR       0    39.948   136.500     3.330     0.000     0.000     0.000";

// The database is walked once into memory: read from a walk made before
// the file was written over on disk (with another text of another length),
// the reader takes the values of the walk and names its lines, as the
// reader of the unit did before.
TEST_F(Transport, TheDatabaseIsReadFromItsWalk) {
  Species s;
  s.load({{"N2", n2()}, {"O2", o2()}, {"AR", ar()}});
  const std::string o2_line = "O2       1        32   107.400     3.458     0.000     1.600     3.800";
  write_file("fort.1", kN2 + "\n" + o2_line + "\n" + kAr + "\n");
  const qelpre::TextWalk walk = qelpre::walk_text(1);
  fortio::close(1);
  write_file("fort.1", kAr + "\n\n\n\n" + kAr + "\n");
  ThreeRecords arrays;
  bool ok = true;
  qelpre::genspe(3, walk, 1, kList, s.run->nsymb.data(), arrays.view(), ok, 0, 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(listing(),
            "0     ERROR - Transport database fort.1, line 2 (species O2): a number without a decimal point is read\n"
            "      with 3 implied decimals (columns 11-20, molar mass, F10.3)\n"
            "      Line: O2       1        32   107.400     3.458     0.000     1.600     3.800\n"
            "      Written: \"32\" in columns 19-20 is read as 0.032: write \"32.\"\n");
  // The values of the walk: N2 in its first line, O2 with the molar mass
  // the field reads.
  EXPECT_EQ(arrays.found[0], true);
  EXPECT_EQ(arrays.geo[0], 1);
  EXPECT_EQ(arrays.w[0], 28.014);
  EXPECT_EQ(arrays.w[1], 0.032);
  EXPECT_EQ(arrays.w[2], 39.948);
}


class DatabaseNumbers : public ReaderTest, public ::testing::WithParamInterface<DatabaseCase> {};

// Numbers without a point (Cases) and values no species can have (Values)
// on the lines of the species of the run: each refused with its line.
TEST_P(DatabaseNumbers, ReadAsWrittenOrRefusedForTheSpeciesOfTheRun) {
  const DatabaseCase& c = GetParam();
  Species s;
  s.load({{"N2", n2()}, {"O2", o2()}, {"AR", ar()}});
  std::string db;
  for (const std::string& l : c.lines) db += l + "\n";
  write_file("fort.1", db);
  ThreeRecords arrays;
  bool ok = !c.accepted;
  const qelpre::MolecularParameters mp = arrays.view();
  qelpre::genspe(3, 1, kList, s.run->nsymb.data(), mp, ok, 0, 1);
  EXPECT_EQ(ok, c.accepted);
  EXPECT_EQ(listing(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseNumbers,
    ::testing::Values(
        DatabaseCase{"molar mass",
                     {kN2, "O2       1        32   107.400     3.458     0.000     1.600     3.800", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): a number without a decimal point "
                     "is read\n"
                     "      with 3 implied decimals (columns 11-20, molar mass, F10.3)\n"
                     "      Line: O2       1        32   107.400     3.458     0.000     1.600     3.800\n"
                     "      Written: \"32\" in columns 19-20 is read as 0.032: write \"32.\"\n"},
        DatabaseCase{"well depth and relaxation number of one line, each named",
                     {"N2       1    28.014        98     3.621     0.000     1.760         4", kO2, kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 1 (species N2): a number without a decimal point "
                     "is read\n"
                     "      with 3 implied decimals (columns 21-30, well depth, F10.3)\n"
                     "      Line: N2       1    28.014        98     3.621     0.000     1.760         4\n"
                     "      Written: \"98\" in columns 29-30 is read as 0.098: write \"98.\"\n"
                     "0     ERROR - Transport database fort.1, line 1 (species N2): a number without a decimal point "
                     "is read\n"
                     "      with 3 implied decimals (columns 61-70, rotational relaxation number, F10.3)\n"
                     "      Line: N2       1    28.014        98     3.621     0.000     1.760         4\n"
                     "      Written: \"4\" in column 70 is read as 0.004: write \"4.\"\n"},
        DatabaseCase{"an exponent without a point",
                     {kN2, "O2       1    31.999   107.400     3.458     0.000       1E2     3.800", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): a number without a decimal point "
                     "is read\n"
                     "      with 3 implied decimals (columns 51-60, polarisability, F10.3)\n"
                     "      Line: O2       1    31.999   107.400     3.458     0.000       1E2     3.800\n"
                     "      Written: \"1E2\" in columns 58-60 is read as 0.100: write \"1.E2\"\n"},
        // The later line of a species replaces the earlier one: only the
        // line whose values are used is checked.
        DatabaseCase{"an earlier line of a species of the run, replaced by a later one",
                     {kN2, "O2       1    31.999       107     3.458     0.000     1.600     3.800", kO2, kAr},
                     true,
                     "0     WARNING - Species O2       has two lines of different data in fort.1; the later one, line 3, is used\n"
                     "      (it replaces line 2; write each species once)\n"},
        DatabaseCase{"the later line of a species of the run, which replaces an earlier one",
                     {kN2, kO2, "O2       1    31.999       107     3.458     0.000     1.600     3.800", kAr},
                     false,
                     "0     WARNING - Species O2       has two lines of different data in fort.1; the later one, line 3, is used\n"
                     "      (it replaces line 2; write each species once)\n"
                     "0     ERROR - Transport database fort.1, line 3 (species O2): a number without a decimal point "
                     "is read\n"
                     "      with 3 implied decimals (columns 21-30, well depth, F10.3)\n"
                     "      Line: O2       1    31.999       107     3.458     0.000     1.600     3.800\n"
                     "      Written: \"107\" in columns 28-30 is read as 0.107: write \"107.\"\n"},
        DatabaseCase{"a zero written 0",
                     {kN2, kO2, "AR       0    39.948   136.500     3.330         0         0         0"},
                     true,
                     ""},
        DatabaseCase{"a point and no decimals",
                     {kN2, "O2       1      32.    107.4      3.458     0.000     1.600       38.", kAr},
                     true,
                     ""},
        DatabaseCase{"a species the run does not use",
                     {kN2, "XX       1        10        10         1         0         0         0", kO2, kAr},
                     true,
                     ""}),
    qelkin::testing::CaseName());

// A number of the line of a species of the run moved across the columns of
// its field is read as another field, or as another value: refused, naming
// the line, the columns, what was written and how the fields read it.  A
// number moved within its field, one whose digits beyond column 70 do not
// change it, a remark after column 70 and the lines replaced by later ones
// are read as written.
struct ColumnCase {
  const char* what;
  std::vector<std::string> lines;  // the database, for N2, O2 and H2O
  std::string message;             // the listing, by hand (accepted unless it holds an ERROR)
  // Accepted: molar mass, dipole moment, polarisability and rotational
  // relaxation number of O2 and the geometry index of O2, as written.
  std::array<double, 4> o2 = {31.999, 0.0, 1.6, 3.8};
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.what; }

const std::string kH2O = "H2O      2    18.015   572.400     2.605     1.844     0.000     4.000";

// `line` with its columns `first`-`last` written `text` (blank padded).
std::string with_columns(std::string line, int first, int last, const std::string& text) {
  line.resize(std::max<std::size_t>(line.size(), static_cast<std::size_t>(last)), ' ');
  std::string t = text;
  t.resize(static_cast<std::size_t>(last - first + 1), ' ');
  line.replace(static_cast<std::size_t>(first - 1), t.size(), t);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class DatabaseColumns : public ReaderTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(DatabaseColumns, ANumberReadAsAnotherFieldIsRefused) {
  const ColumnCase& c = GetParam();
  Species s;
  s.load({{"N2", n2()}, {"O2", o2()}, {"H2O", h2o()}});
  std::string db;
  for (const std::string& l : c.lines) db += l + "\n";
  write_file("fort.1", db);
  ThreeRecords arrays;
  // A listing of a warning only (two lines of one species) goes with a
  // line read as written.
  const bool accepted = c.message.find("ERROR") == std::string::npos;
  bool ok = accepted;
  const qelpre::MolecularParameters mp = arrays.view();
  qelpre::genspe(3, 1, kList, s.run->nsymb.data(), mp, ok, 0, 1);
  EXPECT_EQ(ok, accepted);
  EXPECT_EQ(listing(), c.message);
  if (!accepted) return;
  EXPECT_EQ(mp.nlinm[1], 1);
  EXPECT_EQ(mp.xmolg[1], c.o2[0]);
  EXPECT_EQ(mp.di1[1], c.o2[1]);
  EXPECT_EQ(mp.di2[1], c.o2[2]);
  EXPECT_EQ(mp.di3[1], c.o2[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseColumns,
    ::testing::Values(
        // "1.844" in columns 47-51: "1.84" is the dipole moment, and "4"
        // with "0.000" the polarisability 40.
        ColumnCase{"a dipole moment one column right",
                   {kN2, kO2, with_columns(kH2O, 41, 51, "      1.844")},
                   "0     ERROR - Transport database fort.1, line 3 (species H2O): a number runs over the edge of its "
                   "field into column 51\n"
                   "      Line: H2O      2    18.015   572.400     2.605      1.844    0.000     4.000\n"
                   "      Written: \"1.844\" in columns 47-51; read as dipole moment 1.84 (columns 41-50) and "
                   "polarisability 40 (columns 51-60)\n"},
        // A number cut at the edge of the last field, its exponent in the
        // columns after it: before, "Unreadable input on unit 1 (fort.1):
        // Bad value during floating point read (item 8)".
        ColumnCase{"a number cut at the edge of the last field",
                   {kN2, kO2, with_columns(kH2O, 61, 72, "   4.000E+00")},
                   "0     ERROR - Transport database fort.1, line 3 (species H2O): a number runs over the edge of its "
                   "field into column 71\n"
                   "      Line: H2O      2    18.015   572.400     2.605     1.844     0.000   4.000E+00\n"
                   "      Written: \"4.000E+00\" in columns 64-72; read as rotational relaxation number unreadable "
                   "(columns 61-70) and columns 71-72 not read\n"},
        ColumnCase{"a letter in a number",
                   {kN2, kO2, with_columns(kH2O, 61, 70, "     4.O00")},
                   "0     ERROR - Transport database fort.1, line 3: columns 61-70 (rotational relaxation number, "
                   "F10.3) hold \"4.O00\", which is not a number\n"
                   "      Line: H2O      2    18.015   572.400     2.605     1.844     0.000     4.O00\n"},
        // The geometry index in column 13: columns 9-10 blank (an atom),
        // "1 31.999" the molar mass 131.999.
        ColumnCase{"a geometry index three columns right",
                   {kN2, with_columns(kO2, 9, 20, "    1 31.999"), kH2O},
                   "0     ERROR - Transport database fort.1, line 2 (species O2): a number stands in one field with "
                   "another number, and the two are read as one\n"
                   "      Line: O2          1 31.999   107.400     3.458     0.000     1.600     3.800\n"
                   "      Written: \"1 31.999\" in columns 13-20; read as molar mass 131.999 (columns 11-20)\n"},
        ColumnCase{"a rotational relaxation number five columns right",
                   {with_columns(kN2, 61, 75, "          4.000"), kO2, kH2O},
                   "0     ERROR - Transport database fort.1, line 1 (species N2): a number stands outside the fields, "
                   "in columns that are not read, while the field before them is blank\n"
                   "      Line: N2       1    28.014    97.530     3.621     0.000     1.760          4.000\n"
                   "      Written: \"4.000\" in columns 71-75; read as rotational relaxation number 0 (columns "
                   "61-70)\n"},
        ColumnCase{"a rotational relaxation number of three decimals one column right",
                   {kN2, with_columns(kO2, 61, 71, "      3.825"), kH2O},
                   "0     ERROR - Transport database fort.1, line 2 (species O2): a number runs over the edge of its "
                   "field into column 71\n"
                   "      Line: O2       1    31.999   107.400     3.458     0.000     1.600      3.825\n"
                   "      Written: \"3.825\" in columns 67-71; read as rotational relaxation number 3.82 (columns "
                   "61-70) and column 71 not read\n"},
        // "0.790" three columns right: "0." ends the polarisability's field
        // and "790" runs on into "280.000", a number that fills its field.
        ColumnCase{"a polarisability three columns right, touching the next number",
                   {kN2, "O2       1    31.999   107.400     3.458     0.000        0.790280.000", kH2O},
                   "0     ERROR - Transport database fort.1, line 2 (species O2): a number runs over the edge of its "
                   "field into column 61\n"
                   "      Line: O2       1    31.999   107.400     3.458     0.000        0.790280.000\n"
                   "      Written: \"0.790280.000\" in columns 59-70; read as polarisability 0 (columns 51-60) and "
                   "rotational relaxation number 790280 (columns 61-70)\n"},
        ColumnCase{"a molar mass one column left, within its field",
                   {kN2, with_columns(kO2, 11, 20, "   31.999"), kH2O},
                   ""},
        ColumnCase{"a rotational relaxation number whose zeros stand past column 70",
                   {kN2, with_columns(kO2, 61, 72, "       3.800"), kH2O},
                   ""},
        ColumnCase{"a remark after column 70", {kN2, kO2 + "   GRI-Mech 3.0", kH2O}, ""},
        ColumnCase{"an earlier line of a species with a number across its field, replaced by a later one",
                   {kN2, with_columns(kO2, 41, 60, "      0.000      1.6"), kO2, kH2O},
                   "0     WARNING - Species O2       has two lines of the same data in fort.1; the later one, line 3, is used\n"
                   "      (it replaces line 2; write each species once)\n"},
        ColumnCase{"the later line of a species with the numbers as written",
                   {kN2, kO2, with_columns(kO2, 41, 70, "     0.100     1.700     4.100"), kH2O},
                   "0     WARNING - Species O2       has two lines of different data in fort.1; the later one, line 3, is used\n"
                   "      (it replaces line 2; write each species once)\n",
                   {31.999, 0.1, 1.7, 4.1}}),
    qelkin::testing::CaseName());

// The values of the line of a species of the run are those of a species,
// field by field: no field has a default, so a blank one (read as 0) is
// refused; the geometry index is 0, 1 or 2; the well depth and the
// collision diameter lie above 0 (the collision integrals divide by them:
// before, "Collision integral undefined in -MXIOME-" without a line); and
// digits after a blank beside a field's number are no part of it (before,
// "3.80 0" with its last digit past the field was read as 3.800).  Each
// fault is named with the line, the columns and what was written; the lines
// of species the run does not use are not looked at.
INSTANTIATE_TEST_SUITE_P(
    Values, DatabaseNumbers,
    ::testing::Values(
        DatabaseCase{"a blank rotational relaxation number",
                     {kN2, "O2       1    31.999   107.400     3.458     0.000     1.600", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): columns 61-70 (rotational "
                     "relaxation number, F10.3) are blank and would be read as 0: write the value, 0. for 0\n"
                     "      Line: O2       1    31.999   107.400     3.458     0.000     1.600\n"
                     "      Written: \"\" in columns 61-70\n"},
        DatabaseCase{"the last three fields blank, each named",
                     {kN2, kO2, "AR       0    39.948   136.500     3.330"},
                     false,
                     "0     ERROR - Transport database fort.1, line 3 (species AR): columns 41-50 (dipole moment, "
                     "F10.3) are blank and would be read as 0: write the value, 0. for 0\n"
                     "      Line: AR       0    39.948   136.500     3.330\n"
                     "      Written: \"\" in columns 41-50\n"
                     "0     ERROR - Transport database fort.1, line 3 (species AR): columns 51-60 (polarisability, "
                     "F10.3) are blank and would be read as 0: write the value, 0. for 0\n"
                     "      Line: AR       0    39.948   136.500     3.330\n"
                     "      Written: \"\" in columns 51-60\n"
                     "0     ERROR - Transport database fort.1, line 3 (species AR): columns 61-70 (rotational "
                     "relaxation number, F10.3) are blank and would be read as 0: write the value, 0. for 0\n"
                     "      Line: AR       0    39.948   136.500     3.330\n"
                     "      Written: \"\" in columns 61-70\n"},
        DatabaseCase{"a blank molar mass",
                     {kN2, with_columns(kO2, 11, 20, ""), kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): columns 11-20 (molar mass, F10.3) "
                     "are blank and would be read as 0: write the value, 0. for 0\n"
                     "      Line: O2       1             107.400     3.458     0.000     1.600     3.800\n"
                     "      Written: \"\" in columns 11-20\n"},
        DatabaseCase{"a geometry index of 3",
                     {kN2, "O2       3    31.999   107.400     3.458     0.000     1.600     3.800", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): the geometry index in columns 9-10 "
                     "is 3: write 0 for an atom, 1 for a linear molecule, 2 for a nonlinear one\n"
                     "      Line: O2       3    31.999   107.400     3.458     0.000     1.600     3.800\n"
                     "      Written: \"3\" in columns 9-10\n"},
        DatabaseCase{"a geometry index of -1",
                     {kN2, "O2      -1    31.999   107.400     3.458     0.000     1.600     3.800", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): the geometry index in columns 9-10 "
                     "is -1: write 0 for an atom, 1 for a linear molecule, 2 for a nonlinear one\n"
                     "      Line: O2      -1    31.999   107.400     3.458     0.000     1.600     3.800\n"
                     "      Written: \"-1\" in columns 9-10\n"},
        DatabaseCase{"a well depth of 0",
                     {kN2, "O2       1    31.999     0.000     3.458     0.000     1.600     3.800", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): the well depth in columns 21-30 is "
                     "0: the collision integrals need a value above 0; write epsilon/k in K\n"
                     "      Line: O2       1    31.999     0.000     3.458     0.000     1.600     3.800\n"
                     "      Written: \"0.000\" in columns 21-30\n"},
        DatabaseCase{"a negative collision diameter",
                     {kN2, "O2       1    31.999   107.400    -3.458     0.000     1.600     3.800", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): the collision diameter in columns "
                     "31-40 is -3.458: the collision integrals need a value above 0; write sigma in Angstrom\n"
                     "      Line: O2       1    31.999   107.400    -3.458     0.000     1.600     3.800\n"
                     "      Written: \"-3.458\" in columns 31-40\n"},
        DatabaseCase{"a blank inside a number, its last digit past the field",
                     {kN2, with_columns(kO2, 61, 71, "     3.80 0"), kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): a number has a blank inside it in "
                     "column 70 and runs over the edge of its field into column 71\n"
                     "      Line: O2       1    31.999   107.400     3.458     0.000     1.600     3.80 0\n"
                     "      Written: \"3.80 0\" in columns 66-71; read as rotational relaxation number 3.8 (columns "
                     "61-70) and column 71 not read\n"},
        DatabaseCase{"digits apart after the last field",
                     {kN2, "O2       1    31.999   107.400     3.458     0.000     1.600     3.800 5", kAr},
                     false,
                     "0     ERROR - Transport database fort.1, line 2 (species O2): a number stands apart from the "
                     "number of its field, a blank between, in columns that are not read\n"
                     "      Line: O2       1    31.999   107.400     3.458     0.000     1.600     3.800 5\n"
                     "      Written: \"3.800 5\" in columns 66-72; read as rotational relaxation number 3.8 (columns "
                     "61-70) and column 72 not read\n"},
        DatabaseCase{"a remark after the last field", {kN2, kO2 + "  ref 2", kAr}, true, ""},
        DatabaseCase{"zeros written for a nonpolar atom", {kN2, kO2, kAr}, true, ""},
        DatabaseCase{"blank fields in a species the run does not use",
                     {kN2, "XX       3    10.000     0.000", kO2, kAr},
                     true,
                     ""}),
    qelkin::testing::CaseName());

// ---- Records of the problem file --------------------------------------------------

TEST_F(Transport, RecordsOfThreeSpecies) {
  Species s;
  s.load({{"N2", n2()}, {"O2", o2()}, {"H2O", h2o()}});
  write_file("fort.1", text({"N2       1    28.014    97.530     3.621     0.000     1.760     4.000",
                             "O2       1    31.999   107.400     3.458     0.000     1.600     3.800",
                             "H2O      2    18.015   572.400     2.605     1.844     0.000     4.000"}));
  auto& r = *s.run;
  std::vector<double> rw(qelpre::LTRRW);
  std::vector<int> iw(qelpre::LTRIW);
  auto lw = std::make_unique<bool[]>(qelpre::LTRLW);
  bool ok = false;
  double ppoi = 0.0;
  fortio::open(3, {}, fortio::OpenStatus::replace);
  qelpre::genspd(r, 1, 3, kList, &ppoi, 0.0, 2500.0, ok, qelpre::LTRRW, rw.data(), qelpre::LTRIW, iw.data(),
                 qelpre::LTRLW, lw.get());
  ASSERT_TRUE(ok);
  auto l = lines_of(problem_file());
  ASSERT_EQ(l.size(), 29u);
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < 21; ++i) labels.push_back(l[i].substr(0, 12));
  EXPECT_EQ(labels, (std::vector<std::string>{
                        " XLAM(   1) ", " XLAM(   2) ", " XLAM(   3) ", " XLMO(   1) ", " XLMO(   2) ", " XLMO(   3) ",
                        " ETA (   1) ", " ETA (   2) ", " ETA (   3) ", " D(   1   1)", " D(   2   1)", " D(   2   2)",
                        " D(   3   1)", " D(   3   2)", " D(   3   3)", " EPS/K      ", " SIGMA      ", " DI1        ",
                        " DI2        ", " DI3        ", " HL,HH(   1)"}));
  EXPECT_EQ(l[23].substr(0, 12), " HL,HH(   2)");
  EXPECT_EQ(l[26].substr(0, 12), " HL,HH(   3)");
  EXPECT_EQ(l[15], " EPS/K       9.7530E+01  1.0740E+02  5.7240E+02");
  EXPECT_EQ(l[16], " SIGMA       3.6210E+00  3.4580E+00  2.6050E+00");
  EXPECT_EQ(l[17], " DI1         0.0000E+00  0.0000E+00  1.8440E+00");
  EXPECT_EQ(l[19], " DI3         4.0000E+00  3.8000E+00  4.0000E+00");
  // Per-kilogram NASA data of N2: a1 of the low range is 3.298677 R / M.
  EXPECT_NEAR(std::stod(l[20].substr(12, 11)), 3.298677 * 8.3143 / r.xmol[0], 0.5);
  // Temperature limits: the lower limit of the data less 20 K.
  EXPECT_EQ(l[22].substr(48), " 2.800E+02  1.000E+03  5.000E+03");
  // Coefficient records: four values after the label, no trailing blank.
  EXPECT_EQ(l[0].size(), 12u + 4 * 12u - 1);
  EXPECT_EQ(l[9].size(), 12u + 4 * 12u - 1);
}

// ---- Whole runs -----------------------------------------------------------------

class TransportProgram : public qelkin::testing::InWorkDir {
 protected:
  void hydrogen_air() {
    const std::string ex = qelkin::testing::source_dir() + "/examples/h2-air/";
    for (const char* f : {"fort.2", "fort.4", "fort.9", "fort.1"}) write_file(f, read_file(ex + f));
    // The example's options with Transp. added.
    std::string cfg = read_file("fort.2");
    const std::string opt = "TIGN   99/MOLE     /";
    ASSERT_NE(cfg.find(opt), std::string::npos);
    cfg.replace(cfg.find(opt), opt.size(), "TIGN   99/MOLE     /TRAN     /");
    write_file("fort.2", cfg);
  }
};

const std::string kGenspdBanner = "\n"
                                  "      ***************ABNORMAL END IN GENSPD***************\n"
                                  "      ***************ABNORMAL END IN GENSPD***************\n"
                                  "      ***************ABNORMAL END IN GENSPD***************\n";

TEST_F(TransportProgram, HydrogenAirProblemFile) {
  hydrogen_air();
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string fort3 = read_file("fort.3");
  const std::string path = qelkin::testing::test_dir() + "/transport/h2-air.fort3";
  if (std::getenv("QELKIN_UPDATE_GOLDEN") != nullptr) write_file(path, fort3);
  EXPECT_EQ(fort3, read_file(path));
  // The transport block sits between the element lists and the per-species
  // records with names: 10 species give 3 x 10 pure-species and 55 pair
  // records, five value lists of two lines and 10 per-kilogram groups.
  auto l = lines_of(fort3);
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (first == 0 && l[i].rfind(" XLAM(", 0) == 0) first = i;
    if (l[i].rfind(" HL,HH(  10)", 0) == 0) last = i + 2;
  }
  ASSERT_GT(first, 0u);
  // Only the continuation lines of the element fractions come in between.
  std::size_t xe = 0;
  while (xe < l.size() && l[xe].rfind(" XE  ", 0) != 0) ++xe;
  ASSERT_LT(xe, first);
  for (std::size_t i = xe + 1; i < first; ++i) EXPECT_NE(l[i].substr(0, 3), "   ") << l[i];
  EXPECT_EQ(last - first + 1, 30u + 55u + 10u + 30u);
  EXPECT_EQ(l[last + 1].substr(0, 15), " HL,HH(H2      ");
  EXPECT_FALSE(contains(r.listing, "WARNING: FIT"));
}

// Two lines of one species: the later one is used, and the listing says so,
// naming both lines, whether their values differ or not.  Before, the later
// line was used without a word.
TEST_F(TransportProgram, ASpeciesWithTwoLinesOfDifferentDataIsNamed) {
  hydrogen_air();
  const std::string o2 = "O2       1    31.999   107.400     3.458     0.000     1.600     3.800\n";
  const std::string db = read_file("fort.1");
  ASSERT_TRUE(contains(db, o2));
  write_file("fort.1", db + o2);
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  const std::string fort3 = read_file("fort.3");
  // A line given twice with the same data is named as well, with both lines
  // (before, the run went on without a word).
  EXPECT_TRUE(contains(r.listing, "0     WARNING - Species O2       has two lines of the same data in fort.1; the "
                                  "later one, line 11, is used\n"
                                  "      (it replaces line 4; write each species once)\n"))
      << r.listing;

  write_file("fort.1", db + "O2       1    31.999   107.400     3.458     0.000     1.600     4.000\n");
  r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_NE(read_file("fort.3"), fort3);  // the later line's collision number
  EXPECT_TRUE(contains(r.listing, "0     WARNING - Species O2       has two lines of different data in fort.1; the "
                                  "later one, line 11, is used\n"
                                  "      (it replaces line 4; write each species once)\n"))
      << r.listing;
}

// A byte that is no part of a name in columns 1-8: the line of O2 was
// passed over, and O2 reported as not found.
TEST_F(TransportProgram, AByteThatIsNoPartOfANameIsRefusedNamingItsColumn) {
  hydrogen_air();
  const std::string o2 = "O2       1    31.999   107.400     3.458     0.000     1.600     3.800";
  const std::string spoilt = "O2" + std::string(1, '\0') + o2.substr(3);
  std::string db = read_file("fort.1");
  db.replace(db.find(o2), o2.size(), spoilt);
  write_file("fort.1", db);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, "0     ERROR - Transport database fort.1, line 4, column 3 holds the byte 00 "
                                   "(hexadecimal), which is no part of a name;\n"
                                   "      columns 1-8 name the species, in letters, digits and marks of ASCII\n"
                                   "      Line: " + spoilt + "\n\n" + kGenspdBanner + kBanner))
      << r.listing;
}

TEST_F(TransportProgram, SpeciesMissingInTheDatabase) {
  hydrogen_air();
  std::string db = read_file("fort.1");
  db.erase(db.find("AR "));  // the last line
  write_file("fort.1", db);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  // The old line, then the database by its file and what to write.
  EXPECT_TRUE(ends_with(r.listing, "1     ERROR - Species AR       not found in species database\n"
                                   "      (no line of the transport database fort.1 names it in columns 1-8: add its "
                                   "line, (A8,I2,6F10.3))\n\n" +
                                       kGenspdBanner + kBanner))
      << r.listing;
  // Nothing of the transport block was written.
  EXPECT_FALSE(contains(read_file("fort.3"), " XLAM("));
}

// A number without a point in the record of a species of the run ends the
// run: H2's well depth 38 would be 0.038 K.
TEST_F(TransportProgram, ANumberWithoutAPointInTheRecordOfASpeciesEndsTheRun) {
  hydrogen_air();
  std::string db = read_file("fort.1");
  ASSERT_EQ(db.substr(0, 30), "H2       1     2.016    38.000");
  write_file("fort.1", db.replace(20, 10, "        38"));
  const ProgramRun r = run_qelpre();
  const std::string refusal =
      "0     ERROR - Transport database fort.1, line 1 (species H2): a number without a decimal point is read\n"
      "      with 3 implied decimals (columns 21-30, well depth, F10.3)\n"
      "      Line: H2       1     2.016        38     2.920     0.000     0.790   280.000\n"
      "      Written: \"38\" in columns 29-30 is read as 0.038: write \"38.\"\n\n";
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, refusal + kGenspdBanner + kBanner)) << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), " XLAM("));
}

// A number moved across the columns of its field ends the run: H2O's dipole
// moment one column right would be 1.84 Debye and its polarisability 40.
TEST_F(TransportProgram, ANumberAcrossTheEdgeOfItsFieldEndsTheRun) {
  hydrogen_air();
  std::string db = read_file("fort.1");
  const std::string line = "H2O      2    18.015   572.400     2.605     1.844     0.000     4.000\n";
  ASSERT_NE(db.find(line), std::string::npos);
  db.replace(db.find(line), line.size(), "H2O      2    18.015   572.400     2.605      1.844    0.000     4.000\n");
  write_file("fort.1", db);
  const ProgramRun r = run_qelpre();
  const std::string refusal =
      "0     ERROR - Transport database fort.1, line 6 (species H2O): a number runs over the edge of its field into "
      "column 51\n"
      "      Line: H2O      2    18.015   572.400     2.605      1.844    0.000     4.000\n"
      "      Written: \"1.844\" in columns 47-51; read as dipole moment 1.84 (columns 41-50) and polarisability 40 "
      "(columns 51-60)\n\n";
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(r.listing, refusal + kGenspdBanner + kBanner)) << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), " XLAM("));
}

// The transport files of other programs give a longer name and the geometry
// index after it, in column 20, and no molar mass.  Read in this layout
// every species had a blank geometry field (an atom: the conductivity of
// H2, H2O and the other molecules without their internal energy) and a
// molar mass of 0.000 to 0.002 g/mol, and the run went on to its end.
TEST_F(TransportProgram, ADatabaseInTheLayoutOfAnotherProgramIsRefused) {
  hydrogen_air();
  std::string db;
  for (const std::string& l : lines_of(read_file("fort.1"))) {
    std::string name = l.substr(0, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    name.resize(18, ' ');
    db += name + l.substr(8, 2) + l.substr(20) + "\n";  // the index in columns 19-20
  }
  ASSERT_EQ(db.substr(0, 30), "H2                 1    38.000");
  write_file("fort.1", db);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(ends_with(
      r.listing,
      "1     ERROR - Transport database fort.1, line \"H2                 1    38.000     2.920     0.000     0.790   "
      "280.000\":\n"
      "      no geometry index in columns 9-10 and a number without a decimal point in the molar-mass columns 11-20:\n"
      "      the line has the layout of another program (the geometry index after a longer name); this reader takes\n"
      "      the name from columns 1-8, the geometry index from 9-10, the molar mass from 11-20 and the five "
      "parameters\n"
      "      from 21-30, 31-40, 41-50, 51-60 and 61-70\n\n" +
          kGenspdBanner + kBanner))
      << r.listing;
  EXPECT_FALSE(contains(read_file("fort.3"), " XLAM("));
}

// The database is read as it stands: a tab for blanks spoils the number
// columns, and a
// comment line of the other inputs' kind is no line of data.
// The run is refused as before, after a note that names the cause.
TEST_F(TransportProgram, BytesOfOtherSystemsAreNamed) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> change;
    const char* note;
    const char* message;
  };
  const Case cases[] = {
      {"tab for blanks",
       [](std::string db) {
         db.replace(db.find("     2.016"), 10, "\t2.016");
         return db;
       },
       "0     WARNING - line     1 of fort.1 holds a tab character; the fixed columns of the input count it\n"
       "      as one character, not as the blanks it stands for in an editor\n",
       "0     ERROR - Unreadable input on unit   1 (fort.1): Bad value during floating point read"},
      {"comment line as in the other inputs", [](const std::string& db) { return "**** transport data\n" + db; },
       "0     WARNING - line     1 of fort.1 is a comment line; the transport database is read without a copy\n"
       "      that drops comment lines, and every line must hold the data of a species\n",
       "0     ERROR - Unreadable input on unit   1 (fort.1): Bad value during integer read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    hydrogen_air();
    write_file("fort.1", c.change(read_file("fort.1")));
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    const auto note = r.listing.find(c.note);
    EXPECT_NE(note, std::string::npos) << r.listing;
    EXPECT_GT(r.listing.find(c.message), note) << r.listing;
    EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
  }
}

TEST_F(TransportProgram, WorkSpaceForAtMost155Species) {
  for (int ns : {155, 156}) {
    std::string species, head;
    std::vector<Thermo> thermo;
    for (int i = 1; i <= ns; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "S%03d", i);
      std::string n = name;
      n.resize(8, ' ');
      species += n + ",";
      if (i % 7 == 0) species += "\n";
      Thermo t = ar();
      t.name = name;
      thermo.push_back(t);
    }
    write_file("fort.2", "OPTIONS\nTSO      /TRAN     /\nEND\nSPECIES\n" + species + "\nEND\nCONDITIONS\nEND\n");
    write_file("fort.4", empty_mechanism());
    write_file("fort.9", thermo_text(thermo));
    write_file("fort.1", "");
    ProgramRun r = run_qelpre();
    EXPECT_EQ(r.status, 1);
    if (ns == 156) {
      EXPECT_TRUE(ends_with(r.listing, " Needed real work array (  100776) exceeds supplied array RW(  100000)\n" +
                                           kGenspdBanner + kBanner))
          << r.listing;
    } else {
      EXPECT_FALSE(contains(r.listing, "Needed real work array")) << r.listing;
      EXPECT_TRUE(contains(r.listing, "1     ERROR - Species S155     not found in species database\n"));
    }
  }
}

}  // namespace
}  // namespace qelpretest
