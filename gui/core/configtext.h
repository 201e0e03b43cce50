// The Config text (fort.2) as the preprocessor reads it: walked by qelpre's
// own reading layer (qelpre/input), so that the front end finds the blocks,
// the comment lines and the species that a run finds, and no reader of its
// own.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

namespace qelgui {

class ConfigText {
 public:
  explicit ConfigText(const QString& text);
  ~ConfigText();
  ConfigText(const ConfigText&) = delete;
  ConfigText& operator=(const ConfigText&) = delete;

  // The lines of the text, split at line feeds (a text that ends with a
  // line feed has an empty last line).
  const QStringList& lines() const { return lines_; }
  // Whether line `line` (from 0) is a comment line ("****" or "----" in its
  // first columns), which the preprocessor leaves out of its copy.
  bool isComment(int line) const;
  // The line as the preprocessor's copy holds it (80 columns, a tab read as
  // a blank); empty for a comment line.
  QString record(int line) const;

  // A block of the text: the line of its heading and of its END line (from
  // 0). Without an END line the block runs to the last line (end is then
  // the last line), or up to the line before the heading of another block
  // that stands inside it, as the preprocessor's structure check sees it
  // (end is then the line before that heading, and the text holds a slip:
  // slip()). heading is -1 when the text has no such block.
  struct Block {
    int heading = -1;
    int end = -1;
    bool closed = false;  // end is its END line
    bool found() const { return heading >= 0; }
  };
  // The first block named `name` as the preprocessor's block table names it
  // ("OPTIONS", "SPECIES", "CONDITIONS", "HEATTRANS"), found by its heading
  // as the preprocessor finds it.
  Block block(const char* name) const;
  // How many blocks named `name` the text holds (the data sets: CONDITIONS).
  int blockCount(const char* name) const;
  // The line before which an OPTIONS block belongs: the first line the
  // preprocessor reads that is no COMMENT line (the options heading must
  // come first); the number of lines (or the last, empty one) when there is
  // none.
  int optionsPlace() const;

  // A slip in the structure of the text that the preprocessor refuses and
  // that a rewrite of the blocks would read otherwise, the first one in the
  // text: a block of the front end's (OPTIONS, SPECIES, CONDITIONS,
  // HEATTRANS) without its END line before the heading of another block
  // (the preprocessor's walk reads that heading as a line of the block), an
  // END line of such a block written off column 1, or a line the
  // preprocessor reads above the OPTIONS heading, which must come first.
  struct Slip {
    enum class Kind { none, noEnd, endOffColumn, optionsNotFirst };
    Kind kind = Kind::none;
    int line = -1;       // the line of the slip (from 0): the heading inside, the END line, the first line above OPTIONS
    int blockLine = -1;  // the heading of the block it concerns (the block open; OPTIONS)
    QString block;       // that block's name ("SPECIES")
    QString heading;     // noEnd: the block the line opens ("CONDITIONS")
    bool found() const { return kind != Kind::none; }
  };
  Slip slip() const;

  // The species of the first SPECIES block in their order, as the
  // preprocessor's species reader takes them (seven names of eight columns,
  // each with its flag column; blank names skipped, comment lines never
  // read): the order is the numbering of the species in the run.
  struct Species {
    QString name;  // trimmed
    QChar mark;    // the flag column; a null character when the line ends before it
    int line = 0;  // the line it stands in, from 0
  };
  QVector<Species> species() const;

  // The items of the first OPTIONS block as the preprocessor's options
  // reader takes them: seven a line in the columns of its line kind, up to
  // the END line or an END item, comment lines passed over, a name whose
  // first four columns are blank left out. Each is named by the option it
  // sets (optionOf), with the value a run takes (written as 0 or left
  // blank: 1). A line the reader cannot read (a value that is no whole
  // number) gives no items.
  struct OptionItem {
    QString option;   // the option table's name, trimmed ("RevSim--"); empty for a name that is no option
    QString name;     // as written, trimmed
    QString written;  // the value as written, trimmed
    int value = 0;    // as a run takes it
    int line = 0;     // the line it stands in, from 0
    int item = 0;     // its item on the line, from 1
  };
  QVector<OptionItem> optionItems() const;
  // The first free item of the OPTIONS block, where one more option can be
  // written: its line (from 0) and item (from 1), on a line the reader
  // reads before the block ends; line -1 when the block has none (or the
  // text has no OPTIONS block).
  struct FreeItem {
    int line = -1;
    int item = 0;
  };
  FreeItem freeOptionItem() const;
  // The first column (from 1) of item `item` (from 1) of an option line.
  static int optionItemColumn(int item);
  // The option of the preprocessor's option table that `name` names, as its
  // options reader finds it (the first four characters, without regard to
  // case), trimmed; empty for none.
  static QString optionOf(const QString& name);

  // The items of the first CONDITIONS block as its reader takes them: the
  // name in the columns of its line kind, the value as written in its
  // columns, comment lines passed over, up to END; each named by its key
  // (conditionKey).
  struct ConditionItem {
    QString key;
    QString value;  // as written, trimmed
    int line = 0;   // from 0
  };
  QVector<ConditionItem> conditionItems() const;
  // The key of the CONDITIONS block that `name` names, as its reader
  // compares it (TEND on four characters), in upper case and trimmed; the
  // name itself in upper case (eight characters) when it is no key (a
  // species).
  static QString conditionKey(const QString& name);

  // ---- Numbers typed for the configuration ----
  //
  // What a value typed into a field is as a number of the configuration:
  // the programs' one grammar of numbers decides (blanks and tabs before
  // and after it left out, as they are in a field; a blank inside a number
  // the preprocessor refuses), and the record layer's edit gives its value.
  struct TypedNumber {
    bool number = false;  // one number as the programs read it, nothing else
    double value = 0.0;   // its value; not finite when beyond the range of a number
    QString sign;         // "-" or empty
    QString whole;        // the digits before the point
    QString decimals;     // the digits after it
    QString exponent;     // its sign and digits, without the letter ("-3", "+04", "3"); empty: none
    // Of a text that is no number but that an edit alone would read as a
    // value, why: a sign alone ("-"), or an exponent without digits
    // ("1.0E+": openExponent is "E+").
    enum class Why { other, signAlone, exponentEmpty };
    Why why = Why::other;
    QString openExponent;
  };
  static TypedNumber typedNumber(const QString& typed);
  // Whether `typed` is a whole number as an integer field holds it (a sign
  // and digits; blanks and tabs before and after left out).
  static bool typedWholeNumber(const QString& typed);
  // The value that the preprocessor's CONDITIONS reader reads from `field`
  // standing in the value columns of an item line (right-justified); nothing
  // when it refuses the line or the value is not finite, with its sentence
  // in `fault` when it gives one.
  static std::optional<double> conditionFieldValue(const QString& field, QString* fault = nullptr);

  // The names a record of a block gives, for keeping a comment before the
  // item that followed it: OPTIONS (the first four characters of each
  // option name, as the preprocessor compares them), SPECIES (the names),
  // CONDITIONS and HEATTRANS (the name of the item), all in upper case.
  QStringList keysOf(const char* block, int line) const;

 private:
  struct Walk;
  QStringList lines_;
  std::unique_ptr<Walk> walk_;
  QVector<int> recordOfLine_;  // per line: its record of the walk (from 1), 0 for a comment line
};

}  // namespace qelgui
