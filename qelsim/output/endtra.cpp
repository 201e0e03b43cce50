// End-of-trajectory output built from the point store: the trajectory file
// fort.21 for the manifold stages, the printed value tables and plots of the
// state, and the tables and printer plots of the local sensitivities.

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/count_field.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/output/endtra.h"
#include "qelsim/output/output.h"
#include "qelsim/reactor/reactor.h"
#include "qelsim/output/stages.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {

// A "1" in the first column is the Fortran carriage control for a new page. With tso set, three
// blank lines separate the parts instead.
void page_control(int unit, int tso) {
  if (tso != 0) {
    fio::write(unit, "('  ',/,'  ',/,'  ')");
  } else {
    fio::write(unit, "('1 ')");
  }
}

// Value table and printer plots of one window of the point store. The plots
// go to PLOT_UNIT (0: the plotting library), titled with the first NZHD
// characters of HEADER.
void table_and_plots(int unit6, int plot_unit, int nzhd, const std::string& header, int tso, int npt,
                     const double* time, const double* y, int neq, const std::string* names, std::vector<int>& sel) {
  int nso = 0;
  // The output level and the component flags become a list of 1-based component numbers in sel,
  // with nso as its length.
  updspi(bout.ktabl, bout.nspe, bout.ispe.data(), nso, sel.data(), neq);
  if (nso > 0) horoul(nso, sel.data(), unit6, tso, npt, time, independent_variable_title(), 1.0, y, names, 1.0);
  // The same sel is filled again for the plots, so the table has to be printed before this call.
  updspi(bout.kfino, bout.nspe, bout.ispe.data(), nso, sel.data(), neq);
  if (nso > 0) {
    int nucall = 0;
    double xmin = 0.0, xmax = 0.0;
    std::vector<double> ymin(static_cast<std::size_t>(neq) + 2, 0.0), ymax(static_cast<std::size_t>(neq) + 2, 0.0);
    const std::string xname = independent_variable_title();
    PlotAxes axes{.nx = npt,
                  .x = time,
                  .xmin = xmin,
                  .xmax = xmax,
                  .xname = xname,
                  .nvar = neq,
                  .y = y,
                  .ldy = npt,
                  .ymin = ymin.data(),
                  .ymax = ymax.data(),
                  .ynames = names};
    plotou(nucall, 1, nso, sel.data(), plot_unit, bout.klogp, tso, "N", nzhd, header, axes);
  }
}

// A window of sensitivities: tables in the listing, plots after them.
void sensitivity_tables(int unit6, int tso, int npt, const double* time, const double* y, int neq,
                        const std::string* names, std::vector<int>& sel) {
  // Passing the listing unit as plot unit gives printer plots within the listing, whereas the
  // plots of the state go to unit 0, the plotting library.
  table_and_plots(unit6, unit6, 6, "header", tso, npt, time, y, neq, names, sel);
}

}  // namespace

// Prints the chosen components against x in blocks of columns. Every block runs through all points
// again and repeats the x column, so it can be read alone: 23 components in the wide form give
// blocks of 10, 10 and 3. The values of y are stored point by point for each component, and xsca
// and ysca multiply what is printed.
void horoul(int nso, const int* ispo, int unit, int narrow, int npt, const double* x, const std::string& xname,
            double xsca, const double* y, const std::string* names, double ysca) {
  // An empty list must leave here, because the array bound below dereferences the largest entry of
  // ispo.
  if (nso <= 0) return;
  // Y(point, component) for the components named in ISPO.
  const diviva::Array2<const double> Y(y, npt, *std::max_element(ispo, ispo + nso));
  // With the x column this makes seven or eleven columns of eleven characters, which are the 77
  // and 121 dashes of the rules below. The block size, the repeat counts in the formats and the
  // dashes must change together.
  const int block = narrow != 0 ? 6 : 10;
  fio::write(unit, "(' ',1X)");
  std::vector<std::string> tit;
  std::vector<double> row;
  for (int l = 1; l <= nso; l += block) {
    const int m = std::min(l + block - 1, nso);
    // The assignment also drops the titles of the block before.
    tit.assign(1, fio::padded(xname, 8));
    for (int t = l; t <= m; ++t) tit.push_back(fio::padded(names[ispo[t - 1] - 1], 8));
    if (narrow != 0) {
      fio::write(unit, "(' ',7(1X,A8,1X,'|'))", {tit});
      fio::write(unit, "(' ',77('-'))");
    } else {
      fio::write(unit, "(' ',11(1X,A8,1X,'|'))", {tit});
      fio::write(unit, "(' ',121('-'))");
    }
    for (int j = 1; j <= npt; ++j) {
      row.assign(1, xsca * x[j - 1]);
      for (int t = l; t <= m; ++t) row.push_back(ysca * Y(j, ispo[t - 1]));
      if (narrow != 0) {
        fio::write(unit, "(' ',7(1PE10.3,'|'))", {row});
      } else {
        fio::write(unit, "(' ',11(1PE10.3,'|'))", {row});
      }
    }
    fio::write(unit, "(' ',1X)");
  }
  fio::write(unit, "(' ',1X)");
}

// Writes one record per stored point: the time, then the nspec + 2 state variables of equation
// type ieq. The unit is rewound first, so the new trajectory replaces what the file held. With ten
// species a record has 13 values, on lines of eight and five.
void write_trajectory_file(int nspec, int npt, const double* time, const double* t, const double* ctot,
                           const double* y, int ieq) {
  fio::rewind(iun21);
  std::vector<double> c(static_cast<std::size_t>(nspec) + 2, 0.0);
  std::vector<double> s(static_cast<std::size_t>(nspec) + 3, 0.0);
  const diviva::Array2<const double> Y(y, npt, nspec);  // Y(point, species)
  for (int l = 1; l <= npt; ++l) {
    for (int i = 1; i <= nspec; ++i) c[static_cast<std::size_t>(i - 1)] = Y(l, i);
    // The conversion takes its temperature and total concentration as variables, so it works on
    // copies and the caller's constant arrays stay as they are.
    double tt = t[l - 1], ct = ctot[l - 1], rho = 0.0, h = 0.0, p = 0.0;
    int ierr = 0;
    // The minus sign on ieq reverses the conversion: temperature and concentrations go in and the
    // state vector comes out. It is stored from the second element of s on, which leaves the first
    // one for the time.
    diviva::trassp(-ieq, nspec + 2, s.data() + 1, nspec, tt, ct, c.data(), rho, h, p, diviva::bsspv.sspv, ierr, 0,
                   nullptr, 1, nullptr, nullptr);
    s[0] = time[l - 1];
    fio::write(iun21, "(8(1PE14.7,1X))", {std::span<const double>(s.data(), static_cast<std::size_t>(nspec) + 3)});
  }
  // The manifold stages take the trajectory from this file, so buffered records are pushed out
  // before returning.
  fio::flush(iun21);
}

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative character values.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Only the first three letters count, in either case, so any answer that begins with "end" closes
// the input, even if a component has such a name.
bool is_end(const std::string& a) { return upper(a).substr(0, 3) == "END"; }

// Index of the state component called `a` (1-based), 0 when there is none.
// "T" names the temperature when it is the last state component.
int component(const std::string& a, int nspec, int neq, const std::string* names) {
  // Both sides are padded to eight characters, so trailing blanks do not matter, but upper and
  // lower case do.
  const std::string key = fio::padded(a, 8);
  for (int i = 1; i <= neq; ++i) {
    if (fio::padded(names[i - 1], 8) == key) return i;
  }
  // This comes after the search, so a component that is itself named T is found first.
  if (key == "T       " && neq == nspec + 1) return neq;
  return 0;
}

}  // namespace

// Loads the state from the point store and runs a plot dialogue on it. Each round asks for the x
// axis, the curves, the tso switch and the plot unit, then draws. The loop has no other way out
// than an END at the x-axis question or a failed read.
void horiou(int nspec, int ndim, int neq, const std::string* names, int unit8, int npt, double* time, double* t,
            double* ctot, double* p, double* y) {
  horio2(ndim, 1, neq, unit8, npt, time, t, p, ctot, y);
  const diviva::Array2<double> Y(y, npt, neq);  // Y(point, component)
  for (int l = 1; l <= npt; ++l) {
    // The species columns are divided by the total concentration of their point, which gives mole
    // fractions. This happens in place, so the caller's y is changed too; columns after the
    // species, such as temperature, keep their values.
    for (int i = 1; i <= nspec; ++i) Y(l, i) /= ctot[l - 1];
  }
  auto say = [](const char* text) { fio::write(fio::star, "(A)", {text}); };
  auto ask = [](std::string& answer) {
    // Every answer starts from eight blanks, so nothing of an earlier entry can remain.
    answer.assign(8, ' ');
    return fio::read(fio::star, "(A8)", {answer}) == fio::IoStat::ok;
  };
  std::vector<int> curves;
  std::string a;
  bool first = true;
  for (;;) {
    // The x axis.
    const double* x = nullptr;
    std::string xname;
    while (x == nullptr) {
      say(" ENTER X-AXIS (\"TIME\" OR SPECIES SYMBOL)");
      if (!ask(a) || is_end(a)) return;
      // Time is tested before the component names and in any case of letters, so a component
      // called TIME could not be chosen as the axis.
      if (upper(fio::padded(a, 8)) == "TIME    ") {
        x = time;
        xname = "  t(s)  ";
      } else if (const int i = component(a, nspec, neq, names); i > 0) {
        // The values of a component lie one after another, so the axis can point straight into y
        // without a copy.
        x = Y.at(1, i);
        xname = names[i - 1];
      } else {
        say(" INVALID ENTRY ");
      }
    }
    // The curves.
    if (first) {
      // The first round takes any number of names until a blank line, END or a failed read. An
      // unknown name is reported and the question stays open.
      curves.clear();
      say(" ENTER SPECIES TO BE PLOTTED (SYMBOLS), blank to end");
      for (;;) {
        if (!ask(a) || a.find_first_not_of(' ') == std::string::npos || is_end(a)) break;
        if (const int i = component(a, nspec, neq, names); i > 0) {
          curves.push_back(i);
        } else {
          say(" INVALID ENTRY ");
        }
      }
      first = false;
    } else {
      say(" ENTER SPECIES TO BE PLOTTED (SYMBOLS)");
      std::string a1(8, ' '), a2(8, ' ');
      // Later rounds read exactly two names from two lines. One that is not found is reported and
      // left out, and the plot goes ahead with the rest.
      if (fio::read(fio::star, "(A8,/,A8)", {a1, a2}) != fio::IoStat::ok) return;
      curves.clear();
      for (const auto& s : {a1, a2}) {
        if (const int i = component(s, nspec, neq, names); i > 0) {
          curves.push_back(i);
        } else {
          say(" INVALID ENTRY ");
        }
      }
    }
    int tso = 0, nfile = 0;
    say(" enter 0 for TSO");
    if (fio::read(fio::star, "*", {tso}) != fio::IoStat::ok) return;
    say(" enter file number ");
    if (fio::read(fio::star, "*", {nfile}) != fio::IoStat::ok) return;
    int nucall = 0;
    double xmin = 0.0, xmax = 0.0;
    std::vector<double> ymin(static_cast<std::size_t>(neq), 0.0), ymax(static_cast<std::size_t>(neq), 0.0);
    PlotAxes axes{.nx = npt,
                  .x = x,
                  .xmin = xmin,
                  .xmax = xmax,
                  .xname = xname,
                  .nvar = neq,
                  .y = y,
                  .ldy = npt,
                  .ymin = ymin.data(),
                  .ymax = ymax.data(),
                  .ynames = names};
    plotou(nucall, 1, static_cast<int>(curves.size()), curves.data(), nfile, bout.klogp, tso, "N", 6, "header", axes);
  }
}

// Prints the state first and then one window for each stored sensitivity parameter, reactions
// before initial values. The list sel is scratch space shared by all of them and is refilled for
// each table and plot.
void horou2_tables(int /*nca*/, int nspec, int neq, const std::string* names, int unit8, int unit6, int tso,
                   int npt, const double* time, const double* y, const double* smax) {
  // The 28-character heading of the species quantity, as in the result table.
  const std::string heading = result_table_quantity().header;
  std::vector<int> sel(static_cast<std::size_t>(std::max(neq, 1)) + 1, 0);

  // Heading, value table and plot of the state.
  if (bout.ktabl > 0 || bout.kfino > 0) {
    page_control(unit6, tso);
    fio::write(unit6, "(' ',20X,3('-'),A28,3('-'))", {heading});
  }
  table_and_plots(unit6, 0, 28, heading, tso, npt, time, y, neq, names, sel);

  // Sensitivity windows of the point store.
  const int npar = bsens.npar();
  const int nrsen = bsens.nrsen(), nisen = bsens.nisen();
  const bool lsens = bout.klsen != 0 && nrsen > 0;
  if (!lsens && nisen <= 0) return;
  // This is the number of values per point in the store: the state alone with global
  // sensitivities, otherwise the state followed by one block of neq values per parameter. With neq
  // = 12 and three parameters it is 48.
  const int ndim = bout.kgsen != 0 ? neq : (npar + 1) * neq;
  const auto n = static_cast<std::size_t>(std::max(npt, 1));
  // These arrays hold one window at a time. Each read overwrites them, so the scaling of one
  // parameter does not carry over to the next.
  std::vector<double> tw(n), tt(n), pw(n), cw(n), w(n * static_cast<std::size_t>(neq));
  auto stored = [&](int p) {
    // Block 0 is the state, and parameter p fills components p * neq + 1 to (p + 1) * neq. With
    // neq = 12, parameter 2 needs 25 to 36, which fits into 48; with the state alone, parameter 1
    // would need 24 of 12 and is skipped with a message.
    if ((p + 1) * neq <= ndim) return true;
    fio::write(unit6,
               "(6X,3('-'),' Sensitivities of parameter',I5,' are not in the point store',"
               "' (global sensitivities store the state only) ',3('-'))",
               {p});
    return false;
  };

  if (lsens) {
    for (int p = bsens.iprsen(); p < bsens.iprsen() + nrsen; ++p) {
      if (!stored(p)) continue;
      horio2(ndim, p * neq + 1, (p + 1) * neq, unit8, npt, tw.data(), tt.data(), pw.data(), cw.data(), w.data());
      // Every component that the table or the plots show is normalised: the
      // flagged ones, or all of them with Tables 2 or Plots 2.
      int nso = 0;
      // The table and the plots select their components separately later on, so the highest of the
      // levels is used here to cover both.
      updspi(std::max({bout.klsen, bout.ktabl, bout.kfino}), bout.nspe, bout.ispe.data(), nso, sel.data(), neq);
      for (int k = 0; k < nso; ++k) {
        const int i = sel[static_cast<std::size_t>(k)];
        double* col = diviva::Array2<double>(w.data(), npt, neq).at(1, i);
        // The whole column is divided by the component's entry in smax. When that is not positive,
        // the column is set to zero, which avoids a division by zero and keeps unscaled numbers
        // from appearing under the normalized heading.
        if (smax[i - 1] > 0.0) {
          for (int j = 0; j < npt; ++j) col[j] /= smax[i - 1];
        } else {
          std::fill(col, col + npt, 0.0);
          fio::write(unit6,
                     "(6X,3('-'),' Species ',A8,' too low concentration,',' not good for Normalized Local "
                     "Sensitivities ',1X,3('-'))",
                     {fio::padded(names[i - 1], 8)});
        }
      }
      page_control(unit6, tso);
      fio::write(unit6, "('0',5X,3('-'),' Normalized Local Sensitivities ','with Respect to Reaction ',A,1X,3('-'))",
                 {diviva::count_field(bsens.ipsen(p), 3)});
      // The reaction itself: the numbers count the reverse reactions that
      // qelpre generates, so that no fort.4 line gives them.
      const std::string reaction = reaction_text(nspec, names, bsens.ipsen(p));
      // The reaction line is left out when no text comes back for this number.
      if (!reaction.empty()) fio::write(unit6, "(6X,3('-'),' Reaction',I5,':',A,1X,3('-'))", {bsens.ipsen(p), reaction});
      sensitivity_tables(unit6, tso, npt, tw.data(), w.data(), neq, names, sel);
    }
  }

  // These windows are printed as stored, without the division by smax.
  if (nisen > 0) {
    for (int p = bsens.ipisen(); p < bsens.ipisen() + nisen; ++p) {
      if (!stored(p)) continue;
      horio2(ndim, p * neq + 1, (p + 1) * neq, unit8, npt, tw.data(), tt.data(), pw.data(), cw.data(), w.data());
      page_control(unit6, tso);
      // For an initial value, ipsen gives the number of a state component and so leads to its
      // name; in the loop above it gives a reaction number.
      fio::write(unit6, "('0',4X,3('-'),' Local Sensitivities ','with Respect to Initial Value of ',A8,1X,3('-'))",
                 {fio::padded(names[bsens.ipsen(p) - 1], 8)});
      sensitivity_tables(unit6, tso, npt, tw.data(), w.data(), neq, names, sel);
    }
  }
}

}  // namespace qelsim
