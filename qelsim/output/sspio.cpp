// Named-vector blocks of state values and the initial-value reader built on
// them.

#include "qelsim/output/sspio.h"

#include <algorithm>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"

namespace qelsim {

namespace fio = diviva::fortio;
using fio::IoStat;

namespace {

// Writes and reads blocks of named values on a Fortran-style formatted unit, and turns a block
// that was read into a physical state. inout3 uses one set of formats in both directions, so what
// it writes it can read back, and the sign of icon picks the direction. getiva calls it with the
// sign reversed, joins the three groups into one state vector and hands that to trassp. Names and
// values both take 16 columns, five to a record, so each name stands above its value.
constexpr const char* fmt_head = "(A4,1X,I5,70A1)";
constexpr const char* fmt_blank = "(3X,A8,6X,1PE25.18)";
constexpr const char* fmt_names = "(1(1X,5(4X,A8,4X)))";
constexpr const char* fmt_values = "(1(1X,5(1PE15.8,1X)))";

[[noreturn]] void failed(int listing, const char* format) {
  fio::write(listing, format);
  fio::write(listing, "(' ',' Error in INOUT3 ')");
  fio::stop(1);
}

std::span<double> vals(double* v, int n) { return {v, static_cast<std::size_t>(n > 0 ? n : 0)}; }

// Brings each name to exactly 8 characters for the A8 fields: "H2" gains six blanks, a longer name
// is cut.
std::vector<std::string> padded(const std::string* names, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string s = names[i];
    s.resize(8, ' ');
    out.push_back(s);
  }
  return out;
}

}  // namespace

void inout3(int icon, int ntext, std::string& text, int listing, int unit, const NamedValues& g1, const NamedValues& g2,
            const NamedValues& g3, int& ierr) {
  const int n1 = g1.n, n2 = g2.n, n3 = g3.n;
  double *v1 = g1.v, *v2 = g2.v, *v3 = g3.v;
  std::string *names1 = g1.names, *names2 = g2.names, *names3 = g3.names;
  ierr = 0;
  if (icon == 0) {
    fio::rewind(unit);
    return;
  }
  const int neq = n1 + n2 + n3;
  // The header format has room for 70 single characters, so an ntext of 80 becomes 70 and a
  // negative one 0.
  const int nt = std::max(0, std::min(ntext, 70));
  if (icon == 1) {
    std::vector<std::string> chars;
    for (int i = 0; i < nt; ++i) chars.emplace_back(1, i < static_cast<int>(text.size()) ? text[i] : ' ');
    fio::write(unit, fmt_head, {">DAT", neq, chars});
    fio::write(unit, fmt_blank, {" "});
    fio::write(unit, fmt_names, {padded(names1, n1), padded(names2, n2), padded(names3, n3)});
  } else if (icon == -1) {
    std::string tag(4, ' ');
    int count = 0;
    std::vector<std::string> chars(static_cast<std::size_t>(nt), std::string(1, ' '));
    const IoStat st = fio::read(unit, fmt_head, {tag, count, chars});
    // End of file is accepted only here, before names or values are touched; later it ends the
    // run.
    if (st == IoStat::end) {
      ierr = -1;
      return;
    }
    if (st != IoStat::ok || count != neq) {
      ierr = 1;
      failed(listing, "(' ',' Input data do not fit ')");
    }
    text.assign(static_cast<std::size_t>(nt), ' ');
    for (int i = 0; i < nt; ++i) text[static_cast<std::size_t>(i)] = chars[static_cast<std::size_t>(i)][0];
    std::string blank(1, ' ');
    // Names are read into local copies, so the caller's arrays change only once both records have
    // been read.
    std::vector<std::string> a(static_cast<std::size_t>(std::max(n1, 0)), std::string(8, ' ')),
        b(static_cast<std::size_t>(std::max(n2, 0)), std::string(8, ' ')),
        c(static_cast<std::size_t>(std::max(n3, 0)), std::string(8, ' '));
    if (fio::read(unit, fmt_blank, {blank}) != IoStat::ok || fio::read(unit, fmt_names, {a, b, c}) != IoStat::ok) {
      ierr = 2;
      failed(listing, "(' ',' Input data incomplete ')");
    }
    std::copy(a.begin(), a.end(), names1);
    std::copy(b.begin(), b.end(), names2);
    std::copy(c.begin(), c.end(), names3);
  }
  // Codes 1 and -1 arrive here after their header and names; other nonzero codes start here, with
  // the unit already standing at the values.
  if (icon > 0) {
    fio::write(unit, fmt_values, {vals(v1, n1), vals(v2, n2), vals(v3, n3)});
  } else if (fio::read(unit, fmt_values, {vals(v1, n1), vals(v2, n2), vals(v3, n3)}) != IoStat::ok) {
    ierr = 2;
    failed(listing, "(' ',' Input data incomplete ')");
  }
}

void getiva(int mode, int icon, int unit, int listing, const NamedValues& g1, const NamedValues& g2,
            const NamedValues& g3, double& t, double& ctot, double* c, double& rho, double& h, double& p, int& ifail) {
  const int n1 = g1.n, n2 = g2.n, n3 = g3.n;
  const double *v1 = g1.v, *v2 = g2.v, *v3 = g3.v;
  std::string text;
  int ierr = 0;
  // An icon of 1 becomes -1, a read with header; 2 becomes -2, values only. The zero text length
  // drops the header's text.
  inout3(-icon, 0, text, listing, unit, g1, g2, g3, ierr);
  fio::write(listing, "(' ','===>  initial values read from unit ',I2)", {unit});
  if (ierr == -1 || ierr > 0) {
    ifail = kGetivaNoBlock;
    return;
  }
  const int neq = n1 + n2 + n3;
  // trassp takes one contiguous state, so group borders vanish: sizes 2, 5 and 0 give 7 values, 5
  // of them species.
  std::vector<double> s;
  s.insert(s.end(), v1, v1 + std::max(n1, 0));
  s.insert(s.end(), v2, v2 + std::max(n2, 0));
  s.insert(s.end(), v3, v3 + std::max(n3, 0));
  int iex = diviva::kTrasspOk;
  // Two state variables and at least one species are needed; with neq 2 trassp is not called and
  // the result is kGetivaUnconvertible.
  if (neq >= 3 && neq - 2 <= diviva::kMaxSpecies)
    diviva::trassp(mode, neq, s.data(), neq - 2, t, ctot, c, rho, h, p, diviva::bsspv.sspv, iex, 0, nullptr, 1,
                   nullptr, nullptr);
  else
    iex = diviva::kTrasspInvalid;
  // A state that cannot be converted is not reported as read.
  ifail = iex == diviva::kTrasspOk ? kGetivaOk : kGetivaUnconvertible;
}

}  // namespace qelsim
