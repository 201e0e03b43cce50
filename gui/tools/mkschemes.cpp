// mkschemes: builds the schemes file that ships beside qelgui from a case
// folder holding a configuration (fort.2), a mechanism (fort.4) and
// thermodynamic data (fort.9).
//
//   mkschemes OUTPUT NAME DESCRIPTION CASE_FOLDER
//
// The configuration's options, species and conditions become the scheme's
// settings tree and species list, grouped like the option catalogue; the
// three files become the scheme's texts. OUTPUT is written anew.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstdio>

#include "gui/core/configtext.h"
#include "gui/core/log.h"
#include "gui/core/options.h"
#include "gui/core/project.h"
#include "gui/core/scheme.h"
#include "gui/core/translation.h"

namespace {

using qelgui::OOption;
using qelgui::Options;
using qelgui::Scheme;
using qelgui::SchemeNode;

bool readText(const QString& path, QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "mkschemes: cannot read %s\n", qPrintable(path));
    return false;
  }
  text = QString::fromUtf8(f.readAll());
  return true;
}

struct Setting {
  QString name;   // option name as the scheme knows it (BC_ prefix for boundary conditions)
  QString value;  // value text of the node
};

class Builder {
 public:
  Builder(Options& options, Scheme& scheme) : options_(options), scheme_(scheme) {}

  bool fromConfiguration(const QString& text) {
    const qelgui::ConfigText config(text);
    QVector<Setting> settings;
    // OPTIONS: the items as the preprocessor's options reader takes them.
    // An empty value switches the option on.
    for (const qelgui::ConfigText::OptionItem& item : config.optionItems())
      settings.append({item.name, item.written.isEmpty() ? qelgui::tr_(QStringLiteral("ON")) : item.written});
    // SPECIES: the names as the preprocessor's species reader takes them.
    for (const qelgui::ConfigText::Species& species : config.species()) {
      if (!scheme_.addSpecies(species.name)) {
        std::fprintf(stderr, "mkschemes: species %s refused\n", qPrintable(species.name));
        return false;
      }
    }
    // CONDITIONS: the items as its reader takes them, by key. Names that
    // are no condition of the catalogue are boundary conditions (T, P, V,
    // species).
    for (const qelgui::ConfigText::ConditionItem& item : config.conditionItems()) {
      const OOption* cond = options_.getOption(item.key);
      if (cond != nullptr && cond->configType == OOption::Condition)
        settings.append({item.key, item.value});
      else
        settings.append({QStringLiteral("BC_") + item.key, item.value});
    }
    for (const Setting& s : settings)
      if (!add(s)) return false;
    return true;
  }

 private:
  // Text of the catalogue group that holds the option (the boundary
  // conditions' group for a species).
  QString groupText(const QString& optionName) const {
    const QString upper = optionName.toUpper();
    QString bcGroup;
    for (const qelgui::OGroup& g : options_.getGroups())
      for (const OOption& o : g.options) {
        if (o.name.toUpper() == upper) return g.text;
        if (o.configType == OOption::BoundaryCondition) bcGroup = g.text;
      }
    return bcGroup;
  }

  bool add(const Setting& s) {
    OOption* option = scheme_.getOption(s.name);
    if (option == nullptr) {
      std::fprintf(stderr, "mkschemes: unknown option %s\n", qPrintable(s.name));
      return false;
    }
    const QString text = groupText(option->name);
    SchemeNode*& group = groups_[text];
    if (group == nullptr) group = scheme_.addGroup(text);
    if (group == nullptr) {
      std::fprintf(stderr, "mkschemes: cannot make group for %s\n", qPrintable(s.name));
      return false;
    }
    SchemeNode* node = scheme_.addOption(option, group);
    if (node == nullptr) {
      std::fprintf(stderr, "mkschemes: option %s given twice\n", qPrintable(s.name));
      return false;
    }
    node->value = s.value;
    node->enabled = true;  // a template's values are there to be edited
    return true;
  }

  Options& options_;
  Scheme& scheme_;
  QHash<QString, SchemeNode*> groups_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qInstallMessageHandler(qelgui::logOutput);  // the model's messages stay quiet
  qelgui::gLog.consoleOutput(false);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: mkschemes OUTPUT NAME DESCRIPTION CASE_FOLDER\n");
    return 2;
  }
  const QString output = args[1];
  const QDir folder(args[4]);
  qelgui::translator.load(QStringLiteral(":/translate.xml"));

  Options options;
  if (!options.loadOptions(QStringLiteral(":/optstruct.xml"))) {
    std::fprintf(stderr, "mkschemes: cannot load the option catalogue\n");
    return 1;
  }
  Scheme scheme(&options);
  if (!scheme.setName(args[2], args[3])) return 1;

  QString configuration;
  if (!readText(folder.filePath(QStringLiteral("fort.2")), configuration)) return 1;
  Builder builder(options, scheme);
  if (!builder.fromConfiguration(configuration)) return 1;

  // The files of the case become the scheme's texts, under the identifiers
  // whose file names they carry in the catalogue.
  for (const qelgui::OFile& file : options.getFiles()) {
    QString text;
    if (!readText(folder.filePath(file.name), text)) return 1;
    QString* stored = scheme.pointerToExtra(file.id);
    if (stored == nullptr) return 1;
    *stored = file.id == QLatin1String("CUSTOM_INP") ? qelgui::Project::withoutStaleComments(text) : text;
  }

  QFile::remove(output);
  if (!scheme.save(output)) {
    std::fprintf(stderr, "mkschemes: cannot write %s\n", qPrintable(output));
    return 1;
  }
  const QVector<Scheme*> check = Scheme::loadAll(output, &options);
  const bool ok = check.size() == 1 && check[0]->getName() == scheme.getName();
  qDeleteAll(check);
  if (!ok) {
    std::fprintf(stderr, "mkschemes: %s does not read back\n", qPrintable(output));
    return 1;
  }
  return 0;
}
