/*
 * Reads the XML configuration into groups of options, chemical elements, file templates and
 * executors, and answers lookups on them. loadOptions() parses the document, and readNode() hands
 * each section to its own reader, which walks the children through forEachChild() and warns about
 * unknown tags. loadOptions() then completes the data with on and off values, the element order,
 * the boundary conditions and the executor paths. Pointers handed out by the lookups lead into the
 * stored lists, so they hold only until the next load.
 */
#include "gui/core/options.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "gui/core/log.h"
#include "gui/core/translation.h"

namespace qelgui {

namespace {

// Shared by all Options objects; while it is empty, executorFolder() uses the folder of the
// program.
QString gExecutorFolder;

// An element without content counts as absent: an empty default tag leaves the preset value in
// place, and an empty unknown tag gives no warning.
bool skipNode(const QDomNode& n) { return !n.isElement() || !n.hasChildNodes(); }

// Calls visit(child, its element, its tag in lower case) for every child of
// node that is an element with content.
template <class Visit>
void forEachChild(const QDomNode& node, Visit&& visit) {
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (skipNode(n)) continue;
    const QDomElement e = n.toElement();
    visit(n, e, e.tagName().toLower());
  }
}

}  // namespace

// Only type 1 (menu) has texts for its values. The comparison ignores outer blanks but not case,
// and a value that is not in the list is returned unchanged.
QString OOption::valueText(const QString& v) const {
  if (type != 1) return v;
  for (const OValue& val : values)
    if (val.value.trimmed() == v.trimmed()) return val.text;
  return v;
}

Options::Options(QWidget* parent) : QWidget(parent) {}

void Options::setExecutorFolder(const QString& folder) { gExecutorFolder = folder; }

QString Options::executorFolder() {
  if (!gExecutorFolder.isEmpty()) return gExecutorFolder;
  return QCoreApplication::applicationDirPath();
}

// A path that exists is taken as it is. Otherwise "solver.x" is also looked for as "solver" in the
// folder and then as "../solver/solver". If nothing is found, the direct path comes back, so the
// result need not exist.
QString Options::resolveExecutor(const QString& folder, const QString& path) {
  const QDir dir(folder);
  const QString direct = dir.filePath(path);
  if (QFileInfo::exists(direct)) return direct;
  if (path.endsWith(QLatin1String(".x")) && !path.contains(QLatin1Char('/'))) {
    const QString stem = path.left(path.size() - 2);
    const QStringList candidates = {dir.filePath(stem), dir.filePath(QStringLiteral("../%1/%1").arg(stem))};
    // isFile() is needed because a folder may bear the program's name without the ending.
    for (const QString& c : candidates)
      if (QFileInfo(c).isFile()) return QDir::cleanPath(c);
  }
  return direct;
}

bool Options::loadOptions(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    logCritical({"Options::loadOptions(). Cannot open", file});
    return false;
  }
  QDomDocument doc;
  QString error;
  int line = 0, column = 0;
  if (!doc.setContent(&f, false, &error, &line, &column)) {
    logCritical({"Options::loadOptions(). XML Error (row", line, ", col", column, "):", error});
    return false;
  }
  // Cleared only after the file has been parsed, so an unreadable or malformed file leaves the
  // earlier configuration in place. A document without any group fails later, when these lists are
  // already empty.
  groups.clear();
  files.clear();
  elements.clear();
  elementOrder.clear();
  // It points into groups, which has just been emptied.
  durationOption = nullptr;

  // The count includes groups skipped for lack of a name, so zero means that no group with content
  // was found at all.
  if (readNode(doc.documentElement()) == 0) {
    logCritical({"Options::loadOptions(). No valid configuration have been found. Aborting ..."});
    return false;
  }

  for (OGroup& g : groups) {
    if (g.options.isEmpty()) logWarning({"Options::loadOptions(). Group", g.name, "has no Options"});
    for (OOption& o : g.options) {
      // An option without values becomes a plain switch: ON gets number 0 and the OFF appended
      // below gets 1. An option with three values numbered 0 to 2 gets OFF as number 3. The
      // boundary conditions are added after this loop and so receive neither.
      if (o.values.isEmpty()) {
        OValue on;
        on.number = 0;
        on.value = tr_(QStringLiteral("ON"));
        on.text = tr_(QStringLiteral("ENABLE"));
        on.detail = tr_(QStringLiteral("ENABLE_OPT"));
        o.values.append(on);
      }
      OValue off;
      off.number = static_cast<int>(o.values.size());
      off.value = tr_(QStringLiteral("OFF"));
      off.text = tr_(QStringLiteral("DISABLE"));
      off.detail = tr_(QStringLiteral("DISABLE_OPT"));
      o.values.append(off);
    }
  }

  // Element orders: sorted list and the matching order (longer symbols first).
  elementOrder = elements;
  elements.sort();
  int width = 1;
  // The keys are comparable only when all are computed with the same width, that of the longest
  // symbol.
  for (const QString& s : std::as_const(elementOrder)) width = std::max(width, static_cast<int>(s.size()));
  for (int i = 0; i < elementOrder.size(); ++i) {
    // key always belongs to the symbol now at position i, so it has to follow each swap.
    int key = _scc(elementOrder[i], width);
    for (int j = i + 1; j < elementOrder.size(); ++j) {
      const int kj = _scc(elementOrder[j], width);
      if (kj < key) {
        elementOrder.swapItemsAt(i, j);
        key = kj;
      }
    }
  }

  // The built-in group of boundary conditions.
  OGroup bc;
  // The highest index is searched for because skipped groups leave gaps: groups 0 and 2 make this
  // one 3, where the size of the list would give 2.
  int maxIndex = -1;
  for (const OGroup& g : std::as_const(groups)) maxIndex = std::max(maxIndex, g.index);
  bc.index = groups.isEmpty() ? 1 : maxIndex + 1;
  bc.name = QStringLiteral("BCOND");
  bc.text = tr_(QStringLiteral("BOUND_COND"));
  struct BcRow {
    int number;
    const char* name;
    QString text;
    const char* what;
    const char* def;
  };
  const BcRow rows[] = {
      {1, "BC_T", QStringLiteral("%1 T [K]").arg(tr_(QStringLiteral("TEMPERATURE"))), "TEMPERATURE", "273.15"},
      {2, "BC_P", QStringLiteral("%1 P [Bar]").arg(tr_(QStringLiteral("PRESSURE"))), "PRESSURE", "1.0"},
      // V is a relative volume, as the preprocessor reads it: a number
      // without unit.
      {3, "BC_V", QStringLiteral("%1 V [1]").arg(tr_(QStringLiteral("CONVECT_VEL"))), "CONVECT_VEL", "1.0"},
  };
  for (const BcRow& r : rows) {
    OOption o;
    // Type 2 is an entry field, here with the same input mask that readGroup() presets for a
    // condition.
    o.type = 2;
    o.configType = OOption::BoundaryCondition;
    o.number = r.number;
    o.name = QLatin1String(r.name);
    o.text = r.text;
    o.detail = QStringLiteral("%1: %2").arg(tr_(QStringLiteral("BOUND_COND")), tr_(QLatin1String(r.what)));
    o.defaultValue = QLatin1String(r.def);
    o.inputMask = QStringLiteral("#00.00E#00");
    bc.options.append(o);
  }
  groups.append(bc);

  if (duroption.isEmpty()) {
    durationOption = nullptr;
    logWarning({"Option Name is not specified for the duration of the numerical simulation"});
  } else {
    // Looked up only after the last append to groups, since an append may move the groups in
    // memory and leave an earlier pointer dangling. This order also lets the name refer to a
    // boundary condition.
    durationOption = getOption(duroption);
    if (durationOption == nullptr)
      logWarning({"Unknown Option Name specified for the duration of the numerical simulation:", duroption});
  }

  // The folder is read here, so setExecutorFolder() has to be called before loading to affect
  // these paths. Absolute paths are left alone.
  const QString folder = executorFolder();
  for (OExecutor& e : executors)
    if (!e.path.startsWith(QLatin1Char('/'))) e.path = resolveExecutor(folder, e.path);
  return true;
}

int Options::readNode(const QDomNode& root) {
  int count = 0;
  forEachChild(root, [&](const QDomNode& n, const QDomElement&, const QString& tag) {
    if (tag == QLatin1String("group")) {
      OGroup g;
      // The number is used up even if the group is then skipped, so an index can differ from the
      // position in groups.
      g.index = count++;
      readGroup(n, g);
      if (g.name.trimmed().isEmpty())
        logWarning({"Options::readNode(). No Name specified for GROUP (row", n.lineNumber(), ", col",
                    n.columnNumber(), "). Skipped..."});
      else
        groups.append(g);
    } else if (tag == QLatin1String("elements")) {
      readElements(n);
    } else if (tag == QLatin1String("files")) {
      readFiles(n);
    } else if (tag == QLatin1String("settings")) {
      readSettings(n);
    } else {
      logWarning({"Options::readNode(). Unknown tag", tag, "in CONFIG (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")"});
    }
  });
  return count;
}

// Returns the number of executor entries seen, skipped ones included. If a simple setting occurs
// twice, the later one wins.
int Options::readSettings(const QDomNode& node) {
  int count = 0;
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    const QString text = e.text().trimmed();
    if (tag == QLatin1String("executor")) {
      ++count;
      OExecutor ex;
      readExecutor(n, ex);
      if (ex.name.trimmed().isEmpty() || ex.path.trimmed().isEmpty())
        logWarning({"Options::readSettings(). Executor name and/or path not specified (row", n.lineNumber(),
                    ", col", n.columnNumber(), "). Skipped..."});
      else
        executors.append(ex);
    } else if (tag == QLatin1String("compufile")) {
      compufile = text;
    } else if (tag == QLatin1String("profilestart")) {
      profilestart = text;
    } else if (tag == QLatin1String("profileend")) {
      profileend = text;
    } else if (tag == QLatin1String("datafile")) {
      datafile = text;
    } else if (tag == QLatin1String("timefield")) {
      timefield = text;
    } else if (tag == QLatin1String("duroption")) {
      duroption = text;
    } else if (tag == QLatin1String("coordfield")) {
      coordfield = text;
    } else if (tag == QLatin1String("maxroption")) {
      maxroption = text;
    } else if (tag == QLatin1String("fieldsize")) {
      bool ok = false;
      fieldsize = text.toInt(&ok, 10);
      // Text that is not a whole decimal number, such as "12.5", gives 0.
      if (!ok) fieldsize = 0;
    } else {
      logWarning({"Options::readSettings(). Unknown tag", tag, "in CONFIG (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")"});
    }
  });
  return count;
}

// The texts are stored with their outer blanks; readSettings() trims only to test for an empty
// name or path.
void Options::readExecutor(const QDomNode& node, OExecutor& ex) {
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    if (tag == QLatin1String("name")) {
      ex.name = e.text();
    } else if (tag == QLatin1String("path")) {
      ex.path = e.text();
    } else if (tag == QLatin1String("success")) {
      ex.success = e.text();
    } else if (tag == QLatin1String("failure")) {
      // The first failure text goes into failure and further ones into moreFailures, so an
      // executor may name several.
      if (ex.failure.isEmpty())
        ex.failure = e.text();
      else
        ex.moreFailures.append(e.text());
    } else {
      logWarning({"Options::readExecutor(). Unknown tag", tag, MsgItem::plain(QStringLiteral("in EXECUTOR ")), ex.name,
                  "(row", n.lineNumber(), ", col", n.columnNumber(), ")"});
    }
  });
}

int Options::readGroup(const QDomNode& node, OGroup& group) {
  int count = 0;
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    if (tag == QLatin1String("name")) {
      group.name = e.text();
    } else if (tag == QLatin1String("text")) {
      group.text = e.text();
    } else if (tag == QLatin1String("option") || tag == QLatin1String("condition")) {
      const bool isOption = tag == QLatin1String("option");
      OOption o;
      o.type = isOption ? 1 : 2;
      o.configType = isOption ? OOption::Option : OOption::Condition;
      // Options and conditions share one count within the group, and skipped entries use up their
      // number as well.
      o.number = count++;
      // The presets must be in place before readOption(), which overwrites them with what the file
      // gives.
      o.defaultValue = isOption ? QStringLiteral("off") : QStringLiteral("0");
      if (!isOption) o.inputMask = QStringLiteral("#00.00E#00");
      readOption(n, o);
      if (o.name.trimmed().isEmpty()) {
        logWarning({isOption ? "Options::readGroup(). No Name specified for OPTION (row"
                             : "Options::readGroup(). No Name specified for CONDITION (row",
                    n.lineNumber(), ", col", n.columnNumber(), "). Skipped..."});
      } else {
        // Copied only now, because the default may have come from the file.
        o.value = o.defaultValue;
        group.options.append(o);
      }
    } else {
      logWarning({"Options::readGroup(). Unknown tag", tag, "in GROUP #", group.index, "(row", n.lineNumber(),
                  ", col", n.columnNumber(), ")"});
    }
  });
  return count;
}

// Returns the number of value entries seen, including those skipped because they are empty.
int Options::readOption(const QDomNode& node, OOption& option) {
  int count = 0;
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    if (tag == QLatin1String("name")) {
      option.name = e.text();
    } else if (tag == QLatin1String("text")) {
      option.text = e.text();
    } else if (tag == QLatin1String("default")) {
      option.defaultValue = e.text();
    } else if (tag == QLatin1String("inputmask")) {
      option.inputMask = e.text();
    } else if (tag == QLatin1String("detail")) {
      option.detail = e.text() + QStringLiteral("<br>");
    } else if (tag == QLatin1String("type")) {
      // This changes only how the entry is edited: a condition with type "menu" gets type 1 but
      // keeps its configType. Any other word leaves the preset type.
      const QString t = e.text().trimmed().toLower();
      if (t == QLatin1String("1") || t == QLatin1String("menu"))
        option.type = 1;
      else if (t == QLatin1String("2") || t == QLatin1String("field"))
        option.type = 2;
    } else if (tag == QLatin1String("minimum") || tag == QLatin1String("maximum")) {
      // accepted, not used
    } else if (tag == QLatin1String("value")) {
      OValue v;
      v.number = count++;
      readValue(n, v);
      if (v.value.trimmed().isEmpty())
        logWarning({"Options::readOption(). No Name specified for VALUE (row", n.lineNumber(), ", col",
                    n.columnNumber(), "). Skipped..."});
      else
        option.values.append(v);
    } else {
      logWarning({"Options::readOption(). Unknown tag", tag, "in OPTION #", option.number, "(row", n.lineNumber(),
                  ", col", n.columnNumber(), ")"});
    }
  });
  return count;
}

void Options::readValue(const QDomNode& node, OValue& value) {
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    if (tag == QLatin1String("value"))
      value.value = e.text();
    else if (tag == QLatin1String("text"))
      value.text = e.text();
    else if (tag == QLatin1String("detail"))
      value.detail = e.text();
    else
      logWarning({"Options::readValue(). Unknown tag", tag, "in VALUE #", value.number, "(row", n.lineNumber(),
                  ", col", n.columnNumber(), ")"});
  });
}

// Symbols keep the case of the file. One that is blank after trimming is dropped without a
// warning, and one longer than four characters with a warning.
void Options::readElements(const QDomNode& node) {
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    if (tag == QLatin1String("element")) {
      const QString sym = e.text().trimmed();
      if (sym.size() >= 1 && sym.size() <= 4)
        elements.append(sym);
      else if (sym.size() > 4)
        logWarning({"Options::readValue(). Element Sign has to many characters ( > 4) in ELEMENTS", "(row",
                    n.lineNumber(), ", col", n.columnNumber(), ")"});
    } else {
      logWarning({"Options::readValue(). Unknown tag", tag, "in ELEMENTS", "(row", n.lineNumber(), ", col",
                  n.columnNumber(), ")"});
    }
  });
}

int Options::readFiles(const QDomNode& node) {
  int count = 0;
  forEachChild(node, [&](const QDomNode& n, const QDomElement&, const QString& tag) {
    if (tag == QLatin1String("file")) {
      ++count;
      OFile file;
      readFile(n, file);
      if (file.id.trimmed().isEmpty() || file.name.trimmed().isEmpty())
        logWarning({"Options::readFiles(). No Name specified for File (row", n.lineNumber(), ", col",
                    n.columnNumber(), "). Skipped..."});
      else
        files.append(file);
    } else {
      logWarning({"Options::readFiles(). Unknown tag", tag, "in CONFIG (row", n.lineNumber(), ", col",
                  n.columnNumber(), ")"});
    }
  });
  return count;
}

void Options::readFile(const QDomNode& node, OFile& file) {
  forEachChild(node, [&](const QDomNode& n, const QDomElement& e, const QString& tag) {
    if (tag == QLatin1String("id")) {
      // Stored trimmed and in upper case, because the lookups bring only their own key into that
      // form and then compare exactly.
      file.id = e.text().trimmed().toUpper();
    } else if (tag == QLatin1String("name")) {
      file.name = e.text();
    } else if (tag == QLatin1String("detail")) {
      file.detail = e.text();
    } else if (tag == QLatin1String("text")) {
      // The content is Base64, and Qt's decoder skips characters outside that alphabet by default,
      // so line breaks in the XML do no harm. The text ends at the first zero byte; what follows
      // is dropped.
      QByteArray bytes = QByteArray::fromBase64(e.text().toLatin1());
      const int zero = bytes.indexOf('\0');
      if (zero >= 0) bytes.truncate(zero);
      file.text = QString::fromLatin1(bytes);
      // text stays as the template that setAllDefault() restores, while current is the copy that
      // may be edited.
      file.current = file.text;
    } else {
      logWarning({"Options::readFile(). Unknown tag", tag, MsgItem::plain(QStringLiteral("in FILE ")), file.id, "(row",
                  n.lineNumber(), ", col", n.columnNumber(), ")"});
    }
  });
}

// Case and outer blanks do not matter. A blank name or an unknown one gives a null pointer.
OOption* Options::getOption(const QString& name) {
  const QString key = name.trimmed().toUpper();
  if (key.isEmpty()) return nullptr;
  OOption* result = nullptr;
  for (OGroup& g : groups) {
    for (OOption& o : g.options) {
      if (o.name.trimmed().toUpper() == key) {
        result = &o;
        // This leaves only the inner loop: within a group the first match counts, but a later
        // group overrides an earlier one. As the boundary conditions form the last group, "BC_T"
        // finds the built-in entry even if the configuration has one of that name.
        break;
      }
    }
  }
  return result;
}

// Both numbers are positions in the lists, not the stored index and number, which can differ after
// skipped entries. Out of range gives a null pointer.
OOption* Options::getOption(int group, int index) {
  if (group < 0 || group >= groups.size()) return nullptr;
  if (index < 0 || index >= groups[group].options.size()) return nullptr;
  return &groups[group].options[index];
}

// Writing through the pointer changes the current text and leaves the template as it was. A blank
// id finds nothing, since readFiles() stores no such file.
QString* Options::pointerToFileText(const QString& id) {
  const QString key = id.trimmed().toUpper();
  for (OFile& f : files)
    if (f.id == key) return &f.current;
  return nullptr;
}

// Returns a copy, so changes to it do not reach the stored file; an unknown id gives a
// default-constructed OFile.
OFile Options::getFile(const QString& id) const {
  const QString key = id.trimmed().toUpper();
  for (const OFile& f : files)
    if (f.id == key) return f;
  return OFile();
}

void Options::setAllDefault() {
  for (OGroup& g : groups)
    for (OOption& o : g.options) o.value = o.defaultValue;
  for (OFile& f : files) f.current = f.text;
  // Called once after everything is set, so the view is not updated from a half-reset state.
  updateView();
}

// Unlike setAllDefault(), this leaves the file texts alone. Entry fields receive the word "off"
// too.
void Options::setAllOff() {
  for (OGroup& g : groups)
    for (OOption& o : g.options) o.value = QStringLiteral("off");
  updateView();
}

// Sort key for the element order: each character is weighted by its distance from the end, and
// missing positions count as 0xFFFF, which puts shorter symbols last. With width 2, "He" gives
// 2*72 + 101 = 245 and "H" gives 2*72 + 65535 = 65679, so "He" comes first.
int Options::_scc(const QString& symbol, int width) {
  quint32 sum = 0;  // wraps like 32-bit signed arithmetic
  for (int i = 0; i < width; ++i) {
    const quint32 c = i < symbol.size() ? symbol.at(i).unicode() : 0xFFFFu;
    sum += static_cast<quint32>(width - i) * c;
  }
  return static_cast<int>(sum);
}

QString Options::fixSpecies(const QString& name) const {
  // Written as the mechanism, the thermodynamic data and the configuration
  // write species, in upper case ("AR", not the element's "Ar"): the name
  // the user sees is the one in the files.
  QString s = name.toUpper();
  s.remove(QLatin1Char(' '));
  return s;
}

bool Options::isSpeciesGood(const QString& name) const {
  QString s = name.toUpper();
  s.remove(QLatin1Char(' '));
  // The longer symbols must go first: taking "H" out of "HE" before "HE" itself would leave an "E"
  // and reject helium.
  for (const QString& sym : elementOrder) s.remove(sym.toUpper(), Qt::CaseSensitive);
  QString rest;
  for (QChar c : std::as_const(s)) {
    // These characters may remain once the symbols are gone. With H and O known, "H2O" shrinks to
    // "2" and passes, while "XE" leaves letters and fails. An empty name passes as well.
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
        c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('*'))
      continue;
    rest.append(c);
  }
  return rest.isEmpty();
}

bool Options::printOptions(std::FILE* stream) const {
  // The byte array it returns lives until the end of the full expression, so constData() is valid
  // for the fprintf call it stands in but must not be kept beyond it.
  auto s = [](const QString& t) { return t.toLocal8Bit(); };
  std::fprintf(stream, "%s\n", QByteArray(80, '=').constData());
  for (const OGroup& g : groups) {
    std::fprintf(stream, "Group #: %i \n", g.index);
    std::fprintf(stream, "Group Name: %s \n", s(g.name).constData());
    std::fprintf(stream, "Group Text: %s \n", s(g.text).constData());
    for (const OOption& o : g.options) {
      const char* w = o.configType == OOption::Option ? "Option" : "Condition";
      std::fprintf(stream, "    %s #: %i \n", w, o.number);
      std::fprintf(stream, "    %s Name: %s \n", w, s(o.name).constData());
      std::fprintf(stream, "    %s Text: %s \n", w, s(o.text).constData());
      std::fprintf(stream, "    %s Descr: %s \n", w, s(o.detail).constData());
      std::fprintf(stream, "    %s DefVal: %s \n", w, s(o.defaultValue).constData());
      for (const OValue& v : o.values) {
        std::fprintf(stream, "        Value #: %i \n", v.number);
        std::fprintf(stream, "        Value Value: %s \n", s(v.value).constData());
        std::fprintf(stream, "        Value Text: %s \n", s(v.text).constData());
        std::fprintf(stream, "        Value Descr: %s \n", s(v.detail).constData());
      }
    }
    std::fprintf(stream, "%s\n", QByteArray(80, '-').constData());
  }
  for (int i = 0; i < elements.size(); ++i) std::fprintf(stream, "Element #%i: %s \n", i, s(elements[i]).constData());
  std::fprintf(stream, "%s\n", QByteArray(80, '-').constData());
  for (int i = 0; i < files.size(); ++i)
    std::fprintf(stream, "File #%i: id = %s, name = %s, descr. = %s \n", i, s(files[i].id).constData(),
                 s(files[i].name).constData(), s(files[i].detail).constData());
  std::fprintf(stream, "%s\n", QByteArray(80, '=').constData());
  return true;
}

// Writes a square table separated by semicolons, with a row and a column for each option of all
// groups, boundary conditions included. Two options A and B give the lines " ;A;B", "A;0;1" and
// "B;1;0".
bool Options::printCorrelation(const QString& file) const {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    logCritical({"Options::printCorrelation() Cannot open File", MsgItem::plain(file)});
    return false;
  }
  QVector<const OOption*> all;
  for (const OGroup& g : groups)
    for (const OOption& o : g.options) all.append(&o);
  QByteArray out = " ";
  for (const OOption* o : all) out += ";" + o->name.toLocal8Bit();
  out += "\n";
  for (int i = 0; i < all.size(); ++i) {
    out += all[i]->name.toLocal8Bit();
    for (int j = 0; j < all.size(); ++j) out += i == j ? ";0" : ";1";
    out += "\n";
  }
  f.write(out);
  return true;
}

}  // namespace qelgui
