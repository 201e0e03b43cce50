// Reader of the species section of the problem file: names, molar masses,
// elements, composition and, optionally, the transport fits.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "diviva/physchem/physchem.h"

namespace diviva {

namespace {

constexpr const char* kEchoReals = "(' ',11X,5(1PE11.4,1X)/(12X,5(1PE11.4,1X)))";
constexpr const char* kEchoNames = "(1(3X,6(A8,2X)))";

void error_frame(int nfile6) {
  for (int j = 0; j < 3; ++j) fortio::write(nfile6, "(' ','++++++      ERROR IN -INPSPE-      ++++++')");
}

bool unreadable(fortio::IoStat st, int nfile6, const char* what) {
  if (st == fortio::IoStat::ok) return false;
  fortio::write(nfile6, "(' ','++++++  CANNOT READ THE ',A,' RECORDS OF THE PROBLEM FILE (',A,')  ++++++')",
                {what, st == fortio::IoStat::end ? "END OF FILE" : "INVALID RECORD"});
  fortio::write(nfile6, "(' ',6X,A)", {fort3::refusal()});
  error_frame(nfile6);
  return true;
}

}  // namespace

void inpspe(int ns, int ne, int nfile3, int nfile6, int iprint, int& ierr, std::string* symb, std::string* esymb,
            Bxmol& bx, Brspec& bs) {
  // The block members under their own names.
  double* const xmol = bx.xmol;
  double* const emol = bx.emol;
  double* const xe = bx.xe;
  const int lrspec = bs.lrspec;
  double* const rspec = bs.rspec;
  int &ipsp1 = bs.ipsp1, &ipsp2 = bs.ipsp2, &ipsp3 = bs.ipsp3, &ipsp4 = bs.ipsp4, &ipsp5 = bs.ipsp5, &ipsp6 = bs.ipsp6,
      &ipsp7 = bs.ipsp7, &ipsp8 = bs.ipsp8, &ipsp9 = bs.ipsp9;
  const bool test = iprint >= 2;
  const bool imtra = ierr <= 0;
  ierr = 0;
  const long long f = imtra ? 1 : 0;
  const long long n = ns > 0 ? ns : 0;
  ipsp1 = 1;
  ipsp2 = static_cast<int>(f * n + 1);
  ipsp3 = static_cast<int>(2 * f * n + 1);
  const int nhh = static_cast<int>(ipsp3 + 7 * f * n);
  ipsp4 = static_cast<int>(ipsp3 + 14 * f * n);
  ipsp5 = static_cast<int>(ipsp4 + 3 * f * n);
  ipsp6 = static_cast<int>(ipsp5 + 4 * f * n);
  ipsp7 = static_cast<int>(ipsp6 + 4 * f * n);
  ipsp8 = static_cast<int>(ipsp7 + 4 * f * n);
  ipsp9 = static_cast<int>(ipsp8 + 3 * f * n);
  const long long nnext = ipsp9 + 4 * f * n * n;
  if (lrspec < nnext - 1) {
    ierr = 1;
    error_frame(nfile6);
    return;
  }
  // The writer puts no species lists into the file when there is no species.
  if (ns <= 0) return;

  const auto fail = [&](fortio::IoStat st, const char* what) {
    if (!unreadable(st, nfile6, what)) return false;
    ierr = 5;
    return true;
  };
  const auto echo_reals = [&](std::span<const double> v) {
    if (test) fortio::write(nfile6, kEchoReals, {v});
  };

  // Names, molar masses, element symbols and masses.
  for (int i = 0; i < ns; ++i) symb[i].assign(8, ' ');
  if (fail(fort3::read(nfile3, fort3::kSpeciesNames, {std::span<std::string>(symb, ns)}), "SPECIES NAME")) return;
  if (test) fortio::write(nfile6, kEchoNames, {std::span<const std::string>(symb, ns)});
  if (fail(fort3::read(nfile3, fort3::kSpeciesMasses, {std::span<double>(xmol, ns)}), "MOLAR MASS")) return;
  echo_reals({xmol, static_cast<std::size_t>(ns)});
  const int nel = ne > 0 ? ne : 0;
  for (int j = 0; j < nel; ++j) esymb[j].assign(8, ' ');
  if (fail(fort3::read(nfile3, fort3::kElementSymbols, {std::span<std::string>(esymb, nel)}), "ELEMENT SYMBOL")) return;
  if (test) fortio::write(nfile6, kEchoNames, {std::span<const std::string>(esymb, nel)});
  if (fail(fort3::read(nfile3, fort3::kElementMasses, {std::span<double>(emol, nel)}), "ELEMENT MASS")) return;
  echo_reals({emol, static_cast<std::size_t>(nel)});

  // Composition, species by species in the file, leading dimension NS in store.
  std::vector<double> comp(static_cast<std::size_t>(ns) * nel);
  if (fail(fort3::read(nfile3, fort3::kComposition, {std::span<double>(comp)}), "COMPOSITION")) return;
  echo_reals(comp);
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nel; ++j) xe[static_cast<std::size_t>(j) * ns + i] = comp[static_cast<std::size_t>(i) * nel + j];

  if (!imtra) return;

  // Transport fits.
  // Each fit record names its species (or its pair of species) by number,
  // in the order of the species: a number that is not the one of its place
  // is refused, with its line and columns, rather than the fit being taken
  // for the species of the place.
  int number = 0;
  const auto i4 = [](int n) { return fortio::write_string("(I4)", {n}); };
  const auto misplaced = [&](const fort3::Record& record, std::size_t field, int written, int expected,
                             const char* what) {
    if (written == expected) return false;
    return fail(fort3::out_of_place(nfile3, record, field, i4(written), i4(expected),
                                    "the records stand in the order of the species names (NSYMB), one per species"
                                    " or pair of species"),
                what);
  };
  const auto per_species = [&](const fort3::Record& record, int start, const char* what) {
    for (int i = 1; i <= ns; ++i) {
      std::span<double> v(rspec + start - 1 + 4 * (i - 1), 4);
      if (fail(fort3::read(nfile3, record, {number, v}), what)) return false;
      if (misplaced(record, 0, number, i, what)) return false;
      echo_reals(v);
    }
    return true;
  };
  if (!per_species(fort3::kConductivityFit, ipsp6, "CONDUCTIVITY FIT")) return;
  if (!per_species(fort3::kConductivityFitMono, ipsp7, "CONDUCTIVITY FIT")) return;
  if (!per_species(fort3::kViscosityFit, ipsp5, "VISCOSITY FIT")) return;
  for (int i = 1; i <= ns; ++i) {
    for (int j = 1; j <= i; ++j) {
      double* pij = rspec + ipsp9 - 1 + 4 * (i - 1) + 4 * static_cast<std::ptrdiff_t>(ns) * (j - 1);
      double* pji = rspec + ipsp9 - 1 + 4 * (j - 1) + 4 * static_cast<std::ptrdiff_t>(ns) * (i - 1);
      std::span<double> v(pij, 4);
      int first = 0, second = 0;
      if (fail(fort3::read(nfile3, fort3::kDiffusionFit, {first, second, v}), "DIFFUSION FIT")) return;
      if (misplaced(fort3::kDiffusionFit, 0, first, i, "DIFFUSION FIT")) return;
      if (misplaced(fort3::kDiffusionFit, 1, second, j, "DIFFUSION FIT")) return;
      echo_reals(v);
      for (int k = 0; k < 4; ++k) pji[k] = pij[k];
    }
  }
  std::span<double> eps(rspec + ipsp1 - 1, ns);
  if (fail(fort3::read(nfile3, fort3::kWellDepths, {eps}), "EPS/K")) return;
  echo_reals(eps);
  std::span<double> sigma(rspec + ipsp2 - 1, ns);
  if (fail(fort3::read(nfile3, fort3::kCollisionDiameters, {sigma}), "SIGMA")) return;
  echo_reals(sigma);
  std::vector<double> di(ns);
  constexpr fort3::Record kDipoleRecords[3] = {fort3::kDipoleData1, fort3::kDipoleData2, fort3::kDipoleData3};
  for (int m = 0; m < 3; ++m) {
    if (fail(fort3::read(nfile3, kDipoleRecords[m], {std::span<double>(di)}), "DIPOLE DATA")) return;
    echo_reals(di);
    for (int i = 0; i < ns; ++i) rspec[ipsp8 - 1 + 3 * i + m] = di[i];
  }
  for (int i = 1; i <= ns; ++i) {
    std::span<double> low(rspec + ipsp3 - 1 + 7 * (i - 1), 7);
    std::span<double> high(rspec + nhh - 1 + 7 * (i - 1), 7);
    std::span<double> lim(rspec + ipsp4 - 1 + 3 * (i - 1), 3);
    if (fail(fort3::read(nfile3, fort3::kMassThermoFits, {number, low, high, lim}),
             "HL,HH"))
      return;
    if (misplaced(fort3::kMassThermoFits, 0, number, i, "HL,HH")) return;
    if (test)
      fortio::write(nfile6,
                    "(' HL  (',I4,')',1X,4(1X,1PE11.4),/,12X,3(1X,1PE11.4),/,' HH  (',I4,')',1X,4(1X,1PE11.4),/,"
                    "12X,3(1X,1PE11.4),/,' HSW (',I4,')',1X,3(1X,1PE11.4))",
                    {i, std::span<const double>(low), i, std::span<const double>(high), i,
                     std::span<const double>(lim)});
  }
  ierr = 0;
}

}  // namespace diviva
