// Page navigator of the main window: a narrow list of entries (an icon
// above a title) beside a stack of pages; separators are inert entries.
#pragma once

#include <QIcon>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QWidget>

namespace qelgui {

class SelectorDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit SelectorDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class Selector : public QWidget {
  Q_OBJECT
 public:
  explicit Selector(QWidget* parent = nullptr);

  int addWidget(QWidget* page, const QIcon& icon, const QString& title) { return _addWidget(page, title, &icon); }
  int addWidget(QWidget* page, const QString& title) { return _addWidget(page, title, nullptr); }

  QListWidget* list() const { return list_; }
  QStackedWidget* stack() const { return stack_; }

 public slots:
  void addSeparator();
  void setTabEnabled(int idx, bool on);
  void setCurrentIndex(int idx);
  void setCurrentWidget(QWidget* page);
  void checkWgtEnable();

 protected:
  void showEvent(QShowEvent*) override {}

 private slots:
  void onItemChange(QListWidgetItem* current, QListWidgetItem* previous);

 private:
  int _addWidget(QWidget* page, const QString& title, const QIcon* icon);
  void makeCurrentEntry(int idx);

  QStackedWidget* stack_ = nullptr;
  QListWidget* list_ = nullptr;
  SelectorDelegate* delegate_ = nullptr;
};

}  // namespace qelgui
