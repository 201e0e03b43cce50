/*
 * Keeps text editors, one per tab, in step with strings that live elsewhere. sourceList ties each
 * editor to its string and remembers both the editor's form of the text and the string's own, so
 * that an edit, a change made elsewhere and a mere look can be told apart. Typing goes through
 * saveData() into the string; showSource() carries the string into the editor. Strings about to
 * move need detachTexts() before and setSources() after, or the pointers held here would dangle.
 */
#include "gui/widgets/texttabs.h"

#include <QFont>
#include <QLabel>
#include <QTextBlock>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/core/translation.h"
#include "gui/widgets/textedits.h"

namespace qelgui {

TextTabs::TextTabs(QWidget* parent) : QWidget(parent) {
  tabWidget = new QTabWidget(this);
  position = new QLabel(this);
  auto* box = new QVBoxLayout(this);
  box->addWidget(tabWidget);
  box->addWidget(position);
  connect(tabWidget, &QTabWidget::currentChanged, this, &TextTabs::showPosition);
}

void TextTabs::showPosition() {
  auto* editor = qobject_cast<QTextEdit*>(tabWidget->currentWidget());
  if (editor == nullptr) {
    position->clear();
    return;
  }
  const QTextCursor c = editor->textCursor();
  // Qt counts both from 0: block 7, position 0 is shown as 8 and 1.
  position->setText(tr_(QStringLiteral("TEXT_POSITION"))
                        .arg(c.blockNumber() + 1)
                        .arg(c.positionInBlock() + 1));
}

bool TextTabs::showLine(const QString* text, int line) {
  for (TextSource& s : sourceList) {
    // A detached source has a null text, which a null argument would otherwise match.
    if (text == nullptr || s.text != text) continue;
    const QTextBlock block = s.editor->document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid()) return false;
    tabWidget->setCurrentWidget(s.editor);
    // The cursor at the start of the line, nothing selected: what is typed
    // next goes into the line and replaces none of it. The line is marked
    // by its background until the cursor moves.
    QTextCursor c(block);
    s.editor->setTextCursor(c);
    QTextEdit::ExtraSelection mark;
    mark.format.setBackground(s.editor->palette().color(QPalette::Highlight).lighter(170));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark.cursor = c;
    s.editor->setExtraSelections({mark});
    QTextEdit* editor = s.editor;
    // Connected only after setTextCursor() above, whose own move would otherwise use up the single
    // shot and remove the mark.
    connect(
        editor, &QTextEdit::cursorPositionChanged, editor, [editor] { editor->setExtraSelections({}); },
        Qt::SingleShotConnection);
    s.editor->ensureCursorVisible();
    s.editor->setFocus();
    showPosition();
    return true;
  }
  return false;
}

TextTabs::~TextTabs() {
  for (TextSource& s : sourceList) delete s.editor;
  sourceList.clear();
}

void TextTabs::addEditor(QString* text, const QString& title, const QString& label, int pointSize, bool wrap,
                         bool readOnly, const QString& key) {
  if (text == nullptr || title.trimmed().isEmpty()) return;
  auto* editor = new PasteSafeTextEdit;
  QFont font(QStringLiteral("Menlo"), pointSize);
  font.setStyleHint(QFont::Monospace);
  editor->setFont(font);
  if (!wrap) editor->setLineWrapMode(QTextEdit::NoWrap);
  if (readOnly) editor->setReadOnly(true);
  sourceList.append({title, text, editor, QString(), key, QString()});
  showSource(sourceList.last());
  connect(editor, &QTextEdit::textChanged, this, &TextTabs::saveData);
  connect(editor, &QTextEdit::cursorPositionChanged, this, &TextTabs::showPosition);
  tabWidget->addTab(editor, label);
}

void TextTabs::showSource(TextSource& source) {
  // setPlainText() emits textChanged at once; the flag keeps saveData() from taking that for
  // typing while shown is still the old text.
  settingText = true;
  setTextKeepingCursor(source.editor, *source.text);
  settingText = false;
  // The editor's form of the text (it may differ from the text in its line
  // ends or blanks), so that looking at it changes nothing.
  source.shown = source.editor->toPlainText();
  // For lines parted by CR LF the editor gives back LF alone: shown holds that form, taken the
  // original, and saveData() sees no edit.
  source.taken = *source.text;
}

void TextTabs::saveData() {
  if (!hasTexts() || settingText) return;
  for (TextSource& s : sourceList) {
    if (s.text == nullptr) continue;
    QString now = s.editor->toPlainText();
    if (now == s.shown) continue;
    *s.text = now;
    s.taken = now;
    s.shown = std::move(now);
    textSaved();
  }
}

void TextTabs::updateData() {
  if (!hasTexts()) return;
  for (TextSource& s : sourceList)
    if (s.text != nullptr) showSource(s);
}

void TextTabs::detachTexts() {
  saveData();
  for (TextSource& s : sourceList) s.text = nullptr;
}

void TextTabs::setSources(const QVector<TextWanted>& wanted) {
  QVector<TextSource> old = std::move(sourceList);
  sourceList.clear();
  QWidget* current = tabWidget->currentWidget();
  QVector<QString> labels;
  for (const TextWanted& w : wanted) {
    // The same test as in addEditor(), so that labels[i] and sourceList[i] stay paired.
    if (w.text == nullptr || w.title.trimmed().isEmpty()) continue;
    auto kept = std::find_if(old.begin(), old.end(), [&w](const TextSource& s) {
      return s.editor != nullptr && !s.key.isEmpty() && s.key == w.key;
    });
    if (kept == old.end()) {
      addEditor(w.text, w.title, w.label, w.pointSize, w.wrap, w.readOnly, w.key);
    } else {
      TextSource s = *kept;
      // Marks the editor as taken over: the loop below does not delete it, and a second entry with
      // the same key gets a new one.
      kept->editor = nullptr;
      s.text = w.text;
      s.title = w.title;
      s.editor->setReadOnly(w.readOnly);
      // Changed by something else meanwhile (a text set anew): taken again.
      if (*s.text != s.taken) showSource(s);
      sourceList.append(s);
    }
    labels.append(w.label);
  }
  for (TextSource& s : old) {
    if (s.editor == nullptr) continue;
    const int at = tabWidget->indexOf(s.editor);
    if (at >= 0) tabWidget->removeTab(at);
    delete s.editor;
  }
  // The tabs in the order of the texts, under their labels.
  for (int i = 0; i < sourceList.size(); ++i) {
    QTextEdit* editor = sourceList[i].editor;
    // Tabs before i are already in place. From A, B, C to C, A, B: C moves to 0 in the first pass
    // and the other two then fit.
    if (tabWidget->indexOf(editor) != i) {
      tabWidget->removeTab(tabWidget->indexOf(editor));
      tabWidget->insertTab(i, editor, labels[i]);
    } else if (tabWidget->tabText(i) != labels[i]) {
      tabWidget->setTabText(i, labels[i]);
    }
  }
  // Removing and inserting tabs can change the current one, so the tab shown before is selected
  // again if it is still there.
  if (current != nullptr && tabWidget->indexOf(current) >= 0) tabWidget->setCurrentWidget(current);
}

void TextTabs::clear() {
  // This takes the pages out without deleting them, hence the loop that follows; nothing is saved
  // first.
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
  // Each edit is already stored as it happens, so this finds only what saveData() had to skip
  // then, such as typing while hasTexts() was false.
  saveData();
}

void TextTabs::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  saveData();
}

}  // namespace qelgui
