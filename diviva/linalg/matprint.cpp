// Print of a dense matrix: a picture of its nonzero structure graded by
// magnitude, or its values.

#include "diviva/linalg/matprint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"

namespace diviva {

void struma(int imode, int lda, int m, int nc, const double* a, double tol, int iunit) {
  auto entry = [&](int i, int j) { return a[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda]; };
  double help = 1.0;
  if (tol >= 0.0) {
    help = 0.0;
    for (int j = 1; j <= nc; ++j)
      for (int i = 1; i <= m; ++i) help = std::max(help, std::abs(entry(i, j)));
  }
  const double prilim = std::abs(tol) * help;
  const double ssslim = 1e-5 * prilim;
  const double esslim = 1e-10 * prilim;

  if (imode == 1) {
    if (nc > 78) return;
    // One character item per column, written with "(80A1)".
    std::vector<std::string> line;
    auto frame = [&](const char* edge) {
      line.assign({" ", "."});
      for (int j = 1; j <= nc; ++j) line.emplace_back(edge);
      line.emplace_back(".");
      fortio::write(iunit, "(80A1)", {line});
    };
    frame("_");
    for (int i = 1; i <= m; ++i) {
      line.assign({" ", "|"});
      for (int j = 1; j <= nc; ++j) {
        const double v = std::abs(entry(i, j));
        if (v <= esslim) {
          line.emplace_back(" ");
        } else if (v <= ssslim) {
          line.emplace_back(".");
        } else if (v <= prilim) {
          line.emplace_back("+");
        } else {
          line.emplace_back("X");
        }
      }
      line.emplace_back("|");
      fortio::write(iunit, "(80A1)", {line});
    }
    frame("-");
  } else if (imode == 2) {
    if (nc >= 18) return;
    std::vector<double> row(static_cast<std::size_t>(nc));
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= nc; ++j) row[static_cast<std::size_t>(j - 1)] = entry(i, j);
      fortio::write(iunit, "(1X,17(1PE7.0))", {row});
    }
  }
}

}  // namespace diviva
