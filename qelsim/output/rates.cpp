// Reaction rates and their time integrals for the reaction-flow analysis:
// the integrals advance by the trapezoidal rule after every step, and the
// rate blocks go to the rates file fort.10 at the output times.

#include <span>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/output/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// The rate store holds mnreac reactions; a larger mechanism cannot be
// integrated (the header reader refuses it, this guards every other path).
void check_rate_store(int nr) {
  if (nr > mnreac) {
    fio::write(iun6, "(' ',5X,'ERROR - ',I6,' REACTIONS EXCEED THE',I5,' REACTIONS OF THE RATE STORE')",
               {nr, mnreac});
    abnormal_end();
  }
}

void rates_block(int nr, int unit) {
  fio::write(unit, "('           Rates','(mol/m**3*s)',' at Time =',E11.4)", {brates.time});
  fio::write(unit, "(6(1X,1PE12.5))", {std::span<const double>(brates.rates.data(), static_cast<std::size_t>(nr))});
}

void integrated_block(int nr, int unit) {
  fio::write(unit, "('Integrated Rates','(mol/m**3)  ',' at Time =',E11.4)", {brates.time});
  fio::write(unit, "(6(1X,1PE12.5))", {std::span<const double>(brates.rint.data(), static_cast<std::size_t>(nr))});
}

}  // namespace

void updinr(int nr, double time, const double* y, const double* yp, double* delta, int& ires, double* rpar,
            int* ipar) {
  check_rate_store(nr);
  const double dt = time - brates.time;
  for (int i = 0; i < nr; ++i) brates.rint[static_cast<std::size_t>(i)] += 0.5 * dt * brates.rates[static_cast<std::size_t>(i)];
  bicres.istore = 1;
  horres(time, y, yp, delta, ires, rpar, ipar);
  bicres.istore = 0;
  for (int i = 0; i < nr; ++i) brates.rint[static_cast<std::size_t>(i)] += 0.5 * dt * brates.rates[static_cast<std::size_t>(i)];
}

void horour(int nr, int mode, int last, int unit) {
  check_rate_store(nr);
  const bool at_last = last == 1;
  switch (mode) {
    case 1:
      if (at_last) integrated_block(nr, unit);
      break;
    case 2:
      integrated_block(nr, unit);
      break;
    case 3:
      if (at_last) {
        rates_block(nr, unit);
        integrated_block(nr, unit);
      }
      break;
    case 4:
      rates_block(nr, unit);
      integrated_block(nr, unit);
      break;
    default:
      break;
  }
}

}  // namespace qelsim
