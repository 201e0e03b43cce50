// Damaged and hostile files the front end reads (project and scheme files,
// the texts they keep): each one is refused or cut short with a message in
// the log, never a crash, a hang or a huge allocation.  The fixtures are
// inputs the fuzz targets of these readers once failed on.

#include <QTemporaryDir>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;
using qelgui_test::LogCapture;

namespace {

QByteArray fixture(const char* name) {
  const QByteArray bytes = qelgui_test::readAll(QStringLiteral(QELKIN_TEST_DIR "/fixtures/hostile/") + name);
  if (bytes.isEmpty()) qFatal("fixture %s missing", name);
  return bytes;
}

}  // namespace

class HostileTest : public QObject {
  Q_OBJECT

  Options* opts = nullptr;

 private slots:
  void initTestCase() {
    opts = new Options;
    QVERIFY(opts->loadOptions(QStringLiteral(":/optstruct.xml")));
  }
  void cleanupTestCase() { delete opts; }

  // The settings text of a project file: a value whose kind a project never
  // stores, here a list of texts announcing 2^31 - 1 of them, is not read;
  // the settings before it are.
  void settingsOfAKindNeverStored() {
    LogCapture log;
    Project p(opts);
    p.addExtra(QStringLiteral("SETTINGS"), QString::fromLatin1(fixture("settings_huge_list.bin").toBase64()));
    QVERIFY(!p.hasSetting(QStringLiteral("curves")));
    QCOMPARE(p._settingsList().size(), 1);
    QCOMPARE(p.getSetting(QStringLiteral("Width")).toInt(), 3);
    QVERIFY(log.lines(2).contains(QStringLiteral(
        "Project::_settingsList(). The setting \"curves\" holds a value of kind 11 that a project does not "
        "store, or more elements than the file holds: it and the settings after it are not read. ")));
    // The kinds the program stores still come back.
    p.setSetting(QStringLiteral("Graph"), QStringList{QStringLiteral("t(s)"), QStringLiteral("T(K)")});
    p.setSetting(QStringLiteral("Width"), 2.5f);
    p.setSetting(QStringLiteral("None"), QVariant());
    QCOMPARE(p.getSetting(QStringLiteral("Graph")).toStringList(),
             (QStringList{QStringLiteral("t(s)"), QStringLiteral("T(K)")}));
    QCOMPARE(p.getSetting(QStringLiteral("Width")).toFloat(), 2.5f);
    QCOMPARE(p._settingsList().size(), 3);
  }
};

QELGUI_TEST_MAIN(HostileTest)
#include "hostile_qtest.moc"
