#pragma once
// A page of project texts in tabs, one plain-text editor per text: edits go
// straight back into the text, the editors take the texts again when the
// page is shown and give back what was edited when it is hidden or closed.
// Looking at a text is no edit: the text and its owner are left as they are.

#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QTabWidget;
class QTextEdit;

namespace qelgui {

struct TextSource {
  QString title;
  // Null while the texts may be moving (between detachTexts() and
  // setSources()): nothing is taken from or given back to it then.
  QString* text = nullptr;
  QTextEdit* editor = nullptr;
  // The editor's text as it was when it last took or gave back the text:
  // only an edit since then goes back into the text.
  QString shown;
  // Which text of its owner the editor shows (its identifier), so that the
  // editor stays with it when the owner's texts are listed anew.
  QString key;
  // The text as it was when the editor last took it or gave it back: when
  // the text still reads so, the editor keeps its cursor, focus and undo.
  QString taken;
};

// A text the page is to show, for setSources().
struct TextWanted {
  QString key;
  QString* text = nullptr;
  QString title;
  QString label;
  int pointSize = 10;
  bool wrap = false;
  bool readOnly = false;
};

class TextTabs : public QWidget {
  Q_OBJECT
 public:
  explicit TextTabs(QWidget* parent = nullptr);
  ~TextTabs() override;

  QTabWidget* tabs() const { return tabWidget; }
  // Where the cursor of the text shown stands ("Line 8, column 1"), under the tabs.
  QLabel* positionLabel() const { return position; }
  // Shows the tab of TEXT with its line LINE (from 1) chosen and the cursor
  // at its start; false when no tab shows that text or it has no such line.
  bool showLine(const QString* text, int line);
  const QVector<TextSource>& sources() const { return sourceList; }

 public slots:
  void saveData();
  void updateData();
  void clear();

 protected:
  // Whether the owner of the texts is still there: without it, nothing is
  // taken from or given back to the texts.
  virtual bool hasTexts() const { return false; }
  // After an editor's text went back into its text.
  virtual void textSaved() {}
  // A tab LABEL for TEXT (none for a missing text or an empty TITLE), in a
  // monospaced font of POINTSIZE.
  void addEditor(QString* text, const QString& title, const QString& label, int pointSize, bool wrap,
                 bool readOnly, const QString& key = QString());
  // The texts may be freed or moved (a text of their owner is added or
  // removed): what was typed goes into them first, and the editors stay,
  // bound to no text until setSources() binds them again.
  void detachTexts();
  // The tabs show WANTED, in its order. An editor of a text it showed before
  // (the same key) stays, with its cursor, focus and undo; it takes the text
  // anew only when the text changed meanwhile. The other editors go, and the
  // texts new to the page get editors of their own.
  void setSources(const QVector<TextWanted>& wanted);

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Sets an editor's text from its source; not an edit.
  void showSource(TextSource& source);
  void showPosition();
  QTabWidget* tabWidget = nullptr;
  QLabel* position = nullptr;
  QVector<TextSource> sourceList;
  bool settingText = false;
};

}  // namespace qelgui
