// The Home page: recent projects and the project templates of the schemes
// file as clickable bars, and the project's load, save and save-as.
#pragma once

#include <QAbstractButton>
#include <QItemDelegate>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QListWidget;
class QTimer;

namespace qelgui {

class Project;
class Scheme;

class ListDelegateEditor : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ListDelegateEditor(QWidget* parent = nullptr);
  void setText(const QString& t) { text_ = t; update(); }
  QString text() const { return text_; }
  void setData(const QVariant& d) { data_ = d; }
  QVariant data() const { return data_; }

  static void paint(QPainter* painter, const QRect& rect, const QString& text, QFont font, int kind);

 signals:
  void clicked(QVariant& data);

 private slots:
  void hasClick();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QVariant data_;
};

class ListDelegate : public QItemDelegate {
  Q_OBJECT
 public:
  explicit ListDelegate(QWidget* parent = nullptr) : QItemDelegate(parent) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 signals:
  void activated();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
};

class Starter : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHistorySize = 20;

  Starter(Project* project, QString schemesFile, QWidget* parent = nullptr);
  ~Starter() override;

  const QStringList& history() const { return hist; }
  QListWidget* projectList() const { return lwProjects; }
  QListWidget* schemeList() const { return lwSchemes; }
  const QVector<Scheme*>& schemes() const { return loaded; }
  // The settings file that holds the history.
  static QString settingsFile();

 signals:
  void selected();

 public slots:
  void loadProject();
  void saveProject();
  void saveAsProject();
  void checkFiles();
  void projectSelected(QVariant& v);
  void schemeSelected(QVariant& v);
  void advancedSelected();

 public:
  void loadHistory();
  void saveHistory();
  void updateHistory();
  void updatePrjList();
  void loadSchemeList();
  bool _loadProject(QString file);
  bool selectPath();
  // Before the project is replaced: true when it may go (saved, nothing to
  // save, or the user chose Save and it was saved, or Discard).
  bool mayReplaceProject();
  // A modified project with a name: the user is asked whether to save it
  // first (the question's window under PARENT); true when it may go (nothing
  // to save, Discard, or Save and it was saved).
  bool changesSavedOrDiscarded(QWidget* parent);
  // A run in progress ends before its project is replaced or closed: the
  // user is asked (info says what would stop it), and when the user agrees
  // the run is stopped and its results so far are kept in the project.
  // True when no run goes on or it has been stopped.
  static bool mayStopRun(Project* project, QWidget* parent, const QString& info);
  // The file name a save dialog gave, with ".qelkin" added when it has no extension.
  static QString withExtension(const QString& file);
  // The folder the file dialogs open in: the project's, else that of the
  // most recent project, else the home folder.
  QString dialogFolder() const;

 private:
  bool _saveTo(const QString& file, bool toHistory);
  enum OnDiskAnswer { Overwrite, SaveElsewhere, CancelSave };
  OnDiskAnswer askAboutChangedFile(const QString& file);
  // True when the file name ends in the project extension; otherwise the
  // user is told so.
  static bool extensionOk(const QString& file, QWidget* parent = nullptr);

  Project* project = nullptr;
  QString schemesFile;
  QVector<Scheme*> loaded;
  QStringList hist;
  // Files this front end put in front of the history since it last wrote it
  // (the oldest first): what it adds to the stored history, which other
  // front ends may have changed meanwhile.
  QStringList touched;
  QListWidget* lwProjects = nullptr;
  QListWidget* lwSchemes = nullptr;
  QTimer* timer = nullptr;
};

}  // namespace qelgui
