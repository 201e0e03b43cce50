#pragma once
// Whole runs of the hydrogen-air example for the sensitivity tests: the
// configuration with options, marked reactions and tolerances, the problem
// file made by the built preprocessor, and the first data set integrated
// here with its final state and sensitivities.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/files.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim_support.h"
#include "support/capture.h"
#include "support/folders.h"

namespace qelsim::testing::sens {

using qelkin::testing::read_file;
using qelkin::testing::write_file;

// Configuration as the front end writes it: the example's fort.2 with the
// given option entries and times; fort.4 with the reactions at the given
// text lines marked for sensitivities (column 45).  A tolerance given as
// nullptr is left out, so that the preprocessor's default applies.
struct Tolerances {
  const char* rtol = "1.0E-8";
  const char* atol = "1.0E-14";
  const char* rtos = "1.0E-5";
  const char* atos = "1.0E-9";
};

inline void write_case(const std::string& options, const std::vector<int>& marked, double tend, int nt,
                       bool flag_n2_not_h2o = false, const Tolerances& tol = {}) {
  const std::string ex = qelkin::testing::source_dir() + "/examples/h2-air/";
  std::string cfg = read_file(ex + "fort.2");
  const std::string from = "TIGN   99/MOLE     /";
  cfg.replace(cfg.find(from), from.size(), options);
  if (flag_n2_not_h2o) {
    // N2 flagged, H2O not.
    const std::string n2 = "N2      ,", h2o = "H2O     *";
    cfg.replace(cfg.find(n2), n2.size(), "N2      *");
    cfg.replace(cfg.find(h2o), h2o.size(), "H2O     ,");
  }
  char buf[256];
  std::snprintf(buf, sizeof buf, "TEND    = %9.2E \n", tend);
  std::string controls = buf;
  for (const auto& [key, value] : {std::pair{"RTOL", tol.rtol}, std::pair{"ATOL", tol.atol},
                                   std::pair{"RTOS", tol.rtos}, std::pair{"ATOS", tol.atos}}) {
    if (value == nullptr) continue;
    std::snprintf(buf, sizeof buf, "%s    =%10s \n", key, value);
    controls += buf;
  }
  cfg = std::regex_replace(cfg, std::regex("TEND    =[^\n]*\n"), controls);
  std::snprintf(buf, sizeof buf, "NT      =%9d. \n", nt);
  cfg = std::regex_replace(cfg, std::regex("NT      =[^\n]*\n"), buf);
  write_file("fort.2", cfg);
  auto mech = qelsim::testing::lines_of(read_file(ex + "fort.4"));
  std::string out;
  for (std::size_t i = 0; i < mech.size(); ++i) {
    for (int m : marked) {
      if (static_cast<int>(i) + 1 == m) mech[i][44] = '*';
    }
    out += mech[i] + "\n";
  }
  write_file("fort.4", out);
  write_file("fort.9", read_file(ex + "fort.9"));
  std::remove("fort.3");
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  const int rc = std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str());
  ASSERT_TRUE(rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << read_file("pre.txt");
}

// Multiplies the pre-exponential factor of reaction r of fort.3 by `factor`;
// returns the factor that the written value really carries.
inline double scale_rate(int r, double factor) {
  auto l = qelsim::testing::lines_of(read_file("fort.3"));
  std::size_t first = 0;
  while (l[first].find("THIRD BODIES") == std::string::npos) ++first;
  std::string& rec = l[first + 1 + 4 * static_cast<std::size_t>(r - 1)];
  const double a = std::stod(rec.substr(38, 12));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%12.4E", a * factor);
  rec.replace(38, 12, buf);
  std::string out;
  for (auto& s : l) out += s + "\n";
  write_file("fort.3", out);
  return std::stod(buf) / a;
}

struct Final {
  int neq = 0, npar = 0;
  double time = 0;
  std::vector<double> s;  // state, then one sensitivity block per parameter
  double y(int i) const { return s[static_cast<std::size_t>(i - 1)]; }
  double sens(int p, int i) const { return s[static_cast<std::size_t>(neq * p + i - 1)]; }
};

// Reads fort.3 and integrates its first data set; the state and the
// sensitivities at the end time.
inline Final integrate() {
  qelsim::testing::reset_units();
  Final r;
  qelsim::testing::with_listing("run.txt", [&] {
    std::vector<std::string> nsymb(qelsim::mxnsym, std::string(8, ' '));
    std::vector<int> nopt(40, 0);
    int nspec = 0, tso = 0, multiz = 0, ierr = 0;
    bool goon = true, finish = false;
    int* ipar = qelsim::bparm.ipar.data();
    qelsim::open_unit_checked(1, qelsim::iun3, "fort.3", ierr);
    qelsim::ProblemHeader header{.nsymb = nsymb.data() + 2, .ipar = ipar, .nopt = nopt.data()};
    qelsim::horin1(header);
    nspec = header.nspec;
    tso = header.tso;
    goon = header.goon;
    multiz = header.multiz;
    r.neq = ipar[0];
    r.npar = ipar[3];
    const auto n = static_cast<std::size_t>(r.neq * (r.npar + 1) + nspec + 5);
    std::vector<double> s(n), sp(n), f(n), smin(n), smax(n);
    std::vector<double> senmax(static_cast<std::size_t>((qelsim::bout.nspe + 1) * (r.npar + 1))), senmin(senmax);
    std::vector<double> swork(qelsim::mxlsw);
    std::vector<int> iswork(qelsim::mxlisw);
    std::vector<double> cint(10);
    long long lrw = 0, liw = 0;
    qelsim::integrator_work_sizes(r.neq, r.npar, lrw, liw);
    diviva::ZeroedArray<double> rwork(static_cast<std::size_t>(lrw));
    std::vector<int> iwork(static_cast<std::size_t>(liw));
    qelsim::open_unit(0, qelsim::iun8, "fort.8");
    qelsim::horin2(ipar[5], nspec, nsymb.data() + 2, 3, 6, nopt.data(), goon, finish, r.time, r.neq, s.data(),
                   cint.data(), multiz);
    qelsim::open_unit(0, qelsim::iun18, "fort.18");
    qelsim::TimeLoopCall call{.nca = 1,
                              .nspec = nspec,
                              .nsymb = nsymb.data() + 2,
                              .time = r.time,
                              .s = s.data(),
                              .sp = sp.data(),
                              .f = f.data(),
                              .rpar = qelsim::bparm.rpar.data(),
                              .ipar = ipar,
                              .smin = smin.data(),
                              .smax = smax.data(),
                              .tso = tso,
                              .cint = cint.data(),
                              .iint = qelsim::binfo.iint,
                              .senmax = senmax.data(),
                              .senmin = senmin.data(),
                              .rwork = &rwork,
                              .iwork = &iwork,
                              .swork = swork,
                              .iswork = iswork};
    qelsim::traje(call, 0, r.neq, ipar[4]);
    r.time = call.time;
    qelsim::close_unit(qelsim::iun18);
    r.s = s;
  });
  return r;
}

}  // namespace qelsim::testing::sens
