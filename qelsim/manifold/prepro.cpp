// Post-processing of a finished table for flow codes that transport the
// table coordinates: per vertex the state, the rates of the table
// coordinates, the rows of the parametrisation that define them, the species
// diffusion matrix and heat-flux coefficients per unit gradient of each
// table coordinate and the viscosity; written as a table file (fort.96) and
// a Tecplot file (fort.86) and shown by the table plot.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "diviva/util/blas.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/xxxin.h"
#include "qelsim/program.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace blas = diviva::blas;
using diviva::Array2;

// Turns each vertex column of the generator's table into a longer column for flow codes. prepro
// drives the work: isetup fixes where each block of the new column starts and keeps the starts in
// blocpr, which tabsym (names) and preprc (values) both read, so it has to run first. preprc
// differences the stored states between lattice neighbours, converts the result to derivatives by
// the table coordinates, and projects rates and transport coefficients with them. The plot and the
// two file writers run only after all vertices are done, so a fatal error in the vertex loop ends
// the run before either file is opened.
Blocpr blocpr;

namespace {

// Negative counts become 0. The long long argument lets callers form products such as npropn *
// nvert without int overflow.
std::size_t sz(long long i) { return static_cast<std::size_t>(std::max(i, 0LL)); }

std::string name8(std::string_view s) { return fio::padded(s, 8); }

}  // namespace

// Lays the blocks of one output column end to end and stores their 1-based starts. With ndim = 2,
// n = 5, ns = 3 and nret = 10, words 1 to 7 become 1, 3, 8, 10, 20, 30, 36; then word 9 is 38,
// word 11 is 40 and word 8 is 45.
void isetup(int ndim, int n, int nret, int& ns, int& ne, int& ieq, int& npropn, const int* ipar) {
  ns = ipar[kNspec];
  ne = ipar[kNe];
  ieq = ipar[kIeq];
  auto& w = blocpr;
  w.word(1) = 1;
  w.word(2) = w.word(1) + ndim;
  w.word(3) = w.word(2) + n;
  w.word(4) = w.word(3) + ndim;
  w.word(5) = w.word(4) + nret;
  w.word(6) = w.word(5) + n * ndim;
  w.word(7) = w.word(6) + ns * ndim;
  w.word(9) = w.word(7) + ndim;
  // A start of 0 marks a block that is not laid out; tabsym skips such words.
  w.word(10) = 0;
  w.word(11) = w.word(9) + ndim;
  // Word 8 is placed last because its block holds a single value, so its start is also the length
  // of the column.
  w.word(8) = w.word(11) + n;
  npropn = w.word(8);
}

void tabsym(int ndim, int /*ign*/, int n, const std::string* names, int nret, int npropn, std::string* symprp) {
  // Positions that none of the blocks below names keep this placeholder.
  std::fill(symprp, symprp + npropn, std::string("XXXXXXXX"));
  const auto& w = blocpr;
  auto numbered = [&](int word, std::string_view fmt, int count) {
    if (w.word(word) == 0) return;
    // Starts and item numbers both count from 1, so item i of a block goes to index start + i - 2.
    // The formats used here each give eight characters for numbers that fit their field.
    for (int i = 1; i <= count; ++i) symprp[w.word(word) + i - 2] = name8(fio::write_string(fmt, {i}));
  };
  auto copied = [&](int word, int from, int count) {
    if (w.word(word) == 0) return;
    for (int i = 1; i <= count; ++i) symprp[w.word(word) + i - 2] = name8(names[from + i - 2]);
  };
  // isetup sizes block 6 with ns from ipar, so these names fill it exactly when ns equals n - 2.
  const int nsp = n - 2;
  numbered(1, "(I3,'-Rate')", ndim);
  copied(2, blocor.ilstat, n);
  numbered(3, "('rETA',I4)", ndim);
  copied(4, blocor.ilpar, nret);
  numbered(5, "('PM  ',i4)", n * ndim);
  numbered(6, "('DPSI',i4)", nsp * ndim);
  numbered(7, "('DPSE',i4)", ndim);
  numbered(9, "('icor',I4)", ndim);
  copied(11, blocor.ilrate, n);
  if (w.word(8) != 0) symprp[w.word(8) - 1] = name8("mu");
}

// Needs the block starts from isetup and a PROPN of npropn x nvert. The local ierr is a reference,
// so what is stored in it reaches the caller through g.ierr.
void preprc(const GeneratorTable& g, int ieq, int ns, int nret, int npropn, double* propn) {
  // The table and the parametrisation, under the names of the processing.
  const int ndim = g.ndim, n = g.n, nc = g.nc, nzev = g.nzev, nprop = g.nprop, nvert = g.nvert, itrm = g.itrm;
  const double* prop = g.prop.data();
  const int* icord = g.icord.data();
  const int* iret = g.iret.data();
  const double* pmat = g.cmat.data();
  const double* tinv = g.tinv.data();
  const double* t = g.t.data();
  double* rpar = g.rpar;
  int* ipar = g.ipar;
  int& ierr = *g.ierr;
  std::fill(propn, propn + sz(static_cast<long long>(npropn) * nvert), 0.0);
  fio::write(fio::star, "*", {"BEGIN OF PREPRO"});
  const auto& w = blocpr;
  Array2<const double> pin(prop, nprop, std::max(nvert, 1));
  Array2<double> pout(propn, npropn, std::max(nvert, 1));
  // A working copy, because the generalised mode overwrites the coordinate rows at each vertex
  // while g.cmat has to stay as it is.
  std::vector<double> pw(pmat, pmat + sz(static_cast<long long>(nc) * n));
  Array2<double> pwm(pw.data(), nc, n);
  const int row0 = nc - ndim;  // rows row0+1..nc define the table coordinates
  const bool generalised = ildmop.itheta == kThetaGeneralised;

  const auto nn = sz(static_cast<long long>(n) * n);
  std::vector<double> y(sz(n)), ry(sz(n)), ret(sz(nret)), rc(sz(nc));
  std::vector<double> grad(sz(static_cast<long long>(n) * ndim)), dydth(grad.size()), pinv(grad.size());
  std::vector<double> sq(sz(static_cast<long long>(ndim) * ndim)), work(sz(std::max(ndim, n)));
  std::vector<int> ipvt(sz(std::max(ndim, n))), neigh(sz(2LL * ndim));
  // Unit steps make the differences of calgra changes per lattice step.
  std::vector<double> dx(sz(ndim), 1.0);
  std::vector<double> vr(nn), vl(nn), wr(sz(n)), wi(sz(n)), tnew(nn), tnewi(nn), dfdy(nn), smat(nn);
  const auto nsz = sz(ns);
  std::vector<double> dij(nsz * nsz), dti(nsz), dpi(nsz), dqi(nsz), c(nsz + 1), dcds(nsz * sz(n)), dtds(sz(n)),
      dpds(sz(n)), fmat(nsz * sz(n)), qvec(sz(n)), sv(sz(n));

  for (int l = 1; l <= nvert; ++l) {
    fio::write(fio::star, "*", {"Point:", l, "FLAG:", iret[l - 1]});
    for (int k = 1; k <= ndim; ++k) pout(k, l) = pin(k, l);
    for (int i = 1; i <= n; ++i) {
      y[sz(i - 1)] = pin(blocor.ilstat + i - 1, l);
      ry[sz(i - 1)] = pin(blocor.ilrate + i - 1, l);
    }
    for (int i = 1; i <= nret; ++i) ret[sz(i - 1)] = pin(blocor.ilpar + i - 1, l);
    // The code is stored as a double, so it is rounded rather than truncated. The tenth value is
    // read only if nret provides it, and serves the message below.
    int iflag = static_cast<int>(std::lround(ret[0]));
    const int iflau = nret >= 10 ? static_cast<int>(std::lround(ret[9])) : 0;

    for (int i = 1; i <= n; ++i) pout(w.word(2) + i - 1, l) = y[sz(i - 1)];
    for (int i = 1; i <= nret; ++i) pout(w.word(4) + i - 1, l) = ret[sz(i - 1)];
    for (int k = 1; k <= ndim; ++k) pout(w.word(9) + k - 1, l) = icord[sz((k - 1) + ndim * (l - 1LL))];
    for (int i = 1; i <= n; ++i) pout(w.word(11) + i - 1, l) = ry[sz(i - 1)];

    // The source-term decomposition must succeed at every vertex.
    int mdim = nc, ierbas = 0;
    diviva::egvbas(1, 0, mdim, 0.0, nzev, n, masres, masjac, 0.0, y.data(), t, tinv, vr.data(), vl.data(), wr.data(),
                   wi.data(), tnew.data(), tnewi.data(), dfdy.data(), smat.data(), rpar, ipar, 0, 6, ierbas);
    if (ierbas != 0) {
      fio::write(fio::star, "*", {ierbas});
      abnormal_end();
    }

    // Change of the state per lattice step in each direction.
    int info = 0;
    // At the edge of the table info comes back as -1. That is not tested, since calgra can use
    // one-sided differences there; the last argument 1 turns on the swap of neighbours with code
    // -66.
    chknei(l, nvert, ndim, icord, neigh.data(), info, iret, 1);
    // The offset makes the first state component row 1 of each column, while nprop remains the
    // distance between columns.
    calgra(n, ndim, nprop, prop + (blocor.ilstat - 1), l, grad.data(), neigh.data(), dx.data(), info);

    if (!generalised) {
      // dY/dtheta = GRAD (PL GRAD)^-1 with PL the coordinate rows.
      blas::dgemm('N', 'N', ndim, ndim, n, 1.0, pw.data() + row0, nc, grad.data(), n, 0.0, sq.data(), ndim);
      // The inverse scales GRAD so that PL dY/dtheta is the unit matrix. For ndim = 1, PL = (1, 0)
      // and GRAD = (2, 4), the product is 2 and dY/dtheta = (1, 2). A singular product ends the
      // run.
      diviva::dgeinv(ndim, sq.data(), work.data(), ipvt.data(), info);
      ierr = info;
      if (info != 0) {
        fio::write(fio::star, "(' Error in matrix inversion ')");
        fio::write(fio::star, "(3(' ****   Error in - PREPRO -  ****',/))");
        abnormal_end();
      }
      blas::dgemm('N', 'N', n, ndim, ndim, 1.0, grad.data(), n, sq.data(), ndim, 0.0, dydth.data(), n);
    } else {
      // Coordinate rows = pseudo-inverse of GRAD; GRAD is dY/dtheta itself.
      blas::dgemm('T', 'N', ndim, ndim, n, 1.0, grad.data(), n, grad.data(), n, 0.0, sq.data(), ndim);
      // Forms (GRAD^T GRAD)^-1 GRAD^T. For ndim = 1 and GRAD = (3, 4) the product is 25 and the
      // row (0.12, 0.16), which applied to GRAD gives 1.
      diviva::dgeinv(ndim, sq.data(), work.data(), ipvt.data(), info);
      if (info == 0) {
        blas::dgemm('N', 'T', ndim, n, ndim, 1.0, sq.data(), ndim, grad.data(), n, 0.0, pinv.data(), ndim);
      } else {
        fio::write(fio::star, "*", {"KKKKKKKKKKKKKKKKKKKK"});
        // Linearly dependent columns of GRAD do not stop the run here: the coordinate rows become
        // zero and the code set here clears the rates below. The copy of RET in the output keeps
        // its stored code.
        iflag = 100;
        std::fill(pinv.begin(), pinv.end(), 0.0);
      }
      for (int k = 1; k <= ndim; ++k)
        for (int j = 1; j <= n; ++j) pwm(row0 + k, j) = pinv[sz((k - 1) + ndim * (j - 1LL))];
    }

    if (iflag != 0) {
      // Only the projected coordinate rates become zero for a flagged vertex; the block at word 11
      // already holds the rates as stored.
      std::fill(ry.begin(), ry.end(), 0.0);
      fio::write(fio::star, "*", {iflag, iflau, " ooooooo"});
    }
    blas::dgemv('N', nc, n, 1.0, pw.data(), nc, ry.data(), 1, 0.0, rc.data(), 1);
    // The product covers all nc rows of the parametrisation, but only the last ndim belong to
    // table coordinates.
    for (int k = 1; k <= ndim; ++k) pout(w.word(3) + k - 1, l) = rc[sz(row0 + k - 1)];
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= ndim; ++i) pout(w.word(5) + (j - 1) * ndim + (i - 1), l) = pwm(row0 + i, j);
    const std::vector<double>& deriv = generalised ? grad : dydth;

    if (ildmop.itrans2 == 0) {
      fio::write(fio::star, "*",
                 {" ## Impossible to generate diffusion matrix ##", "- transport data not available !",
                  "Use option *Transp* and copy MOLNEW to fort.1 in go file"});
    }
    double dee = 0, dep = 0, xla = 0, vis = 0, dddg = 0;
    trapro(itrm, ieq, n, y.data(), ns, dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, xla, vis, dddg, ierr);

    // trassp works on a copy, so that tradif below receives y as it was read from the table.
    std::copy(y.begin(), y.end(), sv.begin());
    double temp = 0, ctot = 0, rho = 0, h = 0, p = 0;
    diviva::trassp(ieq, n, sv.data(), ns, temp, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, ierr, 1, dcds.data(), ns,
                   dtds.data(), dpds.data());
    // The transport step covers only the formulation with ieq equal to kPressure; another value
    // ends the run at the first vertex.
    if (ieq != kPressure) {
      fio::write(fio::star, "*", {"-TRADIF- does not yet include pressure influence"});
      abnormal_end();
    }
    diviva::tradif(n, ns, y.data(), dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, dcds.data(),
                   dtds.data(), fmat.data(), qvec.data(), ierr);

    // Species and heat fluxes per unit gradient of each table coordinate.
    std::vector<double> dpsi(nsz * sz(ndim)), dpse(sz(ndim));
    // Chain rule: fmat holds coefficients per unit gradient of the state components, and
    // multiplying by dY/dtheta makes them per unit gradient of the coordinates. qvec is treated
    // the same way, with the transposed product.
    blas::dgemm('N', 'N', ns, ndim, n, 1.0, fmat.data(), ns, deriv.data(), n, 0.0, dpsi.data(), ns);
    blas::dgemv('T', n, ndim, 1.0, deriv.data(), n, qvec.data(), 1, 0.0, dpse.data(), 1);
    // dpsi is stored by columns, ns values for each coordinate, so it fits its block as one
    // contiguous run.
    std::copy(dpsi.begin(), dpsi.end(), pout.at(w.word(6), l));
    std::copy(dpse.begin(), dpse.end(), pout.at(w.word(7), l));
    pout(w.word(8), l) = vis;
  }
  fio::write(fio::star, "*", {"END OF PREPRO"});
}

void prepro(GeneratorTable& g, int nret) {
  // The table under the names of the post-processing.
  const int ndim = g.ndim, n = g.n, nc = g.nc, nvert = g.nvert, ncell = g.ncell, n2dim = g.n2dim, liw = g.liw;
  const int* icord = g.icord.data();
  const int* ivert = g.ivert.data();
  const double* pmat = g.cmat.data();
  int ne = 0, ieq = 0, npropn = 0;
  // Sets g.nspec as well as the block starts; npropn has to be known before propn and names can be
  // sized.
  isetup(ndim, n, nret, g.nspec, ne, ieq, npropn, g.ipar);
  std::vector<double> propn(sz(static_cast<long long>(npropn) * std::max(nvert, 1)), 0.0);
  std::vector<std::string> names(sz(npropn));
  fio::write(fio::star, "*", {"BEGIN OF PREPRO"});

  diviva::bnreac.nr = g.ipar[kNr];
  int mix = 1;
  tabsym(ndim, 0, n, g.symprp.data(), nret, npropn, names.data());
  preprc(g, ieq, g.nspec, nret, npropn, propn.data());

  // The writers take non-const arrays but only read them in these modes.
  int* iy_w = g.iy.data();
  int* ivert_w = g.ivert.data();
  int* icord_w = g.icord.data();
  int* iret_w = g.iret.data();

  std::vector<int> kons(3, 0);
  std::vector<int> piw(sz(std::max(liw, 2 * nvert + 16)));
  std::vector<float> prw(sz(std::max(2 * nvert + 16, 64)));
  // The interactive plot only with option Plots, as for the generator's
  // own table plots: a batch run must reach the table files.
  if (bout.kfino != 0) {
    pltm(0, "I", "N", {.ndim = ndim, .nvert = nvert, .ncell = ncell, .nprop = npropn, .prop = propn.data(),
                       .ivert = ivert_w},
         npropn, names.data(), 3, kons.data(), static_cast<int>(piw.size()), piw.data(), static_cast<int>(prw.size()),
         prw.data());
  }

  fio::open(iun96, {}, fio::OpenStatus::unknown);
  // Local copies go to the table writer, so the sizes held in g cannot be changed through its
  // arguments.
  int ncel1 = ncell, ncel2 = ncell, nv = nvert, nd = ndim, nsp = g.ipar[kNspec], nreac = diviva::bnreac.nr;
  // This is the parametrisation of the whole table. The rows that the generalised mode derives per
  // vertex are found only in block 5 of propn.
  std::vector<double> cmat(pmat, pmat + sz(static_cast<long long>(nc) * n));
  // The cell and vertex lists are those of the generator, but the property columns and names are
  // the new ones, hence npropn instead of g.nprop.
  iogpar(1, iun96, npropn, ncel1, ncel2, nv, nd, n2dim, nsp, nreac, iy_w, ivert_w, icord_w, iret_w, propn.data(),
         names.data(), cmat.data(), mix, nc);
  fio::close(iun96);

  fio::open(iun86, {}, fio::OpenStatus::unknown);
  xtpout(iun86, npropn, names.data(), nvert, npropn, propn.data(), icord, ndim, n2dim, ncell, ivert);
  fio::close(iun86);
  fio::write(fio::star, "*", {"END OF PREPRO"});
}

}  // namespace qelsim
