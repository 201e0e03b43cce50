#include "gui/pages/schemeextras.h"

#include <QFont>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "gui/core/scheme.h"
#include "gui/widgets/textedits.h"

namespace qelgui {

SchemeExtras::SchemeExtras(QWidget* parent) : QWidget(parent) {
  tabWidget = new QTabWidget(this);
  auto* box = new QVBoxLayout(this);
  box->addWidget(tabWidget);
}

SchemeExtras::~SchemeExtras() {
  for (SESources& s : sourceList) delete s.editor;
  sourceList.clear();
}

void SchemeExtras::setScheme(Scheme* s) {
  if (scheme) disconnect(scheme, &Scheme::extrasChanged, this, &SchemeExtras::schemeChanged);
  scheme = s;
  saveData();
  clear();
  if (scheme) {
    connect(scheme, &Scheme::extrasChanged, this, &SchemeExtras::schemeChanged);
    schemeChanged();
  }
}

void SchemeExtras::schemeChanged() {
  if (!scheme) return;
  clear();
  for (const QString& id : scheme->getExtrasList()) {
    SchemeExtra* extra = scheme->getExtra(id);
    if (extra == nullptr || !extra->hasFlag(SchemeExtra::Shown)) continue;
    addSource(scheme->pointerToExtra(id), extra->detail, !extra->hasFlag(SchemeExtra::Editable));
  }
}

void SchemeExtras::addSource(QString* text, QString title, bool readOnly) {
  if (text == nullptr || title.trimmed().isEmpty()) return;
  auto* editor = new QTextEdit;
  QFont font(QStringLiteral("Menlo"), 10);
  font.setStyleHint(QFont::Monospace);
  editor->setFont(font);
  editor->setLineWrapMode(QTextEdit::NoWrap);
  editor->setPlainText(*text);
  editor->setReadOnly(readOnly);
  connect(editor, &QTextEdit::textChanged, this, &SchemeExtras::saveData);
  sourceList.append({title, text, editor});
  tabWidget->addTab(editor, title);
}

void SchemeExtras::saveData() {
  if (!scheme) return;
  for (SESources& s : sourceList) {
    *s.text = s.editor->toPlainText();
    scheme->setUnsaved();
  }
}

void SchemeExtras::updateData() {
  if (!scheme) return;
  for (SESources& s : sourceList) setTextKeepingCursor(s.editor, *s.text);
}

void SchemeExtras::clear() {
  tabWidget->clear();
  for (SESources& s : sourceList) delete s.editor;
  sourceList.clear();
}

void SchemeExtras::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateData();
}

void SchemeExtras::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  saveData();
}

void SchemeExtras::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  saveData();
}

}  // namespace qelgui
