#include "gui/core/translation.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>

#include "gui/core/log.h"

namespace qelgui {

Translation translator{QString()};

Translation::Translation(const QString& file) {
  if (!file.isEmpty()) load(file);
}

bool Translation::load(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    logCritical({"Translation::load(). Cannot open", file});
    return false;
  }
  QDomDocument doc;
  QString error;
  int line = 0, column = 0;
  if (!doc.setContent(&f, false, &error, &line, &column)) {
    logCritical({"Translation::load(). XML Error (row", line, ", col", column, "):", error});
    return false;
  }
  items.clear();
  const int count = readMainNode(doc.documentElement());
  if (count > 0) {
    logDebug({"Options::loadOptions(). Loaded", static_cast<int>(items.size()), "translations"});
    return true;
  }
  logCritical({"Options::loadOptions(). No valid translations have been found."});
  return false;
}

int Translation::readMainNode(const QDomNode& root) {
  int count = 0;
  for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (!n.isElement() || !n.hasChildNodes()) continue;
    const QDomElement e = n.toElement();
    const QString tag = e.tagName().toLower();
    if (tag != QLatin1String("tag")) {
      logWarning({"Options::readNode(). Unknown tag", tag, "in TRANSLATIONS (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")"});
      continue;
    }
    ++count;
    TranslationItem item;
    item.id = e.attribute(QStringLiteral("id")).trimmed().toUpper();
    if (item.id.isEmpty()) {
      logWarning({"Translation::readNode(). No Name specified for TAG (row", n.lineNumber(), ", col",
                  n.columnNumber(), "). Skipped..."});
      continue;
    }
    if (translationId(item.id) != -1) {
      logWarning({"Options::readNode(). Repeated Tag", item.id, "in TRANSLATIONS (row", n.lineNumber(), ", col",
                  n.columnNumber(), "). Skipped..."});
      continue;
    }
    readItem(n, item);
    if (item.en.isEmpty())
      logWarning({"Translation::readNode(). No English translation found in TAG (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")."});
    if (item.de.isEmpty())
      logWarning({"Translation::readNode(). No German translation found in TAG (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")."});
    if (item.ru.isEmpty())
      logWarning({"Translation::readNode(). No Russian translation found in TAG (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")."});
    items.append(item);
  }
  return count;
}

void Translation::readItem(const QDomNode& node, TranslationItem& item) {
  if (item.id.isEmpty()) return;
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (!n.isElement() || !n.hasChildNodes()) continue;
    const QDomElement e = n.toElement();
    const QString tag = e.tagName().toLower();
    if (tag == QLatin1String("en"))
      item.en = e.text();
    else if (tag == QLatin1String("de"))
      item.de = e.text();
    else if (tag == QLatin1String("ru"))
      item.ru = e.text();
    else
      logWarning({"Translation::readItem(). Unknown language id", tag, "in TAG", item.id, "(row", n.lineNumber(),
                  ", col", n.columnNumber(), ")"});
  }
}

namespace {

// Identifiers that were once spelt otherwise: a table that still has the old
// spelling (one written for an earlier version) serves the new one, and the
// old one is still understood.
constexpr const char* kRenamedIds[][2] = {{"PRJ_UKNOWNERR", "PRJ_UNKNOWNERR"}};

QString otherSpelling(const QString& id) {
  for (const auto& pair : kRenamedIds) {
    if (id == QLatin1String(pair[0])) return QLatin1String(pair[1]);
    if (id == QLatin1String(pair[1])) return QLatin1String(pair[0]);
  }
  return QString();
}

}  // namespace

int Translation::translationId(QString id) const {
  id = id.toUpper().trimmed();
  if (id.isEmpty()) return -1;
  for (int i = 0; i < items.size(); ++i)
    if (items[i].id == id) return i;
  const QString other = otherSpelling(id);
  if (!other.isEmpty())
    for (int i = 0; i < items.size(); ++i)
      if (items[i].id == other) return i;
  return -1;
}

QString Translation::translate(QString id, Language language) const {
  id = id.toUpper().trimmed();
  if (id.isEmpty()) {
    logWarning({"Translation::translate(). Empty translation code!"});
    return QString();
  }
  const int lang = language == Default ? defaultLanguage : language;
  const int at = translationId(id);
  if (at < 0) return id;
  const TranslationItem& item = items[at];
  switch (lang) {
    case German: return item.de;
    case Russian: return item.ru;
    default: return item.en;
  }
}

}  // namespace qelgui
