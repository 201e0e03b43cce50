#include "gui/pages/settings.h"

#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "gui/core/log.h"
#include "gui/core/project.h"
#include "gui/core/translation.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

namespace {
// The tooltip a row of the Options page had before it was marked as not run.
constexpr int kTipBeforeMark = Qt::UserRole + 41;
}  // namespace

// ---------------------------------------------------------------- OptionFiles

OptionFiles::OptionFiles(Options* opts, QWidget* parent) : TextTabs(parent), options(opts) {
  if (options == nullptr)
    logFatal(QStringLiteral("OptionFiles::OptionFiles. Cannot initialise Null pointer provided for options."));
  for (const OFile& f : options->getFiles()) {
    const QString title = f.detail.isEmpty() ? tr_(f.id) : f.detail;
    addSource(options->pointerToFileText(f.id), title);
  }
}

void OptionFiles::addSource(QString* text, QString title) {
  QString label = tr_(title);
  if (label.isEmpty()) label = title;
  addEditor(text, title, label, 11, true, false);
}

// ---------------------------------------------------------------- Settings

Settings::Settings(Project* prj, QWidget* parent) : QWidget(parent), project(prj) {
  if (project == nullptr) {
    logCritical({"Cannot initialise Settings(). Pointer to a Project is not provided"});
    return;
  }
  // Shown while the Config text, which a run takes, does not follow the page
  // (below the tree, so that the rows stay where they were).
  notFollowed = new QLabel(this);
  notFollowed->setWordWrap(true);
  notFollowed->setTextFormat(Qt::PlainText);
  notFollowed->setStyleSheet(QStringLiteral("QLabel { color: #a05000; border: 1px solid #a05000; padding: 3px; }"));
  notFollowed->hide();

  tree = new OptionTree(this);
  tree->setColumnCount(2);
  tree->setHeaderHidden(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setDragDropMode(QAbstractItemView::NoDragDrop);
  tree->setColumnRatio(0, 70);
  tree->setColumnRatio(1, 30);
  updateScheme(nullptr);

  viewer = new OptViewer(project->getOptions());
  files = new OptionFiles(project->getOptions());
  split = new QSplitter(Qt::Vertical, this);
  split->addWidget(viewer);
  split->addWidget(files);
  split->hide();
  split->setEnabled(false);

  auto* box = new QVBoxLayout(this);
  box->addWidget(tree);
  box->addWidget(notFollowed);
  box->addWidget(split);
  connect(project, &Project::dataUpdated, this, &Settings::updateData);
  // After the project has written the change into the Config text, or kept
  // the text as it was.
  notRunConnection = connect(project, &Scheme::optionsChanged, this, &Settings::markValuesNotRun);
  // The note says which closed groups hold marked rows.
  connect(tree, &QTreeWidget::itemExpanded, this, &Settings::markValuesNotRun);
  connect(tree, &QTreeWidget::itemCollapsed, this, &Settings::markValuesNotRun);
  // Saved under another name: the top of the tree names the new file.
  titleConnection = connect(project, &Scheme::changed, this, &Settings::updateTreeTitle);
  // The editors are bound to the values of the project's nodes: they go
  // before the nodes do (another project opened, a new one made, the
  // project ending with the window), while one of them may have the focus.
  clearConnection = connect(project, &Scheme::aboutToClear, this, &Settings::releaseEditors);
}

void Settings::releaseEditors() {
  rows.clear();
  tree->clear();
}

Settings::~Settings() {
  // Editors that store their value as they go (while the page's children
  // are deleted) change the project: the page hears no more of it. (The
  // project may be gone already; the connection knows.)
  disconnect(titleConnection);
  disconnect(notRunConnection);
  disconnect(clearConnection);
}

void Settings::updateTreeTitle() {
  if (QTreeWidgetItem* top = tree->topLevelItem(0)) {
    const QString title = treeTitle(project);
    if (top->text(0) != title) top->setText(0, title);
  }
}

QString Settings::treeTitle(const Project* project) {
  const QString file = project->getDataFile();
  if (file.isEmpty()) return project->getDescription();
  // The scheme's description tells where the project came from, not what
  // it holds now.
  return tr_(QStringLiteral("TREE_PROJECT_FILE")).arg(QFileInfo(file).fileName(), project->getDescription());
}

void Settings::updateData() {
  if (project == nullptr) return;
  if (!project->getNodes().isEmpty()) {
    split->hide();
    split->setEnabled(false);
    tree->show();
    tree->setEnabled(true);
    updateScheme(nullptr);
  } else {
    rows.clear();
    tree->clear();
    notFollowed->hide();
    tree->hide();
    tree->setEnabled(false);
    project->getOptions()->setAllDefault();
    viewer->updateView();
    files->updateData();
    split->show();
    split->setEnabled(true);
  }
}

void Settings::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The Config text may have been edited on the Files page meanwhile.
  markValuesNotRun();
}

void Settings::markValuesNotRun() {
  if (project == nullptr || notFollowed == nullptr) return;
  // The species a number points to may have changed with the Config text.
  for (OptionField* f : tree->findChildren<OptionField*>()) f->refreshNote();
  const QVector<Project::PageValue> values = project->getNodes().isEmpty() ? QVector<Project::PageValue>()
                                                                          : project->pageValuesNotRun();
  QHash<const SchemeNode*, QString> notRun;
  for (const Project::PageValue& v : values)
    notRun.insert(v.node, v.textItem.isEmpty() ? tr_(QStringLiteral("PAGE_ROW_NOT_IN_CONFIG"))
                                               : tr_(QStringLiteral("PAGE_ROW_NOT_RUN")).arg(v.textItem));
  for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
    QTreeWidgetItem* item = it.value();
    const SchemeNode* node = it.key();
    const bool marked = notRun.contains(node);
    // A marked row says why; unmarked again, it gets back what it said
    // before (its label, or that the preprocessor does not read it).
    QWidget* editor = tree->itemWidget(item, 1);
    const QVariant before = item->data(0, kTipBeforeMark);
    if (marked) {
      if (!before.isValid()) {
        item->setData(0, kTipBeforeMark, item->toolTip(0));
        if (editor != nullptr) editor->setProperty("tipBeforeMark", editor->toolTip());
        // The note below speaks of the rows marked above: a row newly marked
        // is shown, its groups opened.
        for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
      }
      item->setToolTip(0, notRun.value(node));
      if (editor != nullptr) editor->setToolTip(notRun.value(node));
    } else if (before.isValid()) {
      item->setToolTip(0, before.toString());
      item->setData(0, kTipBeforeMark, QVariant());
      if (editor != nullptr) editor->setToolTip(editor->property("tipBeforeMark").toString());
    }
    const QBrush brush = marked ? QBrush(QColor(0xa0, 0x50, 0x00)) : QBrush();
    if (item->foreground(0) != brush) item->setForeground(0, brush);
    QFont font = item->font(0);
    if (font.italic() != marked) {
      font.setItalic(marked);
      item->setFont(0, font);
    }
  }
  QStringList lines;
  for (const QString& line : project->pageValuesNotRunText()) lines << QStringLiteral("  ") + line;
  // A marked row in a group the user has closed cannot be seen: the note
  // names the closed groups that hold marked rows.
  QStringList closed;
  for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
    if (!notRun.contains(it.key())) continue;
    QTreeWidgetItem* shut = nullptr;
    for (QTreeWidgetItem* up = it.value()->parent(); up != nullptr; up = up->parent())
      if (!up->isExpanded()) shut = up;
    if (shut != nullptr && !closed.contains(shut->text(0))) closed << shut->text(0);
  }
  QString note = tr_(QStringLiteral("OPTIONS_NOT_FOLLOWED"));
  if (!closed.isEmpty())
    note += QLatin1Char(' ') + tr_(QStringLiteral("MARKED_IN_CLOSED_GROUPS"))
                                   .arg(QStringLiteral("\"") + closed.join(QStringLiteral("\", \"")) + QLatin1Char('"'));
  const QString text = values.isEmpty() ? QString() : note + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
  if (notFollowed->text() != text) notFollowed->setText(text);
  notFollowed->setVisible(!values.isEmpty());
}

void Settings::updateScheme(SchemeNode* node) {
  rows.clear();
  tree->clear();
  auto* top = new QTreeWidgetItem(tree);
  top->setText(0, treeTitle(project));
  updateSchemeNode(project->getNodes(), top, node);
  top->setFirstColumnSpanned(true);
  top->setExpanded(true);
  Options* opts = project->getOptions();
  for (const OFile& f : opts->getFiles()) {
    SchemeExtra* extra = project->getExtra(f.id);
    if (extra == nullptr) continue;
    if (QString* text = opts->pointerToFileText(f.id)) *text = extra->text;
  }
  tree->updateSizes();
  markValuesNotRun();
}

void Settings::updateSchemeNode(const QVector<SchemeNode*>& nodes, QTreeWidgetItem*& parent, SchemeNode* node) {
  for (SchemeNode* n : nodes) {
    QTreeWidgetItem* item = newWidgetItem(n, parent, -1);
    if (n != nullptr && n->isGroup && item != nullptr) updateSchemeNode(n->children, item, node);
  }
}

QTreeWidgetItem* Settings::newWidgetItem(SchemeNode* node, QTreeWidgetItem* parent, int position) {
  if (node == nullptr) return nullptr;
  auto* item = new QTreeWidgetItem;
  if (position < 0 || parent == nullptr || position > parent->childCount())
    parent->addChild(item);
  else
    parent->insertChild(position, item);
  if (node->isGroup) {
    item->setText(0, node->name);
    item->setFirstColumnSpanned(true);
    return item;
  }
  OOption* opt = node->option;
  if (opt == nullptr) return item;
  opt->value = node->value;
  item->setText(0, QStringLiteral("%1 \t %2").arg(opt->name, opt->text));
  rows.insert(node, item);
  item->setToolTip(0, opt->text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  if (opt->type == 1 && !opt->values.isEmpty()) {
    auto* combo = new OptionCombo(opt, &node->value);
    tree->setItemWidget(item, 1, combo);
    combo->setEnabled(node->enabled);
    connect(combo, &QComboBox::currentIndexChanged, project, &Scheme::setUnsaved);
    connect(combo, &QComboBox::currentIndexChanged, project, &Scheme::optionsChanged);
  } else if (opt->type == 2) {
    auto* field = new OptionField(opt, &node->value);
    tree->setItemWidget(item, 1, field);
    field->setEnabled(node->enabled);
    // Only a stored change counts: a field that loses focus after Return
    // (or after the question the change asks) has nothing new.
    connect(field, &OptionField::valueStored, project, &Scheme::setUnsaved);
    connect(field, &OptionField::valueStored, project, &Scheme::optionsChanged);
    // A species number: the field names the species the run takes.
    if (Project::namesASpeciesByNumber(opt)) {
      const Project* numbering = project;
      field->setValueNote([numbering](const QString& value) { return numbering->speciesNumberNote(value); });
    }
  }
  markNotForThePreprocessor(item, opt->name, opt->detail, tree->itemWidget(item, 1));
  return item;
}

}  // namespace qelgui
