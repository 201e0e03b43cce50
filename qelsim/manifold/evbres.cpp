// The ILDM table file (written and read by one routine) and the tests of a
// state against the domain constraints and the user domain constraints.

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

constexpr const char* fmt_tag = "(20A4)";
constexpr const char* fmt_one = "(10I1)";
constexpr const char* fmt_real = "(6(1PE20.13))";
constexpr const char* fmt_int = "(10I8)";
constexpr const char* fmt_names = "(6(A8,5X))";
constexpr const char* tag_end = "<   ";

template <class T>
std::span<T> part(T* p, long long n) {
  return std::span<T>(p, static_cast<std::size_t>(std::max(n, 0LL)));
}

// Rewinds the unit and reads records until one begins with the tag.
IoStat find_tag(int unit, const char* tag) {
  fio::rewind(unit);
  for (;;) {
    std::string t(4, ' ');
    const IoStat st = fio::read(unit, fmt_tag, {t});
    if (st != IoStat::ok) return st;
    if (t == tag) return IoStat::ok;
  }
}

// Reads a list of n values of one kind and scatters it into columns of
// length `rows` with leading dimension ld (ld >= rows).
template <class T>
IoStat read_columns(int unit, const char* fmt, int rows, int cols, int ld, T* dest) {
  std::vector<T> v(static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(cols, 0)));
  const IoStat st = fio::read(unit, fmt, {std::span<T>(v)});
  if (st != IoStat::ok) return st;
  for (int j = 0; j < cols; ++j) {
    std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(j) * rows, rows, dest + static_cast<std::ptrdiff_t>(j) * ld);
  }
  return IoStat::ok;
}

}  // namespace

void iogpar(int iomode, int unit, int& nprop, int& ncel1, int& ncel2, int& nvert, int& ndim, int n2dim, int& nspec,
            int& nreac, int* iy, int* ivert, int* icord, int* iret, double* prop, std::string* symprp, double* cmat,
            int& mix, int nc, const TableCapacity* cap) {
  if (iomode >= 1) {
    fio::rewind(unit);
    fio::write(unit, fmt_tag, {">THE"});
    fio::write(unit, fmt_one, {ildmop.itheta});
    fio::write(unit, fmt_tag, {tag_end});
    fio::write(unit, fmt_tag, {">CMA"});
    fio::write(unit, fmt_real, {part<const double>(cmat, static_cast<long long>(nc) * (nspec + 2))});
    fio::write(unit, fmt_tag, {tag_end});
    fio::write(unit, fmt_tag, {">MIX"});
    fio::write(unit, fmt_one, {mix});
    fio::write(unit, fmt_tag, {tag_end});
    fio::write(unit, fmt_tag, {">RED"});
    fio::write(unit, "(I8,' Properties')", {nprop});
    fio::write(unit, fmt_names, {part<const std::string>(symprp, nprop)});
    fio::write(unit, fmt_tag, {tag_end});
    fio::write(unit, fmt_tag, {">TAB"});
    fio::write(unit, fmt_int, {ncel1, ncel2, nvert, ndim, nprop, nspec, nreac, 0, nc});
    fio::write(unit, fmt_int, {part<const int>(iy, static_cast<long long>(ndim) * ncel2)});
    fio::write(unit, fmt_int, {part<const int>(ivert, static_cast<long long>(n2dim) * ncel2)});
    fio::write(unit, fmt_int, {part<const int>(icord, static_cast<long long>(ndim) * nvert)});
    fio::write(unit, fmt_int, {part<const int>(iret, nvert)});
    fio::write(unit, fmt_real, {part<const double>(prop, static_cast<long long>(nprop) * nvert)});
    fio::write(unit, fmt_tag, {tag_end});
    return;
  }

  // Reading.  The leading dimensions are the caller's values on entry.
  const int ld_prop = nprop, ld_dim = ndim;
  TableCapacity room = cap != nullptr ? *cap : TableCapacity{};
  if (cap == nullptr && ld_prop > 0) room.nprop = std::min(ld_prop, mnprop);
  // A count of the file outside lo..hi ends the run before anything is stored.
  auto fits = [unit](const char* what, long long count, long long lo, long long hi) {
    if (count >= lo && count <= hi) return;
    fio::write(6, "(' ',5X,'ERROR - TABLE FILE ',A,' DOES NOT FIT: ',A,' =',I12,' (ROOM',I10,')')",
               {fio::file_name(unit), what, count, hi});
    abnormal_end();
  };
  auto fail = [&] {
    fio::write(6, "(' Error or end of file during input in IOGPAR')");
    ncel1 = 0;
    ncel2 = 0;
  };
  if (find_tag(unit, ">THE") != IoStat::ok) return fail();
  {
    int theta = 0;
    if (fio::read(unit, fmt_one, {theta}) != IoStat::ok) return fail();
  }

  // The parametrisation block: its values are kept and replace the caller's
  // matrix once the header shows that they are NC x (NSPEC+2).
  std::vector<double> cma;
  if (find_tag(unit, ">CMA") != IoStat::ok) return fail();
  for (;;) {
    std::string line;
    if (fio::read_line(unit, line) != IoStat::ok) return fail();
    if (line.compare(0, 1, "<") == 0) break;
    if (line.compare(0, 1, ">") == 0) break;
    const int nval = static_cast<int>((line.size() + 19) / 20);
    std::vector<double> v(static_cast<std::size_t>(std::min(nval, 6)));
    if (fio::read_string(line, fmt_real, {std::span<double>(v)}) != IoStat::ok) return fail();
    cma.insert(cma.end(), v.begin(), v.end());
    fits("PARAMETRISATION VALUES (>CMA)", static_cast<long long>(cma.size()), 0, room.ncmat);
  }

  if (find_tag(unit, ">MIX") != IoStat::ok) return fail();
  if (fio::read(unit, fmt_one, {mix}) != IoStat::ok) return fail();

  if (find_tag(unit, ">RED") != IoStat::ok) return fail();
  int np = 0;
  if (fio::read(unit, "(I8)", {np}) != IoStat::ok) return fail();
  fits("PROPERTIES (>RED)", np, 0, room.nprop);
  nprop = np;
  {
    std::vector<std::string> names(static_cast<std::size_t>(np), std::string(8, ' '));
    if (fio::read(unit, fmt_names, {std::span<std::string>(names)}) != IoStat::ok) return fail();
    std::copy(names.begin(), names.end(), symprp);
  }

  if (find_tag(unit, ">TAB") != IoStat::ok) return fail();
  std::array<int, 7> h{};
  if (fio::read(unit, fmt_int, {std::span<int>(h)}) != IoStat::ok) return fail();
  const int c1 = h[0], c2 = h[1], nv = h[2], nd = h[3], npr = h[4];
  fits("CELLS (NCELL)", c2, 0, room.ncell);
  fits("VERTICES (NVERT)", nv, 0, room.nvert);
  // A caller without its own leading dimension (NDIM <= 0 on entry) takes
  // the file's.
  fits("DIMENSION (NDIM)", nd, 1, ld_dim > 0 ? std::min(ld_dim, 20) : 20);
  const int ldd = ld_dim > 0 ? ld_dim : nd;
  fits("CORNERS PER CELL (2**NDIM)", 1LL << nd, 1, n2dim);
  fits("PROPERTIES (NPROP)", npr, 0, room.nprop);
  fits("SPECIES (NSPEC)", h[5], 0, room.nspec);
  ncel1 = c1;
  ncel2 = c2;
  nvert = nv;
  ndim = nd;
  nprop = npr;
  nspec = h[5];
  nreac = h[6];
  const int ldp = ld_prop > 0 ? ld_prop : npr;
  const int n2 = 1 << nd;
  if (read_columns(unit, fmt_int, nd, c2, ldd, iy) != IoStat::ok) return fail();
  if (read_columns(unit, fmt_int, n2, c2, n2dim, ivert) != IoStat::ok) return fail();
  if (read_columns(unit, fmt_int, nd, nv, ldd, icord) != IoStat::ok) return fail();
  if (read_columns(unit, fmt_int, 1, nv, 1, iret) != IoStat::ok) return fail();
  if (read_columns(unit, fmt_real, npr, nv, ldp, prop) != IoStat::ok) return fail();
  if (nc > 0 && static_cast<long long>(cma.size()) == static_cast<long long>(nc) * (nspec + 2)) {
    std::copy(cma.begin(), cma.end(), cmat);
  }
}

namespace {

double dot_row(const double* a, int lda, int k, int n, const double* x) {
  double s = 0.0;
  for (int j = 1; j <= n; ++j) s += a[(k - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda] * x[j - 1];
  return s;
}

}  // namespace

void chkdom(int mode, int n, const double* xold, double* x, int& irch, double& vhit, double& alpha) {
  const int k_lim = blimit.nlim;
  const double* a = blimit.alim.data();
  irch = 0;
  alpha = 1.0;
  for (int k = 1; k <= k_lim; ++k) {
    if (dot_row(a, k_lim, k, n, xold) < blimit.b(1, k)) {
      irch = -k;
      vhit = blimit.b(2, k);
    }
  }
  if (mode == 0) {
    irch = -irch;
    return;
  }
  for (int k = 1; k <= k_lim; ++k) {
    if (dot_row(a, k_lim, k, n, x) >= blimit.b(1, k)) continue;
    alpha = 1e30;
    for (int i = 1; i <= k_lim; ++i) {
      const double h1 = dot_row(a, k_lim, i, n, xold);
      const double h2 = dot_row(a, k_lim, i, n, x);
      const double d = h2 != h1 ? h2 - h1 : 1e-20;
      const double tau = (blimit.b(1, i) - h1) / d;
      if (tau >= 0.0 && tau < 1.0 && tau < alpha) {
        alpha = tau;
        irch = i;
        vhit = blimit.b(2, i);
      }
    }
    if (alpha == 1e30) {
      // No constraint is crossed on the step (the old point lies outside the
      // domain itself): stay at the old point and name the violated one.
      alpha = 0.0;
      irch = k;
      vhit = blimit.b(2, k);
    }
    for (int j = 0; j < n; ++j) x[j] = alpha * x[j] + (1.0 - alpha) * xold[j];
    return;
  }
  irch = 0;
}

void chkudo(int n, const double* x, int& irch) {
  irch = 0;
  for (int k = 1; k <= bulimi.nulim; ++k) {
    if (dot_row(bulimi.aulim.data(), bulimi.nulim, k, n, x) < bulimi.b(1, k)) {
      irch = k;
      return;
    }
  }
}

}  // namespace qelsim
