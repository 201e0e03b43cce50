/*
 * Holds a simulation set-up in memory as a tree of groups and options, a list of species with one
 * boundary option apiece, and named texts, and edits all three. Tree nodes only point to options:
 * these belong either to the shared catalogue or to the scheme's own species list, so names are
 * resolved through getOption and species must exist before the nodes that use them. Edits made
 * through the tree, text and naming methods clear the saved mark and emit changed. Signals sent
 * before a removal or a clearing let holders of raw pointers drop them in time.
 */
#include "gui/core/scheme.h"

#include <algorithm>
#include <functional>

#include "gui/core/log.h"
#include "gui/core/translation.h"

namespace qelgui {

namespace {

// Species are kept in ascending order of their UTF-16 code units.
void sortSpecies(QStringList& list) { std::sort(list.begin(), list.end()); }

}  // namespace

// The catalogue must not be null, as the loop dereferences it. Every scheme starts with the
// catalogue's files as texts, so the file reader finds an entry to overwrite and has a default
// text to fall back on when a record is damaged.
Scheme::Scheme(Options* opts, QObject* parent) : QObject(parent), options(opts) {
  if (options == nullptr)
    logFatal(QStringLiteral("Scheme Constructor: Error Initialising class Scheme. 'Options' is a NULL Pointer"));
  name = description = dataFile = QStringLiteral("");
  for (const OFile& f : options->getFiles()) {
    // An entry needs both an identifier, by which the texts are looked up, and a file name.
    if (f.id.isEmpty() || f.name.isEmpty()) continue;
    SchemeExtra e;
    e.id = f.id;
    e.detail = f.detail;
    e.fileName = f.name;
    e.text = f.text;
    e.flags = SchemeExtra::Shown | SchemeExtra::Editable;
    addExtra(e);
  }
}

// Calls the non-virtual part of clear: aboutToClear is still emitted, but changed and
// extrasChanged are not.
Scheme::~Scheme() { _clearScheme(); }

// ---------------------------------------------------------------- tree

SchemeNode* Scheme::_findNode(int id, const QVector<SchemeNode*>& list, bool anyWithChildren) const {
  // Depth first, a node before its children, and the first match wins. Unless anyWithChildren is
  // set, only groups are entered, so a node lying under an option is not found.
  for (SchemeNode* n : list) {
    if (n->id == id) return n;
    if ((anyWithChildren || n->isGroup) && !n->children.isEmpty()) {
      if (SchemeNode* hit = _findNode(id, n->children, anyWithChildren)) return hit;
    }
  }
  return nullptr;
}

// With a parent given, only what lies below it is searched; the parent itself is never the result.
SchemeNode* Scheme::getNode(int id, SchemeNode* parent) const {
  if (parent == nullptr) return _findNode(id, nodes, false);
  return _findNode(id, parent->children, false);
}

// Looks at every depth and compares pointers, not ids. A node does not count as its own child;
// moveNode tests that case separately.
bool Scheme::hasChild(const SchemeNode* node, const SchemeNode* candidate) const {
  if (node == nullptr || candidate == nullptr) return false;
  for (const SchemeNode* c : node->children) {
    if (c == candidate) return true;
    if (!c->children.isEmpty() && hasChild(c, candidate)) return true;
  }
  return false;
}

bool Scheme::hasOption(OOption* option) const {
  if (option == nullptr) return false;
  // A std::function rather than a plain lambda, since the walk has to call itself by name.
  std::function<bool(const QVector<SchemeNode*>&)> walk = [&](const QVector<SchemeNode*>& list) {
    for (const SchemeNode* n : list) {
      if (!n->isGroup && n->option == option) return true;
      if (n->isGroup && !n->children.isEmpty() && walk(n->children)) return true;
    }
    return false;
  };
  return walk(nodes);
}

// The scheme's own species options come before the catalogue, both under a trimmed, upper-case
// name. The pointer found for a species option dies with that species or with the scheme's
// contents.
OOption* Scheme::getOption(QString optionName) const {
  optionName = optionName.trimmed().toUpper();
  for (OOption* o : bcOptions)
    if (o->name.toUpper() == optionName) return o;
  return options->getOption(optionName);
}

// Gives the highest id in use, not a free one; callers add 1. With ids 1, 11 and 111 it returns
// 111 and the next node becomes 112. An empty tree returns 0, so numbering starts at 1 and 0 stays
// free to mean "no parent" in _addNode.
int Scheme::_getNewId(const QVector<SchemeNode*>* list) const {
  const QVector<SchemeNode*>& l = list ? *list : nodes;
  int best = 0;
  for (const SchemeNode* n : l) {
    best = std::max(best, n->id);
    if (n->isGroup && !n->children.isEmpty()) best = std::max(best, _getNewId(&n->children));
  }
  return best;
}

// A group counts itself and its contents, so a group holding two options makes 3. The data file's
// header carries this number as the count of node records.
int Scheme::_nodesCount(const QVector<SchemeNode*>& list) {
  int count = 0;
  for (const SchemeNode* n : list) {
    ++count;
    if (n->isGroup && !n->children.isEmpty()) count += _nodesCount(n->children);
  }
  return count;
}

// Does the linking and signalling for addGroup, addOption and moveNode; marking the scheme unsaved
// is left to them.
void Scheme::_insertNode(SchemeNode* node, SchemeNode* parent, SchemeNode* sibling, bool after) {
  if (node == nullptr) return;
  node->parent = parent;
  QVector<SchemeNode*>& list = parent ? parent->children : nodes;
  if (sibling != nullptr) {
    int index = static_cast<int>(list.indexOf(sibling));
    const bool found = index >= 0;
    // A sibling that is not in this list means the end of it, whatever "after" says. In A, B, C
    // with sibling B, the index is 2 for after and 1 for before.
    if (!found) index = static_cast<int>(list.size());
    if (after && found) ++index;
    // The announced index must be the one used in the insert, and the signal must come before the
    // list changes.
    emit nodeAboutToAdd(parent, index);
    list.insert(index, node);
    emit nodeAdded(node);
  } else {
    emit nodeAboutToAdd(parent, static_cast<int>(list.size()));
    list.append(node);
    emit nodeAdded(node);
  }
}

// Frees the branch from the leaves up. Options are not freed, as nodes do not own them, and the
// caller must drop the node from the list that held it.
void Scheme::_deleteNode(SchemeNode* node) {
  if (node == nullptr) return;
  for (SchemeNode* c : node->children) _deleteNode(c);
  delete node;
}

// Links without any signal or change of the saved mark. On false the node has not been taken over
// and still belongs to the caller.
bool Scheme::_addNode(SchemeNode* node, int parentId) {
  if (node == nullptr) return false;
  // Look-ups enter groups only, so a node that has children must be one for them to be found.
  if (!node->children.isEmpty()) node->isGroup = true;
  // The data file writes a root with its own id as parent id, so that form means a root just as 0
  // does.
  if (parentId == 0 || parentId == node->id) {
    node->parent = nullptr;
    nodes.append(node);
    return true;
  }
  SchemeNode* parent = getNode(parentId);
  if (parent == nullptr) return false;
  node->parent = parent;
  parent->children.append(node);
  return true;
}

SchemeNode* Scheme::addGroup(QString groupName, SchemeNode* parent, SchemeNode* sibling, bool after) {
  groupName = groupName.trimmed();
  if (groupName.isEmpty()) {
    logCritical({"Scheme::addGroup(). Scheme", name, ": Group Name is empty."});
    return nullptr;
  }
  // Names must differ only among direct siblings, and letter case counts; the same name may occur
  // elsewhere in the tree.
  const QVector<SchemeNode*>& list = parent ? parent->children : nodes;
  for (const SchemeNode* n : list) {
    if (n->name == groupName) {
      logCritical({"Scheme::addGroup(). Scheme", name, ": Group Name", groupName,
                   "is not unique within its parent node."});
      return nullptr;
    }
  }
  auto* node = new SchemeNode;
  // The id is taken over the whole tree, not the parent's list, because getNode looks nodes up by
  // id alone.
  node->id = _getNewId() + 1;
  node->name = groupName;
  node->isGroup = true;
  node->enabled = true;
  _insertNode(node, parent, sibling, after);
  saved = false;
  emit changed();
  return node;
}

SchemeNode* Scheme::addOption(OOption* option, SchemeNode* parent, SchemeNode* sibling, bool after) {
  if (option == nullptr) {
    logCritical({"Scheme::addOption(). Scheme", name, ": Null pointer provided for the Option."});
    return nullptr;
  }
  if (hasOption(options->getOption(option->name))) {
    logCritical({"Scheme::addOption(). Scheme", name, ": the Option", option->name,
                 MsgItem::plain(QStringLiteral(" already exists"))});
    return nullptr;
  }
  auto* node = new SchemeNode;
  node->id = _getNewId() + 1;
  node->option = option;
  // Unlike a group, a new option starts disabled, holding the default value.
  node->value = option->defaultValue;
  node->enabled = false;
  _insertNode(node, parent, sibling, after);
  saved = false;
  emit changed();
  return node;
}

// Detaches the node with its whole branch but does not free it, and leaves its parent pointer as
// it was. moveNode relies on this to put the same node back elsewhere.
bool Scheme::removeNode(SchemeNode* node) {
  if (node == nullptr) return false;
  QVector<SchemeNode*>& list = node->parent ? node->parent->children : nodes;
  const int index = static_cast<int>(list.indexOf(node));
  if (index < 0) return false;
  // Sent while the node is still in its list, so a listener can work out its row.
  emit nodeAboutToRemove(node);
  list.remove(index);
  emit nodeRemoved();
  saved = false;
  emit changed();
  return true;
}

bool Scheme::moveNode(SchemeNode* node, SchemeNode* newParent, SchemeNode* sibling, bool after) {
  if (node == nullptr) return false;
  if (newParent != nullptr && !newParent->isGroup) {
    logCritical({"Scheme::moveNode(). Scheme", name, ": Error moving Node #", node->id, ". Parent is not a group."});
    return false;
  }
  // Hanging a node under itself or its own descendant would make a loop that no root reaches. This
  // is tested before the removal, so a refused move leaves the tree as it was.
  if (newParent != nullptr && (newParent == node || hasChild(node, newParent))) {
    logCritical({"Scheme::moveNode(). Scheme", name, ": Node #", node->id, "(", node->name, ")",
                 "Cannot be parent for its parent", newParent->name});
    return false;
  }
  // Removal goes first so that the sibling's index is counted in the shortened list: moving A
  // after C in A, B, C leaves B, C, finds C at 1 and inserts at 2, giving B, C, A.
  if (!removeNode(node)) {
    logCritical({"Scheme::moveNode(). Scheme", name, ": Node #", node->id, "(", node->name, ")",
                 "cannpt be found within its Parent",
                 node->parent ? node->parent->name : QStringLiteral("<Root>")});
    return false;
  }
  _insertNode(node, newParent, sibling, after);
  saved = false;
  emit changed();
  return true;
}

bool Scheme::changeGroupName(SchemeNode* node, QString newName) {
  if (node == nullptr) {
    logCritical({"Scheme.changeGroupName(). Node is a null pointer."});
    return false;
  }
  if (!node->isGroup) {
    logCritical({"Scheme.changeGroupName(). Node is not a group."});
    return false;
  }
  newName = newName.trimmed();
  if (newName.isEmpty()) {
    logCritical({"Scheme.changeGroupName(). New Name is empty."});
    return false;
  }
  // An unchanged name is a success that neither signals nor marks the scheme unsaved.
  if (newName == node->name) {
    logDebug({"Scheme.changeGroupName(). The New Name is equal to the Old Name."});
    return true;
  }
  node->name = newName;
  saved = false;
  emit changed();
  return true;
}

// ---------------------------------------------------------------- species

int Scheme::speciesIndex(QString s) const {
  s = s.trimmed().toUpper();
  for (int i = 0; i < species.size(); ++i)
    if (species[i].toUpper() == s) return i;
  return -1;
}

bool Scheme::hasSpecies(QString s) const { return species.contains(s.trimmed().toUpper()); }

// Leaves the saved mark and the signals alone; the file reader adds species through here to a
// scheme it has already marked as saved.
bool Scheme::addSpecies(QString s) {
  s = s.trimmed();
  if (speciesIndex(s) >= 0) {
    logWarning({tr_(QStringLiteral("SPECIES_EXIST")).replace(QLatin1String("%NAME"), s)});
    return false;
  }
  if (!options->isSpeciesGood(s)) {
    logWarning({tr_(QStringLiteral("SPECIES_WRONG")).replace(QLatin1String("%NAME"), s)});
    return false;
  }
  const QString fixed = options->fixSpecies(s);
  // The scheme owns this option; removeSpecies and _clearScheme free it.
  auto* o = new OOption;
  o->type = 2;
  o->configType = OOption::BoundaryCondition;
  o->number = -1;
  // removeSpecies cuts off exactly these three characters with mid(3) to get the species back, so
  // "BC_CO" gives "CO". The two must change together.
  o->name = QStringLiteral("BC_") + fixed;
  o->text = QStringLiteral("%1 %2").arg(tr_(QStringLiteral("BC_CONCENTR")), fixed);
  o->detail = QStringLiteral("%1: %2").arg(tr_(QStringLiteral("BOUND_COND_L")), o->text);
  o->defaultValue = QStringLiteral("1.0");
  o->inputMask = QStringLiteral("#000.00");
  bcOptions.append(o);
  species.append(fixed);
  // Only the names are sorted. The options stay in the order they were added, so an index into one
  // list does not fit the other.
  sortSpecies(species);
  return true;
}

bool Scheme::removeSpecies(QString s) {
  s = s.trimmed().toUpper();
  const int idx = speciesIndex(s);
  // An unknown species is already gone, which counts as success.
  if (idx < 0) return true;
  bool used = false;
  for (OOption* o : bcOptions) {
    if (o->name.mid(3).toUpper() != s) continue;
    // Nodes keep a bare pointer to the option, so freeing one in use would leave them dangling.
    // All matches are checked before anything is deleted.
    if (hasOption(o)) {
      used = true;
      logDebug({tr_(QStringLiteral("SPECIES_USED"))
                    .replace(QLatin1String("%NAME"), s)
                    .replace(QLatin1String("%OPTION"), o->detail)});
    }
  }
  if (used) {
    logWarning({tr_(QStringLiteral("SPECIES_DLT_FAIL")).replace(QLatin1String("%NAME"), s)});
    return false;
  }
  // Runs backwards so that removing an entry does not shift those still to be visited.
  for (int i = static_cast<int>(bcOptions.size()) - 1; i >= 0; --i) {
    if (bcOptions[i]->name.mid(3).toUpper() == s) {
      delete bcOptions[i];
      bcOptions.remove(i);
    }
  }
  species.removeAt(idx);
  return true;
}

// ---------------------------------------------------------------- extras

bool Scheme::hasExtra(QString id) const {
  id = id.trimmed().toUpper();
  for (const SchemeExtra& e : extras)
    if (e.id == id) return true;
  return false;
}

// The identifier is normalised in the caller's own object, which therefore shows the stored form
// afterwards.
bool Scheme::addExtra(SchemeExtra& extra) {
  extra.id = extra.id.trimmed().toUpper();
  if (hasExtra(extra.id)) return false;
  // Appending may move the whole array, which would break pointers handed out by getExtra and
  // pointerToExtra; holders must let go first.
  emit extrasAboutToChange();
  extras.append(extra);
  saved = false;
  emit changed();
  emit extrasChanged();
  return true;
}

// The new text gets no detail, file name or flags, so it is neither Shown nor Editable.
bool Scheme::addExtra(QString id, QString text) {
  SchemeExtra e;
  e.id = id.trimmed().toUpper();
  if (hasExtra(e.id)) return false;
  e.text = text;
  emit extrasAboutToChange();
  extras.append(e);
  saved = false;
  emit changed();
  emit extrasChanged();
  return true;
}

bool Scheme::setExtra(QString id, const SchemeExtra& extra) {
  id = id.trimmed().toUpper();
  // Replacing a text may also rename it, provided that no other text has the new identifier.
  if (extra.id != id && hasExtra(extra.id)) {
    logWarning({MsgItem::plain(QStringLiteral("Scheme::setExtra(). Cannot replace ") + id + QStringLiteral(" to ") +
                               extra.id + QStringLiteral(". New name is not unique!"))});
    return false;
  }
  for (SchemeExtra& e : extras) {
    if (e.id != id) continue;
    // Overwritten in its place: nothing is added or removed, so extrasAboutToChange is not sent.
    e = extra;
    saved = false;
    emit changed();
    emit extrasChanged();
    return true;
  }
  logWarning({"Scheme::setExtra(). Extra Data with the name", id, "doesn't exist."});
  return false;
}

bool Scheme::setExtra(QString id, QString text) {
  id = id.trimmed().toUpper();
  for (SchemeExtra& e : extras) {
    if (e.id != id) continue;
    e.text = text;
    saved = false;
    emit changed();
    emit extrasChanged();
    return true;
  }
  logWarning({"Scheme::setExtraData(). Extra Data with the name", id, "doesn't exist."});
  return false;
}

// An unknown identifier is ignored without a signal or a log entry.
void Scheme::removeExtra(QString id) {
  id = id.trimmed().toUpper();
  for (int i = 0; i < extras.size(); ++i) {
    if (extras[i].id != id) continue;
    emit extrasAboutToChange();
    extras.remove(i);
    saved = false;
    emit changed();
    emit extrasChanged();
    return;
  }
}

// The pointer leads into the array and is good only until the next extrasAboutToChange or
// aboutToClear. Writing through it marks nothing as unsaved; setUnsaved does that.
SchemeExtra* Scheme::getExtra(QString id) {
  id = id.trimmed().toUpper();
  for (SchemeExtra& e : extras)
    if (e.id == id) return &e;
  logWarning({"Scheme::getExtra(). Extra Data with the name", id, "doesn't exist."});
  return nullptr;
}

// Same lifetime as the pointer from getExtra, but to the text alone.
QString* Scheme::pointerToExtra(QString id) {
  id = id.trimmed().toUpper();
  for (SchemeExtra& e : extras)
    if (e.id == id) return &e.text;
  logWarning({"Scheme::pointerToExtra(). Extra Data with the name", id, "doesn't exist."});
  return nullptr;
}

QVector<QString> Scheme::getExtrasList() const {
  QVector<QString> ids;
  for (const SchemeExtra& e : extras) ids.append(e.id);
  return ids;
}

// ---------------------------------------------------------------- whole scheme

bool Scheme::setName(QString n) {
  n = n.trimmed();
  if (n.isEmpty()) {
    logCritical({"Scheme.setName: Scheme Name cannot be empty."});
    return false;
  }
  if (n == name) return true;
  name = n;
  saved = false;
  emit changed();
  return true;
}

bool Scheme::setName(QString n, QString d) {
  n = n.trimmed();
  d = d.trimmed();
  if (n == name && d == description) return true;
  name = n;
  description = d;
  saved = false;
  emit changed();
  return true;
}

// This path is what load, save and deleteFromFile use when they are given an empty one. Changing
// it touches no file.
bool Scheme::setDataFile(QString file) {
  file = file.trimmed();
  if (file == dataFile) return true;
  dataFile = file;
  saved = false;
  emit changed();
  return true;
}

void Scheme::_clearScheme() {
  // Must stay first: listeners may still look at nodes, options and texts here, and everything
  // after frees them. The data file path and the catalogue are kept.
  emit aboutToClear();
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) _deleteNode(nodes[i]);
  nodes.clear();
  extras.clear();
  name = QStringLiteral("");
  description = QStringLiteral("");
  saved = false;
  qDeleteAll(bcOptions);
  bcOptions.clear();
  species.clear();
}

void Scheme::clear() {
  _clearScheme();
  emit changed();
  emit extrasChanged();
}

void Scheme::copy(Scheme* other) {
  if (other == nullptr) return;
  logDebug({"Copy scheme", other->name});
  clear();
  name = other->name;
  description = other->description;
  // Needed before the species and nodes, which are both resolved against this catalogue.
  options = other->options;
  emit extrasAboutToChange();
  // Appended directly, so identifiers keep their spelling and one pair of signals covers all the
  // texts.
  for (const SchemeExtra& e : other->extras) extras.append(e);
  // Builds fresh options owned by this scheme, so that the other one can be deleted afterwards, as
  // load does. This must precede the nodes, which look these options up by name.
  for (const QString& s : other->species) addSpecies(s);
  _copyNodes(other->nodes, nodes);
  saved = false;
  emit changed();
  emit extrasChanged();
}

void Scheme::_copyNodes(const QVector<SchemeNode*>& source, QVector<SchemeNode*>& target, SchemeNode* parent) {
  target.clear();
  for (const SchemeNode* src : source) {
    auto* n = new SchemeNode;
    n->id = src->id;
    n->name = src->name;
    n->isGroup = src->isGroup;
    n->parent = src->parent ? parent : nullptr;
    // Looked up by name, since the source's pointer may lead to a species option that the other
    // scheme owns.
    n->option = (src->option && !src->isGroup) ? getOption(src->option->name) : nullptr;
    // An option that cannot be resolved here is dropped together with anything below it; groups
    // are always kept.
    if (n->isGroup || n->option != nullptr) {
      n->value = src->value;
      n->enabled = src->enabled;
      target.append(n);
      if (!src->children.isEmpty()) _copyNodes(src->children, n->children, n);
    } else {
      logDebug({"Scheme::_copyNodes(). Cannot copy node", n->id, n->name,
                "because it referes to a non-existing option."});
      delete n;
    }
  }
}

int Scheme::checkSum(const QString& text) {
  // Unsigned, so that overflow wraps round in a defined way. "AB" gives 65 + 66 = 131. The sums
  // are stored in data files, so another formula would make existing records fail their check.
  quint32 sum = 0;
  for (QChar c : text) sum += c.unicode();
  return static_cast<int>(sum);
}

void Scheme::print(std::FILE* file, int indent, const QVector<SchemeNode*>* list) const {
  if (file == nullptr) return;
  // Remembered before list is replaced, so that the dashed lines frame only the outermost call.
  // Nested calls pass a list even when it is empty.
  const bool top = list == nullptr;
  if (top) {
    list = &nodes;
    std::fprintf(file, "%s\n", QByteArray(80, '-').constData());
  }
  for (const SchemeNode* n : *list) {
    std::fprintf(file, "%s", QByteArray(indent, ' ').constData());
    if (n->isGroup) {
      std::fprintf(file, "#%i group: '%s' \n", n->id, n->name.toLocal8Bit().constData());
      print(file, indent + 1, &n->children);
    } else {
      std::fprintf(file, "#%i option: '%s'' \n", n->id,
                   n->option ? n->option->name.toLocal8Bit().constData() : "< empty pointer >");
    }
  }
  if (top) std::fprintf(file, "%s\n", QByteArray(80, '-').constData());
}

void Scheme::createTest() {
  clear();
  name = QStringLiteral("TEST");
  description = QStringLiteral("Scheme for Testing");
  // Nodes are linked directly with fixed ids, without signals for each one; clear has already
  // marked the scheme unsaved, and changed follows once at the end.
  auto group = [this](int id, const QString& groupName, SchemeNode* parent) {
    auto* n = new SchemeNode;
    n->id = id;
    n->name = groupName;
    n->isGroup = true;
    n->enabled = true;
    n->parent = parent;
    (parent ? parent->children : nodes).append(n);
    return n;
  };
  // Needs a parent, so it cannot make a root. The value stays empty and the node disabled, unlike
  // the defaults that addOption sets.
  auto option = [this](int id, const QString& nodeName, const char* optionName, SchemeNode* parent) {
    auto* n = new SchemeNode;
    n->id = id;
    n->name = nodeName;
    n->parent = parent;
    n->option = options->getOption(QLatin1String(optionName));
    parent->children.append(n);
  };
  // Parents must exist before their children are hung on them. The digits of an id follow the
  // position: 223 is the third option of group 22, which lies in group 2.
  SchemeNode* a = group(1, QStringLiteral("Group A"), nullptr);
  SchemeNode* b = group(2, QStringLiteral("Group B"), nullptr);
  SchemeNode* c = group(3, QStringLiteral("Group C"), nullptr);
  group(4, QStringLiteral("Group D"), nullptr);
  SchemeNode* a1 = group(11, QStringLiteral("Group A.1"), a);
  SchemeNode* a2 = group(12, QStringLiteral("Group A.2"), a);
  SchemeNode* a3 = group(13, QStringLiteral("Group A.3"), a);
  SchemeNode* b1 = group(21, QStringLiteral("Group B.01"), b);
  SchemeNode* b2 = group(22, QStringLiteral("Group B.02"), b);
  SchemeNode* c1 = group(31, QStringLiteral("Group C.1"), c);
  SchemeNode* c2 = group(32, QStringLiteral("Group C.2"), c);
  SchemeNode* c3 = group(33, QStringLiteral("Group C.3"), c);
  option(111, QStringLiteral("___ A.1.1"), "REVSIM", a1);
  option(112, QStringLiteral("___ A.1.2"), "REGRID", a1);
  option(121, QStringLiteral("___ A.2.1"), "T_IN", a2);
  option(122, QStringLiteral("___ A.2.2"), "W_IN", a2);
  option(123, QStringLiteral("___ A.2.3"), "W_OUT", a2);
  option(131, QStringLiteral("___ A.3.1"), "T_OUT", a3);
  option(211, QStringLiteral("___ B.01.1"), "V_IN", b1);
  option(212, QStringLiteral("___ B.01.2"), "V_OUT", b1);
  option(221, QStringLiteral("___ B.02.1"), "J_IN", b2);
  option(222, QStringLiteral("___ B.02.2"), "J_OUT", b2);
  option(223, QStringLiteral("___ B.02.3"), "G_IN", b2);
  option(224, QStringLiteral("___ B.02.4"), "G_OUT", b2);
  option(311, QStringLiteral("___ C.1.1"), "ANALYSE", c1);
  option(321, QStringLiteral("___ C.2.1"), "STOM", c2);
  option(331, QStringLiteral("___ C.3.1"), "EXTRA", c3);
  emit changed();
}

}  // namespace qelgui
