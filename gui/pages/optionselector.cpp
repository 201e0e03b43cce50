#include "gui/pages/optionselector.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include "gui/core/log.h"
#include "gui/core/scheme.h"
#include "gui/core/translation.h"
#include "gui/widgets/optiontree.h"

namespace qelgui {

namespace {
void centre(QWidget* w, int width, int height) {
  w->resize(width, height);
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect d = s->geometry();
    w->move((d.width() - width) / 2, (d.height() - height) / 2);
  }
}
}  // namespace

// ---------------------------------------------------------------- OptionSelector

OptionSelector::OptionSelector(Options* opts, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), options(opts) {
  if (options == nullptr) logFatal(QStringLiteral("OptionSelector Constructor. Options' is a NULL Pointer."));
  setWindowIcon(QIcon(QStringLiteral(":/images/documents.png")));
  setWindowTitle(tr("ZPT.Qelkin.Option Selector"));
  centre(this, 600, 480);
  restoreGeometry(QSettings().value(QStringLiteral("OptionSelector/Geometry")).toByteArray());

  optTree = new OptionTree(this);
  optTree->setDragDropMode(QAbstractItemView::NoDragDrop);
  optTree->setColumnCount(1);
  optTree->setColumnRatio(0, 100);
  optTree->setHeaderHidden(true);
  optTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  optTree->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(optTree, &QTreeWidget::doubleClicked, this, &OptionSelector::select);
  connect(optTree, &OptionTree::accepted, this, &OptionSelector::select);
  connect(optTree, &OptionTree::rejected, this, &QWidget::hide);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &OptionSelector::select);
  connect(buttons, &QDialogButtonBox::rejected, this, &OptionSelector::cancel);
  auto* box = new QVBoxLayout(this);
  box->addWidget(optTree);
  box->addWidget(buttons);
  updateOptions();
  optTree->setFocus();
}

QTreeWidgetItem* OptionSelector::addOptionRow(QTreeWidgetItem* parent, int group, OOption* option) {
  auto* row = new QTreeWidgetItem(parent);
  row->setText(0, QStringLiteral("%1 \t %2").arg(option->name, option->text));
  row->setToolTip(0, option->detail);
  markNotForThePreprocessor(row, option->name, option->detail);
  entryList.append({row, group, option});
  return row;
}

void OptionSelector::updateOptions() {
  optTree->clear();
  entryList.clear();
  QVector<OGroup>& groups = options->getGroups();
  for (int g = 0; g < groups.size(); ++g) {
    auto* top = new QTreeWidgetItem(optTree);
    top->setText(0, groups[g].text);
    top->setFirstColumnSpanned(true);
    entryList.append({top, g, nullptr});
    for (int i = 0; i < groups[g].options.size(); ++i) {
      OOption* o = options->getOption(g, i);
      if (o == nullptr) continue;
      if (scheme == nullptr || !scheme->hasOption(o)) addOptionRow(top, g, o);
      if (currentOption != nullptr && currentOption->name.trimmed() == o->name.trimmed())
        optTree->setCurrentItem(top);
    }
    if (groups[g].name == QLatin1String("BCOND") && scheme != nullptr) {
      for (OOption* o : scheme->getBcOptions())
        if (o != nullptr && o->configType == OOption::BoundaryCondition && !scheme->hasOption(o))
          addOptionRow(top, g, o);
      top->sortChildren(0, Qt::AscendingOrder);
    }
  }
}

void OptionSelector::show(OOption* option) {
  chosenOption = nullptr;
  currentOption = option;
  updateOptions();
  QWidget::show();
}

void OptionSelector::setScheme(Scheme* s) {
  if (s == scheme) return;
  scheme = s;
  updateOptions();
}

void OptionSelector::select() {
  QTreeWidgetItem* row = optTree->currentItem();
  if (row == nullptr) return;
  for (const OSEntry& e : entryList) {
    if (e.row != row) continue;
    if (e.option == nullptr) return;
    chosenOption = e.option;
    emit selected(e.option);
    hide();
    return;
  }
}

void OptionSelector::cancel() {
  chosenOption = nullptr;
  hide();
}

void OptionSelector::closeEvent(QCloseEvent* event) {
  QSettings().setValue(QStringLiteral("OptionSelector/Geometry"), saveGeometry());
  QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- FStringEditor

FStringEditor::FStringEditor(QString text, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  if (isWindow()) {
    setWindowIcon(QIcon(QStringLiteral(":/images/pen_32x32.png")));
    setWindowTitle(tr("String Editor"));
    centre(this, 400, 20);
    restoreGeometry(QSettings().value(QStringLiteral("FStringEditor/Geometry")).toByteArray());
  }
  label = new QLabel;
  edit = new QLineEdit(text);
  edit->selectAll();
  auto* buttons = new QDialogButtonBox(Qt::Horizontal);
  buttons->addButton(tr_(QStringLiteral("SAVE")), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr_(QStringLiteral("CANCEL")), QDialogButtonBox::RejectRole);
  connect(edit, &QLineEdit::returnPressed, this, &FStringEditor::save);
  connect(buttons, &QDialogButtonBox::accepted, this, &FStringEditor::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
  auto* box = new QVBoxLayout(this);
  box->addWidget(label, 0, Qt::AlignLeft);
  box->addWidget(edit, 1);
  box->addWidget(buttons, 0, Qt::AlignHCenter);
}

QString FStringEditor::getText() const { return edit->text(); }

void FStringEditor::setText(QString* t) {
  if (t == nullptr) return;
  target = t;
  edit->setText(*t);
  edit->selectAll();
}

void FStringEditor::setText(QString text) {
  edit->setText(text);
  edit->selectAll();
}

void FStringEditor::setTitle(QString title) {
  label->setText(title.trimmed() + QLatin1Char(':'));
  if (isWindow()) setWindowTitle(title);
}

void FStringEditor::save() {
  saved = true;
  if (target != nullptr) *target = edit->text();
  hide();
  emit finished(edit->text());
}

void FStringEditor::showEvent(QShowEvent* event) {
  saved = false;
  QWidget::showEvent(event);
}

void FStringEditor::closeEvent(QCloseEvent* event) {
  if (isWindow()) QSettings().setValue(QStringLiteral("FStringEditor/Geometry"), saveGeometry());
  if (!saved) emit cancelled();
  QWidget::closeEvent(event);
}

}  // namespace qelgui
