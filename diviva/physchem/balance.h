#pragma once
// The rule that a reaction keeps its atoms: for every element, the atoms of
// the educts equal those of the products.  The preprocessor holds every
// reaction of fort.4 against it, the engine every reaction of a problem
// file, each with its own composition (whole numbers of atoms in the one,
// atoms from the mass shares of the problem file in the other).

#include <cmath>
#include <vector>

namespace diviva {

// An element that a reaction does not keep: its number (from 1) and its
// atoms on the educt and the product side.
struct ElementImbalance {
  int element;
  double educts, products;
};

// The elements 1..ne that a reaction does not keep.  count(i) gives the
// number of species i (1..ns) among the educts and among the products (a
// std::pair), atoms(i, j) the atoms of element j in species i.  Two sides
// are equal within `tolerance` of the larger of them (and of 1): 0 for
// whole numbers.
template <class Count, class Atoms>
std::vector<ElementImbalance> element_imbalances(int ns, int ne, Count count, Atoms atoms, double tolerance = 0.0) {
  std::vector<ElementImbalance> out;
  for (int j = 1; j <= ne; ++j) {
    double educts = 0.0, products = 0.0;
    for (int i = 1; i <= ns; ++i) {
      const auto [e, p] = count(i);
      if (e == 0 && p == 0) continue;
      const double a = atoms(i, j);
      educts += e * a;
      products += p * a;
    }
    const double scale = std::fmax(1.0, std::fmax(std::fabs(educts), std::fabs(products)));
    if (!(std::fabs(educts - products) <= tolerance * scale)) out.push_back({j, educts, products});
  }
  return out;
}

}  // namespace diviva
