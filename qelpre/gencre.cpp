// Complex (global) reactions of the "COMP" block of the mechanism text:
// listed, checked and written to the problem file; and the check of option
// Complx against their number.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/util/array.h"
#include "qelpre/genmec.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/mechorder.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace {
namespace fortio = diviva::fortio;

constexpr std::string_view kBlock = "COMPLEX REACTIONS (COMP)";
// Single-precision 10^-6, the unit factor of the pre-exponential factor.
constexpr double kMicro = static_cast<double>(1.0e-6f);

struct Slot {
  std::string sign = std::string(1, ' ');
  double sto = 0.0;
  std::string name = std::string(8, ' ');
  double ord = 0.0;
};

// Reads line `half` (0: first, 1: second) of a complex reaction into the
// three slots p and the rate values x (A; TC and E), with the checks of its
// numbers.  False, with the message, for a refused line.
// The fields it reads, by role: every field of both lines (anything
// written in another field of their kinds is refused).
constexpr std::array<std::string_view, 13> kComplexFields1 = {
    "SIGN 1", "COEFFICIENT 1", "NAME 1", "ORDER 1", "SIGN 2", "COEFFICIENT 2", "NAME 2",
    "ORDER 2", "SIGN 3", "COEFFICIENT 3", "NAME 3", "ORDER 3", "A"};
constexpr std::array<std::string_view, 14> kComplexFields2 = {
    "SIGN 4", "COEFFICIENT 4", "NAME 4", "ORDER 4", "SIGN 5", "COEFFICIENT 5", "NAME 5",
    "ORDER 5", "SIGN 6", "COEFFICIENT 6", "NAME 6", "ORDER 6", "TC", "E"};
bool complex_line(int lunit, const std::string& line, const std::string& at, int half, Slot* p, double& x,
                  double& y) {
  const LineKind& kind = half == 0 ? mech::complex_1() : mech::complex_2();
  LineValues v;
  if (!(half == 0 ? kind.read(lunit, line, at, kComplexFields1, v) : kind.read(lunit, line, at, kComplexFields2, v)))
    return false;
  for (int g = 0; g < 3; ++g) {
    const std::string n = std::to_string(3 * half + g + 1);
    p[g].sign = v.text("SIGN " + n);
    p[g].sto = v.number("COEFFICIENT " + n);
    p[g].name = v.text("NAME " + n);
    p[g].ord = v.number("ORDER " + n);
  }
  if (half == 0) {
    x = v.number("A");
    if (!mech::factor_not_negative(lunit, at, "A", kind.span_of("A"), "FIRST LINE OF A COMPLEX REACTION", x,
                                   "A RATE CONSTANT IS NOT NEGATIVE: WRITE A IN CM, MOL, S, 0 OR ABOVE"))
      return false;
  } else {
    x = v.number("TC");
    y = v.number("E");
  }
  // Each species has its coefficient beside it, and each coefficient its
  // species: a blank coefficient would be read as 0 and drop its species
  // from the reaction, a coefficient without a species would be dropped.
  for (int g = 0; g < 3; ++g) {
    const std::string n = std::to_string(3 * half + g + 1);
    const std::string coef = kind.written_in(line, "COEFFICIENT " + n);
    const std::string name = kind.written_in(line, "NAME " + n);
    const bool no_name = mech::blank(name);
    if (no_name != mech::blank(coef) && (no_name ? p[g].sto != 0.0 : true)) {
      const std::string cols = kind.span_of("COEFFICIENT " + n);
      const std::string shown = line.substr(0, line.find_last_not_of(' ') + 1);
      const std::string what =
          no_name ? "THE COEFFICIENT IN COLUMNS " + cols + " HAS NO SPECIES BESIDE IT (COLUMNS " +
                        kind.span_of("NAME " + n) + " ARE BLANK)"
                  : "COLUMNS " + cols + " ARE BLANK AND READ AS 0, WHILE " + name.substr(0, name.find_last_not_of(' ') + 1) +
                        " STANDS BESIDE THEM";
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,': ',A,/,6X,'LINE: ',A,/,6X,"
                    "'A SPECIES OF A COMPLEX REACTION HAS ITS COEFFICIENT IN THE FOUR COLUMNS BEFORE ITS NAME')",
                    {at, what, shown});
      return false;
    }
    // An educt has its order after its name: a blank order would be read
    // as 0 and leave the educt out of the rate.  The orders of the products
    // are not used by the rate, and a blank one is 0 on purpose.
    if (half == 0 && !no_name && mech::blank(kind.written_in(line, "ORDER " + n))) {
      const std::string shown = line.substr(0, line.find_last_not_of(' ') + 1);
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,': ',A,/,6X,'LINE: ',A,/,6X,"
                    "'AN EDUCT OF A COMPLEX REACTION HAS ITS ORDER IN THE THREE COLUMNS AFTER ITS NAME (0. FOR AN ',"
                    "'ORDER OF 0)')",
                    {at,
                     "COLUMNS " + kind.span_of("ORDER " + n) + " ARE BLANK AND READ AS 0, WHILE " +
                         name.substr(0, name.find_last_not_of(' ') + 1) + " STANDS BESIDE THEM",
                     shown});
      return false;
    }
  }
  return true;
}

// The lines of the reactions `from` to `count` (two lines each, `half` of
// reaction `from` read already), from the reading position of `text`,
// each checked and each refused line named, until mech::kMostRefusedLines
// are named in all.  Returns the lines named in all.
int refused_reaction_lines(MechanismWalk& text, int lunit, int from, int half, int count, int named) {
  std::string line;
  std::array<Slot, 3> p;
  double x = 0.0, y = 0.0;
  for (int i = from; i <= count && named < mech::kMostRefusedLines; ++i) {
    for (; half < 2 && named < mech::kMostRefusedLines; ++half) {
      if (!text.next(line)) return named;
      if (!complex_line(lunit, line, text.where(), half, p.data(), x, y)) ++named;
    }
    half = 0;
  }
  return named;
}

// The columns of the coefficients of the three educts of a complex
// reaction, as the messages list them ("2-5, 21-24, 40-43").
std::string educt_columns() {
  std::string t;
  for (int g = 1; g <= 3; ++g) t += (g > 1 ? ", " : "") + mech::complex_1().span_of("COEFFICIENT " + std::to_string(g));
  return t;
}

}  // namespace

void gencre(int ns, int nr, const std::string* nsymb, MechanismWalk& text, int lunit, int punit, int icheck,
            ComplexReactions& cre, bool& goon) {
  using diviva::Array2;
  double* abr = cre.abr.data();
  double* tbr = cre.tbr.data();
  double* ebr = cre.ebr.data();
  const int mncre = cre.mncre;
  int& nbrut = cre.nbrut;
  goon = true;
  nbrut = 0;

  // 1. Heading and count.
  // The count as the order check of the text read it (complex_block); the
  // walk goes on from its line.
  const ComplexBlock& comp = complex_block(text);
  text.rewind();
  std::string line;
  if (comp.count_record == 0) {
    while (text.next(line)) {
    }
    fortio::write(lunit, "('1',5X,' No complex reactions defined ')");
  } else {
    while (text.read() < comp.count_record && text.next(line)) {
    }
    if (!comp.fault.empty()) {
      fortio::write(lunit, "('0',5X,'ERROR - ',A,': ',A)", {text.where(), comp.fault});
      goon = false;
      return;
    }
    if (!comp.read) {
      mech::bad_line(lunit, kBlock, line, text.where());
      if (!comp.unreadable.empty()) fortio::write(lunit, "(6X,A)", {comp.unreadable});
      nbrut = 0;
      goon = false;
      return;
    }
    nbrut = comp.count;
  }

  if (nbrut < 0) {
    mech::bad_line(lunit, kBlock, line, text.where());
    nbrut = 0;
    goon = false;
    return;
  }

  // 2. Count record.
  diviva::fort3::write(punit, diviva::fort3::kComplexCount, {nbrut});
  if (nbrut == 0) return;

  // 3. Capacity.
  if (nbrut > mncre) {
    fortio::write(lunit, "*", {" Too many complex reactions, NBRUT (", nbrut, ") > MNCRE (", mncre, ")"});
    anormal_end();
  }

  // 4. Two lines per reaction.
  Array2<double> STO(cre.stobr.data(), mncre, 6);
  Array2<double> ORD(cre.ord.data(), mncre, 6);
  Array2<int> NUMS(cre.nums.data(), mncre, 6);
  std::vector<std::array<Slot, 6>> slots(static_cast<std::size_t>(nbrut));
  std::vector<std::array<std::string, 2>> lines_at(static_cast<std::size_t>(nbrut));  // "fort.4, line 53"
  for (int i = 1; i <= nbrut; ++i) {
    auto& s = slots[static_cast<std::size_t>(i - 1)];
    for (int half = 0; half < 2; ++half) {
      if (!text.next(line)) {
        mech::end_of_block(lunit, kBlock, half == 0 ? "FIRST LINE OF A REACTION" : "SECOND LINE OF A REACTION",
                          text.where());
        goon = false;
        return;
      }
      Slot* p = &s[static_cast<std::size_t>(3 * half)];
      double unused = 0.0;
      const std::string at = text.where();
      lines_at[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(half)] = at;
      const bool read = half == 0 ? complex_line(lunit, line, at, 0, p, abr[i - 1], unused)
                                  : complex_line(lunit, line, at, 1, p, tbr[i - 1], ebr[i - 1]);
      if (!read) {
        // The later lines of the block, in the same run.
        refused_reaction_lines(text, lunit, i, half + 1, nbrut, 1);
        goon = false;
        return;
      }
    }
    for (int k = 1; k <= 6; ++k) {
      STO(i, k) = s[static_cast<std::size_t>(k - 1)].sto;
      ORD(i, k) = s[static_cast<std::size_t>(k - 1)].ord;
      NUMS(i, k) = 0;
    }
  }

  // 5. Listing.
  for (int i = 1; i <= nbrut; ++i) {
    const auto& s = slots[static_cast<std::size_t>(i - 1)];
    int n = 0;
    for (int k = 0; k < 3; ++k) n += s[static_cast<std::size_t>(k)].sto != 0.0 ? 1 : 0;
    if (n == 0 && icheck == 0) {
      fortio::write(lunit, "('1',5X,'ERROR: Wrong entry in complex reaction ',I2)", {i});
      fortio::write(lunit, "(6X,A,': no educt has a coefficient other than 0 (columns ',A,')')",
                    {lines_at[static_cast<std::size_t>(i - 1)][0], educt_columns()});
      goon = false;
      return;
    }
    // Sign, coefficient, name and order of the slots from..to-1.
    auto add_slots = [&](std::vector<fortio::OutArg>& items, int from, int to) {
      for (int k = from; k < to; ++k) {
        const Slot& x = s[static_cast<std::size_t>(k)];
        items.emplace_back(x.sign);
        items.emplace_back(x.sto);
        items.emplace_back(x.name);
        items.emplace_back(x.ord);
      }
    };
    std::vector<fortio::OutArg> items{nr + i};
    add_slots(items, 0, n);
    mech::write_list(lunit, "(' ','(',I3,')',A1,F4.2,1X,A8,'(',F4.1,')',5(1X,A1,F4.2,1X,A8,'(',F4.1,')'))", items);
    int m = 0;
    for (int k = 3; k < 6; ++k) m += s[static_cast<std::size_t>(k)].sto != 0.0 ? 1 : 0;
    if (m == 0) fortio::write(lunit, "('1',5X,'WARNING: No products in complex reaction no.',I2)", {i});
    std::vector<fortio::OutArg> prod{"  ->"};
    add_slots(prod, 3, 3 + m);
    mech::write_list(lunit, "(' ',A4,4(1X,A1,F4.2,1X,A8,'(',F4.1,')'))", prod);
    // Each value whole when its field cannot hold it (written::listed).
    fortio::write(lunit, "(' ',7X,'A =',A,'           ',5X,'TC =',A,5X,'E =',A,' KJ/MOL')",
                  {written::listed(abr[i - 1], "1PE10.3"), written::listed(tbr[i - 1], "0PF8.3"),
                   written::listed(ebr[i - 1], "0PF10.2")});
    ebr[i - 1] *= 1000.0;
  }

  // 6. Species of the slots.
  for (int i = 1; i <= nbrut; ++i) {
    const auto& s = slots[static_cast<std::size_t>(i - 1)];
    for (int k = 1; k <= 6; ++k) {
      const std::string& name = s[static_cast<std::size_t>(k - 1)].name;
      if (mech::blank(name)) continue;
      int idx = 0;
      for (int j = 1; j <= ns; ++j) {
        if (mech::same(8, name, nsymb[j - 1])) idx = j;
      }
      if (idx == 0) {
        fortio::write(lunit, "('1',5X,'ERROR: Wrong entry in complex reaction no.',I2)", {i});
        // The name field of term k: the third edit of its group of four
        // in the format of its line.
        const fortio::FieldPlace& place =
            (k <= 3 ? mech::complex_1() : mech::complex_2()).place("NAME " + std::to_string(k));
        fortio::write(lunit, "(6X,A,': ',A,' (columns ',I0,'-',I0,') is no species of the SPECIES block')",
                      {lines_at[static_cast<std::size_t>(i - 1)][k <= 3 ? 0 : 1],
                       name.substr(0, name.find_last_not_of(' ') + 1), place.first, place.last});
        goon = false;
        return;
      }
      if (idx > 99) {
        fortio::write(lunit,
                      "('1',5X,'ERROR: species ',A8,' (no.',I5,') in complex reaction no.',I2,"
                      "' -- only the first 99 species may take part')",
                      {name, idx, i});
        const diviva::fortio::FieldPlace& place =
            (k <= 3 ? mech::complex_1() : mech::complex_2()).place("NAME " + std::to_string(k));
        fortio::write(lunit, "(6X,A,': ',A,' (columns ',I0,'-',I0,'): write it among the first 99 names of the ',"
                             "'SPECIES block')",
                      {lines_at[static_cast<std::size_t>(i - 1)][k <= 3 ? 0 : 1],
                       name.substr(0, name.find_last_not_of(' ') + 1), place.first, place.last});
        goon = false;
        return;
      }
      NUMS(i, k) = idx;
    }
  }

  // 7. Problem file.
  for (int i = 1; i <= nbrut; ++i) {
    std::array<double, 6> sto{}, od{};
    std::array<int, 6> nu{};
    for (int k = 1; k <= 6; ++k) {
      sto[static_cast<std::size_t>(k - 1)] = STO(i, k);
      od[static_cast<std::size_t>(k - 1)] = ORD(i, k);
      nu[static_cast<std::size_t>(k - 1)] = NUMS(i, k);
    }
    diviva::fort3::write(punit, diviva::fort3::kComplexStoichiometry, {sto});
    diviva::fort3::write(punit, diviva::fort3::kComplexSpecies, {nu});
    diviva::fort3::write(punit, diviva::fort3::kComplexOrders, {od});
    abr[i - 1] = abr[i - 1] * std::pow(kMicro, ORD(i, 1) + ORD(i, 2) + ORD(i, 3) - 1.0);
    diviva::fort3::write(punit, diviva::fort3::kComplexRate, {abr[i - 1], tbr[i - 1], ebr[i - 1]});
  }
}

bool check_complex_option(int lunit, int complx, int nbrut) {
  if ((complx > 0 && nbrut == 0) || (complx == 0 && nbrut > 0)) {
    const char* fmt = "(6X,9('*'),5X,A45)";
    fortio::write(lunit, fmt, {std::string(45, ' ')});
    fortio::write(lunit, fmt, {mech::field("COMPLEX REACTIONS ERROR (-QELPRE_MAIN-)", 0, 45)});
    fortio::write(lunit, fmt, {mech::field("  --> option missing or reactions not defined", 0, 45)});
    fortio::write(lunit, fmt, {std::string(45, ' ')});
    return false;
  }
  return true;
}

int more_refused_complex_lines(MechanismWalk& text, int lunit, int named) {
  if (named >= mech::kMostRefusedLines) return named;
  const ComplexBlock& comp = complex_block(text);
  if (comp.count_record == 0) return named;
  text.rewind();
  std::string line;
  while (text.read() < comp.count_record && text.next(line)) {
  }
  if (!comp.read || comp.count < 0) {
    mech::bad_line(lunit, kBlock, line, text.where());
    return named + 1;
  }
  return refused_reaction_lines(text, lunit, 1, 0, comp.count, named);
}

}  // namespace qelpre
