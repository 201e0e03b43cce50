#pragma once
// Common ground of the fuzz targets of the front end's readers: on top of
// harness.h (private folder, quiet standard streams) one headless
// application for the whole process, the option catalogue and translations
// the program loads at start, and the program's log, emptied after every
// input so that the messages of one input do not pile up.

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "gui/core/log.h"
#include "gui/core/options.h"
#include "gui/core/translation.h"
#include "harness.h"

namespace qelkin::fuzz {

// The catalogue (a widget, so the application is a full one on the
// offscreen platform).
inline qelgui::Options& gui_setup() {
  static qelgui::Options* options = [] {
    setup();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qelkin-fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    qelgui::gLog.consoleOutput(false);
    qInstallMessageHandler(qelgui::logOutput);
    if (!qelgui::translator.load(QStringLiteral(":/translate.xml"))) std::abort();
    auto* o = new qelgui::Options;
    if (!o->loadOptions(QStringLiteral(":/optstruct.xml"))) std::abort();
    return o;
  }();
  return *options;
}

// The log's lines of this input, for the report of a failed check.
inline void dump_log() {
  qelgui::gLog.flush();
  for (const qelgui::LogMessage& m : qelgui::gLog.getMessages())
    std::fprintf(stderr, "log: %s\n", m.text.toLocal8Bit().constData());
}

// A check of a target failed: the log of the input, the failure, the end.
[[noreturn]] inline void check_failed(const char* target, const char* what) {
  dump_log();
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

// Ends one input: the log's lines are dropped.
inline void gui_done() {
  qelgui::gLog.flush();
  qelgui::gLog.clear();
  qelgui::resetLastLogMessage();
}

inline QByteArray as_bytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace qelkin::fuzz
