// The trajectory analysis of the table generator (option ILDM below 0) end
// to end: the hydrogen-air ignition of examples/h2-air-ildm is run by the
// engine, and every point of its trajectory (fort.21) is analysed and
// written to fort.33.  Checked from outside: one point per trajectory record
// with that record's state, the source term recomputed at the state, and the
// eigenvalues of the source-term Jacobian against those of a central
// finite-difference Jacobian (LAPACK dgeev), with exactly NE + 2 = 6 zero
// eigenvalues (enthalpy, pressure and the four elements are conserved) once
// the mixture burns.  A point whose temperature the state conversion cannot
// find carries the analysis code 1 (no Jacobian).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "h2air_ildm.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/masres.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
                       double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
                       const int* lwork, int* info, std::size_t, std::size_t);

namespace {

namespace qs = qelsim;
namespace h2 = qs::testing::h2air;
using qelkin::testing::read_file;
using qelkin::testing::write_file;
using Vec = std::vector<double>;
using h2::n;

const std::string examples = qelkin::testing::source_dir() + "/examples/";

// A field of a Fortran E edit (the letter E may be missing for exponents of
// three digits).
double field(std::string s) {
  const auto p = s.find_first_of("+-", s.find_first_not_of(" -") + 1);
  if (s.find('E') == std::string::npos && p != std::string::npos) s.insert(p, "E");
  return std::strtod(s.c_str(), nullptr);
}

// Fixed-width fields of every record of a text.
Vec fields(const std::string& text, std::size_t width) {
  Vec v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (std::size_t k = 0; k + width <= line.size() + 1 && k < line.size(); k += width)
      v.push_back(field(line.substr(k, width)));
  return v;
}

// Eigenvalue real parts of the central finite-difference Jacobian of the
// source term at x, in ascending order; empty when the source term fails at
// a neighbouring state.
Vec fd_eigenvalues(const Vec& x) {
  Vec jac(n * n), f1(n), f2(n);
  for (int j = 0; j < n; ++j) {
    Vec xp = x, xm = x;
    const double h = 1e-6 * std::max(std::fabs(x[j]), 1e-3);
    // Forward differences where a species would turn negative.
    const bool forward = j >= 2 && x[j] - h < 0.0;
    xp[j] += h;
    if (!forward) xm[j] -= h;
    int e1 = 0, e2 = 0;
    qs::masres(n, 0.0, xp.data(), f1.data(), qs::bparm.rpar.data(), qs::bparm.ipar.data(), e1);
    qs::masres(n, 0.0, xm.data(), f2.data(), qs::bparm.rpar.data(), qs::bparm.ipar.data(), e2);
    if (e1 > 0 || e2 > 0) return {};  // no temperature for a neighbouring state
    for (int i = 0; i < n; ++i) jac[i + n * j] = (f1[i] - f2[i]) / (forward ? h : 2.0 * h);
  }
  Vec wr(n), wi(n), work(8 * n);
  const int nn = n, one = 1, lwork = 8 * n;
  int info = 0;
  double dummy = 0.0;
  dgeev_("N", "N", &nn, jac.data(), &nn, wr.data(), wi.data(), &dummy, &one, &dummy, &one, work.data(), &lwork, &info,
         1, 1);
  EXPECT_EQ(info, 0);
  std::sort(wr.begin(), wr.end());
  return wr;
}

class TrajectoryAnalysis : public qs::testing::EngineTest {};

TEST_F(TrajectoryAnalysis, EveryTrajectoryPointIsAnalysedIntoTheTecplotFile) {
  std::string s = read_file(examples + "h2-air-ildm/fort.2.1d");
  s = std::regex_replace(s, std::regex("STAT     /[^\n]*"), "STAT     /ILDM   -1/MANP    1/TSO      /");
  write_file("fort.2", s);
  write_file("fort.4", read_file(examples + "h2-air/fort.4"));
  write_file("fort.9", read_file(examples + "h2-air/fort.9"));
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
  ASSERT_TRUE(rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << read_file("pre.txt");
  ASSERT_EQ(qs::testing::run_engine("listing.txt"), 0);
  qs::testing::reset_units();
  for (int u : {33, 21})
    if (diviva::fortio::is_open(u)) diviva::fortio::close(u);

  // The trajectory: records of a time and the 12 state values.
  const Vec traj = fields(read_file("fort.21"), 15);
  ASSERT_EQ(traj.size() % (n + 1), 0u);
  const int npts = static_cast<int>(traj.size() / (n + 1));
  ASSERT_GE(npts, 10);

  // fort.33: title, the names, one zone of npts points.
  const std::string tec = read_file("fort.33");
  ASSERT_EQ(tec.rfind("TITLE= \" Results of trajectory calculations \"\n", 0), 0u) << tec.substr(0, 200);
  const auto zone = tec.find("ZONE I=");
  ASSERT_NE(zone, std::string::npos);
  char buf[64];
  std::snprintf(buf, sizeof buf, "ZONE I=%4d, J=1, F=POINT\n", npts);
  EXPECT_EQ(tec.substr(zone, std::string(buf).size()), buf);
  std::vector<std::string> names;
  const std::regex quoted("\"([^\"]{8})\"");
  const std::string head = tec.substr(0, zone);
  for (auto it = std::sregex_iterator(head.begin(), head.end(), quoted); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  const int ndim = 1, nprop = ndim + 4 * n + 15;
  ASSERT_EQ(static_cast<int>(names.size()), 2 * ndim + nprop);
  EXPECT_EQ(names[0], "Tabco  1");
  EXPECT_EQ(names[1], "Tabcv  1");
  const Vec pts = fields(tec.substr(tec.find('\n', zone) + 1), 11);
  ASSERT_EQ(pts.size(), static_cast<std::size_t>(npts) * (2 * ndim + nprop));
  const int per = 2 * ndim + nprop, ist = 2 * ndim + ndim, irate = ist + n, ipar = irate + n, ieig = ipar + 15;

  int failed = 0, compared = 0;
  for (int k = 0; k < npts; ++k) {
    const double* p = pts.data() + static_cast<std::ptrdiff_t>(per) * k;
    const Vec x(traj.begin() + (n + 1) * k + 1, traj.begin() + (n + 1) * (k + 1));
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[1], 0.0);
    // The state of the record (three digits after the point in fort.33).
    for (int i = 0; i < n; ++i) EXPECT_NEAR(p[ist + i], x[i], 6e-4 * std::fabs(x[i])) << "point " << k + 1;
    // The source term at the state.
    Vec f(n);
    int ierr = 0;
    qs::masres(n, 0.0, x.data(), f.data(), qs::bparm.rpar.data(), qs::bparm.ipar.data(), ierr);
    if (p[ipar] != 0.0) {
      // A failed analysis (Flag 1: no Jacobian) only where the state
      // conversion of the source term fails as well.
      EXPECT_EQ(p[ipar], 1.0) << "point " << k + 1;
      EXPECT_GT(ierr, 0) << "point " << k + 1;
      ++failed;
      continue;
    }
    ASSERT_EQ(ierr, 0) << "point " << k + 1;
    double fmax = 0.0;
    for (double v : f) fmax = std::max(fmax, std::fabs(v));
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(p[irate + i], f[i], 1e-3 * std::fabs(f[i]) + 1e-5 * fmax) << "point " << k + 1 << " rate " << i;
    // Eigenvalues: at least six zero ones (one more in the fresh gas without
    // radicals), the others those of the difference Jacobian.
    Vec la(p + ieig, p + ieig + n), fd = fd_eigenvalues(x);
    if (fd.empty()) continue;
    ++compared;
    std::sort(la.begin(), la.end());
    const double lmax = std::max(std::fabs(la.front()), std::fabs(fd.front()));
    const auto zeros = [&](const Vec& w) {
      return std::count_if(w.begin(), w.end(), [&](double v) { return std::fabs(v) <= 1e-7 * lmax; });
    };
    EXPECT_EQ(zeros(la), zeros(fd)) << "point " << k + 1;
    EXPECT_GE(zeros(la), h2::nzev) << "point " << k + 1;
    if (k == npts - 1) {
      EXPECT_EQ(zeros(la), h2::nzev);
    }
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(la[i], fd[i], 2e-3 * std::fabs(fd[i]) + 1e-6 * lmax) << "point " << k + 1 << " eigenvalue " << i;
  }
  EXPECT_LE(failed, 1);
  EXPECT_GE(compared, npts - 3);
}

}  // namespace
