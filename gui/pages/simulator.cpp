#include "gui/pages/simulator.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QLocale>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <cmath>

#include "gui/core/configtext.h"
#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "gui/pages/ctrlgraph2d.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

namespace {
// Lines that may continue a warning of a listing.
constexpr qsizetype kWarningLines = 3;
// Error lines of a program quoted in the box that reports its failure.
constexpr qsizetype kErrorLines = 8;
// Lines that may continue an error line.
constexpr qsizetype kErrorContinuation = 3;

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
  btSaveListing = new QPushButton(tr_(QStringLiteral("SAVE_LISTING")));
  btSaveListing->setToolTip(tr_(QStringLiteral("SAVE_LISTING_TITLE")));
  connect(btSaveListing, &QPushButton::clicked, this, &Simulator::saveListing);

  cbPrf = new QComboBox;
  cbPrf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  connect(cbPrf, &QComboBox::currentIndexChanged, this, &Simulator::onCbPrfChange);
  updateCbPrf();

  progress = new QProgressBar;
  progress->setRange(0, 1000);
  lbTime = new QLabel(tr_(QStringLiteral("SIM_TIME_NOT_STARTED")));
  lbTime->setWordWrap(true);  // a long note (results kept, run folder replaced) does not widen the window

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
  row->addWidget(btSaveListing);
  auto* box = new QVBoxLayout(this);
  box->addLayout(row);
  box->addWidget(progress);
  box->addWidget(lbTime);
  box->addWidget(tabWidget);

  timer = new QTimer(this);
  connect(project, &Project::progFinished, this, &Simulator::updateLogs);
  connect(project, &Project::outDataUpdated, this, &Simulator::onDataUpdated);
  connect(project, &Project::progressChanged, this, &Simulator::onDataUpdated);
  connect(project, &Project::dataUpdated, this, &Simulator::onProjUpdated);
  connect(project, &Project::simulationFinished, this, &Simulator::onFinished);
  connect(project, &Project::simulationFailure, this, &Simulator::onFailed);
  connect(project, &Project::simulationStarted, this, &Simulator::onStarted);
  connect(project, &Project::profilesChanged, this, &Simulator::updateCbPrf);
  connect(project, &Project::runNotStarted, this, &Simulator::onNotStarted);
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
  edit->setPlainText(consoleText(project->getExecutors()[idx]));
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
  // The moment the project took last, which the bar and the window title
  // show too.
  const Project::RunProgress& now = project->runProgress();
  const QString time = QString::number(now.time, 'f', 6);
  const int sets = now.dataSets;
  if (sets > 1 && now.dataSet > 0)
    return tr_(QStringLiteral("SIM_TIME_DATA_SET"))
        .replace(QStringLiteral("%TIME"), time)
        .arg(now.dataSet)
        .arg(sets);
  return tr_(QStringLiteral("SIM_TIME")).replace(QStringLiteral("%TIME"), time);
}

namespace {

// A listing line without its first column when that holds a printer's
// control ("0" a blank line before, "1" a new page, "+" no advance) and
// not the start of a text.
QString withoutControl(const QString& line) {
  if (line.size() > 1 && QStringLiteral("01+").contains(line[0]) && !line[1].isLetterOrNumber()) return line.mid(1);
  if (line.size() == 1 && QStringLiteral("01+").contains(line[0])) return QString();
  return line;
}

// A line that states an error ("ERROR - ...", "ERROR: ..."), as the
// programs write them; "I/O-ERROR= 0" and "AN ERROR OF 2 %" are values.
bool statesError(const QString& line) {
  static const QRegularExpression error(QStringLiteral("(^|[\\s*-])ERROR\\s*(-|:)"));
  return error.match(line).hasMatch();
}

// The integrator's own lines, which say why a step failed ("DASSL--  AT T
// (=R1) TOO MUCH ACCURACY REQUESTED", "IN ABOVE MESSAGE,  R1 = ...").
bool integratorLine(const QString& text) {
  return text.startsWith(QLatin1String("DASSL--")) || text.startsWith(QLatin1String("IN ABOVE MESSAGE"));
}

// A line of a message that quotes the input line it is about ("Line:
// 2.5000000xE+00-2.30842973E-11 ..."), as the preprocessor writes it.
bool quotesALine(const QString& line) { return line.trimmed().startsWith(QLatin1String("Line: ")); }

qsizetype indentOf(const QString& line) {
  qsizetype i = 0;
  while (i < line.size() && line[i].isSpace()) ++i;
  return i;
}

}  // namespace

QStringList Simulator::errorLines(const QString& output, const QStringList& banners) {
  QStringList lines = output.split(QLatin1Char('\n'));
  qsizetype banner = -1;
  for (qsizetype i = 0; i < lines.size() && banner < 0; ++i)
    for (const QString& b : banners)
      if (!b.isEmpty() && lines[i].contains(b, Qt::CaseInsensitive)) {
        banner = i;
        break;
      }
  if (banner < 0) return {};
  QString where = withoutControl(lines[banner]);
  lines.resize(banner);
  // "0" or "1" in the first column before a text begins a new paragraph.
  QVector<bool> opens(lines.size(), false);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString& line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    opens[i] = line.size() > 1 && (line[0] == QLatin1Char('0') || line[0] == QLatin1Char('1')) && line[1].isSpace();
    line = withoutControl(line);
  }
  QStringList out;
  auto add = [&out](const QString& text) {
    // A copy of the input line ("Line: ...") stands on a line of its own,
    // its blanks as written (they place its columns); the rest is prose.
    QStringList pieces = text.split(QLatin1Char('\n'));
    for (QString& piece : pieces) piece = quotesALine(piece) ? piece.trimmed() : piece.simplified();
    const QString t = pieces.join(QLatin1Char('\n')).trimmed();
    if (!t.isEmpty() && (out.isEmpty() || out.last() != t)) out << t;
  };
  // The lines that state an error, each with the lines that continue it
  // (indented as far, no error or warning of their own); before the first,
  // the integrator's lines that say why it failed.
  qsizetype first = -1;
  qsizetype errors = 0, quotedErrors = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!statesError(lines[i])) continue;
    ++errors;
    if (first < 0) {
      first = i;
      qsizetype k = i;
      while (k > 0 && integratorLine(lines[k - 1].trimmed())) --k;
      for (; k < i; ++k) add(lines[k]);
    }
    if (out.size() >= kErrorLines) continue;
    QString said = lines[i];
    const qsizetype indent = indentOf(lines[i]);
    for (qsizetype k = i + 1; k < lines.size() && k <= i + kErrorContinuation; ++k) {
      const QString& next = lines[k];
      if (next.trimmed().isEmpty() || decorationOnly(next) || statesError(next) || next.contains(QLatin1String("WARNING")) ||
          indentOf(next) < indent)
        break;
      // A quoted input line stands on a line of its own, and so the text
      // after it.
      const bool ownLine = quotesALine(next) || quotesALine(said.mid(said.lastIndexOf(QLatin1Char('\n')) + 1));
      said += (ownLine ? QLatin1Char('\n') : QLatin1Char(' ')) + next.trimmed();
    }
    add(said);
    ++quotedErrors;
  }
  // The message just above the banner: the whole quote when no line states
  // an error, else a summary after it ("NUMBER OF DATA SETS WITH A FAILED
  // INTEGRATION: 1"). It runs up to a blank line or the line that begins it;
  // banner lines and rules are left out, and a routine's closing line
  // ("*** Error in -INPDAT- ***") takes the message before it along.
  QStringList block;
  bool trailerOnly = true;
  qsizetype i = lines.size() - 1;
  while (i >= 0 && decorationOnly(lines[i])) --i;
  while (i >= 0 && block.size() < kErrorLines) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) {
      if (!trailerOnly || block.isEmpty()) break;
      while (i >= 0 && decorationOnly(lines[i])) --i;  // on to the message before the closing line
      trailerOnly = false;
      continue;
    }
    --i;
    if (decorationOnly(line)) continue;
    const QString t = line.simplified();
    if (block.isEmpty() || block.first() != t) block.prepend(t);
    if (!(t.startsWith(QLatin1String("***")) && t.endsWith(QLatin1String("***")))) trailerOnly = false;
    if (statesError(line) || opens[i + 1]) break;
  }
  if (first < 0) {
    for (const QString& t : std::as_const(block)) add(t);
  } else {
    bool quoted = false;
    for (const QString& t : std::as_const(block))
      for (const QString& o : std::as_const(out))
        if (o.startsWith(t) || statesError(t)) quoted = true;
    if (!quoted)
      for (const QString& t : std::as_const(block)) add(t);
  }
  if (errors > quotedErrors) out << tr_(QStringLiteral("SIM_MORE_ERRORS")).arg(errors - quotedErrors);
  // A banner that names more than the end ("ABNORMAL END IN GENSPD") says
  // where the program stopped.
  for (QChar c : {QLatin1Char('*'), QLatin1Char('+'), QLatin1Char('=')}) where.remove(c);
  where = where.trimmed();
  bool onlyBanner = false;
  for (const QString& b : banners)
    if (!b.isEmpty() && where.compare(b, Qt::CaseInsensitive) == 0) onlyBanner = true;
  if (!where.isEmpty() && !onlyBanner) out << where;
  return out;
}

void Simulator::showPercent(int promille) {
  progress->setValue(promille);
  progress->setFormat(Project::percentText(promille) + QStringLiteral(" %"));
}

void Simulator::onStarted() {
  progress->setFormat(Project::percentText(0) + QStringLiteral(" %"));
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
  const int p = project->runProgress().promille;
  if (p >= 0) {
    progress->setMaximum(1000);  // leave a busy indicator of an earlier run
    // The bar says the number of the window title, not a percentage of its
    // own that would drop the tenths the title rounds; a stopped run's bar
    // says where it stopped (the end of the run sets it).
    if (!project->wasStopped())
      showPercent(p);
    else
      progress->setValue(p);
  } else if (project->getStatus() == Project::Running) {
    progress->setRange(0, 0);
  } else {
    progress->setMaximum(1000);
    showPercent(1000);
  }
}

void Simulator::onProjUpdated() {
  onPrjStatusChange();
  // A replaced project brings no listings of the run before it.
  for (int i = 0; i < editors.size(); ++i)
    if (i < project->getExecutors().size()) editors[i]->setPlainText(consoleText(project->getExecutors()[i]));
  onDataUpdated();
}

void Simulator::setGraphPanel(CtrlGraph2d* panel) { graphPanel = panel; }

QString Simulator::graphSentence() const {
  CtrlGraph2d::Drawn drawn = CtrlGraph2d::DefaultCurve;
  if (graphPanel) {
    drawn = graphPanel->drawn();
  } else if (project->getSetting(QStringLiteral("CtrlGraph/count")).toInt() > 0) {
    drawn = CtrlGraph2d::OwnCurves;
  }
  switch (drawn) {
    case CtrlGraph2d::DefaultCurve: return tr_(QStringLiteral("SIM_SUCCESS_DEFAULT_CURVE"));
    case CtrlGraph2d::OwnCurves: return tr_(QStringLiteral("SIM_SUCCESS_OWN_CURVES"));
    case CtrlGraph2d::NoCurve: break;
  }
  return tr_(QStringLiteral("SIM_SUCCESS_NO_CURVE"));
}

QString Simulator::resultText(bool success) const {
  if (success) {
    QString text = graphSentence();
    // A run can end with the success texts on results that rest on
    // extrapolated data or on input read otherwise than typed: the box
    // that reports it must not look like that of a run without remarks.
    // One line per kind of warning, counted over the whole listings.
    QStringList warnings;
    const QString advice = revsimAdvice(project);
    for (int i = 0; i < project->getExecutors().size(); ++i)
      warnings +=
          warningSummary(project->getExecutors()[i].name, project->wholeListing(i), writerOf(project, i), advice);
    if (!warnings.isEmpty()) {
      text += QStringLiteral("\n\n") + tr_(QStringLiteral("SIM_WARNINGS")) + QLatin1Char('\n') +
              warnings.join(QStringLiteral("\n\n"));
      // The first line of a text of the Files page that a warning names,
      // as the page shows it.
      const TextLine at = lineOfWarnings(project);
      if (at.line > 0)
        text += QLatin1Char('\n') + tr_(QStringLiteral("SIM_LINE_OF_TEXT"))
                                        .arg(at.cited, QString::number(at.line), at.title, at.text);
    }
    return text + pageValuesNotRun(project);
  }
  // A run folder replaced during the run: the programs' end says nothing
  // about what the front end could read.
  if (!project->runFolderLost().isEmpty()) {
    QString why = project->runFolderLost().trimmed();
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    QString text = tr_(QStringLiteral("RUN_FOLDER_LOST")).arg(project->getPath(), why);
    if (project->previousResultsKept() && !project->getOutData().isEmpty() &&
        !project->getOutData().first().values.isEmpty())
      text += QStringLiteral("\n\n") + tr_(QStringLiteral("SIM_FAILED_KEPT"));
    return text;
  }
  QStringList names;
  for (const PrjProg& prog : project->getExecutors()) names << QStringLiteral("\"%1\"").arg(prog.name);
  const int failed = project->getCurrentExecutor();
  const bool known = failed >= 0 && failed < project->getExecutors().size();
  const QString who = known ? tr_(QStringLiteral("SIM_FAILURE_BY")).arg(project->getExecutors()[failed].name)
                            : QString();
  QStringList said;
  if (known) {
    const PrjProg& prog = project->getExecutors()[failed];
    said = errorLines(project->wholeListing(failed), QStringList{prog.failure} + prog.moreFailures);
  }
  // The text the program's words point to (the thermodynamic data, the
  // mechanism) is the one to check; otherwise the run took the Config text:
  // where it differs from the Options page, that text is the one to check,
  // else the Options page that writes it.
  const QString cause = textOfCause(project, said);
  QString text;
  if (!cause.isEmpty())
    text = tr_(QStringLiteral("SIM_FAILURE_CHECK_TEXT")).arg(who, names.join(tr_(QStringLiteral("AND"))), cause);
  else
    text = tr_(project->configDiffersFromOptions() ? QStringLiteral("SIM_FAILURE_CHECK_CONFIG")
                                                     : QStringLiteral("SIM_FAILURE_CHECK"))
               .arg(who, names.join(tr_(QStringLiteral("AND"))));
  // The program's own words come first: they name what is wrong (an
  // unknown species of the mechanism, a value out of range).
  if (known) {
    const PrjProg& prog = project->getExecutors()[failed];
    if (!said.isEmpty()) {
      // A line of a file the user knows as a text of the Files page: named
      // as the page shows it, with what it holds.
      const TextLine at = lineOfCause(project, said + linesFromTheError(project->wholeListing(failed), said));
      QString where;
      if (at.line > 0)
        where = QLatin1Char('\n') + tr_(QStringLiteral("SIM_LINE_OF_TEXT"))
                                        .arg(at.cited, QString::number(at.line), at.title, at.text);
      text = tr_(QStringLiteral("SIM_ENGINE_SAID")).arg(prog.name) + QLatin1Char('\n') + said.join(QLatin1Char('\n')) +
             where + QStringLiteral("\n\n") + text;
    }
  }
  // What became of the results: a failed run does not replace those of the
  // run before; the rows it wrote stay where the user can read them.
  const int rows = project->failedRunRowCount();
  const QString datafile = project->getOptions() != nullptr ? project->getOptions()->getDatafile() : QString();
  if (project->previousResultsKept() && !project->getOutData().isEmpty() &&
      !project->getOutData().first().values.isEmpty()) {
    text += QStringLiteral("\n\n") + tr_(QStringLiteral("SIM_FAILED_KEPT"));
    if (rows > 0) text += QLatin1Char(' ') + tr_(QStringLiteral("SIM_FAILED_ROWS")).arg(QString::number(rows), datafile);
  } else if (rows > 0) {
    text += QStringLiteral("\n\n") + tr_(QStringLiteral("SIM_FAILED_ROWS_SHOWN")).arg(rows);
  }
  return text + pageValuesNotRun(project);
}

QString Simulator::pageValuesNotRun(const Project* project) {
  const QStringList values = project->pageValuesNotRunText();
  if (values.isEmpty()) return QString();
  return QStringLiteral("\n\n") + tr_(QStringLiteral("SIM_PAGE_NOT_RUN")).arg(values.join(QLatin1Char('\n')));
}

const SchemeExtra* Simulator::extraOfCause(const Project* project, const QStringList& said) {
  // The words by which the programs name the texts they read, besides the
  // file names: the thermodynamic data and the mechanism.
  static const QRegularExpression thermo(
      QStringLiteral("thermochemical database|thermodynamic data|thermo(dynamic)? file"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression mechanism(
      QStringLiteral("mechanism|INCORRECT INPUT OF REACTION|IN THE FOLLOWING REACTION|TWO-LINE REACTION|reaction line"),
      QRegularExpression::CaseInsensitiveOption);
  const Options* options = project->getOptions();
  QString thermoFile, mechanismFile, configFile;
  if (options != nullptr) {
    for (const OFile& f : options->getFiles()) {
      if (f.id == QLatin1String("THERM")) thermoFile = f.name;
      if (f.id == QLatin1String("MECHANISM")) mechanismFile = f.name;
      if (f.id == QLatin1String("CUSTOM_INP")) configFile = f.name;
    }
  }
  for (const QString& line : said) {
    // A file a text of the project is written to, named as such ("fort.9",
    // not "fort.93").
    for (const SchemeExtra& e : project->getExtras()) {
      if (e.fileName.isEmpty() || e.fileName == configFile) continue;
      const QRegularExpression named(QStringLiteral("(^|[^A-Za-z0-9_.])%1($|[^A-Za-z0-9_])")
                                         .arg(QRegularExpression::escape(e.fileName)));
      if (named.match(line).hasMatch()) return &e;
    }
    if (!configFile.isEmpty() &&
        QRegularExpression(QStringLiteral("(^|[^A-Za-z0-9_.])%1($|[^A-Za-z0-9_])")
                               .arg(QRegularExpression::escape(configFile)))
            .match(line)
            .hasMatch())
      return nullptr;
    for (const SchemeExtra& e : project->getExtras()) {
      if ((e.fileName == thermoFile && !thermoFile.isEmpty() && thermo.match(line).hasMatch()) ||
          (e.fileName == mechanismFile && !mechanismFile.isEmpty() && mechanism.match(line).hasMatch()))
        return &e;
    }
  }
  return nullptr;
}

QString Simulator::textOfCause(const Project* project, const QStringList& said) {
  // The text the programs' words name, and every text of the programs'
  // files that is empty (a project file cut short loses its last texts):
  // all of them are to be checked.
  QStringList titles, empty;
  const SchemeExtra* named = extraOfCause(project, said);
  if (named != nullptr) titles << extraTitle(*named);
  for (const SchemeExtra& e : project->getExtras()) {
    if (e.fileName.isEmpty() || !e.hasFlag(SchemeExtra::Shown) || !e.text.trimmed().isEmpty()) continue;
    empty << extraTitle(e);
    if (!titles.contains(empty.last())) titles << empty.last();
  }
  if (titles.isEmpty()) return QString();
  const QString both = tr_(QStringLiteral("AND"));
  QString text = titles.size() == 1 ? tr_(QStringLiteral("TEXT_ON_FILES_PAGE")).arg(titles.first())
                                    : tr_(QStringLiteral("TEXTS_ON_FILES_PAGE")).arg(titles.join(both));
  if (empty.size() == 1) text += tr_(QStringLiteral("TEXT_IS_EMPTY")).arg(empty.first());
  if (empty.size() > 1) text += tr_(QStringLiteral("TEXTS_ARE_EMPTY")).arg(empty.join(both));
  return text;
}

QStringList Simulator::linesFromTheError(const QString& listing, const QStringList& said) {
  // The lines under an error line may name the line of the input that it
  // is about ("fort.4, line 8: the reaction above"), after a rule or a copy
  // of the line: the listing from the first line quoted on.
  if (said.isEmpty()) return {};
  const QString first = said.first().trimmed();
  const QStringList lines = listing.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (!first.isEmpty() && lines[i].contains(first)) return lines.mid(i);
  return {};
}

Simulator::TextLine Simulator::lineOfCause(const Project* project, const QStringList& said) {
  // "fort.4, line 8", "line 8 of fort.4" (also "in lines 25 and 27 of
  // fort.2": the first of them) or "the record of fort.9 beginning in line
  // 3". A line may name more than one place, and words before a comma may
  // look like a file ("CONDITIONS block, line 22 of fort.2"): every place it
  // names is tried, from its left, until one is a line of a text.
  // A line named itself goes before the first line of the record that
  // holds it: "the record of fort.9 beginning in line 7 cannot be read:
  // fort.9, line 8, columns 1-15 ... is not a number" shows line 8, which
  // holds the number.
  struct Pattern {
    QRegularExpression re;
    int file, number, cited;  // capture groups
    bool recordStart;
  };
  static const Pattern patterns[] = {
      {QRegularExpression(QStringLiteral("(?:^|[^A-Za-z0-9_.])(([A-Za-z0-9_.]+), line ([0-9]+))")), 2, 3, 1, false},
      {QRegularExpression(QStringLiteral("(\\blines? ([0-9]+)(?:,? (?:and )?[0-9]+)* of ([A-Za-z0-9_.]*[A-Za-z0-9_]))")), 3,
       2, 1, false},
      {QRegularExpression(QStringLiteral("(\\b([A-Za-z0-9_.]*[A-Za-z0-9_]) beginning in line ([0-9]+))")), 2, 3, 1, true},
  };
  for (const QString& line : said) {
    struct Place {
      qsizetype at;
      bool recordStart;
      QString file, number, cited;
    };
    QVector<Place> places;
    for (const Pattern& p : patterns) {
      QRegularExpressionMatchIterator it = p.re.globalMatch(line);
      while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        places.append({m.capturedStart(p.cited), p.recordStart, m.captured(p.file), m.captured(p.number),
                       m.captured(p.cited)});
      }
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
    // A line of the same file inside the record (a record is at most four
    // lines) takes the record's place.
    for (qsizetype i = 0; i < places.size(); ++i) {
      if (!places[i].recordStart) continue;
      const int start = places[i].number.toInt();
      for (qsizetype j = i + 1; j < places.size(); ++j) {
        const int n = places[j].number.toInt();
        if (places[j].recordStart || places[j].file != places[i].file || n < start || n > start + 3) continue;
        places.move(j, i);
        break;
      }
    }
    for (const Place& place : std::as_const(places)) {
      for (const SchemeExtra& e : project->getExtras()) {
        if (e.fileName.isEmpty() || e.fileName != place.file || !e.hasFlag(SchemeExtra::Shown)) continue;
        const QStringList lines = e.text.split(QLatin1Char('\n'));
        const int n = place.number.toInt();
        if (n < 1 || n > lines.size()) break;
        QString held = lines[n - 1];
        if (held.endsWith(QLatin1Char('\r'))) held.chop(1);
        while (held.endsWith(QLatin1Char(' '))) held.chop(1);
        return TextLine{e.id, extraTitle(e), place.cited, n, held};
      }
    }
  }
  return TextLine{};
}

Simulator::TextLine Simulator::lineOfWarnings(const Project* project) {
  QStringList said;
  for (int i = 0; i < project->getExecutors().size(); ++i)
    said += listingWarnings(project->wholeListing(i), writerOf(project, i));
  return lineOfCause(project, said);
}

QString Simulator::extraTitle(const SchemeExtra& extra) {
  // As the Files page shows it: by its title.
  return extra.detail.isEmpty() ? tr_(extra.id) : extra.detail;
}

QString Simulator::textName(const SchemeExtra& extra) {
  return tr_(QStringLiteral("TEXT_ON_FILES_PAGE")).arg(extraTitle(extra));
}

QString Simulator::revsimAdvice(Project* project) {
  OOption* option = project->getOption(QStringLiteral("REVSIM"));
  if (option != nullptr && project->hasOption(option)) {
    // The row of the Options page, by its label and the group it stands in.
    QString group;
    std::function<bool(const QVector<SchemeNode*>&)> find = [&](const QVector<SchemeNode*>& list) {
      for (const SchemeNode* n : list) {
        if (n->option == option) {
          group = n->parent != nullptr ? n->parent->name : QString();
          return true;
        }
        if (find(n->children)) return true;
      }
      return false;
    };
    find(project->getNodes());
    // The row is on, and the options would write REVSIM, but the Config
    // text, which is what runs, was kept without it (the answer No to
    // rewriting its blocks): the text is what has to change.
    const QString* config = project->pointerToExtra(QStringLiteral("CUSTOM_INP"));
    const QString text = config != nullptr ? *config : QString();
    if (hasOptionsItem(project->configFromOptions(), QStringLiteral("REVSIM")) &&
        !hasOptionsItem(text, QStringLiteral("REVSIM")))
      return tr_(QStringLiteral("REVSIM_ROW_ON_NOT_IN_CONFIG")).arg(option->text, group, revsimConfigChange(text));
    return tr_(QStringLiteral("REVSIM_ON_PAGE")).arg(option->text, group);
  }
  const QString* config = project->pointerToExtra(QStringLiteral("CUSTOM_INP"));
  return tr_(QStringLiteral("REVSIM_IN_CONFIG")).arg(revsimConfigChange(config != nullptr ? *config : QString()));
}

bool Simulator::hasOptionsItem(const QString& config, const QString& name) {
  // The OPTIONS block as the preprocessor reads it (ConfigText): an item
  // sets the option whose first four characters its name has.
  const QString option = ConfigText::optionOf(name);
  if (option.isEmpty()) return false;
  for (const ConfigText::OptionItem& item : ConfigText(config).optionItems())
    if (item.option == option) return true;
  return false;
}

QString Simulator::revsimConfigChange(const QString& config) {
  // The OPTIONS block as the preprocessor reads it (ConfigText): the first
  // item left free on a line it reads before the block ends takes REVSIM.
  const QString item = QStringLiteral("REVSIM   /");
  const ConfigText text(config);
  if (!text.block("OPTIONS").found()) return tr_(QStringLiteral("REVSIM_NO_BLOCK"));
  const ConfigText::FreeItem free = text.freeOptionItem();
  if (free.line < 0) return tr_(QStringLiteral("REVSIM_LINE_ADDED")).arg(item);
  // A line without the free items at its end (a free item holds blanks
  // and at most its separator).
  auto shown = [](QString line) {
    // The name and value columns of an item, without its separator.
    const int width = ConfigText::optionItemColumn(2) - ConfigText::optionItemColumn(1) - 1;
    int last = 0;
    for (int k = 1; k <= 7; ++k)
      if (!line.mid(ConfigText::optionItemColumn(k) - 1, width).trimmed().isEmpty()) last = k;
    line = last < 7 ? line.left(last == 0 ? 0 : ConfigText::optionItemColumn(last + 1) - 1) : line;
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    return line;
  };
  // The line as typed (the item found in the preprocessor's record of it,
  // whose columns are the line's).
  QString line = text.lines()[free.line];
  if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  line = line.leftJustified(ConfigText::optionItemColumn(free.item) - 1, QLatin1Char(' '));
  const int at = ConfigText::optionItemColumn(free.item) - 1;
  const QString before = shown(line);
  if (before.isEmpty()) return tr_(QStringLiteral("REVSIM_LINE_ADDED")).arg(item);
  const QString now = line.left(at) + item + line.mid(at + static_cast<int>(item.size()));
  return tr_(QStringLiteral("REVSIM_LINE_CHANGED")).arg(before, shown(now));
}

namespace {

struct ListingWarning {
  QString text;
  int dataSet = 0;  // the data set whose computation wrote it; 0 before any
};

// The warnings of a listing ("WARNING - ...", "WARNING: ...", "Warning:
// ..."), each on one line with the lines its writer put under it, and the
// data set under which each stands.
QVector<ListingWarning> warningsOf(const QString& listing, Simulator::Writer writer) {
  static const QRegularExpression dataSet(QStringLiteral("DATA SET NO\\.\\s*(\\d+)"));
  // The programs' ways of writing a warning: "WARNING - ...", "WARNING:
  // ...", "Warning: ...", "- WARNING - ..."; the word alone ("NO WARNING",
  // "warning, ...") is none.
  static const QRegularExpression warning(QStringLiteral("(?<![A-Za-z])WARNING\\s*[-:]"),
                                          QRegularExpression::CaseInsensitiveOption);
  // The fit warnings of the preprocessor put a percentage under the word,
  // right-justified in its field ("     2.5%  FOR SPECIES H2O ...").
  static const QRegularExpression percentField(QStringLiteral("^ +[0-9]*\\.[0-9]*%"));
  QVector<ListingWarning> out;
  int current = 0;
  const QStringList lines = listing.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch found = warning.match(lines[i]);
    const qsizetype at = found.hasMatch() ? found.capturedStart() : -1;
    if (at < 0) {
      const QRegularExpressionMatch m = dataSet.match(lines[i]);
      if (m.hasMatch() && lines[i].contains(QLatin1String("CALCULATION FOR"))) current = m.captured(1).toInt();
      continue;
    }
    QString w = lines[i].mid(at);
    // Parentheses the warning opened and has not closed yet.
    qsizetype open = 0;
    for (qsizetype k = i + 1; k < lines.size() && k <= i + kWarningLines; ++k) {
      const QString t = lines[k].trimmed();
      // An empty line, a banner, the next warning or an error ends it.
      if (t.isEmpty() || t.startsWith(QLatin1Char('*')) || warning.match(t).hasMatch() ||
          t.startsWith(QLatin1String("ERROR")) || !lines[k].startsWith(QLatin1Char(' ')))
        break;
      const qsizetype indent = indentOf(lines[k]);
      bool continues = false;
      if (writer == Simulator::Writer::Engine) {
        // The engine indents its further lines as far as the word or
        // further.
        continues = indent >= at;
      } else {
        // The preprocessor writes the further records of a warning with the
        // warning's own lead: the text begins in the column of the word
        // ("0     WARNING - ..." over "      (first ..."), no deeper (its
        // next lines, "        List of Species, ...", are); a number in
        // its field begins there too. The lines that name the two reactions
        // of a pair of equal reactions are a note in parentheses under it,
        // written up to the closing one.
        continues = indent == at || (indent > at && percentField.match(lines[k].mid(at)).hasMatch()) ||
                    (indent > at && (open > 0 || t.startsWith(QLatin1Char('('))));
      }
      if (!continues) break;
      open += t.count(QLatin1Char('(')) - t.count(QLatin1Char(')'));
      // A quoted input line stands on a line of its own, and so the text
      // after it.
      w += (quotesALine(t) || quotesALine(w.mid(w.lastIndexOf(QLatin1Char('\n')) + 1)) ? QLatin1Char('\n')
                                                                                     : QLatin1Char(' ')) +
           t;
      i = k;
    }
    // A copy of the input line ("Line: ...") on a line of its own, its
    // blanks as written; the rest is prose.
    QStringList pieces = w.split(QLatin1Char('\n'));
    for (QString& piece : pieces) piece = quotesALine(piece) ? piece.trimmed() : piece.simplified();
    out.append(ListingWarning{pieces.join(QLatin1Char('\n')), current});
  }
  return out;
}

QString counted(qsizetype n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(QLocale(QLocale::English).toString(n), QLatin1String(n == 1 ? one : many));
}

}  // namespace

Simulator::Writer Simulator::writerOf(const Project* project, qsizetype idx) {
  return idx + 1 < project->getExecutors().size() ? Writer::Preprocessor : Writer::Engine;
}

QStringList Simulator::listingWarnings(const QString& listing, Writer writer) {
  QStringList out;
  for (const ListingWarning& w : warningsOf(listing, writer)) out << w.text;
  return out;
}

QStringList Simulator::warningSummary(const QString& program, const QString& listing, Writer writer,
                                      const QString& reverseAdvice) {
  // The kinds of warning, in the order they are told: what each means and
  // what to do about it; one line per kind, with its count.
  enum Kind { Reverse, Duplicate, Thermo, Input, Number, Other };
  static const QRegularExpression reverse(
      QStringLiteral("^WARNING - REVERSE RATE OF REACTION\\s*\\d+\\s*(-?[0-9.]+) %"));
  static const QRegularExpression inputLine(QStringLiteral("^WARNING - line\\s*\\d+ of "));
  // The preprocessor names each pair of equal reactions, and counts the
  // pairs beyond those it names.
  static const QRegularExpression duplicate(QStringLiteral("^WARNING:\\s*REACTION\\s*\\d+\\s*IS EQUAL TO REACTION"));
  static const QRegularExpression furtherPairs(
      QStringLiteral("^WARNING:\\s*(\\d+)\\s*FURTHER PAIRS OF EQUAL REACTIONS NOT LISTED"));
  struct Group {
    qsizetype count = 0;
    QString first;
    QSet<int> dataSets;
    double most = 0.0;
  };
  QMap<QString, Group> others;  // by the warning's words before its first number or quote
  QStringList othersOrder;
  Group groups[Other];
  for (const ListingWarning& w : warningsOf(listing, writer)) {
    Kind kind = Other;
    const QRegularExpressionMatch rm = reverse.match(w.text);
    const QRegularExpressionMatch further = furtherPairs.match(w.text);
    if (rm.hasMatch())
      kind = Reverse;
    else if (further.hasMatch() || duplicate.match(w.text).hasMatch())
      kind = Duplicate;
    else if (w.text.contains(QLatin1String("OUTSIDE THE RANGE OF THE THERMODYNAMIC DATA"), Qt::CaseInsensitive))
      kind = Thermo;
    else if (inputLine.match(w.text).hasMatch() || w.text.contains(QLatin1String("byte-order mark")))
      kind = Input;
    else if (w.text.contains(QLatin1String("is carried as")) ||
             w.text.contains(QLatin1String("a number without a decimal point")))
      kind = Number;
    Group* g = nullptr;
    if (kind == Other) {
      QString key = w.text;
      static const QRegularExpression cut(QStringLiteral("[0-9\"'(:]"));
      const qsizetype at = key.indexOf(cut, 10);
      if (at > 0) key.truncate(at);
      key = key.simplified();
      if (!others.contains(key)) othersOrder << key;
      g = &others[key];
    } else {
      g = &groups[kind];
    }
    if (further.hasMatch()) {
      // Pairs counted, not named: each counts as the warning it stands for.
      g->count += further.captured(1).toLongLong();
      if (g->first.isEmpty()) g->first = w.text;
      g->dataSets.insert(w.dataSet);
      continue;
    }
    if (g->count++ == 0 || g->first.isEmpty()) g->first = w.text;
    g->dataSets.insert(w.dataSet);
    if (kind == Reverse) g->most = std::max(g->most, std::abs(rm.captured(1).toDouble()));
  }
  QStringList out;
  auto head = [&program](const Group& g) {
    QString h = QStringLiteral("%1, %2").arg(program, counted(g.count, "warning", "warnings"));
    if (g.dataSets.size() > 1 || !g.dataSets.contains(0))
      h += QStringLiteral(" in ") + counted(g.dataSets.size(), "data set", "data sets");
    return h;
  };
  if (groups[Reverse].count > 0)
    out << tr_(QStringLiteral("WARN_REVERSE"))
               .arg(head(groups[Reverse]), QString::number(groups[Reverse].most, 'f', 1),
                    reverseAdvice.isEmpty()
                        ? tr_(QStringLiteral("REVSIM_IN_CONFIG"))
                              .arg(tr_(QStringLiteral("REVSIM_LINE_ADDED")).arg(QStringLiteral("REVSIM   /")))
                        : reverseAdvice);
  // The program's own words: the warning, or the first of several.
  auto quote = [](const Group& g) {
    return (g.count == 1 ? QStringLiteral("\"%1\"") : QStringLiteral("the first \"%1\"")).arg(g.first);
  };
  if (groups[Duplicate].count > 0)
    out << tr_(QStringLiteral("WARN_DUPLICATE")).arg(head(groups[Duplicate]), quote(groups[Duplicate]));
  if (groups[Thermo].count > 0) out << tr_(QStringLiteral("WARN_THERMO")).arg(head(groups[Thermo]), quote(groups[Thermo]));
  if (groups[Input].count > 0) out << tr_(QStringLiteral("WARN_INPUT")).arg(head(groups[Input]), quote(groups[Input]));
  if (groups[Number].count > 0) out << tr_(QStringLiteral("WARN_NUMBER")).arg(head(groups[Number]), quote(groups[Number]));
  for (const QString& key : std::as_const(othersOrder))
    out << tr_(QStringLiteral("WARN_OTHER")).arg(head(others[key]), quote(others[key]));
  return out;
}

void Simulator::onFinished() {
  // A run that ended without a result row (a failed preprocessor, or a stop
  // before the first row) sends no data signal after its end: the label
  // must not keep saying that the run goes on.
  onDataUpdated();
  progress->setMaximum(1000);
  if (project->wasStopped() && project->previousResultsKept()) {
    // Stopped before a result of its own: what the page shows of the run
    // before (its time, its 100 %) is not where this run stopped.
    failureSeen = false;
    const bool beforeSimulation = project->stoppedBeforeSimulation();
    progress->setValue(0);
    progress->setFormat(tr_(beforeSimulation ? QStringLiteral("STOPPED_BEFORE_FORMAT")
                                             : QStringLiteral("STOPPED_EARLY_FORMAT")));
    lbTime->setText(beforeSimulation ? tr_(QStringLiteral("SIM_STOPPED_BEFORE")) : stoppedText(0.0f, false));
    return;
  }
  if (project->wasStopped()) {
    // The bar keeps how far the run came; the label says why it ended.
    failureSeen = false;
    const int p = project->progressPromille();
    if (p >= 0) progress->setValue(p);
    progress->setFormat(tr_(QStringLiteral("STOPPED_AT_PERCENT")).arg(Project::percentText(progress->value())));
    lbTime->setText(stoppedText(project->getCurrentTime(), !project->getOutData().isEmpty(),
                                project->lastDataSet(), project->dataSetCount()));
    return;
  }
  const bool success = project->wasSimulationSuccessful() && !failureSeen;
  const bool notTaken = !project->runFolderLost().isEmpty();
  showPercent(success ? 1000 : 0);
  // A run whose folder was replaced did not fail: its results were set aside.
  if (notTaken) progress->setFormat(tr_(QStringLiteral("NOT_TAKEN_FORMAT")));
  // The time shown after a failure is that of the results kept from the run before.
  if (!success && failureSeen && project->previousResultsKept() && !project->getOutData().isEmpty() &&
      !project->getOutData().first().values.isEmpty())
    lbTime->setText(tr_(notTaken ? QStringLiteral("SIM_TIME_NOT_TAKEN") : QStringLiteral("SIM_TIME_FAILED_KEPT"))
                        .arg(timeText(project)));
  const bool show = success || failureSeen;
  failureSeen = false;
  if (!show) return;  // stopped by the user
  // The box waits until every receiver has seen the end of the run, so the
  // window title, the Stop button and the bars show a finished run meanwhile.
  QTimer::singleShot(0, this, [this, success] {
    emit resultShown(success);
    QMessageBox box(this);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(success ? tr_(QStringLiteral("SIM_SUCCESS"))
                        : tr_(project->runFolderLost().isEmpty() ? QStringLiteral("SIM_FAILED")
                                                                 : QStringLiteral("SIM_INCOMPLETE")));
    box.setInformativeText(resultText(success));
    // The line a failed program names can be shown where the user edits it.
    QPushButton* show = nullptr;
    TextLine at = success ? lineOfWarnings(project) : TextLine{};
    if (success && at.line > 0) {
      show = box.addButton(tr_(QStringLiteral("SHOW_LINE")).arg(QString::number(at.line), at.title),
                           QMessageBox::ActionRole);
      QPushButton* ok = box.addButton(QMessageBox::Ok);
      box.setDefaultButton(ok);
      box.setEscapeButton(ok);
    }
    if (!success && project->runFolderLost().isEmpty()) {
      const int failed = project->getCurrentExecutor();
      if (failed >= 0 && failed < project->getExecutors().size()) {
        const PrjProg& prog = project->getExecutors()[failed];
        const QString listing = project->wholeListing(failed);
        const QStringList said = errorLines(listing, QStringList{prog.failure} + prog.moreFailures);
        at = lineOfCause(project, said + linesFromTheError(listing, said));
      }
      if (at.line > 0) {
        show = box.addButton(tr_(QStringLiteral("SHOW_LINE")).arg(QString::number(at.line), at.title),
                             QMessageBox::ActionRole);
        QPushButton* ok = box.addButton(QMessageBox::Ok);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
      }
    }
    box.setIconPixmap(QPixmap(success ? QStringLiteral(":/images/ok.png") : QStringLiteral(":/images/cancel.png")));
    box.exec();
    if (show != nullptr && box.clickedButton() == show) emit showTextLine(at.id, at.line);
  });
}

void Simulator::onFailed() {
  failureSeen = true;
  // The page shows the listing of the program that failed.
  const int failed = project->getCurrentExecutor();
  if (failed >= 0 && failed < tabWidget->count()) tabWidget->setCurrentIndex(failed);
}

QString Simulator::consoleText(const PrjProg& prog) {
  if (prog.cut <= 0) return prog.output;
  // The cut is marked at the top, and the text begins with a whole line.
  const qsizetype line = prog.output.indexOf(QLatin1Char('\n'));
  const QString rest = line >= 0 ? prog.output.mid(line + 1) : prog.output;
  const qint64 hidden = prog.cut + (prog.output.size() - rest.size());
  const QLocale english(QLocale::English);
  return tr_(QStringLiteral("LISTING_CUT")).arg(english.toString(hidden), english.toString(rest.size())) +
         QLatin1Char('\n') + rest;
}

void Simulator::saveListing() {
  const int idx = tabWidget->currentIndex();
  if (idx < 0 || idx >= project->getExecutors().size()) return;
  const PrjProg& prog = project->getExecutors()[idx];
  if (prog.output.isEmpty() && prog.cut == 0) {
    QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                    tr_(QStringLiteral("NO_LISTING")).arg(prog.name), QMessageBox::Ok, this);
    box.exec();
    return;
  }
  const QString file = project->getDataFile();
  QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  const QString base = file.isEmpty() ? QString() : QFileInfo(file).completeBaseName() + QLatin1Char('-');
  const QString chosen = QFileDialog::getSaveFileName(
      this, tr_(QStringLiteral("SAVE_LISTING_TITLE")),
      QDir(folder).filePath(base + prog.name.toLower() + QStringLiteral(".log")));
  if (chosen.isEmpty()) return;
  QString error;
  if (project->saveListing(idx, chosen, &error)) return;
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), tr_(QStringLiteral("SAVE_LISTING_FAILED")),
                  QMessageBox::Ok, this);
  box.setInformativeText(QStringLiteral("%1\n%2").arg(chosen, error));
  box.exec();
}

void Simulator::onNotStarted(const QString& why) {
  onDataUpdated();  // the results of the run before are back
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  tr_(QStringLiteral("SIM_NOT_STARTED_FOLDER")), QMessageBox::Ok, this);
  box.setInformativeText(why);
  box.exec();
}

bool Simulator::mayStart(Project* project, QWidget* parent) {
  if (project->isRunning()) return true;  // the project ignores the request
  // The run takes the value being typed, and none that a field refused.
  if (!typedValuesTaken(parent, tr_(QStringLiteral("SIM_NOT_STARTED")))) return false;
  // A run folder no longer ours gives way to a new one first.
  QString reason = project->renewRunFolderIfLost();
  if (reason.isEmpty()) reason = project->notReadyReason();
  if (!reason.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    tr_(QStringLiteral("SIM_CANNOT_START")), QMessageBox::Ok, parent);
    box.setInformativeText(reason);
    box.exec();
    return false;
  }
  // A number that points into the species and may name another species
  // than it was set for (its SPECIES block was not in the project file) is
  // run only when the user agrees.
  const QStringList numbers = project->numbersToConfirm();
  if (!numbers.isEmpty()) {
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), tr_(QStringLiteral("NUMBERS_ASK")),
                    QMessageBox::Yes | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(tr_(QStringLiteral("NUMBERS_RUN")));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setInformativeText(numbers.join(QStringLiteral("\n\n")));
    if (box.exec() != QMessageBox::Yes) return false;
    project->confirmNumbers();
  }
  const int profile = project->getSelectedProfile();
  if (profile < 0 || project->getProfile(profile) == nullptr) return true;
  QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                  profileNotice(project->getProfile(profile)->getName()), QMessageBox::Ok | QMessageBox::Cancel,
                  parent);
  box.button(QMessageBox::Ok)->setText(tr_(QStringLiteral("RUN_FROM_CONFIG")));
  box.setInformativeText(tr_(QStringLiteral("PROFILE_NOTICE_INFO")).arg(project->getOptions()->getCompufile()));
  return box.exec() == QMessageBox::Ok;
}

QString Simulator::profileNotice(const QString& profile) {
  return tr_(QStringLiteral("PROFILE_NOTICE")).arg(profile);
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
