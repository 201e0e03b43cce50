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
  QString* text = nullptr;
  QTextEdit* editor = nullptr;
  // The editor's text as it was when it last took or gave back the text:
  // only an edit since then goes back into the text.
  QString shown;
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
                 bool readOnly);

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
