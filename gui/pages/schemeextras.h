// The Files page: one plain-text tab for every project text marked to be
// shown (configuration, mechanism, thermodynamic data); edits go straight
// back into the project's text.
#pragma once

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class QTabWidget;
class QTextEdit;

namespace qelgui {

class Scheme;

struct SESources {
  QString title;
  QString* text = nullptr;
  QTextEdit* editor = nullptr;
};

class SchemeExtras : public QWidget {
  Q_OBJECT
 public:
  explicit SchemeExtras(QWidget* parent = nullptr);
  ~SchemeExtras() override;

  void setScheme(Scheme* scheme);
  void addSource(QString* text, QString title, bool readOnly);
  QTabWidget* tabs() const { return tabWidget; }
  const QVector<SESources>& sources() const { return sourceList; }

 public slots:
  void schemeChanged();
  void saveData();
  void updateData();
  void clear();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<Scheme> scheme;
  QTabWidget* tabWidget = nullptr;
  QVector<SESources> sourceList;
};

}  // namespace qelgui
