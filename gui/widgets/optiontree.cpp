/*
 * Shows options as rows of a tree and lets their values be edited in place. The field and combo
 * editors hold plain pointers to an option and to the text that stores its value, and write a
 * taken value straight into that text. A field's text passes a check first; a refused one stays in
 * view, marked, and the stored value is left as it was. Because the pointers are not owned, the
 * trees release their editors before discarding rows, and a released editor ignores further input.
 * Callers about to use the values first collect what is still being typed through
 * typedValuesTaken() or takeTypedValues().
 */
#include "gui/widgets/optiontree.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QtMath>
#include <cstdio>
#include <cstdlib>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"

namespace qelgui {

// ---------------------------------------------------------------- OptionTree

OptionTree::OptionTree(QWidget* parent) : QTreeWidget(parent) { ratios.resize(columnCount()); ratios.fill(1); }

// New columns start with ratio 1, since resize() fills them with 0, which would give them no
// width. Only the columns from the old count on are touched, so a ratio of 0 set earlier on
// purpose survives. A negative count is ignored.
void OptionTree::setColumnCount(int n) {
  if (n < 0) return;
  const int old = static_cast<int>(ratios.size());
  ratios.resize(n);
  for (int j = old; j < n; ++j)
    if (ratios[j] < 1) ratios[j] = 1;
  QTreeWidget::setColumnCount(n);
}

// A ratio of 0 is allowed and gives the column no width. The new ratio shows only after the next
// updateSizes(), which runs on show and on resize.
void OptionTree::setColumnRatio(int column, int ratio) {
  if (column < 0 || column >= columnCount() || column >= ratios.size() || ratio < 0) return;
  ratios[column] = ratio;
}

// widgetList mirrors the widgets standing in cells, so that clear() and updateWidgets() can reach
// them. A widget already listed is ignored, even when another cell is asked for.
void OptionTree::setItemWidget(QTreeWidgetItem* item, int column, QWidget* widget) {
  if (widgetList.contains(widget)) return;
  widgetList.append(widget);
  QTreeWidget::setItemWidget(item, column, widget);
}

// The widget leaves widgetList before the base class disposes of it, so that no later
// updateWidgets() or clear() meets a dead pointer.
void OptionTree::removeItemWidget(QTreeWidgetItem* item, int column) {
  QWidget* w = itemWidget(item, column);
  if (w == nullptr) return;
  // An editor that loses the focus as it goes stores nothing.
  releaseOptionEditors(w);
  widgetList.removeAll(w);
  QTreeWidget::removeItemWidget(item, column);  // deletes the widget
}

// Moves an item to the end of newParent's children, or to the end of the top level when newParent
// is null. The widgets in the item's own cells are destroyed on the way, so the caller has to set
// new ones afterwards. Returns false, with nothing changed, for a null item or a top-level item
// that is not in this tree.
bool OptionTree::moveTreeWidgetItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent) {
  if (item == nullptr) return false;
  QTreeWidgetItem* parent = item->parent();
  if (parent != nullptr ? parent->indexOfChild(item) < 0 : indexOfTopLevelItem(item) < 0) return false;
  for (int c = 0; c < columnCount(); ++c) removeItemWidget(item, c);
  QTreeWidgetItem* taken =
      parent != nullptr ? parent->takeChild(parent->indexOfChild(item)) : takeTopLevelItem(indexOfTopLevelItem(item));
  if (taken == nullptr) return false;
  if (newParent != nullptr)
    newParent->addChild(taken);
  else
    addTopLevelItem(taken);
  setCurrentItem(taken);
  return true;
}

// Deletes an item with its whole subtree, children first, so that the editors in each row are
// released and unlisted before the row goes.
void OptionTree::removeTreeWidgetItem(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  // Counting down keeps the remaining indexes valid, because each call takes its child out of the
  // parent.
  for (int i = item->childCount() - 1; i >= 0; --i) removeTreeWidgetItem(item->child(i));
  for (int c = 0; c < columnCount(); ++c) removeItemWidget(item, c);
  if (QTreeWidgetItem* parent = item->parent())
    parent->takeChild(parent->indexOfChild(item));
  else
    takeTopLevelItem(indexOfTopLevelItem(item));
  delete item;
}

void OptionTree::updateWidgets() {
  for (QWidget* w : widgetList) w->update();
}

void OptionTree::clear() {
  // The editors go with their rows: one that has the focus loses it on the
  // way (to another editor of the tree, perhaps) and must not act on the
  // values it was bound to, which may be freed next.
  for (QWidget* w : std::as_const(widgetList)) releaseOptionEditors(w);
  QTreeWidget::clear();
  for (QWidget* w : widgetList) delete w;
  widgetList.clear();
}

// Shares the width out by the ratios. With a width of 303, no scroll bar and ratios 1 and 2, avail
// is 300 and the columns get 100 and 200. The integer division rounds down, so the columns never
// add up to more than avail. If the ratios sum to 0 the widths stay as they are, which also avoids
// dividing by zero.
void OptionTree::updateSizes() {
  int sum = 0;
  for (int r : ratios) sum += r;
  if (sum == 0) return;
  int avail = width() - 3;
  if (verticalScrollBar()->isVisible()) avail -= verticalScrollBar()->width() + 1;
  for (int j = 0; j < ratios.size(); ++j) setColumnWidth(j, avail * ratios[j] / sum);
}

void OptionTree::showEvent(QShowEvent* event) {
  QTreeWidget::showEvent(event);
  updateSizes();
}

void OptionTree::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  updateSizes();
}

// Return, Enter and the bar key accept only when there is a current item, while Escape rejects in
// either case. The event is marked accepted for other keys too, so a key release does not travel
// on to the parent widget.
void OptionTree::keyReleaseEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Bar:
      if (currentItem() != nullptr) emit accepted();
      break;
    case Qt::Key_Escape: emit rejected(); break;
    default: break;
  }
  event->accept();
}

// ---------------------------------------------------------------- OptionField

OptionField::OptionField(OOption* option, QString* text, QWidget* parent) : QLineEdit(parent), opt(option), rec(text) {
  init();
}

// Edits the option's own value. A null option yields a null rec here instead of being
// dereferenced, and init() then reports it.
OptionField::OptionField(OOption* option, QWidget* parent)
    : QLineEdit(parent), opt(option), rec(option != nullptr ? &option->value : nullptr) {
  init();
}

void OptionField::init() {
  if (opt == nullptr) logFatal(QStringLiteral("OptionField Constucor. 'opt' is a NULL Pointer"));
  if (rec == nullptr) logFatal(QStringLiteral("OptionField Constucor. 'rec' is a NULL Pointer"));
  setText(*rec);
  // Tab moves from field to field as well as a click does.
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QLineEdit::editingFinished, this, &OptionField::onChange);
  showRounding();
}

// Gives the note's text only when it tells of a rounding, not when it is a value note. isHidden()
// is asked rather than isVisible(), so the answer is also right while the field itself is not on
// screen yet.
QString OptionField::roundingNote() const {
  return note != nullptr && !note->isHidden() && shownValueNote.isEmpty() ? note->text() : QString();
}

void OptionField::setValueNote(std::function<QString(const QString&)> noteFor) {
  valueNoteFor = std::move(noteFor);
  showRounding();
}

// A condition's number is written into a field of ten columns: where that
// rounds the number stored, the field says what is written. Otherwise it
// shows the value's note, when it has one.
void OptionField::showRounding() {
  // At most one note is shown. A refused text suppresses both kinds, and a rounding takes
  // precedence over the value note, which is asked for only when there is no rounding.
  if (isReleased()) return;
  const QString written = opt->configType != OOption::Option && isNumberOption(opt) && refused.isEmpty()
                              ? Project::conditionRounding(*rec)
                              : QString();
  shownValueNote = written.isEmpty() && refused.isEmpty() && valueNoteFor ? valueNoteFor(*rec) : QString();
  if (written.isEmpty() && shownValueNote.isEmpty()) {
    if (note != nullptr) note->hide();
    setTextMargins(0, 0, 0, 0);
    return;
  }
  if (note == nullptr) {
    note = new QLabel(this);
    note->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  }
  if (!written.isEmpty()) {
    note->setStyleSheet(QStringLiteral("QLabel { color: #a05000; font-style: italic; }"));
    note->setText(tr_(QStringLiteral("ROUNDED_NOTE")).arg(written));
    note->setToolTip(tr_(QStringLiteral("ROUNDED_FOR_FIELD")).arg(*rec, written));
  } else {
    note->setStyleSheet(QStringLiteral("QLabel { color: #505050; font-style: italic; }"));
    note->setText(shownValueNote);
    note->setToolTip(tr_(QStringLiteral("SPECIES_NOTE_TIP")));
  }
  note->adjustSize();
  note->show();
  // The text margin keeps typed text from running under the note. For a field 200 wide and a note
  // 50 wide the margin is 56 and the note stands at 146, so it ends 4 pixels before the right edge
  // and the text stops 2 pixels before the note.
  setTextMargins(0, 0, note->width() + 6, 0);
  note->move(width() - note->width() - 4, (height() - note->height()) / 2);
}

void OptionField::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  if (note != nullptr && !note->isHidden()) note->move(width() - note->width() - 4, (height() - note->height()) / 2);
}

bool OptionField::isNumberOption(const OOption* option) { return Project::isNumberOption(option); }

QString OptionField::refusalFor(const OOption* option, const QString& text) {
  return Project::valueRefusal(option, text);
}

// Marks the field as refused, or removes the mark when the reason is empty. refused is set before
// showRounding() is called, because that method reads it to decide whether a note may be shown.
// When the mark is removed the caller has to call showRounding() itself, as onChange() does.
void OptionField::showRefusal(const QString& reason) {
  if (isReleased()) return;
  refused = reason;
  if (reason.isEmpty()) {
    setStyleSheet(QString());
    setToolTip(QString());
    return;
  }
  showRounding();  // a refused text has no rounding to show
  setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; }"));
  const QString tip = tr_(QStringLiteral("NOT_STORED_KEPT")).arg(reason, *rec);
  setToolTip(tip);
  QToolTip::showText(mapToGlobal(QPoint(0, height())), tip, this);
  logWarning({"OptionField::onChange().", opt->name, ":", tip});
  emit refusedInput(reason);
}

// Takes the text into the stored value: trim, check, compare, store. A refused text leaves *rec
// alone. With "12" stored, typing " 12 " stores nothing and sends no signal, as the trimmed text
// is equal; typing "13" stores it and emits valueStored().
void OptionField::onChange() {
  if (isReleased()) return;
  const QString t = text().trimmed();
  const QString reason = refusalFor(opt, t);
  if (!reason.isEmpty()) {
    showRefusal(reason);
    return;
  }
  showRefusal(QString());
  if (t == *rec) {
    showRounding();
    return;
  }
  *rec = t;
  showRounding();
  // The signal comes last, so a slot that releases this field leaves no step here that would still
  // use opt or rec.
  emit valueStored();
}

// Names of dynamic properties. The first two are read from a view: whether its cells are typed
// into, and what to call it in a message. The third is read from a cell editor after its commit
// and holds the reason for a refusal; empty means the value was taken.
const char* const kTypedCells = "qelgui_typedCells";
const char* const kTypedCellsName = "qelgui_typedCellsName";
const char* const kCellRefusal = "qelgui_cellRefusal";

// Commits the cell editors still open in the top-level window that holds the given widget, and
// returns one line for each refusal. The editors are not closed. A null window gives an empty
// list.
QStringList commitOpenCellEditors(QWidget* window) {
  QStringList refused;
  QWidget* top = window != nullptr ? window->window() : nullptr;
  if (top == nullptr) return refused;
  for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
    // The tables whose cells are typed into (they hold no widgets that
    // stand in a cell for good, as the fields of the Options page do): the
    // widget of the current cell is the editor it opened.
    if (!view->property(kTypedCells).toBool()) continue;
    const QModelIndex at = view->currentIndex();
    if (!at.isValid()) continue;
    QWidget* editor = view->indexWidget(at);
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(at);
    // An editor that is a window of its own (the colour dialog of a curve)
    // gives its value only by its own OK.
    if (editor == nullptr || delegate == nullptr || editor->isWindow()) continue;
    // The view listens to this signal and has the delegate write the editor's value into the
    // model. That happens before emit returns, so the refusal property can be read right after it.
    emit delegate->commitData(editor);
    const QString why = editor->property(kCellRefusal).toString();
    if (why.isEmpty()) continue;
    const QString column = view->model()->headerData(at.column(), Qt::Horizontal).toString();
    // Model rows count from 0 but people count from 1, so row 0 is reported as 1.
    refused << QStringLiteral("%1: %2").arg(tr_(QStringLiteral("CELL_IN_ROW"))
                                                .arg(column, QString::number(at.row() + 1),
                                                     view->property(kTypedCellsName).toString()),
                                            why);
  }
  return refused;
}

// Stores what is typed but not yet taken, then lists what was refused: fields first, then cells.
// The focused field needs the explicit onChange() because editingFinished comes only with Return
// or a loss of focus, and a shortcut causes neither. Without a window the focused field decides
// which window is searched, and open cell editors are not committed.
QStringList OptionField::takeTypedValues(QWidget* window) {
  const QStringList cells = commitOpenCellEditors(window);
  QWidget* top = window != nullptr ? window->window() : nullptr;
  auto* typing = qobject_cast<OptionField*>(QApplication::focusWidget());
  if (typing != nullptr && (top == nullptr || typing->window() == top)) typing->onChange();
  QStringList lines;
  if (top == nullptr) top = typing != nullptr ? typing->window() : nullptr;
  if (top == nullptr) return lines;
  for (const OptionField* f : top->findChildren<OptionField*>())
    if (!f->isReleased() && !f->refusal().isEmpty())  // the field named by its row's words, not by its key
      lines << QStringLiteral("%1: %2").arg(f->opt->text.trimmed().isEmpty() ? f->opt->name : f->opt->text.trimmed(),
                                             f->refusal());
  return lines + cells;
}

// Returns true when nothing was refused, so the caller may go on with the stored values. Otherwise
// it logs the reasons, shows them in a modal box and returns false once that is closed. The
// refused argument is the caller's wording of what could not be done; it is put into the message.
bool typedValuesTaken(QWidget* parent, const QString& refused) {
  const QStringList lines = OptionField::takeTypedValues(parent);
  if (lines.isEmpty()) return true;
  logWarning({"Typed values refused.", refused, lines.join(QStringLiteral("; "))});
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                  tr_(QStringLiteral("FIELD_NOT_STORED_WHY")).arg(refused), QMessageBox::Ok, parent);
  box.setInformativeText(lines.join(QLatin1Char('\n')) +
                         tr_(QStringLiteral("FIELD_CORRECT")));
  box.exec();
  return false;
}

// Cuts the field off from the option, whose memory may go before the widget does. Listeners to
// valueStored and refusedInput are disconnected too, so a late loss of focus reaches nobody. There
// is no way back: the field stays released until it is destroyed.
void OptionField::release() {
  opt = nullptr;
  rec = nullptr;
  refused.clear();
  valueNoteFor = nullptr;
  disconnect(this, &QLineEdit::editingFinished, this, &OptionField::onChange);
  disconnect(this, &OptionField::valueStored, nullptr, nullptr);
  disconnect(this, &OptionField::refusedInput, nullptr, nullptr);
}

void releaseOptionEditors(QWidget* root) {
  if (root == nullptr) return;
  // The root is tested by itself because findChildren() returns only descendants, and the trees
  // pass the editors themselves as roots.
  if (auto* f = qobject_cast<OptionField*>(root)) f->release();
  if (auto* c = qobject_cast<OptionCombo*>(root)) c->release();
  for (OptionField* f : root->findChildren<OptionField*>()) f->release();
  for (OptionCombo* c : root->findChildren<OptionCombo*>()) c->release();
}

void OptionField::focusInEvent(QFocusEvent* event) {
  // A number field takes no mask: a mask laid over a value changes it.
  if (!isReleased() && !isNumberOption(opt)) setInputMask(opt->inputMask);
  QLineEdit::focusInEvent(event);
}

namespace {

// Watches a line edit until its next focus-in: when the focus comes to it
// from the window (after a question closes) instead of from Tab, its text
// is selected as Tab would have done.
class SelectOnFocusReturn : public QObject {
 public:
  // The edit is both the parent and the watched object, so a watcher whose edit is destroyed
  // before its next focus-in goes with it.
  explicit SelectOnFocusReturn(QLineEdit* edit) : QObject(edit), edit(edit) { edit->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit || event->type() != QEvent::FocusIn) return false;
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
      QPointer<QLineEdit> target = edit;
      // After the line edit has handled its focus: as a Tab would have left it.
      QTimer::singleShot(0, edit, [target] {
        if (target != nullptr && target->hasFocus()) target->selectAll();
      });
    }
    // One focus-in is enough. The watcher is still running its own eventFilter() here, hence
    // deleteLater() instead of delete, and returning false lets the edit handle the event as
    // usual.
    edit->removeEventFilter(this);
    deleteLater();
    return false;
  }

 private:
  QLineEdit* edit;
};

}  // namespace

void OptionField::focusOutEvent(QFocusEvent* event) {
  // Tab has already made the next field the focus widget. A question raised
  // while this field's value is stored (an option change that would replace
  // a hand-edited block) takes the focus before that field receives it; it
  // then gets it back from the window, not from Tab, and would keep its
  // cursor where typed digits are appended to its text.
  const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  QLineEdit* next = byTab ? qobject_cast<QLineEdit*>(QApplication::focusWidget()) : nullptr;
  // The watcher goes away at that field's next focus-in, whatever its reason.
  if (next != nullptr && next != this) new SelectOnFocusReturn(next);
  // The base class has to come first: it emits editingFinished, which runs onChange() and settles
  // whether the text is stored or refused. Only then may the mask go and the stored text be shown
  // again, which also replaces a text that was never taken because it did not fill the mask.
  QLineEdit::focusOutEvent(event);
  setInputMask(QString());
  // A refused text stays in view, marked, with its reason.
  if (refused.isEmpty() && !isReleased()) setText(*rec);
}

// ---------------------------------------------------------------- OptionCombo

OptionCombo::OptionCombo(OOption* option, QString* text, QWidget* parent) : QComboBox(parent), opt(option), rec(text) {
  if (opt == nullptr) logFatal(QStringLiteral("OptionCombo Constucor. 'opt' is a NULL Pointer"));
  if (rec == nullptr) logFatal(QStringLiteral("OptionCombo Constucor. 'rec' is a NULL Pointer"));
  setFocusPolicy(Qt::StrongFocus);
  // Chooses the entry to show: the one whose value equals the stored text, else the entry "1" for
  // a stored on text, else the last entry. With equal values in the list the later one wins. An
  // option without values gives -1, no selection.
  int current = -1;
  for (int i = 0; i < opt->values.size(); ++i) {
    const OValue& v = opt->values[i];
    addItem(QIcon(), v.text, v.value);
    setItemData(i, v.detail, Qt::ToolTipRole);
    if (v.value == *rec) current = i;
  }
  // The preprocessor reads an option without a value (stored as the on text)
  // as value 1: show the entry that stands for it.
  if (current < 0 && rec->compare(tr_(QStringLiteral("ON")), Qt::CaseInsensitive) == 0)
    for (int i = 0; i < opt->values.size(); ++i)
      if (opt->values[i].value == QLatin1String("1")) current = i;
  if (current < 0) current = static_cast<int>(opt->values.size()) - 1;
  setCurrentIndex(current);
  // Connected only after the first selection, so building the combo writes nothing. A stored value
  // that matches no entry stays in *rec until the user picks another entry.
  connect(this, &QComboBox::currentIndexChanged, this, &OptionCombo::onChange);
}

void OptionCombo::release() {
  opt = nullptr;
  rec = nullptr;
  disconnect(this, &QComboBox::currentIndexChanged, nullptr, nullptr);
}

void OptionCombo::onChange() {
  if (isReleased()) return;
  const int i = currentIndex();
  // With no valid selection the option falls back to its default value.
  const QString t = (i >= 0 && i < opt->values.size()) ? opt->values[i].value : opt->defaultValue;
  if (t != *rec) *rec = t;
}

// ---------------------------------------------------------------- OptButton

OptButton::OptButton(QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
  setAttribute(Qt::WA_LayoutUsesWidgetRect);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  setMinimumHeight(15);
  setText(QStringLiteral("[group button]"));
}

// Opens or closes the group's row to match the button, but only if the checked state differs from
// before. A button without an item, or whose item is in no tree, does nothing.
void OptButton::followChecked(bool before) {
  if (isChecked() == before || treeItem == nullptr || treeItem->treeWidget() == nullptr) return;
  treeItem->setExpanded(isChecked());
}

// Mouse and key handlers run inside the base event(), so comparing the state around this one call
// catches a toggle from either. A setChecked() made from outside an event does not move the row.
bool OptButton::event(QEvent* e) {
  const bool before = isChecked();
  const bool r = QPushButton::event(e);
  followChecked(before);
  return r;
}

void OptButton::mouseReleaseEvent(QMouseEvent* e) {
  QPushButton::mouseReleaseEvent(e);
  setFocus();
}

// These keys only draw the button as pressed; the state changes on release. There Return and Enter
// toggle, Left closes and Right opens, so a repeated Left or Right changes nothing more.
void OptButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right: setDown(true); break;
    default: QPushButton::keyPressEvent(e);
  }
}

void OptButton::keyReleaseEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      setDown(false);
      setChecked(!isChecked());
      break;
    case Qt::Key_Left:
      setDown(false);
      setChecked(false);
      break;
    case Qt::Key_Right:
      setDown(false);
      setChecked(true);
      break;
    default: QPushButton::keyReleaseEvent(e);
  }
}

// Cuts characters off the end until the title fits, without adding dots. The reserve of h + 10
// pixels leaves room for the triangle: a button 200 wide and 20 high gives the title 170 pixels,
// and centring leaves at least 15 on each side. If there is no room at all the result is empty.
QString OptButton::elidedTitle(const QString& text, const QFontMetrics& fm, int w, int h) {
  QString t = text;
  while (!t.isEmpty() && fm.horizontalAdvance(t) > w - h - 10) t.chop(1);
  return t;
}

void OptButton::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  QBrush brush;
  QColor pen;
  int d = 0;
  if (isDown()) {
    brush = QBrush(QColor(46, 93, 127));
    pen = QColor(255, 255, 255, 192);
    d = 1;
  } else {
    const bool over = underMouse(), focus = hasFocus();
    QColor top, bottom;
    if (over && focus) {
      top = QColor::fromHsl(200, 255, 220);
      bottom = QColor::fromHsl(200, 255, 130);
    } else if (over) {
      top = QColor(240, 240, 240);
      bottom = QColor(208, 208, 208);
    } else if (focus) {
      top = QColor::fromHsl(200, 255, 190);
      bottom = QColor::fromHsl(200, 255, 100);
    } else {
      top = QColor(224, 224, 224);
      bottom = QColor(192, 192, 192);
    }
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    brush = QBrush(g);
    pen = QColor(255, 255, 255);
  }
  p.fillRect(rect(), brush);
  const QFontMetrics fm(font());
  const QString title = elidedTitle(text(), fm, w, h);
  const int tw = fm.horizontalAdvance(title), fh = fm.height();
  p.setPen(pen);
  p.setFont(font());
  p.drawText(QRect((w - tw) / 2, (h - fh) / 2 + d, tw, fh), Qt::AlignCenter, title);

  const double s = triangleSide(h);
  // An equilateral triangle of side s around its centroid, pointing right: 0.2887 is 1/(2√3) and
  // 0.5774 is 1/√3. Being centred on the origin, it can be turned in place before it is moved.
  QPointF pts[3] = {{-0.2887 * s, -0.5 * s}, {0.5774 * s, 0}, {-0.2887 * s, 0.5 * s}};
  if (isChecked()) {
    const double a = -M_PI / 2;
    // With a = -90 degrees this maps (x, y) to (-y, x). The tip (0.5774 s, 0) becomes (0, 0.5774
    // s), and since y grows downwards on the screen an open group's triangle points down.
    for (QPointF& q : pts) q = QPointF(q.x() * std::cos(a) + q.y() * std::sin(a), -q.x() * std::sin(a) + q.y() * std::cos(a));
  }
  // Puts the left edge of the right-pointing triangle about 8 pixels in; cy comes out as half the
  // height. While pressed, d shifts the triangle and the title down by one pixel.
  const int cx = static_cast<int>(0.2887 * s + 8);
  const int cy = static_cast<int>((h - s) * 0.5 + 0.5 * s);
  for (QPointF& q : pts) q += QPointF(cx, cy + d);
  p.setPen(QColor(255, 255, 255));
  p.setBrush(QColor(255, 255, 255));
  p.drawPolygon(pts, 3);
}

// ---------------------------------------------------------------- OptViewer

OptViewer::OptViewer(Options* opts, QWidget* parent) : QTreeWidget(parent), options(opts) {
  if (options == nullptr) {
    std::fputs("Error Initialising OptionViewer. 'opt' is a NULL Pointer \n", stderr);
    std::exit(1);
  }
  setColumnCount(2);
  setColumnWidth(1, 200);
  header()->hide();
  setRootIsDecorated(false);
  updateView();
}

const char* const kNotForThePreprocessor =
    "Not used by the preprocessor: kept in the project, never written to fort.2.";

// Greys the row of an option the preprocessor does not use and puts the note before its own detail
// in the tooltip. The editor, if there is one, is disabled. Returns whether the row was marked.
bool markNotForThePreprocessor(QTreeWidgetItem* row, const QString& name, const QString& detail, QWidget* editor) {
  if (row == nullptr || Project::isForThePreprocessor(name.trimmed())) return false;
  const QString note = QString::fromLatin1(kNotForThePreprocessor);
  const QString tip = detail.trimmed().isEmpty() ? note : note + QLatin1Char('\n') + detail;
  for (int c = 0; c < row->columnCount(); ++c) {
    row->setToolTip(c, tip);
    row->setForeground(c, QBrush(Qt::gray));
  }
  if (editor != nullptr) {
    editor->setEnabled(false);
    editor->setToolTip(tip);
  }
  return true;
}

// Rebuilds the tree from the options. The editors keep the addresses of the options and their
// values, so the groups must stay where they are in memory while the rows exist; after a change to
// the lists themselves this has to run again.
void OptViewer::updateView() {
  for (QWidget* w : std::as_const(widgetList)) releaseOptionEditors(w);
  QTreeWidget::clear();
  for (QWidget* w : widgetList) delete w;
  widgetList.clear();
  for (OGroup& g : options->getGroups()) {
    auto* top = new QTreeWidgetItem(this);
    top->setText(0, g.text);
    top->setFirstColumnSpanned(true);
    auto* button = new OptButton(this);
    button->setText(g.text);
    button->setToolTip(g.text);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setTreeItem(top);
    setItemWidget(top, 0, button);
    widgetList.append(button);
    for (OOption& o : g.options) {
      auto* row = new QTreeWidgetItem(top);
      row->setText(0, QStringLiteral("%1 \t %2").arg(o.name, o.text));
      row->setToolTip(0, o.detail);
      row->setText(1, o.value);
      QWidget* editor = nullptr;
      // Type 1 with a list of values gets a combo and type 2 a text field. Other options,
      // including type 1 with an empty list, show their value as plain text only.
      if (o.type == 1 && !o.values.isEmpty())
        editor = new OptionCombo(&o, &o.value, this);
      else if (o.type == 2)
        editor = new OptionField(&o, this);
      if (editor != nullptr) {
        setItemWidget(row, 1, editor);
        widgetList.append(editor);
      }
      markNotForThePreprocessor(row, o.name, o.detail, editor);
    }
  }
}

// Column 0 takes what the other columns leave, but at least 500 pixels. A width of 902 with column
// 1 at 200 and no scroll bar gives 900 - 201 = 699; a width of 602 would give 399, so 500 is used
// and the tree scrolls sideways.
void OptViewer::updateSizes() {
  int avail = width() - 2;
  for (int c = 1; c < columnCount(); ++c) avail -= columnWidth(c) + 1;
  if (verticalScrollBar()->isVisible()) avail -= verticalScrollBar()->width() + 1;
  setColumnWidth(0, qMax(avail, 500));
}

void OptViewer::showEvent(QShowEvent* event) {
  QTreeWidget::showEvent(event);
  updateSizes();
}

void OptViewer::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  updateSizes();
}

}  // namespace qelgui
