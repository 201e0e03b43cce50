// Profiles, project settings, and saving and loading the project file.

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

#include "gui/core/configtext.h"
#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "diviva/problem/options.h"

namespace qelgui {

namespace {

const QString kProfilesId = QStringLiteral("PROFILES_DATA");
const QString kSettingsId = QStringLiteral("SETTINGS");

void prepare(QDataStream& s) {
  s.setVersion(QDataStream::Qt_4_6);
  s.setByteOrder(QDataStream::BigEndian);
}

// The value of a setting is read only when it is of a kind the front end
// stores (none, numbers, truth values, texts, a list of texts that the rest
// of the bytes can hold): the platform's reader believes any element count
// a damaged or hostile file gives for other kinds and would try to make room
// for billions of elements.  `type` is the kind found at the device's
// position.
bool storableSetting(QIODevice& device, quint32& type) {
  const QByteArray head = device.peek(9);
  type = 0;
  if (head.size() < 5) return true;  // the stream reader reports the short read
  const auto word = [&head](int at) {
    return (static_cast<quint32>(static_cast<uchar>(head[at])) << 24) |
           (static_cast<quint32>(static_cast<uchar>(head[at + 1])) << 16) |
           (static_cast<quint32>(static_cast<uchar>(head[at + 2])) << 8) | static_cast<uchar>(head[at + 3]);
  };
  // Kinds as the stream writes them: none, bool, int, uint, qlonglong,
  // qulonglong, double, QChar, QString, QByteArray and float; QStringList apart.
  constexpr quint32 kScalars[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 12, 135};
  constexpr quint32 kStringList = 11;
  type = word(0);
  for (const quint32 t : kScalars)
    if (type == t) return true;
  if (type != kStringList) return false;
  if (head.size() < 9) return true;
  // Every text takes at least its 4-byte length.
  return static_cast<qint64>(word(5)) * 4 <= device.bytesAvailable() - 9;
}

}  // namespace

int Project::addProfile(const QString& profileName, int step) {
  const QString& startMark = options->getProfilestart();
  const QString& endMark = options->getProfileend();
  if (startMark.isEmpty() || endMark.isEmpty() || startMark == endMark) return 10;
  if (profileName.trimmed().isEmpty()) return 11;
  // While a run goes on, the stored state blocks are still those of the
  // run before: they belong to none of the rows shown.
  if (isRunning()) return 1;
  const QString* compute = pointerToExtra(QStringLiteral("COMPUT_DATA"));
  if (compute == nullptr) return 2;
  // A row without a state block of its own (a data set before the last
  // one) would get the block of the last data set at the same place.
  if (rowWithoutStateBlock(step)) return 3;
  const int block = stateBlockOfRow(step);
  auto* p = new Profile;
  const int result = p->newProfile(profileName, &outData, compute, step, startMark, endMark, block);
  if (result != 0) {
    delete p;
    return result;
  }
  profiles.append(p);
  // The profiles are stored with the project.
  setUnsaved();
  emit profilesChanged();
  return 0;
}

QList<QString> Project::profileList() const {
  QList<QString> names;
  for (const Profile* p : profiles) names.append(p->getName());
  return names;
}

Profile* Project::getProfile(int idx) const {
  if (idx < 0 || idx >= profiles.size()) return nullptr;
  return profiles[idx];
}

bool Project::selectProfile(int idx) {
  if (idx < 0) {
    selectedProfile = -1;
    return true;
  }
  if (profiles.isEmpty()) {
    selectedProfile = -1;
    return false;
  }
  if (idx < profiles.size()) {
    selectedProfile = idx;
    return true;
  }
  return false;
}

void Project::removeProfile(int idx) {
  if (idx < 0 || idx >= profiles.size()) return;
  if (idx == selectedProfile)
    selectedProfile = -1;
  else if (idx < selectedProfile)
    --selectedProfile;
  delete profiles[idx];
  profiles.remove(idx);
  if (selectedProfile < -1 || selectedProfile >= profiles.size()) selectedProfile = -1;
  setUnsaved();
  emit profilesChanged();
}

bool Project::renameProfile(int idx, const QString& newName) {
  Profile* p = getProfile(idx);
  if (p == nullptr) return false;
  const QString old = p->getName();
  p->setName(newName);
  if (p->getName() == old) return false;
  setUnsaved();
  return true;
}

void Project::_saveProfiles() {
  if (hasExtra(kProfilesId)) removeExtra(kProfilesId);
  for (int i = static_cast<int>(extras.size()) - 1; i >= 0; --i)
    if (extras[i].id.left(13) == kProfilesId) removeExtra(extras[i].id);
  for (int i = 0; i < profiles.size(); ++i)
    addExtra(QStringLiteral("%1_%2").arg(kProfilesId).arg(i), profiles[i]->encode());
}

void Project::_loadProfiles() {
  int added = 0;
  for (const SchemeExtra& e : std::as_const(extras)) {
    if (e.id.left(13) != kProfilesId) continue;
    const QVector<Profile*> decoded = Profile::decode(e.text);
    for (Profile* p : decoded) profiles.append(p);
    added += static_cast<int>(decoded.size());
  }
  if (added > 0) emit profilesChanged();
}

void Project::_appendProfileToFort3(int idx) {
  if (idx < 0 || idx >= profiles.size()) return;
  logDebug({"Applying profile #", idx, ", ", profiles[idx]->getName()});
  QString file = options->getCompufile().trimmed();
  if (file.isEmpty()) file = QStringLiteral("fort.3");
  QFile f(QDir(path).filePath(file));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    logWarning({"Project::_appendProfileToFort3(). Failed to open fort.3"});
    return;
  }
  f.write(profiles[idx]->getText().toUtf8());
  f.write("\n");
  f.close();
}

QVector<PrjSett> Project::_settingsList() {
  QVector<PrjSett> list;
  const SchemeExtra* e = nullptr;
  for (const SchemeExtra& x : std::as_const(extras))
    if (x.id == kSettingsId) e = &x;
  if (e == nullptr) return list;
  const QByteArray bytes = QByteArray::fromBase64(e->text.toUtf8());
  if (bytes.isEmpty()) return list;
  QDataStream in(bytes);
  prepare(in);
  while (!in.atEnd()) {
    PrjSett s;
    in >> s.key;
    if (in.status() != QDataStream::Ok) break;
    quint32 type = 0;
    if (!storableSetting(*in.device(), type)) {
      logDebug({"Project::_settingsList(). The setting", s.key, "holds a value of kind", static_cast<unsigned>(type),
                 "that a project does not store, or more elements than the file holds."});
      logWarning({MsgItem::plain(QStringLiteral("Part of %1 is damaged and could not be read: choose the curves "
                                                "there again.")
                                     .arg(Scheme::userNameOfText(kSettingsId)))});
      break;
    }
    in >> s.value;
    if (in.status() != QDataStream::Ok) break;
    list.append(s);
  }
  return list;
}

QVariant Project::getSetting(const QString& key) {
  for (const PrjSett& s : _settingsList())
    if (s.key == key) return s.value;
  return QVariant();
}

bool Project::hasSetting(const QString& key) {
  for (const PrjSett& s : _settingsList())
    if (s.key == key) return true;
  return false;
}

void Project::setSetting(const QString& key, const QVariant& value) {
  QVector<PrjSett> list = _settingsList();
  if (!hasExtra(kSettingsId)) addExtra(kSettingsId, QString());
  bool found = false;
  for (PrjSett& s : list)
    if (s.key == key) {
      s.value = value;
      found = true;
      break;
    }
  if (!found) list.append(PrjSett{key, value});
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  prepare(out);
  for (const PrjSett& s : std::as_const(list)) out << s.key << s.value;
  setExtra(kSettingsId, QString::fromLatin1(bytes.toBase64()));
}

bool Project::save(QString file) {
  file = file.trimmed();
  if (file.isEmpty()) file = dataFile;
  if (file.isEmpty()) {
    logCritical({"Project::save(). Project", name, ": File Name is not specified"});
    return false;
  }
  _saveProfiles();
  emit aboutToSave();
  const bool ok = Scheme::save(file);
  if (ok) {
    const bool renamed = dataFile != file;
    dataFile = file;
    known = _stampOf(file);
    if (renamed) emit changed();  // the project is known by its new file from now on
  }
  return ok;
}

QStringList Project::_resetRefusedValues(const QVector<SchemeNode*>& list, const QVector<int>& damaged,
                                         QSet<int>& told) {
  QStringList said;
  for (SchemeNode* n : list) {
    said += _resetRefusedValues(n->children, damaged, told);
    // An empty value is that of an option without a default, as it was added.
    if (n->option == nullptr || n->value.trimmed().isEmpty()) continue;
    if (valueRefusal(n->option, n->value).isEmpty()) continue;
    // An option without a default that its field takes is left out ("off").
    QString value = n->option->defaultValue;
    if (value.trimmed().isEmpty() || !valueRefusal(n->option, value).isEmpty()) value = tr_(QStringLiteral("OFF"));
    // A record that also failed its check is told once, with what became of it.
    if (damaged.contains(n->id)) {
      told.insert(n->id);
      said << tr_(QStringLiteral("OPTION_VALUE_RESET_DAMAGED")).arg(n->option->text, n->option->name, n->value, value);
    } else {
      said << tr_(QStringLiteral("OPTION_VALUE_RESET")).arg(n->option->text, n->option->name, n->value, value);
    }
    n->value = value;
  }
  return said;
}

Project::DiskStamp Project::_stampOf(const QString& file) {
  DiskStamp stamp;
  stamp.file = QFileInfo(file).absoluteFilePath();
  struct stat st {};
  if (::stat(QFile::encodeName(stamp.file).constData(), &st) != 0) return stamp;
  stamp.size = static_cast<qint64>(st.st_size);
  stamp.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.device = static_cast<quint64>(st.st_dev);
  stamp.inode = static_cast<quint64>(st.st_ino);
  return stamp;
}

bool Project::changedOnDisk(QString file) const {
  file = file.trimmed();
  if (file.isEmpty()) file = dataFile;
  if (file.isEmpty() || known.file.isEmpty()) return false;
  const DiskStamp now = _stampOf(file);
  // A file gone since is written anew without loss; another file than the
  // one known was chosen in a dialog that asked about replacing it.
  if (now.file != known.file || now.size < 0) return false;
  return !now.sameFileState(known);
}

bool Project::load(QString file) {
  file = file.trimmed();
  if (file.isEmpty()) {
    logCritical({"Project::load(). Data file is not specified."});
    return false;
  }
  // A record that fails its check is skipped and the rest is read: what was
  // skipped is kept, so that the loaded project is not taken for the whole one.
  const qsizetype logged = logMark();
  QVector<Scheme*> schemes = Scheme::loadAll(file, options);
  const QStringList problems = problemsSince(logged);
  if (schemes.isEmpty()) return false;
  const DiskStamp stamp = _stampOf(file);
  loadProblems = problems;
  // The marks of the species (the flags the preprocessor reads behind their
  // names in the SPECIES block) are held by the Config text alone: with the
  // text, they are lost, and the block is written without them.
  const bool configLost = std::any_of(
      schemes[0]->textsReplacedByDefault().cbegin(), schemes[0]->textsReplacedByDefault().cend(),
      [](const QString& id) { return id.compare(QLatin1String("CUSTOM_INP"), Qt::CaseInsensitive) == 0; });
  if (configLost && !schemes[0]->getSpecies().isEmpty()) {
    const QString configName = Scheme::userNameOfText(QStringLiteral("CUSTOM_INP"));
    qsizetype after = -1;
    for (qsizetype i = 0; i < loadProblems.size(); ++i)
      if (loadProblems[i].contains(configName, Qt::CaseInsensitive)) after = i;
    loadProblems.insert(after < 0 ? loadProblems.size() : after + 1, tr_(QStringLiteral("SPECIES_MARKS_LOST")));
  }
  // Texts cut off at the end of the file: the box names what a project
  // stores there and this one now lacks, as the texts that were not read
  // cannot name themselves.
  if (schemes[0]->textsCutOff() > 0) {
    QStringList lacking;
    auto holds = [&](const QString& prefix) {
      const QStringList ids = schemes[0]->getExtrasList();
      return std::any_of(ids.cbegin(), ids.cend(), [&prefix](const QString& id) {
        return id.startsWith(prefix, Qt::CaseInsensitive);
      });
    };
    for (const char* id : {"OUTPUT_DATA", "COMPUT_DATA", "PROFILES_DATA", "SETTINGS"})
      if (!holds(QLatin1String(id))) lacking << Scheme::userNameOfText(QLatin1String(id));
    if (!lacking.isEmpty())
      loadProblems << tr_(QStringLiteral("OPENED_TEXTS_CUT_OFF"))
                          .arg(schemes[0]->textsCutOff())
                          .arg(lacking.join(QStringLiteral("; ")));
  }
  // The configuration text comes back as it was saved: the options write
  // their blocks into it only at the next option change, which asks first
  // when the saved text holds blocks typed by hand. A text an earlier
  // release wrote with blocks above the OPTIONS block gets them moved to
  // their place, and the box says so; any other slip is named with its line.
  QString* savedConfig = schemes[0]->pointerToExtra(QStringLiteral("CUSTOM_INP"));
  bool mended = false;
  if (savedConfig != nullptr) {
    const QString moved = mendBlockOrder(*savedConfig);
    mended = !moved.isEmpty();
    if (mended) loadProblems << moved;
    const QString slip = slipText(*savedConfig);
    if (!slip.isEmpty()) loadProblems << slip;
  }
  const QString config = savedConfig != nullptr ? *savedConfig : QString();
  // A value its field would refuse (a changed character, a file written by
  // another program) is set to the option's default, and named: it would
  // otherwise leave its item out of the configuration written next.
  const QStringList& damagedSaid = schemes[0]->damagedNodesKept();
  const QVector<int>& damagedIds = schemes[0]->damagedNodeIds();
  QSet<int> told;
  const QStringList reset = _resetRefusedValues(schemes[0]->getNodes(), damagedIds, told);
  // A damaged record is named once: as kept as read, or as set to the
  // default when its field refuses the value read.
  for (qsizetype i = 0; i < damagedSaid.size(); ++i)
    if (i >= damagedIds.size() || !told.contains(damagedIds[i])) loadProblems << damagedSaid[i];
  loadProblems += reset;
  const qsizetype damagedOptions = damagedSaid.size() - told.size() + reset.size();
  // The options' blocks are written into the text only to learn what they
  // would be: the saved text comes back below, so nothing here may ask.
  quietRegeneration = true;
  newProject(schemes[0]);
  quietRegeneration = false;
  if (savedConfig != nullptr && !config.isEmpty())
    if (QString* text = pointerToExtra(QStringLiteral("CUSTOM_INP"))) *text = config;
  // The Options page and the text differ then because of the damage, not
  // (or not only) by a hand edit: the question before the blocks are
  // rewritten says so.
  if (damagedOptions > 0 && configEditedByHand())
    if (const QString* text = pointerToExtra(QStringLiteral("CUSTOM_INP"))) damagedConfig = *text;
  // A Config text that failed its check is kept as read: a difference from
  // the Options page may be the damage, which nobody typed.
  const bool textDamaged = schemes[0]->damagedTextsKept().contains(QStringLiteral("CUSTOM_INP"));
  if (textDamaged && configEditedByHand())
    if (const QString* text = pointerToExtra(QStringLiteral("CUSTOM_INP"))) damagedConfigText = *text;
  // A number that points into the species (TIGN) was set for the order of
  // a SPECIES block: without one in the file (the Config text lost, or one
  // without the block, deleted by hand or lost in a cut), nothing holds that
  // order, and the block is written anew in the order of the project's
  // species, where the number may name another species; the marks of the
  // species are gone with the block. Each number from 0 to the number of
  // species is named with the species it names now, and a run asks about it
  // first until it is set or confirmed.
  const bool orderLost = configLost || (!config.isEmpty() && !ConfigText(config).block("SPECIES").found());
  if (orderLost) {
    if (!configLost && !species.isEmpty()) loadProblems << tr_(QStringLiteral("SPECIES_MARKS_NOT_HELD"));
    const QStringList numbering = speciesNumbering();
    std::function<void(const QVector<SchemeNode*>&)> walk = [&](const QVector<SchemeNode*>& list) {
      for (const SchemeNode* n : list) {
        walk(n->children);
        if (n->option == nullptr || !namesASpeciesByNumber(n->option)) continue;
        bool ok = false;
        const int number = n->value.trimmed().toInt(&ok);
        // Written as 0, the option is switched on as 1: species 1.
        if (!ok || number < 0 || diviva::opt::taken_as(number) > numbering.size()) continue;
        const QString shown = number == 0 ? tr_(QStringLiteral("SPECIES_NUMBER_ZERO")) : QString::number(number);
        const QString said = tr_(QStringLiteral("SPECIES_NUMBER_LOST"))
                                 .arg(n->option->text, n->option->name, shown,
                                      numbering[diviva::opt::taken_as(number) - 1]);
        const QString marksSaid = tr_(QLatin1String(configLost ? "SPECIES_MARKS_LOST" : "SPECIES_MARKS_NOT_HELD"));
        const qsizetype marks = loadProblems.indexOf(marksSaid);
        loadProblems.insert(marks < 0 ? loadProblems.size() : marks + 1, said);
        unconfirmedNumbers.append({n->id, n->value, said});
      }
    };
    walk(nodes);
  }
  // The Options page shows the options' values; a run takes the text.
  if (configEditedByHand()) {
    const QStringList typed = typedLinesOf(linesARewriteDrops());
    if (damagedOptions > 0)
      loadProblems << tr_(QStringLiteral("OPENED_OPTIONS_DAMAGED"));
    else if (textDamaged)
      loadProblems << tr_(QStringLiteral("OPENED_TEXT_DAMAGED"));
    else if (conditionsBlocksInConfig() > 1)
      // A scan, such as a scheme gives it: whether anybody typed into it
      // cannot be told, and it is no fault.
      loadProblems << tr_(QStringLiteral("OPENED_SCAN")).arg(conditionsBlocksInConfig());
    else
      loadProblems << tr_(QStringLiteral("OPENED_EDITED"));
    if ((damagedOptions > 0 || textDamaged) && !typed.isEmpty())
      loadProblems << tr_(QStringLiteral("OPENED_TYPED_LINES"))
                          .arg(QStringLiteral("\"") + typed.join(QStringLiteral("\", \"")) + QLatin1Char('"'));
  }
  QByteArray bytes;
  for (const SchemeExtra& e : std::as_const(extras))
    if (e.id == QLatin1String("OUTPUT_DATA")) bytes = e.text.toUtf8();
  // The stored results of a run whose integration failed end where it
  // failed: the closing line the engine wrote there says so, and the project
  // reopened must say it too, as the run did.
  for (const QByteArray& line : bytes.split('\n')) {
    const qsizetype at = line.indexOf("INTEGRATION FAILED AT");
    if (line.startsWith('<') && at >= 0)
      loadProblems << tr_(QStringLiteral("OPENED_FAILED_RUN")).arg(QString::fromLatin1(line.mid(at)).trimmed());
  }
  // Results stored with texts that have changed since their run (an option
  // set after the run, a text edited) are not those of the settings shown.
  const QString* note = pointerToExtra(QLatin1String(kRunInputSumId));
  const QStringList ranWith = note != nullptr ? note->split(QLatin1Char('\n')) : QStringList();
  const bool results = !bytes.trimmed().isEmpty();
  if (results && ranWith.size() > 1 && ranWith[1].startsWith(QLatin1String("stopped ")))
    loadProblems << tr_(QStringLiteral("SIM_STOPPED_AT")).arg(ranWith[1].mid(8));
  if (results && !ranWith.isEmpty() && !ranWith[0].isEmpty() && ranWith[0] != runInputSum())
    loadProblems << tr_(QStringLiteral("OPENED_OTHER_SETTINGS"));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  _restartOutReading();
  _readOutData(buffer, true);
  if (outData.isEmpty()) {
    _setStatus(NotReady);
  } else {
    _updateSimTime();
    _setStatus(ResultsAvailable);
  }
  dataFile = file;
  known = stamp;
  _loadProfiles();
  // What the reader had to leave out or replace makes this another project
  // than the one in the file: it is not presented as the same, unchanged.
  if (!problems.isEmpty() || damagedOptions > 0 || mended) setUnsaved();
  logDebug({"Project has been loaded."});
  for (int i = 0; i < schemes.size(); ++i) {
    logDebug({"deleting scheme", i, ", name:", schemes[i]->getName()});
    delete schemes[i];
  }
  emit dataUpdated();
  return true;
}

}  // namespace qelgui
