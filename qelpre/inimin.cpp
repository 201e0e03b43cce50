// Reaction-line parser of the mechanism text: one reaction (or keyword line
// group) per call, with the "$" (VT form), "#" (fall-off) and "@" (special
// form) continuation lines, the sticking form after "STIC" and the two-line
// form after "MAXI".

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "qelpre/input/fields.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/input/keywords.h"
#include "qelpre/genmec.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/written.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace {

namespace fortio = diviva::fortio;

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
  // Each value whole when its field cannot hold it (written::listed).
  fortio::write(lunit, "(1X,79('='),/,1X,5(A8,A1),A,A,A,/,79('='))",
                {l.f[0], l.s[0], l.f[1], l.s[1], l.f[2], l.s[2], l.f[3], l.s[3], l.f[4], l.s[4],
                 written::listed(a, "E10.3"), written::listed(b, "F7.1"), written::listed(e, "-3PF10.1")});
  if (!at.empty()) fortio::write(lunit, "(6X,A,': the reaction above')", {at});
}

// The roles of the species field k (from 0) of a reaction line and of the
// separator after it (the fifth is the mark of option LSens).
std::string name_role(int k) { return "NAME " + std::to_string(k + 1); }
std::string separator_role(int k) { return k == 4 ? "SENSITIVITY MARK" : "SEPARATOR " + std::to_string(k + 1); }

// The fields this step reads, by role, for each kind of line: the species
// fields, separators and mark and A, b and E of a reaction line (after
// STIC too: b and E are compared with the values the sticking form sets);
// the species fields and separators of the first line of the two-line
// form; the mark and the numbers of each continuation line (of a "$" line
// also its species).  Anything written in another field of the kind is
// refused (LineKind::only_stated).
constexpr std::array<std::string_view, 13> kReactionFields = {
    "NAME 1", "SEPARATOR 1", "NAME 2", "SEPARATOR 2", "NAME 3", "SEPARATOR 3", "NAME 4",
    "SEPARATOR 4", "NAME 5", "SENSITIVITY MARK", "A", "B", "E"};
constexpr std::array<std::string_view, 10> kFirstLineFields = {"NAME 1", "SEPARATOR 1", "NAME 2", "SEPARATOR 2",
                                                               "NAME 3", "SEPARATOR 3", "NAME 4", "SEPARATOR 4",
                                                               "NAME 5", "SENSITIVITY MARK"};
constexpr std::array<std::string_view, 5> kVtFields = {"MARK", "NAME", "A", "B", "E"};
constexpr std::array<std::string_view, 4> kFallOffFields1 = {"MARK", "A", "B", "E"};
constexpr std::array<std::string_view, 6> kFallOffFields2 = {"MARK", "T***", "T*", "T**", "ALPHA", "FIXED FACTOR"};
constexpr std::array<std::string_view, 4> kSpecialFields = {"MARK", "VALUE 1", "VALUE 2", "VALUE 3"};

// Species fields 1-5 (`first` 0) or 6-10 (`first` 5) and their separators
// from the values of a line read by `kind`.
void names_of(const LineValues& v, Line& l, int first) {
  for (int k = 0; k < 5; ++k) {
    l.f[first + k] = v.text(name_role(k));
    l.s[first + k] = v.text(separator_role(k));
  }
}

// The same taken by their columns from a line that its kind cannot read.
void names_by_column(const LineKind& kind, std::string_view line, Line& l, int first) {
  for (int k = 0; k < 5; ++k) {
    l.f[first + k] = kind.written_in(line, name_role(k));
    l.s[first + k] = kind.written_in(line, separator_role(k));
  }
}

// A reaction line (or the second line of the two-line form) that the
// reaction format cannot read: a number cut at the edge of its field is
// named by the number rule; any other line is echoed field by field, with
// the field that is no number and why.
// `names_kind` reads the species fields the frame shows from `names_line`
// (the line itself, or the first line of the two-line form).
void unreadable_reaction(int lunit, std::string_view line, const LineKind& names_kind,
                         std::string_view names_line, Line& l, const std::string& at) {
  if (mech::cut_number(lunit, line, mech::reaction().columns(), at)) return;
  names_by_column(names_kind, names_line, l, 0);
  fortio::write(lunit, "('0',5X,'ERROR - INCORRECT INPUT OF REACTION ')");
  if (const std::string why = mech::reaction().unreadable(line); !why.empty())
    fortio::write(lunit, "(6X,A,': ',A)", {at, why});
  frame(lunit, l, 0.0, 0.0, 0.0, at);
}

// The sticking form takes A / (1 - A/2): it is finite and not negative
// for A from 0 up to below this.
constexpr double kMostSticking = 2.0;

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
  LineValues v;
  if (!mech::vt().read(lunit, cont, at, kVtFields, v)) return false;
  // X1, X2 and the third number, in the columns of A, b and E.
  ext[0] = v.number("A");
  ext[1] = v.number("B");
  ext[2] = v.number("E") * 1000.0;
  if (!mech::finite_values(lunit, "MECHANISM", cont, {ext[0], ext[1], ext[2]}, at)) return false;
  // X2 gives the factor X2 T^(1/2) of the VT form's rate constant.
  if (!mech::factor_not_negative(lunit, at, "B", mech::vt().span_of("B"), "$ LINE", ext[1],
                                 "IT GIVES THE FACTOR B T**(1/2) OF THE VT FORM, WHICH IS NOT NEGATIVE: WRITE B 0 OR ABOVE"))
    return false;
  const std::string& name = v.text("NAME");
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
    // The line, and why its species is none of the list: left blank, or
    // written otherwise than in the SPECIES block (the comparison takes the
    // name as written, case and place in its columns included).
    const std::string shown = name.substr(0, name.find_last_not_of(' ') + 1);
    fortio::write(lunit, "(6X,A,': ',A,' (COLUMNS ',A,') ',A)",
                  {at, mech::blank(name) ? std::string("THE SPECIES") : "\"" + shown + "\"", mech::vt().span_of("NAME"),
                   mech::blank(name) ? std::string("IS BLANK: A $ LINE NAMES THE SPECIES OF ITS RELAXATION")
                                     : std::string("IS NO SPECIES OF THE SPECIES BLOCK: WRITE THE NAME AS IT STANDS THERE, ") +
                                           "CASE INCLUDED, FROM THE FIRST OF THESE COLUMNS"});
    return false;
  }
  return true;
}

// The two "#" lines of the fall-off form.
bool read_falloff_lines(const std::string& cont, MechanismWalk& text, int lunit, double* fall) {
  std::string at = text.where();
  LineValues v;
  if (!mech::fall_off_1().read(lunit, cont, at, kFallOffFields1, v)) return false;
  fall[0] = v.number("A");
  fall[1] = v.number("B");
  fall[2] = v.number("E") * 1000.0;
  if (!mech::finite_values(lunit, "MECHANISM", cont, {fall[0], fall[1], fall[2]}, at)) return false;
  // The low-pressure rate constant enters the fall-off form through its
  // logarithm: a negative A would pass here and end the engine's rate set-up.
  if (fall[0] < 0.0) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    fortio::write(lunit,
                  "(6X,'ERROR - ',A,': THE LOW-PRESSURE A IN COLUMNS ',A,' OF THE FIRST FALL-OFF LINE (#) IS',1PE11.3,"
                  "/,6X,'A RATE CONSTANT IS NOT NEGATIVE: WRITE A IN CM, MOL, S, 0 OR ABOVE')",
                  {at, mech::fall_off_1().span_of("A"), fall[0]});
    return false;
  }
  std::string cont2;
  if (!text.next(cont2)) {
    mech::end_of_block(lunit, "MECHANISM", "SECOND FALL-OFF LINE (#)", text.where());
    return false;
  }
  at = text.where();
  if (mech::continuation_of(cont2) != mech::Continuation::fall_off) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    return false;
  }
  const LineKind& second = mech::fall_off_2();
  if (!second.read(lunit, cont2, at, kFallOffFields2, v)) return false;
  fall[3] = v.number("T***");
  fall[4] = v.number("T*");
  fall[5] = v.number("T**");
  fall[6] = v.number("ALPHA");
  fall[7] = v.number("FIXED FACTOR");
  // The weight alpha of the broadening terms is a number near 0 to 1; a
  // value far beyond is a number of another column, most often the order
  // of another format (alpha first, then T***, T*, T**).  A fixed factor
  // replaces the terms, and alpha with them.
  if (!(fall[7] > 0.0) && std::fabs(fall[6]) > kMaxAlpha) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    fortio::write(lunit, "(6X,'ALPHA (COLUMNS ',A,') =',1PE11.3,' IS NO WEIGHT OF THE BROADENING TERMS; ',"
                         "'THE ORDER OF THE LINE IS T***, T*, T**, ALPHA, FIXED FACTOR')",
                  {second.span_of("ALPHA"), fall[6]});
    return false;
  }
  if (zero_broadening(fall)) {
    fortio::write(lunit, "('1',5X,'Error in input of falloff rate coefficients')");
    // The second "#" line: a mark, then T***, T*, T**, ALPHA and the fixed factor.
    fortio::write(lunit, "(6X,'T***, T* AND T** (COLUMNS ',A,') AND ALPHA (COLUMNS ',A,') GIVE A BROADENING ',"
                         "'FACTOR OF 0 AT EVERY TEMPERATURE',/,6X,'AND NO FIXED FACTOR IS GIVEN (COLUMNS ',A,'); ',"
                         "'THE LINDEMANN FORM HAS THE FIXED FACTOR 1.0')",
                  {std::to_string(second.place("T***").first) + "-" + std::to_string(second.place("T**").last),
                   second.span_of("ALPHA"), second.span_of("FIXED FACTOR")});
    return false;
  }
  return true;
}

// "@" line of the special form.
bool read_special_line(const std::string& cont, const std::string& at, int lunit, double* ext) {
  LineValues v;
  if (!mech::special().read(lunit, cont, at, kSpecialFields, v)) return false;
  ext[0] = v.number("VALUE 1");
  ext[1] = v.number("VALUE 2");
  ext[2] = v.number("VALUE 3");
  // The special form's rate constant is VALUE 1 times A T^B exp(-E/RT).
  return mech::factor_not_negative(lunit, at, "VALUE 1", mech::special().span_of("VALUE 1"), "@ LINE", ext[0],
                                   "IT MULTIPLIES THE RATE CONSTANT OF THE SPECIAL FORM, WHICH IS NOT NEGATIVE: "
                                   "WRITE VALUE 1 0 OR ABOVE");
}

}  // namespace

void inimin(int ns, int /*ns2*/, int nthird, const std::string* nsymb, MechanismWalk& text, int lunit, Reaction& r, bool& goon,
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
  LineValues v;  // the values of the line last read by its kind

  // Lines one after the other until a reaction line or a keyword that ends
  // the search.
  for (;;) {
    for (int k = 0; k < 3; ++k) ext[k] = 0.0;
    for (int k = 0; k < 8; ++k) fall[k] = 0.0;
    if (!text.next(line)) {
      fortio::write(lunit,
                    "('0',5X,'ERROR - END OF THE MECHANISM TEXT WITHOUT AN END LINE (',A,' OR ',A,')',/,6X,A,"
                    "' IS THE LAST LINE OF THE TEXT')",
                    {mech::kEndWord, mech::kOtherEndWord, text.where()});
      goon = false;
      return;
    }
    a = b = e = 0.0;
    if (!mech::reaction().values(line, v, kReactionFields)) {
      goon = false;
      unreadable_reaction(lunit, line, mech::reaction(), line, l, text.where());
      return;
    }
    names_of(v, l, 0);
    a = v.number("A");
    b = v.number("B");
    e = v.number("E");
    e *= 1000.0;
    const std::string& key = l.f[0];
    if (key.starts_with(keywords::kCommentStars)) {
      echo_fields();
      continue;
    }
    if (key.starts_with(keywords::kCommentDashes)) continue;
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

  const std::string key = l.f[0];
  std::string numbers = line;  // the line that holds A, b and E
  std::string first_at;        // the line of the first of the two of the two-line form
  if (mech::opens_two_line_form(key)) {
    std::string l1, l2;
    bool both = text.next(l1);
    first_at = text.where();
    both = both && text.next(l2);
    if (!both) {
      mech::end_of_block(lunit, "MECHANISM", "SECOND LINE OF A TWO-LINE REACTION (MAXI)", text.where());
      goon = false;
      return;
    }
    two = true;
    a = b = e = 0.0;
    // The species of the first line (fields 1-5), the species of fields
    // 6-10 and A, b and E from the second, read as a reaction line.
    LineValues first;
    mech::two_line_first().values(l1, first, kFirstLineFields);  // names and marks only: always read
    // The first line holds the species only: a number after them (A, b
    // or E written on the first line) would not be read.
    const int after = mech::two_line_first().places().back().last + 1;
    const int card = mech::reaction().columns().remark_from;
    const std::size_t stray = l1.find_first_not_of(' ', static_cast<std::size_t>(after - 1));
    if (stray != std::string::npos && stray < static_cast<std::size_t>(card - 1) && l1[stray] != '!') {
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,': COLUMNS ',I0,'-',I0,' OF THE FIRST LINE OF A TWO-LINE REACTION (MAXI) ',"
                    "'HOLD \"',A,'\", WHICH IS NOT READ',/,6X,'THE FIRST LINE HOLDS THE SPECIES (FIELDS 1-5); A, B AND E ',"
                    "'STAND IN COLUMNS ',A,' OF THE SECOND LINE')",
                    {first_at, after, card - 1,
                     l1.substr(stray, l1.find_last_not_of(' ', static_cast<std::size_t>(card - 2)) - stray + 1),
                     std::to_string(mech::reaction().place("A").first) + "-" +
                         std::to_string(mech::reaction().place("E").last)});
      goon = false;
      return;
    }
    if (!mech::two_line_first().only_stated(lunit, l1, first_at, kFirstLineFields)) {
      goon = false;
      return;
    }
    if (!mech::reaction().values(l2, v, kReactionFields)) {
      goon = false;
      unreadable_reaction(lunit, l2, mech::two_line_first(), l1, l, text.where());
      return;
    }
    names_of(first, l, 0);
    names_of(v, l, 5);
    a = v.number("A");
    b = v.number("B");
    e = v.number("E") * 1000.0;
    numbers = l2;
  } else if (mech::ends_mechanism(key)) {
    iend = true;
    return;
  }
  const std::string at = text.where();  // of the line that holds A, b and E
  reaction_at = at;
  r.at = at;
  // After STIC the line gives A only: b and E are set by the sticking form.
  const LineKind& kind = sticking ? mech::sticking() : mech::reaction();
  if (!kind.only_stated(lunit, numbers, at, kReactionFields) || !kind.numbers_hold(lunit, numbers, at)) return refuse();
  if (!mech::finite_values(lunit, "MECHANISM", numbers, {a, b, e}, at)) return refuse();
  // The rate is A T^b exp(-E/RT): a negative A gives a negative rate, which
  // the engine cannot integrate (and after STIC a negative sticking
  // coefficient, below).
  if (!sticking && !mech::factor_not_negative(lunit, at, "A", mech::reaction().span_of("A"), "REACTION LINE", a,
                                               "A RATE CONSTANT IS NOT NEGATIVE: WRITE A IN CM, MOL, S, 0 OR ABOVE"))
    return refuse();
  // After STIC the rate is A / (1 - A/2) (b 0.5, E 0): a coefficient of 2
  // gives an infinite rate, one above 2 or below 0 a negative one.
  if (sticking && !(a >= 0.0 && a < kMostSticking)) {
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,': THE STICKING COEFFICIENT A IN COLUMNS ',A,' IS',1PE11.3,/,6X,"
                  "'AFTER STIC THE RATE IS A/(1 - A/2), WHICH IS ',A,': WRITE A FROM 0 UP TO BELOW 2 ',"
                  "'(THE COEFFICIENT, NOT THE A OF AN ARRHENIUS RATE)')",
                  {at, mech::reaction().span_of("A"), a,
                   std::string(a == kMostSticking ? "INFINITE FOR A = 2" : "NEGATIVE FOR A BELOW 0 OR ABOVE 2")});
    return refuse();
  }
  // After STIC the line gives A, the sticking coefficient; b and E are set
  // (0.5 and 0).  Another value written there would be dropped.
  if (sticking) {
    for (const auto& [role, value, set] : {std::tuple<const char*, double, double>{"B", b, 0.5}, {"E", e, 0.0}}) {
      const std::string w = mech::reaction().written_in(numbers, role);
      if (mech::blank(w) || value == set) continue;
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,': COLUMNS ',A,' (',A,') HOLD \"',A,'\" AFTER A STIC LINE, WHERE ',A,"
                    "' IS SET TO ',A,' AND NOTHING IS READ',/,6X,'THE REACTION LINE AFTER STIC GIVES THE STICKING ',"
                    "'COEFFICIENT IN COLUMNS ',A,' ONLY: LEAVE COLUMNS ',A,' BLANK')",
                    {at, mech::reaction().span_of(role), std::string(role),
                     w.substr(w.find_first_not_of(' '), w.find_last_not_of(' ') - w.find_first_not_of(' ') + 1),
                     std::string(role), std::string(set == 0.0 ? "0" : "0.5"), mech::reaction().span_of("A"),
                     mech::reaction().span_of("B") + " AND " + mech::reaction().span_of("E")});
      return refuse();
    }
  }

  // The continuation line decides the type code.
  std::string cont;
  const bool more = text.next(cont);
  const std::string cont_at = text.where();
  const mech::Continuation c = more ? mech::continuation_of(cont) : mech::Continuation::none;
  if (c == mech::Continuation::vt) {
    iarrh = 1;
    if (!read_vt_line(cont, text.where(), ns, nsymb, lunit, ext, ivtsp)) return refuse();
  } else if (c == mech::Continuation::fall_off) {
    iarrh = 2;
    if (!read_falloff_lines(cont, text, lunit, fall)) return refuse();
  } else if (c == mech::Continuation::special) {
    iarrh = 4;
    if (!read_special_line(cont, text.where(), lunit, ext)) return refuse();
  } else {
    iarrh = 0;
    // Not a continuation: the line is read again as the next reaction.  At
    // the end of the text there is nothing to step back over; the next call
    // meets the end itself.
    if (more) text.back();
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
      const fortio::FieldPlace& place = mech::reaction().place(name_role(k - 5));
      fortio::write(lunit,
                    "('0',5X,'ERROR - SPECIES FIELD ',I2,' OF A TWO-LINE REACTION (COLUMNS ',I2,'-',I2,"
                    "' OF ITS SECOND LINE) HOLDS ',A,': A GAS-PHASE REACTION HAS ITS SPECIES IN FIELDS 1-5',"
                    "' (THE FIRST LINE), FIELDS 6-10 ARE NOT READ')",
                    {k + 1, place.first, place.last, l.f[k].substr(0, l.f[k].find_last_not_of(' ') + 1)});
      return refuse();
    }
  }

  // Separators: "=" (reversible) or ">" (one way) starts the products, "+"
  // or a blank only separates; any other character would be read as "+".
  // The last separator of the line is the mark of option LSens.
  for (int k = 0; k + 1 < nfield; ++k) {
    const char c = l.s[k][0];
    if (c == ' ' || c == '+' || c == '=' || c == '>') continue;
    const LineKind& sk = two && k < 5 ? mech::two_line_first() : mech::reaction();
    fortio::write(lunit,
                  "('0',5X,'ERROR - ',A,': COLUMN ',A,' (SEPARATOR ',I0,') HOLDS \"',A1,'\"',/,6X,"
                  "'A SEPARATOR IS + (OR A BLANK) BETWEEN SPECIES, = BEFORE THE PRODUCTS OF A REVERSIBLE REACTION, ',"
                  "'> BEFORE THOSE OF A ONE-WAY REACTION')",
                  {two && k < 5 ? first_at : at, std::to_string(sk.place(separator_role(k % 5)).first), k + 1,
                   std::string(1, c)});
    return refuse();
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
      const LineKind& nk = two && k < 5 ? mech::two_line_first() : mech::reaction();
      const std::string& where_k = two && k < 5 ? first_at : at;
      const fortio::FieldPlace& place = nk.place(name_role(k % 5));
      const std::string& f = l.f[k];
      const std::size_t b0 = f.find_first_not_of(' ');
      const std::size_t e0 = f.find_last_not_of(' ');
      if (std::string_view("=>+<").find(f[b0]) != std::string_view::npos) {
        // A separator typed into the species columns (">=", "<=>"): the
        // name would take it as its first character.
        fortio::write(lunit,
                      "('0',5X,'ERROR - ',A,': SPECIES FIELD ',I0,' (COLUMNS ',I0,'-',I0,') BEGINS WITH \"',A1,"
                      "'\" IN COLUMN ',I0,', A SEPARATOR',/,6X,'A SEPARATOR STANDS ALONE IN THE COLUMN BEFORE THE ',"
                      "'FIELD',A,' (=, > OR +); THE NAME STANDS FROM COLUMN ',I0)",
                      {where_k, k + 1, place.first, place.last, std::string(1, f[b0]),
                       place.first + static_cast<int>(b0),
                       k % 5 == 0 ? std::string() : " (COLUMN " + std::to_string(place.first - 1) + ")", place.first});
        return refuse();
      }
      if (k == nfield - 1 && e0 + 1 == f.size() && f[e0] == '*' && (e0 == b0 || f[e0 - 1] == ' ')) {
        // The sensitivity mark one column left of its own.
        const int mark = nk.place(separator_role(4)).first;
        fortio::write(lunit,
                      "('0',5X,'ERROR - ',A,': COLUMN ',I0,' HOLDS \"*\", THE LAST OF SPECIES FIELD ',I0,"
                      "' (COLUMNS ',I0,'-',I0,')',/,6X,'THE MARK OF OPTION LSENS BELONGS IN COLUMN ',I0,', ONE COLUMN RIGHT')",
                      {where_k, place.first + static_cast<int>(e0), k + 1, place.first, place.last, mark});
        return refuse();
      }
      fortio::write(lunit, "('0',5X,'UNKNOWN SPECIES -',A8,'-IN THE FOLLOWING REACTION')", {l.f[k]});
      return refuse();
    }
  }
  // The fall-off form scales the rate by the concentration of a third
  // body among the educts: without one the engine cannot take the rate.
  if (iarrh == 2) {
    bool third = false;
    for (int k = 0; k < nfield; ++k) third = third || (!product[k] && idx[k] > ns);
    if (!third) {
      fortio::write(lunit,
                    "('0',5X,'ERROR - ',A,': FALL-OFF LINES (#) FOLLOW A REACTION WITHOUT A THIRD BODY AMONG ITS ',"
                    "'EDUCTS',/,6X,'THE FALL-OFF FORM GIVES THE RATE BY THE CONCENTRATION OF A THIRD BODY: WRITE ',"
                    "'ITS SYMBOL (',A,', ...) AMONG THE EDUCTS AND THE PRODUCTS, OR LEAVE THE # LINES OUT')",
                    {cont_at, third_body_symbol(1).substr(0, third_body_symbol(1).find_last_not_of(' ') + 1)});
      return refuse();
    }
  }
  if (irev && iarrh == 4) {
    // The special form has no reverse: name the line and the remedy.
    fortio::write(lunit, "*", {" REVERSE REACTION NOT ALLOWED FOR IARRH=4"});
    const SourceLine at = text.last();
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
    // Every value stored is finite (the range of A above keeps this one so).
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
