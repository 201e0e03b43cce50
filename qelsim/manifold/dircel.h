#pragma once
// Local geometry of the ILDM table: direction vectors and parametrisation of a
// cell (dircel, updpar, mppsic), the mixing point of a state (getmp), the
// direction vectors around a vertex (inivdi), the removal of vertices that do
// not separate from a lattice neighbour (chkver) and the Tecplot files and
// interactive plots of a table (xtpout, ttpout, pltm).

#include <array>
#include <string>
#include <string_view>

#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/table_view.h"

namespace qelsim {

// Working parametrisation matrix of the generator, NC x N with leading
// dimension NC (NC at most 10).
// Written by the generator's parametrisation (autpar, through newgen); read by
// newgen (copied into PMAT) and inivdi (mixing-point direction).
struct Btauco {
  std::array<double, 10 * mxhpw> tauco{};
};
extern Btauco btauco;

// Direction vectors of a cell from the states at its corners (|MODE| 1, 2,
// 99/199).  The states are the N words from row ISTA of the property rows of
// TABLE; IVC the cell's corner vertices, IPAIR its corner pairs per
// direction.  V has leading dimension N; NFAIL counts directions without a
// usable corner pair.
void dircel(int mode, int irmin, int irmax, const TableView& table, int ista, const int* ivc, const int* ipair, int n,
            double* v, int nfiout, int& nfail);

// PMAT(NZEV+1..NC, 1..N) = pseudo-inverse of V(1..N, NZEV+1..NC).
void updpar(int nc, int nzev, int n, const double* v, double* pmat, int nfiout);

// AP(1..NK, 1..NR) = (A^T A)^-1 A^T of the NR x NK matrix A.  INFO -1/-2/-3 on
// bad dimensions, > 0 when A^T A is singular.
void mppsic(int nr, int nk, const double* a, int lda, double* ap, int ldap, int& info);

// Mixing point XMP of the state Y0.  PMIX holds the MIXFRA mixture-fraction
// rows of the parametrisation with leading dimension NC.
void getmp(int job, int n, int mixfra, int ndidum, double* w5, double* w6, const double* pmix, int nc,
           const double* y0, double* xmp);

// Mixing point of Y0 and (INFO != 0) the direction vectors vdi of bmix around
// vertex IREF of TABLE, from the states of its neighbours (N words from row
// ISTA of the property rows) other than vertex IV.
void inivdi(int info, int mixfra, int n, int nzev, int nc, const double* y0, double* xmp, double vdin,
            const TableView& table, int iref, int iv, int ista, int nfiout, int& ierr);

// Deletes vertices NVERTC+1.. whose table coordinates equal those of a lattice
// neighbour in some component.
void chkver(int nvertc, int& nvert, int& ncell, int ndim, int n2dim, int nc, int n, const double* pmat, int nprop,
            int* iy, int* icord, int* ivert, int* iret, double* prop);

// Tecplot finite-element zone of a table.
void xtpout(int unit, int nprop, const std::string* symprp, int nvert, int ldprop, const double* prop,
            const int* icord, int ndim, int n2dim, int ncell, const int* ivert);

// Tecplot point zone of trajectory points (header when NCA = 1).
void ttpout(int nca, int unit, int nprop, const std::string* symprp, int nvert, int ldprop, const double* prop,
            int ndim);

// Interactive plot of the first NPLP properties (named in SYMPRP) of TABLE
// (NDIM 1 and 2).
void pltm(int nucall, std::string_view iaplot, std::string_view postsc, const TableView& table, int nplp,
          const std::string* symprp, int ncons, int* kons, int liw, int* iwork, int lrw, float* rwork);

}  // namespace qelsim
