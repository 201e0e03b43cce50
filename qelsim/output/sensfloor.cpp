// The error floor of the local sensitivities: which values of the tables lie
// below RTOS times the peak of their sensitivity so far.

#include "qelsim/output/sensfloor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// The reactant and product slots of reaction n of the mechanism store, each
// sorted (empty slots included).
std::array<int, 6> slots(int n) {
  const int* ir = diviva::bireac.ireac;
  std::array<int, 6> a{};
  for (int k = 0; k < 3; ++k) {
    a[static_cast<std::size_t>(k)] = ir[diviva::bireac.ipedu - 1 + 3 * (n - 1) + k];
    a[static_cast<std::size_t>(k) + 3] = ir[diviva::bireac.ipprd - 1 + 3 * (n - 1) + k];
  }
  std::sort(a.begin(), a.begin() + 3);
  std::sort(a.begin() + 3, a.end());
  return a;
}

// Reaction m is the reverse of reaction n: its reactants are n's products
// and its products n's reactants.
bool reverse_of(int n, int m) {
  if (n < 1 || m < 1) return false;
  const auto a = slots(n), b = slots(m);
  return std::equal(a.begin(), a.begin() + 3, b.begin() + 3) && std::equal(a.begin() + 3, a.end(), b.begin());
}

}  // namespace

SensitivityFloor::SensitivityFloor(int neq, int npar, double rtos)
    : neq_(neq),
      rtos_(rtos),
      relative_floor_(std::max(rtos, kJacobianFloor)),
      peak_(static_cast<std::size_t>(std::max(neq, 0)) * std::max(npar, 0), 0.0) {
  // With GSens. the point store holds the state only, and no table shows a sensitivity.
  const int mode = bout.kgsen != 0 ? 0 : std::max(bout.ktabl, bout.kfino);
  if (mode <= 0 || neq <= 0 || npar <= 0 || !(rtos > 0.0)) return;
  std::vector<int> sel(static_cast<std::size_t>(neq) + 1, 0);
  int nso = 0;
  updspi(mode, bout.nspe, bout.ispe.data(), nso, sel.data(), neq);
  auto add = [&](int first, int count) {
    for (int p = first; p < first + count; ++p) {
      if (p < 1 || p > npar) continue;
      for (int k = 0; k < nso; ++k) {
        const int i = sel[static_cast<std::size_t>(k)];
        if (i >= 1 && i <= neq) judged_.push_back({.parameter = p, .component = i});
      }
    }
  };
  if (bout.klsen != 0) {
    add(bsens.iprsen(), bsens.nrsen());
    for (int p = bsens.iprsen(); p + 1 < bsens.iprsen() + bsens.nrsen(); ++p) {
      if (p + 1 > npar || !reverse_of(bsens.ipsen(p), bsens.ipsen(p + 1))) continue;
      for (int k = 0; k < nso; ++k) {
        const int i = sel[static_cast<std::size_t>(k)];
        if (i >= 1 && i <= neq) judged_.push_back({.parameter = p, .pair = true, .component = i});
      }
    }
  }
  add(bsens.ipisen(), bsens.nisen());
}

void SensitivityFloor::step(const double* s) {
  for (std::size_t k = 0; k < peak_.size(); ++k) peak_[k] = std::max(peak_[k], std::abs(s[k]));
}

void SensitivityFloor::output(double t, const double* s) {
  for (Judged& j : judged_) {
    const auto k = static_cast<std::size_t>(j.parameter - 1) * static_cast<std::size_t>(neq_) +
                   static_cast<std::size_t>(j.component - 1);
    const auto k2 = k + static_cast<std::size_t>(neq_);  // the reverse of a pair
    const double peak = j.pair ? peak_[k] + peak_[k2] : peak_[k];
    if (!(peak > 0.0)) continue;  // nothing so far: an exact zero
    ++j.values;
    const double v = std::abs(j.pair ? s[k] + s[k2] : s[k]);
    const double floor = relative_floor_ * peak;
    if (v * kResolved >= floor) continue;
    ++j.below;
    j.times.push_back(t);
    j.worst = std::max(j.worst, v > 0.0 ? floor / v : HUGE_VAL);
    const double ratio = v / peak;
    if (v > 0.0 && (j.least_ratio == 0.0 || ratio < j.least_ratio)) j.least_ratio = ratio;
  }
}

void SensitivityFloor::report(int unit, const std::string* names) const {
  bool any = false;
  for (const Judged& j : judged_) {
    if (j.below == 0) continue;
    if (!any) {
      fio::write(unit,
                 "('0',5X,'WARNING - SENSITIVITIES BELOW THEIR ERROR FLOOR (RTOS',1PE8.1,')',/,"
                 "' ',5X,'THE ERROR OF A SENSITIVITY IS ABOUT RTOS TIMES ITS LARGEST MAGNITUDE SO',/,"
                 "' ',5X,'FAR.  THESE VALUES OF THE TABLES LIE BELOW 20 TIMES THAT FLOOR: THEY MAY',/,"
                 "' ',5X,'BE OFF BY MORE THAN 5 %, OR HAVE THE WRONG SIGN (THE SUM OF A REACTION',/,"
                 "' ',5X,'AND ITS REVERSE AGAINST THE SUM OF THEIR FLOORS)')",
                 {rtos_});
      // No RTOS brings the floor below what the difference Jacobian allows.
      fio::write(unit,
                 "(' ',5X,'THE FLOOR IS NEVER BELOW',1PE8.1,' TIMES THE LARGEST MAGNITUDE, THE ERROR',/,"
                 "' ',5X,'THAT THE DIFFERENCE JACOBIAN LEAVES WHATEVER RTOS ASKS')",
                 {kJacobianFloor});
      any = true;
    }
    const int p = j.parameter;
    const bool reaction = p >= bsens.iprsen() && p < bsens.iprsen() + bsens.nrsen();
    const std::string what =
        j.pair     ? "REACTIONS " + std::to_string(bsens.ipsen(p)) + " + " + std::to_string(bsens.ipsen(p + 1))
        : reaction ? "REACTION " + std::to_string(bsens.ipsen(p))
                   : "INITIAL VALUE OF " + fio::padded(names[bsens.ipsen(p) - 1], 8);
    // The rows of the tables that hold them: their times, or the first and
    // the last of them.
    if (j.times.size() <= kTimesNamed) {
      fio::write(unit, "(' ',5X,A,', ',A8,':',I5,' OF',I5,' VALUES, AT T (S) =',4(1PE10.3))",
                 {what, fio::padded(names[j.component - 1], 8), j.below, j.values, j.times});
    } else {
      fio::write(unit, "(' ',5X,A,', ',A8,':',I5,' OF',I5,' VALUES, THOSE FROM T =',1PE10.3,' TO',1PE10.3,' S')",
                 {what, fio::padded(names[j.component - 1], 8), j.below, j.values, j.times.front(), j.times.back()});
    }
    if (!(j.least_ratio > 0.0)) {
      fio::write(unit, "(' ',9X,'ARE ZERO AFTER A PEAK')");
      continue;
    }
    // The RTOS that brings the smallest of those values to 5 %, a power of
    // ten; none below the least RTOS the error test holds.
    const double needed = std::pow(10.0, std::floor(std::log10(kResolved * j.least_ratio)));
    const bool resolvable = needed >= floor_rtos();
    const double worst = std::min(100.0 * j.worst, 9999999.0);
    if (j.worst > 1.0 && resolvable) {
      // The floor lies above a value: its size, even its sign, is not
      // known, and the RTOS that resolves it cannot be told from it.
      fio::write(unit,
                 "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' %, EVEN IN SIGN: THEIR SIZE IS NOT KNOWN; RUN',/,"
                 "' ',9X,'AGAIN WITH RTOS',1PE8.1,' TO LEARN IT')",
                 {worst, std::max(needed, floor_rtos())});
    } else if (resolvable) {
      fio::write(unit, "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' %; RTOS',1PE8.1,' RESOLVES THEM')", {worst, needed});
    } else {
      fio::write(unit,
                 "(' ',9X,'MAY BE OFF BY UP TO',0PF9.0,' %; NO RTOS RESOLVES THEM: THEY LIE BELOW THE FLOOR OF',/,"
                 "' ',9X,'THE DIFFERENCE JACOBIAN (TAKE THEM FROM WHOLE RUNS WITH THE RATE CHANGED)')",
                 {worst});
    }
  }
}

}  // namespace qelsim
