#include "gui/pages/schemeextras.h"

#include "gui/core/scheme.h"

namespace qelgui {

SchemeExtras::SchemeExtras(QWidget* parent) : TextTabs(parent) {}

void SchemeExtras::setScheme(Scheme* s) {
  if (scheme) {
    disconnect(scheme, &Scheme::extrasChanged, this, &SchemeExtras::schemeChanged);
    disconnect(scheme, &Scheme::aboutToClear, this, &SchemeExtras::textsAboutToGo);
    disconnect(scheme, &Scheme::extrasAboutToChange, this, &SchemeExtras::textsAboutToGo);
  }
  scheme = s;
  saveData();
  clear();
  if (scheme) {
    connect(scheme, &Scheme::extrasChanged, this, &SchemeExtras::schemeChanged);
    // The editors are bound to the scheme's texts, which may be freed or
    // moved: they go first, and come back with the texts.
    connect(scheme, &Scheme::aboutToClear, this, &SchemeExtras::textsAboutToGo);
    connect(scheme, &Scheme::extrasAboutToChange, this, &SchemeExtras::textsAboutToGo);
    schemeChanged();
  }
}

void SchemeExtras::textsAboutToGo() {
  saveData();
  clear();
}

void SchemeExtras::schemeChanged() {
  if (!scheme) return;
  clear();
  for (const QString& id : scheme->getExtrasList()) {
    SchemeExtra* extra = scheme->getExtra(id);
    if (extra == nullptr || !extra->hasFlag(SchemeExtra::Shown)) continue;
    addSource(scheme->pointerToExtra(id), extra->detail, !extra->hasFlag(SchemeExtra::Editable));
  }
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
