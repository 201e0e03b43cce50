// Prescribed pressure, volume and temperature profiles; running extrema of the
// state and of the sensitivities; the list of components to print.

#include <algorithm>

#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/reactor.h"

namespace qelsim {

namespace fio = diviva::fortio;

void horvar(int unit, int k, double t, double& val, double& der) {
  const int np = bpoi.np(k);
  // A profile without points is refused by the data-set reader; should one
  // reach here anyway it is a zero profile.
  if (np <= 0) {
    val = 0.0;
    der = 0.0;
    return;
  }
  if (np == 1 || t <= bpoi.tim(k, 1)) {
    val = bpoi.val(k, 1);
    der = 0.0;
    return;
  }
  if (t >= bpoi.tim(k, np)) {
    val = bpoi.val(k, np);
    der = 0.0;
    return;
  }
  for (int j = 2; j <= np; ++j) {
    if (t < bpoi.tim(k, j)) {
      const double t0 = bpoi.tim(k, j - 1);
      der = (bpoi.val(k, j) - bpoi.val(k, j - 1)) / (bpoi.tim(k, j) - t0);
      val = bpoi.val(k, j - 1) + der * (t - t0);
      return;
    }
  }
  fio::write(unit, "(' ','+++++++++  ERROR IN HORVAR  +++++++++++')");
  abnormal_end();
}

void updext(int mode, int n, const double* src, double* dst) {
  for (int i = 0; i < n; ++i) {
    if (mode == 1) {
      dst[i] = std::max(dst[i], src[i]);
    } else if (mode == -1) {
      dst[i] = std::min(dst[i], src[i]);
    } else {
      dst[i] = src[i];
    }
  }
}

void updvar(int mode, int lds, int ncol, const double* s, int nsel, const int* isel, double* sx) {
  if (nsel <= 0 || ncol <= 0) return;
  const diviva::Array2<const double> S(s, lds, ncol);
  const diviva::Array2<double> SX(sx, nsel, ncol);
  for (int j = 1; j <= ncol; ++j) {
    for (int k = 1; k <= nsel; ++k) {
      const double v = S(isel[k - 1], j);
      double& d = SX(k, j);
      if (mode == 1) {
        d = std::max(d, v);
      } else if (mode == -1) {
        d = std::min(d, v);
      } else {
        d = v;
      }
    }
  }
}

void updspi(int mode, int nsel, const int* isel, int& nout, int* iout, int n) {
  if (mode == 0) {
    nout = 0;
  } else if (mode == 1) {
    std::copy(isel, isel + std::max(nsel, 0), iout);
    nout = nsel;
  } else {
    for (int i = 1; i <= n; ++i) iout[i - 1] = i;
    nout = n;
  }
}

}  // namespace qelsim
