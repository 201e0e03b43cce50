// What the fields of the Options page take as a number is what the
// preprocessor reads as one: each spelling below goes through the page's
// check of a condition field and through the preprocessor's own readers of
// the value columns of a CONDITIONS and a HEATTRANS line (in-process, its
// reading layer), and both must take it or both refuse it, with the value
// of the table (worked out by hand); the field the page writes into the
// Config text is read by the preprocessor as that value.

#include <QtTest>
#include <optional>
#include <string>

#include "gui/core/options.h"
#include "gui/core/project.h"
#include "qelpre/input/copy.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "tests/gui/gui_test_support.h"

using namespace qelgui;

namespace {

// The value the preprocessor reads from `field` written after "T       ="
// in a CONDITIONS block, or after "TSURR   =" in a HEATTRANS block (the
// value columns 10-19 of both, right-justified as the page writes them);
// nothing when it refuses the line or reads no finite value. The line goes
// through the walk of the configuration text, which reads a tab as a
// blank, and is read by the line kind of its block.
std::optional<double> preprocessorReads(const QString& field, bool wall = false) {
  const QString text = (wall ? QStringLiteral("HEATTRANS\nTSURR   =") : QStringLiteral("CONDITIONS\nT       =")) +
                       field.rightJustified(10, QLatin1Char(' ')) + QStringLiteral("\nEND\n");
  const std::string bytes = text.toStdString();
  const qelpre::TextWalk walk = qelpre::walk_configuration_text(bytes);
  if (walk.size() < 2) return std::nullopt;
  std::string line = walk.at(2).text;
  line.resize(80, ' ');
  const qelpre::LineKind& kind = wall ? qelpre::kinds::item() : qelpre::kinds::conditions();
  const qelpre::LineLayout layout =
      wall ? kind.layout({qelpre::FieldUse::value}) : kind.layout({qelpre::FieldUse::value, qelpre::FieldUse::blank});
  if (qelpre::misread_or_read(line, layout)) return std::nullopt;
  qelpre::LineValues values;
  if (!kind.values(line, values)) return std::nullopt;
  const double v = values.number("VALUE");
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

class NumbersTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml"))); }

  void conditionFieldsTakeWhatThePreprocessorReads_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1.5" << true << 1.5;
    QTest::newRow("negative") << "-1.25" << true << -1.25;
    QTest::newRow("plus sign") << "+1.25" << true << 1.25;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("E") << "1.5E3" << true << 1500.0;
    QTest::newRow("e") << "1.5e3" << true << 1500.0;
    QTest::newRow("E+") << "1.5E+3" << true << 1500.0;
    QTest::newRow("D") << "1.5D3" << true << 1500.0;
    QTest::newRow("d-") << "1.5d-3" << true << 0.0015;
    QTest::newRow("Q") << "1.5Q3" << true << 1500.0;
    QTest::newRow("q-") << "1.5q-3" << true << 0.0015;
    QTest::newRow("Q+ three digits") << "1.5Q+003" << true << 1500.0;
    QTest::newRow("sign alone opens the exponent -") << "2.5-1" << true << 0.25;
    QTest::newRow("sign alone opens the exponent +") << "2.5+2" << true << 250.0;
    QTest::newRow("zero") << "0." << true << 0.0;
    QTest::newRow("exponent without digits E+") << "1.0E+" << false << 0.0;
    QTest::newRow("exponent without digits E") << "1.0E" << false << 0.0;
    QTest::newRow("exponent without digits E-") << "1.0E-" << false << 0.0;
    QTest::newRow("exponent without digits Q") << "1.0Q" << false << 0.0;
    QTest::newRow("bare minus") << "-" << false << 0.0;
    QTest::newRow("bare plus") << "+" << false << 0.0;
    QTest::newRow("bare point") << "." << false << 0.0;
    QTest::newRow("blank inside the digits") << "1. 5" << false << 0.0;
    QTest::newRow("blank before the exponent") << "1.5 E3" << false << 0.0;
    QTest::newRow("tab inside") << "1.\t5" << false << 0.0;
    QTest::newRow("leading tab") << "\t1.5" << true << 1.5;
    QTest::newRow("trailing tab") << "1.5\t" << true << 1.5;
    QTest::newRow("leading and trailing blanks") << "  1.5  " << true << 1.5;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("letter after") << "1.5x" << false << 0.0;
    QTest::newRow("Inf") << "Inf" << false << 0.0;
    QTest::newRow("-Infinity") << "-Infinity" << false << 0.0;
    QTest::newRow("NaN") << "NaN" << false << 0.0;
    QTest::newRow("beyond the range") << "1.0E400" << false << 0.0;
    // Wider than the ten columns: written again so that it fits, the same
    // number.
    QTest::newRow("too wide, zeros") << "1.013250000" << true << 1.01325;
    QTest::newRow("too wide, Q") << "1.01325000Q0" << true << 1.01325;
    QTest::newRow("too wide, sign exponent") << "0.000015+0" << true << 1.5e-5;
    QTest::newRow("too wide, small") << "0.0000150000" << true << 1.5e-5;
  }
  void conditionFieldsTakeWhatThePreprocessorReads() {
    QFETCH(QString, typed);
    QFETCH(bool, number);
    QFETCH(double, value);
    const OOption* tsta = opts.getOption(QStringLiteral("TSTA"));
    QVERIFY(tsta != nullptr);
    // The page's check.
    const QString refusal = Project::valueRefusal(tsta, typed);
    QVERIFY2(refusal.isEmpty() == number, qPrintable(QStringLiteral("page: ") + refusal));
    // The preprocessor's reader on the spelling as typed, where it fits
    // the field.
    QString asField = typed;
    asField.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (asField.size() <= Project::kConditionWidth) {
      for (bool wall : {false, true}) {
        const std::optional<double> read = preprocessorReads(typed, wall);
        QCOMPARE(read.has_value(), number);
        if (read) QCOMPARE(*read, value);
      }
    }
    // The field the page writes, read by the preprocessor.
    const QString written = Project::conditionNumber(typed);
    QCOMPARE(written.isEmpty(), !number);
    if (!number) return;
    QVERIFY2(written.size() <= Project::kConditionWidth, qPrintable(written));
    for (bool wall : {false, true}) {
      const std::optional<double> read = preprocessorReads(written, wall);
      QVERIFY2(read.has_value(), qPrintable(written));
      QCOMPARE(*read, value);
    }
    QCOMPARE(Project::conditionRounding(typed), QString());
  }

  // What the page writes into the ten columns for an exponent the
  // preprocessor reads but the page used to refuse: the letter E, the
  // exponent's sign and digits as typed.
  void exponentsAreWrittenWithTheLetterE_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("Q") << "1.5Q3" << "1.5E3";
    QTest::newRow("q+") << "1.5q+03" << "1.5E+03";
    QTest::newRow("sign -") << "2.5-1" << "2.5E-1";
    QTest::newRow("sign +") << "-2.5+1" << "-2.5E+1";
    QTest::newRow("D") << "1D-3" << "1.E-3";
  }
  void exponentsAreWrittenWithTheLetterE() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QCOMPARE(Project::conditionNumber(typed), written);
  }

  // The spellings that an edit alone would read as a value are refused with
  // what to write; any other text that is no number as before.
  void refusalsSayWhatToWrite_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("E+") << "1.0E+"
                        << "\"1.0E+\" is not a number: its exponent has no digits. Write them after E+, or leave the "
                           "exponent out.";
    QTest::newRow("Q") << "1.0Q"
                       << "\"1.0Q\" is not a number: its exponent has no digits. Write them after Q, or leave the "
                          "exponent out.";
    QTest::newRow("sign after the digits") << "2.5-"
                                           << "\"2.5-\" is not a number: its exponent has no digits. Write them "
                                              "after -, or leave the exponent out.";
    QTest::newRow("minus") << "-" << "\"-\" is not a number: a sign alone. Write the number after it, or 0.";
    QTest::newRow("plus") << " + " << "\"+\" is not a number: a sign alone. Write the number after it, or 0.";
    QTest::newRow("point") << "." << "\".\" is not a number (examples: 1000, 1.01325, 0.002, 2E-3).";
    QTest::newRow("blank inside") << "1. 5"
                                  << "\"1. 5\" is not a number (examples: 1000, 1.01325, 0.002, 2E-3).";
    QTest::newRow("NaN") << "NaN" << "\"NaN\" is not a number (examples: 1000, 1.01325, 0.002, 2E-3).";
  }
  void refusalsSayWhatToWrite() {
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QCOMPARE(Project::valueRefusal(opts.getOption(QStringLiteral("TSTA")), typed), said);
  }

  // An option's value is a whole number in its three columns: the page
  // takes what the preprocessor's options reader takes.
  void optionFieldsTakeWholeNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("number");
    QTest::newRow("digits") << "5" << true;
    QTest::newRow("plus") << "+5" << true;
    QTest::newRow("blanks around") << " 5 " << true;
    QTest::newRow("tab before") << "\t5" << true;
    QTest::newRow("blank inside") << "1 2" << false;
    QTest::newRow("point") << "5." << false;
    QTest::newRow("exponent") << "5E0" << false;
    QTest::newRow("bare sign") << "-" << false;
    QTest::newRow("letter") << "5x" << false;
  }
  void optionFieldsTakeWholeNumbers() {
    QFETCH(QString, typed);
    QFETCH(bool, number);
    const OOption* tign = opts.getOption(QStringLiteral("TIGN"));
    QVERIFY(tign != nullptr);
    QCOMPARE(Project::valueRefusal(tign, typed).isEmpty(), number);
  }

 private:
  Options opts;
};

QELGUI_TEST_MAIN(NumbersTest)
#include "numbers_qtest.moc"
