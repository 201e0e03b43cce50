/*
 * Replaces an editor's text without needless resets, and puts a check for empty clipboard data in
 * front of both of Qt's paste hooks.
 */
#include "gui/widgets/textedits.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace qelgui {

void setTextKeepingCursor(QTextEdit* editor, const QString& text) {
  // setPlainText() would drop the undo history, so an equal text is left alone.
  if (editor->toPlainText() == text) return;
  QTextCursor cursor = editor->textCursor();
  cursor.clearSelection();
  editor->setPlainText(text);
  // The remembered position may lie beyond the new text's end.
  cursor.setPosition(qMin(cursor.position(), editor->document()->characterCount() - 1));
  editor->setTextCursor(cursor);
}

bool PasteSafeTextEdit::hasSomethingToPaste(const QMimeData* source) {
  return source != nullptr && !source->formats().isEmpty();
}

bool PasteSafeTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  // The check comes first, so Qt's version never sees data without formats.
  return hasSomethingToPaste(source) && QTextEdit::canInsertFromMimeData(source);
}

void PasteSafeTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!hasSomethingToPaste(source)) return;
  QTextEdit::insertFromMimeData(source);
}

}  // namespace qelgui
