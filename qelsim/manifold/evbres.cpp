// The ILDM table file (written and read by one routine) and the tests of a
// state against the domain constraints and the user domain constraints.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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

// Reading of a table file, record by record, with the record number of the
// file for the messages.  Every list of the table must fill its records as
// the writer wrote them: a record that ends before its values, a blank
// field, values past the count of the header, a value that cannot be read
// and an infinite or NaN number all end the run with a message naming the
// file, the record and the value.
class TableReader {
 public:
  explicit TableReader(int unit) : unit_(unit) {}

  // Rewinds the unit and reads records until one begins with the tag.
  IoStat find_tag(const char* tag) {
    fio::rewind(unit_);
    record_ = 0;
    for (;;) {
      std::string t(4, ' ');
      const IoStat st = fio::read(unit_, fmt_tag, {t});
      if (st != IoStat::ok) return st;
      ++record_;
      if (t == tag) return IoStat::ok;
    }
  }

  // Counts records read by the record layer directly.
  void skipped(long long n) { record_ += n; }

  IoStat line(std::string& text) {
    const IoStat st = fio::read_line(unit_, text);
    if (st == IoStat::ok) ++record_;
    return st;
  }

  long long record() const { return record_; }

  // The record after the last list of a section must be its end record:
  // a section holds exactly what its counts say, so that a repeated or
  // left-over record cannot shift the values of the next list or be passed
  // over.
  void section_end(const char* section) {
    std::string text;
    const IoStat st = line(text);
    if (st == IoStat::ok && text.compare(0, 1, tag_end, 1) == 0 &&
        text.find_first_not_of(' ', 1) == std::string::npos) {
      return;
    }
    if (st == IoStat::error) refuse(record_ + 1, std::string("SECTION ") + section + ": " + fio::last_error());
    refuse(st == IoStat::ok ? record_ : record_ + 1,
           std::string("SECTION ") + section + " DOES NOT END WHERE ITS COUNTS SAY: " +
               (st == IoStat::ok ? "'" + trimmed(text) + "'" : std::string("END OF FILE")) +
               " INSTEAD OF THE END RECORD '<'");
  }

  [[noreturn]] void refuse(long long record, const std::string& what) const {
    fio::write(iun6, "(' ',5X,'ERROR - TABLE FILE ',A,', RECORD',I8,': ',A)", {fio::file_name(unit_), record, what});
    abnormal_end();
  }

  // Reads `count` values of width `width`, `per_record` to a record, into v.
  // With `exact` the records hold nothing past the values.  End of file
  // comes back as IoStat::end.
  template <class T>
  IoStat list(const char* what, const char* fmt, int per_record, int width, long long count, std::vector<T>& v,
              bool exact = true) {
    v.assign(static_cast<std::size_t>(std::max(count, 0LL)), T{});
    long long done = 0;
    std::string text;
    do {
      const IoStat st = line(text);
      if (st != IoStat::ok) {
        if (st == IoStat::error) refuse(record_ + 1, std::string(what) + ": " + fio::last_error());
        return st;
      }
      const long long here = std::min<long long>(per_record, count - done);
      values(what, fmt, width, text, std::span<T>(v.data() + done, static_cast<std::size_t>(here)), exact);
      done += here;
    } while (done < count);
    return IoStat::ok;
  }

  // The values of the record just read (`text`) into dest: one field of
  // `width` columns each from the start of the record.
  template <class T>
  void values(const char* what, const char* fmt, int width, const std::string& text, std::span<T> dest,
              bool exact) const {
    const auto here = static_cast<long long>(dest.size());
    const auto used = static_cast<std::size_t>(here * width);
    if (text.size() < used) {
      refuse(record_, std::string(what) + ": THE RECORD ENDS AFTER " + std::to_string(text.size()) + " CHARACTERS, " +
                          std::to_string(here) + " VALUES OF " + std::to_string(width) + " COLUMNS EXPECTED");
    }
    if (exact && text.find_first_not_of(' ', used) != std::string::npos)
      refuse(record_, std::string(what) + ": MORE VALUES THAN THE HEADER COUNTS ('" + trimmed(text) + "')");
    for (long long k = 0; k < here; ++k) {
      if (field(text, k, width).find_first_not_of(' ') == std::string::npos)
        refuse(record_, std::string(what) + ": BLANK FIELD " + std::to_string(k + 1));
    }
    if (fio::read_string(std::string_view(text).substr(0, used), fmt, {dest}) != IoStat::ok)
      refuse(record_, std::string(what) + ": " + fio::last_error() + " '" + trimmed(text) + "'");
    if constexpr (std::is_floating_point_v<T>) {
      for (long long k = 0; k < here; ++k) {
        if (!std::isfinite(dest[static_cast<std::size_t>(k)]))
          refuse(record_, std::string(what) + ": NON-FINITE NUMBER '" + trimmed(field(text, k, width)) +
                              "' IN FIELD " + std::to_string(k + 1));
      }
    }
  }

 private:
  static std::string field(const std::string& text, long long k, int width) {
    return text.substr(static_cast<std::size_t>(k * width), static_cast<std::size_t>(width));
  }
  static std::string trimmed(std::string s) {
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    s.erase(s.find_last_not_of(' ') + 1);
    if (s.size() > 60) s = s.substr(0, 60) + "...";
    return s;
  }
  int unit_;
  long long record_ = 0;
};

// Scatters a list in columns of length `rows` into columns of leading
// dimension ld (ld >= rows).
template <class T>
void scatter(const std::vector<T>& v, int rows, int cols, int ld, T* dest) {
  for (int j = 0; j < cols; ++j) {
    std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(j) * rows, rows, dest + static_cast<std::ptrdiff_t>(j) * ld);
  }
}

// The lattice of a table: every corner of a cell is a vertex of the table,
// and corner i lies at the cell's origin plus the binary digits of i-1 (axis
// 1 the lowest bit), so the corners of a cell are distinct vertices.
// Returns an empty text, or what is wrong and the number of the vertex-list
// entry concerned (0-based).
struct LatticeFault {
  std::string text;
  long long entry = 0;
};

LatticeFault lattice_fault(int ncell, int nvert, int ndim, const std::vector<int>& iy, const std::vector<int>& ivert,
                          const std::vector<int>& icord) {
  const int n2 = 1 << ndim;
  for (int c = 1; c <= ncell; ++c) {
    for (int i = 1; i <= n2; ++i) {
      const int v = ivert[static_cast<std::size_t>((i - 1) + n2 * (c - 1))];
      const std::string where = "CELL " + std::to_string(c) + ", CORNER " + std::to_string(i);
      const long long entry = static_cast<long long>(n2) * (c - 1) + (i - 1);
      if (v < 1 || v > nvert)
        return {where + ": VERTEX " + std::to_string(v) + " OUTSIDE 1.." + std::to_string(nvert) + " (NVERT)", entry};
      for (int k = 1; k <= ndim; ++k) {
        const long long want = static_cast<long long>(iy[static_cast<std::size_t>((k - 1) + ndim * (c - 1))]) +
                               (((i - 1) >> (k - 1)) & 1);
        const int got = icord[static_cast<std::size_t>((k - 1) + ndim * (v - 1))];
        if (got != want)
          return {where + ": VERTEX " + std::to_string(v) + " HAS LATTICE COORDINATE " + std::to_string(k) + " = " +
                      std::to_string(got) + ", THE CORNER LIES AT " + std::to_string(want),
                  entry};
      }
    }
  }
  return {};
}

// Every vertex of a table has a lattice point of its own (the generator
// makes one vertex a point, and the routines that look for the vertices
// around a point find each once).  Returns an empty text, or the vertex
// that lies at the point of an earlier one and the number of its first
// coordinate entry (0-based).
LatticeFault shared_lattice_point(int nvert, int ndim, const std::vector<int>& icord) {
  std::map<std::vector<int>, int> at;
  const auto nd = static_cast<std::ptrdiff_t>(ndim);
  for (int v = 1; v <= nvert; ++v) {
    const auto first = icord.begin() + nd * (v - 1);
    const auto [it, fresh] = at.emplace(std::vector<int>(first, first + nd), v);
    if (fresh) continue;
    std::string point;
    for (const int c : it->first) point += (point.empty() ? "" : ", ") + std::to_string(c);
    return {"VERTEX " + std::to_string(v) + " LIES AT THE LATTICE POINT (" + point + ") OF VERTEX " +
                std::to_string(it->second) + "; EACH VERTEX HAS A POINT OF ITS OWN",
            static_cast<long long>(ndim) * (v - 1)};
  }
  return {};
}

}  // namespace

void refuse_non_finite_table(int unit, int nprop, int ldprop, int nvert, const double* prop,
                             const std::string* symprp, long long ncmat, const double* cmat) {
  for (long long k = 0; k < ncmat; ++k) {
    if (std::isfinite(cmat[k])) continue;
    fio::write(6, "(' ',5X,'ERROR - TABLE FILE ',A,' NOT WRITTEN: VALUE',I8,' OF THE PARAMETRISATION IS ',A)",
               {fio::file_name(unit), k + 1, std::isnan(cmat[k]) ? "NaN" : "INFINITE"});
    abnormal_end();
  }
  for (int v = 1; v <= nvert; ++v) {
    for (int i = 1; i <= nprop; ++i) {
      const double x = prop[(i - 1) + static_cast<std::ptrdiff_t>(ldprop) * (v - 1)];
      if (std::isfinite(x)) continue;
      fio::write(6, "(' ',5X,'ERROR - TABLE FILE ',A,' NOT WRITTEN: PROPERTY',I6,' (',A,') OF VERTEX',I8,' IS ',A)",
                 {fio::file_name(unit), i, symprp != nullptr ? fio::padded(symprp[i - 1], 8) : std::string(8, ' '), v,
                  std::isnan(x) ? "NaN" : "INFINITE"});
      abnormal_end();
    }
  }
}

void iogpar(int iomode, int unit, int& nprop, int& ncel1, int& ncel2, int& nvert, int& ndim, int n2dim, int& nspec,
            int& nreac, int* iy, int* ivert, int* icord, int* iret, double* prop, std::string* symprp, double* cmat,
            int& mix, int nc, const TableCapacity* cap) {
  if (iomode >= 1) {
    // Nothing that could not be read back: the reader refuses what is not
    // finite, and a restart would stop on its own table.
    refuse_non_finite_table(unit, nprop, nprop, nvert, prop, symprp, static_cast<long long>(nc) * (nspec + 2), cmat);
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
    fio::write(iun6, "(' ',5X,'ERROR - TABLE FILE ',A,' DOES NOT FIT: ',A,' =',I12,' (ROOM',I10,')')",
               {fio::file_name(unit), what, count, hi});
    abnormal_end();
  };
  auto fail = [&] {
    fio::write(iun6, "(' Error or end of file during input in IOGPAR')");
    ncel1 = 0;
    ncel2 = 0;
  };
  TableReader in(unit);
  if (in.find_tag(">THE") != IoStat::ok) return fail();
  {
    int theta = 0;
    if (fio::read(unit, fmt_one, {theta}) != IoStat::ok) return fail();
    in.skipped(1);
    in.section_end(">THE");
  }

  // The parametrisation block: its values are kept and replace the caller's
  // matrix once the header shows that they are NC x (NSPEC+2).
  std::vector<double> cma;
  if (in.find_tag(">CMA") != IoStat::ok) return fail();
  for (;;) {
    std::string line;
    if (in.line(line) != IoStat::ok) return fail();
    if (line.compare(0, 1, "<") == 0) break;
    if (line.compare(0, 1, ">") == 0) break;
    // A record of whole fields of 20 columns, at most six.
    const std::size_t used = line.find_last_not_of(' ') + 1;
    const int nval = static_cast<int>(std::min<std::size_t>((used + 19) / 20, 6));
    std::vector<double> v(static_cast<std::size_t>(nval));
    in.values("PARAMETRISATION (>CMA)", fmt_real, 20, line, std::span<double>(v), true);
    cma.insert(cma.end(), v.begin(), v.end());
    fits("PARAMETRISATION VALUES (>CMA)", static_cast<long long>(cma.size()), 0, room.ncmat);
  }

  if (in.find_tag(">MIX") != IoStat::ok) return fail();
  if (fio::read(unit, fmt_one, {mix}) != IoStat::ok) return fail();
  in.skipped(1);
  in.section_end(">MIX");

  if (in.find_tag(">RED") != IoStat::ok) return fail();
  int np = 0;
  if (fio::read(unit, "(I8)", {np}) != IoStat::ok) return fail();
  fits("PROPERTIES (>RED)", np, 0, room.nprop);
  nprop = np;
  {
    std::vector<std::string> names(static_cast<std::size_t>(np), std::string(8, ' '));
    if (fio::read(unit, fmt_names, {std::span<std::string>(names)}) != IoStat::ok) return fail();
    std::copy(names.begin(), names.end(), symprp);
    in.skipped(1 + std::max((np + 5) / 6, 1));
    in.section_end(">RED");
  }

  if (in.find_tag(">TAB") != IoStat::ok) return fail();
  std::vector<int> h;
  // The header holds nine fields; the last two are not read.
  if (in.list("HEADER (>TAB)", fmt_int, 10, 8, 7, h, false) != IoStat::ok) return fail();
  const long long header = in.record();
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
  // The next sweep starts at a stored cell or one past the last (a table
  // whose cells were all deleted has NCEL1 = 1, NCEL2 = 0).
  if (c1 < 0 || c1 > c2 + 1)
    in.refuse(header, "FIRST CELL OF THE NEXT SWEEP (NCEL1) = " + std::to_string(c1) + " OUTSIDE 0.." +
                          std::to_string(c2 + 1) + " (NCELL+1)");
  if (h[6] < 0) in.refuse(header, "REACTIONS (NREAC) = " + std::to_string(h[6]) + " NEGATIVE");
  const int ldp = ld_prop > 0 ? ld_prop : npr;
  const int n2 = 1 << nd;
  std::vector<int> y, vl, co, codes;
  std::vector<double> pr;
  if (in.list("CELL ORIGINS (IY)", fmt_int, 10, 8, static_cast<long long>(nd) * c2, y) != IoStat::ok) return fail();
  const long long first_list = in.record() + 1;
  if (in.list("VERTEX LISTS (IVERT)", fmt_int, 10, 8, static_cast<long long>(n2) * c2, vl) != IoStat::ok)
    return fail();
  const long long first_coordinates = in.record() + 1;
  if (in.list("LATTICE COORDINATES (ICORD)", fmt_int, 10, 8, static_cast<long long>(nd) * nv, co) != IoStat::ok)
    return fail();
  if (in.list("VERTEX CODES (IRET)", fmt_int, 10, 8, nv, codes) != IoStat::ok) return fail();
  if (in.list("PROPERTIES (PROP)", fmt_real, 6, 20, static_cast<long long>(npr) * nv, pr) != IoStat::ok)
    return fail();
  in.section_end(">TAB");
  if (const LatticeFault f = shared_lattice_point(nv, nd, co); !f.text.empty())
    in.refuse(first_coordinates + f.entry / 10, "LATTICE COORDINATES (ICORD): " + f.text);
  if (const LatticeFault f = lattice_fault(c2, nv, nd, y, vl, co); !f.text.empty())
    in.refuse(first_list + f.entry / 10, "VERTEX LISTS (IVERT): " + f.text);
  ncel1 = c1;
  ncel2 = c2;
  nvert = nv;
  ndim = nd;
  nprop = npr;
  nspec = h[5];
  nreac = h[6];
  scatter(y, nd, c2, ldd, iy);
  scatter(vl, n2, c2, n2dim, ivert);
  scatter(co, nd, nv, ldd, icord);
  scatter(codes, 1, nv, 1, iret);
  scatter(pr, npr, nv, ldp, prop);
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
