// The result table: fixed-width columns read from the result file while
// the engine runs and once more at the end of a run.

#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "gui/core/configtext.h"
#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"

namespace qelgui {

void Project::readOutput() {
  // A run folder replaced during the run holds another table, or none.
  if (isRunning() && folderCheck && _folderLostInRun()) return;
  const bool more = _readOutFile(false), due = !lastDataSignal.isValid() || lastDataSignal.elapsed() >= kPollMs;
  // While the polls catch up with a table that has grown fast, the views
  // (which redraw every row) hear of the new rows once in a poll interval.
  if (more && !due) return;
  _updateSimTime();
  lastDataSignal.start();
}

void Project::_restartOutReading() {
  readOffset = 0;
  readInZone = false;
  zoneTable = false;
  tablesBegun = 0;
  firstDataSet = 1;
  stateFirstRow = 0;
  stateEndRow = -1;
  tableStarts.clear();
  speciesValues.clear();
  lastDataSignal.invalidate();
}

bool Project::_readOutFile(bool final) {
  if (datafile.isEmpty()) return false;
  readTimer->stop();
  QFile f(QDir(path).filePath(datafile));
  bool more = false;
  if (f.open(QIODevice::ReadOnly)) {
    more = _readOutData(f, final);
    f.close();
  }
  // The engine makes the file some time after it starts: while the run goes
  // on the polls go on, whether or not the file is there yet. A poll that
  // left lines unread is followed by the next after a short pause, in which
  // the window handles what the user does. A stopped run is polled no more.
  if (status == Running && !stopped) readTimer->start(more ? kCatchUpPauseMs : kPollMs);
  return more;
}

namespace {

// A column title: the field's bytes up to a NUL, trimmed.
QString columnTitle(QByteArray field) {
  const qsizetype zero = field.indexOf('\0');
  if (zero >= 0) field.truncate(zero);
  return QString::fromLatin1(field).trimmed();
}

// The number in text[0, n), blanks around it allowed; 0 when there is none
// (or more than one word). Read in double precision: the result file
// writes nine significant digits, more than a float keeps.
double fieldValue(const char* text, qsizetype n) {
  const char* b = text;
  const char* e = text + n;
  while (b < e && (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n' || e[-1] == '\0')) --e;
  if (b == e) return 0.0;
  if (*b == '+') ++b;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || end != e) {
    // Fortran's D exponent, an exponent without its letter (1.23456-150),
    // or text that is not a number.
    QString t = QString::fromLatin1(b, e - b).replace(QLatin1Char('D'), QLatin1Char('E'));
    bool ok = false;
    v = t.toDouble(&ok);
    if (!ok) {
      const qsizetype sign = std::max(t.lastIndexOf(QLatin1Char('-')), t.lastIndexOf(QLatin1Char('+')));
      if (sign > 0 && t.at(sign - 1).isDigit()) v = t.insert(sign, QLatin1Char('E')).toDouble(&ok);
    }
    if (!ok) return 0.0;
  }
  return v;
}

// A value kept in both precisions.
void appendValue(OutData& column, double v) {
  column.precise.append(v);
  column.values.append(static_cast<float>(v));
}

}  // namespace

void Project::_takeRow(const char* line, qsizetype length, bool inZoneBlock) {
  const qsizetype n = outData.size();
  if (inZoneBlock) {
    // The words of the line.
    qsizetype i = 0, k = 0;
    for (; k < n; ++k) {
      while (i < length && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
      const qsizetype from = i;
      while (i < length && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
      appendValue(outData[k], i > from ? fieldValue(line + from, i - from) : 0.0);
    }
    return;
  }
  for (qsizetype k = 0; k < n; ++k) {
    const qsizetype from = k * fieldsize;
    const qsizetype len = from < length ? std::min<qsizetype>(fieldsize, length - from) : 0;
    appendValue(outData[k], len > 0 ? fieldValue(line + from, len) : 0.0);
  }
}

bool Project::_readOutData(QIODevice& device, bool final) {
  // A field width below 1 cannot cut a line into columns.
  if (fieldsize < 1) return false;
  if (!device.seek(readOffset)) return false;
  const qint64 start = readOffset;
  // While the engine runs a poll reads a bounded piece of what is new (the
  // whole of a line longer than that); the end of a run reads the rest.
  const bool bounded = !final && status == Running;
  QByteArray buffer = bounded ? device.read(kPollBytes) : device.readAll();
  if (bounded)
    while (!device.atEnd() && buffer.indexOf('\n') < 0) {
      const QByteArray more = device.read(kPollBytes);
      if (more.isEmpty()) break;
      buffer += more;
    }
  const bool unread = bounded && !device.atEnd();
  qsizetype pos = 0;  // behind the last line taken, in the buffer
  // Lines that are skipped are not consumed, so the state below is rebuilt
  // from the skipped lines at every call.
  bool afterDataMark = false;  // a ">DATA" line has been passed: a title line follows
  bool inZoneBlock = readInZone;
  bool zoneAtPos = readInZone;   // the block state at pos, where the next call starts
  bool skipZone = false;         // a multi-zone block left out (its lines are not consumed)
  // A multi-zone block has its own layout (narrower columns, a title line
  // that begins with "%"): its fields are the words of the line.
  auto fields = [this, &inZoneBlock](const QByteArray& line) {
    QVector<QByteArray> out;
    if (inZoneBlock) {
      for (const QByteArray& w : line.simplified().split(' '))
        if (!w.isEmpty()) out.append(w);
      return out;
    }
    const qsizetype count = (line.size() + fieldsize - 1) / fieldsize;
    for (qsizetype k = 0; k < count; ++k) out.append(line.mid(k * fieldsize, fieldsize));
    return out;
  };
  const char* data = buffer.constData();
  const qsizetype size = buffer.size();
  qsizetype next = 0;  // where the next line begins
  while (next < size) {
    const qsizetype from = next;
    const char* nl = static_cast<const char*>(std::memchr(data + from, '\n', static_cast<size_t>(size - from)));
    const bool complete = nl != nullptr;
    const qsizetype length = complete ? nl - (data + from) + 1 : size - from;
    next = from + length;
    // While the engine runs, a line is taken once its end is written; the
    // rest of a line still being written is read again at the next call.
    // A run that was stopped may have been ended in the middle of a row:
    // its last line without an end is not a row.
    if (!complete && (!final || (stopped && status == Running))) break;
    const char* line = data + from;
    bool blank = true;
    for (qsizetype i = 0; i < length && blank; ++i) blank = line[i] == ' ' || line[i] == '\t' || line[i] == '\r' ||
                                                            line[i] == '\n' || line[i] == '\f' || line[i] == '\v';
    if (blank) continue;
    const char first = line[0];
    bool zoneTitle = false;
    if (first == '%') {
      if (length >= 2 && line[1] == '>') {
        inZoneBlock = true;
        afterDataMark = true;
        continue;
      }
      if (length >= 2 && line[1] == '<') {
        inZoneBlock = false;
        skipZone = false;
        continue;
      }
      zoneTitle = inZoneBlock;
      if (!zoneTitle) continue;
      // The averages of a multi-zone run are a table of their own; beside
      // the table of an ordinary data set they are left out.
      if (!outData.isEmpty() && !zoneTable) skipZone = true;
    }
    if (skipZone) continue;
    if (first == '<') continue;
    if (first == '>') {
      // ">DATA", the count of its rows (five digits, or ten in a block of
      // more rows) and what the species columns hold.
      if (length > 5 && std::memcmp(line, ">DATA", 5) == 0) {
        qsizetype at = 5;
        while (at < length && line[at] == ' ') ++at;
        while (at < length && ((line[at] >= '0' && line[at] <= '9') || line[at] == '*')) ++at;
        const QString what = QString::fromLatin1(line + at, length - at).trimmed();
        if (!what.isEmpty()) speciesValues = what;
      }
      afterDataMark = true;
      continue;
    }
    const bool atStart = start + pos == 0;
    if (atStart || afterDataMark || zoneTitle) {
      ++tablesBegun;
      const QByteArray titleLine = QByteArray::fromRawData(line + (zoneTitle ? 1 : 0), length - (zoneTitle ? 1 : 0));
      QVector<QString> titles;
      for (const QByteArray& fld : fields(titleLine)) titles.append(columnTitle(fld));
      bool same = !atStart && titles.size() == outData.size();
      for (qsizetype k = 0; same && k < titles.size(); ++k) same = titles[k] == outData[k].name;
      if (!same) {
        // A new table: the first one, or a later data set with other columns.
        for (OutData& c : outData) c.values.clear(), c.precise.clear();
        outData.clear();
        for (const QString& t : titles) {
          OutData c;
          c.name = t;
          outData.append(c);
        }
        zoneTable = zoneTitle;
        firstDataSet = std::max(1, tablesBegun);
        // The old columns are gone: views must drop what they hold of them
        // now, not only once the first time value of the new table arrives.
        emit outDataUpdated();
      }
      // A further data set's rows go on in the same columns from here.
      const int rowsNow = outData.isEmpty() ? 0 : static_cast<int>(outData.first().values.size());
      if (!same) tableStarts.clear();
      if (rowsNow > 0 && (tableStarts.isEmpty() || tableStarts.last() < rowsNow)) tableStarts.append(rowsNow);
      // The engine rewrites its state blocks for every single-zone data set
      // and writes none for a multi-zone one: they belong to the rows of the
      // last single-zone table.
      if (!zoneTitle) {
        stateFirstRow = rowsNow;
        stateEndRow = -1;
      } else if (!same) {
        stateFirstRow = stateEndRow = 0;
      } else if (stateEndRow < 0) {
        stateEndRow = rowsNow;
      }
      afterDataMark = false;
    } else {
      _takeRow(line, length, inZoneBlock);
      afterDataMark = false;
    }
    pos = next;
    zoneAtPos = inZoneBlock;
  }
  readOffset = start + pos;
  readInZone = zoneAtPos;
  return unread;
}

namespace {

// The column the run advances in: the time, or in the detonation model the
// distance behind the shock ("x(m)"), which runs up to TEND as the time does.
bool isRunColumn(const QString& name, const QString& timefield) {
  return name.compare(timefield, Qt::CaseInsensitive) == 0 || name == QLatin1String("x(m)");
}

}  // namespace

void Project::_updateSimTime() {
  for (const OutData& c : std::as_const(outData)) {
    if (isRunColumn(c.name, timefield) && !c.values.isEmpty()) {
      currentTime = c.values.last();
      _noteProgress();
      emit outDataUpdated();
      return;
    }
  }
}

void Project::_noteProgress() {
  progressNow.promille = progressPromille();
  progressNow.dataSet = lastDataSet();
  progressNow.dataSets = dataSetCount();
  progressNow.time = currentTime;
  emit progressChanged();
}

int Project::progressPromille() const {
  double done = currentTime;
  double total = duration;
  if (!dataSetEnds.isEmpty()) {
    // Each data set's table starts its time again: the sets before the
    // running one count whole. The running one is that of the last row,
    // whose time this is (a table begun without rows yet has no time).
    const int rowSet = lastDataSet();
    const int running =
        std::clamp((rowSet > 0 ? rowSet : tablesBegun) - 1, 0, static_cast<int>(dataSetEnds.size()) - 1);
    total = 0.0;
    for (int k = 0; k < dataSetEnds.size(); ++k) {
      total += dataSetEnds[k];
      if (k < running) done += dataSetEnds[k];
    }
  }
  if (total <= 0.0) return -1;
  return static_cast<int>(std::clamp(done / total, 0.0, 1.0) * 1000.0);
}

QString Project::percentText(int promille) {
  // Whole promille in tenths of a percent: exact, without a rounding of
  // the product promille * 0.1.
  const int magnitude = promille < 0 ? -promille : promille;
  return QStringLiteral("%1%2.%3")
      .arg(promille < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 10)
      .arg(magnitude % 10);
}

int Project::dataSetOfRow(int row) const {
  if (outData.isEmpty() || row < 0 || row >= outData.first().values.size()) return 0;
  const auto later = std::upper_bound(tableStarts.cbegin(), tableStarts.cend(), row);
  return firstDataSet + static_cast<int>(later - tableStarts.cbegin());
}

int Project::lastDataSet() const {
  if (outData.isEmpty() || outData.first().values.isEmpty()) return 0;
  return dataSetOfRow(static_cast<int>(outData.first().values.size()) - 1);
}

int Project::dataSetCount() const {
  return std::max(static_cast<int>(dataSetEnds.size()), lastDataSet());
}

QVector<float> Project::dataSetEndsOf(QIODevice& problemFile) {
  // The record of a data set's times: " TB,TE,NT   " and the start time,
  // the end time and the number of output times in 12-character fields.
  static const QByteArray mark(" TB,TE,NT   ");
  QVector<float> ends;
  while (!problemFile.atEnd()) {
    const QByteArray line = problemFile.readLine();
    if (!line.startsWith(mark)) continue;
    bool ok = false;
    const float end = line.mid(mark.size() + 12, 12).trimmed().replace('D', 'E').toFloat(&ok);
    ends.append(ok && end > 0.0f ? end : 0.0f);
  }
  return ends;
}

int Project::stateBlockOfRow(int step) const {
  if (outData.isEmpty()) return -1;
  const int rows = static_cast<int>(outData.first().values.size());
  const int end = stateEndRow < 0 ? rows : std::min(stateEndRow, rows);
  if (step < stateFirstRow || step >= end) return -1;
  return step - stateFirstRow;
}

bool Project::rowWithoutStateBlock(int step) const {
  if (outData.isEmpty()) return false;
  bool blocks = false;
  for (const SchemeExtra& e : extras)
    if (e.id == QLatin1String("COMPUT_DATA")) blocks = !e.text.isEmpty();
  if (!blocks) return false;
  const bool rowExists = step >= 0 && step < outData.first().values.size();
  return rowExists && stateBlockOfRow(step) < 0;
}

int Project::getTimeFieldIdx() const {
  const QString& field = options->getTimefield();
  if (outData.isEmpty() || field.isEmpty()) return -1;
  for (int i = 0; i < outData.size(); ++i)
    if (outData[i].name == field) return i;
  for (int i = 0; i < outData.size(); ++i)
    if (isRunColumn(outData[i].name, field)) return i;
  return -1;
}

int Project::getRFieldIdx() const {
  const QString& field = options->getCoordfield();
  if (outData.isEmpty() || field.isEmpty()) return -1;
  for (int i = 0; i < outData.size(); ++i)
    if (outData[i].name == field) return i;
  return -1;
}

float Project::getMaximalR() {
  const QString& opt = options->getMaxroption();
  if (opt.isEmpty()) return 0.0f;
  const ConfigText::TypedNumber n = ConfigText::typedNumber(getValueForOption(opt));
  return n.number && std::isfinite(static_cast<float>(n.value)) ? static_cast<float>(n.value) : 0.0f;
}

QString Project::resultText(const OutData& column, qsizetype row) {
  return resultNumber(row < column.precise.size()  ? column.precise[row]
                      : row < column.values.size() ? static_cast<double>(column.values[row])
                                                   : 0.0);
}

QString Project::resultNumber(double v) {
  // The fewest digits that read back as the value, laid out as %g lays
  // out that many (0.0003, 1e-05, 1234567).
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general);
  return ec == std::errc() ? QString::fromLatin1(text, end - text) : QString::number(v, 'g', 17);
}

bool Project::exportOutData(const QString& fileName) {
  exportError.clear();
  if (outData.isEmpty()) {
    exportError = tr_(QStringLiteral("EXPORT_NO_RESULTS"));
    logWarning({"Project::exportOutData(). No simulation data to export."});
    return false;
  }
  logDebug({"Exporting Simulation Data to", fileName});
  const QString full = QDir(path).absoluteFilePath(fileName);
  QFile f(full);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    exportError = tr_(QStringLiteral("EXPORT_CANNOT_OPEN")).arg(full, f.errorString());
    logWarning({"Project::exportOutData().", tr_(QStringLiteral("FILE_OPEN")).replace(QLatin1String("%NAME"), full)});
    return false;
  }
  // The first column says which data set a row belongs to: the tables of a
  // scan follow one another in the same columns.
  // A tab stands between two fields, none after the last.
  QByteArray out = QByteArray(kExportDataSetTitle);
  for (const OutData& c : std::as_const(outData)) out += '\t' + c.name.toLatin1();
  out += '\n';
  const qsizetype rows = outData.first().values.size();
  for (qsizetype r = 0; r < rows; ++r) {
    out += QByteArray::number(dataSetOfRow(static_cast<int>(r)));
    // Every digit the result file gave: the shortest text that reads back
    // as the value read (0.295858634E+000 -> 0.295858634).
    for (const OutData& col : std::as_const(outData)) out += '\t' + resultText(col, r).toLatin1();
    out += '\n';
  }
  if (f.write(out) != out.size() || !f.flush()) {
    exportError = tr_(QStringLiteral("EXPORT_CANNOT_WRITE")).arg(full, f.errorString());
    logWarning({"Project::exportOutData().", exportError});
    return false;
  }
  f.close();
  logDebug({"Simulation data has been exported successfully."});
  return true;
}

void Project::testRead() {
  _readOutFile(true);
  exportOutData(QStringLiteral("test87.txt"));
}

}  // namespace qelgui
