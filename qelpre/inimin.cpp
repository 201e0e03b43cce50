// Reaction-line parser of the mechanism text: one reaction (or keyword line
// group) per call, with the "$" (VT form), "#" (fall-off) and "@" (special
// form) continuation lines, the sticking form after "STIC" and the two-line
// form after "MAXI".

#include <array>
#include <cmath>
#include <string>

#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/genmec.h"
#include "qelpre/mechio.h"
#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace {

namespace fortio = diviva::fortio;
using mech::read_card;

using mech::kReactionFormat;
using mech::kTwoLineFormat;

struct Line {
  std::array<std::string, 10> f;  // species fields
  std::array<std::string, 10> s;  // separators
  Line() {
    f.fill(std::string(8, ' '));
    s.fill(std::string(1, ' '));
  }
};

// Writes the offending reaction framed by two rows of '=', and the line of
// the text it stands in (`at`: "fort.4, line 8").
void frame(int lunit, const Line& l, double a, double b, double e, const std::string& at) {
  fortio::write(lunit, "(1X,79('='),/,1X,5(A8,A1),E10.3,F7.1,-3PF10.1,/,79('='))",
                {l.f[0], l.s[0], l.f[1], l.s[1], l.f[2], l.s[2], l.f[3], l.s[3], l.f[4], l.s[4], a, b, e});
  if (!at.empty()) fortio::write(lunit, "(6X,A,': the reaction above')", {at});
}

// Reads fields 1-5 (and 6-10 with `two`) and A, b, E from `text`.
fortio::IoStat read_fields(std::string_view text, bool two, Line& l, double& a, double& b, double& e) {
  if (!two) {
    return fortio::read_string(text, kReactionFormat,
                               {l.f[0], l.s[0], l.f[1], l.s[1], l.f[2], l.s[2], l.f[3], l.s[3], l.f[4], l.s[4], a, b,
                                e});
  }
  return fortio::read_string(text, kTwoLineFormat,
                             {l.f[0], l.s[0], l.f[1], l.s[1], l.f[2], l.s[2], l.f[3], l.s[3], l.f[4], l.s[4], l.f[5],
                              l.s[5], l.f[6], l.s[6], l.f[7], l.s[7], l.f[8], l.s[8], l.f[9], l.s[9], a, b, e});
}

// Species fields and separators of an unreadable line, taken by column.
void fields_by_column(std::string_view line, Line& l, int first) {
  for (int k = 0; k < 5; ++k) {
    l.f[first + k] = mech::field(line, 9 * k, 8);
    l.s[first + k] = mech::field(line, 9 * k + 8, 1);
  }
}

// Largest |alpha| of fall-off data taken as a weight (published values lie
// between about -1 and 1.5).
constexpr double kMaxAlpha = 10.0;

// True when the broadening factor of the fall-off values F4..F8 vanishes at
// every temperature: no fixed factor (F8 > 0) and every term of Fcent is left
// out (a temperature of at most 1E-15 K) or weighted by 0.  The rate would
// then be scaled by the floor of Fcent, 1E-15, to a power near 1.
bool zero_broadening(const double* fall) {
  constexpr double kTiny = 1e-15;  // smallest temperature the rate routine takes into account
  const double alpha = fall[6];
  const bool first = fall[3] > kTiny && alpha != 1.0;
  const bool second = fall[4] > kTiny && alpha != 0.0;
  const bool third = fall[5] > kTiny;
  return !(fall[7] > 0.0) && !first && !second && !third;
}

// The continuation lines of a reaction line.  Each returns false, with the
// message, for a line that is refused.

// "$" line of the VT form: its three values and its species.
bool read_vt_line(const std::string& cont, const std::string& at, int ns, const std::string* nsymb, int lunit,
                  double* ext, int& ivtsp) {
  std::string mark(1, ' '), name(8, ' ');
  if (fortio::read_string(cont, mech::kVtLine.format, {mark, name, ext[0], ext[1], ext[2]}) !=
      fortio::IoStat::ok) {
    if (mech::cut_number(lunit, cont, mech::kVtLine, at)) return false;
    mech::bad_line(lunit, "MECHANISM", cont, at);
    return false;
  }
  if (!mech::numbers_in_their_fields(lunit, cont, mech::kVtLine, at) ||
      !mech::numbers_with_points(lunit, cont, mech::kVtLine, at))
    return false;
  ext[2] *= 1000.0;
  if (!mech::finite_values(lunit, "MECHANISM", cont, {ext[0], ext[1], ext[2]}, at)) return false;
  if (!mech::blank(name)) {
    for (int i = 1; i <= ns; ++i) {
      if (mech::field(nsymb[i - 1], 0, 8) == name) {
        ivtsp = i;
        break;
      }
    }
  }
  if (ivtsp == 0) {
    fortio::write(lunit, "('1',5X,'Error in input of non-arrhenius rate coefficients')");
    return false;
  }
  return true;
}

// The two "#" lines of the fall-off form.
bool read_falloff_lines(const std::string& cont, int munit, int lunit, double* fall) {
  std::string at = last_line(munit);
  std::string mark(1, ' ');
  if (fortio::read_string(cont, mech::kFallOffLine1.format, {mark, fall[0], fall[1], fall[2]}) !=
      fortio::IoStat::ok) {
    if (mech::cut_number(lunit, cont, mech::kFallOffLine1, at)) return false;
    mech::bad_line(lunit, "MECHANISM", cont, at);
    return false;
  }
  if (!mech::numbers_in_their_fields(lunit, cont, mech::kFallOffLine1, at) ||
      !mech::numbers_with_points(lunit, cont, mech::kFallOffLine1, at))
    return false;
  fall[2] *= 1000.0;
  if (!mech::finite_values(lunit, "MECHANISM", cont, {fall[0], fall[1], fall[2]}, at)) return false;
  std::string cont2;
  if (read_card(munit, cont2) != fortio::IoStat::ok) {
    mech::end_of_block(lunit, "MECHANISM", "SECOND FALL-OFF LINE (#)");
    return false;
  }
  at = last_line(munit);
  if (mech::continuation_of(cont2) != mech::Continuation::fall_off) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    return false;
  }
  if (fortio::read_string(cont2, mech::kFallOffLine2.format, {mark, fall[3], fall[4], fall[5], fall[6], fall[7]}) !=
      fortio::IoStat::ok) {
    if (mech::cut_number(lunit, cont2, mech::kFallOffLine2, at)) return false;
    mech::bad_line(lunit, "MECHANISM", cont2, at);
    return false;
  }
  if (!mech::numbers_in_their_fields(lunit, cont2, mech::kFallOffLine2, at) ||
      !mech::numbers_with_points(lunit, cont2, mech::kFallOffLine2, at))
    return false;
  if (!mech::finite_values(lunit, "MECHANISM", cont2, {fall[3], fall[4], fall[5], fall[6], fall[7]}, at)) return false;
  // The weight alpha of the broadening terms is a number near 0 to 1; a
  // value far beyond is a number of another column, most often the order
  // of another format (alpha first, then T***, T*, T**).  A fixed factor
  // replaces the terms, and alpha with them.
  if (!(fall[7] > 0.0) && std::fabs(fall[6]) > kMaxAlpha) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    fortio::write(lunit, "(6X,'ALPHA (COLUMNS ',A,') =',1PE11.3,' IS NO WEIGHT OF THE BROADENING TERMS; ',"
                         "'THE ORDER OF THE LINE IS T***, T*, T**, ALPHA, FIXED FACTOR')",
                  {mech::edit_columns(mech::kFallOffFormat2, 4), fall[6]});
    return false;
  }
  if (zero_broadening(fall)) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    // The second "#" line: a mark, then T***, T*, T**, ALPHA and the fixed factor.
    fortio::write(lunit, "(6X,'T***, T* AND T** (COLUMNS ',A,') AND ALPHA (COLUMNS ',A,') GIVE A BROADENING ',"
                         "'FACTOR OF 0 AT EVERY TEMPERATURE',/,6X,'AND NO FIXED FACTOR IS GIVEN (COLUMNS ',A,'); ',"
                         "'THE LINDEMANN FORM HAS THE FIXED FACTOR 1.0')",
                  {mech::edit_span(mech::kFallOffFormat2, 1, 3), mech::edit_columns(mech::kFallOffFormat2, 4),
                   mech::edit_columns(mech::kFallOffFormat2, 5)});
    return false;
  }
  return true;
}

// "@" line of the special form.
bool read_special_line(const std::string& cont, const std::string& at, int lunit, double* ext) {
  std::string mark(1, ' ');
  if (fortio::read_string(cont, mech::kSpecialLine.format, {mark, ext[0], ext[1], ext[2]}) !=
      fortio::IoStat::ok) {
    if (mech::cut_number(lunit, cont, mech::kSpecialLine, at)) return false;
    mech::bad_line(lunit, "MECHANISM", cont, at);
    return false;
  }
  if (!mech::numbers_in_their_fields(lunit, cont, mech::kSpecialLine, at) ||
      !mech::numbers_with_points(lunit, cont, mech::kSpecialLine, at))
    return false;
  return mech::finite_values(lunit, "MECHANISM", cont, {ext[0], ext[1], ext[2]}, at);
}

}  // namespace

void inimin(int ns, int /*ns2*/, int nthird, const std::string* nsymb, int munit, int lunit, Reaction& r, bool& goon,
            int /*test*/, int /*tso*/, bool& iend, int icin) {
  double& a = r.rate.a;
  double& b = r.rate.b;
  double& e = r.rate.e;
  double* ext = r.rate.ext.data();
  int& iarrh = r.rate.iarrh;
  int& istick = r.istick;
  int& ivtsp = r.ivtsp;
  int* irec = r.rec.data();
  double* fall = r.fall.data();
  bool& irev = r.irev;
  int& isens = r.isens;
  goon = true;
  iend = false;
  irev = false;
  istick = 0;
  ivtsp = 0;
  iarrh = 0;
  isens = 0;
  Line l;
  // Ends the search after an error, with the frame of the reaction line.
  std::string reaction_at;  // the line of the reaction (of its numbers in the two-line form)
  auto refuse = [&]() {
    goon = false;
    frame(lunit, l, a, b, e, reaction_at);
  };
  // A comment or end line in the listing, field by field.
  auto echo_fields = [&]() {
    fortio::write(lunit, "(' ',7X,5(A8,A1))",
                  {l.f[0], l.s[0], l.f[1], l.s[1], l.f[2], l.s[2], l.f[3], l.s[3], l.f[4], l.s[4]});
  };
  bool sticking = false;
  bool two = false;
  std::string line;

  // Lines one after the other until a reaction line or a keyword that ends
  // the search.
  for (;;) {
    for (int k = 0; k < 3; ++k) ext[k] = 0.0;
    for (int k = 0; k < 8; ++k) fall[k] = 0.0;
    if (read_card(munit, line) != fortio::IoStat::ok) {
      fortio::write(lunit, "('0',5X,'ERROR - END OF THE MECHANISM TEXT WITHOUT AN END LINE (',A,' OR ',A,')')",
                    {mech::kEndWord, mech::kOtherEndWord});
      goon = false;
      return;
    }
    a = b = e = 0.0;
    if (read_fields(line, false, l, a, b, e) != fortio::IoStat::ok) {
      goon = false;
      // A number cut at the edge of its field ("3.87E" | "4") is named by
      // its columns; any other unreadable line is echoed field by field.
      if (mech::cut_number(lunit, line, mech::kReactionLine, last_line(munit))) return;
      fields_by_column(line, l, 0);
      fortio::write(lunit, "('0',5X,'ERROR - INCORRECT INPUT OF REACTION ')");
      frame(lunit, l, 0.0, 0.0, 0.0, last_line(munit));
      return;
    }
    e *= 1000.0;
    const std::string key = l.f[0].substr(0, 4);
    if (key == keywords::kCommentStars) {
      echo_fields();
      continue;
    }
    if (key == keywords::kCommentDashes) continue;
    if (mech::begins_with_word(key, mech::kOtherEndWord)) {
      echo_fields();
      iend = true;
      return;
    }
    if (mech::marks_sticking(key)) {
      sticking = true;
      continue;
    }
    break;
  }

  const std::string key = l.f[0].substr(0, 4);
  std::string numbers = line;  // the line that holds A, b and E
  if (mech::opens_two_line_form(key)) {
    std::string l1, l2;
    if (read_card(munit, l1) != fortio::IoStat::ok || read_card(munit, l2) != fortio::IoStat::ok) {
      mech::end_of_block(lunit, "MECHANISM", "SECOND LINE OF A TWO-LINE REACTION (MAXI)");
      goon = false;
      return;
    }
    two = true;
    a = b = e = 0.0;
    if (read_fields(l1 + "\n" + l2, true, l, a, b, e) != fortio::IoStat::ok) {
      goon = false;
      if (mech::cut_number(lunit, l2, mech::kReactionLine, last_line(munit))) return;
      fields_by_column(l1, l, 0);
      fields_by_column(l2, l, 5);
      fortio::write(lunit, "('0',5X,'ERROR - INCORRECT INPUT OF REACTION ')");
      goon = false;
      frame(lunit, l, 0.0, 0.0, 0.0, last_line(munit));
      return;
    }
    e *= 1000.0;
    numbers = l2;
  } else if (mech::ends_mechanism(key)) {
    iend = true;
    return;
  }
  const std::string at = last_line(munit);  // of the line that holds A, b and E
  reaction_at = at;
  // After STIC the line gives A only: b and E are set by the sticking form.
  const mech::LineLayout& kind = sticking ? mech::kStickingLine : mech::kReactionLine;
  if (!mech::numbers_in_their_fields(lunit, numbers, kind, at) || !mech::numbers_with_points(lunit, numbers, kind, at))
    return refuse();
  if (!mech::finite_values(lunit, "MECHANISM", numbers, {a, b, e}, at)) return refuse();

  // The continuation line decides the type code.
  std::string cont;
  fortio::IoStat st = read_card(munit, cont);
  const mech::Continuation c = st == fortio::IoStat::ok ? mech::continuation_of(cont) : mech::Continuation::none;
  if (c == mech::Continuation::vt) {
    iarrh = 1;
    if (!read_vt_line(cont, last_line(munit), ns, nsymb, lunit, ext, ivtsp)) return refuse();
  } else if (c == mech::Continuation::fall_off) {
    iarrh = 2;
    if (!read_falloff_lines(cont, munit, lunit, fall)) return refuse();
  } else if (c == mech::Continuation::special) {
    iarrh = 4;
    if (!read_special_line(cont, last_line(munit), lunit, ext)) return refuse();
  } else {
    iarrh = 0;
    // Not a continuation: the line is read again as the next reaction.  At
    // the end of the text there is nothing to step back over; the next call
    // meets the end itself.
    if (st == fortio::IoStat::ok) fortio::backspace(munit);
  }

  const int nfield = two ? 10 : 5;
  isens = l.s[nfield - 1] == "*" ? 1 : 0;

  // Fields 6-10 of the two-line form hold species of a surface reaction
  // only; in a gas-phase reaction a name there would be dropped.
  if (two && icin != 1) {
    for (int k = 5; k < 10; ++k) {
      if (mech::blank(l.f[k])) continue;
      // The second line is read as a reaction line: its name fields are
      // those of the reaction format.
      const fortio::FieldPlace place = fortio::field_places(mech::kReactionFormat).at(static_cast<std::size_t>(2 * (k - 5)));
      fortio::write(lunit,
                    "('0',5X,'ERROR - SPECIES FIELD ',I2,' OF A TWO-LINE REACTION (COLUMNS ',I2,'-',I2,"
                    "' OF ITS SECOND LINE) HOLDS ',A,': A GAS-PHASE REACTION HAS ITS SPECIES IN FIELDS 1-5',"
                    "' (THE FIRST LINE), FIELDS 6-10 ARE NOT READ')",
                    {k + 1, place.first, place.last, l.f[k].substr(0, l.f[k].find_last_not_of(' ') + 1)});
      return refuse();
    }
  }

  // Species fields: indices and sides.
  std::array<int, 10> idx{};
  std::array<bool, 10> product{};
  bool right = false;
  for (int k = 0; k < nfield; ++k) {
    if (l.s[k] == "=") irev = true;
    if (k > 0 && (l.s[k - 1] == "=" || l.s[k - 1] == ">")) right = true;
    product[k] = right;
    if (mech::blank(l.f[k])) continue;
    for (int j = 1; j <= ns + nthird; ++j) {
      if (mech::same(8, l.f[k], nsymb[j - 1])) {
        idx[k] = j;
        break;
      }
    }
    if (idx[k] == 0) {
      fortio::write(lunit, "('0',5X,'UNKNOWN SPECIES -',A8,'-IN THE FOLLOWING REACTION')", {l.f[k]});
      return refuse();
    }
  }
  if (irev && iarrh == 4) {
    // The special form has no reverse: name the line and the remedy.
    fortio::write(lunit, "*", {" REVERSE REACTION NOT ALLOWED FOR IARRH=4"});
    const SourceLine at = source_of_last_read(munit);
    fortio::write(lunit,
                  "('0',5X,'ERROR - MECHANISM block, line ',I0,' of ',A,': \"',A,'\" follows a reversible reaction ',"
                  "'(= between its sides)',/,6X,'THE SPECIAL FORM (@ LINE) GIVES A ONE-WAY RATE: WRITE > IN PLACE OF ',"
                  "'=, AND THE REVERSE REACTION, IF WANTED, AS A REACTION OF ITS OWN')",
                  {at.line, at.file, cont.substr(0, cont.find_last_not_of(' ') + 1)});
    frame(lunit, l, a, b, e, reaction_at);
    anormal_end();
  }

  if (sticking) {
    e = 0.0;
    b = 0.5;
    a = a / (1.0 - 0.5 * a);
    for (int i = 1; i <= ns; ++i) {
      if (mech::same(8, l.f[0], nsymb[i - 1])) istick = i;
    }
    // A sticking coefficient of 2 has no rate: A / (1 - 0.5 A).
    if (!mech::finite_values(lunit, "MECHANISM", numbers, {a}, at)) return refuse();
  }

  // Record: educts in positions 1-3, products in 4-6 (gas phase).
  const int nside = icin == 1 ? 6 : 3;
  const int nform = icin == 1 ? 10 : 5;
  for (int k = 0; k < 12; ++k) irec[k] = 0;
  int ned = 0, npr = 0;
  for (int k = 0; k < nform; ++k) {
    if (idx[k] == 0) continue;
    if (!product[k]) {
      if (ned < nside) irec[ned] = idx[k];
      ++ned;
    } else {
      if (npr < nside) irec[nside + npr] = idx[k];
      ++npr;
    }
  }
  const char* msg = nullptr;
  if (ned == 0)
    msg = "('1',5X,'NO EDUCTS IN THE FOLLOWING REACTION:')";
  else if (ned > nside)
    msg = "('1',5X,'MORE THAN 3 EDUCTS IN THE FOLLOWING REACTION:')";
  else if (npr == 0)
    msg = "('1',5X,'NO PRODUCTS IN THE FOLLOWING REACTION:')";
  else if (npr > nside)
    msg = "('1',5X,'MORE THAN 3 PRODUCTS IN THE FOLLOWING REACTION:')";
  if (msg != nullptr) {
    fortio::write(lunit, msg);
    refuse();
  }
}

}  // namespace qelpre
