#pragma once
// Helpers shared by the pages that edit whole texts.

#include <QString>

class QTextEdit;

namespace qelgui {

// Replaces the editor's text when it differs, keeping the cursor where it was
// (or at the end when the new text is shorter).
void setTextKeepingCursor(QTextEdit* editor, const QString& text);

}  // namespace qelgui
