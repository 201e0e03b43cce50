#pragma once
// Named-vector blocks: three groups of values with their 8-character names
// written or read as one block (">DAT", the value count and a text, a blank
// record, the names, the values), and a reader of initial values in this
// format.

#include <string>

namespace qelsim {

// One group of a block: N values V(N) with their names NAMES(N) (written
// from, or read into, the caller's arrays).
struct NamedValues {
  int n = 0;
  double* v = nullptr;
  std::string* names = nullptr;
};

// ICON 0: rewind UNIT.  ICON 1: write the header (">DAT", N1+N2+N3 and the
// NTEXT characters of TEXT), the blank record and the names of the groups
// G1, G2, G3 (N1, N2, N3 values), then the
// values; ICON -1: read them in the same way (TEXT receives the characters).
// Any other ICON > 0 writes, < 0 reads the values only.  IERR: 0; -1 end of
// file at the header (nothing read).  A header with another count, or a
// block that ends early or cannot be read, writes its message and
// " Error in INOUT3 " to LISTING and ends the run (non-zero status).
void inout3(int icon, int ntext, std::string& text, int listing, int unit, const NamedValues& g1, const NamedValues& g2,
            const NamedValues& g3, int& ierr);

// IFAIL of getiva.
enum GetivaResult : int {
  kGetivaOk = 0,
  kGetivaNoBlock = 1,      // the block was not there (end of file)
  kGetivaUnconvertible = 2  // the state cannot be converted
};

// Reads one block of initial values from UNIT with inout3 (ICON = -ICON
// given) into the groups G1, G2, G3 and converts the state V1, V2, V3
// (NEQ = N1+N2+N3 values: two state
// variables, then NEQ-2 species) in state mode MODE into temperature, total
// concentration, concentrations C (NEQ-2), density, enthalpy and pressure.
// IFAIL: a GetivaResult.
void getiva(int mode, int icon, int unit, int listing, const NamedValues& g1, const NamedValues& g2,
            const NamedValues& g3, double& t, double& ctot, double* c, double& rho, double& h, double& p, int& ifail);

}  // namespace qelsim
