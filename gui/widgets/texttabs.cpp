#include "gui/widgets/texttabs.h"

#include <QFont>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "gui/widgets/textedits.h"

namespace qelgui {

TextTabs::TextTabs(QWidget* parent) : QWidget(parent) {
  tabWidget = new QTabWidget(this);
  auto* box = new QVBoxLayout(this);
  box->addWidget(tabWidget);
}

TextTabs::~TextTabs() {
  for (TextSource& s : sourceList) delete s.editor;
  sourceList.clear();
}

void TextTabs::addEditor(QString* text, const QString& title, const QString& label, int pointSize, bool wrap,
                         bool readOnly) {
  if (text == nullptr || title.trimmed().isEmpty()) return;
  auto* editor = new QTextEdit;
  QFont font(QStringLiteral("Menlo"), pointSize);
  font.setStyleHint(QFont::Monospace);
  editor->setFont(font);
  if (!wrap) editor->setLineWrapMode(QTextEdit::NoWrap);
  editor->setPlainText(*text);
  if (readOnly) editor->setReadOnly(true);
  connect(editor, &QTextEdit::textChanged, this, &TextTabs::saveData);
  sourceList.append({title, text, editor});
  tabWidget->addTab(editor, label);
}

void TextTabs::saveData() {
  if (!hasTexts()) return;
  for (TextSource& s : sourceList) {
    *s.text = s.editor->toPlainText();
    textSaved();
  }
}

void TextTabs::updateData() {
  if (!hasTexts()) return;
  for (TextSource& s : sourceList) setTextKeepingCursor(s.editor, *s.text);
}

void TextTabs::clear() {
  tabWidget->clear();
  for (TextSource& s : sourceList) delete s.editor;
  sourceList.clear();
}

void TextTabs::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateData();
}

void TextTabs::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  saveData();
}

void TextTabs::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  saveData();
}

}  // namespace qelgui
