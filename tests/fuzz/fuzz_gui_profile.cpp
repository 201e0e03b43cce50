// Fuzz target: cutting profiles from the state-block file (fort.18) of a
// run, as the project keeps it (read line by line as Latin-1, each line cut
// at its first NUL byte).  Every block the marks find becomes a profile;
// each one must come back unchanged from its encoded form, which is what
// the project file keeps.

#include <QString>
#include <cstring>

#include "gui/core/profile.h"
#include "gui_harness.h"

using qelgui::OutData;
using qelgui::Profile;

namespace {

[[noreturn]] void fail(const char* what) { qelkin::fuzz::check_failed("fuzz_gui_profile", what); }

QString as_kept(const QByteArray& bytes) {
  QString text;
  for (QByteArray line : bytes.split('\n')) {
    const qsizetype zero = line.indexOf('\0');
    if (zero >= 0) line.truncate(zero);
    text += QString::fromLatin1(line) + QLatin1Char('\n');
  }
  text.chop(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelgui::Options& options = qelkin::fuzz::gui_setup();
  const QString text = as_kept(qelkin::fuzz::as_bytes(data, size));
  const QString& start = options.getProfilestart();
  const QString& end = options.getProfileend();
  constexpr int kRows = 24;
  QVector<OutData> columns(3);
  for (int k = 0; k < columns.size(); ++k) {
    columns[k].name = QStringLiteral("c%1").arg(k);
    for (int r = 0; r < kRows; ++r) columns[k].values.append(static_cast<float>(r * 0.5 + k));
  }
  for (int step = 0; step <= kRows; ++step) {
    Profile p;
    if (p.newProfile(QStringLiteral(" step %1 ").arg(step), &columns, &text, step, start, end) != 0) continue;
    if (!p.getText().startsWith(start) || !p.getText().endsWith(end)) fail("a block without its marks");
    const QVector<Profile*> back = Profile::decode(p.encode());
    if (back.size() != 1) fail("an encoded profile does not decode");
    const Profile& q = *back[0];
    if (q.getName() != p.getName() || q.getText() != p.getText() || q.getValues().size() != p.getValues().size())
      fail("an encoded profile decodes to another one");
    for (qsizetype k = 0; k < q.getValues().size(); ++k)
      if (q.getValues()[k].name != p.getValues()[k].name || q.getValues()[k].value != p.getValues()[k].value)
        fail("an encoded profile decodes to other values");
    qDeleteAll(back);
  }
  qelkin::fuzz::gui_done();
  return 0;
}
