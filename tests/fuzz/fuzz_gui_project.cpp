// Fuzz target: the reader of the scheme data file, which the front end
// opens as its schemes file (schemes.dat) and as a project file (*.qelkin).
// Every scheme of the input is read; the project is opened from it, with
// its stored results, profiles and settings; what could be read is saved
// and must read back the same (a record built from damaged data would be
// written back into the user's file).

#include <QFile>
#include <cstdio>

#include "gui/core/project.h"
#include "gui_harness.h"

using qelgui::Project;
using qelgui::Scheme;

namespace {

struct Shape {
  QString name;
  int nodes = 0;
  qsizetype species = 0;
  QStringList extras;
};

Shape shape(const Scheme& s) {
  return {s.getName(), Scheme::_nodesCount(s.getNodes()), s.getSpecies().size(), s.getExtrasList().toList()};
}

[[noreturn]] void differ(const char* what) {
  qelkin::fuzz::dump_log();
  std::fprintf(stderr, "fuzz_gui_project: the saved file reads back with other %s\n", what);
  std::abort();
}

void check_same(const Shape& a, const Shape& b) {
  if (a.name != b.name) differ("name");
  if (a.nodes != b.nodes) differ("nodes");
  if (a.species != b.species) differ("species");
  if (a.extras != b.extras) differ("extras");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelgui::Options& options = qelkin::fuzz::gui_setup();
  const QString in = QStringLiteral("in.qelkin"), out = QStringLiteral("out.qelkin");
  qelkin::fuzz::put_file("in.qelkin", qelkin::fuzz::as_text(data, size));
  QFile::remove(out);

  // The schemes file: every scheme, each saved into a new file on its own.
  QVector<Scheme*> all = Scheme::loadAll(in, &options);
  for (Scheme* s : all) {
    QFile::remove(out);
    if (!s->save(out)) continue;
    const QVector<Scheme*> back = Scheme::loadAll(out, &options);
    if (back.size() != 1) differ("number of schemes");
    check_same(shape(*s), shape(*back[0]));
    qDeleteAll(back);
  }
  qDeleteAll(all);

  // The project file.
  {
    Project p(&options);
    if (p.load(in)) {
      p.hasSetting(QStringLiteral("curves"));
      for (int i = 0; i < p.profileCount(); ++i) p.getProfile(i)->encode();
      QFile::remove(out);
      if (p.save(out)) {
        Project q(&options);
        if (!q.load(out)) differ("number of schemes");
        if (q.getOutData().size() != p.getOutData().size()) differ("result columns");
        if (q.profileCount() != p.profileCount()) differ("profiles");
      }
    }
  }
  qelkin::fuzz::gui_done();
  return 0;
}
