// Layout of the in-memory ILDM table: start rows of the property groups of a
// vertex, the property names, and the storing of a computed vertex.

#include <string>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/util.h"
#include "qelsim/program.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/newgen.h"

namespace qelsim {

namespace fio = diviva::fortio;

// Fixes where the properties of a vertex stand in its column and fills columns by that layout.
// nsetup computes the start rows, counted from 1, and keeps them in the global blocor; tabsyg
// places the names and stoval the values by the same rows, so nsetup has to run first and the
// three must change together. The remaining functions compare the names and counts of a stored
// table with the data set in use.
Blocor blocor;

// The names are eight characters wide, as tabsyg pads them. The first one labels row ilpar, where
// stoval puts the vertex code.
const std::array<std::string, 15>& diagnostic_names() {
  static const std::array<std::string, 15> names = {"Flag    ", "IEGTAG  ", "zero    ", "lamsr   ", "lamsi   ",
                                                    "lamfr   ", "lamfi   ", "drealra ", "realra  ", "ineg/LNF",
                                                    "T(K)    ", "rho-p   ", "mmolm   ", "     x4 ", "     x5 "};
  return names;
}

void nsetup(int /*mode*/, int ndim, int nc, int nhpw, int nzev, int mixfra, int nrv, std::string* /*symprp*/,
            int* ipar, int* bichkd, double* scal, int& nprop) {
  // The groups follow each other without gaps. With ndim = 2, nhpw = 12 and nrv = 15 they start at
  // rows 1 (coordinates), 3 (state), 15 (rates), 27 (results) and 42 (eigenvalues), and nprop is
  // 65. The group at ilp is empty (nlp = 0), so ileig falls on the same row.
  blocor.ilcoor = 1;
  blocor.ilstat = ndim + 1;
  blocor.ilrate = blocor.ilstat + nhpw;
  blocor.ilpar = blocor.ilrate + nhpw;
  blocor.ilp = blocor.ilpar + nrv;
  blocor.nlp = 0;
  blocor.ileig = blocor.ilp;
  nprop = blocor.ileig + 2 * nhpw - 1;
  if (nprop > mnprop) {
    fio::write(iun6, "(' MNPROP too small:',/,' NPROP = ',I4,' <=> MNPROP = ',I4)", {nprop, mnprop});
    abnormal_end();
  }
  if (mixfra == 0) {
    fio::write(iun6, "(' constant mixture fraction used for the',I2,'-dimensional table setup')", {ndim});
  } else if (mixfra == 1 || mixfra == 2) {
    fio::write(iun6, "(' mixture fraction is one of the',I2,' tabulation coordinates')", {ndim});
  } else {
    fio::write(fio::star, "*", {" wrong numbers for table setup"});
    abnormal_end();
  }
  if (ildmop.inox == 1) {
    fio::write(fio::star, "*", {"sloppy prog. 1"});
    abnormal_end();
  }
  bichkd[0] = 2;
  ipar[kTableMarker] = 0;
  getscv(nc, nzev, scal);
}

void tabsyg(int ndim, int nhpw, const std::string* names, int nrv, const std::string* rvnames, int /*nprop*/,
            std::string* symprp) {
  // Row ilcoor + i - 1 counts from 1; the further -1 turns it into an index of the zero-based
  // symprp.
  for (int i = 1; i <= ndim; ++i) symprp[blocor.ilcoor + i - 2] = fio::write_string("(I3,'-Rate')", {i});
  for (int i = 1; i <= nhpw; ++i) {
    // Padding first guarantees seven characters for substr; the eighth is given up so that the
    // name with its leading 'r' still fits eight.
    const std::string name = fio::padded(names[i - 1], 8);
    symprp[blocor.ilstat + i - 2] = name;
    symprp[blocor.ilrate + i - 2] = fio::write_string("('r',A7)", {name.substr(0, 7)});
  }
  for (int i = 1; i <= nrv; ++i) symprp[blocor.ilpar + i - 2] = fio::padded(rvnames[i - 1], 8);
  // Real parts fill the first nhpw rows, imaginary parts the next: with ileig = 42 and nhpw = 12,
  // rows 42 to 53 and 54 to 65.
  for (int i = 1; i <= nhpw; ++i) {
    symprp[blocor.ileig + i - 2] = fio::write_string("('la_r',I4)", {i});
    symprp[blocor.ileig + nhpw + i - 2] = fio::write_string("('la_i',I4)", {i});
  }
}

namespace {

// The table was written for NREAC reactions, the mechanism has others.
void write_other_reaction_count(const char* what, const std::string& file, int nreac) {
  fio::write(iun6, "(' ',5X,'ERROR - ',A,' ',A,': WRITTEN FOR',I6,' REACTIONS, THE MECHANISM HAS',I6)",
             {what, file, nreac, diviva::bnreac.nr});
}

std::string trimmed(const std::string& name) {
  const std::size_t first = name.find_first_not_of(' ');
  // A blank name leaves here as an empty string, before npos could enter the length arithmetic
  // below.
  if (first == std::string::npos) return std::string();
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Components are compared position by position, so the same species in another order are refused
// too. A mismatch ends the run here, whereas table_of_this_mechanism returns false and leaves the
// decision to its caller.
void refuse_foreign_table(const char* what, const std::string& file, int nreac, int nhpw,
                          const std::string* table_names, const std::string* names) {
  for (int i = 1; i <= nhpw; ++i) {
    // Names are compared without their blanks (a name read back from a
    // table file may stand at another place of its field).
    const std::string stored = trimmed(table_names[i - 1]), own = trimmed(names[i - 1]);
    if (diviva::equsym(8, stored, own)) continue;
    fio::write(iun6, "(' ',5X,'ERROR - ',A,' ',A,': STATE COMPONENT',I4,' IS ',A8,', THE DATA SET HAS ',A8)",
               {what, file, i, fio::padded(stored, 8), fio::padded(own, 8)});
    abnormal_end();
  }
  if (nreac != diviva::bnreac.nr) {
    write_other_reaction_count(what, file, nreac);
    abnormal_end();
  }
}

bool table_of_this_mechanism(StoredTableUse use, const std::string& file, int nspec, int own_nspec, int nreac) {
  const bool restart = use == StoredTableUse::restart;
  const char* what = restart ? "RESTART TABLE" : "START TABLE";
  // The species count is tested first and returns at once, so a table that differs in both counts
  // is reported for its species alone.
  if (nspec != own_nspec) {
    fio::write(iun6, "*",
               {restart ? " Species number inconsistent for rest. ILDM" : " Species number inconsistent for start table"});
    fio::write(iun6, "(' ',5X,'ERROR - ',A,' ',A,': WRITTEN FOR',I6,' SPECIES, THE DATA SET HAS',I6)",
               {what, file, nspec, own_nspec});
    return false;
  }
  if (nreac != diviva::bnreac.nr) {
    write_other_reaction_count(what, file, nreac);
    return false;
  }
  return true;
}

void stoval(GeneratorTable& g, int iv, const PointValues& v, int /*icel*/) {
  const int ndim = g.ndim, nc = g.nc, nhpw = g.n;
  double* col = g.prop.data() + static_cast<std::ptrdiff_t>(iv - 1) * g.nprop;
  auto row = [col](int r) -> double& { return col[r - 1]; };
  // The last ndim of the nc entries of cvout are the table coordinates: for nc = 4 and ndim = 2
  // these are the zero-based entries 2 and 3.
  for (int i = 1; i <= ndim; ++i) row(blocor.ilcoor + i - 1) = v.cvout[nc - ndim + i - 1];
  for (int i = 1; i <= nhpw; ++i) {
    row(blocor.ilstat + i - 1) = v.x[i - 1];
    row(blocor.ilrate + i - 1) = v.f[i - 1];
  }
  // v.lrv must not exceed the nrv given to nsetup, because the rows behind that group belong to
  // the eigenvalues.
  for (int i = 1; i <= v.lrv; ++i) row(blocor.ilpar + i - 1) = v.rv[i - 1];
  // This must follow the copy of rv, which also writes row ilpar; the other order would lose the
  // vertex code. g.iret has to hold the code of iv before the call.
  row(blocor.ilpar) = static_cast<double>(g.iret[static_cast<std::size_t>(iv - 1)]);
  for (int i = 1; i <= nhpw; ++i) {
    row(blocor.ileig + i - 1) = v.eig.wr[i - 1];
    row(blocor.ileig + nhpw + i - 1) = v.eig.wi[i - 1];
  }
}

}  // namespace qelsim
