#include "gui/core/profile.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include "gui/core/log.h"

namespace qelgui {

namespace {
constexpr qint32 kEndMarker = 65535;

void prepare(QDataStream& s) {
  s.setVersion(QDataStream::Qt_4_6);
  s.setByteOrder(QDataStream::BigEndian);
  s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}
}  // namespace

int Profile::newProfile(const QString& profileName, const QVector<OutData>* columns, const QString* computeText,
                        int step, const QString& startMark, const QString& endMark, int blockIndex) {
  if (columns == nullptr || computeText == nullptr) return 9;
  if (columns->isEmpty() || columns->first().values.isEmpty() || computeText->isEmpty()) return 1;
  if (step < 0 || step >= columns->first().values.size()) return 3;
  logDebug({"Searching time step #", step, ", Start with", startMark, ", Stop with", endMark});
  if (startMark.isEmpty() || endMark.isEmpty()) return 3;

  const QString& t = *computeText;
  const int wanted = blockIndex < 0 ? step : blockIndex;
  int occurrence = -1;
  qsizetype start = -1;
  for (qsizetype pos = t.indexOf(startMark); pos >= 0; pos = t.indexOf(startMark, pos + 1)) {
    if (++occurrence == wanted) {
      start = pos;
      break;
    }
  }
  qsizetype end = -1;
  if (start >= 0) {
    logDebug({"The profile #", step, "has been found:"});
    end = t.indexOf(endMark, start + startMark.size());
  }
  if (start < 0 || end < 0) {
    logDebug({"I was unable to find the profile #", step});
    return 3;
  }
  QString block = t.mid(start, end + endMark.size() - start);

  const qsizetype timePos = block.indexOf(QLatin1String("TIME"), 0, Qt::CaseInsensitive);
  if (timePos >= 0) {
    const qsizetype p = timePos + 4;
    if (p < block.size() && block[p] != QLatin1Char('\r') && block[p] != QLatin1Char('\n')) {
      qsizetype eol = -1;
      for (qsizetype k = p; k < block.size(); ++k)
        if (block[k] == QLatin1Char('\r') || block[k] == QLatin1Char('\n')) {
          eol = k;
          break;
        }
      if (eol >= 0) block.replace(p, eol - p, QStringLiteral(" (S)  0.000E+00     0.000E+00"));
    }
  }

  clear();
  name = profileName;
  text = block;
  for (const OutData& c : *columns) {
    ProfData d;
    d.name = c.name;
    d.value = step < c.values.size() ? c.values[step] : 0.0f;
    values.append(d);
  }
  return 0;
}

void Profile::clear() {
  name = QString();
  text = QString();
  values.clear();
}

void Profile::setName(const QString& n) {
  const QString trimmed = n.trimmed();
  if (trimmed.isEmpty()) return;
  logDebug({"Profile name has been changed from", name, "to", n});
  name = trimmed;
}

QString Profile::encode() const {
  if (name.isEmpty()) {
    logWarning({"Profile::encode(). Cannot Encode profile: No profile name has been specified."});
    return QStringLiteral("");
  }
  if (text.isEmpty() || values.isEmpty()) return QStringLiteral("");
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  prepare(out);
  out << name << text << static_cast<qint32>(values.size());
  for (const ProfData& d : values) out << d.name << static_cast<double>(d.value);
  out << kEndMarker;
  return QString::fromLatin1(bytes.toBase64());
}

QVector<Profile*> Profile::decode(const QString& encoded) {
  QVector<Profile*> result;
  const QByteArray bytes = QByteArray::fromBase64(encoded.toLatin1());
  QDataStream in(bytes);
  prepare(in);
  while (!in.atEnd()) {
    QString n, t;
    qint32 count = 0;
    in >> n >> t >> count;
    if (in.status() != QDataStream::Ok || n.isEmpty() || t.isEmpty() || count < 0) {
      logWarning({"Profile::decode(). Cannot decode, Source is corrupted (header)."});
      return result;
    }
    auto* p = new Profile;
    p->name = n;
    p->text = t;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
      ProfData d;
      double v = 0.0;
      in >> d.name >> v;
      d.value = static_cast<float>(v);
      p->values.append(d);
    }
    qint32 marker = 0;
    in >> marker;
    if (in.status() != QDataStream::Ok || marker != kEndMarker) {
      logWarning({"Profile::decode(). Cannot decode, Source is corrupted (end marker)."});
      delete p;
      return result;
    }
    result.append(p);
  }
  logDebug({"Loaded", static_cast<int>(result.size()), "profiles."});
  return result;
}

}  // namespace qelgui
