// The result table: fixed-width columns read from the result file while
// the engine runs and once more at the end of a run.

#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"

namespace qelgui {

void Project::readOutput() {
  _readOutFile(false);
  _updateSimTime();
}

void Project::_restartOutReading() {
  readOffset = 0;
  readInZone = false;
  zoneTable = false;
  tablesBegun = 0;
  stateFirstRow = 0;
  stateEndRow = -1;
  tableStarts.clear();
}

void Project::_readOutFile(bool final) {
  if (datafile.isEmpty()) return;
  readTimer->stop();
  QFile f(QDir(path).filePath(datafile));
  bool more = false;
  if (f.open(QIODevice::ReadOnly)) {
    more = _readOutData(f, final);
    f.close();
  }
  // The engine makes the file some time after it starts: while the run goes
  // on the polls go on, whether or not the file is there yet. A poll that
  // left lines unread is followed by the next at once.
  if (status == Running) readTimer->start(more ? 0 : kPollMs);
}

bool Project::_readOutData(QIODevice& device, bool final) {
  // A field width below 1 cannot cut a line into columns.
  if (fieldsize < 1) return false;
  if (!device.seek(readOffset)) return false;
  const qint64 start = readOffset;
  qint64 pos = readOffset;
  qsizetype n = outData.size();
  // Lines that are skipped are not consumed, so the state below is rebuilt
  // from the skipped lines at every call.
  bool afterDataMark = false;  // a ">DATA" line has been passed: a title line follows
  bool inZoneBlock = readInZone;
  bool zoneAtPos = readInZone;
  bool skipZone = false;  // a multi-zone block left out (its lines are not consumed)  // the block state at pos, where the next call starts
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
  for (;;) {
    const bool budgetSpent = !final && status == Running && pos - start >= kPollBytes;
    if (device.atEnd() || budgetSpent) {
      readOffset = pos;
      readInZone = zoneAtPos;
      return budgetSpent;
    }
    const QByteArray line = device.readLine();
    // While the engine runs, a line is taken once its end is written; the
    // rest of a line still being written is read again at the next call.
    if (!final && !line.endsWith('\n')) continue;
    if (line.trimmed().isEmpty()) continue;
    const char first = line.at(0);
    bool zoneTitle = false;
    if (first == '%') {
      if (line.startsWith("%>")) {
        inZoneBlock = true;
        afterDataMark = true;
        continue;
      }
      if (line.startsWith("%<")) {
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
      afterDataMark = true;
      continue;
    }
    if (pos == 0 || afterDataMark || zoneTitle) {
      ++tablesBegun;
      QVector<QString> titles;
      for (const QByteArray& fld : fields(zoneTitle ? line.mid(1) : line)) {
        QByteArray b = fld;
        const qsizetype zero = b.indexOf('\0');
        if (zero >= 0) b.truncate(zero);
        titles.append(QString::fromLatin1(b).trimmed());
      }
      bool same = pos != 0 && titles.size() == outData.size();
      for (qsizetype k = 0; same && k < titles.size(); ++k) same = titles[k] == outData[k].name;
      if (!same) {
        // A new table: the first one, or a later data set with other columns.
        for (OutData& c : outData) c.values.clear();
        outData.clear();
        for (const QString& t : titles) {
          OutData c;
          c.name = t;
          outData.append(c);
        }
        n = outData.size();
        zoneTable = zoneTitle;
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
      const QVector<QByteArray> f = fields(line);
      for (qsizetype k = 0; k < n; ++k) {
        bool ok = false;
        float v = k < f.size() ? QString::fromLatin1(f[k]).trimmed().toFloat(&ok) : 0.0f;
        if (!ok) v = 0.0f;
        outData[k].values.append(v);
      }
      afterDataMark = false;
    }
    pos = device.pos();
    zoneAtPos = inZoneBlock;
  }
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
      emit outDataUpdated();
      return;
    }
  }
}

int Project::progressPromille() const {
  double done = currentTime;
  double total = duration;
  if (!dataSetEnds.isEmpty()) {
    // Each data set's table starts its time again: the sets before the
    // running one count whole.
    const int running = std::clamp(tablesBegun - 1, 0, static_cast<int>(dataSetEnds.size()) - 1);
    total = 0.0;
    for (int k = 0; k < dataSetEnds.size(); ++k) {
      total += dataSetEnds[k];
      if (k < running) done += dataSetEnds[k];
    }
  }
  if (total <= 0.0) return -1;
  return static_cast<int>(std::clamp(done / total, 0.0, 1.0) * 1000.0);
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
  bool ok = false;
  const float v = getValueForOption(opt).toFloat(&ok);
  return ok ? v : 0.0f;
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
  QByteArray out;
  for (const OutData& c : std::as_const(outData)) out += c.name.toLatin1() + '\t';
  out += '\n';
  const QLocale c = QLocale::c();
  const qsizetype rows = outData.first().values.size();
  for (qsizetype r = 0; r < rows; ++r) {
    for (const OutData& col : std::as_const(outData)) {
      const double v = r < col.values.size() ? static_cast<double>(col.values[r]) : 0.0;
      out += c.toString(v, 'g', 6).toLatin1() + '\t';
    }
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
