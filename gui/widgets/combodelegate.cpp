/*
 * Turns the value a model gives under Qt::EditRole into a painted cell or an editor, and writes it
 * back once the editor holds something usable. The view drives the order: createEditor, then
 * setEditorData, then setModelData when the editor commits. A combo box without a current item, a
 * text that is no finite number or a colour dialog left without OK makes setModelData return
 * early, so the model keeps its old value. ColorWidget works outside the views: it holds a colour
 * itself and shares it by pointer with its swatch.
 */
#include "gui/widgets/combodelegate.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>
#include <cmath>

#include "gui/core/translation.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

// ---------------------------------------------------------------- ComboDelegate

ComboDelegate::ComboDelegate(QObject* parent) : QItemDelegate(parent) {}

void ComboDelegate::setData(const QVector<ComboDelegateData>& entries, const QString& placeholder) {
  data = entries;
  empty = placeholder;
}

// The entries are searched in order, so the first one wins where two share a value. isPlaceholder
// may be null.
QString ComboDelegate::displayText(int value, bool* isPlaceholder) const {
  for (const ComboDelegateData& d : data)
    if (d.value == value) {
      if (isPlaceholder) *isPlaceholder = false;
      return d.text;
    }
  if (isPlaceholder) *isPlaceholder = true;
  return empty;
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  // Without an editor the view simply does not open the cell.
  if (data.isEmpty()) return nullptr;
  auto* combo = new QComboBox(parent);
  if (listDelegate != nullptr) combo->setItemDelegate(listDelegate);
  // The value goes in as user data, which is Qt::UserRole: setModelData reads it back with
  // currentData, and a list delegate such as LineDelegate can take its pen style from the same
  // role.
  for (const ComboDelegateData& d : data) combo->addItem(d.text, d.value);
  return combo;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (combo == nullptr) return;
  const int v = index.data(Qt::EditRole).toInt();
  // createEditor added the items in the order of the entries, so an entry's index is also its
  // item's index. A value without an entry leaves the combo on its first item.
  for (int i = 0; i < data.size(); ++i)
    if (data[i].value == v) {
      combo->setCurrentIndex(i);
      return;
    }
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (combo == nullptr || combo->currentIndex() < 0) return;
  model->setData(index, combo->currentData().toInt(), Qt::EditRole);
}

void ComboDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

// Only the text is drawn here, with no background or focus frame.
void ComboDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  bool isPlaceholder = false;
  const QString text = displayText(index.data(Qt::EditRole).toInt(), &isPlaceholder);
  const QRect r = option.rect.adjusted(4, 0, -4, 0);
  int align = index.data(Qt::TextAlignmentRole).toInt();
  // A model that gives no alignment yields 0 here; vertical centring is added in either case.
  if (align == 0) align = Qt::AlignLeft | Qt::AlignVCenter;
  align |= Qt::AlignVCenter;
  QPalette pal = option.palette;
  const bool selected = option.state & QStyle::State_Selected;
  const bool enabled = option.state & QStyle::State_Enabled;
  if (isPlaceholder) {
    // Both text roles become grey, so a placeholder looks the same in a selected row as in any
    // other.
    pal.setColor(QPalette::Text, QColor(128, 128, 128));
    pal.setColor(QPalette::HighlightedText, QColor(128, 128, 128));
  }
  QApplication::style()->drawItemText(painter, r, align, pal, enabled, text,
                                      selected ? QPalette::HighlightedText : QPalette::Text);
}

// ---------------------------------------------------------------- LineDelegate

void LineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The role's number is used as a Qt::PenStyle: 1 is a solid line, 2 a dashed one. A cell without
  // the role gives 0, which is Qt::NoPen, and shows no line.
  const int style = index.data(Qt::UserRole).toInt();
  const QRect r = option.rect;
  QColor lineColor = color;
  painter->save();
  if (option.state & QStyle::State_Selected) {
    painter->fillRect(r, option.palette.brush(QPalette::Current, QPalette::Highlight));
    lineColor = option.palette.color(QPalette::Current, QPalette::HighlightedText);
  }
  painter->setPen(QPen(lineColor, 2, static_cast<Qt::PenStyle>(style), Qt::RoundCap, Qt::RoundJoin));
  const int y = r.top() + r.height() / 2;
  painter->drawLine(r.left() + 2, y, r.right() - 2, y);
  painter->restore();
}

// ---------------------------------------------------------------- ScaleDelegate

QWidget* ScaleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  auto* numbers = new QDoubleValidator(edit);
  // The C locale keeps the decimal point a point whatever the system's language. The validator
  // still lets unfinished input such as "1e" stand in the field, so refusal tests the text again.
  numbers->setLocale(QLocale::c());
  numbers->setNotation(QDoubleValidator::ScientificNotation);
  edit->setValidator(numbers);
  return edit;
}

void ScaleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The curve keeps its scales in single precision: seven digits give
  // them back ("0.001", not the 0.00100000005 of the float widened).
  if (auto* edit = qobject_cast<QLineEdit*>(editor))
    edit->setText(QString::number(index.data(Qt::EditRole).toDouble(), 'g', 7));
}

QString ScaleDelegate::refusal(const QString& text) {
  bool ok = false;
  // The value must survive narrowing to float as well: "1e39" is a finite double but infinite as a
  // float, so it is refused, as are "inf" and an empty text.
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value) || !std::isfinite(static_cast<float>(value)))
    return tr_(QStringLiteral("SCALE_NOT_A_NUMBER")).arg(text.trimmed());
  return QString();
}

namespace {

// The editor marked with why its text is not stored, or unmarked.
void markRefusal(QLineEdit* edit, const QString& why) {
  // Property, style and tool tip are set on each call, so an empty reason clears all three once
  // the text is mended.
  edit->setProperty(kCellRefusal, why);
  edit->setStyleSheet(why.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
  edit->setToolTip(why);
}

}  // namespace

void ScaleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (edit == nullptr) return;
  const QString why = refusal(edit->text());
  markRefusal(edit, why);
  if (!why.isEmpty()) {
    // Said where it is typed, also when the cell is left for another one
    // (which closes the editor): the value kept is the one before.
    const QString kept = QString::number(index.data(Qt::EditRole).toDouble(), 'g', 7);
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
                       tr_(QStringLiteral("NOT_STORED_KEPT")).arg(why, kept), edit);
    return;
  }
  // refusal has already parsed the same trimmed text, so this conversion cannot fail.
  model->setData(index, QLocale::c().toDouble(edit->text().trimmed()), Qt::EditRole);
}

bool ScaleDelegate::eventFilter(QObject* object, QEvent* event) {
  // A text that is no number is not dropped when the cell loses the focus:
  // the editor stays open with it, marked, until it is mended or Escape
  // drops it.
  auto* edit = qobject_cast<QLineEdit*>(object);
  // The base class commits and closes the editor on this event. Returning false skips that, yet
  // lets the line edit handle its own loss of focus.
  if (edit != nullptr && event->type() == QEvent::FocusOut) {
    const QString why = refusal(edit->text());
    markRefusal(edit, why);
    if (!why.isEmpty()) return false;
  }
  return QItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- ColorDelegate

QWidget* ColorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  // Modal, as a colour question is: the main window takes no click while it
  // is open, so that nothing but its own OK or Cancel ends it.
  auto* dialog = new QColorDialog(parent);
  dialog->setWindowModality(Qt::ApplicationModal);
  return dialog;
}

void ColorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* dialog = qobject_cast<QColorDialog*>(editor);
  if (dialog == nullptr) return;
  const QVariant v = index.data(Qt::EditRole);
  dialog->setCurrentColor(v.canConvert<QColor>() ? v.value<QColor>() : QColor());
}

void ColorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* dialog = qobject_cast<QColorDialog*>(editor);
  if (dialog == nullptr) return;
  // The colour chosen with OK only: the view also takes an editor's value
  // when it closes otherwise (Cancel, Escape, the window's close button).
  const QColor chosen = dialog->selectedColor();
  // selectedColor stays invalid until OK is pressed; the colour that setEditorData put into the
  // dialog does not count as selected.
  if (!chosen.isValid()) return;
  model->setData(index, chosen, Qt::EditRole);
}

void ColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  if (r.width() <= 9 || r.height() <= 9) return;
  const QVariant v = index.data(Qt::EditRole);
  QColor fill = v.canConvert<QColor>() ? v.value<QColor>() : QColor();
  QColor outline = Qt::darkGray;
  if (option.state & QStyle::State_Enabled) {
    if (option.state & QStyle::State_Selected) outline = Qt::white;
  } else {
    // The weights add up to 32, so white stays 255, while pure red becomes 11 * 255 / 32 = 87.
    const int g = greyOf(fill);
    fill = QColor(g, g, g);
  }
  const int w = r.width() - 6, h = r.height() - 6;
  // Half the shorter side rounds the ends fully: a cell of 40 by 20 gives a swatch of 34 by 14
  // with radius 7.
  const int radius = std::min(w, h) / 2;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(QPen(outline, 1));
  painter->setBrush(fill);
  painter->drawRoundedRect(QRect(r.left() + 2, r.top() + 2, w, h), radius, radius);
  painter->restore();
}

// ---------------------------------------------------------------- ColorWidget

void ColorWidgetPrivate::paintEvent(QPaintEvent*) {
  // The colour is read through the pointer at paint time, so whoever changes it must also call
  // update() on this widget.
  const int w = width(), h = height();
  if (w <= 9 || h <= 9 || color == nullptr) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::white);
  p.setBrush(*color);
  const int radius = std::min(w - 4, h - 4) / 2;
  p.drawRoundedRect(QRect(2, 2, w - 5, h - 5), radius, radius);
}

ColorWidget::ColorWidget(QWidget* parent) : QWidget(parent) {
  // Custom colours are static in QColorDialog, so this slot is shared by the application's colour
  // dialogs.
  QColorDialog::setCustomColor(0, QColor(255, 0, 0));
  // The swatch gets the address of a member of this widget, which is also its parent.
  swatch = new ColorWidgetPrivate(&color, this);
  button = new QPushButton(QIcon(QStringLiteral(":/images/palette.png")), QString(), this);
  button->setMaximumWidth(40);
  dialog = new QColorDialog(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(swatch, 0, 0);
  grid->addWidget(button, 0, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 0);
  connect(button, &QPushButton::clicked, dialog, &QColorDialog::show);
  // colorSelected comes with OK, so trying out colours in the open dialog leaves the widget's
  // colour alone.
  connect(dialog, &QColorDialog::colorSelected, this, &ColorWidget::onColorChange);
}

void ColorWidget::onColorChange(const QColor& newColor) {
  color = newColor;
  swatch->update();
}

void ColorWidget::setColor(const QColor& newColor) {
  if (newColor == color) return;
  color = newColor;
  // The dialog is brought along so that it opens on the colour in use. onColorChange needs no such
  // step, since there the colour comes from the dialog.
  dialog->setCurrentColor(newColor);
  swatch->update();
}

}  // namespace qelgui
