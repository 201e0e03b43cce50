// The per-species thermodynamic records and the species-flag records of the
// main program.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/problem/fort3.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"

namespace qelpre {

namespace fortio = diviva::fortio;

void prispe(int /*nfile6*/, int nfile3, int /*test*/, int /*elemen*/, int ns, const std::string* nsymb,
            const double* /*xmol*/, const Thermo& thermo, int /*ne*/, const double* /*emol*/, const double* /*xe*/,
            bool& lgoon) {
  for (int i = 0; i < ns; ++i) {
    std::span<const double> lo(thermo.hcpl + 7 * i, 7), hi(thermo.hcph + 7 * i, 7), lim(thermo.hinf + 3 * i, 3);
    diviva::fort3::write(nfile3,
                  diviva::fort3::kThermoFits,
                  {fixlen(nsymb[i], 8), lo, hi, lim});
  }
  lgoon = true;
}

void wrflag(int nfile3, int ns, const int* ifsp) {
  diviva::fort3::write(nfile3, diviva::fort3::kSpeciesFlags, {std::span<const int>(ifsp, static_cast<std::size_t>(ns))});
}

}  // namespace qelpre
