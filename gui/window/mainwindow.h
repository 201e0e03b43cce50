// The main window: owns the option catalogue and the one project, prepares
// the temporary project folder, holds the page navigator, the menus, the
// bottom bar with Save, progress and Run, and follows runs of the project.
#pragma once

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QTextBrowser;

namespace qelgui {

class Options;
struct OExecutor;
class Project;
class Selector;
class RunFolder;

// Program-wide texts set by main().
extern QString gStyleSheet;
extern QString gAppDate;
extern FILE* errFile;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The pages, in the navigator's order.
  enum Page { HomePage = 0, OptionsPage, FilesPage, ResultsPage, GraphPage, ConsolePage };
  // What a menu action does: the data it carries.
  enum Command { SaveCommand = 1, OpenCommand = 2, SaveAsCommand = 3, RunCommand = 5, ExportCommand = 6,
                 AboutCommand = 10 };

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  Project* getProject() const { return project; }
  Options* getOptions() const { return options; }
  Selector* getSelector() const { return selector; }
  QProgressBar* getProgressBar() const { return progressBar; }
  QAction* getRunAction() const { return runAction; }
  QAction* getRunProfileAction() const { return runProfileAction; }
  QAction* getExportAction() const { return exportAction; }
  QMenu* getProfileMenu() const { return profileMenu; }
  QPushButton* getSaveButton() const { return saveButton; }
  QPushButton* getRunButton() const { return runButton; }

  // The window title during a run: the application name and the progress
  // (and the data set that runs, when there are several).
  static QString progressTitle(const QString& appName, int promille, int dataSet = 0, int dataSets = 0);
  // Which of the batch programs cannot be found, and where they were looked for.
  static QString missingPrograms(const QVector<OExecutor>& executors);

 signals:
  // Run refused because programs are missing (the box's text).
  void runRefused(const QString& reason);
  // The program is to end with this status (after an end signal).
  void endRequested(int exitCode);

 public:
  // This instance's temporary project folder (empty when none could be made).
  QString temporaryProjectFolder() const;

 public slots:
  void updateProject();
  void showAbout();
  void exportData();
  // SIGTERM, SIGINT or SIGHUP: the run is stopped and the program ends as
  // after a close, without questions (the run folder goes with the window).
  void endOnSignal(int signalNumber);
  // Tells the user, once, when the program's folder cannot be written.
  void noticeUnkeptSettings();

 public:
  // Why settings.ini, the recent list and log.txt cannot be kept in folder
  // (empty when they can).
  static QString unkeptSettingsReason(const QString& folder);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void actionTriggered();
  void startSimulation();
  void showTempDir();
  void profilesChanged();
  void runProfile();
  void simStarted();
  // Run, its button and Run with Profile: offered while a project is open
  // and no run goes on.
  void updateRunControls();
  void simFinished();
  void simUpdated();
  // The title for the project as it is now (with the progress of a run).
  void refreshTitle();

 private:
  bool programsPresent();
  // The application name, after the project's name when there is one.
  QString baseTitle() const;
  // Sets the title and its mark of unsaved changes.
  void setTitle(const QString& title);
  void createActions();
  void createMenus();
  void createPages();
  QGridLayout* createBottomBar();
  static QString settingsFile();

  bool endingOnSignal = false;
  bool unkeptNoticeShown = false;
  Options* options = nullptr;
  Project* project = nullptr;
  QString schemesFile;
  Selector* selector = nullptr;
  QSplitter* graphSplitter = nullptr;
  QWidget* graph = nullptr;
  QWidget* starter = nullptr;
  QDir tempDir;
  std::unique_ptr<RunFolder> runFolder;
  QAction *saveAction = nullptr, *saveAsAction = nullptr, *openAction = nullptr, *runAction = nullptr,
          *tempDirAction = nullptr, *exitAction = nullptr, *aboutAction = nullptr, *runProfileAction = nullptr,
          *exportAction = nullptr;
  QWidget* settingsPage = nullptr;
  QPushButton* saveButton = nullptr;
  QPushButton* runButton = nullptr;
  QMenu* profileMenu = nullptr;
  QProgressBar* progressBar = nullptr;
};

// The About box.
class Ui_AboutDialog {
 public:
  QLabel* logo = nullptr;
  QLabel* title = nullptr;
  QTextBrowser* text = nullptr;
  QDialogButtonBox* buttons = nullptr;
  void setupUi(QDialog* dialog);
};

}  // namespace qelgui
