#include "gui/pages/schemeextras.h"

#include "gui/core/scheme.h"

namespace qelgui {

SchemeExtras::SchemeExtras(QWidget* parent) : TextTabs(parent) {}

void SchemeExtras::setScheme(Scheme* s) {
  if (scheme) {
    disconnect(scheme, &Scheme::extrasChanged, this, &SchemeExtras::schemeChanged);
    disconnect(scheme, &Scheme::aboutToClear, this, &SchemeExtras::textsAboutToGo);
    disconnect(scheme, &Scheme::extrasAboutToChange, this, &SchemeExtras::textsMayMove);
  }
  scheme = s;
  saveData();
  clear();
  if (scheme) {
    connect(scheme, &Scheme::extrasChanged, this, &SchemeExtras::schemeChanged);
    // The editors are bound to the scheme's texts, which may be freed (the
    // editors go first, and come back with the texts) or moved (the editors
    // let go of them, and take them again where they are).
    connect(scheme, &Scheme::aboutToClear, this, &SchemeExtras::textsAboutToGo);
    connect(scheme, &Scheme::extrasAboutToChange, this, &SchemeExtras::textsMayMove);
    schemeChanged();
  }
}

void SchemeExtras::textsAboutToGo() {
  saveData();
  clear();
}

void SchemeExtras::textsMayMove() { detachTexts(); }

void SchemeExtras::schemeChanged() {
  if (!scheme) return;
  // The editors of the texts shown before stay (a text added or removed
  // beside them, such as the results at a run's end or the profiles at a
  // save, takes nothing of what is typed in them).
  QVector<TextWanted> wanted;
  for (const QString& id : scheme->getExtrasList()) {
    SchemeExtra* extra = scheme->getExtra(id);
    if (extra == nullptr || !extra->hasFlag(SchemeExtra::Shown)) continue;
    wanted.append(TextWanted{id, scheme->pointerToExtra(id), extra->detail, extra->detail, 10, false,
                             !extra->hasFlag(SchemeExtra::Editable)});
  }
  setSources(wanted);
}

void SchemeExtras::addSource(QString* text, QString title, bool readOnly) {
  addEditor(text, title, title, 10, false, readOnly);
}

bool SchemeExtras::showTextLine(const QString& id, int line) {
  if (!scheme || !scheme->hasExtra(id)) return false;
  return showLine(scheme->pointerToExtra(id), line);
}

void SchemeExtras::textSaved() { scheme->setUnsaved(); }

}  // namespace qelgui
