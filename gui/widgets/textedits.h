#pragma once
// Helpers shared by the pages that edit whole texts.

#include <QString>
#include <QTextEdit>

class QMimeData;

namespace qelgui {

// Replaces the editor's text when it differs, keeping the cursor where it was
// (or at the end when the new text is shorter).
void setTextKeepingCursor(QTextEdit* editor, const QString& text);

// A text editor that pastes only what holds something to paste. A clipboard
// that nobody owns (nothing copied yet in this session, or the program that
// copied has ended) hands over data without a single format, and Qt 6.4's
// own paste reads the first format of that empty list and ends the program;
// here such a paste (Ctrl+V, Shift+Insert, the context menu, a drop) leaves
// the text as it is.
class PasteSafeTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  using QTextEdit::QTextEdit;
  // Whether `source` holds anything a paste could insert.
  static bool hasSomethingToPaste(const QMimeData* source);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace qelgui
