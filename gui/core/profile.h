// A saved state of one output time of a run: the state block cut from the
// state-block file (its time reset to zero) and the result-column values.
#pragma once

#include <QString>
#include <QVector>

namespace qelgui {

// One result column: a title and one value per output time, in single
// precision for the graph and as read from the result file (every digit it
// writes) for the Results page and the export.
struct OutData {
  QString name;
  QVector<float> values;
  QVector<double> precise;
};

struct ProfData {
  QString name;
  float value = 0.0f;
};

class Profile {
 public:
  Profile() = default;
  ~Profile() = default;

  // Cuts the profile of row `step` of the columns; its state block is the
  // blockIndex-th one of the text (the step-th when blockIndex is negative).
  int newProfile(const QString& name, const QVector<OutData>* columns, const QString* computeText, int step,
                 const QString& startMark, const QString& endMark, int blockIndex = -1);
  void clear();
  void setName(const QString& name);
  QString encode() const;
  static QVector<Profile*> decode(const QString& text);

  const QString& getName() const { return name; }
  const QString& getText() const { return text; }
  const QVector<ProfData>& getValues() const { return values; }

 private:
  QString name;
  QString text;
  QVector<ProfData> values;
};

}  // namespace qelgui
