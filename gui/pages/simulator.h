// The Terminal page: start and stop of the project's run, the profile for
// the next run, the progress and simulated time, and one read-only console
// tab per executor.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;

namespace qelgui {

class CtrlGraph2d;
class Project;
struct PrjProg;
struct SchemeExtra;

// The program that wrote a listing: each writes the lines that continue a
// warning in its own form.
enum class ListingWriter { Preprocessor, Engine };

class Simulator : public QWidget {
  Q_OBJECT
 public:
  using Writer = ListingWriter;
  // The first line of a text of the Files page that the lines a failed
  // program wrote name by its file ("fort.4, line 8"): the text's id and
  // title, the words that name it, its number from 1 and what it holds
  // (line 0: none).
  struct TextLine {
    QString id, title, cited;
    int line = 0;
    QString text;
  };
  Simulator(Project* project, QWidget* parent = nullptr);

  QPushButton* startButton() const { return btStart; }
  QPushButton* stopButton() const { return btStop; }
  QComboBox* profileCombo() const { return cbPrf; }
  QProgressBar* progressBar() const { return progress; }
  QLabel* timeLabel() const { return lbTime; }
  QTabWidget* tabs() const { return tabWidget; }
  const QVector<QTextEdit*>& consoles() const { return editors; }
  QTimer* refreshTimer() const { return timer; }
  QPushButton* saveListingButton() const { return btSaveListing; }
  // The graph's panel, whose curves the box that ends a run names (without
  // one, the box names the curves the project stores).
  void setGraphPanel(CtrlGraph2d* panel);
  // What a console tab shows of a program's listing: its console text,
  // after a line that marks a cut at its top.
  static QString consoleText(const PrjProg& prog);

 public slots:
  void onPrjStatusChange();
  void updateLogs(int idx);
  void onDataUpdated();
  void onProjUpdated();
  void onFinished();
  void onFailed();
  // A run asked for did not start (its files could not be written).
  void onNotStarted(const QString& why);
  // Asks for a file and saves the whole listing of the tab shown into it.
  void saveListing();
  // A new run: the tabs and the time of the last run's results are cleared.
  void onStarted();
  // The text of the box that ends a run (also used by the tests).
  QString resultText(bool success) const;
  // True when the project's run can start; otherwise a box tells the user
  // why. The value being typed into an option field is taken first; a
  // selected profile is announced as one that cannot take effect.
  static bool mayStart(Project* project, QWidget* parent);
  // What the user is told about a profile chosen for a run.
  static QString profileNotice(const QString& profile);
  // The label after a run the user stopped (in data set dataSet of
  // dataSets, named when there are several).
  static QString stoppedText(float time, bool hasResults, int dataSet = 0, int dataSets = 0);
  // The label of the simulated time reached (and the data set of a scan).
  static QString timeText(const Project* project);
  // The lines of a program's output that say why it ended abnormally: the
  // message above the first line holding one of the banners.
  static QStringList errorLines(const QString& output, const QStringList& banners);
  // The writer of the listing of executor idx: those before the last
  // prepare the run, the last runs it.
  static Writer writerOf(const Project* project, qsizetype idx);
  // The warnings of a listing that concern the input as read or the data
  // set as computed ("WARNING - ...", "WARNING: ...", "Warning: ..."), each
  // on one line with the lines its writer put under it.
  static QStringList listingWarnings(const QString& listing, Writer writer);
  // What the box that ends a run says about the warnings of one program's
  // listing: one line per kind of warning, with its count (and the data
  // sets it concerns), what it means and what to do. reverseAdvice is how
  // this project switches on the option REVSIM (see revsimAdvice); empty,
  // the line to put into the OPTIONS block is told.
  static QStringList warningSummary(const QString& program, const QString& listing, Writer writer,
                                    const QString& reverseAdvice = QString());
  // The paragraph of the box that ends a run about the values of the
  // Options page that the run did not take (the Config text, which runs,
  // does not follow the page); empty when it took them all.
  static QString pageValuesNotRun(const Project* project);
  // The project text the lines a failed program wrote about its failure
  // point to ("the Them Data text"), by the file it is written to or the
  // words the programs use for it; empty for the Config text or none.
  static QString textOfCause(const Project* project, const QStringList& said);
  static QString textName(const SchemeExtra& extra);
  // The title of a text as the Files page shows it ("Mechanism").
  static QString extraTitle(const SchemeExtra& extra);
  static TextLine lineOfCause(const Project* project, const QStringList& said);
  // The first line of a text of the Files page that a warning of the
  // listings names (none: line 0).
  static TextLine lineOfWarnings(const Project* project);
  // The lines of LISTING from the first of the lines SAID (those quoted
  // from it) on.
  static QStringList linesFromTheError(const QString& listing, const QStringList& said);
  // The text that the lines name by its file or by the programs' words for
  // it; none for the Config text or when they name none.
  static const SchemeExtra* extraOfCause(const Project* project, const QStringList& said);
  // How the user switches on the option REVSIM in this project: its row on
  // the Options page, or, where the page has none, what to type into the
  // OPTIONS block of the Config text.
  static QString revsimAdvice(Project* project);
  // Whether the OPTIONS block of the configuration text `config` holds the
  // item `name`, as the preprocessor reads it.
  static bool hasOptionsItem(const QString& config, const QString& name);
  // The change of the configuration text `config` that switches on REVSIM:
  // which line of its OPTIONS block to make read how.
  static QString revsimConfigChange(const QString& config);

 signals:
  // The box that ends a run is about to be shown, after the run has finished.
  void resultShown(bool success);
  // The user asks to see line LINE (from 1) of the project text ID.
  void showTextLine(const QString& id, int line);

 public slots:
  void updateCbPrf();
  void onCbPrfChange(int index);
  void updProgs();
  void onProgUpdated(int idx);

 private:
  // The bar at PROMILLE, its text the number of the window title ("74.9 %").
  void showPercent(int promille);
  // The first sentence of the box of a run that succeeded: what the Graph
  // 2D page draws of the results.
  QString graphSentence() const;
  Project* project = nullptr;
  QPointer<CtrlGraph2d> graphPanel;
  QPushButton* btStart = nullptr;
  QPushButton* btStop = nullptr;
  QPushButton* btSaveListing = nullptr;
  QComboBox* cbPrf = nullptr;
  QProgressBar* progress = nullptr;
  QLabel* lbTime = nullptr;
  bool failureSeen = false;
  QTabWidget* tabWidget = nullptr;
  QVector<QTextEdit*> editors;
  QVector<QElapsedTimer> clocks;
  QTimer* timer = nullptr;
};

}  // namespace qelgui
