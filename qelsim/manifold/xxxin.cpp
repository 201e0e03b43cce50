// Start grid of the manifold relaxation: a Tecplot file with one ordered
// zone of I x J points, read into an ILDM table and the start-grid store.

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/program.h"
#include "diviva/util/array.h"
#include "diviva/util/util.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/xxxin.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array1;
using diviva::Array2;
using diviva::Array3;

namespace {

[[noreturn]] void input_ended(fio::IoStat st) {
  if (st == fio::IoStat::end)
    fio::write(iun6, "(1H ,' END OF FILE DETECTED DURING INPUT OF PROFILES ')");
  else {
    fio::write(iun6, "(1H ,' READ ERROR DURING INPUT OF PROFILES ')");
    fio::write(iun6, "(' ',5X,A)", {fio::last_error()});
  }
  abnormal_end();
}

void check(fio::IoStat st) {
  if (st != fio::IoStat::ok) input_ended(st);
}

[[noreturn]] void refuse(std::initializer_list<fio::OutArg> items) {
  fio::write(iun6, "*", items);
  abnormal_end();
}

// Highest pressure of a start-grid point, Pa (1.0E+05 bar): far beyond
// every gas-phase state whose rates and properties the relaxation can form.
constexpr double kMostPressure = 1e10;

// The state of point l (state variables of equation type IEQ) must be a
// gas: it converts to a positive, finite temperature, pressure and density,
// with the pressure at most kMostPressure.  Otherwise the run ends with a
// message naming the point; a relaxation from such a state ends in numbers
// that are no numbers.
void refuse_unphysical_point(int unit, int l, int ieq, int n, const double* state) {
  const int nspec = n - 2;
  const bool pressure = ieq % 2 != 0;  // the second component: pressure (odd IEQ) or density
  std::string why;
  double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
  if (!(state[1] > 0.0)) {
    why = pressure ? "ITS PRESSURE IS NOT POSITIVE" : "ITS DENSITY IS NOT POSITIVE";
  } else {
    std::vector<double> s(state, state + n), c(static_cast<std::size_t>(nspec));
    int iex = 0;
    diviva::trassp(ieq, n, s.data(), nspec, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, iex, 0, nullptr, 1,
                   nullptr, nullptr);
    if (iex != diviva::kTrasspOk)
      why = "IT CANNOT BE CONVERTED TO TEMPERATURE AND CONCENTRATIONS (IEX =" + std::to_string(iex) + ")";
    else if (!(std::isfinite(t) && t > 0.0))
      why = "ITS TEMPERATURE IS NOT POSITIVE";
    else if (!(std::isfinite(p) && p > 0.0))
      why = "ITS PRESSURE IS NOT POSITIVE";
    else if (p > kMostPressure)
      why = "ITS PRESSURE IS BEYOND 1.0E+10 PA";
    else if (!(std::isfinite(rho) && rho > 0.0 && std::isfinite(ctot) && ctot > 0.0))
      why = "ITS DENSITY IS NOT POSITIVE";
  }
  if (why.empty()) return;
  fio::write(6, "(' ',5X,'ERROR - START GRID ',A,', POINT',I6,': NO STATE OF A GAS, ',A,/,6X,"
                "'(T =',1PE11.3,' K, P =',1PE11.3,' PA, RHO =',1PE11.3,' KG/M3)')",
             {fio::file_name(unit), l, why, t, p, rho});
  abnormal_end();
}

}  // namespace

void xxxin(int info, int unit, int n, int& nspec, int mvert, int mcell, TableView& table, const std::string* symprp,
           int ieq, int itrans) {
  const int ndim = table.ndim, nprop = table.nprop;
  double* prop = table.prop;
  int* icord = table.icord;
  int* iret = table.iret;
  int* iy = table.iy;
  int* ivert = table.ivert;
  int& nvert = table.nvert;
  int& ncell = table.ncell;
  nspec = n - 2;
  if (ndim > 2) refuse({" NDIM .GT. 2 in XXXIN"});
  if (n < 3) refuse({" XXXIN: state too short, N =", n});

  // Every number of the start grid must be finite.
  fio::refuse_non_finite(unit);
  fio::rewind(unit);
  int ndl1 = 0, ndl2 = 0;
  check(fio::read(unit, "(1X,I4,I5)", {ndl1, ndl2}));
  bindl.ndl1 = ndl1;
  bindl.ndl2 = ndl2;
  if (ndl1 < 1 || ndl1 > n || ndl2 < 1 || ndl2 > n) refuse({" XXXIN: coordinate indices out of range:", ndl1, ndl2});

  std::string head(4, ' '), rest(76, ' ');
  for (;;) {
    check(fio::read(unit, "(A4,A76)", {head, rest}));
    if (head == "VARI") break;
    fio::write(0, "(A4,A76)", {head, rest});
  }
  std::vector<std::string> names(static_cast<std::size_t>(3 * n), std::string(8, ' '));
  check(fio::read(unit, "(7(1X,A8,1X,:1X))", {names}));
  const Array1<const std::string> SYMPRP(symprp, n), NAMES(names.data(), 3 * n);
  for (int i = 1; i <= n; ++i) {
    if (!diviva::equsym(8, NAMES(i), SYMPRP(i))) refuse({" symbols not matching:", NAMES(i), SYMPRP(i)});
  }

  fio::write(iun6, "*", {"  N,MMMM"});
  for (;;) {
    check(fio::read(unit, "(A4,A76)", {head, rest}));
    fio::write(iun6, "*", {head, rest, "ppp"});
    if (head == "ZONE") break;
  }
  fio::backspace(unit);
  int ni = 0, nj = 0;
  check(fio::read(unit, "(7X,I4,4X,I4)", {ni, nj}));
  fio::write(iun6, "*", {"JJJJJJJ", ni, nj});
  if (ni < 1 || nj < 1) refuse({" XXXIN: empty zone, I, J =", ni, nj});
  if (mvert < ni * nj) refuse({" too many vertices", ni, nj, ni * nj, mvert});
  if (info == 0) {
    // A cell of a line has two corners, a cell of a rectangle four.
    if ((ndim == 1 && nj != 1) || (ndim == 2 && nj < 2) || ndim < 1)
      refuse({" XXXIN: zone shape does not fit the table dimension, I, J, NDIM =", ni, nj, ndim});
    const int nc = nj == 1 ? ni - 1 : (ni - 1) * (nj - 1);
    if (nc > mcell) refuse({" XXXIN: too many cells", nc, mcell});
    if (blocor.ilstat < 1 || blocor.ilstat + 2 * n > nprop)
      refuse({" XXXIN: property row too short for the start grid, NPROP =", nprop});
  }
  if (bscfac.scfac == 0.0) refuse({" XXXIN: scale of the first state component is zero"});

  grafi.nl = ni;
  grafi.nk = nj;
  setgfi(n);

  // A record: the state, its gradient and its second derivative (N each).
  std::vector<double> rec(static_cast<std::size_t>(3 * n)), s(static_cast<std::size_t>(n));
  const Array1<double> REC(rec.data(), 3 * n);
  const Array2<double> PROP(prop, nprop, mvert);
  std::vector<double> dij(static_cast<std::size_t>(nspec * nspec)), dti(static_cast<std::size_t>(nspec)),
      dpi(dti.size()), dqi(dti.size());
  const double scfac = bscfac.scfac;
  for (int l = 1; l <= ni * nj; ++l) {
    const int ik = (l - 1) / ni + 1;
    const int il = (l - 1) % ni + 1;
    check(fio::read(unit, "(1(3X,7(1PE20.13,1X)))", {rec}));
    REC(1) /= scfac;
    REC(n + 1) /= scfac;
    REC(2 * n + 1) /= scfac;
    for (int i = 1; i <= n; ++i) {
      grafi.psi(i, il, ik) = REC(i);
      grafi.gra(i, il, ik) = REC(n + i);
      grafi.sec(i, il, ik) = REC(2 * n + i);
    }
    s.assign(rec.begin(), rec.begin() + n);
    s[0] *= scfac;
    refuse_unphysical_point(unit, l, ieq, n, s.data());
    double dee = 0, dep = 0, xla = 0, vis = 0, dddg = 0;
    int ierr = 0;
    trapro(itrans, ieq, n, s.data(), nspec, dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, xla, vis, dddg,
           ierr);
    if (info == 0) {
      // State and gradient from the state group on, then the diffusivity.
      const int l0 = blocor.ilstat - 1;
      for (int i = 1; i <= 2 * n; ++i) PROP(l0 + i, l) = REC(i);
      PROP(l0 + 2 * n + 1, l) = dddg;
    }
    grafi.ddd(il, ik) = dddg;
  }
  if (info != 0) return;

  nvert = ni * nj;
  const int n2 = 1 << ndim;
  const Array2<int> ICORD(icord, ndim, mvert), IY(iy, ndim, mcell), IVERT(ivert, n2, mcell);
  const Array1<int> IRET(iret, mvert);
  for (int v = 1; v <= nvert; ++v) IRET(v) = 0;
  if (nj == 1) {
    ncell = ni - 1;
    for (int c = 1; c <= ncell; ++c) {
      IY(1, c) = c;
      IVERT(1, c) = c;
      IVERT(2, c) = c + 1;
    }
    for (int i = 1; i <= ni; ++i) ICORD(1, i) = i;
    IRET(1) = -1;
    IRET(ni) = -1;
  } else {
    ncell = (ni - 1) * (nj - 1);
    int c = 0;
    for (int k = 1; k <= nj - 1; ++k)
      for (int j = 1; j <= ni - 1; ++j) {
        ++c;
        IY(1, c) = j;
        IY(2, c) = k;
        IVERT(1, c) = j + (k - 1) * ni;
        IVERT(2, c) = j + (k - 1) * ni + 1;
        IVERT(3, c) = j + k * ni;
        IVERT(4, c) = j + k * ni + 1;
      }
    for (int k = 1; k <= nj; ++k)
      for (int j = 1; j <= ni; ++j) {
        const int v = j + (k - 1) * ni;
        ICORD(1, v) = j;
        ICORD(2, v) = k;
        if (k == 1 || k == nj || j == 1 || j == ni) IRET(v) = -1;
      }
  }
}

void addpoi(int ndim, int n2dim, int n, int& nvert, int& ncell, double* y, int* icord, int* iret, int* iy, int* ivert,
            const int* iunit) {
  constexpr int cap = 5000;
  auto fail = [] {
    fio::write(iun6, "(' ','  Error in -ADDPOI- ')");
    abnormal_end();
  };
  // 1. Gradients of every vertex along every lattice direction.
  const int nold = nvert;
  const auto nd = static_cast<std::size_t>(ndim);
  const Array2<double> Y(y, n, cap);
  const Array2<int> IY(iy, ndim, cap), IVERT(ivert, n2dim, cap);
  const Array1<int> IRET(iret, cap);
  // GRAD(1..N, k, v): gradient of vertex v along lattice direction k.
  std::vector<double> grad(static_cast<std::size_t>(n) * nd * static_cast<std::size_t>(std::max(nold, 1)));
  const Array3<double> GRAD(grad.data(), n, ndim, std::max(nold, 1));
  // NEIGH(1, k), NEIGH(2, k): the neighbours below and above along direction k.
  std::vector<int> neigh(2 * nd);
  const Array2<int> NEIGH(neigh.data(), 2, ndim);
  const std::vector<double> dx(nd, 1.0);
  for (int v = 1; v <= nold; ++v) {
    int ierr = 0;
    chknei(v, nvert, ndim, icord, neigh.data(), ierr, iret, 0);
    calgra(n, ndim, n, y, v, GRAD.at(1, 1, v), neigh.data(), dx.data(), ierr);
  }
  // 2. One layer of neighbour cells, each with its vertex list.
  const int ncell0 = ncell;
  for (int c = 1; c <= ncell0; ++c) {
    const int before = ncell;
    int info = 0;
    neicel(c, ndim, ncell, cap, iy, 6, info);
    for (int k = before + 1; k <= ncell; ++k) {
      int icr = 0;
      crecel(4, icr, ndim, n2dim, IY.at(1, k), IVERT.at(1, k), cap, nvert, icord, iret, iunit, 6);
      if (icr == 0) {
        fio::write(iun6, "(' ','  ERROR cannot create new cell ',//)");
        fail();
      }
    }
  }
  // 3. The marked vertices, one step from a solved neighbour.
  for (int v = 1; v <= nvert; ++v) {
    if (IRET(v) != 10) continue;
    int ierr = 0;
    chknei(v, nvert, ndim, icord, neigh.data(), ierr, iret, 0);
    for (int in = 1; in <= 2; ++in) {
      for (int k = 1; k <= ndim; ++k) {
        if (NEIGH(in, k) != 0) continue;
        const int other = NEIGH(3 - in, k);
        if (other == 0) abnormal_end();
        if (IRET(other) != 0 || other > nold) continue;
        const double sign = in == 1 ? -1.0 : 1.0;
        for (int i = 1; i <= n; ++i) Y(i, v) = Y(i, other) + sign * GRAD(i, k, other);
      }
    }
  }
}

}  // namespace qelsim
