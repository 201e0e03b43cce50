// Translation table of the user-visible texts, keyed by upper-case identifiers.
#pragma once

#include <QDomNode>
#include <QString>
#include <QVector>

namespace qelgui {

struct TranslationItem {
  QString id;
  QString en, de, ru;
};

class Translation {
 public:
  enum Language { Default = -1, English = 0, German = 1, Russian = 2 };

  explicit Translation(const QString& file = QString());

  bool load(const QString& file);
  int translationId(QString id) const;
  QString translate(QString id, Language language = Default) const;
  void setDefaultLanguage(Language language) {
    if (language != Default) defaultLanguage = language;
  }
  int size() const { return static_cast<int>(items.size()); }

 private:
  int readMainNode(const QDomNode& root);
  void readItem(const QDomNode& node, TranslationItem& item);

  int defaultLanguage = English;
  QVector<TranslationItem> items;
};

extern Translation translator;

// Shorthand for translator.translate(id).
inline QString tr_(const QString& id) { return translator.translate(id); }

}  // namespace qelgui
