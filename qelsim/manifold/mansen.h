#pragma once
// Sensitivities of a stored ILDM table with respect to the parameters of the
// source term: at every vertex the derivative dY/dp_j of the manifold state
// from the linearised manifold condition, written with the table as a
// Tecplot finite-element file (fort.55).

#include <string>

#include "qelsim/manifold/table_view.h"

namespace qelsim {

// Reads the table of fort.94 and writes fort.55.  NDIM the table dimension,
// NC the controlled variables (reset from IPAR(11) after every source-term
// evaluation), NZEV the conserved directions, N the state length.  SYMB
// receives the names of the table's properties.  RPAR(1..NPAR) are perturbed
// and restored.  STATE_NAMES, when given, are the N names of the problem's
// state: a table whose state columns are others (written for another
// species list) or that was written for another number of reactions is
// refused.  Every failure writes its message and ends the
// run.
void mansen(int ndim, int& nc, int nzev, int n, std::string* symb, int msgfil, double* rpar, int* ipar,
            const std::string* state_names = nullptr);

// Tecplot file of TABLE with its sensitivities on IUNIT: the lattice (ICORD,
// IVERT, NVERT, NCELL, NDIM) and NPROP of the table, the values from PROPS.
// PROPS has the leading dimensions NPROP2 (at least NPROP + N) and NPAR + 1:
// PROPS(1..NPROP, 1, v) the properties of vertex v, PROPS(1..N, j+1, v) its
// dY/dp_j.  NPROPP = NPROP + N NPAR names in SYMO.  The second NPROPP is not
// used.
void senout(int iunit, const TableView& table, int npropp, const std::string* symo, const double* props, int npropp2,
            int nprop2, int npar, int n);

}  // namespace qelsim
