// Listing line(s) of one reaction: number, equation and rate data, in the
// 132-column or (with TSO) the 79-column layout.

#include <array>
#include <string>
#include <vector>

#include "qelpre/genmec.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/written.h"

namespace qelpre {

namespace {
namespace fortio = diviva::fortio;

// The names of the occupied positions one after the other, at most N of
// them (blank padded), each followed by the separator that stood before the
// next occupied position.
template <std::size_t N>
void compact(int npos, const int* irec, const std::vector<std::string>& name, const std::vector<std::string>& sep,
             std::array<std::string, N>& cn, std::array<std::string, N>& cs) {
  cn.fill(std::string(8, ' '));
  cs.fill(std::string(2, ' '));
  std::size_t m = 0;
  for (int k = 0; k < npos && m < N; ++k) {
    if (irec[k] <= 0) continue;
    if (m > 0) cs[m - 1] = sep[static_cast<std::size_t>(k - 1)];
    cn[m++] = name[static_cast<std::size_t>(k)];
  }
}

}  // namespace

void mximan(const std::string* nsymb, const int* irec, int lunit, int n, const RateLaw& rate, const double* fall,
            bool& goon, int /*test*/, int tso, int /*nomech*/, int icin) {
  const double a = rate.a, b = rate.b, e = rate.e;
  const double* ext = rate.ext.data();
  const int iarrh = rate.iarrh;
  goon = true;
  const int npos = icin == 1 ? 12 : 6;
  const int nside = npos / 2;
  const std::string blank8(8, ' ');
  // Each value as its edit writes it, or whole when its field cannot hold
  // it (an exponent of three digits, a number too wide for an F field).
  const auto L = [](double v, std::string_view edit) { return written::listed(v, edit); };

  // Names and separators of the positions in place.
  std::vector<std::string> name(static_cast<std::size_t>(npos), blank8);
  std::vector<std::string> sep(static_cast<std::size_t>(npos), std::string(2, ' '));
  for (int k = 0; k < npos; ++k) {
    if (irec[k] > 0) name[static_cast<std::size_t>(k)] = mech::field(nsymb[irec[k] - 1], 0, 8);
  }
  for (int k = 0; k + 1 < npos; ++k) {
    if (k + 1 == nside)
      sep[static_cast<std::size_t>(k)] = "->";
    else if (irec[k + 1] > 0)
      sep[static_cast<std::size_t>(k)] = "+ ";
  }

  if (icin == 1) {
    // Surface layout: ten names, compacted.
    std::array<std::string, 10> cn, cs;
    compact(npos, irec, name, sep, cn, cs);
    fortio::write(lunit, "(1X,I4,3X,5(A8,A2),/,8X,4(A8,A2),A8,A,A,A)",
                  {n, cn[0], cs[0], cn[1], cs[1], cn[2], cs[2], cn[3], cs[3], cn[4], cs[4], cn[5], cs[5], cn[6], cs[6],
                   cn[7], cs[7], cn[8], cs[8], cn[9], L(a, "1PE9.2"), L(b, "0PF6.2"), L(e, "-3PF6.1")});
    if (iarrh == 1)
      fortio::write(lunit, "(2X,'COV.-DEP. ACTIVATION ENERGY  ',14X,3(A,2X))",
                    {L(ext[0], "1PE10.3"), L(ext[1], "1PE10.3"), L(ext[2], "1PE10.3")});
    return;
  }

  if (tso == 0) {
    if (iarrh == 0) {
      fortio::write(lunit, "(' ',I4,9X,':',3X,5(A8,A2,2X),A8,8X,A,5X,A,5X,A)",
                    {n, name[0], sep[0], name[1], sep[1], name[2], sep[2], name[3], sep[3], name[4], sep[4], name[5],
                     L(a, "1PE9.2"), L(b, "0PF6.2"), L(e, "-3PF7.2")});
    } else {
      fortio::write(lunit, "(' ',I4,9X,':',3X,5(A8,A2,2X),A8,8X,3(/,45X,2(A,2X)))",
                    {n, name[0], sep[0], name[1], sep[1], name[2], sep[2], name[3], sep[3], name[4], sep[4], name[5],
                     L(a, "1PE10.3"), L(b, "1PE10.3"), L(e, "1PE10.3"), L(ext[0], "1PE10.3"), L(ext[1], "1PE10.3"),
                     L(ext[2], "1PE10.3")});
    }
    return;
  }

  // 79 columns: empty positions removed, each name followed by the
  // separator that stood before the next remaining name; five names fit.
  std::array<std::string, 5> cn, cs;
  compact(npos, irec, name, sep, cn, cs);
  if (iarrh == 0 || iarrh == 1 || iarrh == 2) {
    fortio::write(lunit, "(' ',I4,3X,4(A8,A2),A8,A,A,A)",
                  {n, cn[0], cs[0], cn[1], cs[1], cn[2], cs[2], cn[3], cs[3], cn[4], L(a, "1PE9.2"), L(b, "0PF6.2"),
                   L(e, "-3PF6.1")});
    if (iarrh == 2) {
      fortio::write(lunit, "(2X,'FALLOFF  ',45X,A,A,A,/,32X,3(A,1X),1X,A,2X,A)",
                    {L(fall[0], "1PE9.2"), L(fall[1], "0PF6.2"), L(fall[2], "-3PF6.1"), L(fall[3], "1PE9.2"),
                     L(fall[4], "1PE9.2"), L(fall[5], "1PE9.2"), L(fall[6], "1PE9.2"), L(fall[7], "0PF4.2")});
    } else if (iarrh == 1) {
      fortio::write(lunit, "(2X,'VT-RELAXATION  ',28X,3(A,2X))",
                    {L(ext[0], "1PE10.3"), L(ext[1], "1PE10.3"), L(ext[2], "1PE10.3")});
    }
  } else {
    fortio::write(lunit, "(' ',I4,3X,4(A8,A2),A8,/,5X,'CALC. OF REV. REACTION IN ','KORVEN',6X,3(A,2X))",
                  {n, cn[0], cs[0], cn[1], cs[1], cn[2], cs[2], cn[3], cs[3], cn[4], L(a, "1PE10.3"), L(b, "1PE10.3"),
                   L(e, "1PE10.3")});
  }
}

}  // namespace qelpre
