// Simulation runs: the project texts are written into the temporary project
// folder, the executors run one after the other as child processes there,
// and their console texts decide success or failure.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <csignal>

#include "gui/core/configtext.h"
#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"

namespace qelgui {

namespace {

const QString kNoConfigText =
    QStringLiteral("Project::calculate(). Unexpected error: File \"CUSTOM_INP\" has not been found in the project.");

QString named(const char* id, const QString& value) {
  return tr_(QLatin1String(id)).replace(QLatin1String("%NAME"), value);
}

}  // namespace

int Project::addExecutor(QString execName, QString execPath, QString failure, QString success,
                         const QStringList& moreFailures) {
  if (execPath.trimmed().isEmpty() || execName.trimmed().isEmpty()) return -1;
  if (!QFileInfo::exists(execPath)) {
    logWarning({named("WRONG_PRJ_EXEC", execPath)});
    return -1;
  }
  execName = execName.trimmed();
  int idx = -1;
  for (int i = 0; i < executors.size(); ++i)
    if (executors[i].name.compare(execName, Qt::CaseInsensitive) == 0) {
      idx = i;
      break;
    }
  if (idx < 0) {
    executors.append(PrjProg());
    idx = static_cast<int>(executors.size()) - 1;
  }
  PrjProg& r = executors[idx];
  r.name = execName;
  r.path = execPath;
  r.success = success;
  r.failure = failure;
  r.moreFailures = moreFailures;
  r.output.clear();
  return idx;
}

void Project::addCatalogueExecutors() {
  auto recordOf = [](const QVector<PrjProg>& records, const QString& name) {
    for (int i = 0; i < records.size(); ++i)
      if (records[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
  };
  const QVector<OExecutor>& catalogue = options->getExecutors();
  if (std::all_of(catalogue.begin(), catalogue.end(),
                  [&](const OExecutor& e) { return recordOf(executors, e.name) >= 0; }))
    return;
  // The records again in the catalogue's order: a record there already is
  // kept as it is, a program that exists now gets a new one; records of
  // programs outside the catalogue follow.
  QVector<PrjProg> before = executors;
  executors.clear();
  for (const OExecutor& e : catalogue) {
    const int old = recordOf(before, e.name);
    if (old >= 0) {
      executors.append(before.takeAt(old));
    } else {
      addExecutor(e.name, e.path, e.failure, e.success, e.moreFailures);
    }
  }
  executors += before;
}

void Project::clearExecutors() {
  process->close();
  executors.clear();
}

bool Project::setPath(const QString& dir) {
  QDir d(dir);
  if (!d.exists() && !QDir().mkpath(dir)) return false;
  path = dir;
  logDebug({"New Project Path:", dir});
  return true;
}

QString Project::notReadyReason() const {
  if (executors.isEmpty()) return tr_(QStringLiteral("NO_PRJ_EXEC"));
  if (path.isEmpty()) return tr_(QStringLiteral("NO_PRJ_PATH"));
  for (const PrjProg& r : executors)
    if (!QFileInfo::exists(r.path)) return named("WRONG_PRJ_EXEC", r.path);
  if (!QDir(path).exists()) return named("WRONG_PRJ_PATH", path);
  const SchemeExtra* config = nullptr;
  for (const SchemeExtra& e : extras)
    if (e.id == QLatin1String("CUSTOM_INP")) config = &e;
  if (config == nullptr)
    return kNoConfigText;
  if (config->text.isEmpty()) return tr_(QStringLiteral("PRJ_NO_CONFIG"));
  return QString();
}

bool Project::isReadyForCalculation(bool silent) {
  const QString reason = notReadyReason();
  if (reason.isEmpty()) return true;
  if (reason == kNoConfigText)
    logCritical({MsgItem::plain(reason)});  // whatever silent says
  else if (!silent)
    logWarning({reason});
  return false;
}

bool Project::wasSimulationSuccessful() const {
  if (!folderLost.isEmpty()) return false;
  for (const PrjProg& r : executors)
    if (!r.ok) return false;
  return true;
}

QString* Project::getExecutorOutput(QString execName) {
  execName = execName.trimmed().toUpper();
  for (PrjProg& r : executors)
    if (r.name.toUpper() == execName) return &r.output;
  return nullptr;
}

QString Project::renewRunFolderIfLost() {
  QString why;
  if (path.isEmpty()) {
    // None could be made at start: it is tried again.
    if (!folderRenewal) return QString();
  } else {
    if (!folderCheck) return QString();
    why = folderCheck();
    if (why.isEmpty()) return QString();
  }
  QString error;
  const QString old = path;
  const QString made = folderRenewal ? folderRenewal(&error) : QString();
  if (!made.isEmpty() && setPath(made)) {
    logWarning({"Project. The run folder", old, "is no longer the one made for it:", why,
                "It is left alone; runs go on in the new run folder", made});
    return QString();
  }
  if (error.isEmpty()) error = tr_(QStringLiteral("RUN_FOLDER_NONE_NEW"));
  if (old.isEmpty()) {
    logWarning({"Project. The run is refused: no run folder could be made:", error});
    return tr_(QStringLiteral("RUN_FOLDER_NONE")).arg(error);
  }
  logWarning({"Project. The run is refused: the run folder", path, "is no longer the one made for it:", why,
              "and no new one could be made:", error});
  return tr_(QStringLiteral("RUN_FOLDER_NOT_OURS")).arg(path, why, error);
}

bool Project::_folderStillOurs() {
  const QString why = folderCheck ? folderCheck() : QString();
  if (why.isEmpty()) return true;
  logWarning({"Project. The run is refused: the run folder", path, "is no longer the one made for it:", why});
  if (kept.setAside) _takeBackKeptResults();
  emit runNotStarted(tr_(QStringLiteral("RUN_FOLDER_NOT_OURS")).arg(path, why, tr_(QStringLiteral("RUN_FOLDER_NONE_NEW"))));
  return false;
}

bool Project::_folderLostInRun() {
  if (!folderLost.isEmpty()) return true;
  const QString why = folderCheck ? folderCheck() : QString();
  if (why.isEmpty()) return false;
  folderLost = why;
  logWarning({"Project. The run folder", path, "was replaced during the run:", why,
              "Nothing more is read from it or started in it."});
  // The listings kept there are out of reach too: the console texts stand.
  for (PrjProg& r : executors) r.listing.clear();
  return true;
}

void Project::start() {
  if (status == Running) return;
  // A run folder no longer ours is replaced by a new one before anything
  // else is asked of it.
  const QString noFolder = renewRunFolderIfLost();
  if (!noFolder.isEmpty()) {
    emit runNotStarted(noFolder);
    return;
  }
  // A run that cannot start leaves the results of the last one as they are.
  if (!isReadyForCalculation(false)) return;
  // Nothing is removed from or written into a folder that is not ours.
  if (!_folderStillOurs()) return;
  // The results of the last run are set aside, not dropped: a run that ends
  // without results of its own (a mechanism the preprocessor refuses, a
  // Stop before the first row) gives them back, and until a run has
  // results of its own the stored texts (what Save writes) stay those of
  // the last run, with its state blocks and the check sum of its texts.
  kept.setAside = true;
  kept.outData = std::move(outData);
  kept.tableStarts = tableStarts;
  kept.dataSetEnds = dataSetEnds;
  kept.currentTime = currentTime;
  kept.tablesBegun = tablesBegun;
  kept.stateFirstRow = stateFirstRow;
  kept.stateEndRow = stateEndRow;
  kept.zoneTable = zoneTable;
  kept.firstDataSet = firstDataSet;
  kept.speciesValues = speciesValues;
  keptPrevious = false;
  failedRunRows = 0;
  outData.clear();
  _restartOutReading();
  dataSetEnds.clear();
  stopped = false;
  stoppedIn = -1;
  currentTime = 0.0f;
  _noteProgress();
  emit outDataUpdated();
  if (!datafile.isEmpty()) QFile::remove(QDir(path).filePath(datafile));
  const QString text = getValueForOption(duroption);
  logDebug({"Duration:", text, duroption});
  // The end time as the run reads it (1.5Q-3 and 2.5-1 included).
  const ConfigText::TypedNumber end = ConfigText::typedNumber(text);
  duration = end.number && std::isfinite(static_cast<float>(end.value)) ? static_cast<float>(end.value) : 0.0f;
  calculate();  // ready, as checked above (calculate checks once more on its own)
}

// A text is written only under a plain file name: a name read from a project
// file must not make a run write outside the project folder.
bool Project::isPlainFileName(const QString& fileName) {
  const QString n = fileName.trimmed();
  return !n.isEmpty() && n == fileName && !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) &&
         n != QLatin1String(".") && n != QLatin1String("..");
}

void Project::calculate() {
  if (status == Running) return;
  if (!isReadyForCalculation(false)) {
    _setStatus(NotReady);
    return;
  }
  if (!_folderStillOurs()) return;
  for (const SchemeExtra& e : extras) {
    if (e.fileName.isEmpty()) continue;
    if (!isPlainFileName(e.fileName)) {
      logWarning({"Project::calculate(). The text", e.id, "names the file", e.fileName,
                  "which is not a plain file name in the project folder. The run is refused."});
      return;
    }
  }
  // The state-block and result files of an earlier run must not be taken
  // for this run's, nor a problem file that a failed preprocessor left. The
  // engine appends the ignition delays to fort.777 and never begins it anew:
  // without this, its lines would be those of every run since the front end
  // started, of every project. Like the others, it lasts until the next run.
  const QDir dir(path);
  for (const QString& stale : {QStringLiteral("fort.3"), compufile, datafile, QStringLiteral("fort.777")})
    if (!stale.isEmpty() && isPlainFileName(stale)) QFile::remove(dir.filePath(stale));
  for (const SchemeExtra& e : extras) {
    if (e.fileName.isEmpty()) continue;
    QString why;
    if (!_createTxtFile(e.fileName, &e.text, &why)) {
      // The run folder takes no files (made read-only, removed, a full
      // disk): the results set aside come back, and the user is told.
      if (kept.setAside) _takeBackKeptResults();
      emit runNotStarted(tr_(QStringLiteral("RUN_FOLDER_NOT_WRITTEN")).arg(QDir(path).filePath(e.fileName), why));
      return;
    }
  }
  // The results of this run go with these texts (noted with them when the
  // run ends with results).
  runSum = runInputSum();
  folderLost.clear();
  for (PrjProg& r : executors) {
    r.ok = r.success.isEmpty();
    r.output.clear();
    r.cut = 0;
    r.listing.clear();
  }
  emit simulationStarted();
  currentExecutor = 0;
  process->setWorkingDirectory(path);
  _startExecutor(0);
}

QString Project::runInputSum() const {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const SchemeExtra& e : extras) {
    if (e.fileName.isEmpty()) continue;
    hash.addData(e.fileName.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(e.text.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
  }
  return QString::fromLatin1(hash.result().toHex());
}

void Project::_startExecutor(int idx) {
  QString program = executors[idx].path;
  if (QFileInfo(program).isRelative()) program = QDir(QCoreApplication::applicationDirPath()).filePath(program);
  logDebug({"Starting:", program});
  // The end times of the data sets come from the problem file written for
  // this run, once the preprocessor has made it.
  QFile problem(QDir(path).filePath(QStringLiteral("fort.3")));
  if (problem.open(QIODevice::ReadOnly)) dataSetEnds = dataSetEndsOf(problem);
  // The whole listing goes into a file of the run folder as it comes; the
  // console text keeps its newest part only.
  _closeListing();
  if (listingOut == nullptr) listingOut = new QFile(this);
  listingOut->setFileName(QDir(path).filePath(executors[idx].name.toLower() + QStringLiteral(".log")));
  if (listingOut->open(QIODevice::WriteOnly | QIODevice::Truncate))
    executors[idx].listing = listingOut->fileName();
  else
    logWarning({"The listing of", executors[idx].name, "cannot be kept whole:", listingOut->fileName(),
                listingOut->errorString()});
  // The children read nothing: their standard input is at its end from the start.
  process->setStandardInputFile(QProcess::nullDevice());
  process->start(program, QStringList(), QIODevice::ReadWrite);
}

bool Project::_createTxtFile(const QString& fileName, const QString* text, QString* why) {
  const QString full = QDir(path).filePath(fileName);
  QFile f(full);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (why) *why = f.errorString();
    logWarning({named("FILE_OPEN", full), f.errorString()});
    return false;
  }
  const QByteArray bytes = text ? text->toLatin1() : QByteArray();
  if (f.write(bytes) != bytes.size() || !f.flush()) {
    if (why) *why = f.errorString();
    logWarning({named("FILE_WRITE", full), f.errorString()});
    f.close();
    return false;
  }
  f.close();
  if (f.error() != QFileDevice::NoError) {
    if (why) *why = f.errorString();
    logWarning({named("FILE_WRITE", full), f.errorString()});
    return false;
  }
  return true;
}

void Project::procStarted() {
  if (currentExecutor >= 0 && currentExecutor < executors.size())
    logDebug({"Started", executors[currentExecutor].name});
  _setStatus(Running);
  readTimer->start(kPollMs);
}

void Project::procReadRead() {
  if (currentExecutor < 0 || currentExecutor >= executors.size()) return;
  process->setReadChannel(QProcess::StandardOutput);
  while (process->bytesAvailable() > 0) {
    QByteArray line = process->canReadLine() ? process->readLine() : process->readAll();
    _addProcLine(line);
  }
}

void Project::readyErr() {
  if (currentExecutor < 0 || currentExecutor >= executors.size()) return;
  const QByteArray bytes = process->readAllStandardError();
  if (!bytes.isEmpty()) _addProcLine(bytes);
}

void Project::readyStd() {
  if (currentExecutor < 0 || currentExecutor >= executors.size()) return;
  const QByteArray bytes = process->readAllStandardOutput();
  if (!bytes.isEmpty()) _addProcLine(bytes);
}

void Project::_addProcLine(const QByteArray& bytes) {
  if (currentExecutor < 0 || currentExecutor >= executors.size()) return;
  PrjProg& r = executors[currentExecutor];
  const int zero = static_cast<int>(bytes.indexOf('\0'));
  const QString piece = QString::fromLatin1(zero >= 0 ? bytes.left(zero) : bytes);
  r.output.append(piece);
  if (r.output.size() > kConsoleLimit) {
    r.cut += r.output.size() - kConsoleLimit;
    r.output = r.output.right(kConsoleLimit);
  }
  if (listingOut != nullptr && listingOut->isOpen() && !r.listing.isEmpty() &&
      listingOut->write(piece.toLatin1()) < 0) {
    logWarning({"The listing of", r.name, "is no longer kept whole:", listingOut->errorString()});
    r.listing.clear();
    _closeListing();
  }
  if (!r.success.isEmpty() && piece.contains(r.success, Qt::CaseInsensitive)) r.ok = true;
  bool failed = !r.failure.isEmpty() && piece.contains(r.failure, Qt::CaseInsensitive);
  for (const QString& f : r.moreFailures)
    if (!f.isEmpty() && piece.contains(f, Qt::CaseInsensitive)) failed = true;
  if (failed) r.ok = false;
  emit progUpdated(currentExecutor);
}

void Project::procFinished() {
  if (currentExecutor < 0 || currentExecutor >= executors.size()) return;
  // Output that arrived with the end of the process is judged before the verdict.
  procReadRead();
  readyErr();
  _closeListing();
  logDebug({MsgItem::plain(QString(38, QLatin1Char('-')))});
  const PrjProg& r = executors[currentExecutor];
  logDebug({"Executor", r.name, r.ok ? "has finished its work," : "has failed to finish its work,"});
  emit progFinished(currentExecutor);
  // The folder is asked again at the end of every program: one replaced
  // meanwhile (by a link to another folder) is no longer where the programs
  // write, so nothing more is started or read there, and the run is not
  // reported as a success (nor are the rows of a run stopped meanwhile
  // read from it).
  const bool lost = _folderLostInRun();
  bool endRun = true;
  if (!r.ok || lost) {
    if (!stopped) emit simulationFailure();
  } else if (!stopped) {
    ++currentExecutor;
    if (currentExecutor < executors.size()) {
      if (selectedProfile >= 0 && currentExecutor == 1) _appendProfileToFort3(selectedProfile);
      _startExecutor(currentExecutor);
      readTimer->stop();
      endRun = false;
    }
  }
  if (!endRun) return;
  // What stands in the folder's place now, at the end: the first look may
  // have fallen between the folder going and another coming.
  if (lost && folderCheck) {
    const QString now = folderCheck();
    if (!now.isEmpty()) folderLost = now;
  }
  logDebug({MsgItem::plain(QString(39, QLatin1Char('=')))});
  logDebug({"Computaion is over."});
  if (!lost) _readOutFile(true);
  // A failed run does not replace the results of the run before: the rows
  // it wrote before it failed stay in its listing and in the run folder
  // until the next run. Without results before it, its rows are shown.
  const bool failed = (!r.ok || lost) && !stopped;
  const bool resultsBefore =
      kept.setAside && !kept.outData.isEmpty() && !kept.outData.first().values.isEmpty();
  failedRunRows = failed && !lost && _hasResultRows() ? static_cast<int>(outData.first().values.size()) : 0;
  // The rows of a run whose folder was replaced are not all this run's, nor
  // all of them: they are not taken, whatever came before.
  if (_hasResultRows() && !lost && !(failed && resultsBefore)) {
    _updateSimTime();
    _setStatus(ResultsAvailable);
    _storeRunResults();
  } else {
    _takeBackKeptResults();
    _setStatus(ResultsAvailable);
  }
  emit simulationFinished();
  readTimer->stop();
}

bool Project::_hasResultRows() const { return !outData.isEmpty() && !outData.first().values.isEmpty(); }

void Project::_storeRunResults() {
  kept = KeptResults();
  _addOutputFile(QStringLiteral("OUTPUT_DATA"), datafile);
  _addOutputFile(QStringLiteral("COMPUT_DATA"), compufile);
  // The results of a stopped run end where it was stopped: the note of the
  // run says so, for the project opened again.
  QString note = runSum;
  if (stopped) note += QStringLiteral("\nstopped ") + QString::number(currentTime, 'g', 6);
  if (hasExtra(QLatin1String(kRunInputSumId)))
    setExtra(QLatin1String(kRunInputSumId), note);
  else
    addExtra(QLatin1String(kRunInputSumId), note);
}

void Project::_takeBackKeptResults() {
  keptPrevious = true;
  kept.setAside = false;
  outData = std::move(kept.outData);
  tableStarts = kept.tableStarts;
  dataSetEnds = kept.dataSetEnds;
  currentTime = kept.currentTime;
  tablesBegun = kept.tablesBegun;
  stateFirstRow = kept.stateFirstRow;
  stateEndRow = kept.stateEndRow;
  zoneTable = kept.zoneTable;
  firstDataSet = kept.firstDataSet;
  speciesValues = kept.speciesValues;
  kept = KeptResults();
  _noteProgress();
  logDebug({"The run ended without results of its own or failed: the results of the run before it are kept",
            static_cast<int>(outData.isEmpty() ? 0 : outData.first().values.size()), "rows."});
  emit outDataUpdated();
}

void Project::_addOutputFile(const QString& id, const QString& fileName) {
  if (fileName.isEmpty()) return;
  QFile f(QDir(path).filePath(fileName));
  if (!f.open(QIODevice::ReadOnly)) {
    // The texts of the run before must not pass for this run's.
    if (hasExtra(id)) setExtra(id, QString());
    return;
  }
  QString text;
  while (!f.atEnd()) {
    QByteArray line = f.readLine();
    const int zero = static_cast<int>(line.indexOf('\0'));
    if (zero >= 0) line.truncate(zero);
    text.append(QString::fromLatin1(line));
  }
  f.close();
  if (hasExtra(id))
    setExtra(id, text);
  else
    addExtra(id, text);
  logDebug({"Saved to Extra", id, static_cast<int>(text.size()), "bytes"});
}

void Project::procError(QProcess::ProcessError error) {
  // A program ended by Stop has not crashed: it did what the user asked.
  if (stopped && error == QProcess::Crashed) {
    const QString who =
        currentExecutor >= 0 && currentExecutor < executors.size() ? executors[currentExecutor].name : QString();
    logDebug({"Executor", who, "was stopped by the user."});
    return;
  }
  const char* id = "PRJ_UNKNOWNERR";
  bool kill = false;
  switch (error) {
    case QProcess::FailedToStart: id = "PRJ_FAILED_2START"; break;
    case QProcess::Crashed: id = "PRJ_CRASHED"; break;
    case QProcess::Timedout:
      id = "PRJ_TIMEDOUT";
      kill = true;
      break;
    case QProcess::ReadError: id = "PRJ_READERR"; break;
    case QProcess::WriteError: id = "PRJ_WRITEERR"; break;
    default: kill = true; break;
  }
  const QString execPath =
      currentExecutor >= 0 && currentExecutor < executors.size() ? executors[currentExecutor].path : QString();
  logWarning({"Error in", execPath, ":", tr_(QLatin1String(id))});
  if (kill) process->close();
  // A program that did not start leaves no results: those of the run
  // before come back.
  if (error == QProcess::FailedToStart && !_hasResultRows() && !kept.outData.isEmpty()) _takeBackKeptResults();
}

void Project::stop() {
  if (status != Running || process->state() == QProcess::NotRunning) return;
  stopped = true;
  stoppedIn = currentExecutor;
  readTimer->stop();
  // The program and whatever it started end at once: the whole process
  // group the program leads is signalled, not only the program.
  const qint64 pid = process->processId();
  if (pid > 0) {
    ::kill(-static_cast<pid_t>(pid), SIGTERM);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
  } else {
    process->terminate();
  }
  if (!process->waitForFinished(kStopGraceMs)) {
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process->kill();
  }
  emit progFinished(currentExecutor);
  emit simulationFinished();
}

void Project::stopAndFinish() {
  if (status == Paused) pause();
  if (status != Running) return;
  const bool hadProcess = process->state() != QProcess::NotRunning;
  stop();
  if (!hadProcess) return;
  // The process has ended; its finished notification is queued.
  QDeadlineTimer deadline(kStopGraceMs);
  while (status == Running && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
}

void Project::pause() {
  const qint64 pid = process->processId();
  if (status == Running) {
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGSTOP);
    _setStatus(Paused);
  } else if (status == Paused) {
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGCONT);
    _setStatus(Running);
  }
}

bool Project::stoppedBeforeSimulation() const {
  return stopped && stoppedIn >= 0 && stoppedIn + 1 < executors.size();
}

void Project::_closeListing() {
  if (listingOut == nullptr || !listingOut->isOpen()) return;
  if (!listingOut->flush() && currentExecutor >= 0 && currentExecutor < executors.size())
    executors[currentExecutor].listing.clear();
  listingOut->close();
}

QString Project::wholeListing(int idx) const {
  if (idx < 0 || idx >= executors.size()) return QString();
  const PrjProg& r = executors[idx];
  if (r.cut == 0 || r.listing.isEmpty()) return r.output;
  QFile f(r.listing);
  if (!f.open(QIODevice::ReadOnly)) return r.output;
  const QString text = QString::fromLatin1(f.readAll());
  // A listing file that holds less than the console text saw is not whole.
  return text.size() >= r.output.size() + r.cut ? text : r.output;
}

bool Project::saveListing(int idx, const QString& file, QString* error) const {
  if (idx < 0 || idx >= executors.size()) return false;
  const QString text = wholeListing(idx);
  const PrjProg& r = executors[idx];
  if (r.cut > 0 && text.size() < r.output.size() + r.cut) {
    if (error) *error = tr_(QStringLiteral("LISTING_NOT_WHOLE")).arg(r.name);
    return false;
  }
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  f.write(text.toLatin1());
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace qelgui
