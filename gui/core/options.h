// Option catalogue: groups of options and conditions, executors, run
// settings, element symbols and project files, read from the embedded
// option description.
#pragma once

#include <QDomNode>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <cstdio>

namespace qelgui {

struct OValue {
  int number = 0;
  QString value;
  QString text;
  QString detail;
};

struct OOption {
  enum ConfigType { Option = 1, Condition = 2, BoundaryCondition = 3 };
  int type = 1;        // 1 menu, 2 field
  int configType = 1;  // ConfigType
  int number = 0;
  QString name;
  QString text;
  QString detail;
  QString value;
  QString defaultValue;
  QString inputMask;
  QVector<OValue> values;

  QString valueText(const QString& value) const;
};

struct OGroup {
  int index = 0;
  QString name;
  QString text;
  QVector<OOption> options;
};

struct OFile {
  QString id;
  QString name;
  QString detail;
  QString text;
  QString current;
};

struct OExecutor {
  QString name;
  QString path;
  QString success;
  QString failure;
  // Further failure texts of the description (the first one is `failure`).
  QStringList moreFailures;
};

class Options : public QWidget {
  Q_OBJECT
 public:
  explicit Options(QWidget* parent = nullptr);

  bool loadOptions(const QString& file);

  OOption* getOption(const QString& name);
  OOption* getOption(int group, int index);
  QString* pointerToFileText(const QString& id);
  OFile getFile(const QString& id) const;
  void setAllDefault();
  void setAllOff();
  QString fixSpecies(const QString& name) const;
  bool isSpeciesGood(const QString& name) const;
  static int _scc(const QString& symbol, int width);
  bool printOptions(std::FILE* stream) const;
  bool printCorrelation(const QString& file) const;

  QVector<OGroup>& getGroups() { return groups; }
  const QVector<OGroup>& getGroups() const { return groups; }
  QVector<OFile>& getFiles() { return files; }
  const QVector<OFile>& getFiles() const { return files; }
  const QVector<OExecutor>& getExecutors() const { return executors; }
  const QStringList& getElements() const { return elements; }
  const QStringList& getElementOrder() const { return elementOrder; }
  const QString& getCompufile() const { return compufile; }
  const QString& getDatafile() const { return datafile; }
  int getFieldsize() const { return fieldsize; }
  const QString& getTimefield() const { return timefield; }
  const QString& getCoordfield() const { return coordfield; }
  const QString& getMaxroption() const { return maxroption; }
  const QString& getDuroption() const { return duroption; }
  const QString& getProfilestart() const { return profilestart; }
  const QString& getProfileend() const { return profileend; }
  OOption* getDurationOption() const { return durationOption; }

  // Folder against which relative executor paths are resolved; the folder of
  // the running program unless set (before loadOptions) by the caller.
  static void setExecutorFolder(const QString& folder);
  static QString executorFolder();
  // The program a relative executor path stands for in `folder`: the path
  // itself when that file exists, else the same name without a ".x" ending,
  // beside the program or in the build tree's folder of that name.
  static QString resolveExecutor(const QString& folder, const QString& path);

 public slots:
  virtual void updateView() {}

 private:
  int readNode(const QDomNode& node);
  int readSettings(const QDomNode& node);
  void readExecutor(const QDomNode& node, OExecutor& executor);
  int readGroup(const QDomNode& node, OGroup& group);
  int readOption(const QDomNode& node, OOption& option);
  void readValue(const QDomNode& node, OValue& value);
  void readElements(const QDomNode& node);
  int readFiles(const QDomNode& node);
  void readFile(const QDomNode& node, OFile& file);

  QVector<OGroup> groups;
  QStringList elements;
  QStringList elementOrder;
  QVector<OFile> files;
  QVector<OExecutor> executors;
  QString compufile, datafile;
  int fieldsize = 0;
  QString timefield, coordfield, maxroption;
  OOption* durationOption = nullptr;
  QString duroption, profilestart, profileend;
};

}  // namespace qelgui
