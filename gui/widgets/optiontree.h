// Option editors: a tree whose rows carry editor widgets and whose columns
// share the width by fixed ratios, a line editor and a combo box bound to an
// option value held elsewhere, the painted header button of an option group,
// and a two-column view of the whole option catalogue.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVector>
#include <functional>

#include "gui/core/options.h"

namespace qelgui {

class OptionTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit OptionTree(QWidget* parent = nullptr);

  void setColumnCount(int n);
  void setColumnRatio(int column, int ratio);
  int columnRatio(int column) const { return column >= 0 && column < ratios.size() ? ratios[column] : 0; }
  void setItemWidget(QTreeWidgetItem* item, int column, QWidget* widget);
  void removeItemWidget(QTreeWidgetItem* item, int column);
  bool moveTreeWidgetItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent);
  void removeTreeWidgetItem(QTreeWidgetItem* item);
  void updateWidgets();
  const QVector<QWidget*>& widgets() const { return widgetList; }

 public slots:
  void clear();
  void updateSizes();

 signals:
  void accepted();
  void rejected();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QVector<QWidget*> widgetList;
  QVector<int> ratios;
};

class OptionField : public QLineEdit {
  Q_OBJECT
 public:
  OptionField(OOption* option, QString* text, QWidget* parent = nullptr);
  OptionField(OOption* option, QWidget* parent = nullptr);
  QString* boundText() const { return rec; }
  // Why the text shown was not stored (empty when it was).
  const QString& refusal() const { return refused; }

  // Whether the option holds a number the preprocessor reads from a fixed
  // field: conditions (real numbers) and options whose mask allows digits
  // only (small integers). Such fields take no input mask.
  static bool isNumberOption(const OOption* option);
  // Why text cannot be stored as the option's value, or empty when it can.
  static QString refusalFor(const OOption* option, const QString& text);
  const OOption* option() const { return opt; }
  // The note shown at the right end of the field when the number stored is
  // written into the configuration rounded to fit its field (empty when it
  // is written whole).
  QString roundingNote() const;

  // Stores the text being typed into the field of window that has the
  // keyboard focus, as Return would, and into a cell of a table
  // (commitOpenCellEditors); then lists the fields of window that show a
  // refused text, one line "words of the row: reason" each.
  static QStringList takeTypedValues(QWidget* window);

  // A note shown at the right end of the field for the value stored (the
  // species a number points to), from noteFor; shown again by refreshNote()
  // after what it depends on changed.
  void setValueNote(std::function<QString(const QString&)> noteFor);
  void refreshNote() { showRounding(); }
  // The note shown for the value (empty when none).
  const QString& valueNote() const { return shownValueNote; }

  // Lets go of the option and the text the field is bound to, before they
  // are freed: from then on the field stores nothing and emits nothing,
  // whatever happens to its focus or text (it is about to go).
  void release();
  bool isReleased() const { return rec == nullptr; }

 public slots:
  void onChange();

 signals:
  // A finished edit was refused: the bound text is unchanged.
  void refusedInput(const QString& reason);
  // A finished edit changed the bound text.
  void valueStored();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void init();
  void showRefusal(const QString& reason);
  void showRounding();
  OOption* opt = nullptr;
  QLabel* note = nullptr;
  QString* rec = nullptr;
  QString refused;
  std::function<QString(const QString&)> valueNoteFor;
  QString shownValueNote;
};

class OptionCombo : public QComboBox {
  Q_OBJECT
 public:
  OptionCombo(OOption* option, QString* text, QWidget* parent = nullptr);
  QString* boundText() const { return rec; }
  // As OptionField::release.
  void release();
  bool isReleased() const { return rec == nullptr; }

 public slots:
  void onChange();

 private:
  OOption* opt = nullptr;
  QString* rec = nullptr;
};

class OptButton : public QPushButton {
  Q_OBJECT
 public:
  explicit OptButton(QWidget* parent = nullptr);
  void setTreeItem(QTreeWidgetItem* item) { treeItem = item; }
  QTreeWidgetItem* getTreeItem() const { return treeItem; }

  // Side of the disclosure triangle for a button of height h.
  static int triangleSide(int h) { return qMin(h - 8, 12); }
  // The title cut from its end until it fits into w - h - 10 pixels.
  static QString elidedTitle(const QString& text, const QFontMetrics& fm, int w, int h);

 protected:
  bool event(QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void followChecked(bool before);
  QTreeWidgetItem* treeItem = nullptr;
};

// Releases every option editor under root (OptionField::release,
// OptionCombo::release): before what they are bound to is freed.
void releaseOptionEditors(QWidget* root);

// Stores what is being typed into a cell of a table of window's (the title
// or a scale of a curve), as Return would; the cell's editor stays open.
// The tables are those whose property kTypedCells is true. Returns a line
// for each cell whose text its delegate did not store (the editor's
// property kCellRefusal says why): "Scale X in row 1 of the curve table
// (Graph 2D page): ...", the table named by its property kTypedCellsName.
QStringList commitOpenCellEditors(QWidget* window);
extern const char* const kTypedCells;
extern const char* const kTypedCellsName;
extern const char* const kCellRefusal;

// Takes the values being typed (OptionField::takeTypedValues) before an
// action that saves or runs; when a field of parent's window shows a refused
// text, a box names it and says that the action (refused, for example "The
// project is not saved.") does not happen, and the result is false.
bool typedValuesTaken(QWidget* parent, const QString& refused);

// An item of the catalogue that the preprocessor does not read (it stays in
// the project and is never written to fort.2): its row is greyed, its
// editor disabled and the tool tip says why. Returns whether it marked.
bool markNotForThePreprocessor(QTreeWidgetItem* row, const QString& name, const QString& detail,
                               QWidget* editor = nullptr);
extern const char* const kNotForThePreprocessor;

class OptViewer : public QTreeWidget {
  Q_OBJECT
 public:
  OptViewer(Options* options, QWidget* parent = nullptr);
  const QVector<QWidget*>& widgets() const { return widgetList; }

 public slots:
  virtual void updateView();
  void updateSizes();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Options* options = nullptr;
  QVector<QWidget*> widgetList;
};

}  // namespace qelgui
