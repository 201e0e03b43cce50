/*
 * Offers the recent projects and the schemes a new project can start from, and loads and saves
 * project files with the questions this raises. A click on a row sends the row's value to a slot,
 * which first gets leave to replace the open project, then has the Project load or build the new
 * one and emits selected(). Loading and saving end in _loadProject and _saveTo, which report a
 * failure in a box and put a good file at the front of the history. The history lives in
 * settings.ini, which other front ends may write too, so saving it merges with the stored list.
 */
#include "gui/pages/starter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

namespace {
// Held without the dot and in lower case. Two numbers below depend on its length of 6: the 7
// characters (with the dot) that updatePrjList cuts off a file name, and the 6 that extensionOk
// compares.
const QString kExtension = QStringLiteral("qelkin");
QString filter() { return tr_(QStringLiteral("PRJ_FILTER")).arg(kExtension); }

// The wait cursor while a project file is read or written (a large one
// takes seconds), shown before the work begins.
class BusyCursor {
 public:
  // Override cursors form a stack, so each object must be matched by exactly one restore; that is
  // why copying is ruled out. The events are processed once so that the cursor appears before the
  // work blocks the event loop. User input is left waiting, so a click cannot start a second load
  // or save from inside this call.
  BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
}  // namespace

// ---------------------------------------------------------------- ListDelegateEditor

ListDelegateEditor::ListDelegateEditor(QWidget* parent) : QAbstractButton(parent) {
  // The delegate paints the same text on the row beneath this widget. The filled background keeps
  // that text from showing through the nearly transparent colours of kind 1.
  setAutoFillBackground(true);
  setMouseTracking(true);
  connect(this, &QAbstractButton::clicked, this, &ListDelegateEditor::hasClick);
}

// Turns the button's plain clicked() into the signal that carries the row's value: an index into
// the history for a project, a name for a scheme. The slots check the type of the value before
// they use it.
void ListDelegateEditor::hasClick() { emit clicked(data_); }

// The hover colour is chosen in paintEvent from underMouse(), so entering and leaving must each
// ask for a repaint.
void ListDelegateEditor::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void ListDelegateEditor::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

// Shared by the row widgets and the delegate, so both draw a row alike. Kind 0 is a plain row, 1
// the focused or selected one, 2 a pressed button and 3 the one under the mouse. The painter's
// state is saved and restored because the delegate passes in the view's own painter.
void ListDelegateEditor::paint(QPainter* painter, const QRect& rect, const QString& text, QFont font, int kind) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  QColor top, bottom, textColor;
  switch (kind) {
    case 1:
      // The last argument is the opacity: 10 of 255 leaves just a faint tint over the background.
      top = QColor::fromHsl(200, 255, 220, 10);
      bottom = QColor::fromHsl(200, 255, 130, 10);
      textColor = QColor(0, 0, 191);
      break;
    case 2:
      top = bottom = QColor(46, 93, 127);
      textColor = QColor(255, 255, 255);
      break;
    case 3:
      top = QColor::fromHsl(200, 255, 220);
      bottom = QColor::fromHsl(200, 255, 130);
      textColor = QColor(255, 255, 255);
      break;
    default:
      top = bottom = QColor(255, 255, 255);
      textColor = QColor(0, 0, 191);
      break;
  }
  // QRect::bottom() is top + height - 1, so 1 is added to end the gradient at the real lower edge:
  // a row at top 0 with height 24 runs from 0 to 24.
  QLinearGradient g(rect.left(), rect.top(), rect.left(), rect.bottom() + 1);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  painter->fillRect(rect, g);
  painter->setPen(textColor);
  painter->setFont(font);
  // The text keeps 20 pixels free on each side. A row narrower than 40 pixels gives a negative
  // width here, which is raised to 0 before the text is shortened.
  QRect tr = rect.adjusted(20, 0, -20, 0);
  if (kind == 2) tr.setTop(tr.top() + 1);
  // A name too long for the row ends in an ellipsis; the whole name is its tooltip.
  painter->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, tr.width())));
  painter->restore();
}

void ListDelegateEditor::paintEvent(QPaintEvent*) {
  // Pressed wins over hovered, and hovered over focused: a focused button under the mouse gets
  // kind 3, and kind 2 while it is held down.
  int kind = underMouse() ? 3 : hasFocus() ? 1 : 0;
  if (isDown()) kind = 2;
  QPainter p(this);
  paint(&p, rect(), text_, font(), kind);
}

// ---------------------------------------------------------------- ListDelegate

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* e = new ListDelegateEditor(parent);
  e->setFocusPolicy(Qt::StrongFocus);
  return e;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* e = qobject_cast<ListDelegateEditor*>(editor)) e->setText(index.data(Qt::DisplayRole).toString());
}

// The row is as high as a line of the font plus 8 pixels; the width is taken over from the view.
QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), option.fontMetrics.height() + 8);
}

// Selection alone does not colour the row; the view must have the focus as well.
void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool sel = (option.state & QStyle::State_Selected) && (option.state & QStyle::State_HasFocus);
  ListDelegateEditor::paint(painter, option.rect, index.data(Qt::DisplayRole).toString(), option.font, sel ? 1 : 0);
}

// Makes Return and Enter show an editor as pressed while the key is down. Returning true keeps
// both keys from QItemDelegate, which would otherwise commit and close the editor; other events go
// on to it.
bool ListDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
      if (auto* e = qobject_cast<ListDelegateEditor*>(object))
        e->setDown(event->type() == QEvent::KeyPress);
      return true;
    }
  }
  return QItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- Starter

Starter::Starter(Project* prj, QString file, QWidget* parent) : QWidget(parent), project(prj) {
  if (project == nullptr) {
    logCritical({"Cannot initialise Starter(). Project is not provided"});
    return;
  }
  schemesFile = file.trimmed();
  lwProjects = new QListWidget(this);
  lwSchemes = new QListWidget(this);
  QFont font = lwSchemes->font();
  font.setPixelSize(16);
  lwProjects->setFont(font);
  lwSchemes->setFont(font);
  // A view does not take ownership of its delegate, so each list is made the delegate's parent and
  // deletes it.
  lwProjects->setItemDelegate(new ListDelegate(lwProjects));
  lwSchemes->setItemDelegate(new ListDelegate(lwSchemes));

  auto* lbSchemes = new QLabel(tr_(QStringLiteral("PRJ_SCHEM")));
  auto* lbRecent = new QLabel(tr_(QStringLiteral("RECENT_PRJ")));
  auto* btOpen = new QPushButton(tr_(QStringLiteral("PRJ_OPEN")));
  connect(btOpen, &QPushButton::clicked, this, &Starter::loadProject);
  // Placed in no layout, so it needs this widget as its parent to be owned. It is hidden here but
  // already connected.
  auto* btAdvanced = new QPushButton(tr_(QStringLiteral("ADV_MODE")), this);
  btAdvanced->hide();
  connect(btAdvanced, &QPushButton::clicked, this, &Starter::advancedSelected);

  auto* left = new QGroupBox;
  auto* lbox = new QVBoxLayout(left);
  lbox->addWidget(lbRecent);
  lbox->addWidget(lwProjects);
  lbox->addWidget(btOpen);
  auto* right = new QGroupBox;
  auto* rbox = new QVBoxLayout(right);
  rbox->addWidget(lbSchemes);
  rbox->addWidget(lwSchemes);
  auto* row = new QHBoxLayout(this);
  row->addWidget(left);
  row->addWidget(right);

  // Needs both lists: loadHistory and loadSchemeList fill them at once. checkFiles comes after
  // loadHistory, since it hides rows that must exist by then.
  loadHistory();
  loadSchemeList();
  checkFiles();
  timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &Starter::checkFiles);
  // Twice a second the recent projects are compared with the disk, so a file that is deleted or
  // comes back disappears from or returns to the list without a restart.
  timer->start(500);
}

Starter::~Starter() {
  if (project != nullptr) saveHistory();
  qDeleteAll(loaded);
}

QString Starter::settingsFile() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.ini"));
}

namespace {
// The history as the settings hold it: the entries up to the first empty one.
QStringList storedHistory(QSettings& settings, int size) {
  QStringList out;
  for (int i = 0; i < size; ++i) {
    const QString v =
        QString::fromUtf8(settings.value(QStringLiteral("PrjHistory/file") + QString::number(i), QString()).toByteArray());
    if (v.isEmpty()) break;
    out.append(v);
  }
  return out;
}
}  // namespace

void Starter::loadHistory() {
  QSettings settings(settingsFile(), QSettings::IniFormat);
  hist = storedHistory(settings, kHistorySize);
  updatePrjList();
}

void Starter::saveHistory() {
  // Other front ends may have written the history since this one read it:
  // their entries are kept, and this one's moves to the front are made on
  // the stored list, so that none of them is lost or listed twice.
  QSettings settings(settingsFile(), QSettings::IniFormat);
  // Reads in what other processes have written to the file, so that the merge starts from the
  // current list.
  settings.sync();
  QStringList merged = storedHistory(settings, kHistorySize);
  for (const QString& h : std::as_const(hist))
    if (!merged.contains(h)) merged.append(h);
  // touched holds the files used here, the latest last, and each is put in front in turn, so the
  // latest ends up first. A stored list A, B, C with C and then D touched becomes C, A, B and then
  // D, C, A, B.
  for (const QString& t : std::as_const(touched)) {
    merged.removeAll(t);
    merged.prepend(t);
  }
  merged.removeDuplicates();
  while (merged.size() > kHistorySize) merged.removeLast();
  // These moves are now part of the stored order. Kept, they would be made again at the next save
  // and push back entries another front end has put in front since.
  touched.clear();
  hist = merged;
  for (int i = 0; i < hist.size(); ++i)
    settings.setValue(QStringLiteral("PrjHistory/file") + QString::number(i), hist[i].toUtf8());
  // Entries after the last one are left by a longer list written before.
  settings.beginGroup(QStringLiteral("PrjHistory"));
  // childKeys() returns a list of its own, so keys can be removed during the loop. With 3 entries
  // in hist, file3 and above go, while a key such as fileX fails the number conversion and stays.
  for (const QString& key : settings.childKeys()) {
    bool number = false;
    const int i = key.startsWith(QLatin1String("file")) ? key.mid(4).toInt(&number) : -1;
    if (number && i >= hist.size()) settings.remove(key);
  }
  settings.endGroup();
  settings.sync();
}

// Moves the project's file to the front of the history; a project without a file changes nothing.
// saveHistory may replace hist by the merged list, so the rows are rebuilt after it and not
// before.
void Starter::updateHistory() {
  const QString file = project->getDataFile();
  if (file.isEmpty()) return;
  hist.removeOne(file);
  hist.prepend(file);
  while (hist.size() > kHistorySize) hist.removeLast();
  touched.removeAll(file);
  touched.append(file);
  // Kept at once: a front end that does not end normally keeps it too.
  saveHistory();
  updatePrjList();
}

// Starts a file dialog in the folder of the project's file, or else in that of the most recent
// project. If that folder no longer exists, or there is neither file, the home folder is used.
QString Starter::dialogFolder() const {
  QString file = project != nullptr ? project->getDataFile() : QString();
  if (file.isEmpty() && !hist.isEmpty()) file = hist.first();
  const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void Starter::updatePrjList() {
  lwProjects->clear();
  for (int i = 0; i < hist.size(); ++i) {
    QString name = QFileInfo(hist[i]).fileName();
    // Cuts off the dot and the extension: "reactor.qelkin" is listed as "reactor". The full path
    // stays available as the tooltip.
    name.chop(7);
    auto* item = new QListWidgetItem(name, lwProjects);
    item->setData(Qt::ToolTipRole, hist[i]);
    auto* e = new ListDelegateEditor;
    e->setText(name);
    // The row holds its position in hist, not the path, so a change to the order of hist must be
    // followed by a rebuild of this list.
    e->setData(i);
    lwProjects->setItemWidget(item, e);
    connect(e, &ListDelegateEditor::clicked, this, &Starter::projectSelected);
  }
}

// Row i stands for hist[i]. A missing file's row is hidden and not removed, which keeps the two in
// step and lets the entry return with its file. A relative path is looked up from the
// application's folder.
void Starter::checkFiles() {
  const QDir dir(QCoreApplication::applicationDirPath());
  for (int i = 0; i < hist.size() && i < lwProjects->count(); ++i)
    lwProjects->item(i)->setHidden(!dir.exists(hist[i]));
}

void Starter::loadSchemeList() {
  if (project == nullptr) return;
  // The schemes belong to this object: the old ones are deleted before the new set replaces them,
  // and the destructor deletes the last set.
  qDeleteAll(loaded);
  // Marks the log before loading, so that the reasons shown for an empty list come from this
  // attempt and not from earlier messages.
  const qsizetype logged = logMark();
  loaded = Scheme::loadAll(schemesFile, project->getOptions());
  lwSchemes->clear();
  if (loaded.isEmpty()) {
    // No template to offer: the list says why rather than staying empty.
    const QStringList why = boundedProblems(problemsSince(logged));
    auto* item = new QListWidgetItem(
        tr_(QStringLiteral("SCHEMES_UNREADABLE")).arg(schemesFile, why.join(QLatin1Char('\n'))), lwSchemes);
    item->setFlags(Qt::NoItemFlags);
    return;
  }
  for (Scheme* s : loaded) {
    auto* item = new QListWidgetItem(s->getDescription(), lwSchemes);
    auto* e = new ListDelegateEditor;
    e->setText(s->getDescription());
    e->setToolTip(s->getDescription());
    item->setToolTip(s->getDescription());
    // The user sees the description, but the click sends the name, by which schemeSelected finds
    // the scheme.
    e->setData(s->getName());
    lwSchemes->setItemWidget(item, e);
    connect(e, &ListDelegateEditor::clicked, this, &Starter::schemeSelected);
  }
}

// Returns true when the caller may go on: no run is active, the run ended by itself, or the user
// agreed to stop it. Cancel is the default button, so a stray Enter does not end a run.
bool Starter::mayStopRun(Project* project, QWidget* parent, const QString& info) {
  if (project == nullptr || !project->isRunning()) return true;
  QMessageBox box(parent);
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setIcon(QMessageBox::Warning);
  box.setText(tr_(QStringLiteral("SIM_STILL_RUNNING")));
  box.setInformativeText(info);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
  box.button(QMessageBox::Yes)->setText(tr_(QStringLiteral("SIM_STOP")));
  box.setDefaultButton(QMessageBox::Cancel);
  // The run may end while the question is open: the question is then no
  // longer true, and it goes; what the user asked for goes on.
  bool endedMeanwhile = false;
  const QMetaObject::Connection ended = QObject::connect(project, &Project::statusChanged, &box, [&] {
    if (project->isRunning()) return;
    // Closing the box with Yes looks the same as the user's answer. The flag tells them apart, so
    // that a run which ended by itself is not stopped again.
    endedMeanwhile = true;
    box.done(QMessageBox::Yes);
  });
  const int answer = box.exec();
  // Disconnected before stopAndFinish, so that a status change caused by stopping does not call
  // done() on a box that is already closed.
  QObject::disconnect(ended);
  if (endedMeanwhile) return true;
  if (answer != QMessageBox::Yes) return false;
  project->stopAndFinish();  // nothing to stop when the run has just ended
  return true;
}

bool Starter::mayReplaceProject() {
  // A value being typed belongs to the project being replaced; one its
  // field refuses is lost only when the user agrees, as on closing.
  const QStringList refused = OptionField::takeTypedValues(this);
  if (!refused.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), tr_(QStringLiteral("FIELD_NOT_STORED")),
                    QMessageBox::Discard | QMessageBox::Cancel, window());
    box.setInformativeText(refused.join(QLatin1Char('\n')) + tr_(QStringLiteral("REPLACE_LOSES_TYPED")));
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Discard) return false;
  }
  if (!mayStopRun(project, this, tr_(QStringLiteral("REPLACE_STOPS_RUN")))) return false;
  return changesSavedOrDiscarded(this);
}

// Returns true when nothing would be lost without the user's consent. A project without a name
// counts as nothing to save, in line with saveProject, which ignores one.
bool Starter::changesSavedOrDiscarded(QWidget* parent) {
  if (project == nullptr || project->isSaved() || project->getName().isEmpty()) return true;
  QMessageBox box(parent != nullptr ? parent->window() : window());
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setIcon(QMessageBox::Warning);
  box.setText(tr_(QStringLiteral("PRJ_MODIFIED")));
  box.setInformativeText(tr_(QStringLiteral("PRJ_SAVE_ASK")));
  box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Save);
  const int answer = box.exec();
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;
  saveProject();
  // saveProject returns no result and may end early, for example when the file dialog is
  // cancelled. The project's own state tells whether the changes reached the disk.
  return project->isSaved();
}

// Adds the extension only where the name has none: "run" and "run." both become "run.qelkin". A
// name with another suffix, such as "run.txt", stays as typed and is then refused by extensionOk.
// An empty name, from a cancelled dialog, is passed through for the caller to test.
QString Starter::withExtension(const QString& file) {
  const QString t = file.trimmed();
  if (t.isEmpty() || !QFileInfo(t).suffix().isEmpty()) return file;
  return t.endsWith(QLatin1Char('.')) ? t + kExtension : t + QLatin1Char('.') + kExtension;
}

void Starter::projectSelected(QVariant& v) {
  if (project == nullptr || v.typeId() != QMetaType::Int) return;
  if (!mayReplaceProject()) return;
  const int i = v.toInt();
  if (i < 0 || i >= hist.size()) {
    updatePrjList();
    return;
  }
  // The list is rebuilt when the load succeeds; keep the path, not the entry.
  const QString file = hist[i];
  _loadProject(file);
}

void Starter::schemeSelected(QVariant& v) {
  if (project == nullptr || v.typeId() != QMetaType::QString) return;
  // Copied before the questions are asked, since v refers to a value held by the row's widget.
  const QString chosen = v.toString();
  if (!mayReplaceProject()) return;
  qInfo().noquote() << composeMessage({"Selected Scheme:", chosen});
  for (int i = 0; i < loaded.size(); ++i) {
    if (loaded[i]->getName() != chosen) continue;
    project->newProject(loaded[i]);
    qInfo().noquote() << QStringLiteral("Selected scheme: \"%1\" / \"%2\" / \"%3\" / %4")
                             .arg(loaded[i]->getName(), loaded[i]->getName(), chosen)
                             .arg(i);
    emit selected();
    return;
  }
  qCritical().noquote() << composeMessage(
      {"Starter::schemeSelected(). Unexpected Error. Cannot find scheme", chosen, "among loaded schemes."});
  // The list shown no longer matches the loaded schemes, so both are read again.
  loadSchemeList();
}

bool Starter::_loadProject(QString file) {
  const qsizetype logged = logMark();
  // Hides the member of the same name, which is the list of schemes.
  bool loaded = false;
  {
    // The inner block ends the wait cursor before a box opens; otherwise it would stay on while
    // the user has to answer.
    BusyCursor busy;
    loaded = project->load(file);
  }
  if (loaded) {
    QMessageBox box(window());
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setIcon(QMessageBox::Information);
    box.setText(tr_(QStringLiteral("PRJ_LOADED")));
    // Records the reader had to skip (a text, a result table, settings) are
    // missing from the project: the box names the file and them.
    const QStringList& problems = project->getLoadProblems();
    if (!problems.isEmpty()) {
      box.setIcon(QMessageBox::Warning);
      // However many there are (a damaged file can hold a hundred thousand):
      // the first few of each kind and a count of the others.
      box.setInformativeText((QStringList{file} + boundedProblems(problems)).join(QLatin1Char('\n')));
    }
    box.exec();
    updateHistory();
    emit selected();
    return true;
  }
  // The file and what the loader found wrong with it.
  const QStringList details = QStringList{file} + boundedProblems(problemsSince(logged));
  QMessageBox box(window());
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setIcon(QMessageBox::Warning);
  box.setText(tr_(QStringLiteral("PRJ_LOAD_FAILED")));
  box.setInformativeText(details.join(QLatin1Char('\n')));
  box.exec();
  return false;
}

void Starter::loadProject() {
  const QString file =
      QFileDialog::getOpenFileName(this, tr_(QStringLiteral("PRJ_TO_LOAD")), dialogFolder(), filter());
  // The file is chosen first, so cancelling the dialog leaves a run and unsaved changes untouched.
  if (!file.trimmed().isEmpty() && mayReplaceProject()) _loadProject(file);
}

// Compares the last 6 characters without regard to case, so "A.QELKIN" passes. On a mismatch it
// tells the user and returns false, and the callers then give up the save.
bool Starter::extensionOk(const QString& file, QWidget* parent) {
  if (QFileInfo(file).fileName().right(6).toLower() == kExtension) return true;
  QMessageBox box(parent);
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setIcon(QMessageBox::Warning);
  box.setInformativeText(file);
  box.setText(tr_(QStringLiteral("PRJ_WRONG_EXTENSION")));
  box.exec();
  return false;
}

Starter::OnDiskAnswer Starter::askAboutChangedFile(const QString& file) {
  QMessageBox box(window());
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setIcon(QMessageBox::Warning);
  box.setText(tr_(QStringLiteral("PRJ_CHANGED_ON_DISK")));
  box.setInformativeText(tr_(QStringLiteral("PRJ_CHANGED_ON_DISK_INFO")).arg(file));
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel);
  box.button(QMessageBox::Yes)->setText(tr_(QStringLiteral("OVERWRITE")));
  box.button(QMessageBox::Save)->setText(tr_(QStringLiteral("SAVE_AS")));
  box.setDefaultButton(QMessageBox::Cancel);
  // Closing the box or pressing Escape counts as Cancel, so the file is replaced only after an
  // explicit choice.
  switch (box.exec()) {
    case QMessageBox::Yes: return Overwrite;
    case QMessageBox::Save: return SaveElsewhere;
    default: return CancelSave;
  }
}

// Returns true when the project ended up saved, even if under another name. Save As... leads
// through saveAsProject back into this method, so a second file gets the same checks; as
// saveAsProject returns nothing, isSaved() gives the result.
bool Starter::_saveTo(const QString& file, bool toHistory) {
  // Another front end (or program) wrote the file after this one read or
  // wrote it: its work is not overwritten without a word.
  if (project->changedOnDisk(file)) {
    switch (askAboutChangedFile(file)) {
      case Overwrite: break;
      case SaveElsewhere: saveAsProject(); return project->isSaved();
      case CancelSave: return false;
    }
  }
  bool saved = false;
  {
    BusyCursor busy;
    saved = project->save(file);
  }
  if (saved) {
    if (toHistory) updateHistory();
    qInfo().noquote() << composeMessage({"Poject", project->getDescription(), "saved to:", file});
    return true;
  }
  // The file, why it could not be written and what became of the file on
  // disk (a save never writes over it in place); the way out is another
  // folder or disk, so Save As... is offered.
  QMessageBox box(window());
  box.setWindowTitle(QCoreApplication::applicationName());
  QString reason = project->saveError();
  // The line break is added only when there is a reason, so an empty one leaves no blank line
  // between the file name and the sentence on the file's state.
  if (!reason.isEmpty()) reason.prepend(QLatin1Char('\n'));
  reason += QLatin1Char('\n') + tr_(QFileInfo::exists(file) ? QStringLiteral("PRJ_FILE_UNCHANGED")
                                                           : QStringLiteral("PRJ_FILE_NOT_WRITTEN"));
  box.setInformativeText(file + reason + QLatin1Char('\n') + tr_(QStringLiteral("PRJ_SAVE_ELSEWHERE")));
  box.setText(tr_(QStringLiteral("PRJ_SAVE_FAILED")));
  box.setIcon(QMessageBox::Warning);
  box.setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
  box.button(QMessageBox::Save)->setText(tr_(QStringLiteral("SAVE_AS")));
  box.setDefaultButton(QMessageBox::Save);
  if (box.exec() == QMessageBox::Save) {
    saveAsProject();
    return project->isSaved();
  }
  return false;
}

// A project that already has a file is saved there without a dialog. A new one is given a name
// first, and a cancelled dialog or a wrong extension ends the save with the project unchanged on
// disk.
void Starter::saveProject() {
  if (project == nullptr || project->getName().isEmpty()) return;
  if (!typedValuesTaken(this, tr_(QStringLiteral("PRJ_NOT_SAVED")))) return;
  QString file = project->getDataFile();
  if (file.isEmpty()) {
    file = withExtension(QFileDialog::getSaveFileName(
        this, tr_(QStringLiteral("PRJ_NEW_NAME")), dialogFolder() + QStringLiteral("/untitled.%1").arg(kExtension),
        filter()));
    if (file.trimmed().isEmpty()) return;
    if (!extensionOk(file, window())) return;
  }
  _saveTo(file, true);
}

void Starter::saveAsProject() {
  if (project == nullptr || project->getName().isEmpty()) return;
  if (!typedValuesTaken(this, tr_(QStringLiteral("PRJ_NOT_SAVED")))) return;
  QString proposed = project->getDataFile();
  if (proposed.isEmpty()) proposed = dialogFolder() + QStringLiteral("/untitled.%1").arg(kExtension);
  const QString file =
      withExtension(QFileDialog::getSaveFileName(this, tr_(QStringLiteral("PRJ_NEW_NAME")), proposed, filter()));
  if (file.trimmed().isEmpty()) return;
  if (!extensionOk(file, window())) return;
  // The file saved to is the project's file from now on, and a recent one.
  _saveTo(file, true);
}

void Starter::advancedSelected() {
  if (project == nullptr || !mayReplaceProject()) return;
  project->newProject();
  emit selected();
}

// Lets the user choose the project's folder. Returns false when the choice is cancelled, the
// folder cannot be created or the project does not accept it.
bool Starter::selectPath() {
  QString start = project->getPath();
  if (start.trimmed().isEmpty()) start = QDir::homePath();
  const QString dir = QFileDialog::getExistingDirectory(this, tr_(QStringLiteral("PRJ_PATH")), start,
                                                        QFileDialog::ShowDirsOnly);
  if (dir.isEmpty()) return false;
  QDir d(dir);
  if (d.exists()) {
    // Only files raise the question; a folder that holds nothing but subfolders is taken without
    // one.
    if (!d.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty()) {
      QMessageBox box(window());
      box.setWindowTitle(QCoreApplication::applicationName());
      box.setIcon(QMessageBox::Question);
      box.setText(tr_(QStringLiteral("DIR_NO_EMPTY1")));
      box.setInformativeText(tr_(QStringLiteral("DIR_NO_EMPTY0")));
      QPushButton* cancel = box.addButton(tr_(QStringLiteral("CANCEL")), QMessageBox::RejectRole);
      box.addButton(tr_(QStringLiteral("IGNORE")), QMessageBox::AcceptRole);
      box.setDefaultButton(cancel);
      box.exec();
      // Cancel is the one button with the reject role, so Escape or closing the box counts as a
      // click on it.
      if (box.clickedButton() == cancel) return false;
    }
  } else if (!QDir().mkpath(dir)) {
    return false;
  }
  return project->setPath(dir);
}

}  // namespace qelgui
