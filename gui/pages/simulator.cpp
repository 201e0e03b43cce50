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
#include "gui/widgets/optiontree.h"

namespace qelgui {

namespace {
// Warnings named in the box that ends a run; the rest are counted.
constexpr qsizetype kBoxWarnings = 8;
// Lines that may continue a warning of a listing.
constexpr qsizetype kWarningLines = 3;
// Error lines of a program quoted in the box that reports its failure.
constexpr qsizetype kErrorLines = 6;

// A line of a banner alone (asterisks, pluses and the like), or empty.
bool decorationOnly(const QString& line) {
  for (QChar c : line)
    if (c.isLetterOrNumber()) return false;
  return true;
}
}  // namespace

Simulator::Simulator(Project* prj, QWidget* parent) : QWidget(parent), project(prj) {
  if (project == nullptr) logFatal(QStringLiteral("Simulator::Simulator. Pointer to project is not provided."));
  connect(project, &Project::statusChanged, this, &Simulator::onPrjStatusChange);

  btStart = new QPushButton(tr_(QStringLiteral("START")));
  btStart->setFocusPolicy(Qt::StrongFocus);
  connect(btStart, &QPushButton::clicked, this, [this] {
    if (mayStart(project, this)) project->start();
  });
  btStop = new QPushButton(tr_(QStringLiteral("STOP")));
  btStop->setFocusPolicy(Qt::StrongFocus);
  connect(btStop, &QPushButton::clicked, project, &Project::stop);

  cbPrf = new QComboBox;
  cbPrf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  connect(cbPrf, &QComboBox::currentIndexChanged, this, &Simulator::onCbPrfChange);
  updateCbPrf();

  progress = new QProgressBar;
  progress->setRange(0, 1000);
  lbTime = new QLabel(tr_(QStringLiteral("SIM_TIME_NOT_STARTED")));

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
  connect(project, &Project::simulationStarted, this, &Simulator::onStarted);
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

QString Simulator::stoppedText(float time, bool hasResults, int dataSet, int dataSets) {
  if (!hasResults) return tr_(QStringLiteral("SIM_STOPPED_EARLY"));
  // The time alone does not say where a scan of many data sets was stopped.
  if (dataSets > 1 && dataSet > 0)
    return tr_(QStringLiteral("SIM_STOPPED_IN_SET")).arg(dataSet).arg(dataSets).arg(QString::number(time, 'g', 6));
  return tr_(QStringLiteral("SIM_STOPPED_AT"))
      .arg(QString::number(time, 'g', 6));
}

QString Simulator::timeText(const Project* project) {
  const QString time = QString::number(project->getCurrentTime(), 'f', 6);
  const int sets = project->dataSetCount();
  if (sets > 1 && project->lastDataSet() > 0)
    return tr_(QStringLiteral("SIM_TIME_DATA_SET"))
        .replace(QStringLiteral("%TIME"), time)
        .arg(project->lastDataSet())
        .arg(sets);
  return tr_(QStringLiteral("SIM_TIME")).replace(QStringLiteral("%TIME"), time);
}

QStringList Simulator::errorLines(const QString& output, const QStringList& banners) {
  const QStringList lines = output.split(QLatin1Char('\n'));
  qsizetype banner = -1;
  for (qsizetype i = 0; i < lines.size() && banner < 0; ++i)
    for (const QString& b : banners)
      if (!b.isEmpty() && lines[i].contains(b, Qt::CaseInsensitive)) {
        banner = i;
        break;
      }
  if (banner < 0) return {};
  // The lines of the message just above the banner, decorations left out:
  // up to a blank line, a line that names an error, or the line that
  // begins the message ("0" in its first column starts a new paragraph).
  QStringList out;
  qsizetype i = banner - 1;
  while (i >= 0 && decorationOnly(lines[i])) --i;
  for (; i >= 0 && out.size() < kErrorLines; --i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) break;
    if (decorationOnly(line)) continue;
    const bool opens = line.startsWith(QLatin1Char('0')) && line.size() > 1 && line[1].isSpace();
    out.prepend((opens ? line.mid(1) : line).trimmed());
    if (opens || line.contains(QLatin1String("ERROR"))) break;
  }
  // A banner that names more than the end ("ABNORMAL END IN GENSPD") says
  // where the program stopped.
  QString where = lines[banner];
  // A "0" or "1" in the first column is a printer's control, not text.
  if (where.size() > 1 && (where[0] == QLatin1Char('0') || where[0] == QLatin1Char('1')) && !where[1].isLetterOrNumber())
    where = where.mid(1);
  for (QChar c : {QLatin1Char('*'), QLatin1Char('+'), QLatin1Char('=')}) where.remove(c);
  where = where.trimmed();
  bool onlyBanner = false;
  for (const QString& b : banners)
    if (!b.isEmpty() && where.compare(b, Qt::CaseInsensitive) == 0) onlyBanner = true;
  if (!where.isEmpty() && !onlyBanner) out << where;
  return out;
}

void Simulator::onStarted() {
  progress->setFormat(QStringLiteral("%p%"));
  for (QTextEdit* e : editors) e->clear();
  lbTime->setText(tr_(QStringLiteral("SIM_TIME_RUNNING")));
  progress->setRange(0, 1000);
  progress->setValue(0);
}

void Simulator::onDataUpdated() {
  const QVector<OutData>& out = project->getOutData();
  if (out.isEmpty() || out[0].values.isEmpty()) {
    lbTime->setText(project->getStatus() == Project::Running ? tr_(QStringLiteral("SIM_TIME_RUNNING"))
                                                               : tr_(QStringLiteral("SIM_TIME_NO_RESULTS")));
    if (project->getStatus() == Project::Running) progress->setValue(0);
    return;
  }
  lbTime->setText(timeText(project));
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
  // A replaced project brings no listings of the run before it.
  for (int i = 0; i < editors.size(); ++i)
    if (i < project->getExecutors().size()) editors[i]->setPlainText(project->getExecutors()[i].output);
  onDataUpdated();
}

QString Simulator::resultText(bool success) const {
  if (success) {
    QString text = QStringLiteral("The temperature over time is drawn on the Graph 2D page; choose further curves "
                                  "there. The values are on the Results page.");
    // A run can end with the success texts on results that rest on
    // extrapolated data or on input read otherwise than typed: the box
    // that reports it must not look like that of a run without remarks.
    QStringList warnings;
    for (const PrjProg& prog : project->getExecutors())
      for (const QString& w : listingWarnings(prog.output)) warnings << QStringLiteral("%1: %2").arg(prog.name, w);
    if (warnings.size() > kBoxWarnings) {
      const qsizetype more = warnings.size() - kBoxWarnings;
      warnings = warnings.mid(0, kBoxWarnings);
      warnings << tr_(QStringLiteral("SIM_MORE_WARNINGS")).arg(more);
    }
    if (!warnings.isEmpty())
      text += QStringLiteral("\n\n") + tr_(QStringLiteral("SIM_WARNINGS")) + QLatin1Char('\n') +
              warnings.join(QLatin1Char('\n'));
    return text;
  }
  QStringList names;
  for (const PrjProg& prog : project->getExecutors()) names << QStringLiteral("\"%1\"").arg(prog.name);
  const int failed = project->getCurrentExecutor();
  const bool known = failed >= 0 && failed < project->getExecutors().size();
  const QString who = known ? tr_(QStringLiteral("SIM_FAILURE_BY")).arg(project->getExecutors()[failed].name)
                            : QString();
  QString text = tr_(QStringLiteral("SIM_FAILURE_CHECK")).arg(who, names.join(tr_(QStringLiteral("AND"))));
  // The program's own words come first: they name what is wrong (an
  // unknown species of the mechanism, a value out of range).
  if (known) {
    const PrjProg& prog = project->getExecutors()[failed];
    const QStringList said = errorLines(prog.output, QStringList{prog.failure} + prog.moreFailures);
    if (!said.isEmpty())
      text = tr_(QStringLiteral("SIM_ENGINE_SAID")).arg(prog.name) + QLatin1Char('\n') + said.join(QLatin1Char('\n')) +
             QStringLiteral("\n\n") + text;
  }
  return text;
}

QStringList Simulator::listingWarnings(const QString& listing) {
  QStringList out;
  const QStringList lines = listing.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const qsizetype at = lines[i].indexOf(QLatin1String("WARNING - "));
    if (at < 0) continue;
    QString w = lines[i].mid(at);
    // A warning goes on over the indented lines below it, up to an empty
    // line, a banner or the next warning.
    for (qsizetype k = i + 1; k < lines.size() && k <= i + kWarningLines; ++k) {
      const QString t = lines[k].trimmed();
      if (t.isEmpty() || t.startsWith(QLatin1Char('*')) || t.contains(QLatin1String("WARNING")) ||
          !lines[k].startsWith(QLatin1Char(' ')))
        break;
      w += QLatin1Char(' ') + t;
      i = k;
    }
    out << w.simplified();
  }
  return out;
}

void Simulator::onFinished() {
  // A run that ended without a result row (a failed preprocessor, or a stop
  // before the first row) sends no data signal after its end: the label
  // must not keep saying that the run goes on.
  onDataUpdated();
  progress->setMaximum(1000);
  if (project->wasStopped()) {
    // The bar keeps how far the run came; the label says why it ended.
    failureSeen = false;
    const int p = project->progressPromille();
    if (p >= 0) progress->setValue(p);
    progress->setFormat(tr_(QStringLiteral("STOPPED_AT_PERCENT")));
    lbTime->setText(stoppedText(project->getCurrentTime(), !project->getOutData().isEmpty(),
                                project->lastDataSet(), project->dataSetCount()));
    return;
  }
  progress->setFormat(QStringLiteral("%p%"));
  const bool success = project->wasSimulationSuccessful() && !failureSeen;
  progress->setValue(success ? 1000 : 0);
  const bool show = success || failureSeen;
  failureSeen = false;
  if (!show) return;  // stopped by the user
  // The box waits until every receiver has seen the end of the run, so the
  // window title, the Stop button and the bars show a finished run meanwhile.
  QTimer::singleShot(0, this, [this, success] {
    emit resultShown(success);
    QMessageBox box(this);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(success ? tr_(QStringLiteral("SIM_SUCCESS")) : tr_(QStringLiteral("SIM_FAILED")));
    box.setInformativeText(resultText(success));
    box.setIconPixmap(QPixmap(success ? QStringLiteral(":/images/ok.png") : QStringLiteral(":/images/cancel.png")));
    box.exec();
  });
}

void Simulator::onFailed() {
  failureSeen = true;
  // The page shows the listing of the program that failed.
  const int failed = project->getCurrentExecutor();
  if (failed >= 0 && failed < tabWidget->count()) tabWidget->setCurrentIndex(failed);
}

bool Simulator::mayStart(Project* project, QWidget* parent) {
  if (project->isRunning()) return true;  // the project ignores the request
  // The run takes the value being typed, and none that a field refused.
  if (!typedValuesTaken(parent, tr_(QStringLiteral("SIM_NOT_STARTED")))) return false;
  const QString reason = project->notReadyReason();
  if (!reason.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    tr_(QStringLiteral("SIM_CANNOT_START")), QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    box.exec();
    return false;
  }
  const int profile = project->getSelectedProfile();
  if (profile < 0 || project->getProfile(profile) == nullptr) return true;
  QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                  profileNotice(project->getProfile(profile)->getName()), QMessageBox::Ok | QMessageBox::Cancel,
                  parent);
  box.button(QMessageBox::Ok)->setText(tr_(QStringLiteral("RUN_FROM_CONFIG")));
  box.setInformativeText(QStringLiteral("The profile is written to the end of the state-block file %1 in the run "
                                        "folder, which the engine rewrites and never reads.")
                             .arg(project->getOptions()->getCompufile()));
  return box.exec() == QMessageBox::Ok;
}

QString Simulator::profileNotice(const QString& profile) {
  return QStringLiteral("The profile \"%1\" cannot take effect: the engine starts every data set from the initial "
                        "state of the configuration (Options page and Config text), not from a profile.")
      .arg(profile);
}

void Simulator::updateCbPrf() {
  cbPrf->clear();
  cbPrf->addItem(tr_(QStringLiteral("NONE")), -1);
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
