#include "gui/window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/core/log.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/runfolder.h"
#include "gui/core/selector.h"
#include "gui/core/translation.h"
#include "gui/pages/ctrlgraph2d.h"
#include "gui/pages/results.h"
#include "gui/pages/schemeextras.h"
#include "gui/pages/settings.h"
#include "gui/pages/simulator.h"
#include "gui/pages/starter.h"
#include "gui/widgets/graph2d.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

QString gStyleSheet;
QString gAppDate;
FILE* errFile = nullptr;

namespace {
const char* kTempFolder = "RIDIRUD";
}

QString MainWindow::settingsFile() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.ini"));
}

QString MainWindow::temporaryProjectFolder() const { return runFolder ? runFolder->path() : QString(); }

QString MainWindow::baseTitle() const {
  const QString app = QCoreApplication::applicationName();
  if (project == nullptr || project->getName().isEmpty()) return app;
  // A project opened or saved is known by its file: the name of the scheme
  // it was made from says little (every project made from the hydrogen
  // scheme has its name, whatever mechanism it holds now).
  const QString file = project->getDataFile();
  // "[*]" stands where the window shows its mark of unsaved changes.
  return QStringLiteral("%1[*] - %2").arg(file.isEmpty() ? project->getName() : QFileInfo(file).fileName(), app);
}

void MainWindow::setTitle(const QString& title) {
  setWindowTitle(title);
  // Qt wants the mark's place in the title before it is set.
  setWindowModified(title.contains(QLatin1String("[*]")) && project != nullptr && !project->isSaved());
}

QString MainWindow::progressTitle(const QString& appName, int promille, int dataSet, int dataSets) {
  const QString percent = Project::percentText(promille);
  if (dataSets > 1 && dataSet > 0)
    return QStringLiteral("%1 (%2, %3 %)").arg(appName, tr_(QStringLiteral("DATA_SET_OF")).arg(dataSet).arg(dataSets),
                                             percent);
  return QStringLiteral("%1 (%2 %)").arg(appName, percent);
}

void MainWindow::refreshTitle() {
  if (project->getStatus() == Project::Running && !project->wasStopped()) {
    const Project::RunProgress& now = project->runProgress();
    setTitle(progressTitle(baseTitle(), now.promille, now.dataSet, now.dataSets));
  }
  else
    setTitle(baseTitle());
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowIcon(QIcon(QStringLiteral(":/Logo/Qelkin_Logo_48.png")));
  setWindowTitle(QCoreApplication::applicationName());
  resize(800, 600);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->geometry();
    move((desk.width() - 800) / 2, (desk.height() - 600) / 2);
  }
  QSettings settings(settingsFile(), QSettings::IniFormat);
  if (settings.contains(QStringLiteral("MainWindow/Geometry")))
    restoreGeometry(settings.value(QStringLiteral("MainWindow/Geometry")).toByteArray());

  profileMenu = new QMenu(this);
  createActions();
  createMenus();

  options = new Options;
  options->loadOptions(QStringLiteral(":/optstruct.xml"));

  schemesFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("schemes.dat"));
  if (!QFileInfo::exists(schemesFile)) logFatal(QStringLiteral("Schemes Database has not been found!"));

  project = new Project(options, nullptr);
  // Text typed into the Config tab is not replaced by an option change
  // unless the user agrees.
  project->setOverwriteCheck([this] {
    return QMessageBox::question(this, QCoreApplication::applicationName(), project->overwriteQuestion(),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  });
  // A slip in the Config text stops the rewrite of its blocks: the user is
  // told where it is.
  project->setSlipNotice([this](const QString& said) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), said, QMessageBox::Ok, this);
    box.exec();
  });

  // A run folder of this instance's own: a fixed name shared by every
  // instance and user would let one delete or read the other's files.
  tempDir = QDir::temp();
  // Folders left by instances that were killed (or lost their machine)
  // would stay forever: they go now, those of running instances stay.
  for (const QString& gone : RunFolder::removeAbandoned(QLatin1String(kTempFolder), tempDir.absolutePath()))
    logDebug({"Removed the temporary project folder of a front end that no longer runs:", gone});
  runFolder = std::make_unique<RunFolder>(QLatin1String(kTempFolder), tempDir.absolutePath());
  if (runFolder->path().isEmpty()) {
    logCritical({"MainWindow. No temporary project folder:", runFolder->error()});
  } else {
    const QString folder = QDir(runFolder->path()).absolutePath();
    logDebug({"Absolute temporary project path:", folder});
    project->setPath(folder);
  }
  {
    // The folder may have been replaced meanwhile (by a link to another
    // folder, say): a run must then touch nothing there.
    project->setFolderCheck([this]() -> QString {
      if (runFolder->stillOurs()) return QString();
      // Nothing there (yet: a folder renamed away and another put in its
      // place) is no reason from the system's error texts.
      if (!QFileInfo::exists(runFolder->path()) && !QFileInfo(runFolder->path()).isSymLink())
        return tr_(QStringLiteral("RUN_FOLDER_GONE"));
      const QString why = RunFolder::refusal(runFolder->path());
      return why.isEmpty() ? tr_(QStringLiteral("RUN_FOLDER_REPLACED")) : why;
    });
    // A new folder of this instance's own takes its place; the old one is
    // left alone (its object touches only a folder that is still ours).
    project->setFolderRenewal([this](QString* why) -> QString {
      auto fresh = std::make_unique<RunFolder>(QLatin1String(kTempFolder), tempDir.absolutePath());
      if (fresh->path().isEmpty()) {
        *why = fresh->error();
        return QString();
      }
      runFolder = std::move(fresh);
      return QDir(runFolder->path()).absolutePath();
    });
  }

  createPages();

  auto* central = new QWidget;
  auto* vbox = new QVBoxLayout(central);
  vbox->setContentsMargins(0, 0, 0, 0);
  vbox->setSpacing(0);
  vbox->addWidget(selector);
  vbox->addLayout(createBottomBar());
  setCentralWidget(central);

  restoreState(settings.value(QStringLiteral("MainWindow/State")).toByteArray());
  // A stored layout that gives the graph or its panel no height (one saved
  // before the Graph page was ever shown) would hide it: it is tried on a
  // stand-in first and then left out.
  const QByteArray splitterState = settings.value(QStringLiteral("MainWindow/GraphSplitter")).toByteArray();
  QSplitter probe(Qt::Vertical);
  probe.addWidget(new QWidget);
  probe.addWidget(new QWidget);
  if (probe.restoreState(splitterState) && !probe.sizes().contains(0)) graphSplitter->restoreState(splitterState);

  updateProject();

  connect(project, &Project::profilesChanged, this, &MainWindow::profilesChanged);
  connect(project, &Project::simulationStarted, this, &MainWindow::simStarted);
  connect(project, &Project::statusChanged, this, &MainWindow::updateRunControls);
  connect(project, &Project::simulationFinished, this, &MainWindow::simFinished);
  connect(project, &Project::progressChanged, this, &MainWindow::simUpdated);
  // Saved under another name, or opened: the title names the file.
  connect(project, &Scheme::changed, this, &MainWindow::refreshTitle);
  connect(project, &Project::dataUpdated, this, &MainWindow::refreshTitle);
}

// The pages of the main window, in the order of `Page` on the selector.
void MainWindow::createPages() {
  settingsPage = new Settings(project);
  auto* home = new Starter(project, schemesFile);
  starter = home;
  connect(home, &Starter::selected, this, &MainWindow::updateProject);
  auto* terminal = new Simulator(project);
  auto* files = new SchemeExtras;
  files->setScheme(project);
  // The failure box's button shows the line the program named.
  connect(terminal, &Simulator::showTextLine, this, [this, files](const QString& id, int line) {
    selector->setCurrentIndex(FilesPage);
    files->showTextLine(id, line);
  });
  auto* plot = new Graph2d;
  graph = plot;
  auto* graphPanel = new CtrlGraph2d(project, plot);
  graphPanel->setDialogFolder([home] { return home->dialogFolder(); });
  // The box that ends a run names the curves the graph draws.
  terminal->setGraphPanel(graphPanel);
  graphSplitter = new QSplitter(Qt::Vertical);
  graphSplitter->addWidget(graph);
  graphSplitter->addWidget(graphPanel);
  auto* results = new Results(project);
  // The legend of the graph gives the time of the step chosen on the Results page.
  connect(results->toolBar(), &TimeToolBar::valueChanged, graphPanel, &CtrlGraph2d::sliderChanged);
  selector = new Selector;

  // In the order of `Page`; separators take no index.
  selector->addWidget(starter, QIcon(QStringLiteral(":/images/home0_48.png")), tr_(QStringLiteral("MENU_HOME")));
  selector->addSeparator();
  selector->addWidget(settingsPage, QIcon(QStringLiteral(":/images/run-build-configure_48.png")),
                      tr_(QStringLiteral("MENU_SETTINGS")));
  selector->addWidget(files, QIcon(QStringLiteral(":/images/documents_64.png")), tr_(QStringLiteral("MENU_FILES")));
  selector->addWidget(results, QIcon(QStringLiteral(":/images/table_32.png")), tr_(QStringLiteral("MENU_RESULTS")));
  selector->addWidget(graphSplitter, QIcon(QStringLiteral(":/images/graph_64.png")),
                      tr_(QStringLiteral("MENU_GRAPH2")));
  selector->addSeparator();
  selector->addWidget(terminal, QIcon(QStringLiteral(":/images/terminal_32.png")),
                      tr_(QStringLiteral("MENU_CONSOLE")));
}

// The bar under the pages: Save, the progress of a run and Run.
QGridLayout* MainWindow::createBottomBar() {
  auto* bottom = new QGridLayout;
  bottom->setContentsMargins(5, 5, 10, 5);
  bottom->setSpacing(0);
  saveButton = new QPushButton(saveAction->icon(), tr_(QStringLiteral("SAVE")));
  saveButton->setToolTip(saveAction->toolTip());
  saveButton->setEnabled(false);
  connect(saveButton, &QPushButton::clicked, saveAction, &QAction::trigger);
  progressBar = new QProgressBar;
  progressBar->setRange(0, 1000);
  progressBar->setValue(0);
  progressBar->hide();
  runButton = new QPushButton(QIcon(QStringLiteral(":/images/run.png")), tr_(QStringLiteral("RUN")));
  runButton->setEnabled(false);
  connect(runButton, &QPushButton::clicked, this, &MainWindow::startSimulation);
  bottom->addWidget(saveButton, 0, 0, Qt::AlignLeft);
  bottom->addWidget(progressBar, 0, 1);
  bottom->addWidget(runButton, 0, 2, Qt::AlignRight);
  return bottom;
}

MainWindow::~MainWindow() {
  // The pages outlive the project and the option catalogue here: their
  // option editors, bound to both, let go of them first (a field with the
  // focus loses it as the pages go).
  releaseOptionEditors(this);
  project->disconnect(this);  // the window's title is no longer kept
  delete project;
  delete options;
  runFolder.reset();  // emptied and removed: it is this instance's own
}

void MainWindow::createActions() {
  auto make = [this](const char* text, const char* icon, const char* tip, const char* shortcut, bool enabled,
                     int data) {
    auto* a = new QAction(this);
    a->setText(tr_(QLatin1String(text)));
    if (icon) a->setIcon(QIcon(QLatin1String(icon)));
    if (tip) a->setToolTip(tr_(QLatin1String(tip)));
    if (shortcut) a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    a->setEnabled(enabled);
    if (data >= 0) {
      a->setData(data);
      connect(a, &QAction::triggered, this, &MainWindow::actionTriggered);
    }
    return a;
  };
  saveAction = make("PRJ_SAVE0", ":/images/filesave.png", "PRJ_SAVE1", "Ctrl+S", true, SaveCommand);
  openAction = make("PRJ_OPEN0", ":/images/folder_green.png", "PRJ_OPEN1", "Ctrl+O", true, OpenCommand);
  saveAsAction = make("PRJ_SAVEAS0", ":/images/filesaveas.png", "PRJ_SAVEAS1", "Shift+Ctrl+S", true, SaveAsCommand);
  runAction = make("RUN", ":/images/run.png", "RUN_INFO", "Ctrl+R", false, RunCommand);
  runProfileAction = make("RUN_PROFILES", nullptr, "RUN_PROFILES", nullptr, false, -1);
  runProfileAction->setMenu(profileMenu);
  exportAction = make("EXPORT_DATA", nullptr, "EXPORT_DATA_INFO", "Ctrl+E", false, ExportCommand);
  tempDirAction = new QAction(tr_(QStringLiteral("TEMP_DIR_SHOW")), this);
  connect(tempDirAction, &QAction::triggered, this, &MainWindow::showTempDir);
  exitAction = make("EXIT", nullptr, "EXIT_INFO", "Ctrl+Q", true, -1);
  connect(exitAction, &QAction::triggered, this, &QWidget::close);
  aboutAction = new QAction(tr_(QStringLiteral("ABOUT")), this);
  aboutAction->setData(AboutCommand);
  connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::createMenus() {
  QMenu* projectMenu = menuBar()->addMenu(tr_(QStringLiteral("MENU_PROJECT")));
  projectMenu->addAction(saveAction);
  projectMenu->addAction(saveAsAction);
  projectMenu->addAction(openAction);
  projectMenu->addSeparator();
  projectMenu->addAction(runAction);
  projectMenu->addAction(runProfileAction);
  projectMenu->addSeparator();
  projectMenu->addAction(tempDirAction);
  projectMenu->addAction(exportAction);
  projectMenu->addSeparator();
  projectMenu->addAction(exitAction);
  QMenu* info = menuBar()->addMenu(tr_(QStringLiteral("MENU_INFO")));
  info->addAction(aboutAction);
}

void MainWindow::updateRunControls() {
  // Run does nothing while a run goes on: it is not offered then.
  const bool on = !project->getName().isEmpty() && !project->isRunning();
  runAction->setEnabled(on);
  runButton->setEnabled(on);
  runProfileAction->setEnabled(on && !project->profileList().isEmpty());
}

void MainWindow::updateProject() {
  const bool on = !project->getName().isEmpty();
  exportAction->setEnabled(on);
  saveButton->setEnabled(on);
  updateRunControls();
  for (int page = OptionsPage; page <= ConsolePage; ++page) selector->setTabEnabled(page, on);
  if (on) selector->setCurrentIndex(OptionsPage);
  setTitle(baseTitle());
}

void MainWindow::actionTriggered() {
  auto* action = qobject_cast<QAction*>(sender());
  if (action == nullptr) return;
  switch (action->data().toInt()) {
    case SaveCommand: static_cast<Starter*>(starter)->saveProject(); break;
    case OpenCommand: static_cast<Starter*>(starter)->loadProject(); break;
    case SaveAsCommand: static_cast<Starter*>(starter)->saveAsProject(); break;
    case RunCommand: startSimulation(); break;
    case ExportCommand: exportData(); break;
    default: break;
  }
}

QString MainWindow::missingPrograms(const QVector<OExecutor>& executors) {
  QStringList lines;
  for (const OExecutor& e : executors) {
    const QFileInfo f(e.path);
    if (f.isFile() && f.isExecutable()) continue;
    lines << tr_(QStringLiteral("PROGRAM_MISSING"))
                 .arg(e.name, f.fileName(), f.absolutePath());
  }
  return lines.join(QLatin1Char('\n'));
}

bool MainWindow::programsPresent() {
  const QString missing = missingPrograms(options->getExecutors());
  if (missing.isEmpty()) {
    // Programs that were missing when the project was made are taken now.
    project->addCatalogueExecutors();
    return true;
  }
  logWarning({"MainWindow::startSimulation().", missing});
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  tr_(QStringLiteral("RUN_PROGRAM_MISSING")), QMessageBox::Ok, this);
  box.setInformativeText(missing);
  emit runRefused(missing);
  box.exec();
  return false;
}

void MainWindow::startSimulation() {
  if (!project->getName().isEmpty()) {
    // A plain run takes no profile, also none left chosen by a Run with
    // Profile that was cancelled: none is announced.
    project->selectProfile(-1);
    if (!programsPresent() || !Simulator::mayStart(project, this)) return;
    project->start();
  } else {
    runButton->setEnabled(false);
    runAction->setEnabled(false);
    runProfileAction->setEnabled(false);
  }
}

void MainWindow::runProfile() {
  auto* action = qobject_cast<QAction*>(sender());
  if (action == nullptr || project->isRunning()) return;
  const int before = project->getSelectedProfile();
  if (!project->selectProfile(action->data().toInt())) return;
  if (!programsPresent() || !Simulator::mayStart(project, this)) {
    // Cancelled: the profile is not left chosen for the next run.
    project->selectProfile(before);
    return;
  }
  project->start();
}

void MainWindow::profilesChanged() {
  profileMenu->clear();
  const QList<QString> names = project->profileList();
  if (names.isEmpty()) {
    QAction* none = profileMenu->addAction(tr_(QStringLiteral("NO_PROFILES")));
    none->setEnabled(false);
    runProfileAction->setEnabled(false);
    return;
  }
  for (int i = 0; i < names.size(); ++i) {
    QAction* a = profileMenu->addAction(names[i]);
    a->setData(i);
    connect(a, &QAction::triggered, this, &MainWindow::runProfile);
  }
  runProfileAction->setEnabled(!project->isRunning());
}

void MainWindow::exportData() {
  OptionField::takeTypedValues(this);
  // Beside the project (its file's folder), not in the program's folder.
  const QString file = QFileDialog::getSaveFileName(
      this, tr_(QStringLiteral("EXPORT_DATA_TITLE")),
      QDir(static_cast<Starter*>(starter)->dialogFolder()).filePath(QStringLiteral("export.tsv")));
  if (file.isEmpty()) return;
  const bool ok = project->exportOutData(file);
  QMessageBox box(ok ? QMessageBox::Information : QMessageBox::Warning, QCoreApplication::applicationName(), QString(),
                  QMessageBox::Ok, this);
  box.setText(tr_(ok ? QStringLiteral("FILE_SAVE_SUCCESS") : QStringLiteral("FILE_SAVE_FAILURE")));
  box.setInformativeText(ok ? file : file + QLatin1Char('\n') + project->getExportError());
  box.exec();
}

void MainWindow::showTempDir() {
  const QString folder = project->getPath();
  if (folder.isEmpty() || QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) return;
  // Without a file manager the user still learns where the run's files are.
  QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                  tr_(QStringLiteral("TEMP_DIR_NO_MANAGER")), QMessageBox::Ok,
                  this);
  box.setInformativeText(tr_(QStringLiteral("TEMP_DIR_WHERE")).arg(folder));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

void MainWindow::simStarted() {
  progressBar->show();
  progressBar->setValue(0);
  progressBar->setFormat(Project::percentText(0) + QStringLiteral(" %"));
  progressBar->setTextVisible(true);
  setTitle(QStringLiteral("%1 (0.0 %)").arg(baseTitle()));
}

void MainWindow::simUpdated() {
  // A stopped run is over for the user, while its last rows are still read.
  if (project->getStatus() != Project::Running || project->wasStopped()) return;
  // The bar and the title show the same moment of the run (the Terminal
  // page too): the one the project took last.
  const int promille = project->runProgress().promille;
  if (promille >= 0 && promille <= 1000) {
    progressBar->setValue(promille);
    // The bar says the title's number: one rounding for both.
    progressBar->setFormat(Project::percentText(promille) + QStringLiteral(" %"));
  }
  refreshTitle();
}

void MainWindow::simFinished() {
  progressBar->setValue(1000);
  progressBar->hide();
  setTitle(baseTitle());
}

void MainWindow::endOnSignal(int signalNumber) {
  if (endingOnSignal) return;
  logWarning({"MainWindow. Ended by signal", signalNumber, ": the run is stopped and the run folder removed."});
  endingOnSignal = true;
  project->stopAndFinish();
  emit endRequested(128 + signalNumber);
}

QString MainWindow::unkeptSettingsReason(const QString& folder) {
  const QDir dir(folder);
  QTemporaryFile probe(dir.filePath(QStringLiteral("write-test-XXXXXX")));
  if (!probe.open()) return tr_(QStringLiteral("FOLDER_NOT_WRITABLE")).arg(folder, probe.errorString());
  for (const char* name : {"settings.ini", "log.txt"}) {
    const QFileInfo f(dir.filePath(QLatin1String(name)));
    if (f.exists() && !f.isWritable())
      return tr_(QStringLiteral("FILE_NOT_WRITABLE")).arg(f.absoluteFilePath());
  }
  return QString();
}

void MainWindow::noticeUnkeptSettings() {
  if (unkeptNoticeShown) return;
  const QString reason = unkeptSettingsReason(QCoreApplication::applicationDirPath());
  if (reason.isEmpty()) return;
  unkeptNoticeShown = true;
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  tr_(QStringLiteral("SETTINGS_UNKEPT")),
                  QMessageBox::Ok, this);
  box.setInformativeText(reason + tr_(QStringLiteral("SETTINGS_UNKEPT_INFO")));
  box.exec();
}

void MainWindow::showAbout() {
  // A window of the main window's: centred over it, and gone with it.
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  Ui_AboutDialog ui;
  ui.setupUi(dialog);
  QString html = ui.text->toHtml();
  html.replace(QLatin1String("%VERSIONGUI"), QCoreApplication::applicationVersion());
  html.replace(QLatin1String("%DATE"), gAppDate);
  ui.text->setHtml(html);
  dialog->show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (endingOnSignal) {
    event->accept();
    return;
  }
  // The value being typed is taken; one the field refuses is lost only when
  // the user agrees.
  const QStringList refused = OptionField::takeTypedValues(this);
  if (!refused.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    tr_(QStringLiteral("FIELD_NOT_STORED")), QMessageBox::Close | QMessageBox::Cancel,
                    this);
    box.setInformativeText(refused.join(QLatin1Char('\n')) +
                           tr_(QStringLiteral("CLOSE_LOSES_TYPED")));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Close) {
      event->ignore();
      return;
    }
  }
  if (!Starter::mayStopRun(project, this,
                           tr_(QStringLiteral("CLOSE_STOPS_RUN")))) {
    event->ignore();
    return;
  }
  if (!static_cast<Starter*>(starter)->changesSavedOrDiscarded(nullptr)) {
    event->ignore();
    return;
  }
  QSettings settings(settingsFile(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("MainWindow/Geometry"), saveGeometry());
  settings.setValue(QStringLiteral("MainWindow/State"), saveState(0));
  if (!graphSplitter->sizes().contains(0))
    settings.setValue(QStringLiteral("MainWindow/GraphSplitter"), graphSplitter->saveState());
  event->accept();
}

void Ui_AboutDialog::setupUi(QDialog* dialog) {
  if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("AboutDialog"));
  dialog->resize(400, 300);
  dialog->setWindowIcon(QIcon(QStringLiteral(":/images/therm.png")));
  dialog->setAutoFillBackground(false);
  dialog->setSizeGripEnabled(false);
  dialog->setModal(true);
  auto* outer = new QVBoxLayout(dialog);
  auto* inner = new QVBoxLayout;
  auto* row = new QHBoxLayout;
  logo = new QLabel(dialog);
  logo->setMaximumSize(64, 64);
  logo->setPixmap(QPixmap(QStringLiteral(":/Logo/Qelkin_Logo_48.png")));
  logo->setAlignment(Qt::AlignCenter);
  title = new QLabel(QStringLiteral("QELKIN GUI       "), dialog);
  QFont font = title->font();
  font.setPointSize(24);
  title->setFont(font);
  title->setAlignment(Qt::AlignCenter);
  row->addWidget(logo);
  row->addWidget(title);
  inner->addLayout(row);
  text = new QTextBrowser(dialog);
  text->setReadOnly(true);
  text->setUndoRedoEnabled(false);
  text->setLineWrapMode(QTextEdit::WidgetWidth);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  text->setOpenExternalLinks(true);
  inner->addWidget(text);
  outer->addLayout(inner);
  buttons = new QDialogButtonBox(Qt::Horizontal, dialog);
  buttons->setStandardButtons(QDialogButtonBox::Close);
  buttons->setCenterButtons(true);
  outer->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  dialog->setWindowTitle(tr_(QStringLiteral("ABOUT_TITLE")));
  auto rowHtml = [](const char* label, const QString& value) {
    return QStringLiteral("<tr><td><b>%1: </b></td><td>%2</td></tr>").arg(tr_(QLatin1String(label)), value);
  };
  QString html = QStringLiteral(
      "<html><body style=\"font-size:8.25pt\"><table border=\"0\" cellspacing=\"2\" cellpadding=\"0\" "
      "style=\"font-size:13pt\">");
  html += rowHtml("ABOUT_DATE", QStringLiteral("%DATE"));
  html += rowHtml("ABOUT_VERSION", QStringLiteral("%VERSIONGUI"));
  html += QStringLiteral("<tr><td></td><td></td></tr>");
  html += rowHtml("ABOUT_MADE_BY", tr_(QStringLiteral("ABOUT_AUTHORS")));
  html += rowHtml("ABOUT_FRONT_END", tr_(QStringLiteral("ABOUT_AUTHORS")));
  html += rowHtml("ABOUT_ENGINE", tr_(QStringLiteral("ABOUT_AUTHORS")));
  html += rowHtml("ABOUT_DESCRIPTION_LABEL",
                  tr_(QStringLiteral("ABOUT_DESCRIPTION")));
  html += rowHtml("ABOUT_DISCLAIMER", QStringLiteral(" "));
  html += QStringLiteral("</table></body></html>");
  text->setHtml(html);
}

}  // namespace qelgui
