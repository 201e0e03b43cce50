// Surface mechanism: reader of a surface-mechanism section into an integer
// and a real store, and surface rate coefficients, reaction rates and
// production rates of gas and surface species.

#include <cmath>
#include <cstdlib>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"

namespace diviva {

namespace {

// Loads a surface mechanism from formatted records and evaluates it for a given gas and surface
// state. gensme derives the start positions of the tables from the counts it reads, and checks
// that a block fits before filling it. calsme forms reaction rates from a concentration vector
// with gas species first and surface species behind them, applies correction factors, and then
// sums stoichiometric triples into production rates, mass fluxes and coverage changes.
constexpr const char* kCount = "(I5,9X,I5)";
// Three records per reaction: twelve integers, then three reals, then three integers and three
// reals. The argument list of the read in gensme has to follow this order.
constexpr const char* kReaction =
    "(12(1X,I5),/,36X,3X,3(1PE11.4,1X),/,3(1X,I5),18X,3X,3(1PE11.4,1X))";
constexpr const char* kTriples = "(4(2X,3I5))";
constexpr const char* kFlags = "(12X,30I2)";
constexpr double kR = 8.3143;

void gensme_frame(int nfile6) {
  for (int j = 0; j < 3; ++j) fortio::write(nfile6, "(' ','++++++      ERROR IN -GENSME-      ++++++')");
}

void real_store_too_small(int nfile6, long long needed, int lrs) {
  fortio::write(nfile6,
                "('  NEEDED STORAGE FOR RREAC(',I5,') EXCEEDS GIVEN SPACE(',I5,')',/,"
                "'     ----->  CHECK DIMENSION OF RREAC  ')",
                {needed, lrs});
  gensme_frame(nfile6);
}

void integer_store_too_small(int nfile6) {
  fortio::write(nfile6, "('   NOT ENOUGH SPACE PROVIDED FOR IREAC',/,'     ----->  CHECK DIMENSION OF IREAC  ')");
  gensme_frame(nfile6);
}

}  // namespace

void gensme(int nfile3, int nfile6, int iprint, int& ierr, SurfaceStore& store) {
  const int lis = store.lis, lrs = store.lrs;
  int* is = store.is;
  double* rs = store.rs;
  int &nrs = store.nrs, &ngs = store.ngs, &nlast = store.nlast;
  int &pedu = store.pedu, &pprd = store.pprd, &pi1 = store.pi1, &pi2 = store.pi2, &pi3 = store.pi3;
  int &psto = store.psto, &pflg = store.pflg;
  int &pr1 = store.pr1, &pr2 = store.pr2, &pr3 = store.pr3, &pr4 = store.pr4, &pr5 = store.pr5, &pr6 = store.pr6;
  const bool echo = iprint >= 2;
  const auto unreadable = [&](fortio::IoStat st, const char* what) {
    if (st == fortio::IoStat::ok) return false;
    fortio::write(nfile6, "(' ','++++++  CANNOT READ THE ',A,' RECORDS OF THE SURFACE MECHANISM (',A,')  ++++++')",
                  {what, st == fortio::IoStat::end ? "END OF FILE" : "INVALID RECORD"});
    gensme_frame(nfile6);
    ierr = 5;
    return true;
  };
  const auto invalid_count = [&](const char* what) {
    fortio::write(nfile6, "(' ','++++++  NEGATIVE NUMBER OF ',A,' IN THE SURFACE MECHANISM  ++++++')", {what});
    gensme_frame(nfile6);
    ierr = 5;
  };

  // Counts.
  nrs = 0;
  if (unreadable(fortio::read(nfile3, kCount, {nrs}), "REACTION COUNT")) return;
  if (echo) fortio::write(nfile6, kCount, {nrs});
  // The second count is not used, but its record has to be consumed before the reaction records
  // can be read.
  int unused = 0;
  if (unreadable(fortio::read(nfile3, kCount, {unused}), "SECOND COUNT")) return;
  if (nrs < 0) {
    invalid_count("REACTIONS");
    return;
  }

  // Start positions.
  const long long n = nrs;
  // Positions are 1-based, with one unused word after the first and the third of the tables at
  // pi1, pi2 and pi3. For n = 10 these start at 121, 132 and 142 and the triples at 153, so 15 * n
  // + 2 = 152 words lie before the triples.
  pedu = 1;
  pprd = static_cast<int>(6 * n + 1);
  pi1 = static_cast<int>(12 * n + 1);
  pi2 = static_cast<int>(13 * n + 2);
  pi3 = static_cast<int>(14 * n + 2);
  psto = static_cast<int>(15 * n + 3);
  pr1 = 1;
  pr2 = static_cast<int>(n + 1);
  pr3 = static_cast<int>(2 * n + 1);
  pr4 = static_cast<int>(3 * n + 1);
  pr5 = static_cast<int>(4 * n + 1);
  pr6 = static_cast<int>(5 * n + 1);

  if (6 * n > lrs) {
    ierr = 1;
    real_store_too_small(nfile6, 6 * n, lrs);
    return;
  }
  // The reaction records fill the integer store up to 15 NRS + 2 words.
  if (15 * n + 2 > lis) {
    ierr = 2;
    integer_store_too_small(nfile6);
    return;
  }

  for (int m = 1; m <= nrs; ++m) {
    std::span<int> edu(is + (pedu - 1) + 6 * (m - 1), 6);
    std::span<int> prd(is + (pprd - 1) + 6 * (m - 1), 6);
    const fortio::IoStat st =
        fortio::read(nfile3, kReaction,
                     {edu, prd, rs[pr1 - 2 + m], rs[pr2 - 2 + m], rs[pr3 - 2 + m], is[pi1 - 2 + m], is[pi2 - 2 + m],
                      is[pi3 - 2 + m], rs[pr4 - 2 + m], rs[pr5 - 2 + m], rs[pr6 - 2 + m]});
    if (unreadable(st, "REACTION")) return;
  }

  ngs = 0;
  if (unreadable(fortio::read(nfile3, "(I5)", {ngs}), "TRIPLE COUNT")) return;
  if (ngs < 0) {
    invalid_count("STOICHIOMETRIC TRIPLES");
    return;
  }
  const long long g = ngs;
  // The flags follow the triples directly: n = 10 and g = 20 put them at 213 to 222, and 222 is
  // also 16 * n + 3 * g + 2.
  pflg = static_cast<int>(15 * n + 3 + 3 * g);
  // Triples and flags must fit before anything is stored behind the reactions.
  if (16 * n + 3 * g + 2 > lis) {
    ierr = 2;
    integer_store_too_small(nfile6);
    return;
  }
  if (unreadable(fortio::read(nfile3, kTriples, {std::span<int>(is + (psto - 1), 3 * g)}), "TRIPLE")) return;

  std::span<int> flags(is + (pflg - 1), n);
  if (unreadable(fortio::read(nfile3, kFlags, {flags}), "FLAG")) return;
  if (echo) fortio::write(nfile6, kFlags, {std::span<const int>(flags)});

  nlast = 0;
  if (unreadable(fortio::read(nfile3, kCount, {nlast}), "FINAL COUNT")) return;
  if (echo) fortio::write(nfile6, kCount, {nlast});
  ierr = 0;
}

void calsme(const SurfaceMechanism& mech, int nsg, const double* xmol, int nss, double t, double gamma,
            const double* theta, const double* cg, int ncor, const int* icor, const double* fcor, int iprint,
            const SurfaceRates& out) {
  const int nrs = mech.nrs, ngs = mech.ngs;
  const double *a = mech.a, *b = mech.b, *e = mech.e, *mu = mech.mu, *eps = mech.eps;
  const int *isto = mech.isto, *islot = mech.islot, *istick = mech.istick, *icov = mech.icov, *kcov = mech.kcov;
  double *ws = out.ws, *cs = out.cs, *rate = out.rate, *flux = out.flux, *dtheta = out.dtheta;
  const int ntot = nsg + nss;
  // Combined concentration vector: gas concentrations, then theta_j * Gamma.
  for (int j = 0; j < nss; ++j) cs[nsg + j] = theta[j] * gamma;
  for (int i = 0; i < nsg; ++i) cs[i] = cg[i];

  const double rt = kR * t;
  for (int i = 0; i < nrs; ++i) {
    double k = a[i] * std::pow(t, b[i]) * std::exp(-e[i] / rt);
    // kcov is a 1-based position in the combined vector, and dividing by gamma recovers the
    // coverage from cs. With no usable position or no sites, th is 0 and the exponential becomes
    // 1.
    if (icov[i] != 0) {
      const int kc = kcov[i];
      const double th = (kc >= 1 && kc <= ntot && gamma != 0.0) ? cs[kc - 1] / gamma : 0.0;
      k *= std::exp(eps[i] * th / rt);
      // The power is left out near zero coverage, where a negative exponent would blow up, and
      // from full coverage on. For th = 0.5 and mu = -1 it doubles k.
      if (std::abs(mu[i]) > 1e-6 && th > 1e-15 && th < 1.0) k *= std::pow(th, mu[i]);
    }
    int nsurf = 0;
    for (int s = 5; s >= 0; --s) {
      const int slot = islot[6 * i + s];
      // Slots outside the combined vector count as empty.
      if (slot < 1 || slot > ntot) continue;
      k *= cs[slot - 1];
      if (slot > nsg) ++nsurf;
    }
    const int ist = istick[i];
    // A valid istick names the gas species that sticks. The factor is sqrt(R / (2 pi M)); the
    // square root of t is not in it and has to come from b. Dividing by gamma once per surface
    // slot turns the theta * gamma factors back into plain coverages.
    if (ist >= 1 && ist <= nsg) {
      double gpow = 1.0;
      for (int m = 0; m < nsurf; ++m) gpow *= gamma;
      k *= std::sqrt(0.5 * kR / 3.141593 / xmol[ist - 1]);
      // Without sites every surface slot is empty and the rate stays zero.
      if (gpow != 0.0) k /= gpow;
    }
    rate[i] = k;
  }

  // Factors for the same reaction multiply, and numbers outside 1 to nrs are ignored. This has to
  // precede the sums below, which read the corrected rates.
  for (int j = 0; j < ncor; ++j) {
    const int r = icor[j];
    if (r >= 1 && r <= nrs) rate[r - 1] *= fcor[j];
  }

  for (int i = 0; i < ntot; ++i) ws[i] = 0.0;
  for (int j = 0; j < ngs; ++j) {
    // A triple is species, reaction, coefficient: (4, 2, -1) subtracts rate[1] from ws[3].
    const int s = isto[3 * j];
    const int r = isto[3 * j + 1];
    if (s < 1 || s > ntot || r < 1 || r > nrs) continue;
    ws[s - 1] += static_cast<double>(isto[3 * j + 2]) * rate[r - 1];
  }
  for (int i = 0; i < nsg; ++i) flux[i] = ws[i] * xmol[i];
  // A surface species is taken to cover one site, as in cs = theta * gamma, so dividing by gamma
  // gives the coverage change.
  for (int j = 0; j < nss; ++j) dtheta[j] = (gamma != 0.0) ? ws[nsg + j] / gamma : 0.0;

  if (iprint < 0) {
    fortio::write(10, "('>SURFACE REACTION CONSTANT ',/,7(E10.3,1X))",
                  {std::span<const double>(rate, nrs > 0 ? nrs : 0)});
    fortio::write(10, "('>SURFACE REACTION RATE (MOL/M**2/S) ',/,7(E10.3,1X))",
                  {std::span<const double>(ws, ntot > 0 ? ntot : 0)});
  }
}

}  // namespace diviva
