// The Config text walked by the preprocessor's reading layer.

#include "gui/core/configtext.h"

#include <cmath>
#include <string>

#include "qelpre/input/copy.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/outside.h"
#include "qelpre/input/walk.h"
#include "diviva/fortio/fortio.h"
#include "diviva/problem/options.h"
#include "diviva/util/number_text.h"
#include "qelpre/input/fields.h"

namespace qelgui {

namespace keywords = qelpre::keywords;

// Defined here so that the header needs only a forward declaration and its users do not pull in
// the preprocessor's headers.
struct ConfigText::Walk {
  qelpre::ConfigWalk walk;
};

// Keeps two views of one text: the lines as typed and the records of the walk. recordOfLine_ joins
// them, and nearly every other method goes through it to get from a line to what the preprocessor
// reads there.
ConfigText::ConfigText(const QString& text) : walk_(std::make_unique<Walk>()) {
  lines_ = text.split(QLatin1Char('\n'));
  const QByteArray bytes = text.toUtf8();
  walk_->walk = qelpre::ConfigWalk::of_copy(
      qelpre::walk_configuration_text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  recordOfLine_.fill(0, lines_.size());
  for (int r = 1; r <= walk_->walk.size(); ++r) {
    const int line = walk_->walk.at(r).line - 1;
    if (line >= 0 && line < recordOfLine_.size()) recordOfLine_[line] = r;
  }
}

// Stands here and not in the header because unique_ptr can delete a Walk only where the type is
// complete.
ConfigText::~ConfigText() = default;

// A line without a record is a comment, except for the empty piece that the split leaves after a
// final line feed.
bool ConfigText::isComment(int line) const {
  return line >= 0 && line < recordOfLine_.size() && recordOfLine_[line] == 0 && !(line == lines_.size() - 1 && lines_[line].isEmpty());
}

QString ConfigText::record(int line) const {
  if (line < 0 || line >= recordOfLine_.size() || recordOfLine_[line] == 0) return QString();
  return QString::fromUtf8(walk_->walk.at(recordOfLine_[line]).text);
}

namespace {

constexpr int kOptionItems = 7;

// The name and value columns of item `item` (from 1) of an option line, as
// its line kind places them, blanks included.
std::string optionColumns(const std::string& record, int item) {
  // Name and value are joined without a gap, so the callers can test the item for END or blanks as
  // if it stood at the start of a line.
  const qelpre::LineKind& kind = qelpre::kinds::options();
  const std::string k = std::to_string(item);
  return kind.written_in(record, "NAME " + k) + kind.written_in(record, "VALUE " + k);
}

// Whether a record of the OPTIONS block ends it: END at the start of the
// line or at the start of any of its items, as the options reader stops.
bool endsOptions(const std::string& record) {
  if (keywords::ends_block(record)) return true;
  for (int k = 1; k <= kOptionItems; ++k)
    if (keywords::ends_block(optionColumns(record, k))) return true;
  return false;
}

// A COMMENT line, which may stand above the OPTIONS heading: the options
// reader passes over it (its first four characters, case ignored).
bool commentHeading(const std::string& record) { return diviva::equsym(4, record, keywords::kComment); }

// The blocks the front end writes: the slips it looks for are in these.
bool frontEndBlock(const keywords::Block* b) {
  if (b == nullptr) return false;
  // Blocks are compared by address, so b must point to the very table entry that block_named
  // returns, not to a copy.
  for (const char* name : {"OPTIONS", "SPECIES", "CONDITIONS", "HEATTRANS"})
    if (b == &keywords::block_named(name)) return true;
  return false;
}

}  // namespace

// Starts from the first heading and assumes the block runs to the end of the text; the loop then
// shortens it at the first END or at the heading of another block, whichever comes first. Only an
// END sets closed.
ConfigText::Block ConfigText::block(const char* name) const {
  Block b;
  const keywords::Block& kind = keywords::block_named(name);
  const std::vector<int>& headings = walk_->walk.headings_of(kind);
  if (headings.empty()) return b;
  const int first = headings.front();
  b.heading = walk_->walk.at(first).line - 1;
  b.end = static_cast<int>(lines_.size()) - 1;
  // A text ending with a line feed: the empty line after it is no line of
  // the block.
  if (b.end > b.heading && lines_.last().isEmpty()) --b.end;
  // An OPTIONS block can also end at an END standing in one of its items, so it needs its own
  // test.
  const bool options = kind.name == "OPTIONS";
  for (int r = first + 1; r <= walk_->walk.size(); ++r) {
    const std::string& rec = walk_->walk.at(r).text;
    if (options ? endsOptions(rec) : keywords::ends_block(rec)) {
      b.end = walk_->walk.at(r).line - 1;
      b.closed = true;
      break;
    }
    // The heading of another block inside it, as the preprocessor's
    // structure check finds one: the block has no END line, and ends before
    // that heading (its lines are no items of this block).
    const keywords::Block* inner = nullptr;
    // The flag true says that the OPTIONS heading has been met, as in slip(); the place is then
    // judged only by the block that is open.
    if (qelpre::config_place(&kind, true, rec, keywords::kBlocks, inner) == qelpre::ConfigPlace::heading_inside) {
      b.end = walk_->walk.at(r).line - 2;
      break;
    }
  }
  return b;
}

// Walks the records once, carrying the open block and its heading line from record to record, and
// returns at the first slip. A Slip returned at the end still has kind none.
ConfigText::Slip ConfigText::slip() const {
  Slip s;
  const keywords::Block* open = nullptr;
  int openLine = -1;
  bool options = false;
  int firstRead = -1;  // the first line read above the OPTIONS heading that is no COMMENT line
  for (int r = 1; r <= walk_->walk.size(); ++r) {
    const std::string& rec = walk_->walk.at(r).text;
    const int line = walk_->walk.at(r).line - 1;
    const keywords::Block* b = nullptr;
    switch (qelpre::config_place(open, options, rec, keywords::kBlocks, b)) {
      case qelpre::ConfigPlace::before_options:
        // Only remembered at this point: the line becomes a slip when an OPTIONS heading follows
        // it. A text without that heading reports none of this kind.
        if (firstRead < 0 && !commentHeading(rec)) firstRead = line;
        continue;
      case qelpre::ConfigPlace::options_heading:
        options = true;
        if (firstRead >= 0) {
          s.kind = Slip::Kind::optionsNotFirst;
          s.line = firstRead;
          s.blockLine = line;
          s.block = QStringLiteral("OPTIONS");
          return s;
        }
        open = b;
        openLine = line;
        continue;
      case qelpre::ConfigPlace::end:
        open = nullptr;
        continue;
      case qelpre::ConfigPlace::end_off_column:
        // For a block the front end does not write the line is passed over and the block stays
        // open, so a later heading is still judged as standing inside it.
        if (!frontEndBlock(open)) continue;
        s.kind = Slip::Kind::endOffColumn;
        s.line = line;
        s.blockLine = openLine;
        s.block = QString::fromUtf8(open->name.data(), static_cast<qsizetype>(open->name.size()));
        return s;
      case qelpre::ConfigPlace::heading_inside:
        // When neither block is one the front end writes, the new heading simply takes over as the
        // open block. If either one is, the missing END is reported, with s.block naming the block
        // left open and s.heading the one that begins.
        if (!frontEndBlock(open) && !frontEndBlock(b)) {
          open = b;
          openLine = line;
          continue;
        }
        s.kind = Slip::Kind::noEnd;
        s.line = line;
        s.blockLine = openLine;
        s.block = QString::fromUtf8(open->name.data(), static_cast<qsizetype>(open->name.size()));
        s.heading = QString::fromUtf8(b->name.data(), static_cast<qsizetype>(b->name.size()));
        return s;
      case qelpre::ConfigPlace::heading:
        open = b;
        openLine = line;
        continue;
      default:
        continue;
    }
  }
  return s;
}

int ConfigText::blockCount(const char* name) const {
  return static_cast<int>(walk_->walk.headings_of(keywords::block_named(name)).size());
}

int ConfigText::optionsPlace() const {
  for (int r = 1; r <= walk_->walk.size(); ++r) {
    const std::string& rec = walk_->walk.at(r).text;
    if (keywords::opens(rec, keywords::kComment)) continue;
    return walk_->walk.at(r).line - 1;
  }
  // No record qualifies, so the place is the end of the text. After a final line feed that is the
  // empty last line: "****\n" splits into two lines and gives 1, while "****" alone gives 1 as the
  // number of lines.
  const int n = static_cast<int>(lines_.size());
  return n > 0 && lines_.last().isEmpty() ? n - 1 : n;
}

QVector<ConfigText::Species> ConfigText::species() const {
  QVector<Species> out;
  const Block b = block("SPECIES");
  if (!b.found()) return out;
  const qelpre::LineKind& kind = qelpre::kinds::species_list();
  for (int line = b.heading + 1; line <= b.end && line < lines_.size(); ++line) {
    if (recordOfLine_[line] == 0) continue;
    const std::string& rec = walk_->walk.at(recordOfLine_[line]).text;
    // For a closed block b.end is the END line itself and the loop includes it, so it has to be
    // stopped here before its text is taken for species names.
    if (keywords::ends_block(rec)) break;
    qelpre::LineValues read;
    // An unreadable line is skipped as a whole, and the lines after it still give their species.
    if (!kind.values(rec, read)) continue;
    const QString& original = lines_[line];
    for (int k = 1; k <= 7; ++k) {
      const QString name = QString::fromUtf8(read.text("NAME " + std::to_string(k))).trimmed();
      if (name.isEmpty()) continue;
      // Each item takes nine columns, eight for the name and one for the flag, so the flags stand
      // at 8, 17, 26 and so on from 0. The length is checked on the line as typed because the
      // record is filled up to 80 columns, where a flag never typed would look like a blank one.
      const int flagColumn = 9 * k - 1;  // from 0
      const QChar mark = flagColumn < original.size() ? QString::fromUtf8(read.text("FLAG " + std::to_string(k))).at(0)
                                                      : QChar();
      out.append({name, mark, line});
    }
  }
  return out;
}

int ConfigText::optionItemColumn(int item) {
  return qelpre::kinds::options().place("NAME " + std::to_string(item)).first;
}

QString ConfigText::optionOf(const QString& name) {
  const QByteArray bytes = name.toUtf8();
  // The option number counts from 1 with 0 for no match, hence the k - 1 in the table lookups
  // below.
  const int k = qelpre::option_named(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (k == 0) return QString();
  return QString::fromUtf8(qelpre::kOptionNames[static_cast<std::size_t>(k - 1)].data(),
                           static_cast<qsizetype>(qelpre::kOptionNames[static_cast<std::size_t>(k - 1)].size()))
      .trimmed();
}

QVector<ConfigText::OptionItem> ConfigText::optionItems() const {
  QVector<OptionItem> out;
  const Block b = block("OPTIONS");
  if (!b.found()) return out;
  const qelpre::LineKind& kind = qelpre::kinds::options();
  for (int line = b.heading + 1; line <= b.end && line < lines_.size(); ++line) {
    if (recordOfLine_[line] == 0) continue;
    const std::string& rec = walk_->walk.at(recordOfLine_[line]).text;
    if (keywords::ends_block(rec)) break;
    qelpre::LineValues read;
    // Kept as a flag instead of skipping the line at once, since an END item on an unreadable line
    // must still end the block in the loop below.
    const bool readable = kind.values(rec, read);
    for (int k = 1; k <= kOptionItems; ++k) {
      const std::string written = optionColumns(rec, k);
      // Leaves the method, not just the line: items after an END item are outside the block, even
      // on the same line.
      if (keywords::ends_block(written)) return out;
      if (written.compare(0, 4, "    ") == 0 || !readable) continue;
      const std::string n = std::to_string(k);
      OptionItem item;
      item.name = QString::fromUtf8(read.text("NAME " + n)).trimmed();
      // The text is kept beside the value the run takes, so a blank field can still be told from a
      // typed 1: it has written empty and value 1.
      item.written = QString::fromUtf8(kind.written_in(rec, "VALUE " + n)).trimmed();
      item.option = optionOf(item.name);
      item.value = diviva::opt::taken_as(read.whole("VALUE " + n));
      item.line = line;
      item.item = k;
      out << item;
    }
  }
  return out;
}

// Follows the same path as optionItems() but does not ask whether the other items on the line can
// be read.
ConfigText::FreeItem ConfigText::freeOptionItem() const {
  FreeItem free;
  const Block b = block("OPTIONS");
  if (!b.found()) return free;
  for (int line = b.heading + 1; line <= b.end && line < lines_.size(); ++line) {
    if (recordOfLine_[line] == 0) continue;
    const std::string& rec = walk_->walk.at(recordOfLine_[line]).text;
    if (keywords::ends_block(rec)) break;
    for (int k = 1; k <= kOptionItems; ++k) {
      const std::string written = optionColumns(rec, k);
      // No item before the END was free, and one written after it would not be read, so the result
      // keeps line -1.
      if (keywords::ends_block(written)) return free;
      // Name and value columns must all be blank. This is stricter than optionItems(), which
      // passes over an item with four blank columns even if something stands behind them; writing
      // there would mix with that text.
      if (written.find_first_not_of(' ') != std::string::npos) continue;
      free.line = line;
      free.item = k;
      return free;
    }
  }
  return free;
}

// Tries the key table first and cuts to eight characters only when nothing matches, so a name such
// as "abcdefghij" that is no key becomes "ABCDEFGH".
QString ConfigText::conditionKey(const QString& name) {
  const keywords::Block& conditions = keywords::block_named("CONDITIONS");
  const QByteArray bytes = name.toUtf8();
  if (const keywords::Key* key = keywords::key_of(conditions, std::string_view(bytes.constData(), bytes.size())))
    return QString::fromUtf8(key->word.data(), static_cast<qsizetype>(key->word.size())).trimmed().toUpper();
  return name.left(8).trimmed().toUpper();
}

QVector<ConfigText::ConditionItem> ConfigText::conditionItems() const {
  QVector<ConditionItem> out;
  const Block b = block("CONDITIONS");
  if (!b.found()) return out;
  const qelpre::LineKind& kind = qelpre::kinds::conditions();
  for (int line = b.heading + 1; line <= b.end && line < lines_.size(); ++line) {
    if (recordOfLine_[line] == 0) continue;
    const std::string& rec = walk_->walk.at(recordOfLine_[line]).text;
    if (keywords::ends_block(rec)) break;
    // The columns are taken as text and not through values(), so an item whose value is no
    // readable number is still listed.
    const QString name = QString::fromUtf8(kind.written_in(rec, "NAME")).trimmed();
    if (name.isEmpty()) continue;
    out << ConditionItem{conditionKey(name), QString::fromUtf8(kind.written_in(rec, "VALUE")).trimmed(), line};
  }
  return out;
}

// Only the record of the line is examined, not whether the line lies inside that block, so the
// caller must pass the block the line belongs to. A comment line or a line out of range gives an
// empty list.
QStringList ConfigText::keysOf(const char* blockName, int line) const {
  QStringList keys;
  const QString rec = record(line);
  if (rec.isEmpty()) return keys;
  const QString name = QString::fromLatin1(blockName);
  if (name == QLatin1String("SPECIES")) {
    const qelpre::LineKind& kind = qelpre::kinds::species_list();
    qelpre::LineValues read;
    const std::string r = rec.toStdString();
    if (!kind.values(r, read)) return keys;
    for (int k = 1; k <= 7; ++k) {
      const QString n = QString::fromUtf8(read.text("NAME " + std::to_string(k))).trimmed().toUpper();
      if (!n.isEmpty()) keys << n;
    }
  } else if (name == QLatin1String("OPTIONS")) {
    const std::string r = rec.toStdString();
    for (int k = 1; k <= kOptionItems; ++k) {
      // Trimming comes before the cut, so leading blanks do not use up the four characters: "
      // RevSim" gives "REVS".
      const QString n =
          QString::fromUtf8(qelpre::kinds::options().written_in(r, "NAME " + std::to_string(k))).trimmed().toUpper().left(4);
      if (!n.isEmpty()) keys << n;
    }
  } else {
    // Every other block name ends up here, and the key is whatever stands in the first eight
    // columns.
    const QString n = rec.left(8).trimmed().toUpper();
    if (!n.isEmpty()) keys << n;
  }
  return keys;
}

namespace {

// The text of a field without the blanks and tabs before and after it (a
// tab stands for a blank in the configuration); empty when a blank or a tab
// stands inside it, which no number holds.
std::optional<std::string> fieldText(const QString& typed) {
  const QString t = typed.trimmed();
  for (QChar c : t)
    if (c.isSpace()) return std::nullopt;
  return t.toStdString();
}

}  // namespace

// The grammar decides first whether the text is a number, and only then does the record layer
// compute its value. The edit alone would accept texts such as "-" that the grammar refuses. Until
// both have succeeded, number stays false.
ConfigText::TypedNumber ConfigText::typedNumber(const QString& typed) {
  TypedNumber out;
  const std::optional<std::string> t = fieldText(typed);
  if (!t) return out;
  const std::optional<diviva::numtext::Number> n = diviva::numtext::parse(*t);
  if (!n) {
    // Without a sentence from why_not the reason stays Why::other, which covers text that is
    // simply no number.
    if (!diviva::numtext::why_not(*t).empty()) {
      const diviva::numtext::Number part = diviva::numtext::scan(*t);
      // The scan keeps the parts found before the text broke off: "1.0E+" has digits and an open
      // exponent "E+", while "-" has no digits at all.
      out.why = part.digits.empty() ? TypedNumber::Why::signAlone : TypedNumber::Why::exponentEmpty;
      out.openExponent = QString::fromStdString(part.exponent);
    }
    return out;
  }
  // The value as the record layer's edit reads the number (no implied
  // decimals: the digits as written).
  double v = 0.0;
  // The width is the full length of the text, so "15" is read with (E2.0). The zero decimals
  // matter for a number without a point: (E2.1) would read the same "15" as 1.5.
  const std::string format = "(E" + std::to_string(t->size()) + ".0)";
  if (diviva::fortio::read_string(*t, format, {v}) != diviva::fortio::IoStat::ok) return out;
  out.number = true;
  out.value = v;
  out.sign = QString::fromStdString(n->sign);
  const QString digits = QString::fromStdString(n->digits);
  // point is the number of digits before the decimal point, negative when there is none. For
  // "12.5" the digits are "125" and point is 2, which gives whole "12" and decimals "5".
  out.whole = n->point < 0 ? digits : digits.left(n->point);
  out.decimals = n->point < 0 ? QString() : digits.mid(n->point);
  QString e = QString::fromStdString(n->exponent);
  // An exponent may be written without a letter, as in "1.0+3", so the first character is removed
  // only if it is an exponent letter; otherwise the sign would be lost.
  if (!e.isEmpty() && diviva::numtext::exponent_letter(e.at(0).toLatin1())) e.remove(0, 1);
  out.exponent = e;
  return out;
}

bool ConfigText::typedWholeNumber(const QString& typed) {
  const std::optional<std::string> t = fieldText(typed);
  // The emptiness test keeps a blank field from reaching the integer check, so a blank field is
  // never a whole number here.
  return t && !t->empty() && diviva::numtext::integer(*t);
}

// Builds a complete item line around the field and sends it through the layout checks for a
// CONDITIONS line, so the value depends on its columns just as in the text. fault is written only
// when a check supplies a sentence; a field that is too wide or a value that is not finite returns
// nothing and leaves it as it was.
std::optional<double> ConfigText::conditionFieldValue(const QString& field, QString* fault) {
  const qelpre::LineKind& kind = qelpre::kinds::conditions();
  const diviva::fortio::FieldPlace& place = kind.place("VALUE");
  const int width = place.last - place.first + 1;
  QString text = field;
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  // A wider text would run past the value columns and be cut there, giving a different number, so
  // it is turned down before the line is built.
  if (text.size() > width) return std::nullopt;
  // T serves as a name to make the item complete. If the value columns began at 11, the name part
  // would fill columns 1 to 9, the equals sign would stand in 10 and the field would start at 11.
  QString q = QStringLiteral("T").leftJustified(place.first - 2, QLatin1Char(' ')) + QLatin1Char('=') +
              text.rightJustified(width, QLatin1Char(' '));
  std::string line = q.toStdString();
  line.resize(80, ' ');
  // The layout check comes before values() because its sentence says what is wrong with the field;
  // unreadable() supplies one only for a line that passes here and still gives no values.
  if (auto m = qelpre::misread_or_read(line, kind.layout({qelpre::FieldUse::value, qelpre::FieldUse::blank}))) {
    if (fault != nullptr) *fault = QString::fromStdString(*m);
    return std::nullopt;
  }
  qelpre::LineValues values;
  if (!kind.values(line, values)) {
    if (fault != nullptr) *fault = QString::fromStdString(kind.unreadable(line));
    return std::nullopt;
  }
  const double v = values.number("VALUE");
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace qelgui
