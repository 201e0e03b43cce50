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
  // the last line). heading is -1 when the text has no such block.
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
