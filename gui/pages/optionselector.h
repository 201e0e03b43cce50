// Two small windows for editing a scheme's option tree: a chooser of the
// catalogue options a scheme does not use yet, and a one-line text editor
// with Save and Cancel.
#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidgetItem;

namespace qelgui {

class OptionTree;
class Options;
class Scheme;
struct OOption;

struct OSEntry {
  QTreeWidgetItem* row = nullptr;
  int group = 0;
  OOption* option = nullptr;
};

class OptionSelector : public QWidget {
  Q_OBJECT
 public:
  OptionSelector(Options* options, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  void setScheme(Scheme* scheme);
  OOption* chosen() const { return chosenOption; }
  OptionTree* tree() const { return optTree; }
  const QVector<OSEntry>& entries() const { return entryList; }

 signals:
  void selected(OOption* option);

 public slots:
  void show(OOption* currentOption);
  void updateOptions();
  void select();
  void cancel();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QTreeWidgetItem* addOptionRow(QTreeWidgetItem* parent, int group, OOption* option);

  Options* options = nullptr;
  Scheme* scheme = nullptr;
  OOption* currentOption = nullptr;
  OOption* chosenOption = nullptr;
  OptionTree* optTree = nullptr;
  QVector<OSEntry> entryList;
};

class FStringEditor : public QWidget {
  Q_OBJECT
 public:
  FStringEditor(QString text, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  QString getText() const;
  void setText(QString* target);
  void setText(QString text);
  void setTitle(QString title);
  QLabel* titleLabel() const { return label; }
  QLineEdit* lineEdit() const { return edit; }

 signals:
  void finished(QString text);
  void cancelled();

 public slots:
  void save();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString* target = nullptr;
  bool saved = false;
  QLabel* label = nullptr;
  QLineEdit* edit = nullptr;
};

}  // namespace qelgui
