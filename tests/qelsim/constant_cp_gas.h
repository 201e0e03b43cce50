#pragma once
// A species store of NS species with constant molar heat capacities
// (h_i = cp_i T, J/mol) and power-law transport fits, installed in the
// chemistry blocks for the lifetime of the object and restored afterwards.
// Enough for the state conversion and the transport coefficients of
// manifold states in equation system 1 (enthalpy, pressure, mol/kg).

#include <algorithm>
#include <cmath>
#include <vector>

#include "diviva/physchem/physchem.h"

namespace qelsim::testing {

// A power-law fit ln(property) = ln c + e ln T.
struct PowerFit {
  double c, e;
};

class ConstCpSpecies {
 public:
  // Molar masses in kg/mol and heat capacities in J/(mol K); viscosity and
  // conductivity fits per species (empty: a spread of typical gas values).
  ConstCpSpecies(std::vector<double> xmol, std::vector<double> cp, std::vector<PowerFit> viscosity = {},
                 std::vector<PowerFit> conductivity = {})
      : xmol_(std::move(xmol)), cp_(std::move(cp)), sspv_(diviva::bsspv), bx_(diviva::bxmol), rs_(diviva::brspec) {
    const int ns = static_cast<int>(xmol_.size());
    double* v = diviva::bsspv.sspv;
    std::fill(v, v + 20 * ns, 0.0);
    for (int i = 0; i < ns; ++i) {
      v[i] = xmol_[i];
      v[ns + 7 * i] = cp_[i];         // low range a1
      v[ns + 7 * (ns + i)] = cp_[i];  // high range a1
      v[15 * ns + 3 * i] = 200.0;
      v[15 * ns + 3 * i + 1] = 1000.0;
      v[15 * ns + 3 * i + 2] = 6000.0;
      diviva::bxmol.xmol[i] = xmol_[i];
      diviva::bxmol.xmoli[i] = 1.0 / xmol_[i];
    }
    auto& r = diviva::brspec;
    std::fill(r.rspec, r.rspec + 34 * ns + 4 * ns * ns, 0.0);
    r.ipsp1 = 1;
    r.ipsp2 = ns + 1;
    r.ipsp3 = 2 * ns + 1;
    r.ipsp4 = 16 * ns + 1;
    r.ipsp5 = 19 * ns + 1;
    r.ipsp6 = 23 * ns + 1;
    r.ipsp7 = 27 * ns + 1;
    r.ipsp8 = 31 * ns + 1;
    r.ipsp9 = 34 * ns + 1;
    // ln(property) = ln c + e ln T.
    auto fit = [&](int start, int off, double c, double e) {
      r.rspec[start - 1 + off] = std::log(c);
      r.rspec[start + off] = e;
    };
    for (int i = 0; i < ns; ++i) {
      const PowerFit mu = viscosity.empty() ? PowerFit{2.0e-7 * (1.0 + 0.1 * i), 0.7} : viscosity[i];
      const PowerFit lambda = conductivity.empty() ? PowerFit{2.0e-3 * (1.0 + 0.2 * i), 0.8} : conductivity[i];
      fit(r.ipsp5, 4 * i, mu.c, mu.e);
      fit(r.ipsp6, 4 * i, lambda.c, lambda.e);
    }
    for (int i = 1; i <= ns; ++i)
      for (int j = 1; j <= ns; ++j) fit(r.ipsp9, 4 * (i - 1) + 4 * ns * (j - 1), i == j ? 1.5e-5 : 4.0e-5, 1.7);
  }
  ~ConstCpSpecies() {
    diviva::bsspv = sspv_;
    diviva::bxmol = bx_;
    diviva::brspec = rs_;
  }
  ConstCpSpecies(const ConstCpSpecies&) = delete;
  ConstCpSpecies& operator=(const ConstCpSpecies&) = delete;

  // Specific enthalpy (J/kg) of the specific mole numbers phi (mol/kg) at T.
  double enthalpy(const std::vector<double>& phi, double t) const {
    double s = 0.0;
    for (std::size_t i = 0; i < phi.size(); ++i) s += phi[i] * cp_[i] * t;
    return s;
  }

 private:
  std::vector<double> xmol_, cp_;
  diviva::Bsspv sspv_;
  diviva::Bxmol bx_;
  diviva::Brspec rs_;
};

}  // namespace qelsim::testing
