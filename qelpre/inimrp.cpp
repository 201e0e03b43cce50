// Rate parameters of a generated reverse reaction: the forward rate divided
// by the equilibrium constant, fitted by an Arrhenius expression that agrees
// exactly at the two ends of a temperature window set by the educts' data.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "qelpre/genmec.h"
#include "qelpre/input/mechio.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace {
namespace fortio = diviva::fortio;

constexpr double kR = 8.3143;          // J/(mol K)
constexpr double kRcm = 83.143;        // cm3 bar/(mol K)
constexpr double kKcFloor = 1.0000000180025095e-35;  // single-precision 1e-35

// Enthalpy and entropy of reaction.
struct Change {
  double dh = 0.0;
  double ds = 0.0;
};
}  // namespace

void inimrp(int ns, int lunit, const RateLaw& forward, const Thermo& thermo, const int* isort, RateLaw& reverse,
            bool& /*goon*/, int /*test*/, int /*tso*/, int /*icin*/) {
  const double a = forward.a, b = forward.b, e = forward.e;
  const double* ext = forward.ext.data();
  const int iarrh = forward.iarrh;
  double& ar = reverse.a;
  double& br = reverse.b;
  double& er = reverse.e;
  double* extr = reverse.ext.data();
  int& iarrhr = reverse.iarrh;
  if (iarrh == 1) {
    // VT form: the engine forms the reverse rate; the parameters travel along.
    ar = a;
    br = b;
    er = e;
    for (int k = 0; k < 3; ++k) extr[k] = ext[k];
    iarrhr = -1;
    return;
  }
  for (int k = 0; k < 3; ++k) extr[k] = 0.0;
  iarrhr = iarrh;

  // Fit window from the educts' data ranges.
  double tu = 0.0;
  double to = 1.0e30;
  for (int p = 0; p < 3; ++p) {
    const int k = isort[p];
    if (k < 1 || k > ns) continue;
    tu = std::max(tu, thermo.hinf[3 * (k - 1)] + 400.0);
    to = std::min(to, thermo.hinf[3 * (k - 1) + 1] + 1500.0);
  }
  if (to > 6000.0) tu = std::max(tu, 1000.0);

  // Reaction enthalpy and entropy, educts first.
  auto reaction = [&](double t, int& mr) {
    Change r;
    mr = 0;
    for (int p = 0; p < 6; ++p) {
      const int k = isort[p];
      if (k < 1 || k > ns) continue;
      double h = 0.0, s = 0.0;
      calhi(k, t, thermo, h, lunit);
      calsi(k, t, thermo, s, lunit);
      if (p < 3) {
        r.dh -= h;
        r.ds -= s;
        --mr;
      } else {
        r.dh += h;
        r.ds += s;
        ++mr;
      }
    }
    return r;
  };
  auto kc = [&](double t) {
    int mr = 0;
    const Change r = reaction(t, mr);
    const double dg = r.dh - t * r.ds;
    const double kp = std::exp(-dg / (kR * t));
    // Integer power by repeated products, reciprocal for negative counts.
    double pw = 1.0;
    for (int j = 0; j < std::abs(mr); ++j) pw *= kRcm * t;
    if (mr < 0) pw = 1.0 / pw;
    double k = kp / pw;
    if (k == 0.0) {
      fortio::write(lunit,
                    "('0',5X,'INCORRECT REVERSE REACT. ARRH. PARAM. ','DUE TO BAD THERMODYN. OR INPUT DATA')");
      k = kKcFloor;
    }
    return k;
  };
  const double kco = kc(to);
  const double kcu = kc(tu);

  br = b;
  if (a == 0.0) {
    // A switched-off forward reaction has a switched-off reverse.
    ar = 0.0;
    er = 0.0;
    return;
  }
  const double kro = a * std::exp(-e / (kR * to)) / kco;
  const double kru = a * std::exp(-e / (kR * tu)) / kcu;
  er = kR * std::log(kru / kro) / (1.0 / to - 1.0 / tu);
  ar = kro * std::exp(er / (kR * to));
}

}  // namespace qelpre
