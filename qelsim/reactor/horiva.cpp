// Consistent initial values of a single-zone data set: start of the
// sensitivity blocks and the initial time derivative of the state; positioning
// of the rates file.

#include <algorithm>
#include <cmath>
#include <string>

#include "diviva/dassl/dassl.h"
#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/detonation.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {
constexpr double del = 3.162277660168379e-8;  // sqrt(1e-15)
}

void horiva(int neq, int /*nd2*/, int unit6, double time, double* rpar, int* ipar, double* s, double* sp, double* f,
            int npar, int* isens, int kmana, int unit10) {
  // 1. Parameter multipliers.
  if (isens[diviva::dassl::kIsensOn] != 0) std::fill(rpar, rpar + npar, 1.0);
  // 2. Post-shock start of the detonation model.
  const bool deton = boptl.ideton != 0;
  if (deton) detonation_start(ipar[kNspec], s, f, unit6);
  const int nrsen = bsens.nrsen();
  const int nisen = bsens.nisen();
  if (deton && (nrsen > 0 || nisen > 0)) {
    fio::write(unit6, "*", {" NOT YET REALIZED FOR DETONATIONS "});
    abnormal_end();
  }
  auto block = [neq](double* v, int p) { return v + static_cast<std::ptrdiff_t>(neq) * p; };
  // 3. Rate parameters start with zero sensitivities.
  for (int k = 0; k < nrsen; ++k) std::fill(block(s, bsens.iprsen() + k), block(s, bsens.iprsen() + k) + neq, 0.0);
  // 4. Trace of the parameter counts.
  fio::write(unit6, "*", {bsens.word(4), bsens.word(7), bsens.word(3), bsens.word(6), bsens.word(5), bsens.iposen});
  // 5. Initial-value parameters start with unit vectors.
  for (int k = 0; k < nisen; ++k) {
    const int p = bsens.ipisen() + k;
    double* b = block(s, p);
    std::fill(b, b + neq, 0.0);
    b[bsens.ipsen(p) - 1] = 1.0;
  }
  // 6. Initial derivative: the right-hand side itself, so that y' = f holds.
  std::fill(sp, sp + neq, 0.0);
  bicres.istore = kmana != 0 ? 1 : 0;
  int n = neq;
  if (deton) {
    int ierr = 0;
    detdes(neq, ipar[kNspec], time, s, f, rpar, ipar, ierr);
    if (ierr != 0) {
      fio::write(unit6, "*", {" Error in HORIVA"});
      abnormal_end();
    }
  } else {
    hordes(n, time, s, f, rpar, ipar);
  }
  bicres.istore = 0;
  std::copy(f, f + neq, sp);
  // 7. Rate parameters: derivative blocks as difference quotients of f.
  for (int k = 0; k < nrsen; ++k) {
    const int p = bsens.iprsen() + k;
    double* b = block(sp, p);
    const double save = rpar[p - 1];
    rpar[p - 1] = save + del;
    hordes(n, time, s, b, rpar, ipar);
    rpar[p - 1] = save;
    for (int i = 0; i < neq; ++i) b[i] = (b[i] - f[i]) / del;
  }
  // 8. Initial-value parameters.
  for (int k = 0; k < nisen; ++k) {
    const int p = bsens.ipisen() + k;
    const int i = bsens.ipsen(p);
    double* b = block(sp, p);
    const double save = s[i - 1];
    const double d = std::max(1e-7, save) * del;
    s[i - 1] = save + d;
    hordes(n, time, s, b, rpar, ipar);
    s[i - 1] = save;
    for (int j = 0; j < neq; ++j) b[j] = (b[j] - f[j]) / d;
  }
  // 9. Rates file: the data-set part replaces the one of the previous data set.
  if (kmana != 0) {
    int iret = 0;
    posit(0, unit10, unit6, iret);
    fio::write(unit10, "('>DATA  ')");
    std::fill(brates.rint.begin(), brates.rint.begin() + std::min(ipar[kNr], mnreac), 0.0);
  }
}

void posit(int mode, int unit, int msgunit, int& iret) {
  std::string tag(4, ' ');
  auto find = [&](const char* what) {
    for (;;) {
      const IoStat st = fio::read(unit, "(A4)", {tag});
      if (st != IoStat::ok) return false;
      if (tag.compare(0, 4, what) == 0) return true;
    }
  };
  fio::rewind(unit);
  if (mode != -1) {
    if (find(">DAT")) {
      fio::backspace(unit);
      iret = 1;
      return;
    }
    iret = 0;
    if (mode == 1) {
      if (msgunit != 0) fio::write(msgunit, "(' ',' string \">DAT\" not found, positioned to the end ')");
      fio::backspace(unit);
    }
    return;
  }
  // Last data block: in front of the ">DAT" record that opens the last block
  // closed by "<   ".
  iret = 0;
  if (!find(">DAT")) {
    if (msgunit != 0) {
      fio::write(msgunit,
                 "(' ',' end of file encountered during search for \">DAT\",',' position : end of file ')");
    }
    fio::backspace(unit);
    return;
  }
  if (!find("<   ")) {
    if (msgunit != 0) fio::write(msgunit, "(' ',' end of file encountered during search for \"<   \"')");
    return;
  }
  // Count the records, find the index of the last "<   " and of the ">DAT"
  // that opens its block, then position by reading forward.
  fio::rewind(unit);
  long rec = 0, lastclose = -1, lastopen = -1, openofclose = -1;
  for (;;) {
    if (fio::read(unit, "(A4)", {tag}) != IoStat::ok) break;
    if (tag.compare(0, 4, ">DAT") == 0) lastopen = rec;
    if (tag.compare(0, 4, "<   ") == 0) {
      lastclose = rec;
      openofclose = lastopen;
    }
    ++rec;
  }
  fio::rewind(unit);
  if (lastclose < 0 || openofclose < 0) return;
  for (long r = 0; r < openofclose; ++r) fio::read(unit, "(A4)", {tag});
  iret = 1;
}

}  // namespace qelsim
