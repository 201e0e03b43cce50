// Sensitivity overview at the end of a data set: for every flagged species
// one line per reaction (or initial value) with the dominant sensitivity and
// a horizontal bar scaled to the largest of them.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

void defbar(double s, double scale, std::string& bar) {
  bar.assign(41, ' ');
  bar[20] = 'I';
  const double r = scale != 0.0 ? s / scale : 0.0;
  for (int k = 1; k <= 20; ++k) {
    // The limits are formed in single precision.
    const float up = static_cast<float>(k) / 20.0F - 0.02F;
    const float lo = -static_cast<float>(k) / 20.0F + 0.02F;
    if (r > static_cast<double>(up)) bar[static_cast<std::size_t>(20 + k)] = 'X';
    if (r < static_cast<double>(lo)) bar[static_cast<std::size_t>(20 - k)] = 'X';
  }
  // An arrowhead replaces the last mark when the value runs past the scale. In horogs the scale is
  // the largest magnitude of the block the value comes from, so r stays within -1 to 1 there.
  if (r > 1.02) bar[40] = '>';
  if (r < -1.02) bar[0] = '<';
}

// The layout is fixed: slots of 8 columns start at 2, 11 and 20 for the left side and at 33, 42
// and 51 for the right, so the text fills up to column 58. With a shorter length, put drops what
// falls beyond the end instead of writing outside the string.
void defrea(int nspec, int nthird, const std::string* names, const int* reac, const int* prod, int length,
            std::string& text) {
  text.assign(static_cast<std::size_t>(length), ' ');
  auto put = [&](int col, const std::string& s) {  // col is 1-based
    for (std::size_t i = 0; i < s.size(); ++i) {
      const std::size_t pos = static_cast<std::size_t>(col - 1) + i;
      if (pos < text.size()) text[pos] = s[i];
    }
  };
  auto slot_text = [&](int s) -> std::string {
    if (s >= 1 && s <= nspec) {
      // Padding or cutting to 8 characters keeps a name inside its slot, clear of the column of
      // the next plus sign.
      std::string n = names[s - 1];
      n.resize(8, ' ');
      return n;
    }
    // Numbers just above nspec are third bodies, told apart by primes: nspec + 1 gives M, nspec +
    // 3 gives M''. Any other number, zero included, leaves the slot blank.
    if (s > nspec && s <= nspec + nthird) return std::string(1, 'M').append(static_cast<std::size_t>(s - nspec - 1), '\'');
    return {};
  };
  auto used = [&](int s) { return s >= 1 && s <= nspec + nthird; };
  const int rcol[3] = {2, 11, 20};
  const int pcol[3] = {33, 42, 51};
  for (int k = 0; k < 3; ++k) {
    put(rcol[k], slot_text(reac[k]));
    put(pcol[k], slot_text(prod[k]));
  }
  // A plus sign depends on the slot to its right, so an unused second or third slot leaves no
  // dangling sign.
  if (used(reac[1])) put(10, "+");
  if (used(reac[2])) put(19, "+");
  if (used(prod[1])) put(41, "+");
  if (used(prod[2])) put(50, "+");
  put(30, "->");
}

std::string reaction_text(int nspec, const std::string* names, int n) {
  if (n < 1 || n > diviva::bnreac.nr) return {};  // not in the mechanism store
  const int* ir = diviva::bireac.ireac;
  std::string text;
  // ipedu and ipprd are 1-based positions in ireac, with three slots per reaction, hence the - 1
  // and the 3 * (n - 1): reaction 2 starts three entries after reaction 1.
  defrea(nspec, diviva::bnreac.nm, names, ir + diviva::bireac.ipedu - 1 + 3 * (n - 1),
         ir + diviva::bireac.ipprd - 1 + 3 * (n - 1), 60, text);
  // One blank between the words.
  std::string out;
  for (char ch : text) {
    if (ch == '+') {
      // A name that fills all 8 columns touches the plus sign, so the blank before it is added
      // here; after a shorter name one is already there.
      if (!out.empty() && out.back() != ' ') out += ' ';
      out += "+ ";
      continue;
    }
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return " " + out;
}

namespace {

// The format 41(A1) takes one item per character, so the bar is split into single-character
// strings.
std::vector<std::string> bar_items(const std::string& bar) {
  std::vector<std::string> v;
  v.reserve(bar.size());
  for (char ch : bar) v.emplace_back(1, ch);
  return v;
}

// The columns must agree with the reaction rows in horogs: their bar starts at print column 39
// (narrow) or 98 (wide), which puts its centre at 59 or 118, under the 0 and the I. Changing a
// width in one format means changing the other.
void axis_heading(int listing, bool narrow) {
  if (narrow) {
    fio::write(listing,
               "(' ',31X,1PE9.2,17X,'0',12X,1PE9.2,/,' ',37X,'I',19('-'),'I',19('-'),'I',/,' ',57X,'I')",
               {-1.0, 1.0});
  } else {
    fio::write(listing,
               "(' ',91X,1PE9.2,16X,'0',14X,1PE9.2,/,' ',96X,'I',19('-'),'I',19('-'),'I',/,' ',116X,'I')",
               {-1.0, 1.0});
  }
}

void axis_foot(int listing, bool narrow) {
  if (narrow) {
    fio::write(listing, "(' ',57X,'I')");
  } else {
    fio::write(listing, "(' ',116X,'I')");
  }
  fio::write(listing, "('0',2X)");
  fio::write(listing, "('0',2X)");
}

}  // namespace

// Extremes are indexed by position in the flagged list first, then by parameter; ispe turns that
// position into a 1-based species number for the name. Reactions and initial values are separate
// blocks of parameters starting at iprsen and ipisen, each scaled on its own, so bar lengths
// compare only within one block of one species.
void horogs(int nspec, int nr, int /*neq*/, const std::string* names, int listing, int tso, int kgsen, int nspe,
            const int* ispe, int npar, const double* smaxs, const double* smins) {
  if (kgsen == 0 || nspe <= 0 || npar <= 0) return;
  const bool narrow = tso != 0;
  const int nrsen = bsens.nrsen(), iprsen = bsens.iprsen();
  const int nisen = bsens.nisen(), ipisen = bsens.ipisen();
  const int nthird = diviva::bnreac.nm;
  const int* ir = diviva::bireac.ireac;
  // Extremes of sensitivity p of flagged species t.
  const diviva::Array2<const double> smax(smaxs, nspe, npar), smin(smins, nspe, npar);
  // Of the two extremes, the one of larger magnitude (the minimum on a tie).
  auto dominant = [&](int t, int p) {
    // The sign survives, so the bar points the way of the stronger effect: extremes 0.2 and -0.7
    // give -0.7.
    const double a = smax(t, p), b = smin(t, p);
    return std::abs(a) > std::abs(b) ? a : b;
  };
  auto scale_of = [&](int t, int p0, int n) {
    double s = 0.0;
    for (int p = p0; p < p0 + n; ++p) s = std::max({s, std::abs(smax(t, p)), std::abs(smin(t, p))});
    return s;
  };
  std::string bar, text;

  for (int t = 1; t <= nspe; ++t) {
    if (narrow) {
      fio::write(listing, "('0',2X,/,'0',2X,/,'0',2X)");
    } else {
      fio::write(listing, "('1',2X)");
    }
    fio::write(listing, "(' ',19X,'Sensitivity analysis with respect to ',A8,/)",
               {fio::padded(names[ispe[t - 1] - 1], 8)});

    if (nrsen > 0) {
      // Row n reads parameter iprsen + n - 1, which matches reactions to parameters only when all
      // nr of them are present; otherwise a message replaces the table.
      if (nrsen != nr) {
        fio::write(listing,
                   "(' ',' Global sensitivity with respect to reactions ','cannot be computed',/,' ',"
                   "' -> missing data')");
      } else {
        const double scale = scale_of(t, iprsen, nrsen);
        axis_heading(listing, narrow);
        for (int n = 1; n <= nr; ++n) {
          const double s = dominant(t, iprsen + n - 1);
          const double ratio = scale != 0.0 ? s / scale : 0.0;
          // Rows under 1 % of the largest magnitude are left out. If all values are zero the ratio
          // is 0 throughout, and only the axis is printed.
          if (std::abs(ratio) < 0.01) continue;
          defbar(s, scale, bar);
          if (narrow) {
            fio::write(listing, "(' ','Reaction ',I4,' :',2X,'S = ',1PE9.2,7X,41(A1))", {n, s, bar_items(bar)});
          } else {
            const int* reac = ir + diviva::bireac.ipedu - 1 + 3 * (n - 1);
            const int* prod = ir + diviva::bireac.ipprd - 1 + 3 * (n - 1);
            defrea(nspec, nthird, names, reac, prod, 60, text);
            fio::write(listing, "(' ','Reaction ',I4,':',1X,A60,'S = ',1PE9.2,8X,41(A1))",
                       {n, text, s, bar_items(bar)});
          }
        }
        axis_foot(listing, narrow);
      }
    }

    if (nisen > 0) {
      if (nisen != nspec) {
        fio::write(listing,
                   "(' ',' Global sensitivity with respect to initial values ','cannot be computed',/,' ',"
                   "' -> missing data')");
      } else {
        const double scale = scale_of(t, ipisen, nisen);
        axis_heading(listing, narrow);
        for (int q = 0; q < nisen; ++q) {
          const int p = ipisen + q;
          const double s = dominant(t, p);
          // Here the cut is on the value itself, not on its share of the scale: with a scale of 2,
          // a value of 0.015 is listed here but would be skipped among the reactions.
          if (std::abs(s) < 0.01) continue;
          defbar(s, scale, bar);
          // The species comes from ipsen(p), not from the loop counter, so the names stay right
          // whatever the order of the parameters.
          const std::string nm = fio::padded(names[bsens.ipsen(p) - 1], 8);
          if (narrow) {
            fio::write(listing, "(' ','     ',A8,' :',2X,'S = ',1PE9.2,7X,41(A1))", {nm, s, bar_items(bar)});
          } else {
            fio::write(listing,
                       "(' ',4X,':',1X,' Initial value of species ',A8,':',15X,'Sensitivity = ',1PE9.2,8X,41(A1))",
                       {nm, s, bar_items(bar)});
          }
        }
        axis_foot(listing, narrow);
      }
    }
  }
}

}  // namespace qelsim
