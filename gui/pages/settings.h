// The Options page: the project's option tree with one editor per option,
// or, for a project without nodes, the whole catalogue above its file texts.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QSplitter;
class QTreeWidgetItem;

#include "gui/core/options.h"
#include "gui/widgets/texttabs.h"

namespace qelgui {

class OptionTree;
class OptViewer;
class Project;
struct SchemeNode;

using OFSources = TextSource;

class OptionFiles : public TextTabs {
  Q_OBJECT
 public:
  OptionFiles(Options* options, QWidget* parent = nullptr);
  void addSource(QString* text, QString title);

 protected:
  // Without the catalogue its texts are gone.
  bool hasTexts() const override { return !options.isNull(); }

 private:
  QPointer<Options> options;
};

class Settings : public QWidget {
  Q_OBJECT
 public:
  Settings(Project* project, QWidget* parent = nullptr);
  ~Settings() override;

  OptionTree* optionTree() const { return tree; }
  OptViewer* catalogueView() const { return viewer; }
  OptionFiles* fileTexts() const { return files; }
  QSplitter* splitter() const { return split; }
  // The text at the top of the tree: the project's file, and the scheme it
  // was made from.
  static QString treeTitle(const Project* project);

 public slots:
  void updateData();
  // The top of the tree after the project's file has changed.
  void updateTreeTitle();
  // Marks the rows whose values a run does not take (the Config text, which
  // runs, does not follow the page) and says so below the tree.
  void markValuesNotRun();
  // Lets go of every editor of the tree (they are bound to the project's
  // nodes) and empties it.
  void releaseEditors();

 public:
  // The note below the tree while the Config text does not follow the page.
  QLabel* notFollowedNote() const { return notFollowed; }

 protected:
  void showEvent(QShowEvent* event) override;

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
  QLabel* notFollowed = nullptr;
  QHash<const SchemeNode*, QTreeWidgetItem*> rows;
  QMetaObject::Connection titleConnection;
  QMetaObject::Connection notRunConnection;
  QMetaObject::Connection clearConnection;
};

}  // namespace qelgui
