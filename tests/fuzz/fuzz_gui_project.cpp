// Fuzz target: the reader of the scheme data file, which the front end
// opens as its schemes file (schemes.dat) and as a project file (*.qelkin).
// Every scheme of the input is read; the project is opened from it, with
// its stored results, profiles and settings; what could be read is saved
// and must read back the same (a record built from damaged data would be
// written back into the user's file).  The input is read as it is, and once
// more with every check sum and text length made right, so that the
// records behind the check sums are reached too.

#include <QFile>
#include <string>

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
  qelkin::fuzz::check_failed("fuzz_gui_project", (std::string("the saved file reads back with other ") + what).c_str());
}

void check_same(const Shape& a, const Shape& b) {
  if (a.name != b.name) differ("name");
  if (a.nodes != b.nodes) differ("nodes");
  if (a.species != b.species) differ("species");
  if (a.extras != b.extras)
    differ(qPrintable(QStringLiteral("extras: %1 | %2").arg(a.extras.join(QLatin1Char(',')), b.extras.join(QLatin1Char(',')))));
}

// The input with every check sum (and the length field of every extra)
// written as a sound file has them, as far as its records can be walked.
class Checks {
 public:
  explicit Checks(QByteArray bytes) : b_(std::move(bytes)) {}

  QByteArray fixed() {
    quint32 version = 0, count = 0;
    if (!text() || !word(version) || !word(count) || (version != 2 && version != 3)) return b_;
    for (quint32 i = 0; i < count; ++i) {
      quint32 sum = 0, n[3] = {0, 0, 0};
      if (!text(&sum) || !text(&sum) || !word(n[0]) || !word(n[1]) || !word(n[2])) break;
      if (!put(sum + n[0] + n[1] + n[2])) break;
      if (!species(n[0]) || !nodes(n[1]) || !extras(n[2], version)) break;
    }
    return b_;
  }

 private:
  bool word(quint32& v) {
    if (at_ + 4 > b_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<uchar>(b_[at_ + k]);
    at_ += 4;
    return true;
  }
  bool byte(quint32& v) {
    if (at_ + 1 > b_.size()) return false;
    v = b_[at_++] != 0;
    return true;
  }
  bool put(quint32 v) {
    if (at_ + 4 > b_.size()) return false;
    for (int k = 0; k < 4; ++k) b_[at_ + k] = static_cast<char>(v >> (24 - 8 * k));
    at_ += 4;
    return true;
  }
  // A text; its check sum is added to *sum, its length in code units kept.
  bool text(quint32* sum = nullptr) {
    quint32 n = 0;
    if (!word(n)) return false;
    units_ = 0;
    if (n == 0xFFFFFFFFu) return true;
    if (n % 2 != 0 || n > static_cast<quint32>(b_.size() - at_)) return false;
    units_ = n / 2;
    for (quint32 k = 0; k < n; k += 2)
      if (sum) *sum += static_cast<quint32>(static_cast<uchar>(b_[at_ + k]) << 8 | static_cast<uchar>(b_[at_ + k + 1]));
    at_ += n;
    return true;
  }
  bool species(quint32 count) {
    for (quint32 i = 0; i < count; ++i) {
      quint32 sum = 0;
      if (!text(&sum) || !put(sum)) return false;
    }
    return true;
  }
  bool nodes(quint32 count) {
    for (quint32 i = 0; i < count; ++i) {
      quint32 sum = 0, id = 0, group = 0, parent = 0, enabled = 0;
      if (!word(id) || !text(&sum) || !byte(group) || !word(parent) || !text(&sum) || !text(&sum) || !byte(enabled))
        return false;
      if (!put(sum + id + group + parent + enabled)) return false;
    }
    return true;
  }
  bool extras(quint32 count, quint32 version) {
    for (quint32 i = 0; i < count; ++i) {
      quint32 sum = 0, length = 0;
      if (!text(&sum)) return false;
      if (version == 3) {
        if (!text(&sum) || !text(&sum) || at_ + 2 > b_.size()) return false;
        sum += static_cast<quint32>(static_cast<uchar>(b_[at_]) << 8 | static_cast<uchar>(b_[at_ + 1]));
        at_ += 2;
      }
      const qsizetype lengthAt = at_;
      if (!word(length) || !text(&sum)) return false;
      const qsizetype end = at_;
      at_ = lengthAt;
      put(units_);
      at_ = end;
      if (!put(sum + units_)) return false;
    }
    return true;
  }

  QByteArray b_;
  qsizetype at_ = 0;
  quint32 units_ = 0;
};

void read_all(qelgui::Options& options, const QByteArray& bytes) {
  const QString in = QStringLiteral("in.qelkin"), out = QStringLiteral("out.qelkin");
  qelkin::fuzz::put_file("in.qelkin", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelgui::Options& options = qelkin::fuzz::gui_setup();
  const QByteArray raw = qelkin::fuzz::as_bytes(data, size);
  read_all(options, raw);
  const QByteArray fixed = Checks(raw).fixed();
  if (fixed != raw) read_all(options, fixed);
  qelkin::fuzz::gui_done();
  return 0;
}
