#include "gui/widgets/textedits.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace qelgui {

void setTextKeepingCursor(QTextEdit* editor, const QString& text) {
  if (editor->toPlainText() == text) return;
  QTextCursor cursor = editor->textCursor();
  cursor.clearSelection();
  editor->setPlainText(text);
  // The remembered position may lie beyond the new text's end.
  cursor.setPosition(qMin(cursor.position(), editor->document()->characterCount() - 1));
  editor->setTextCursor(cursor);
}

}  // namespace qelgui
