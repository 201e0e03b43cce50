// The Options page: the project's option tree with one editor per option,
// or, for a project without nodes, the whole catalogue above its file texts.
#pragma once

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class QSplitter;
class QTabWidget;
class QTextEdit;
class QTreeWidgetItem;

#include "gui/core/options.h"

namespace qelgui {

class OptionTree;
class OptViewer;
class Project;
struct SchemeNode;

struct OFSources {
  QString title;
  QString* text = nullptr;
  QTextEdit* editor = nullptr;
};

class OptionFiles : public QWidget {
  Q_OBJECT
 public:
  OptionFiles(Options* options, QWidget* parent = nullptr);
  ~OptionFiles() override;
  void addSource(QString* text, QString title);
  QTabWidget* tabs() const { return tabWidget; }
  const QVector<OFSources>& sources() const { return sourceList; }

 public slots:
  void saveData();
  void updateData();
  void clear();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<Options> options;
  QTabWidget* tabWidget = nullptr;
  QVector<OFSources> sourceList;
};

class Settings : public QWidget {
  Q_OBJECT
 public:
  Settings(Project* project, QWidget* parent = nullptr);

  OptionTree* optionTree() const { return tree; }
  OptViewer* catalogueView() const { return viewer; }
  OptionFiles* fileTexts() const { return files; }
  QSplitter* splitter() const { return split; }

 public slots:
  void updateData();

 signals:
  void dataChanged();

 private:
  void updateScheme(SchemeNode* node);
  void updateSchemeNode(const QVector<SchemeNode*>& nodes, QTreeWidgetItem*& parent, SchemeNode* node);
  QTreeWidgetItem* newWidgetItem(SchemeNode* node, QTreeWidgetItem* parent, int position);

  Project* project = nullptr;
  OptionTree* tree = nullptr;
  OptViewer* viewer = nullptr;
  OptionFiles* files = nullptr;
  QSplitter* split = nullptr;
};

}  // namespace qelgui
