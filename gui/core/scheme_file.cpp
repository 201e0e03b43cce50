// The scheme data file: a header ("RIRUZED", version, count) and one block
// per scheme, every value in QDataStream form (stream version 12,
// big-endian), every record guarded by a wrap-around check sum.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>

#include "gui/core/log.h"
#include "gui/core/scheme.h"

namespace qelgui {

namespace {

constexpr const char* kTag = "RIRUZED";
// A file system with less than this left after a failed save is full: a
// write that stopped half-way has taken what there was.
constexpr quint64 kFullDiskBytes = 16 * 1024;

void prepare(QDataStream& s) {
  s.setVersion(QDataStream::Qt_4_6);
  s.setByteOrder(QDataStream::BigEndian);
}

quint32 cs(const QString& t) { return static_cast<quint32>(Scheme::checkSum(t)); }

bool good(const QDataStream& in) { return in.status() == QDataStream::Ok; }

}  // namespace

void Scheme::_saveSpecies(QDataStream& out) const {
  for (const QString& s : species) out << s << static_cast<qint32>(cs(s));
}

void Scheme::_saveNodes(QDataStream& out, const QVector<SchemeNode*>& list) const {
  for (const SchemeNode* n : list) {
    const qint32 parentId = n->parent ? n->parent->id : n->id;
    const QString optionName = n->option ? n->option->name : QString();
    const quint32 check = static_cast<quint32>(n->isGroup) + static_cast<quint32>(n->id) +
                          static_cast<quint32>(n->enabled) + static_cast<quint32>(parentId) + cs(n->name) +
                          cs(optionName) + cs(n->value);
    out << static_cast<qint32>(n->id) << n->name << n->isGroup << parentId << optionName << n->value << n->enabled
        << static_cast<qint32>(check);
    if (!n->children.isEmpty()) _saveNodes(out, n->children);
  }
}

void Scheme::_saveExtras(QDataStream& out) const {
  for (const SchemeExtra& e : extras) {
    const qint32 length = static_cast<qint32>(e.text.size());
    const quint32 check = static_cast<quint32>(e.flags) + static_cast<quint32>(length) + cs(e.id) + cs(e.detail) +
                          cs(e.fileName) + cs(e.text);
    out << e.id << e.detail << e.fileName << static_cast<qint16>(e.flags) << length << e.text
        << static_cast<qint32>(check);
  }
}

void Scheme::_loadAllpecies(QDataStream& in, Scheme& scheme, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    QString s;
    qint32 check = 0;
    in >> s >> check;
    if (!good(in)) return;
    if (static_cast<quint32>(check) == cs(s) && !s.isEmpty())
      scheme.addSpecies(s);
    else
      logWarning({"Scheme::_loadAllpecies(). Cannot load Species, file is corrupt."});
  }
}

void Scheme::_loadNodes(QDataStream& in, Scheme& scheme, unsigned count) {
  // Every node read, with its depth and whether a later record can name it
  // as its parent: a group that is a root or lies in such a group (options
  // hold no nodes; the count of a saved scheme leaves out anything under
  // them).  Records come parent first, so one look-up per record suffices,
  // and a damaged or hostile file can neither make the reading quadratic
  // nor the tree deeper than the recursive walks over it can go.
  struct Found {
    SchemeNode* node;
    int depth;
    bool canParent;
  };
  QHash<int, Found> found;
  for (unsigned i = 0; i < count; ++i) {
    auto* n = new SchemeNode;
    qint32 id = 0, parentId = 0, check = 0;
    QString optionName;
    in >> id >> n->name >> n->isGroup >> parentId >> optionName >> n->value >> n->enabled >> check;
    n->id = id;
    if (!good(in)) {
      delete n;
      return;
    }
    const quint32 sum = static_cast<quint32>(n->isGroup) + static_cast<quint32>(id) +
                        static_cast<quint32>(n->enabled) + static_cast<quint32>(parentId) + cs(n->name) +
                        cs(optionName) + cs(n->value);
    // A record that fails its check (a changed character) is kept as read
    // when it still names a known option or is a group: its row must not
    // vanish from the Options page, nor its item from the configuration.
    const bool damaged = sum != static_cast<quint32>(check);
    n->option = scheme.getOption(optionName);
    if (damaged && !n->isGroup && n->option == nullptr) {
      logWarning({"Scheme::_loadNodes(). Cannot Load Node, file is corrupt."});
      delete n;
      continue;
    }
    if (!n->isGroup && n->option == nullptr) {
      logWarning({"Scheme::_loadNodes(). Cannot load Node #", n->id, ",", n->name, ". Unknown Option", optionName});
      delete n;
      continue;
    }
    if (n->isGroup) n->option = nullptr;
    if (found.contains(id)) {
      logWarning({"Scheme::_loadNodes(). Cannot load Node #", n->id, ",", n->name,
                  ". Another node has the same number. Skipped."});
      delete n;
      continue;
    }
    const bool root = parentId == 0 || parentId == id;
    const auto parent = root ? found.cend() : found.constFind(parentId);
    if (!root && parent == found.cend()) {
      logWarning({"Scheme::_loadNodes(). Cannot load Node #", n->id, ",", n->name,
                  ". It refers to non-existing parent #", parentId, ". Skipped."});
      delete n;
      continue;
    }
    if (!root && !parent->canParent) {
      logWarning({"Scheme::_loadNodes(). Cannot load Node #", n->id, ",", n->name, ". Its parent #", parentId,
                  "is not a group. Skipped."});
      delete n;
      continue;
    }
    const int depth = root ? 0 : parent->depth + 1;
    if (depth > kMaxDepth) {
      logWarning({"Scheme::_loadNodes(). Cannot load Node #", n->id, ",", n->name, ". It lies deeper than",
                  kMaxDepth, "levels in the tree. Skipped."});
      delete n;
      continue;
    }
    n->parent = root ? nullptr : parent->node;
    (root ? scheme.nodes : parent->node->children).append(n);
    found.insert(id, Found{n, depth, n->isGroup});
    if (damaged) {
      // Told by the project that opens the file, with the option's label as
      // it is (the log keeps 8-bit text).
      scheme.damagedNodes << (n->isGroup ? QStringLiteral("The group \"%1\" of the Options page fails its check: the file is damaged in it. "
                                      "It is kept as read: check it on the Options page.")
                           .arg(n->name)
                     : QStringLiteral("The option \"%1\" (%2) fails its check: the file is damaged in it. It is kept "
                                      "as read, with the value \"%3\": check it on the Options page.")
                           .arg(n->option->text, n->option->name, n->value));
      scheme.damagedIds << n->id;
      logDebug({"Scheme::_loadNodes(). Node #", n->id, "fails its check and is kept as read."});
    }
  }
}

namespace {

// The catalogue file (configuration, mechanism, thermodynamic data) that an
// extra's identifier names, ignoring case; null for any other extra.
const OFile* catalogueFileOf(const Options* options, const QString& id) {
  for (const OFile& of : options->getFiles())
    if (of.id.trimmed().compare(id, Qt::CaseInsensitive) == 0) return &of;
  return nullptr;
}

}  // namespace

// What a stored record is to the user, for the messages about a damaged
// file: the page that shows it or the data it holds, not the record's name.
QString Scheme::userNameOfText(const QString& id, const QString& detail) {
  const QString upper = id.trimmed().toUpper();
  if (upper == QLatin1String("OUTPUT_DATA")) return QStringLiteral("the results (Results and Graph 2D pages)");
  if (upper == QLatin1String("COMPUT_DATA"))
    return QStringLiteral("the states of the results (from which profiles are made)");
  if (upper == QLatin1String("SETTINGS")) return QStringLiteral("the curves chosen on the Graph 2D page");
  if (upper.startsWith(QLatin1String("PROFILES_DATA"))) {
    // PROFILES_DATA_<k> holds the (k+1)-th profile.
    bool number = false;
    const int k = upper.mid(14).toInt(&number);
    return number && upper.size() > 14 && upper[13] == QLatin1Char('_')
               ? QStringLiteral("profile %1 of the Results page").arg(k + 1)
               : QStringLiteral("the profiles of the Results page");
  }
  if (upper == QLatin1String("RUN_INPUT_SUM"))
    return QStringLiteral("the note of the settings the stored results were computed from");
  // A text of the Files page, by the name of its tab.
  if (!detail.trimmed().isEmpty()) return QStringLiteral("the %1 text (Files page)").arg(detail.trimmed());
  if (upper == QLatin1String("CUSTOM_INP")) return QStringLiteral("the Config text (Files page)");
  if (upper == QLatin1String("MECHANISM")) return QStringLiteral("the Mechanism text (Files page)");
  if (upper == QLatin1String("THERM")) return QStringLiteral("the Them Data text (Files page)");
  if (upper.isEmpty()) return QStringLiteral("a stored text");
  return QStringLiteral("the stored text \"%1\"").arg(id.trimmed());
}

namespace {

// The same with a capital first letter, to begin a message.
MsgItem named(const QString& id, const QString& detail) {
  QString name = Scheme::userNameOfText(id, detail);
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return MsgItem::plain(name);
}

// A stored text named as the pages show it: "the Config text", "the results".
QString inUserWords(const SchemeExtra& e) {
  const QString id = e.id.trimmed().toUpper();
  if (!e.detail.isEmpty()) return QStringLiteral("the %1 text").arg(e.detail);
  if (id == QLatin1String("OUTPUT_DATA")) return QStringLiteral("the results");
  if (id == QLatin1String("COMPUT_DATA")) return QStringLiteral("the state blocks of the results");
  if (id == QLatin1String("SETTINGS")) return QStringLiteral("the settings of the Graph page");
  if (id == QLatin1String("RUN_INPUT_SUM")) return QStringLiteral("the note of the settings of the last run");
  if (id.startsWith(QLatin1String("PROFILES_DATA"))) return QStringLiteral("a profile");
  return QStringLiteral("the text \"%1\"").arg(e.id);
}

// One text record of the file's version as it stands: its fields, the
// length and check sum it announces, and the sum of what was read.
quint32 readExtra(QDataStream& in, unsigned version, SchemeExtra& e, qint32& length, qint32& check) {
  if (version == 3) {
    qint16 flags = 0;
    in >> e.id >> e.detail >> e.fileName >> flags >> length >> e.text >> check;
    e.flags = static_cast<quint16>(flags);
    return static_cast<quint32>(e.flags) + static_cast<quint32>(length) + cs(e.id) + cs(e.detail) +
           cs(e.fileName) + cs(e.text);
  }
  in >> e.id >> length >> e.text >> check;
  return cs(e.id) + static_cast<quint32>(length) + cs(e.text);
}

// One text record of the file's version, taken only when it was read whole
// and passes its checks (the conditions of the reader of the texts).
bool readWholeExtra(QDataStream& in, unsigned version, SchemeExtra& e) {
  qint32 length = 0, check = 0;
  const quint32 sum = readExtra(in, version, e, length, check);
  return good(in) && sum == static_cast<quint32>(check) && e.text.size() == length && !e.id.isEmpty();
}

}  // namespace

void Scheme::_loadExtras(QDataStream& in, Scheme& scheme, unsigned count, unsigned version, QStringList* readIds) {
  if (version != 2 && version != 3) {
    logWarning({"Scheme::_loadExtras(). Cannot load an Extra Data, unknown file version."});
    return;
  }
  for (unsigned i = 0; i < count; ++i) {
    SchemeExtra e;
    qint32 length = 0, check = 0;
    const quint32 sum = readExtra(in, version, e, length, check);
    if (!good(in)) {
      // The file ends inside this record: nothing of it is taken.
      const int after = static_cast<int>(count - i - 1);
      QString what;
      if (e.id.isEmpty())
        what = QStringLiteral("The file ends inside a stored text: %1 stored texts could not be read.").arg(after + 1);
      else if (after == 0)
        what = QStringLiteral("The file ends inside %1: it could not be read.").arg(userNameOfText(e.id, e.detail));
      else
        what = QStringLiteral("The file ends inside %1: it and the %2 stored texts after it could not be read.")
                   .arg(userNameOfText(e.id, e.detail))
                   .arg(after);
      logWarning({MsgItem::plain(what)});
      return;
    }
    SchemeExtra* existing = nullptr;
    for (SchemeExtra& x : scheme.extras)
      if (x.id.compare(e.id, Qt::CaseInsensitive) == 0) {
        existing = &x;
        break;
      }
    if (sum != static_cast<quint32>(check) || e.text.size() != length || e.id.isEmpty()) {
      // A text of the catalogue files read whole, whose sum does not match
      // (a changed character), is kept as it was read: it is the user's
      // text, nearer to what was saved than the program's default text. Its
      // name, file and flags are the catalogue's, as those are what the
      // damage may have changed. Anything else is left out.
      const OFile* of = e.id.isEmpty() ? nullptr : catalogueFileOf(scheme.options, e.id);
      if (of != nullptr && existing != nullptr && e.text.size() == length) {
        existing->text = e.text;
        scheme.damagedTexts << existing->id;
        if (readIds) readIds->append(existing->id);
        logWarning({named(existing->id, existing->detail),
                    "fails its check: the file is damaged inside it. It is kept as it was read and may hold a "
                    "changed character: check it on the Files page."});
        continue;
      }
      logDebug({"Scheme::_loadExtras(). Cannot load an Extra Data, file is corrupt."});
      if (of != nullptr && existing != nullptr) {
        scheme.defaultedTexts << existing->id;
        logWarning({named(existing->id, existing->detail),
                    "could not be read: the file is damaged there. The program's default text stands in its "
                    "place."});
      } else {
        logWarning({named(e.id, e.detail), "could not be read: the file is damaged there. It is left out."});
      }
      continue;
    }
    if (readIds) readIds->append(e.id);
    if (version == 3) {
      if (existing)
        *existing = e;
      else
        scheme.extras.append(e);
    } else {
      if (existing) {
        existing->text = e.text;
      } else {
        e.detail = QString();
        e.fileName = QString();
        e.flags = 0;
        scheme.extras.append(e);
      }
    }
  }
}

QVector<Scheme*> Scheme::loadAll(QString file, Options* options) {
  QVector<Scheme*> result;
  file = file.trimmed();
  if (file.isEmpty()) {
    logCritical({"Scheme::loadAll(). Data file is not specified."});
    return result;
  }
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    logCritical({"Scheme::loadAll(). Cannot read file", file});
    return result;
  }
  QDataStream in(&f);
  prepare(in);
  QString tag;
  qint32 version = 0, count = 0;
  in >> tag >> version >> count;
  logDebug({MsgItem::plain(QStringLiteral("Opened Schemes File ver. %1: \"%2\"")
                               .arg(static_cast<quint32>(version))
                               .arg(file))});
  if (!good(in) || tag.trimmed() != QLatin1String(kTag)) {
    logCritical({"Cannot load Schemes File: File is corrupt or wrong."});
    return result;
  }
  if (static_cast<quint32>(version) > kFileVersion) {
    logCritical({"Cannot load Schemes File: file version", static_cast<unsigned>(version),
                 "is higher than the programme supports", static_cast<unsigned>(kFileVersion)});
    return result;
  }
  // A count is refused when the rest of the file cannot hold that many
  // records of the smallest size (a damaged or hostile header would
  // otherwise be believed).
  const auto fits = [&in](qint32 n, qint64 minBytes) {
    return n >= 0 && static_cast<qint64>(n) * minBytes <= in.device()->bytesAvailable();
  };
  if (version >= 2 && !fits(count, 24)) {
    logCritical({"Cannot load Schemes File", file, ": the header announces", static_cast<int>(count),
                 "schemes, more than the file holds."});
    return result;
  }
  bool stopped = false;  // reading ended before the last record the header announces
  if (version == 0 || version == 1) {
    logCritical({"Cannot load data file: uknown file version", static_cast<int>(version)});
  } else {
    for (quint32 i = 0; i < static_cast<quint32>(count); ++i) {
      QString schemeName, schemeDescription;
      qint32 nSpecies = 0, nNodes = 0, nExtras = 0, check = 0;
      in >> schemeName >> schemeDescription >> nSpecies >> nNodes >> nExtras >> check;
      const quint32 sum = static_cast<quint32>(nSpecies) + static_cast<quint32>(nNodes) +
                          static_cast<quint32>(nExtras) + cs(schemeName) + cs(schemeDescription);
      if (!good(in) || sum != static_cast<quint32>(check)) {
        // The records of a damaged block cannot be located: stop here and
        // keep the schemes read so far. A file that ends there was cut
        // short; one that goes on is damaged.
        const bool cut = in.status() == QDataStream::ReadPastEnd;
        logWarning({MsgItem::plain(
            QString::fromLatin1(cut ? "Cannot load scheme %1 of the file: the file ends inside its header (it was cut "
                                      "short)."
                                    : "Cannot load scheme %1 of the file: its header is damaged (it fails its check).")
                .arg(i + 1))});
        stopped = true;
        break;
      }
      const qint64 nodeBytes = 26, extraBytes = version == 2 ? 16 : 26;
      const struct {
        const char* what;
        qint32 n;
        qint64 bytes;
      } counts[] = {{"species", nSpecies, 8}, {"nodes", nNodes, nodeBytes}, {"extras", nExtras, extraBytes}};
      // More records than the rest of the file can hold: a file cut short
      // (a save that did not end, a copy broken off), whose records read
      // whole are kept as for a cut anywhere else; the reading stops at the
      // file's end. The first count the rest does not hold is that of the
      // records the cut lies in (those after it have no bytes left at all):
      // when the rest holds not even one of them, or the count is below
      // zero, no file of that count was cut there, and the scheme is
      // refused.
      bool counted = true;
      for (const auto& c : counts) {
        if (fits(c.n, c.bytes)) continue;
        if (c.n < 0 || in.device()->bytesAvailable() < c.bytes) {
          logCritical({"Cannot Load scheme #", static_cast<int>(i), "of", file,
                       MsgItem::plain(QStringLiteral(": it announces %1 %2, more than the file holds.")
                                          .arg(c.n)
                                          .arg(QLatin1String(c.what)))});
          counted = false;
        } else {
          logDebug({"Scheme #", static_cast<int>(i), "of", file,
                    MsgItem::plain(QStringLiteral("announces %1 %2, more than the rest of the file holds: it has "
                                                  "been cut short.")
                                       .arg(c.n)
                                       .arg(QLatin1String(c.what)))});
        }
        break;
      }
      if (!counted) {
        stopped = true;
        break;
      }
      auto* s = new Scheme(options, nullptr);
      s->name = schemeName.trimmed();
      s->description = schemeDescription.trimmed();
      s->saved = true;
      QStringList readIds;
      _loadAllpecies(in, *s, static_cast<quint32>(nSpecies));
      if (good(in)) {
        _loadNodes(in, *s, static_cast<quint32>(nNodes));
        // The records left out, counted in the user's words (the log has a
        // line for each one).
        const int kept = _nodesCount(s->nodes);
        if (good(in) && kept < nNodes)
          logWarning({MsgItem::plain(QStringLiteral("%1 of the %2 groups and options that the file holds for the "
                                                    "Options page could not be read: the Options page shows the "
                                                    "project without them.")
                                         .arg(QLocale(QLocale::English).toString(nNodes - kept),
                                              QLocale(QLocale::English).toString(nNodes)))});
      }
      if (good(in))
        _loadExtras(in, *s, static_cast<quint32>(nExtras), static_cast<quint32>(version), &readIds);
      // A file cut short (a save that did not end, a copy broken off) keeps
      // every record read whole; what is missing is named.
      const bool cutShort = !good(in);
      if (cutShort) {
        s->cutTexts = std::max(0, static_cast<int>(nExtras) - static_cast<int>(readIds.size()));
        logWarning({MsgItem::plain(QStringLiteral("The file \"%1\" ends before the end of \"%2\": it has "
                                                  "been cut short. Every record read whole is kept: %3 of %4 option "
                                                  "nodes, %5 of %6 texts.")
                                       .arg(file, s->name)
                                       .arg(_nodesCount(s->nodes))
                                       .arg(nNodes)
                                       .arg(readIds.size())
                                       .arg(nExtras))});
        s->saved = false;
        for (const OFile& of : options->getFiles()) {
          const QString id = of.id.trimmed();
          const bool read = std::any_of(readIds.cbegin(), readIds.cend(),
                                        [&id](const QString& r) { return r.compare(id, Qt::CaseInsensitive) == 0; });
          const SchemeExtra* held = nullptr;
          for (const SchemeExtra& x : std::as_const(s->extras))
            if (x.id.compare(id, Qt::CaseInsensitive) == 0) held = &x;
          // Not read whole: cut inside it, or in the part after the cut
          // (a cut among the option records leaves every text behind it).
          if (!read) {
            s->defaultedTexts << (held != nullptr ? held->id : id);
            logWarning({named(id, held != nullptr ? held->detail : of.detail),
                        "lies in the part that is missing: the program's default text stands in its place."});
          }
        }
      }
      // A stored identifier keeps its spelling, and an extra read counts for
      // the catalogue file whatever the case of its letters, as the records
      // are matched: else the catalogue's extra would be added beside it, and
      // reading a saved copy would put the catalogue's text in its place.
      for (const OFile& of : options->getFiles()) {
        const QString id = of.id.trimmed();
        const bool held = std::any_of(s->extras.cbegin(), s->extras.cend(), [&id](const SchemeExtra& e) {
          return e.id.compare(id, Qt::CaseInsensitive) == 0;
        });
        if (!held) s->addExtra(of.id, of.current);
      }
      result.append(s);
      logDebug({"Scheme", s->name, "has been loaded:", _nodesCount(s->nodes), "nodes,",
                static_cast<int>(s->species.size()), "species,", static_cast<int>(s->extras.size()), "extras."});
      if (cutShort) {
        stopped = true;
        break;
      }
    }
  }
  // More after the last record the header announces: a count made too small
  // (the texts after it, the results among them, would be lost without a
  // word, and for good at the next save), or bytes added to the file. Whole
  // texts that pass their checks are taken as texts of the last scheme; the
  // rest is named, and the scheme is not taken for the one in the file.
  if (!stopped && version >= 2 && !result.isEmpty() && !in.atEnd()) {
    Scheme* last = result.last();
    QStringList more;
    qint64 at = in.device()->pos();
    while (!in.atEnd()) {
      SchemeExtra e;
      if (!readWholeExtra(in, static_cast<unsigned>(version), e)) {
        in.resetStatus();
        in.device()->seek(at);
        break;
      }
      at = in.device()->pos();
      SchemeExtra* existing = nullptr;
      for (SchemeExtra& x : last->extras)
        if (x.id.compare(e.id, Qt::CaseInsensitive) == 0) {
          existing = &x;
          break;
        }
      if (existing == nullptr) {
        if (version == 2) e.detail = e.fileName = QString();
        last->extras.append(e);
        existing = &last->extras.last();
      } else if (version == 3) {
        *existing = e;
      } else {
        existing->text = e.text;
      }
      more << inUserWords(*existing);
    }
    const qint64 left = f.size() - at;
    if (!more.isEmpty())
      logWarning({MsgItem::plain(
          QStringLiteral("The file \"%1\" holds %2 after the texts that \"%3\" announces: %4. Its count "
                         "of texts is wrong; %5 been read and kept, and saving the project writes the count "
                         "right.")
              .arg(file,
                   more.size() == 1 ? QStringLiteral("1 more text") : QStringLiteral("%1 more texts").arg(more.size()),
                   last->name, more.join(QStringLiteral(", ")),
                   more.size() == 1 ? QStringLiteral("it has") : QStringLiteral("they have")))});
    if (left > 0)
      logWarning({MsgItem::plain(
          QStringLiteral("The file \"%1\" holds %2 bytes after its last record that could not be read: it has been "
                         "added to or damaged there. They are left out; saving the project writes the file without "
                         "them.")
              .arg(file, QString::number(left)))});
    last->saved = false;
  }
  f.close();
  if (!result.isEmpty())
    logDebug({"Successfully loaded", static_cast<int>(result.size()), "schemes"});
  else
    logDebug({"No valid schemes found."});
  return result;
}

bool Scheme::save(QString file) {
  lastSaveError.clear();
  if (name.trimmed().isEmpty()) {
    logCritical({"Scheme::save(). Scheme name is not specified."});
    return false;
  }
  file = file.trimmed();
  if (file.isEmpty()) file = dataFile;
  if (file.isEmpty()) {
    logCritical({"Scheme::save(). Scheme", name, ": Data File is not specified"});
    return false;
  }
  QVector<Scheme*> loaded = loadAll(file, options);
  QVector<Scheme*> list;
  qsizetype mine = -1;
  for (Scheme* s : loaded) {
    if (s->name.toUpper() == name.toUpper()) {
      s->copy(this);
      logDebug({"Replacing scheme", name, "in", file});
      if (mine < 0) mine = list.size();
    }
    list.append(s);
  }
  if (mine < 0) {
    mine = list.size();
    list.append(this);
  }
  // A file opened as a whole (a project file) is opened as its first scheme.
  if (opensAsFirst() && mine > 0) list.move(mine, 0);

  // The file is written beside the old one and takes its place only when the
  // whole text has been written: a failed save leaves the old file whole. A
  // file is never written over in place (a full disk or a broken-off save
  // would leave it half-written): a folder that takes no new file refuses the
  // save, and the user saves elsewhere.
  QSaveFile f(file);
  f.setDirectWriteFallback(false);
  if (!f.open(QIODevice::WriteOnly)) {
    const QFileInfo info(file);
    if (!QFileInfo(info.absolutePath()).isDir())
      lastSaveError = QStringLiteral("The folder \"%1\" does not exist (%2).")
                          .arg(QDir::toNativeSeparators(info.absolutePath()), f.errorString());
    else if (info.exists() && !info.isWritable())
      lastSaveError = QStringLiteral("The file is write-protected (%1).").arg(f.errorString());
    else
      lastSaveError = QStringLiteral(
                          "The folder \"%1\" does not let a new file be made in it (%2). A project is saved into a "
                          "new file that replaces the old one once it is whole; it is never written over in place, "
                          "where a save that fails half-way would destroy it.")
                          .arg(QDir::toNativeSeparators(info.absolutePath()), f.errorString());
    logCritical({"Scheme::save(). Cannot create file", file, MsgItem::plain(lastSaveError)});
    qDeleteAll(loaded);
    return false;
  }
  QDataStream out(&f);
  prepare(out);
  out << QString::fromLatin1(kTag) << static_cast<qint32>(kFileVersion) << static_cast<qint32>(list.size());
  for (const Scheme* s : list) {
    const qint32 nSpecies = static_cast<qint32>(s->species.size());
    const qint32 nNodes = _nodesCount(s->nodes);
    const qint32 nExtras = static_cast<qint32>(s->extras.size());
    const quint32 check = static_cast<quint32>(nSpecies) + static_cast<quint32>(nNodes) +
                          static_cast<quint32>(nExtras) + cs(s->name) + cs(s->description);
    out << s->name << s->description << nSpecies << nNodes << nExtras << static_cast<qint32>(check);
    s->_saveSpecies(out);
    s->_saveNodes(out, s->nodes);
    s->_saveExtras(out);
  }
  bool ok = true;
  // The new text reaches the disk before it takes the old file's name, so
  // that a crash or a power loss right after leaves one whole file or the
  // other, never a file of the new name with nothing written in it.
  const bool synced = out.status() == QDataStream::Ok && f.flush() && ::fsync(f.handle()) == 0;
  const QString syncError =
      synced || f.error() != QFileDevice::NoError ? QString() : QString::fromLocal8Bit(std::strerror(errno));
  if (!synced || f.error() != QFileDevice::NoError || !f.commit()) {
    lastSaveError = syncError.isEmpty() ? f.errorString() : syncError;
    QString reason = lastSaveError;
    bool diskFull = false;
    for (const int full : {ENOSPC, EDQUOT})
      if (reason == QString::fromLocal8Bit(std::strerror(full))) diskFull = true;
    // A write that the disk took only in part (the disk filled during it)
    // gives no reason of its own ("Unknown error"): the file system, with
    // the unfinished new file still on it, says whether it is full.
    struct statvfs disk {};
    const QByteArray folderName = QFile::encodeName(QFileInfo(file).absolutePath());
    if (!diskFull && ::statvfs(folderName.constData(), &disk) == 0 &&
        static_cast<quint64>(disk.f_bavail) * disk.f_frsize < kFullDiskBytes) {
      diskFull = true;
      reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
    if (diskFull)
      lastSaveError = QStringLiteral("The disk that holds the folder \"%1\" is full (%2).")
                          .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), reason);
    logWarning({"Scheme Data File", file, "cannot be written. Reason:", lastSaveError});
    f.cancelWriting();
    ok = false;
  } else {
    // The new name itself is kept on the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
    logDebug({"Scheme Data File", file, "has been successfuly written."});
    saved = true;
    emit changed();
  }
  qDeleteAll(loaded);
  return ok;
}

bool Scheme::load(QString schemeName, QString file) {
  if (schemeName.isEmpty()) {
    logCritical({"Scheme::load(). Scheme Name is not specified."});
    return false;
  }
  file = file.trimmed();
  if (file.isEmpty()) file = dataFile;
  if (file.isEmpty()) {
    logCritical({"Scheme::load(). Scheme", schemeName, MsgItem::plain(QStringLiteral(" Data file is not specified."))});
    return false;
  }
  QVector<Scheme*> loaded = loadAll(file, options);
  bool found = false;
  for (Scheme* s : loaded) {
    if (s->name == schemeName) {
      copy(s);
      saved = true;
      found = true;
      break;
    }
  }
  if (!found) logWarning({"Scheme::load(). Scheme", schemeName, "is not found in", file});
  qDeleteAll(loaded);
  return found;
}

bool Scheme::deleteFromFile(QString file) {
  file = file.trimmed();
  if (file.isEmpty()) file = dataFile;
  if (file.isEmpty()) {
    logCritical({"Scheme::deleteSchemeFromFile(). Data File is not specified"});
    return false;
  }
  QVector<Scheme*> loaded = loadAll(file, options);
  QVector<Scheme*> remaining;
  int removed = 0;
  for (Scheme* s : loaded) {
    if (s->name.toUpper() == name.toUpper()) {
      logDebug({"Removing scheme", s->name, "in", file});
      ++removed;
      delete s;
    } else {
      remaining.append(s);
    }
  }
  if (removed > 0) {
    QFile::remove(file);
    int written = 0;
    for (Scheme* s : remaining)
      if (s->save(file)) ++written;
    if (written < remaining.size()) logWarning({"Could not save all schemes to", file});
  } else {
    logWarning({"Scheme::deleteSchemeFromFile(). Scheme", name, "doesn't exist in data file", file});
  }
  qDeleteAll(remaining);
  return true;
}

}  // namespace qelgui
