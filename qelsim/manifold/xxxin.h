#pragma once
// Start grid and gradient profiles of the manifold relaxation, transport
// coefficients of a manifold state, and the hierarchy analysis of a stored
// table.
//
// Arrays are column-major; indices in comments count from 1.  Fatal input
// errors write their message and end the run with a non-zero status.

#include <string>
#include <vector>

#include "qelsim/manifold/table_view.h"

namespace qelsim {

// Indices, within the state vector, of the two state components that serve
// as coordinates of the start grid and of the gradient profiles.
// Written by newgen (presets), xxxin and getgra; read by getgra.
struct Bindl {
  int ndl1 = 1;
  int ndl2 = 2;
};
extern Bindl bindl;

// Scale of the first state component in the relaxation (1 outside it).
// Written by the relaxation (inertm); read by xxxin and getgra.
struct Bscfac {
  double scfac = 1.0;
};
extern Bscfac bscfac;

// Start-grid store: nl points per grid line, nk grid lines; states, assumed
// gradients and second derivatives (N x nl x nk) and thermal diffusivities
// (nl x nk) of the grid points.
// Written by xxxin (grid) and getgra (gradients); read by getgra.
struct Grafi {
  int nl = 0;
  int nk = 0;
  int n = 0;  // state length the arrays are sized for
  std::vector<double> psifi, pgrafi, psecfi, dddfi;
  double& psi(int i, int il, int ik) { return psifi[idx(i, il, ik)]; }
  double& gra(int i, int il, int ik) { return pgrafi[idx(i, il, ik)]; }
  double& sec(int i, int il, int ik) { return psecfi[idx(i, il, ik)]; }
  double& ddd(int il, int ik) { return dddfi[static_cast<std::size_t>((il - 1) + nl * (ik - 1))]; }
  std::size_t idx(int i, int il, int ik) const {
    return static_cast<std::size_t>((i - 1) + n * ((il - 1) + nl * (ik - 1)));
  }
};
extern Grafi grafi;

// Profile store: up to 500 points per profile.
inline constexpr int mxgrap = 500;
// Written and read by getgra.
struct Graarr {
  int nprof = 0;
  int n = 0;
  int ndgra = 0;
  std::vector<int> npgra;
  std::vector<double> thet, dco, der2;         // 500 x NPROF
  std::vector<double> psita, dpsidx, ddrpsi;   // N x 500 x NPROF
  std::size_t p(int l, int ip) const { return static_cast<std::size_t>((l - 1) + mxgrap * (ip - 1)); }
  std::size_t v(int i, int l, int ip) const {
    return static_cast<std::size_t>((i - 1) + n * ((l - 1) + mxgrap * (ip - 1)));
  }
};
extern Graarr graarr;

// Sizes the start-grid store for N and the current nl, nk.
void setgfi(int n);
// Sizes the profile store for N and NPROF profiles.
void setgar(int n, int nprof);

// Reads the gradient profiles of fort.211 (from its current position) into
// the profile store and prepares their interpolants.  The first argument is
// not read.
void getgra(int unused, int n);
// Profile 1 at the states Y (N x NVERT): GRAD (N x NVERT), DDD (NVERT).
void evgra(int unused, int n, int nvert, const double* y, double* grad, double* ddd);
// The start grid at the states Y (N x NVERT): GRAD, SEC (N x NVERT), DDD.
void evgr2(int ndim, int n, int nvert, const double* y, double* grad, double* sec, double* ddd);

// Reads the start grid of fort.<unit> (Tecplot, one ordered zone) into the
// start-grid store and, for INFO = 0, into TABLE (of dimension NDIM, with
// room for MVERT vertices and MCELL cells): its property rows, lattice and
// vertex codes, and NVERT, NCELL.  SYMPRP the table's names from the state
// group on.  Sets NSPEC = N - 2 and bindl.
void xxxin(int info, int unit, int n, int& nspec, int mvert, int mcell, TableView& table, const std::string* symprp,
           int ieq, int itrans);

// Extends a table by one layer of cells around cells 1..NCELL and fills the
// new vertices (code 10) by one lattice step of linear extrapolation from a
// solved neighbour.  Y (N x vertices, ld N) the vertex values with room for
// the new vertices; the lattice arrays have room for 5000 cells and
// vertices.
void addpoi(int ndim, int n2dim, int n, int& nvert, int& ncell, double* y, int* icord, int* iret, int* iy, int* ivert,
            const int* iunit);

// Thermodynamic and transport data of the state S (N = NS + 2) in state
// mode MODE: DIJ (NS x NS), DTI, DPI, DQI (NS), DEE, DEP, XLA, VIS and the
// thermal diffusivity DDDG = XLA / (RHO CP).  IERR = 0.
void trapro(int info, int mode, int n, const double* s, int ns, double* dij, double* dti, double* dpi, double* dqi,
            double& dee, double& dep, double& xla, double& vis, double& dddg, int& ierr);

// Transport coefficients of a vertex state S (equation system 1 only): RHO,
// species fluxes FLUX (NSPEC x N) and heat fluxes QFLUX (N) per unit
// gradient of each state variable, XLA, VIS, DDDG.  RPAR, IPAR not used.
void getdic(int itrans, int ieq, int n, const double* s, int nspec, double& rho, double* flux, double* qflux,
            double& xla, double& vis, double& dddg, double* rpar, int* ipar, int& ierr);

// Hierarchy analysis of the generator's table G (NEQL equations of the
// lower-, NEQU of the higher-dimensional system): names six result columns
// in G's property names and stops the run at the first vertex; returns only
// for an empty table.
void anahiera(GeneratorTable& g, int& ierr, int neql, int nequ);

}  // namespace qelsim
