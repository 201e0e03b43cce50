// Sensitivity parameter list of the run, the limits of the arrays that the
// sensitivities size, and the net stoichiometric matrix.

#include "qelsim/sensset.h"

#include <algorithm>
#include <cstdlib>

#include "diviva/problem/pairs.h"
#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"

namespace qelsim {

namespace fio = diviva::fortio;

void check_array_limits(int npar, long long needa) {
  if (npar > mnpar) {
    fio::write(iun6, "('1',1X,'ERROR - NEEDED ARRAY FOR RPAR (',I5,') > ','SUPPLIED ARRAY(',I5,')')", {npar, mnpar});
    abnormal_end();
  }
  if (needa > mxneed) {
    fio::write(iun6, "('1',1X,'ERROR - NEEDED ARRAY FOR INDEP. VAR. (',I7,') > ','SUPPLIED ARRAY(',I7,')')",
               {needa, static_cast<long long>(mxneed)});
    abnormal_end();
  }
}

void inisen(int neq, Bsens& sens, int /*ns*/, int konise, int nr, int konrse, int* flags, int /*konose*/, int nspe,
            const int* ispe) {
  int& npar = sens.word(2);
  int& nrsen = sens.word(3);
  int& nisen = sens.word(4);
  int& nosen = sens.word(5);
  int& iprsen = sens.word(6);
  int& ipisen = sens.word(7);
  int& iposen = sens.iposen;
  int* ipsen = sens.ipsen_list();
  // Count first: the list has room for mnpar entries, and a longer one ends
  // the run before anything is written past its end.
  long long nwant = 0;
  if (konise == 2) nwant = neq;
  if (konise == 1) nwant = nspe;
  for (int r = 0; r < nr; ++r) {
    if (konrse == 2 || (konrse == 1 && flags[r] < 0)) ++nwant;
  }
  if (nwant > mnpar) check_array_limits(static_cast<int>(nwant), 0);

  auto at = [ipsen](int p) -> int& { return ipsen[p - 1]; };
  ipisen = 1;
  nisen = 0;
  if (konise == 2) {
    nisen = neq;
    for (int i = 1; i <= neq; ++i) at(i) = i;
  } else if (konise == 1) {
    nisen = nspe;
    for (int i = 1; i <= nspe; ++i) at(i) = ispe[i - 1];
  }
  iprsen = nisen + ipisen;
  nrsen = 0;
  for (int r = 1; r <= nr; ++r) {
    const int f = flags[r - 1];
    flags[r - 1] = diviva::pair_code::pair_role(f) - 1;
    if (konrse == 2 || (konrse == 1 && f < 0)) {
      ++nrsen;
      at(iprsen + nrsen - 1) = r;
    }
  }
  nosen = 0;
  iposen = nrsen + iprsen;
  npar = nisen + nrsen + nosen;
}

void spakoe(int ns, int nr, const int* ireac, const int* iprod, int* koef) {
  if (ns <= 0 || nr <= 0) return;
  const diviva::Array2<int> k(koef, ns, nr);  // k(species, reaction)
  for (int r = 1; r <= nr; ++r)
    for (int s = 1; s <= ns; ++s) k(s, r) = 0;
  for (int r = 1; r <= nr; ++r) {
    for (int j = 0; j < 3; ++j) {
      const int s = ireac[3 * (r - 1) + j];
      if (s >= 1 && s <= ns) --k(s, r);
      const int p = iprod[3 * (r - 1) + j];
      if (p >= 1 && p <= ns) ++k(p, r);
    }
  }
}

void build_sensitivity_list(int neq, int nspec, int konise, int konrse) {
  auto& bi = diviva::bireac;
  // Only the words an earlier data set wrote: the counts and its list
  // entries.  The rest of the list is never written, and its memory is not
  // touched (not even read, which would map its pages).
  static std::size_t written = 7;
  std::fill_n(bsens.words.begin(), written, 0);
  bsens.iposen = 0;
  int* flags = bi.ireac + bi.iprev - 1;
  inisen(neq, bsens, nspec, konise, diviva::bnreac.nr, konrse, flags, 0, bout.nspe, bout.ispe.data());
  written = std::max(written, std::min(bsens.words.size(), std::size_t{7} + static_cast<std::size_t>(std::max(bsens.npar(), 0))));
}

}  // namespace qelsim
