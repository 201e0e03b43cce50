#include "gui/core/selector.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>

#include "gui/core/log.h"

namespace qelgui {

namespace {
constexpr Qt::ItemFlags kEnabledPage = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
constexpr Qt::ItemFlags kDisabledPage = Qt::ItemIsSelectable;

bool isPageEntry(const QModelIndex& index) {
  return index.model() != nullptr && (index.model()->flags(index) & Qt::ItemIsSelectable);
}

QIcon entryIcon(const QModelIndex& index) {
  const QVariant v = index.data(Qt::DecorationRole);
  return v.canConvert<QIcon>() ? v.value<QIcon>() : QIcon();
}
}  // namespace

Selector::Selector(QWidget* parent) : QWidget(parent) {
  stack_ = new QStackedWidget(this);
  list_ = new QListWidget(this);
  list_->setMouseTracking(true);
  list_->setMaximumWidth(80);
  delegate_ = new SelectorDelegate(list_);
  list_->setItemDelegate(delegate_);
  connect(list_, &QListWidget::currentItemChanged, this, &Selector::onItemChange);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(0);
  layout->addWidget(list_, 0);
  layout->addWidget(stack_, 0);
}

int Selector::_addWidget(QWidget* page, const QString& title, const QIcon* icon) {
  if (stack_->indexOf(page) >= 0) {
    QString object;
    QDebug(&object) << page;
    logWarning({"Selector::addWidget(). Widget", MsgItem::plain(object.trimmed()), "already exists"});
    return -1;
  }
  const int idx = stack_->addWidget(page);
  auto* item = new QListWidgetItem;
  item->setData(Qt::DisplayRole, title);
  item->setData(Qt::DecorationRole, icon ? *icon : QIcon());
  item->setData(Qt::UserRole, idx);
  item->setFlags(kEnabledPage);
  list_->addItem(item);
  if (list_->count() == 1) list_->setCurrentItem(item);
  return idx;
}

void Selector::addSeparator() {
  auto* item = new QListWidgetItem;
  item->setFlags(Qt::NoItemFlags);
  item->setData(Qt::UserRole, -1);
  list_->addItem(item);
}

void Selector::setTabEnabled(int idx, bool on) {
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (item->data(Qt::UserRole).toInt() == idx) {
      item->setFlags(on ? kEnabledPage : kDisabledPage);
      return;
    }
  }
}

void Selector::makeCurrentEntry(int idx) {
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (item->data(Qt::UserRole).toInt() == idx) {
      list_->setCurrentItem(item);
      return;
    }
  }
}

void Selector::setCurrentIndex(int idx) {
  stack_->setCurrentIndex(idx);
  makeCurrentEntry(idx);
}

void Selector::setCurrentWidget(QWidget* page) {
  stack_->setCurrentWidget(page);
  makeCurrentEntry(stack_->currentIndex());
}

void Selector::checkWgtEnable() {
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const int idx = item->data(Qt::UserRole).toInt();
    if (idx < 0) continue;
    QWidget* page = stack_->widget(idx);
    if (page == nullptr) continue;
    const bool entryEnabled = item->flags() & Qt::ItemIsEnabled;
    if (page->isEnabled() != entryEnabled) item->setFlags(page->isEnabled() ? kEnabledPage : kDisabledPage);
  }
}

void Selector::onItemChange(QListWidgetItem* current, QListWidgetItem*) {
  if (current == nullptr) return;
  stack_->setCurrentIndex(current->data(Qt::UserRole).toInt());
}

QSize SelectorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!isPageEntry(index)) return QSize(32, 16);
  const QString title = index.data(Qt::DisplayRole).toString();
  const QSize icon = entryIcon(index).actualSize(QSize(32, 32), QIcon::Normal, QIcon::Off);
  const QFontMetrics fm = option.fontMetrics;
  return QSize(std::max(icon.width(), fm.horizontalAdvance(title)), fm.height() + icon.height() + 4);
}

void SelectorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const int x = r.left(), y = r.top(), w = r.width(), h = r.height();
  painter->save();
  if (!isPageEntry(index)) {
    painter->setPen(QColor(192, 192, 192));
    const int e = static_cast<int>(w * 0.1);
    const int m = y + h / 2;
    painter->drawLine(x + e, m, x + w - e, m);
    painter->restore();
    return;
  }
  const QString title = index.data(Qt::DisplayRole).toString();
  const QIcon icon = entryIcon(index);
  const int f = option.fontMetrics.height();
  const int a = h - f - 8;
  const int ih = icon.actualSize(QSize(w, std::max(a, 0)), QIcon::Normal, QIcon::Off).height();
  const QIcon::Mode mode =
      (index.model()->flags(index) & Qt::ItemIsEnabled) ? QIcon::Normal : QIcon::Disabled;
  QBrush penBrush = option.palette.brush(QPalette::Text);
  if (option.state & QStyle::State_Selected) {
    painter->fillRect(r, option.palette.brush(QPalette::Current, QPalette::Highlight));
    penBrush = option.palette.brush(QPalette::HighlightedText);
  }
  painter->setPen(QPen(penBrush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  if (ih != 0) icon.paint(painter, QRect(x, y + 4, w, a), Qt::AlignCenter, mode, QIcon::Off);
  painter->setFont(option.font);
  painter->drawText(QRect(x, y + ih, w, h - ih), Qt::AlignCenter, title);
  painter->restore();
}

}  // namespace qelgui
