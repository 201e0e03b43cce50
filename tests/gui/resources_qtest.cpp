// Every resource path the front end's sources name (":/images/...",
// ":/Logo/...", the description files) is embedded in the program, and every
// icon among them is a picture that loads.

#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>

#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

class ResourcesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyNamedResourceIsEmbedded() {
    static const QRegularExpression named(QStringLiteral("\":(/[A-Za-z0-9_./-]+)\""));
    QMap<QString, QString> paths;  // resource -> the source naming it
    QDirIterator it(QString::fromStdString(qelkin::testing::source_dir() + "/gui"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      if (file.contains(QLatin1String("/tools/"))) continue;
      const QString text = QString::fromUtf8(qelgui_test::readAll(file));
      for (auto m = named.globalMatch(text); m.hasNext();) paths.insert(QLatin1Char(':') + m.next().captured(1), file);
    }
    QVERIFY(paths.size() >= 30);
    for (auto p = paths.begin(); p != paths.end(); ++p) {
      QVERIFY2(QFile::exists(p.key()), qPrintable(p.key() + QLatin1String(" named in ") + p.value()));
      if (!p.key().endsWith(QLatin1String(".png"))) continue;
      const QImage image(p.key());
      QVERIFY2(!image.isNull() && image.width() >= 32, qPrintable(p.key()));
      QVERIFY(!QIcon(p.key()).pixmap(32).isNull());
      // Not a blank square: some pixels are drawn.
      int drawn = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
      QVERIFY2(drawn > 100, qPrintable(p.key()));
    }
  }
};

QELGUI_TEST_MAIN(ResourcesTest)
#include "resources_qtest.moc"
