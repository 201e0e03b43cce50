// Fuzz target: the reader of the result table (fort.29), which the front
// end polls while the engine is still writing it.  The first two bytes of
// the input choose how many pieces the rest is written in (the poll sees
// every partial line the engine may leave); after every poll all columns
// must hold the same number of values, and once the run has ended the
// columns must be the same as those of one read of the whole file.  The
// same text then comes back as the stored results of a project file.

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>

#include "gui/core/project.h"
#include "gui_harness.h"

using qelgui::OutData;
using qelgui::Project;

namespace {

[[noreturn]] void fail(const char* what) { qelkin::fuzz::check_failed("fuzz_gui_results", what); }

void check_rows(const Project& p) {
  const QVector<OutData>& out = p.getOutData();
  for (const OutData& c : out)
    if (c.values.size() != out.first().values.size()) fail("columns of different lengths");
}

bool same_value(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a == b); }

void check_same(const QVector<OutData>& a, const QVector<OutData>& b) {
  if (a.size() != b.size()) fail("polled and whole reads give different columns");
  for (qsizetype k = 0; k < a.size(); ++k) {
    if (a[k].name != b[k].name || a[k].values.size() != b[k].values.size())
      fail("polled and whole reads give different columns");
    for (qsizetype r = 0; r < a[k].values.size(); ++r)
      if (!same_value(a[k].values[r], b[k].values[r])) fail("polled and whole reads give different values");
  }
}

void write_file(const char* name, const QByteArray& bytes, QIODevice::OpenMode mode) {
  QFile f(QString::fromLatin1(name));
  if (!f.open(QIODevice::WriteOnly | mode)) fail("cannot write the table");
  f.write(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelgui::Options& options = qelkin::fuzz::gui_setup();
  if (size < 2) return 0;
  const unsigned pieces = 1 + data[0] % 8;
  const unsigned stride = 1 + data[1];
  const QByteArray table = qelkin::fuzz::as_bytes(data + 2, size - 2);
  const QString here = QDir::currentPath();

  // Polled while the engine writes: pieces of `stride` bytes, the last one
  // the whole rest.
  QVector<OutData> polled;
  {
    Project p(&options);
    if (!p.setPath(here)) fail("cannot use the working folder");
    write_file("fort.29", QByteArray(), QIODevice::Truncate);
    qsizetype at = 0;
    for (unsigned k = 0; k < pieces && at < table.size(); ++k) {
      const qsizetype len = k + 1 == pieces ? table.size() - at : std::min<qsizetype>(stride, table.size() - at);
      write_file("fort.29", table.mid(at, len), QIODevice::Append);
      at += len;
      QMetaObject::invokeMethod(&p, "readOutput");
      check_rows(p);
    }
    write_file("fort.29", table.mid(at), QIODevice::Append);
    p.testRead();  // the read at the end of the run
    check_rows(p);
    polled = p.getOutData();
  }
  {
    Project p(&options);
    if (!p.setPath(here)) fail("cannot use the working folder");
    p.testRead();
    check_rows(p);
    check_same(polled, p.getOutData());
  }
  // The stored results of a project file.
  {
    Project p(&options);
    p.setName(QStringLiteral("fuzz"));
    p.addExtra(QStringLiteral("OUTPUT_DATA"), QString::fromLatin1(table));
    QFile::remove(QStringLiteral("p.qelkin"));
    if (p.save(QStringLiteral("p.qelkin"))) {
      Project q(&options);
      if (!q.load(QStringLiteral("p.qelkin"))) fail("the saved project does not load");
      check_rows(q);
    }
  }
  qelkin::fuzz::gui_done();
  return 0;
}
