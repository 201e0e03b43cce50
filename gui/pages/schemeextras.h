// The Files page: one plain-text tab for every project text marked to be
// shown (configuration, mechanism, thermodynamic data); edits go straight
// back into the project's text.
#pragma once

#include <QPointer>
#include <QString>

#include "gui/widgets/texttabs.h"

namespace qelgui {

class Scheme;

using SESources = TextSource;

class SchemeExtras : public TextTabs {
  Q_OBJECT
 public:
  explicit SchemeExtras(QWidget* parent = nullptr);

  void setScheme(Scheme* scheme);
  void addSource(QString* text, QString title, bool readOnly);
  // Shows line LINE (from 1) of the scheme's text ID; false when there is none.
  bool showTextLine(const QString& id, int line);

 public slots:
  void schemeChanged();
  // Before the scheme's texts are freed (the scheme cleared, replaced or
  // read anew): what was typed goes into them, and the editors bound to
  // them go.
  void textsAboutToGo();
  // Before a text is added to the scheme or removed from it (a run's
  // results stored, profiles saved): the texts may move, so what was typed
  // goes into them; the editors stay, and are bound to the texts again when
  // the list of texts has changed, each with its cursor, focus and undo.
  void textsMayMove();

 protected:
  bool hasTexts() const override { return !scheme.isNull(); }
  void textSaved() override;

 private:
  QPointer<Scheme> scheme;
};

}  // namespace qelgui
