// Scheme: a named template of a simulation set-up (settings tree, species
// with their boundary-condition options, and named texts), and its binary
// data file (schemes.dat, *.qelkin).
#pragma once

#include <QDataStream>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdio>

#include "gui/core/options.h"

namespace qelgui {

struct SchemeNode {
  int id = 0;
  QString name;
  bool isGroup = false;
  SchemeNode* parent = nullptr;
  QVector<SchemeNode*> children;
  OOption* option = nullptr;
  QString value;
  bool enabled = false;
};

struct SchemeExtra {
  enum Flags : quint16 { None = 0, Shown = 1, Editable = 2 };
  QString id;
  QString detail;
  QString fileName;
  QString text;
  quint16 flags = 0;

  void setFlag(Flags f, bool on) {
    if (f == None) return;
    const quint16 bit = static_cast<quint16>(1u << (f - 1));
    flags = on ? static_cast<quint16>(flags | bit) : static_cast<quint16>(flags & ~bit);
  }
  bool hasFlag(Flags f) const {
    if (f == None) return flags == 0;
    return (flags & (1u << (f - 1))) != 0;
  }
};

class Scheme : public QObject {
  Q_OBJECT
 public:
  static constexpr quint32 kFileVersion = 3;
  // Levels below the roots a tree read from a file may have.
  static constexpr int kMaxDepth = 64;

  Scheme(Options* options, QObject* parent = nullptr);
  ~Scheme() override;

  // Tree.
  SchemeNode* addGroup(QString name, SchemeNode* parent = nullptr, SchemeNode* sibling = nullptr, bool after = true);
  SchemeNode* addOption(OOption* option, SchemeNode* parent = nullptr, SchemeNode* sibling = nullptr,
                        bool after = true);
  bool removeNode(SchemeNode* node);
  bool moveNode(SchemeNode* node, SchemeNode* newParent, SchemeNode* sibling = nullptr, bool after = true);
  bool changeGroupName(SchemeNode* node, QString name);
  SchemeNode* getNode(int id, SchemeNode* parent = nullptr) const;
  bool hasChild(const SchemeNode* node, const SchemeNode* candidate) const;
  bool hasOption(OOption* option) const;
  OOption* getOption(QString name) const;
  bool _addNode(SchemeNode* node, int parentId);
  void _insertNode(SchemeNode* node, SchemeNode* parent, SchemeNode* sibling, bool after);
  static void _deleteNode(SchemeNode* node);
  int _getNewId(const QVector<SchemeNode*>* list = nullptr) const;
  static int _nodesCount(const QVector<SchemeNode*>& list);

  // Species.
  bool addSpecies(QString name);
  bool removeSpecies(QString name);
  int speciesIndex(QString name) const;
  bool hasSpecies(QString name) const;
  const QStringList& getSpecies() const { return species; }
  const QVector<OOption*>& getBcOptions() const { return bcOptions; }

  // Extras.
  bool addExtra(SchemeExtra& extra);
  bool addExtra(QString id, QString text);
  bool setExtra(QString id, const SchemeExtra& extra);
  bool setExtra(QString id, QString text);
  void removeExtra(QString id);
  bool hasExtra(QString id) const;
  SchemeExtra* getExtra(QString id);
  QString* pointerToExtra(QString id);
  QVector<QString> getExtrasList() const;
  const QVector<SchemeExtra>& getExtras() const { return extras; }

  // Name, file and the whole scheme.
  bool setName(QString name);
  bool setName(QString name, QString description);
  void copy(Scheme* other);
  static int checkSum(const QString& text);
  void print(std::FILE* file, int indent = 0, const QVector<SchemeNode*>* list = nullptr) const;
  void createTest();

  // Data file.
  static QVector<Scheme*> loadAll(QString file, Options* options);
  // A stored text as the messages about a damaged file name it: the page
  // that shows it or the data it holds ("the Config text (Files page)",
  // "the results (Results and Graph 2D pages)"); detail is the name of the
  // text's tab on the Files page, when it has one.
  static QString userNameOfText(const QString& id, const QString& detail = QString());
  bool deleteFromFile(QString file);

  const QString& getName() const { return name; }
  const QString& getDataFile() const { return dataFile; }
  const QString& getDescription() const { return description; }
  Options* getOptions() const { return options; }
  const QVector<SchemeNode*>& getNodes() const { return nodes; }
  bool isSaved() const { return saved; }

 signals:
  void changed();
  void extrasChanged();
  void optionsChanged();
  void nodeAboutToAdd(SchemeNode* parent, int idx);
  void nodeAdded(SchemeNode* newNode);
  void nodeAboutToRemove(SchemeNode* nodeToRemove);
  void nodeRemoved();
  // Emitted before the nodes, the options of the species and the texts are
  // freed (the scheme cleared, replaced, read anew or destroyed): whatever
  // holds a pointer to one of them lets it go now, while it still points
  // to something.
  void aboutToClear();
  // Emitted before a text is added or removed: pointers to the texts may
  // point elsewhere after it.
  void extrasAboutToChange();

 public slots:
  void setUnsaved() {
    saved = false;
    emit changed();
  }
  virtual void clear();
  virtual bool load(QString name, QString file);
  virtual bool save(QString file);
  virtual bool setDataFile(QString file);

 public:
  // Why the last save failed, as the file system said it; empty after one
  // that succeeded.
  const QString& saveError() const { return lastSaveError; }
  // The node records of the file this scheme was read from that failed
  // their check and were kept as read, each named in the user's words.
  const QStringList& damagedNodesKept() const { return damagedNodes; }
  // The numbers of those nodes, in the same order.
  const QVector<int>& damagedNodeIds() const { return damagedIds; }
  // The texts of the file that failed their check and were kept as read,
  // by identifier.
  const QStringList& damagedTextsKept() const { return damagedTexts; }
  // The texts of the catalogue's files that the file this scheme was read
  // from held but that could not be read (damaged, or in a part cut off):
  // the program's default text stands in their place. By identifier.
  const QStringList& textsReplacedByDefault() const { return defaultedTexts; }
  // How many of the texts the file announces could not be read because the
  // file ends before them or inside them (cut short); 0 when none.
  int textsCutOff() const { return cutTexts; }

 protected:
  // True for a scheme whose file is opened as its first scheme (a project):
  // saving puts it first, before schemes of other names the file holds.
  virtual bool opensAsFirst() const { return false; }
  void _saveSpecies(QDataStream& out) const;
  void _saveNodes(QDataStream& out, const QVector<SchemeNode*>& list) const;
  void _saveExtras(QDataStream& out) const;
  static void _loadAllpecies(QDataStream& in, Scheme& scheme, unsigned count);
  static void _loadNodes(QDataStream& in, Scheme& scheme, unsigned count);
  // The identifiers of the records read whole go to readIds when given.
  static void _loadExtras(QDataStream& in, Scheme& scheme, unsigned count, unsigned version,
                          QStringList* readIds = nullptr);
  // Copies `source` into `target`, the children of `parent` in this scheme
  // (the roots when it is null).
  void _copyNodes(const QVector<SchemeNode*>& source, QVector<SchemeNode*>& target, SchemeNode* parent = nullptr);
  SchemeNode* _findNode(int id, const QVector<SchemeNode*>& list, bool anyWithChildren) const;
  void _clearScheme();

  QVector<SchemeNode*> nodes;
  QString name;
  QString dataFile;
  QString description;
  QVector<SchemeExtra> extras;
  QStringList species;
  Options* options = nullptr;
  bool saved = false;
  QVector<OOption*> bcOptions;
  QString lastSaveError;
  QStringList damagedNodes;
  QVector<int> damagedIds;
  QStringList damagedTexts;
  QStringList defaultedTexts;
  int cutTexts = 0;
};

}  // namespace qelgui
