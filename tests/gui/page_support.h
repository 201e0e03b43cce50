// Shared pieces of the front-end tests that work on the pages themselves:
// the field of an option on the Options page, and the step field of the
// Results page's bar ready to be typed into.
#pragma once

#include <QLineEdit>
#include <QSlider>
#include <QString>

#include "gui/core/options.h"
#include "gui/pages/results.h"
#include "gui/pages/settings.h"
#include "gui/widgets/optiontree.h"

namespace qelgui_test {

// The field of option `name` on the Options page `page`, its groups opened
// (null if none).
inline qelgui::OptionField* optionField(qelgui::Settings& page, const QString& name) {
  page.optionTree()->expandAll();
  for (qelgui::OptionField* f : page.findChildren<qelgui::OptionField*>())
    if (f->option() != nullptr && f->option()->name == name) return f;
  return nullptr;
}

// The step field of the bar `bar`, which follows the results at once and
// stands at step `at`: the field has the focus and its text is selected, so
// that what is typed replaces it.
inline QLineEdit* stepFieldAt(qelgui::TimeToolBar* bar, int at) {
  bar->setUpdateDelay(0);
  bar->onOutDataUpdate();
  bar->slider()->setValue(at);
  QLineEdit* step = bar->stepEdit();
  step->setFocus();
  step->selectAll();
  return step;
}

}  // namespace qelgui_test
