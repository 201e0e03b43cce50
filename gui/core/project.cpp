// Project set-up and the generation of the configuration text (the OPTIONS,
// SPECIES and CONDITIONS blocks of fort.2).

#include "gui/core/project.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <unistd.h>
#include <functional>

#include "gui/core/configtext.h"
#include "gui/core/log.h"
#include "gui/core/translation.h"
#include "qelpre/input/keywords.h"

namespace qelgui {

namespace opt = diviva::opt;

Project::Project(Options* opts, QObject* parent) : Scheme(opts, parent) {
  process = new QProcess(parent);
  _copySettings();
  addCatalogueExecutors();
  readTimer = new QTimer(this);
  connect(readTimer, &QTimer::timeout, this, &Project::readOutput);
  connect(process, &QProcess::errorOccurred, this, &Project::procError);
  connect(process, &QProcess::started, this, &Project::procStarted, Qt::QueuedConnection);
  connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &Project::procFinished,
          Qt::QueuedConnection);
  connect(process, &QProcess::readyReadStandardError, this, &Project::readyErr, Qt::QueuedConnection);
  connect(process, &QProcess::readyReadStandardOutput, this, &Project::readyStd, Qt::QueuedConnection);
  connect(process, &QProcess::readyRead, this, &Project::procReadRead, Qt::QueuedConnection);
  connect(this, &Scheme::optionsChanged, this, &Project::generateFiles);
  // Each program runs as the leader of a process group of its own, so that
  // a stop ends it together with anything it has started.
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
}

Project::~Project() {
  // A child still running is ended with the project.
  if (process != nullptr) {
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(kStopGraceMs);
    }
    if (process->parent() == nullptr) delete process;
  }
  qDeleteAll(profiles);
  profiles.clear();
}

void Project::_copySettings() {
  timefield = options->getTimefield();
  datafile = options->getDatafile();
  compufile = options->getCompufile();
  fieldsize = options->getFieldsize();
  duroption = options->getDuroption();
}

void Project::_setStatus(ProjectStatus s) {
  if (status == s) return;
  status = s;
  emit statusChanged();
}

void Project::newProject() {
  clear();
  for (OGroup& g : options->getGroups()) {
    SchemeNode* groupNode = addGroup(g.text, nullptr, nullptr, true);
    for (const OOption& o : g.options) addOption(options->getOption(o.name), groupNode, nullptr, true);
  }
  saved = true;
  emit dataUpdated();
}

void Project::newProject(Scheme* scheme) {
  clear();
  copy(scheme);
  if (!hasExtra(QStringLiteral("OUTPUT_DATA"))) addExtra(QStringLiteral("OUTPUT_DATA"), QString());
  // A scheme's scan (several CONDITIONS blocks) comes as the scheme holds
  // it, as a project opened does: the options' blocks are written into it at
  // the first change of an option, which asks first. Nothing has changed yet
  // that a question could be about.
  const QString* schemeText = _configText();
  const QString scan = schemeText != nullptr && conditionsBlocksInConfig() > 1 ? *schemeText : QString();
  quietRegeneration = !scan.isNull();
  generateFiles();
  quietRegeneration = false;
  if (!scan.isNull())
    if (QString* text = pointerToExtra(QStringLiteral("CUSTOM_INP"))) *text = scan;
  saved = true;
  emit dataUpdated();
}

void Project::clear() {
  if (isRunning()) {
    if (status == Paused) pause();
    stop();
    // The end of the stopped run is still queued: it must not read that
    // run's result file into the content that replaces this one.
    currentExecutor = -1;
    readTimer->stop();
  }
  Scheme::clear();
  // The console texts are those of the content being replaced.
  for (PrjProg& r : executors) {
    r.output.clear();
    r.cut = 0;
    r.listing.clear();
  }
  outData.clear();
  kept = KeptResults();
  keptPrevious = false;
  failedRunRows = 0;
  known = DiskStamp();
  qDeleteAll(profiles);
  profiles.clear();
  selectedProfile = -1;
  dataFile = QString();
  _restartOutReading();
  dataSetEnds.clear();
  _copySettings();
  generatedInput = QString();
  keptHandEdit = QString();
  damagedConfig = QString();
  damagedConfigText = QString();
  unconfirmedNumbers.clear();
  currentTime = 0.0f;
  progressNow = RunProgress();
  duration = 0.0f;
  _setStatus(NotReady);
  emit dataUpdated();
  emit profilesChanged();
}

QString Project::getValueForOption(QString optionName) {
  optionName = optionName.trimmed();
  if (optionName.isEmpty()) return QString();
  QString value;
  if (_getValueForOption(optionName, nodes, value)) return value;
  return QString();
}

bool Project::_getValueForOption(const QString& optionName, const QVector<SchemeNode*>& list, QString& value) {
  for (const SchemeNode* n : list) {
    if (!n->isGroup && n->option && n->option->name.compare(optionName, Qt::CaseInsensitive) == 0) {
      value = n->value;
      return true;
    }
    if (n->isGroup && !n->children.isEmpty() && _getValueForOption(optionName, n->children, value)) return true;
  }
  return false;
}

namespace {

// A number written again from its sign, whole digits, decimal digits and
// exponent without leading zeros of the whole part and the exponent, trailing
// zeros of the decimals, a plus sign of the exponent or an exponent of zero.
QString withoutIdleZeros(const QString& sign, QString whole, QString decimals, QString exponent) {
  while (whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  while (decimals.endsWith(QLatin1Char('0'))) decimals.chop(1);
  if (whole.isEmpty() && decimals.isEmpty()) whole = QStringLiteral("0");
  QString expSign;
  if (exponent.startsWith(QLatin1Char('+')) || exponent.startsWith(QLatin1Char('-'))) {
    if (exponent.startsWith(QLatin1Char('-'))) expSign = QStringLiteral("-");
    exponent.remove(0, 1);
  }
  while (exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
  QString out = sign + whole + QLatin1Char('.') + decimals;
  if (!exponent.isEmpty()) out += QLatin1Char('E') + expSign + exponent;
  return out;
}

}  // namespace

namespace {

// The value of a number as written into a field (".E" and a leading or
// trailing point included).
double fieldValue(QString text) {
  text.replace(QStringLiteral(".E"), QStringLiteral(".0E"));
  if (text.endsWith(QLatin1Char('.'))) text += QLatin1Char('0');
  if (text.startsWith(QLatin1Char('.'))) text.prepend(QLatin1Char('0'));
  if (text.startsWith(QLatin1String("-."))) text.insert(1, QLatin1Char('0'));
  return text.toDouble();
}

}  // namespace

// A number of a condition as the preprocessor reads it from its E10.2 field:
// a number without a decimal point would be read as hundredths, so one is
// added ("1000" -> "1000.", "1e+04" -> "1.E+04"); a text longer than the
// field is written again in E form with as many digits as fit, or without
// its idle zeros where that keeps the number and the E form does not. Empty
// when the text is not a number.
QString Project::conditionNumber(const QString& value) {
  // What a number is, and its value, the programs' grammar and record layer
  // say (a Q or a sign alone may open the exponent: "1.5Q3", "2.5-1").
  const ConfigText::TypedNumber n = ConfigText::typedNumber(value);
  if (!n.number || !std::isfinite(n.value)) return QString();
  QString out = n.sign + n.whole + QLatin1Char('.') + n.decimals;
  if (!n.exponent.isEmpty()) out += QLatin1Char('E') + n.exponent;
  const double v = n.value;
  if (out.size() <= kConditionWidth) return out;
  // The E form with as many digits as fit, where it keeps the number
  // ("0001000.000000" -> "1.0000E+03").
  for (int digits = kConditionWidth; digits >= 0; --digits) {
    QString e = QString::number(v, 'E', digits);
    if (digits == 0) e.replace(QLatin1Char('E'), QStringLiteral(".E"));
    if (e.size() > kConditionWidth) continue;
    if (fieldValue(e) == v) return e;
    break;
  }
  // The same number without the zeros that carry nothing may keep every
  // typed digit ("1.013250000" -> "1.01325").
  const QString exact = withoutIdleZeros(n.sign, n.whole, n.decimals, n.exponent);
  if (exact.size() <= kConditionWidth) return exact;
  // Rounding cannot be helped: the closest form that fits the field wins.
  return closestFieldForm(v);
}

QString Project::closestFieldForm(double v) {
  // The candidates: the plain form with as many decimals as fit
  // ("1.0132500001" -> "1.01325000", "0.1234567891" -> ".123456789"), and
  // for every place of the point among the digits the form with an
  // exponent and as many digits as fit: the point after the first digit
  // ("1.23457E-5"), before it (".12346E-99") or after the last one
  // ("9876543.E4"), or elsewhere. An exponent is written without a plus sign and
  // without leading zeros, which the field does not need. Of the closest,
  // the shortest; of those, the first in that order.
  QString best;
  double bestError = 0.0;
  auto consider = [&](const QString& text) {
    if (text.size() > kConditionWidth) return false;
    const double error = std::abs(fieldValue(text) - v);
    if (best.isEmpty() || error < bestError || (error == bestError && text.size() < best.size())) {
      best = text;
      bestError = error;
    }
    return true;
  };
  for (int decimals = kConditionWidth - 1; decimals >= 0; --decimals) {
    QString plain = QString::number(v, 'f', decimals);
    if (decimals == 0) plain += QLatin1Char('.');
    if (plain.startsWith(QLatin1String("0."))) plain.remove(0, 1);
    if (plain.startsWith(QLatin1String("-0."))) plain.remove(1, 1);
    if (consider(plain)) break;
  }
  QVector<int> places{1, 0};
  for (int k = kConditionWidth - 1; k >= 2; --k) places << k;
  for (int k : std::as_const(places)) {
    for (int digits = kConditionWidth; digits >= std::max(k, 1); --digits) {
      // The number rounded to `digits` significant digits, and its exponent.
      const QString e = QString::number(v, 'e', digits - 1);
      const qsizetype at = e.indexOf(QLatin1Char('e'));
      const bool negative = e.startsWith(QLatin1Char('-'));
      QString mantissa = e.left(at).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
      const int exponent = e.mid(at + 1).toInt() + 1 - k;
      if (exponent == 0) break;  // that is a plain form
      mantissa.insert(k, QLatin1Char('.'));
      const QString form = (negative ? QStringLiteral("-") : QString()) + mantissa + QLatin1Char('E') +
                           QString::number(exponent);
      if (consider(form)) break;
    }
  }
  return best;
}

QString Project::conditionRounding(const QString& value) {
  const QString written = conditionNumber(value);
  if (written.isEmpty()) return QString();
  // The field as the preprocessor reads it against the number as typed.
  const std::optional<double> read = ConfigText::conditionFieldValue(written);
  return read && *read == ConfigText::typedNumber(value).value ? QString() : written;
}

namespace {
bool digitsOnlyMask(const QString& mask) {
  if (mask.isEmpty()) return false;
  for (QChar c : mask)
    if (c != QLatin1Char('0') && c != QLatin1Char('9')) return false;
  return true;
}
}  // namespace

bool Project::isNumberOption(const OOption* option) {
  if (option == nullptr || option->type != 2) return false;
  return option->configType != OOption::Option || digitsOnlyMask(option->inputMask);
}

QString Project::valueRefusal(const OOption* option, const QString& text) {
  if (option != nullptr && option->type == 1 && option->configType == OOption::Option) {
    // An option chosen from a menu holds one of the menu's values ("on"
    // stands for the entry of value 1, as the preprocessor reads it); any
    // other value would be shown as another entry and written as it is.
    for (const OValue& v : option->values)
      if (v.value == text) return QString();
    if (text.compare(tr_(QStringLiteral("ON")), Qt::CaseInsensitive) == 0 ||
        text.compare(tr_(QStringLiteral("OFF")), Qt::CaseInsensitive) == 0)
      return QString();
    return tr_(QStringLiteral("OPTION_NOT_IN_MENU")).arg(text);
  }
  if (!isNumberOption(option)) return QString();
  const QString t = text.trimmed();
  if (option->configType == OOption::Option) {
    // An option's value is a whole number in the three columns the
    // preprocessor reads it from, and one that its option takes there (0
    // switches the option on as 1).
    if (!ConfigText::typedWholeNumber(t)) return tr_(QStringLiteral("NOT_WHOLE_NUMBER")).arg(t);
    const int k = qelpre::option_named(option->name.toStdString());
    // The values the three columns can hold that the option takes.
    int low = -99, high = 999;
    if (k > 0) {
      low = 1000, high = -100;
      for (int v = -99; v <= 999; ++v)
        if (opt::takes(k, opt::taken_as(v))) low = std::min(low, v), high = std::max(high, v);
    }
    if (t.size() > 3) return tr_(QStringLiteral("OPTION_TOO_LONG")).arg(t, QString::number(low), QString::number(high));
    if (k > 0 && !opt::takes(k, opt::taken_as(t.toInt())))
      return tr_(QStringLiteral("OPTION_NOT_TAKEN")).arg(t, QString::number(low), QString::number(high));
    return QString();
  }
  // "off" leaves a condition out of the file; "on" is no number (a blank
  // field would be read as zero).
  if (t.compare(tr_(QStringLiteral("OFF")), Qt::CaseInsensitive) == 0) return QString();
  if (t.isEmpty()) return tr_(QStringLiteral("NUMBER_REQUIRED"));
  const QString number = conditionNumber(t);
  // The amount of a species in the mixture (a boundary condition that is
  // no catalogue option) is never below zero: the preprocessor refuses it.
  if (!number.isEmpty() && option->configType == OOption::BoundaryCondition && option->number < 0 &&
      number.toDouble() < 0.0)
    return tr_(QStringLiteral("AMOUNT_NEGATIVE")).arg(t);
  if (number.isEmpty()) {
    // Written as a number, but beyond what a number of the programs holds
    // ("1e400"): the range is the reason, not the form.
    const ConfigText::TypedNumber typed = ConfigText::typedNumber(t);
    if (typed.number) return tr_(QStringLiteral("NUMBER_OUT_OF_RANGE")).arg(t);
    // The spellings an edit alone would read as a value say what to write.
    if (typed.why == ConfigText::TypedNumber::Why::signAlone) return tr_(QStringLiteral("NUMBER_SIGN_ALONE")).arg(t);
    if (typed.why == ConfigText::TypedNumber::Why::exponentEmpty)
      return tr_(QStringLiteral("NUMBER_EXPONENT_EMPTY")).arg(t, typed.openExponent);
    return tr_(QStringLiteral("NOT_A_NUMBER")).arg(t);
  }
  return QString();
}

QString Project::decimalNumber(const QString& value) {
  const QString n = conditionNumber(value);
  return n.isEmpty() ? value : n;
}

void Project::_scanFor(int type, const QVector<SchemeNode*>& list, QStringList& items) {
  if (type < 1 || type > 3) return;
  const QString off = tr_(QStringLiteral("OFF"));
  const QString on = tr_(QStringLiteral("ON"));
  for (const SchemeNode* n : list) {
    if (!n->children.isEmpty()) {
      _scanFor(type, n->children, items);
      continue;
    }
    // The fields take "off" in any case.
    if (n->option == nullptr || n->option->configType != type || n->value.compare(off, Qt::CaseInsensitive) == 0)
      continue;
    // Wall data go to their own block; what the preprocessor does not know
    // stays in the project only.
    if (isWallItem(n->option->name) || !isForThePreprocessor(n->option->name)) continue;
    QString itemName = n->option->name;
    if (type == OOption::BoundaryCondition) itemName = itemName.mid(3);
    // An option's number has the three columns the preprocessor reads; the
    // blank before a one- or two-character value is the first of them.
    const int w = type == OOption::Option ? 3 : kConditionWidth;
    QString value;
    // An option switched on stands without a number; a condition's "on" is
    // written as it is, which the preprocessor refuses (a blank field would
    // be read as zero).
    if (type != OOption::Option || n->value != on) {
      value = n->value.trimmed();
      if (type != OOption::Option) value = decimalNumber(value);
      value = value.left(w);
    }
    if (type == OOption::Option)
      items.append(itemName.left(6).leftJustified(6, QLatin1Char(' ')) + value.rightJustified(w, QLatin1Char(' ')) +
                   QLatin1Char('/'));
    else
      items.append(itemName.left(8).leftJustified(8, QLatin1Char(' ')) + QLatin1Char('=') +
                   value.rightJustified(w, QLatin1Char(' ')) + QLatin1Char(' '));
  }
}

bool Project::isWallItem(const QString& name) {
  return name == QLatin1String("S/V") || name == QLatin1String("TSURR") || name == QLatin1String("C");
}

bool Project::isForThePreprocessor(const QString& name) {
  return name != QLatin1String("VPIST") && name != QLatin1String("FLOWPA") && name != QLatin1String("BLOWBY");
}

// The HEATTRANS block the preprocessor reads with option WALL: S/V, TSURR
// and the heat transfer parameter C as CHT1.
QStringList Project::_wallItems(const QVector<SchemeNode*>& list) {
  QStringList items;
  std::function<void(const QVector<SchemeNode*>&)> walk = [&](const QVector<SchemeNode*>& nodes) {
    for (const SchemeNode* n : nodes) {
      walk(n->children);
      if (n->option == nullptr || n->option->configType != OOption::Condition || !isWallItem(n->option->name))
        continue;
      const QString name = n->option->name == QLatin1String("C") ? QStringLiteral("CHT1") : n->option->name;
      const QString value = decimalNumber(n->value.trimmed()).left(kConditionWidth);
      items.append(name.leftJustified(8, QLatin1Char(' ')) + QLatin1Char('=') +
                   value.rightJustified(kConditionWidth, QLatin1Char(' ')) + QLatin1Char(' '));
    }
  };
  walk(list);
  return items;
}

QStringList Project::_blockLines(const QString& keyword, const QStringList& items, const QStringList& keys,
                                 int perLine, QChar fillerEnd, const QVector<KeptComment>& comments) {
  // Each comment goes before the first item of its key, on a line of its
  // own; one whose item is gone (or that closed the block) before END.
  QVector<QStringList> before(items.size() + 1);
  for (const KeptComment& c : comments) {
    qsizetype at = c.key.isEmpty() ? -1 : keys.indexOf(c.key);
    if (at < 0) at = items.size();
    before[at] << c.line;
  }
  QStringList lines{keyword};
  QString line;
  int onLine = 0;
  QString lastItem;
  // A line ends with its items; a line of fewer than perLine items is
  // filled up with filler items (blanks and the last item's last
  // character, or fillerEnd).
  auto endLine = [&] {
    if (onLine == 0) return;
    if (perLine > 1 && onLine < perLine) {
      const QString filler =
          QString(lastItem.size() - 1, QLatin1Char(' ')) + (fillerEnd.isNull() ? lastItem.back() : fillerEnd);
      for (int k = onLine; k < perLine; ++k) line += filler;
    }
    lines << line;
    line.clear();
    onLine = 0;
  };
  for (qsizetype i = 0; i <= items.size(); ++i) {
    if (!before[i].isEmpty()) {
      endLine();
      lines += before[i];
    }
    if (i == items.size()) break;
    line += items[i];
    lastItem = items[i];
    if (++onLine == perLine) endLine();
  }
  endLine();
  // An empty list still gives the keyword and END lines, which the
  // preprocessor reads as an empty block and the next rewrite finds.
  lines << QStringLiteral("END");
  return lines;
}

QVector<Project::KeptComment> Project::_commentsOf(const ConfigText& config, const char* name) {
  QVector<KeptComment> kept;
  const ConfigText::Block b = config.block(name);
  if (!b.found()) return kept;
  qsizetype waiting = 0;
  const int last = b.closed ? b.end - 1 : b.end;
  for (int l = b.heading + 1; l <= last; ++l) {
    if (config.isComment(l)) {
      kept.append({config.lines()[l], QString()});
      ++waiting;
      continue;
    }
    const QStringList keys = config.keysOf(name, l);
    if (keys.isEmpty()) continue;
    for (qsizetype k = kept.size() - waiting; k < kept.size(); ++k) kept[k].key = keys.first();
    waiting = 0;
  }
  return kept;
}

QString Project::_firstSpecies(const QVector<SchemeNode*>& list) {
  for (const SchemeNode* n : list) {
    if (!n->children.isEmpty()) {
      const QString s = _firstSpecies(n->children);
      if (!s.isEmpty()) return s;
      continue;
    }
    if (n->option && n->option->configType == OOption::BoundaryCondition &&
        options->getOption(n->option->name) == nullptr)
      return n->option->name.mid(3).trimmed();
  }
  return QString();
}

QString Project::_generatedBlocks(const QString& text) const {
  const ConfigText config(text);
  QString blocks;
  for (const char* name : {"OPTIONS", "SPECIES", "CONDITIONS", "HEATTRANS"}) {
    const ConfigText::Block b = config.block(name);
    if (!b.found()) continue;
    for (int l = b.heading; l <= b.end; ++l) blocks += config.lines()[l] + QLatin1Char('\n');
  }
  return blocks;
}

// The items of the text's SPECIES block, in order, as the preprocessor's
// species reader takes them: each name (trimmed) with the character after
// it ("*", "+", ">" or "$" mark the species; a null character when the line
// ends after the name); comment lines are no part of it. The order is the
// numbering of the species in the whole run. Empty when the text has no
// SPECIES block.
QVector<Project::SpeciesItem> Project::speciesItemsOf(const QString& text) const {
  QVector<SpeciesItem> items;
  for (const ConfigText::Species& s : ConfigText(text).species()) items.append({s.name, s.mark});
  return items;
}

QVector<Project::SpeciesItem> Project::_numberedSpecies(const QString& text) const {
  // A text without the block (deleted by hand) numbers its species as the
  // block last written did: that block comes back in that order.
  if (!ConfigText(text).block("SPECIES").found() && !generatedInput.isNull()) return speciesItemsOf(generatedInput);
  return speciesItemsOf(text);
}

QStringList Project::speciesNumbering() const {
  const QString* now = _configText();
  QString text = now != nullptr ? *now : QString();
  // Without a SPECIES block in the text, the one the next rewrite writes.
  if (_numberedSpecies(text).isEmpty() && !nodes.isEmpty()) const_cast<Project*>(this)->_writeBlocks(text, true);
  QStringList names;
  for (const SpeciesItem& item : _numberedSpecies(text)) names << item.name;
  return names;
}

bool Project::namesASpeciesByNumber(const OOption* option) {
  return option != nullptr && option->configType == OOption::Option &&
         option->name.compare(QLatin1String("TIGN"), Qt::CaseInsensitive) == 0;
}

QString Project::speciesNumberNote(const QString& value) const {
  bool ok = false;
  int n = value.trimmed().toInt(&ok);
  if (!ok || n < 0) return QString();
  // A text the preprocessor refuses numbers nothing: the note names the slip.
  const QString* now = _configText();
  if (now != nullptr) {
    const ConfigText::Slip slip = ConfigText(*now).slip();
    if (slip.found()) return tr_(QStringLiteral("SPECIES_NOTE_SLIP")).arg(slip.line + 1);
  }
  // Written as 0, the option is switched on as 1: species 1.
  n = opt::taken_as(n);
  const QStringList names = speciesNumbering();
  if (names.isEmpty()) return QString();
  if (n <= names.size()) return tr_(QStringLiteral("SPECIES_NOTE")).arg(names[n - 1]);
  // The preprocessor takes a number beyond the species for the temperature,
  // or for the last species where the temperature is prescribed (TPRO).
  const QString profile = const_cast<Project*>(this)->getValueForOption(QStringLiteral("TPRO"));
  if (!profile.isEmpty() && profile != tr_(QStringLiteral("OFF"))) return tr_(QStringLiteral("SPECIES_NOTE")).arg(names.last());
  return tr_(QStringLiteral("SPECIES_NOTE_TEMPERATURE"));
}

QStringList Project::numbersToConfirm() const {
  QStringList out;
  for (const UnconfirmedNumber& u : unconfirmedNumbers) {
    const SchemeNode* n = getNode(u.node);
    if (n != nullptr && n->value == u.value) out << u.said;
  }
  return out;
}

QString Project::configSlipText() const {
  const QString* now = _configText();
  return now != nullptr ? slipText(*now) : QString();
}

QString Project::slipText(const QString& text) {
  const ConfigText config(text);
  const ConfigText::Slip slip = config.slip();
  if (!slip.found()) return QString();
  const QString line = config.lines().value(slip.line).trimmed();
  switch (slip.kind) {
    case ConfigText::Slip::Kind::noEnd:
      return tr_(QStringLiteral("CONFIG_SLIP_NO_END"))
          .arg(QString::number(slip.line + 1), line, slip.heading, slip.block, QString::number(slip.blockLine + 1));
    case ConfigText::Slip::Kind::endOffColumn:
      return tr_(QStringLiteral("CONFIG_SLIP_END_COLUMN"))
          .arg(QString::number(slip.line + 1), line, slip.block, QString::number(slip.blockLine + 1));
    case ConfigText::Slip::Kind::optionsNotFirst:
      return tr_(QStringLiteral("CONFIG_SLIP_OPTIONS_FIRST"))
          .arg(QString::number(slip.line + 1), line, QString::number(slip.blockLine + 1));
    case ConfigText::Slip::Kind::none:
      break;
  }
  return QString();
}

QString Project::mendBlockOrder(QString& text) {
  const ConfigText config(text);
  const ConfigText::Slip slip = config.slip();
  if (slip.kind != ConfigText::Slip::Kind::optionsNotFirst) return QString();
  const ConfigText::Block options = config.block("OPTIONS");
  if (!options.found() || !options.closed) return QString();
  // Every line read above the OPTIONS heading must belong to a whole block
  // the front end writes that stands there: those are moved, nothing else.
  const int from = slip.line, to = options.heading;  // the lines [from, to) move
  QVector<bool> inBlock(to, false);
  QStringList names;
  for (const char* name : {"SPECIES", "CONDITIONS", "HEATTRANS"}) {
    const ConfigText::Block b = config.block(name);
    if (!b.found() || b.heading < from || b.heading >= to) continue;
    if (!b.closed || b.end >= to) return QString();
    for (int l = b.heading; l <= b.end; ++l) inBlock[l] = true;
    names << QStringLiteral("%1 block").arg(QLatin1String(name));
  }
  for (int l = from; l < to; ++l)
    if (!inBlock[l] && !config.record(l).trimmed().isEmpty()) return QString();
  QStringList lines = config.lines();
  const QStringList moved = lines.mid(from, to - from);
  const int after = options.end - (to - from) + 1;
  lines.remove(from, to - from);
  for (qsizetype k = 0; k < moved.size(); ++k) lines.insert(after + k, moved[k]);
  // The mended text must hold no slip of this kind any more (a second
  // block of a kind above OPTIONS is not moved).
  const QString mended = lines.join(QLatin1Char('\n'));
  if (ConfigText(mended).slip().kind == ConfigText::Slip::Kind::optionsNotFirst) return QString();
  text = mended;
  return tr_(QStringLiteral("CONFIG_BLOCKS_MOVED"))
      .arg(names.join(QStringLiteral(" and ")), QString::number(from + 1), QString::number(to));
}

bool Project::configEditedByHand() const {
  if (generatedInput.isNull()) return false;
  const SchemeExtra* inp = nullptr;
  for (const SchemeExtra& e : extras)
    if (e.id == QLatin1String("CUSTOM_INP")) inp = &e;
  if (inp == nullptr) return false;
  return _generatedBlocks(inp->text) != _generatedBlocks(generatedInput);
}

int Project::conditionsBlocksInConfig() const {
  const SchemeExtra* inp = nullptr;
  for (const SchemeExtra& e : extras)
    if (e.id == QLatin1String("CUSTOM_INP")) inp = &e;
  if (inp == nullptr) return 0;
  // Counted as the preprocessor finds them.
  return ConfigText(inp->text).blockCount("CONDITIONS");
}

QString Project::overwriteQuestion() const {
  const int sets = conditionsBlocksInConfig();
  const QString* text = _configText();
  // Why the text differs from the Options page: the text as a damaged
  // project file gave it (nobody edited it then), options of that file that
  // were damaged, and lines typed into it that the Options page does not
  // write. Every cause that holds is said.
  const bool textDamaged = !damagedConfigText.isNull() && text != nullptr && *text == damagedConfigText;
  const bool optionsDamaged = !damagedConfig.isNull() && text != nullptr && *text == damagedConfig;
  const QStringList dropped = linesARewriteDrops();
  const QStringList typed = typedLinesOf(dropped);
  QStringList causes;
  if (textDamaged) causes << tr_(QStringLiteral("CONFIG_CAUSE_TEXT_DAMAGED"));
  if (optionsDamaged) causes << tr_(QStringLiteral("CONFIG_CAUSE_OPTIONS_DAMAGED"));
  if ((textDamaged || optionsDamaged) && !typed.isEmpty()) causes << tr_(QStringLiteral("CONFIG_CAUSE_TYPED"));
  QString why;
  if (!causes.isEmpty()) {
    why = tr_(QStringLiteral("CONFIG_DIFFERS_BECAUSE")).arg(causes.join(tr_(QStringLiteral("CONFIG_CAUSES_AND")) + QLatin1Char(' '))) +
          QLatin1Char(' ');
  }
  const bool asRead = textDamaged || optionsDamaged;
  QString question;
  if (sets > 1) {
    question = tr_(QStringLiteral("CONFIG_REPLACE_SCAN")).arg(sets);
    if (sets == 2) question.replace(tr_(QStringLiteral("SCAN_REST_MANY")), tr_(QStringLiteral("SCAN_REST_ONE")));
  }
  else if (asRead)
    question = tr_(QStringLiteral("CONFIG_REPLACE_DAMAGED"));
  else if (!keptHandEdit.isNull() && !configEditedByHand())
    // Its blocks are those written last: what differs are the values the
    // user declined before.
    question = tr_(QStringLiteral("CONFIG_REPLACE_DECLINED"));
  else
    question = tr_(QStringLiteral("CONFIG_REPLACE_ASK"));
  // What No keeps: the text as read from the file, when nobody typed it.
  if (asRead) question.replace(tr_(QStringLiteral("CONFIG_KEEPS_TYPED")), tr_(QStringLiteral("CONFIG_KEEPS_READ")));
  // What Yes drops, line by line, the first few of them.
  if (!dropped.isEmpty()) {
    constexpr int kShown = 8;
    QStringList shown;
    for (qsizetype i = 0; i < dropped.size() && i < kShown; ++i) shown << QStringLiteral("  \"%1\"").arg(dropped[i]);
    if (dropped.size() > kShown) shown << tr_(QStringLiteral("CONFIG_DROPS_MORE")).arg(dropped.size() - kShown);
    const qsizetype at = question.lastIndexOf(QLatin1Char('\n'));
    const QString drops = tr_(QStringLiteral("CONFIG_YES_DROPS")) + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
    if (at >= 0)
      question.insert(at, QLatin1Char('\n') + drops);
    else
      question += QLatin1Char('\n') + drops;
  }
  return why + question;
}

void Project::generateFiles() {
  if (nodes.isEmpty()) return;
  // A scan (several CONDITIONS blocks) gets the options' values in its
  // first data set only: the user is told so before every change. The
  // question comes only when the answer matters: a text that the options'
  // blocks would leave as it is (a project being opened, an option set
  // back to the value the text holds) is taken without one.
  const QString* typed = pointerToExtra(QStringLiteral("CUSTOM_INP"));
  // A slip in the text is named with its line, and the blocks wait for its
  // mend (asked nothing: no answer would make the rewrite read as the text).
  if (typed != nullptr) {
    const QString slip = slipText(*typed);
    if (!slip.isEmpty()) {
      if (!quietRegeneration) {
        logWarning({MsgItem::plain(slip)});
        if (slipNotice) slipNotice(slip + QStringLiteral("\n\n") + tr_(QStringLiteral("CONFIG_SLIP_WAITS")));
      }
      return;
    }
  }
  // A text kept before by the answer No lacks values of the Options page
  // that the user declined: an edit of the text since (even one that makes
  // its blocks those written last) does not make them welcome.
  const bool declined = !keptHandEdit.isNull();
  if (!quietRegeneration && typed != nullptr &&
      (configEditedByHand() || conditionsBlocksInConfig() > 1 || declined) && configFromOptions() != *typed) {
    const QString current = *typed;
    // The user has chosen to keep this very text: no question until it is
    // edited again.
    const bool keptBefore = declined && current == keptHandEdit;
    if (keptBefore || (overwriteCheck && !overwriteCheck())) {
      keptHandEdit = current;
      logDebug({"Project::generateFiles(). The configuration text edited by hand is kept."});
      return;
    }
  }
  keptHandEdit = QString();
  const QString inp = QStringLiteral("CUSTOM_INP");
  if (!hasExtra(inp)) addExtra(inp, QString());
  QString* text = nullptr;
  for (SchemeExtra& e : extras)
    if (e.id == inp) text = &e.text;
  if (text == nullptr) {
    logCritical({"Project::generateFiles(). Unexpected error: File \"CUSTOM_INP\" has not been found in the project."});
    return;
  }
  _writeBlocks(*text, false);
  generatedInput = *text;
}

QString Project::configBanner() {
  // The text may be edited on the Files page: the banner forbids nothing.
  return QStringLiteral(
      "************************************************\n"
      "**** Generated by RIDIRUD from Options page ****\n"
      "************************************************\n");
}

QString Project::withoutStaleComments(QString config) {
  QStringList lines = config.split(QLatin1Char('\n'));
  static const QRegularExpression banner(QStringLiteral("^\\*+ *File Generated by RIDIRUD\\. DO NOT EDIT *\\*+\\s*$"));
  static const QRegularExpression state(
      QStringLiteral("\\s+at\\s+[-+0-9.EeDd]+\\s*(atm|bar|mbar|Pa|kPa|MPa)\\s+and\\s+[-+0-9.EeDd]+\\s*K\\b"));
  // The mixture, which the CONDITIONS block states as well: its name
  // ("stoichiometric H2-air") and its amounts ("(H2:O2:N2 = 2:1:3.76 by
  // moles)").
  static const QRegularExpression mixtureName(
      QStringLiteral("\\s*:?\\s*\\b(stoichiometric|lean|rich)\\s+[A-Za-z0-9]+-(air|oxygen|O2)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression amounts(
      QStringLiteral("\\s*\\(\\s*[A-Za-z0-9]+(\\s*:\\s*[A-Za-z0-9]+)+\\s*=\\s*[0-9.]+(\\s*:\\s*[0-9.]+)+\\s*"
                     "by\\s+(moles|mass|volume)\\s*\\)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression stars(QStringLiteral("^\\*+ ?"));
  const QStringList fresh = configBanner().split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString& line = lines[i];
    if (!line.startsWith(QLatin1Char('*'))) continue;
    if (banner.match(line).hasMatch()) {
      line = fresh[1];
      continue;
    }
    const QString before = line;
    line.remove(state);
    line.remove(mixtureName);
    line.remove(amounts);
    if (line == before) continue;
    // What is left of a sentence that now begins with its comma goes on
    // from the comment line before it: "... at constant pressure," and
    // "adiabatic.".
    const QRegularExpressionMatch head = stars.match(line);
    const qsizetype start = head.hasMatch() ? head.capturedEnd() : 0;
    const QString rest = line.mid(start).trimmed();
    if (i > 0 && lines[i - 1].startsWith(QLatin1Char('*')) && (rest.startsWith(QLatin1Char(',')) ||
                                                               rest.startsWith(QLatin1Char(';')))) {
      QString& previous = lines[i - 1];
      while (previous.endsWith(QLatin1Char(' '))) previous.chop(1);
      if (!previous.endsWith(QLatin1Char(',')) && !previous.endsWith(QLatin1Char(';'))) previous += rest.at(0);
      line = line.left(start).trimmed() + QLatin1Char(' ') + rest.mid(1).trimmed();
    }
  }
  return lines.join(QLatin1Char('\n'));
}

// The blocks of the options written into `into`: the OPTIONS, SPECIES and
// CONDITIONS blocks (and HEATTRANS with option WALL) replace those there,
// the rest of the text stays. The text is read as the preprocessor reads
// it (ConfigText): its comment lines stay comments, also inside a block,
// where each keeps its place before the item that followed it. A block the
// text lacks is written where the preprocessor looks for it: OPTIONS first
// (after the comment lines that head the text), SPECIES after OPTIONS,
// CONDITIONS after SPECIES.
void Project::_writeBlocks(QString& into, bool quiet) {
  // A text with a slip is not rewritten: the text rewritten would be read
  // otherwise than the text as it stands.
  if (ConfigText(into).slip().found()) return;
  const QString original = into;
  QString* text = &into;
  if (text->isEmpty()) *text = configBanner();

  // Writes the block `name` in place of the text's first one, or before line
  // `where` (from 0) when it has none; returns the line after the block.
  auto place = [&](const char* name, const QStringList& items, const QStringList& keys, int perLine,
                   std::function<int(const ConfigText&)> where, QChar fillerEnd = QChar()) {
    const ConfigText config(*text);
    const ConfigText::Block b = config.block(name);
    QStringList lines = config.lines();
    const QStringList block =
        _blockLines(QString::fromLatin1(name), items, keys, perLine, fillerEnd, _commentsOf(config, name));
    int at = 0;
    if (b.found()) {
      lines.remove(b.heading, b.end - b.heading + 1);
      at = b.heading;
    } else {
      at = where(config);
      // A text that does not end with a line feed gets one after the block.
      if (at >= lines.size()) lines << QString();
      at = std::min<int>(at, static_cast<int>(lines.size()) - 1);
    }
    for (qsizetype k = 0; k < block.size(); ++k) lines.insert(at + k, block[k]);
    *text = lines.join(QLatin1Char('\n'));
    return at + static_cast<int>(block.size());
  };
  // The line after the block `name` of a text (it has been written).
  auto after = [](const char* name) {
    return [name](const ConfigText& config) { return config.block(name).end + 1; };
  };
  auto keysOf = [](const QStringList& items, int width, int compare) {
    QStringList keys;
    for (const QString& item : items) keys << item.left(width).trimmed().toUpper().left(compare);
    return keys;
  };

  QStringList items;
  _scanFor(OOption::Option, nodes, items);
  const bool hadOptions = ConfigText(*text).block("OPTIONS").found();
  place("OPTIONS", items, keysOf(items, 6, 4), 7, [](const ConfigText& config) { return config.optionsPlace(); });

  // Without species nothing more is written, and an OPTIONS block the text
  // lacked (and the banner of an empty text) neither.
  auto giveUp = [&] {
    if (!hadOptions) *text = original;
  };
  const QString first = _firstSpecies(nodes);
  if (first.isEmpty()) {
    if (!quiet) logWarning({tr_(QStringLiteral("GENF_NO_BC"))});
    giveUp();
    return;
  }
  int firstIdx = -1;
  for (int i = 0; i < species.size(); ++i)
    if (species[i].compare(first, Qt::CaseInsensitive) == 0) {
      firstIdx = i;
      break;
    }
  if (firstIdx < 0) {
    if (!quiet)
      logWarning({"Project::generateFiles(). Unexpected error: Cannot find species", first,
                  "from boundary conditions in species list."});
    giveUp();
    return;
  }
  items.clear();
  QStringList keys;
  // Species are written in upper case, as the data files write them; the
  // marks typed behind them in the block (the flags the preprocessor reads)
  // stay with their species.
  auto speciesItem = [&](const QString& s, QChar mark) {
    const QString name = s.left(8).toUpper();
    if (mark.isNull() || !QStringLiteral("*+>$").contains(mark)) mark = QLatin1Char(',');
    items << name.leftJustified(8, QLatin1Char(' ')) + mark;
    keys << name.trimmed();
  };
  // The preprocessor numbers the species as the block lists them, and
  // numbers point into that list (the species of the induction time, the
  // first species written out): a block the text holds keeps its order,
  // names typed into it by hand included; a block deleted from the text
  // comes back in the order it was last written. Species of the project it
  // lacks follow it. A text that never had the block gets the species of
  // the first boundary condition first, then the others in the list's order.
  QSet<QString> listed;
  for (const SpeciesItem& item : _numberedSpecies(*text)) {
    speciesItem(item.name, item.mark);
    listed.insert(item.name.left(8).toUpper());
  }
  auto addMissing = [&](const QString& s) {
    if (listed.contains(s.left(8).toUpper())) return;
    listed.insert(s.left(8).toUpper());
    speciesItem(s, QChar());
  };
  addMissing(species[firstIdx]);
  for (const QString& s : std::as_const(species)) addMissing(s);
  place("SPECIES", items, keys, 7, after("OPTIONS"), QLatin1Char(','));

  items.clear();
  _scanFor(OOption::Condition, nodes, items);
  _scanFor(OOption::BoundaryCondition, nodes, items);
  place("CONDITIONS", items, keysOf(items, 8, 8), 1, after("SPECIES"));

  // With option WALL, the wall data follow the conditions block.
  const QString wall = getValueForOption(QStringLiteral("WALL"));
  if (!wall.isEmpty() && wall != tr_(QStringLiteral("OFF"))) {
    const ConfigText config(*text);
    const ConfigText::Block old = config.block("HEATTRANS");
    QVector<KeptComment> comments = _commentsOf(config, "HEATTRANS");
    QStringList lines = config.lines();
    if (old.found()) lines.remove(old.heading, old.end - old.heading + 1);
    *text = lines.join(QLatin1Char('\n'));
    items = _wallItems(nodes);
    const QStringList block =
        _blockLines(QStringLiteral("HEATTRANS"), items, keysOf(items, 8, 8), 1, QChar(), comments);
    const int at = ConfigText(*text).block("CONDITIONS").end + 1;
    lines = text->split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < block.size(); ++k) lines.insert(at + k, block[k]);
    *text = lines.join(QLatin1Char('\n'));
  }
}

const QString* Project::_configText() const {
  for (const SchemeExtra& e : extras)
    if (e.id == QLatin1String("CUSTOM_INP")) return &e.text;
  return nullptr;
}

bool Project::configDiffersFromOptions() const {
  const QString* now = _configText();
  // A text with a slip is not what the Options page writes: its blocks
  // wait for the mend (and the Options page cannot mend it).
  if (now != nullptr && !nodes.isEmpty() && ConfigText(*now).slip().found()) return true;
  return now != nullptr && !nodes.isEmpty() && _generatedBlocks(*now) != _generatedBlocks(configFromOptions());
}

QString Project::configFromOptions() const {
  const QString* now = _configText();
  QString text = now != nullptr ? *now : QString();
  if (nodes.isEmpty()) return text;
  const_cast<Project*>(this)->_writeBlocks(text, true);
  return text;
}

namespace {

// The lines of `text` without a line end's carriage return and blanks at the end.
QStringList plainLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines) {
    while (!l.isEmpty() && (l.endsWith(QLatin1Char('\r')) || l.endsWith(QLatin1Char(' ')))) l.chop(1);
  }
  return lines;
}

}  // namespace

QStringList Project::linesARewriteDrops() const {
  const QString* now = _configText();
  if (now == nullptr || nodes.isEmpty()) return {};
  QStringList after = plainLines(_generatedBlocks(configFromOptions()));
  QStringList dropped;
  for (const QString& line : plainLines(_generatedBlocks(*now))) {
    if (line.trimmed().isEmpty()) continue;
    const qsizetype at = after.indexOf(line);
    if (at >= 0)
      after.removeAt(at);
    else
      dropped << line;
  }
  return dropped;
}

namespace {

// An item of the Config text as the preprocessor takes it: the value it
// is compared by (an option's as a run takes it, a condition's as
// written) and the item as the Options page quotes it.
struct TextItem {
  QString value;
  QString shown;
};

// The items of the first OPTIONS or CONDITIONS block of a Config text as
// the preprocessor reads them (ConfigText: comment lines passed over, the
// columns of its line kinds, names compared as its readers compare them),
// by key: an option by the option it sets, a condition by its key. The
// first item of a key counts.
QHash<QString, TextItem> blockItems(const ConfigText& config, const char* keyword) {
  QHash<QString, TextItem> items;
  if (QLatin1String(keyword) == QLatin1String("OPTIONS")) {
    for (const ConfigText::OptionItem& o : config.optionItems()) {
      const QString key = o.option.isEmpty() ? o.name.toUpper() : o.option.toUpper();
      const QString name = o.name.toUpper();
      if (!items.contains(key))
        items.insert(key, {QString::number(o.value), o.written.isEmpty() ? name : name + QLatin1Char(' ') + o.written});
    }
  } else {
    for (const ConfigText::ConditionItem& c : config.conditionItems())
      if (!items.contains(c.key)) items.insert(c.key, {c.value, c.value});
  }
  return items;
}

// The key an item of the Options page is found by in blockItems.
QString itemKey(const QString& name, bool isOption) {
  if (!isOption) return ConfigText::conditionKey(name);
  const QString option = ConfigText::optionOf(name);
  return option.isEmpty() ? name.left(6).trimmed().toUpper() : option.toUpper();
}

// Whether the value `inText` of a condition in the configuration text is
// read as the number `written` that the Options page writes.
bool sameCondition(const QString& written, const QString& inText) {
  if (written == inText) return true;
  // Both as the preprocessor reads them in the value columns (without a
  // decimal point a field is read in hundredths: another number, refused).
  const std::optional<double> a = ConfigText::conditionFieldValue(written);
  const std::optional<double> b = ConfigText::conditionFieldValue(inText);
  return a && b && *a == *b;
}

}  // namespace

QVector<Project::PageValue> Project::pageValuesNotRun() const {
  QVector<PageValue> out;
  const QString* now = _configText();
  if (now == nullptr || nodes.isEmpty()) return out;
  const ConfigText config(*now);
  const QHash<QString, TextItem> textOptions = blockItems(config, "OPTIONS");
  const QHash<QString, TextItem> textConditions = blockItems(config, "CONDITIONS");
  const QString off = tr_(QStringLiteral("OFF"));
  std::function<void(const QVector<SchemeNode*>&)> walk = [&](const QVector<SchemeNode*>& list) {
    for (SchemeNode* n : list) {
      if (!n->children.isEmpty()) {
        walk(n->children);
        continue;
      }
      const OOption* o = n->option;
      if (o == nullptr || o->configType < OOption::Option || o->configType > OOption::BoundaryCondition) continue;
      if (isWallItem(o->name) || !isForThePreprocessor(o->name)) continue;
      // The item the page writes for this row (none for "off").
      QStringList items;
      const_cast<Project*>(this)->_scanFor(o->configType, QVector<SchemeNode*>{n}, items);
      const bool isOption = o->configType == OOption::Option;
      QString name = o->configType == OOption::BoundaryCondition ? o->name.mid(3) : o->name;
      name = name.left(isOption ? 6 : 8).trimmed().toUpper();
      const QString key = itemKey(name, isOption);
      const QHash<QString, TextItem>& inText = isOption ? textOptions : textConditions;
      const bool pageWrites = !items.isEmpty();
      QString pageValue;
      if (pageWrites) {
        // The item the page writes, read as the text's items are: an
        // option's value as a run takes it.
        const QString& item = items.first();
        pageValue = isOption ? QString::number(opt::taken_as(item.mid(6, 3).trimmed().toInt()))
                             : item.mid(9, kConditionWidth).trimmed();
      }
      const bool textHas = inText.contains(key);
      bool same = false;
      if (!pageWrites)
        same = !textHas;
      else if (textHas)
        same = isOption ? inText.value(key).value == pageValue : sameCondition(pageValue, inText.value(key).value);
      if (same) continue;
      PageValue v;
      v.node = n;
      v.label = o->text.isEmpty() ? o->name : o->text;
      v.pageValue = n->value.trimmed().compare(off, Qt::CaseInsensitive) == 0 ? off : n->value.trimmed();
      const QString held = inText.value(key).shown;
      if (textHas) v.textItem = isOption ? held : name + QStringLiteral(" = ") + held;
      out << v;
    }
  };
  walk(nodes);
  return out;
}

QStringList Project::pageValuesNotRunText() const {
  QStringList out;
  for (const PageValue& v : pageValuesNotRun())
    out << (v.textItem.isEmpty() ? tr_(QStringLiteral("PAGE_VALUE_NOT_IN_CONFIG")).arg(v.label, v.pageValue)
                                 : tr_(QStringLiteral("PAGE_VALUE_CONFIG_HAS")).arg(v.label, v.pageValue, v.textItem));
  return out;
}

QStringList Project::typedLinesOf(const QStringList& lines) const {
  // The names the Options page writes: those of its rows (a boundary
  // condition without its "BC_") and the species.
  QSet<QString> known;
  std::function<void(const QVector<SchemeNode*>&)> collect = [&](const QVector<SchemeNode*>& list) {
    for (const SchemeNode* n : list) {
      if (n->option != nullptr) {
        QString name = n->option->name.toUpper();
        if (n->option->configType == OOption::BoundaryCondition) name = name.mid(3);
        known.insert(name.left(6));
        known.insert(name.left(8));
      }
      collect(n->children);
    }
  };
  collect(nodes);
  for (const QString& sp : species) known.insert(sp.left(8).toUpper());
  for (const char* word : {"OPTIONS", "SPECIES", "CONDITIONS", "HEATTRANS", "END"}) known.insert(QLatin1String(word));
  static const QRegularExpression separators(QStringLiteral("[\\s=/,*+>$]+"));
  QStringList typed;
  for (const QString& line : lines) {
    bool any = false, unknown = false;
    for (const QString& word : line.split(separators, Qt::SkipEmptyParts)) {
      bool number = false;
      QString(word).replace(QLatin1Char('D'), QLatin1Char('E')).toDouble(&number);
      if (number || word.startsWith(QLatin1Char('.')) || word.at(0).isDigit() || word.startsWith(QLatin1Char('-')))
        continue;
      any = true;
      if (!known.contains(word.toUpper())) unknown = true;
    }
    if (!any || unknown) typed << line;
  }
  return typed;
}


}  // namespace qelgui
