#include "gui/pages/simulator.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"

namespace qelgui {

Simulator::Simulator(Project* prj, QWidget* parent) : QWidget(parent), project(prj) {
  if (project == nullptr) logFatal(QStringLiteral("Simulator::Simulator. Pointer to project is not provided."));
  connect(project, &Project::statusChanged, this, &Simulator::onPrjStatusChange);

  btStart = new QPushButton(tr_(QStringLiteral("START")));
  btStart->setFocusPolicy(Qt::StrongFocus);
  connect(btStart, &QPushButton::clicked, project, &Project::start);
  btStop = new QPushButton(tr_(QStringLiteral("STOP")));
  btStop->setFocusPolicy(Qt::StrongFocus);
  connect(btStop, &QPushButton::clicked, project, &Project::stop);

  cbPrf = new QComboBox;
  cbPrf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  connect(cbPrf, &QComboBox::currentIndexChanged, this, &Simulator::onCbPrfChange);
  updateCbPrf();

  progress = new QProgressBar;
  progress->setRange(0, 1000);
  lbTime = new QLabel(QStringLiteral("Simulation Time: [not started]"));

  tabWidget = new QTabWidget;
  QFont font(QStringLiteral("Menlo"), 10);
  font.setStyleHint(QFont::Monospace);
  for (const PrjProg& prog : project->getExecutors()) {
    auto* edit = new QTextEdit;
    edit->setFont(font);
    QPalette pal = edit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      pal.setColor(group, QPalette::Base, QColor(0, 0, 0));
      pal.setColor(group, QPalette::Text, QColor(255, 255, 255));
    }
    edit->setPalette(pal);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    tabWidget->addTab(edit, prog.name);
    editors.append(edit);
    clocks.append(QElapsedTimer());
  }

  auto* row = new QHBoxLayout;
  row->addWidget(btStart);
  row->addWidget(btStop);
  row->addWidget(cbPrf);
  row->addStretch();
  auto* box = new QVBoxLayout(this);
  box->addLayout(row);
  box->addWidget(progress);
  box->addWidget(lbTime);
  box->addWidget(tabWidget);

  timer = new QTimer(this);
  connect(project, &Project::progFinished, this, &Simulator::updateLogs);
  connect(project, &Project::outDataUpdated, this, &Simulator::onDataUpdated);
  connect(project, &Project::dataUpdated, this, &Simulator::onProjUpdated);
  connect(project, &Project::simulationFinished, this, &Simulator::onFinished);
  connect(project, &Project::simulationFailure, this, &Simulator::onFailed);
  connect(project, &Project::profilesChanged, this, &Simulator::updateCbPrf);
  connect(timer, &QTimer::timeout, this, &Simulator::updProgs);
}

void Simulator::onPrjStatusChange() {
  switch (project->getStatus()) {
    case Project::Running:
      btStart->setEnabled(false);
      btStop->setEnabled(true);
      timer->start(200);
      break;
    case Project::NotReady:
    case Project::ResultsAvailable:
      btStart->setEnabled(true);
      btStop->setEnabled(false);
      timer->stop();
      break;
    case Project::Paused:
      btStart->setEnabled(false);
      btStop->setEnabled(false);
      break;
    default: break;
  }
  QCoreApplication::processEvents();
}

void Simulator::updProgs() {
  const int idx = project->getCurrentExecutor();
  if (idx >= 0) updateLogs(idx);
}

void Simulator::updateLogs(int idx) {
  // An index without a tab (the executor list and the tabs differ) is ignored.
  if (idx < 0 || idx >= editors.size() || idx >= project->getExecutors().size()) return;
  QTextEdit* edit = editors[idx];
  edit->setPlainText(project->getExecutors()[idx].output);
  edit->moveCursor(QTextCursor::End);
  edit->ensureCursorVisible();
  onDataUpdated();
}

void Simulator::onProgUpdated(int idx) {
  if (idx < 0 || idx >= editors.size()) return;
  if (!editors[idx]->isVisible()) return;
  if (!clocks[idx].isValid() || clocks[idx].elapsed() > 500) {
    updateLogs(idx);
    clocks[idx].start();
  }
}

void Simulator::onDataUpdated() {
  QString text = tr_(QStringLiteral("SIM_TIME"));
  text.replace(QStringLiteral("%TIME"), QString::number(project->getCurrentTime(), 'f', 6));
  lbTime->setText(text);
  const int p = project->progressPromille();
  if (p >= 0) {
    progress->setMaximum(1000);  // leave a busy indicator of an earlier run
    progress->setValue(p);
  } else if (project->getStatus() == Project::Running) {
    progress->setRange(0, 0);
  } else {
    progress->setMaximum(1000);
    progress->setValue(1000);
  }
}

void Simulator::onProjUpdated() {
  onPrjStatusChange();
  onDataUpdated();
}

void Simulator::onFinished() {
  progress->setMaximum(1000);
  if (!project->wasSimulationSuccessful()) {
    progress->setValue(0);
    return;
  }
  progress->setValue(1000);
  QMessageBox box;
  box.setText(QStringLiteral("Simulation Successful!"));
  box.setInformativeText(QStringLiteral("You may want to go to the Graphs and check the results."));
  box.setIconPixmap(QPixmap(QStringLiteral(":/images/ok.png")));
  box.exec();
}

void Simulator::onFailed() {
  QMessageBox box;
  box.setText(QStringLiteral("Simulation Failed!"));
  box.setInformativeText(QStringLiteral("Please check Settings and refer to the KorInp and KorRun console output."));
  box.setIconPixmap(QPixmap(QStringLiteral(":/images/cancel.png")));
  box.exec();
}

void Simulator::updateCbPrf() {
  cbPrf->clear();
  cbPrf->addItem(QStringLiteral("none"), -1);
  cbPrf->setCurrentIndex(0);
  const QList<QString> names = project->profileList();
  if (names.isEmpty()) {
    cbPrf->setEnabled(false);
    return;
  }
  cbPrf->setEnabled(true);
  for (int i = 0; i < names.size(); ++i) cbPrf->addItem(names[i], i);
}

void Simulator::onCbPrfChange(int index) {
  if (index < 0 || index >= cbPrf->count()) return;
  if (!project->selectProfile(cbPrf->itemData(index).toInt())) updateCbPrf();
}

}  // namespace qelgui
