// Fuzz target: the encoded texts a project file keeps among its extras and
// the front end decodes when it opens one: the profiles (PROFILES_DATA_n)
// and the project settings (SETTINGS), both Base64 of a binary stream.  The
// input is the stream itself.

#include <QString>

#include "gui/core/profile.h"
#include "gui/core/project.h"
#include "gui_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelgui::Options& options = qelkin::fuzz::gui_setup();
  const QString encoded = QString::fromLatin1(qelkin::fuzz::as_bytes(data, size).toBase64());
  const QVector<qelgui::Profile*> profiles = qelgui::Profile::decode(encoded);
  for (const qelgui::Profile* p : profiles) p->encode();
  qDeleteAll(profiles);
  {
    qelgui::Project p(&options);
    p.addExtra(QStringLiteral("SETTINGS"), encoded);
    p.hasSetting(QStringLiteral("curves"));
    p.setSetting(QStringLiteral("curves"), QVariant(1));
  }
  qelkin::fuzz::gui_done();
  return 0;
}
