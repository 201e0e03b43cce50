// The open project: a scheme with everything a run needs and produces
// (executors and their console texts, the child process, the run status,
// the temporary project folder, result columns, profiles and settings).
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include "gui/core/profile.h"
#include "gui/core/scheme.h"

namespace qelgui {

class ConfigText;

struct PrjProg {
  QString name;
  QString path;
  QString output;
  QString success;
  QString failure;
  QStringList moreFailures;  // further texts that also mean failure
  bool ok = false;
  // Characters of the run's listing dropped from the front of `output`,
  // which keeps the newest kConsoleLimit of them; the whole listing is in
  // `listing`, a file of the run folder (empty when it could not be made).
  qint64 cut = 0;
  QString listing;
};

struct PrjSett {
  QString key;
  QVariant value;
};

class Project : public Scheme {
  Q_OBJECT
 public:
  enum ProjectStatus { NotReady = 0, ResultsAvailable = 1, Running = 2, Paused = 3 };
  static constexpr int kConsoleLimit = 40000;
  static constexpr int kPollMs = 200;
  // At most this much of the result file is read by one poll while the
  // engine runs; the rest follows at the next polls, so that the window
  // stays responsive when the engine writes faster than it is read.
  static constexpr qint64 kPollBytes = 1 << 20;
  // While polls catch up with a growing table, the views hear of new rows
  // no more often than once in this time.
  static constexpr int kCatchUpPauseMs = 10;
  static constexpr int kStopGraceMs = 3000;

  Project(Options* options, QObject* parent = nullptr);
  ~Project() override;

  // Set-up and the configuration text.
  void newProject();
  void newProject(Scheme* scheme);
  void clear() override;
  QString getValueForOption(QString name);
  // Asked before an option change replaces the OPTIONS, SPECIES, CONDITIONS
  // or HEATTRANS block of the configuration text after the user edited it by
  // hand; answering false keeps the text as typed. Without it the blocks are
  // replaced.
  // The question is asked once per edit: after a No the text is kept, and
  // the question comes back only once the text has been edited again.
  void setOverwriteCheck(std::function<bool()> check) { overwriteCheck = std::move(check); }
  // Told, with the sentence that names it, when an option change finds a
  // slip in the Config text (ConfigText::slip): the blocks are not
  // rewritten while it stands, as the text rewritten would be read
  // otherwise than the text before.
  void setSlipNotice(std::function<void(const QString&)> notice) { slipNotice = std::move(notice); }
  // The slip of the Config text as the user is told of it: its line, what
  // it holds and what to write; empty when the text holds none.
  QString configSlipText() const;
  static QString slipText(const QString& text);
  // A Config text whose OPTIONS block stands below whole SPECIES,
  // CONDITIONS or HEATTRANS blocks (as an earlier release wrote a block it
  // found deleted) gets those blocks moved below the OPTIONS block, where
  // the preprocessor reads them; the result says what was moved (empty:
  // nothing; the text is then unchanged).
  static QString mendBlockOrder(QString& text);
  // Asked before a run touches the project folder: empty while the folder
  // is still the one this program made, otherwise why it is not. A run is
  // refused then, and nothing in the folder is removed or written.
  void setFolderCheck(std::function<QString()> check) { folderCheck = std::move(check); }
  // Makes a new run folder when the check above finds the folder no longer
  // ours: returns its path, or an empty path with the reason in *why.
  void setFolderRenewal(std::function<QString(QString* why)> renew) { folderRenewal = std::move(renew); }
  // Before a run: a run folder that is no longer ours (replaced, renamed
  // away, nothing in its place) is left alone and a new one is made, in
  // which the run goes on. Empty when the run may go on; otherwise why it
  // cannot, in the user's words.
  QString renewRunFolderIfLost();
  // Whether those blocks differ from what the options last wrote.
  bool configEditedByHand() const;
  // The data sets of the configuration text: its CONDITIONS blocks. The
  // options write into the first one only; with more than one (a scan) the
  // question above is asked at every change, and says so.
  int conditionsBlocksInConfig() const;
  // The question asked before the blocks are replaced.
  QString overwriteQuestion() const;
  // The configuration text as the options would write it now.
  QString configFromOptions() const;
  // Whether the blocks of the configuration text differ from those the
  // options would write now (a run then takes something other than what
  // the Options page shows).
  bool configDiffersFromOptions() const;
  // The lines of the text's blocks that writing the options' blocks would
  // remove or change, in their order.
  QStringList linesARewriteDrops() const;
  // A row of the Options page whose value a run does not take, as the
  // Config text (what runs) holds another value for its item, or none, or
  // one where the page says "off".
  struct PageValue {
    const SchemeNode* node = nullptr;
    QString label;      // the row's label
    QString pageValue;  // what the page shows
    QString textItem;   // the item as the Config text holds it ("P = 1.01325"); empty when it holds none
  };
  QVector<PageValue> pageValuesNotRun() const;
  // The same, one line each for the user ("Pressure" 10.0: the Config text
  // has "P = 1.01325").
  QStringList pageValuesNotRunText() const;
  // Those of `lines` that name something the Options page does not write
  // (typed into the text by hand).
  QStringList typedLinesOf(const QStringList& lines) const;

  // The species as the run numbers them: the names of the SPECIES block of
  // the Config text in their order (of the block the options would write,
  // when the text has none).
  QStringList speciesNumbering() const;
  // Whether an option's value is the number of a species in that order.
  static bool namesASpeciesByNumber(const OOption* option);
  // What such a value points to, for the field that shows it ("species
  // OH", "the temperature"); empty when it points to nothing.
  QString speciesNumberNote(const QString& value) const;
  // An item of a SPECIES block: the name and the character after it.
  struct SpeciesItem {
    QString name;
    QChar mark;
  };
  QVector<SpeciesItem> speciesItemsOf(const QString& text) const;
  // The numbers that point into the species (TIGN) whose species could not
  // be known when the project was opened (the order of the SPECIES block
  // they were set for was not in the file) and that nobody has set or
  // confirmed since: one sentence each, with the species it names now. A
  // run asks about them first (Simulator::mayStart).
  QStringList numbersToConfirm() const;
  // The user has agreed to run with what they name now.
  void confirmNumbers() { unconfirmedNumbers.clear(); }

  // Runs.
  int addExecutor(QString name, QString path, QString failure, QString success,
                  const QStringList& moreFailures = QStringList());
  void clearExecutors();
  // A run record for every catalogue executor whose program exists (the
  // constructor's step; again before a run, so that a program installed
  // after the start of the front end is found).
  void addCatalogueExecutors();
  bool setPath(const QString& dir);
  bool isReadyForCalculation(bool silent);
  // Why a run cannot start (the text of the first failing readiness check),
  // empty when it can.
  QString notReadyReason() const;
  bool wasSimulationSuccessful() const;
  QString* getExecutorOutput(QString name);
  // True while a run goes on (also when it is paused).
  bool isRunning() const { return status == Running || status == Paused; }
  // Stops a run and handles its end before returning, so that its results
  // are in the project when the project is closed or replaced right after.
  void stopAndFinish();

  // Why the run folder was found replaced during the last run (by a link
  // to another folder, say), empty when it was not: the programs went on in
  // the folder they started in, and the run's results and listings as read
  // are incomplete.
  const QString& runFolderLost() const { return folderLost; }

  // True when the user stopped the last run.
  bool wasStopped() const { return stopped; }
  // True when the last run ended without a row of results of its own (it
  // was stopped or could not start its program) or failed while the
  // project held results, so that the project went on holding the results
  // of the run before it.
  bool previousResultsKept() const { return keptPrevious; }
  // The rows of the result table that the last run wrote before it failed
  // (0 when it did not fail, or failed before its first row); with results
  // of a run before it, these rows are not taken.
  int failedRunRowCount() const { return failedRunRows; }
  // True when the user stopped the last run before its last program (the
  // engine) started: the simulation itself never ran.
  bool stoppedBeforeSimulation() const;
  // The whole listing of executor idx in the last run (its console text
  // keeps only the newest kConsoleLimit characters); the console text when
  // the whole one cannot be read.
  QString wholeListing(int idx) const;
  // Writes the whole listing of executor idx in the last run into `file`;
  // false with the reason in `error` when it cannot.
  bool saveListing(int idx, const QString& file, QString* error) const;

  // Results.
  // Progress of the run in promille: the simulated time of the data set
  // that runs, after the end times of the data sets before it, over the end
  // times of all data sets of the problem file written for the run (the
  // duration option's value when that file names none); -1 when unknown.
  int progressPromille() const;
  // A progress in promille as the bars and the window title say it, in
  // percent with one decimal ("74.9"): one rounding for all of them.
  static QString percentText(int promille);
  // Where the run stands, taken at one moment from the rows read: the bar,
  // the window title and the Terminal page all show this, so that they
  // agree. Taken again whenever the time of the last row is (then
  // progressChanged is emitted).
  struct RunProgress {
    int promille = -1;
    int dataSet = 0;
    int dataSets = 0;
    float time = 0.0f;
  };
  const RunProgress& runProgress() const { return progressNow; }
  // The end times of the data sets of the run, from its problem file.
  const QVector<float>& getDataSetEnds() const { return dataSetEnds; }
  // The end times of the data sets that a problem file names, in order.
  static QVector<float> dataSetEndsOf(QIODevice& problemFile);
  // The rows at which the tables of further data sets begin in the result
  // columns (a scan of several data sets), ascending.
  const QVector<int>& getTableStarts() const { return tableStarts; }
  // The number of data sets of the run (from its problem file, or the
  // tables of the result columns when that is not known), 0 without any.
  int dataSetCount() const;
  // The data set, counted from 1, whose table holds row `row` of the result
  // columns; 0 when there is no such row.
  int dataSetOfRow(int row) const;
  // The data set of the last row read (the one that runs while a run goes
  // on); 0 without rows.
  int lastDataSet() const;
  // What the species columns of the result table hold ("Mole fractions"),
  // as its data-set lines say; empty when they say nothing.
  const QString& getSpeciesValues() const { return speciesValues; }
  int getTimeFieldIdx() const;
  int getRFieldIdx() const;
  float getMaximalR();
  // Export writes a first column of this title: the data set of each row.
  static constexpr const char* kExportDataSetTitle = "data set";
  bool exportOutData(const QString& fileName);

  // Profiles and settings.
  int addProfile(const QString& name, int step);
  // The state block that the stored state-block file holds for row `step`
  // of the result columns, counted from 0; -1 when it holds none. The engine
  // keeps the blocks of its last single-zone data set only: rows of the
  // data sets before it (a scan of several) have no block there.
  int stateBlockOfRow(int step) const;
  // True when the run left state blocks but none of them is row `step`'s.
  bool rowWithoutStateBlock(int step) const;
  QList<QString> profileList() const;
  Profile* getProfile(int idx) const;
  bool selectProfile(int idx);
  void removeProfile(int idx);
  // Gives profile idx another name; false when there is no such profile or
  // the name is refused (blank) or the same.
  bool renameProfile(int idx, const QString& name);
  QVector<PrjSett> _settingsList();
  QVariant getSetting(const QString& key);
  void setSetting(const QString& key, const QVariant& value);
  bool hasSetting(const QString& key);
  bool save(QString file) override;
  bool load(QString file);
  using Scheme::load;
  // Whether the project file was changed on disk (by another front end or
  // another program) since this project read it or last wrote it; false
  // for a file this project has neither read nor written.
  bool changedOnDisk(QString file) const;
  // What the reader of the last loaded project file skipped as damaged
  // (its warnings and errors; empty when every record was read).
  const QStringList& getLoadProblems() const { return loadProblems; }
  // A check sum of the texts a run writes into the run folder (the options'
  // configuration, mechanism and thermodynamic data): a run notes it with its
  // results, so that results opened later are known to be those of other
  // settings when the texts have changed since.
  QString runInputSum() const;
  static constexpr const char* kRunInputSumId = "RUN_INPUT_SUM";

  int getStatus() const { return status; }
  const QString& getPath() const { return path; }
  const QVector<PrjProg>& getExecutors() const { return executors; }
  int getCurrentExecutor() const { return currentExecutor; }
  // Why the last export failed (empty after a success).
  const QString& getExportError() const { return exportError; }
  const QVector<OutData>& getOutData() const { return outData; }
  // A value of the result columns as the export writes it: every digit the
  // result file gave, in C notation (1e-05, 0.295858634).
  static QString resultText(const OutData& column, qsizetype row);
  static QString resultNumber(double value);
  float getCurrentTime() const { return currentTime; }
  float getDuration() const { return duration; }
  int getSelectedProfile() const { return selectedProfile; }
  int profileCount() const { return static_cast<int>(profiles.size()); }

  // Texts of the configuration blocks (also used by the tests).
  static QString decimalNumber(const QString& value);
  // The text written for a condition's number, at most kConditionWidth
  // characters, or empty when value is not a number.
  static QString conditionNumber(const QString& value);
  // The form of `value` that fits the ten columns of a condition's field
  // and is read as the closest number to it, with or without an exponent.
  static QString closestFieldForm(double value);
  // The text written for a condition's number when it is not the number
  // typed (rounded to fit the field); empty when the number is kept whole
  // or is no number.
  static QString conditionRounding(const QString& value);
  // Whether an option's field takes numbers only (the conditions, and the
  // options whose field is a number of digits).
  static bool isNumberOption(const OOption* option);
  // Why an option's field does not take `text`; empty when it does.
  static QString valueRefusal(const OOption* option, const QString& text);
  // The three comment lines that head a Config text the options write from
  // nothing.
  static QString configBanner();
  // A configuration taken as a scheme's Config text, its comments made true
  // there: a banner that forbids editing becomes the one above, and a
  // pressure and temperature stated in a comment ("at 1 atm and 1000 K")
  // go, as the CONDITIONS block states them and the Options page changes
  // them. Everything else stays as written.
  static QString withoutStaleComments(QString config);
  static constexpr int kConditionWidth = 10;
  static bool isPlainFileName(const QString& name);
  // Conditions written to the wall block, and items the preprocessor does not read.
  static bool isWallItem(const QString& name);
  static bool isForThePreprocessor(const QString& name);

 signals:
  void statusChanged();
  void progUpdated(int idx);
  void progFinished(int idx);
  void outDataUpdated();
  // runProgress() has been taken again.
  void progressChanged();
  void simulationStarted();
  void simulationFinished();
  void simulationFailure();
  void aboutToSave();
  void dataUpdated();
  void profilesChanged();
  // A run that was asked for did not start: why, in the user's words. The
  // results of the run before stay as they were.
  void runNotStarted(const QString& why);

 public slots:
  void generateFiles();
  void calculate();
  void start();
  void stop();
  void pause();
  void testRead();
  void onProcessStateChange(QProcess::ProcessState) {}

 private slots:
  void procFinished();
  void procStarted();
  void procError(QProcess::ProcessError error);
  void readyStd();
  void readyErr();
  void procReadRead();
  void readOutput();

 private:
  void _setStatus(ProjectStatus s);
  void _scanFor(int type, const QVector<SchemeNode*>& nodes, QStringList& items);
  QStringList _wallItems(const QVector<SchemeNode*>& list);
  // A comment line of a block, kept through a rewrite before the item
  // (key) that followed it; an empty key: before END.
  struct KeptComment {
    QString line;
    QString key;
  };
  static QVector<KeptComment> _commentsOf(const ConfigText& config, const char* block);
  // The lines of a block: the keyword, the items (perLine a line; the last
  // line filled up with filler items, which end with fillerEnd, or with the
  // last item's last character when it is null), the comments before the
  // items of their keys, and END.
  static QStringList _blockLines(const QString& keyword, const QStringList& items, const QStringList& keys,
                                 int perLine, QChar fillerEnd, const QVector<KeptComment>& comments);
  QString _generatedBlocks(const QString& text) const;
  // The species the numbers of the options point into, for the text
  // `text`: those of its SPECIES block, or of the block last written when
  // the text has none.
  QVector<SpeciesItem> _numberedSpecies(const QString& text) const;
  QString _firstSpecies(const QVector<SchemeNode*>& nodes);
  bool _getValueForOption(const QString& name, const QVector<SchemeNode*>& nodes, QString& value);
  void _copySettings();

  void _startExecutor(int idx);
  void _addProcLine(const QByteArray& bytes);
  bool _createTxtFile(const QString& fileName, const QString* text, QString* why = nullptr);
  void _addOutputFile(const QString& id, const QString& fileName);

  // The results of the run before, set aside when a run starts and taken
  // back when the run ends without results of its own.
  struct KeptResults {
    bool setAside = false;  // a run has set results aside that are not back yet
    QVector<OutData> outData;
    QVector<int> tableStarts;
    QVector<float> dataSetEnds;
    float currentTime = 0.0f;
    int tablesBegun = 0;
    int stateFirstRow = 0;
    int stateEndRow = -1;
    bool zoneTable = false;
    int firstDataSet = 1;
    QString speciesValues;
  };
  bool _hasResultRows() const;
  void _takeBackKeptResults();
  // Stores the texts of the result files of a run that ended with results.
  void _storeRunResults();

  // Returns true when a poll left lines unread.
  bool _readOutFile(bool final);
  // Returns true when a poll stopped before the end of what is there.
  bool _readOutData(QIODevice& device, bool final);
  // Takes the values of one data row into the columns.
  void _takeRow(const char* line, qsizetype length, bool inZoneBlock);
  void _updateSimTime();
  // Takes runProgress() again from the state now and says so.
  void _noteProgress();
  RunProgress progressNow;

  void _loadProfiles();
  // Sets every option of `list` (and below) whose value its field refuses
  // to its default; what was set, in the user's words.
  // A node of `damaged` (numbers of nodes that failed their check) is told
  // once: that it failed its check and what its value was set to; its
  // number then goes into `told`.
  QStringList _resetRefusedValues(const QVector<SchemeNode*>& list, const QVector<int>& damaged, QSet<int>& told);
  void _saveProfiles();
  void _appendProfileToFort3(int idx);
  // A project file is opened as its first scheme.
  bool opensAsFirst() const override { return true; }

  int status = NotReady;
  QProcess* process = nullptr;
  bool stopped = false;
  QString path;
  QVector<PrjProg> executors;
  int currentExecutor = -1;
  QString datafile;
  QString compufile;
  int fieldsize = 0;
  QString duroption;
  QStringList loadProblems;
  float duration = 0.0f;
  QVector<float> dataSetEnds;  // end times of the data sets of the run's problem file
  int tablesBegun = 0;         // data-set tables of the result file begun so far
  // Rows of the result columns that belong to the last single-zone data set
  // (whose state blocks the state-block file holds): from stateFirstRow up
  // to stateEndRow, or to the last row while stateEndRow is -1.
  int stateFirstRow = 0;
  int stateEndRow = -1;
  QVector<int> tableStarts;  // rows at which further data sets' tables begin
  int firstDataSet = 1;      // the data set of the first row of the result columns
  QString speciesValues;     // what the species columns hold
  // The reader of the result table starts again at the beginning of a file.
  void _restartOutReading();
  QVector<OutData> outData;
  qint64 readOffset = 0;
  bool readInZone = false;
  bool zoneTable = false;  // the result columns come from a multi-zone block  // the result file's reading stopped inside a multi-zone block
  QString exportError;
  QString timefield;
  float currentTime = 0.0f;
  QTimer* readTimer = nullptr;
  QElapsedTimer lastDataSignal;  // when the polls last told the views of new rows
  QString generatedInput;  // the configuration text as the options last wrote it; null before
  QString keptHandEdit;    // the edited configuration text the user chose to keep; null when none
  std::function<bool()> overwriteCheck;
  std::function<void(const QString&)> slipNotice;
  // A number of numbersToConfirm: the node, the value it held when the
  // project was opened, and its sentence.
  struct UnconfirmedNumber {
    int node = 0;  // its id (the node may be removed meanwhile)
    QString value;
    QString said;
  };
  QVector<UnconfirmedNumber> unconfirmedNumbers;
  // While a project file is read: its options' blocks are written without
  // the question, as the text read replaces the result at once.
  bool quietRegeneration = false;
  std::function<QString()> folderCheck;
  std::function<QString(QString*)> folderRenewal;
  // False (and the run refused with runNotStarted) when the folder check
  // says the folder is no longer ours.
  bool _folderStillOurs();
  // Whether the run folder has been replaced since the run began (asked
  // again at every poll and at the end of every program); the reason is
  // kept in folderLost.
  bool _folderLostInRun();
  QString folderLost;
  QVector<Profile*> profiles;
  int selectedProfile = -1;
  // What the project file was like when this project read or wrote it.
  struct DiskStamp {
    QString file;  // absolute path; empty: none
    qint64 size = -1;
    qint64 modified = 0;  // nanoseconds
    quint64 device = 0, inode = 0;
    bool sameFileState(const DiskStamp& o) const {
      return size == o.size && modified == o.modified && device == o.device && inode == o.inode;
    }
  };
  static DiskStamp _stampOf(const QString& file);
  DiskStamp known;
  KeptResults kept;
  bool keptPrevious = false;
  // The Config text as a project file with damaged option records gave it,
  // when the Options page read from that file differs from it; null
  // otherwise.
  QString damagedConfig;
  // The Config text as read from a project file in which it failed its
  // check (kept as read); null otherwise.
  QString damagedConfigText;
  void _writeBlocks(QString& text, bool quiet);
  const QString* _configText() const;
  int failedRunRows = 0;
  QString runSum;  // the check sum of the texts the running run was given
  int stoppedIn = -1;  // the executor the user stopped in the last run; -1 when none
  QFile* listingOut = nullptr;  // the whole listing of the running executor
  void _closeListing();
};

}  // namespace qelgui
