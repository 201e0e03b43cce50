// Item delegates of the curve table: an integer cell shown as the text of a
// (text, value) entry and edited with a combo box, a sample line in a pen
// style, and a colour swatch edited with a colour dialog; plus a small
// colour picker widget.
#pragma once

#include <QColor>
#include <QItemDelegate>
#include <QString>
#include <QVector>
#include <QWidget>

class QColorDialog;
class QPushButton;

namespace qelgui {

struct ComboDelegateData {
  QString text;
  int value = 0;
};

class ComboDelegate : public QItemDelegate {
  Q_OBJECT
 public:
  explicit ComboDelegate(QObject* parent = nullptr);
  void setData(const QVector<ComboDelegateData>& entries, const QString& placeholder);
  void setItemDelegate(QAbstractItemDelegate* delegate) { listDelegate = delegate; }
  const QVector<ComboDelegateData>& entries() const { return data; }
  const QString& placeholder() const { return empty; }
  // The text a cell holding value shows, and whether it is the placeholder.
  QString displayText(int value, bool* isPlaceholder = nullptr) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 private:
  QVector<ComboDelegateData> data;
  QString empty;
  QAbstractItemDelegate* listDelegate = nullptr;
};

class LineDelegate : public QItemDelegate {
  Q_OBJECT
 public:
  explicit LineDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QColor color = Qt::black;
};

class ColorDelegate : public QItemDelegate {
  Q_OBJECT
 public:
  explicit ColorDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
  // The grey that a disabled cell of colour c is filled with.
  static int greyOf(const QColor& c) { return (11 * c.red() + 16 * c.green() + 5 * c.blue()) / 32; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

// A scale factor of a curve, typed as a number in the C locale with all its
// digits ("0.001", "1e-3"); the view's own number editor kept two decimals
// and stored 0.001 as 0.
class ScaleDelegate : public QItemDelegate {
  Q_OBJECT
 public:
  explicit ScaleDelegate(QObject* parent = nullptr) : QItemDelegate(parent) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // Stores the number typed. A text that is no finite number stores
  // nothing: the editor is marked red with the reason, which its property
  // kCellRefusal holds for the question before it is lost
  // (commitOpenCellEditors), and stays open when it loses the focus.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // Why `text` is no scale; empty when it is one.
  static QString refusal(const QString& text);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
};

class ColorWidgetPrivate : public QWidget {
 public:
  ColorWidgetPrivate(QColor* color, QWidget* parent) : QWidget(parent), color(color) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor* color = nullptr;
};

class ColorWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ColorWidget(QWidget* parent = nullptr);
  void setColor(const QColor& newColor);
  const QColor& getColor() const { return color; }

 public slots:
  void onColorChange(const QColor& newColor);

 private:
  QColor color = Qt::white;
  QPushButton* button = nullptr;
  ColorWidgetPrivate* swatch = nullptr;
  QColorDialog* dialog = nullptr;
};

}  // namespace qelgui
