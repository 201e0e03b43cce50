// Option catalogue from the embedded description, translation lookups and
// the log's file format.

#include <QFile>
#include <QTemporaryDir>
#include <utility>

#include "gui/core/options.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/folders.h"

using namespace qelgui;
using qelgui_test::LogCapture;

// Checks how option descriptions, translations and log lines are read, looked up and written, with
// Qt Test running each private slot as a test of its own. The tests of the shipped catalogue load
// the embedded description into a fresh Options and compare what its getters and name lookups
// return. The tests of reading rules write a small XML file into a temporary folder, close it and
// load it, so that faulty entries can be tried. Where messages matter, a LogCapture is created
// before the action under test, and its lines are read back by level: 2 for warnings, 3 for
// errors. Only the translator object is shared; the other objects live within one test.
class CatalogueTest : public QObject {
  Q_OBJECT

 private slots:
  void shippedDescriptionLoadsWithoutWarnings() {
    LogCapture log;
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    QCOMPARE(log.lines(2), QStringList());
    QCOMPARE(log.lines(3), QStringList());

    // The tables below depend on the order of groups in the description: a group's position, its
    // index, its name and its number of options are checked together, so adding an option or
    // moving a group means changing both arrays.
    const auto& g = opts.getGroups();
    QCOMPARE(g.size(), 7);
    const int sizes[] = {2, 3, 1, 11, 8, 5, 3};
    const char* names[] = {"CHEM", "SENS", "FLOW", "OTHER", "OUTPARAMS", "ICTRL", "BCOND"};
    for (int i = 0; i < 7; ++i) {
      QCOMPARE(g[i].index, i);
      QCOMPARE(g[i].name, QString::fromLatin1(names[i]));
      QCOMPARE(g[i].options.size(), sizes[i]);
    }
    QCOMPARE(g[6].text, QStringLiteral("Boundary conditions"));

    QCOMPARE(opts.getExecutors().size(), 2);
    QCOMPARE(opts.getExecutors()[0].name, QStringLiteral("QelPre"));
    QVERIFY(opts.getExecutors()[0].success.isEmpty());
    QCOMPARE(opts.getExecutors()[0].failure, QStringLiteral("ABNORMAL END"));
    QCOMPARE(opts.getExecutors()[0].moreFailures, QStringList{QStringLiteral("Anormal End")});
    QCOMPARE(opts.getExecutors()[1].success, QStringLiteral("CONGRATULATION  -  SIMULATION WAS SUCCESSFUL"));
    // Relative program names must have been resolved to absolute paths by the time loading ends.
    for (const OExecutor& e : opts.getExecutors()) QVERIFY(e.path.startsWith(QLatin1Char('/')));

    QCOMPARE(opts.getFiles().size(), 3);
    QCOMPARE(opts.getFiles()[0].id, QStringLiteral("CUSTOM_INP"));
    QCOMPARE(opts.getFiles()[0].name, QStringLiteral("fort.2"));
    QCOMPARE(opts.getFiles()[2].detail, QStringLiteral("Them Data"));
    for (const OFile& f : opts.getFiles()) QVERIFY(f.text.isEmpty());

    QCOMPARE(opts.getCompufile(), QStringLiteral("fort.18"));
    QCOMPARE(opts.getDatafile(), QStringLiteral("fort.29"));
    QCOMPARE(opts.getFieldsize(), 18);
    QCOMPARE(opts.getTimefield(), QStringLiteral("t(s)"));
    QCOMPARE(opts.getProfilestart(), QStringLiteral(">DATA"));
    QCOMPARE(opts.getProfileend(), QStringLiteral("<"));
    QVERIFY(opts.getDurationOption() != nullptr);
    // Compares addresses, not contents: the duration option has to be the very entry stored in the
    // fifth group, so a value set through one is seen through the other.
    QCOMPARE(opts.getDurationOption(), &opts.getGroups()[4].options[1]);
    QCOMPARE(opts.getDurationOption()->defaultValue, QStringLiteral("1.00E+04"));
  }

  // Spot checks of single entries, one table row for each combination of type, configType and
  // default worth telling apart. The number is the entry's place within its own group, counted
  // from 0: TEND has 1 and is the second option of its group.
  void entriesAfterLoading() {
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    struct Row {
      const char* name;
      int type, configType, number, nValues;
      const char* def;
      const char* mask;
      const char* lastValue;
    };
    const Row rows[] = {
        {"VPRO", 1, 1, 0, 2, "off", "", "off"},      {"LSENS", 1, 1, 1, 3, "off", "", "off"},
        {"STOM", 1, 1, 0, 5, "off", "", "off"},      {"CENTER", 1, 1, 6, 4, "off", "", "off"},
        {"TIGN", 2, 1, 7, 2, "8", "000", "off"},     {"MOLE", 1, 1, 10, 3, "off", "", "off"},
        {"TEND", 2, 2, 1, 2, "1.00E+04", "#00.00E#00", "off"},
        {"RTOS", 2, 2, 3, 2, "0", "#00.00E#00", "off"},
        {"BC_T", 2, 3, 1, 0, "273.15", "#00.00E#00", nullptr},
    };
    // The row's name is passed to QVERIFY2 so that a missing option is named in the failure; the
    // later comparisons do not say which row they belong to.
    for (const Row& r : rows) {
      const OOption* o = opts.getOption(QLatin1String(r.name));
      QVERIFY2(o != nullptr, r.name);
      QCOMPARE(o->type, r.type);
      QCOMPARE(o->configType, r.configType);
      QCOMPARE(o->number, r.number);
      QCOMPARE(o->values.size(), r.nValues);
      QCOMPARE(o->defaultValue, QLatin1String(r.def));
      // An entry with configType 3 starts without a value although it has a default: BC_T offers
      // 273.15 but its value is empty. The others start at their default, as TEND does at
      // 1.00E+04.
      QCOMPARE(o->value, o->configType == 3 ? QString() : QString::fromLatin1(r.def));
      QCOMPARE(o->inputMask, QLatin1String(r.mask));
      // BC_T has no list of values, and last() must not be called on an empty list, so its row
      // holds nullptr here. For the others the numbers run from 0, so the last of STOM's five
      // values has number 4.
      if (r.lastValue) {
        QCOMPARE(o->values.last().value, QLatin1String(r.lastValue));
        QCOMPARE(o->values.last().number, r.nValues - 1);
      }
    }
    const OOption* vpro = opts.getOption(QStringLiteral("VPRO"));
    QCOMPARE(vpro->values[0].value, QStringLiteral("on"));
    QCOMPARE(vpro->values[0].text, QStringLiteral("Enabled"));
    QVERIFY(vpro->detail.endsWith(QStringLiteral("<br>")));
    QVERIFY(opts.getOption(QStringLiteral("STOM"))->detail.isEmpty());
    QCOMPARE(opts.getOption(QStringLiteral("REVSIM"))->detail.count(QLatin1Char('\t')), 2);
    QCOMPARE(opts.getOption(QStringLiteral("BC_T"))->text, QStringLiteral("Temperature T [K]"));
    QCOMPARE(opts.getOption(QStringLiteral("BC_V"))->detail, QStringLiteral("Boundary conditions: Relative volume"));
    QCOMPARE(opts.getOption(QStringLiteral("C"))->text,
             QStringLiteral("Heat transfer constant \u03B1 towards the wall [W/(kg*K)]"));
    // The value is looked up with the blanks around it ignored, so a padded 3 still finds its
    // text.
    QCOMPARE(opts.getOption(QStringLiteral("WALL"))->valueText(QStringLiteral(" 3 ")),
             QStringLiteral("Heat transfer after Hohenberg"));
  }

  // The unit in the label of each number the Options page writes into the
  // configuration is the one the guide gives for its key (docs/
  // configuration.md): V is a relative volume, S/V is per metre, the wall's
  // constant (written as CHT1) is per kg of the zone.
  void labelsCarryTheUnitsOfTheGuide_data() {
    // Qt Test calls this function before the test of the same name and runs that test once per
    // row. The column names must match the names given to QFETCH there.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("key");
    // Only the first element spells out std::pair; the type of the whole list is deduced from it,
    // and the other braces are converted to it. Without that one the loop does not compile.
    for (const auto& [option, key] : {std::pair{"BC_T", "T"}, {"BC_P", "P"}, {"BC_V", "V"}, {"TSTA", "TSTA"},
                                      {"TEND", "TEND"}, {"NT", "NT"}, {"S/V", "S/V"}, {"TSURR", "TSURR"},
                                      {"C", "CHT1"}})
      QTest::newRow(option) << QString::fromLatin1(option) << QString::fromLatin1(key);
  }
  void labelsCarryTheUnitsOfTheGuide() {
    QFETCH(QString, option);
    QFETCH(QString, key);
    // The guide is read from the source tree, not from the embedded resources, so this test needs
    // the sources at hand when it runs.
    QFile guide(QString::fromStdString(qelkin::testing::source_dir() + "/docs/configuration.md"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    // The first table row of the key: | `KEY` | meaning | unit | ...
    QString unit, meaning;
    for (const QString& line : QString::fromUtf8(guide.readAll()).split(QLatin1Char('\n'))) {
      // A cell may hold "\|" (|NT| in a meaning).
      const QStringList cells = line.split(QRegularExpression(QStringLiteral("(?<!\\\\)\\|")));
      // A row starts with a bar, so cell 0 is empty and the key stands in cell 1. Key, meaning and
      // unit between outer bars give at least five cells; anything shorter is not a row of such a
      // table.
      if (cells.size() < 5 || cells[1].trimmed() != QLatin1Char('`') + key + QLatin1Char('`')) continue;
      meaning = cells[2].trimmed();
      // "W/(kg K), per kg of the zone"; "– (`Center`: m)": the unit of the
      // case that the label shows, before the remark on another option's.
      unit = cells[3].section(QLatin1Char(','), 0, 0).section(QStringLiteral(" ("), 0, 0).trimmed();
      break;
    }
    // Fails both when the guide has no row for the key and when the row's unit cell is empty.
    QVERIFY2(!unit.isEmpty(), qPrintable(key));
    // Written alike: "–" (no unit) as [1], blanks and "*" left out, any case.
    auto plain = [](QString u) {
      // Only a cell that consists of the dash alone becomes 1; a dash inside a unit stays. With
      // the removals below, W/(kg*K) and W/(kg K) both end as w/(kgk).
      if (u == QStringLiteral("\u2013") || u == QStringLiteral("-")) u = QStringLiteral("1");
      return u.remove(QLatin1Char(' ')).remove(QLatin1Char('*')).toLower();
    };
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    const QString label = opts.getOption(option)->text;
    // The last bracket is taken, since the unit closes the label. For "Temperature T [K]" the size
    // is 17 and the bracket is at 14, so mid(15, 1) gives K.
    const qsizetype open = label.lastIndexOf(QLatin1Char('['));
    QVERIFY2(open >= 0 && label.endsWith(QLatin1Char(']')), qPrintable(label));
    QCOMPARE(plain(label.mid(open + 1, label.size() - open - 2)), plain(unit));
    // The unit 1 does not tell a relative quantity from any other plain number, so the label has
    // to say it in words.
    if (meaning.startsWith(QLatin1String("relative")))
      QVERIFY2(label.startsWith(QLatin1String("Relative")), qPrintable(label));
  }

  void nameQueries() {
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    // Names are matched without regard to case or surrounding blanks, and a name of blanks only
    // finds nothing.
    QCOMPARE(opts.getOption(QStringLiteral("  Tend ")), opts.getDurationOption());
    QVERIFY(opts.getOption(QStringLiteral("   ")) == nullptr);
    QVERIFY(opts.getOption(QStringLiteral("NOPE")) == nullptr);
    // Group 6 is the last and holds three options, so (6, 2) is the last valid pair. One group
    // further, or a negative option number, must give a null pointer rather than read outside the
    // lists.
    QVERIFY(opts.getOption(6, 2) != nullptr);
    QVERIFY(opts.getOption(7, 0) == nullptr);
    QVERIFY(opts.getOption(0, -1) == nullptr);
    QVERIFY(opts.pointerToFileText(QStringLiteral(" mechanism ")) != nullptr);
    QVERIFY(opts.pointerToFileText(QStringLiteral("NONE")) == nullptr);
  }

  void elementOrderAndSpecies() {
    Options opts;
    QVERIFY(opts.loadOptions(QStringLiteral(":/optstruct.xml")));
    // The first list is sorted by character code, which puts CL before Ca. The second runs from
    // long signs to short ones, so that CL or Ca is tried before the C both begin with.
    QCOMPARE(opts.getElements().join(QLatin1Char(' ')),
             QStringLiteral("Al Ar Br C CL Ca F H He I KET Kr Mg N Na Ne O P S SPR_ Si Xe YY"));
    QCOMPARE(opts.getElementOrder().join(QLatin1Char(' ')),
             QStringLiteral("SPR_ KET CL Ca Al He Ar Na Br Ne Mg YY Kr Si Xe C F H I N O P S"));
    const struct {
      const char* name;
      bool good;
      const char* fixed;
    } cases[] = {{"ch4", true, "CH4"},     {"c h 4", true, "CH4"},     {"nacl", true, "NACL"},
                 {"NaCl", true, "NACL"},   {"sinh", true, "SINH"},     {"CAR", false, nullptr},
                 {"Fe", false, nullptr},   {"OH*", true, "OH*"},       {"C3H8-1", true, "C3H8-1"},
                 {"C2H5OH", true, "C2H5OH"}, {"ar", true, "AR"},       {"Ar", true, "AR"}};
    // CAR could be split into C and Ar, yet it is refused: taking Ca first leaves an R, which is
    // no element. By the same order sinh passes as Si, N, H. Blanks are dropped and letters raised
    // to capitals in the fixed name; refused names have none to compare.
    for (const auto& c : cases) {
      QCOMPARE(opts.isSpeciesGood(QLatin1String(c.name)), c.good);
      if (c.fixed) QCOMPARE(opts.fixSpecies(QLatin1String(c.name)), QLatin1String(c.fixed));
    }
  }

  void readerConventionsOnSmallDescriptions() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("d.xml"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The line breaks and indents of this text are part of the test, because the warnings expected
    // below quote rows and columns. Any edit here shifts them.
    f.write(R"(<?xml version="1.0"?>
<config>
  <settings><executor><name>A</name><path>/bin/true</path></executor>
            <executor><name>B</name></executor><duroption>X1</duroption><bogus>1</bogus></settings>
  <group><name>G</name><text>g</text>
    <option><name>O1</name><detail>  </detail></option>
    <option><name>O2</name><value><value>1</value><text>one</text></value>
                           <value><value>2</value><text>two</text></value></option>
    <condition><name>X1</name><type>menu</type><inputMask>##</inputMask></condition>
    <option><text>nameless</text></option>
  </group>
  <group><text>no name</text></group>
  <group><name>H</name><option><name>O1</name></option></group>
  <elements><element>Ab</element><element>Abcde</element><element>Q</element></elements>
  <files><file><id> f1 </id><name>x.txt</name><text>SGVs
bG8=</text></file><file><id>f2</id></file></files>
</config>)");
    // Closing writes out the buffered text; loadOptions opens the file by name and would otherwise
    // find it incomplete.
    f.close();
    LogCapture log;
    Options opts;
    QVERIFY(opts.loadOptions(file));
    // G and H from the text plus the built-in group; the group without a name is left out.
    QCOMPARE(opts.getGroups().size(), 3);
    // A skipped group still uses up an index: G has 0, the nameless one 1 and H 2. So index and
    // position in the list can differ, unlike in the shipped description.
    QCOMPARE(opts.getGroups()[1].index, 2);
    QCOMPARE(opts.getGroups()[2].index, 3);  // the built-in group
    const OGroup& g = opts.getGroups()[0];
    // Conditions are kept in the same list as options, in the order of the text, and the nameless
    // option is dropped.
    QCOMPARE(g.options.size(), 3);
    QVERIFY(g.options[0].detail.isEmpty());
    // An option that lists no values still gets two, and O2 with two listed values ends up with
    // three. The added one is numbered on from those listed.
    QCOMPARE(g.options[0].values.size(), 2);
    QCOMPARE(g.options[1].values.size(), 3);
    QCOMPARE(g.options[1].values[2].number, 2);
    QCOMPARE(g.options[2].type, 1);
    QCOMPARE(g.options[2].configType, 2);
    QCOMPARE(g.options[2].inputMask, QStringLiteral("##"));
    // A condition without a default in the text starts at 0.
    QCOMPARE(g.options[2].value, QStringLiteral("0"));
    // A later group overrides an earlier one.
    QCOMPARE(opts.getOption(QStringLiteral("o1")), &opts.getGroups()[1].options[0]);
    // The settings name X1 ahead of the group that defines it, so the name can be matched to an
    // entry only once that group has been read.
    QCOMPARE(opts.getDurationOption(), &opts.getGroups()[0].options[2]);
    QCOMPARE(opts.getExecutors().size(), 1);
    // Abcde has five characters, one above the limit, and is dropped with a warning while its
    // neighbours stay.
    QCOMPARE(opts.getElements(), (QStringList{QStringLiteral("Ab"), QStringLiteral("Q")}));
    QCOMPARE(opts.getFiles().size(), 1);
    // File ids are trimmed and raised to capitals when they are read.
    QCOMPARE(opts.getFiles()[0].id, QStringLiteral("F1"));
    QCOMPARE(opts.getFiles()[0].text, QStringLiteral("Hello"));
    // Warnings arrive in the order of the text. The first one's column is the 12 blanks of the
    // indent plus the 10 characters of the executor start tag, which makes 22.
    const QStringList warnings = log.lines(2);
    // Rows and columns as the parser reports them: the end of the start tag.
    const QStringList expected = {
        "Options::readSettings(). Executor name and/or path not specified (row 4 , col 22 ). Skipped... ",
        "Options::readSettings(). Unknown tag \"bogus\" in CONFIG (row 4 , col 79 ) ",
        "Options::readGroup(). No Name specified for OPTION (row 10 , col 12 ). Skipped... ",
        "Options::readNode(). No Name specified for GROUP (row 12 , col 9 ). Skipped... ",
        "Options::readValue(). Element Sign has to many characters ( > 4) in ELEMENTS (row 14 , col 42 ) ",
        "Options::readFiles(). No Name specified for File (row 16 , col 24 ). Skipped... ",
    };
    // QCOMPARE reports only the first difference between two lists, so the whole list is printed
    // for whoever has to update the expected rows and columns.
    if (warnings != expected)
      for (const QString& w : warnings) std::fprintf(stderr, "%s\n", qPrintable(w));
    QCOMPARE(warnings, expected);
  }

  void loadFailures() {
    LogCapture log;
    Options opts;
    QVERIFY(!opts.loadOptions(QStringLiteral("/nonexistent/d.xml")));
    QCOMPARE(log.lines(3), QStringList{QStringLiteral("Options::loadOptions(). Cannot open \"/nonexistent/d.xml\" ")});
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("d.xml")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<config><elements><element>H</element></elements></config>");
    f.close();
    // The same object is loaded again with a well-formed file that has elements but no groups or
    // settings.
    QVERIFY(!opts.loadOptions(f.fileName()));
    // The capture still holds the error of the first attempt, hence last().
    QVERIFY(log.lines(3).last().startsWith(QStringLiteral("Options::loadOptions(). No valid configuration")));
    // A failed load does not restore the object: what was read before the failure stays in it, so
    // callers have to go by the returned bool.
    QCOMPARE(opts.getElements(), QStringList{QStringLiteral("H")});
  }

  // An empty file stands for the program, so its existence is enough for it to be found. The name
  // qelpre.x loses its suffix and is looked for in a folder of that name beside the application's;
  // if nothing is there, the name is simply appended to the application's folder. The comparison
  // is of text, so the result must not contain "..".
  void executorPathsResolve() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("qelpre")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("gui")));
    QFile prog(dir.filePath(QStringLiteral("qelpre/qelpre")));
    QVERIFY(prog.open(QIODevice::WriteOnly));
    prog.close();
    const QString app = dir.filePath(QStringLiteral("gui"));
    QCOMPARE(Options::resolveExecutor(app, QStringLiteral("qelpre.x")), dir.filePath(QStringLiteral("qelpre/qelpre")));
    QCOMPARE(Options::resolveExecutor(app, QStringLiteral("other.x")), app + QStringLiteral("/other.x"));
  }

  void translationLookups() {
    QCOMPARE(translator.size(), 345);  // the 86 first texts, then those of the pages and the window
    QCOMPARE(translator.translate(QStringLiteral(" run_info ")), QStringLiteral("Start Calculation"));
    QCOMPARE(translator.translate(QStringLiteral("BOUND_COND_L")), QStringLiteral("BOUND_COND_L"));
    // An unknown id comes back as its own text in capitals, so a gap in the table shows up on
    // screen as the id.
    QCOMPARE(translator.translate(QStringLiteral("no_such_id")), QStringLiteral("NO_SUCH_ID"));
    QCOMPARE(translator.translate(QStringLiteral("FILE_READ")),
             QStringLiteral("Failed to read from the file \"%NAME\"."));
    QCOMPARE(translator.translate(QStringLiteral("ON")), QStringLiteral("on"));
    // Ids are numbered from 0, so 85 is the last of the first 86 texts.
    QVERIFY(translator.translationId(QStringLiteral("SCHEMES_DAT_MISSING_INFO")) == 85);
    QCOMPARE(translator.translate(QStringLiteral("STEP_TIP")), QStringLiteral("t = %1 s\ni = %2"));
    // Ids are trimmed but texts are not: the blanks around this word are needed where it joins two
    // others.
    QCOMPARE(translator.translate(QStringLiteral("AND")), QStringLiteral(" and "));
    // Capturing starts only here, so that the list below holds nothing but the warning for the
    // blank id.
    LogCapture log;
    QCOMPARE(translator.translate(QStringLiteral("  ")), QString());
    QCOMPARE(log.lines(2), QStringList{QStringLiteral("Translation::translate(). Empty translation code! ")});
  }

  void translationFileRules() {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("t.xml")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"(<translations>
<tag id="a"><en>A1</en><de>A2</de><ru>A3</ru></tag>
<tag id="A"><en>B</en><de>B</de><ru>B</ru></tag>
<tag><en>x</en></tag>
<tag id="c"><en>C</en></tag>
<other><en>x</en></other>
</translations>)");
    f.close();
    LogCapture log;
    Translation t;
    QVERIFY(t.load(f.fileName()));
    // Ids are compared without regard to case, so "A" repeats "a" and the first one is kept, as
    // the text A1 shows. The entry with English only still counts.
    QCOMPARE(t.size(), 2);
    QCOMPARE(t.translate(QStringLiteral("a")), QStringLiteral("A1"));
    QCOMPARE(t.translate(QStringLiteral("a"), Translation::German), QStringLiteral("A2"));
    // The first tag is complete; the warnings come from the entries after it, starting with the
    // repeat.
    QCOMPARE(log.lines(2).size(), 5);
    QVERIFY(log.lines(2)[0].startsWith(QStringLiteral("Options::readNode(). Repeated Tag \"A\"")));
  }

  void logLinesAndFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    Log log;
    log.consoleOutput(false);
    // Logged before a file is set, this line is kept and written once the file is known, right
    // after the separator.
    log.addInfo(QStringLiteral("before\n"));
    log.setLogFile(QStringLiteral(" ") + file + QStringLiteral(" "));
    log.setLogFile(file);  // the same file: no second separator
    // One call may hold several lines; each becomes a message with its own time and level. A CR LF
    // ending counts as one line end, as the next call shows.
    log.addError(QStringLiteral("a\nb\n"));
    log.addWarning(QStringLiteral("x\r\n"));
    // Without a line end the message stays open, and the warning that follows starts a line of its
    // own instead of continuing it.
    log.addInfo(QStringLiteral("open"));
    log.addWarning(QStringLiteral("w\n"));
    QCOMPARE(log.getMessages().size(), 6);  // the open info line is kept in memory
    const QList<QByteArray> lines = qelgui_test::readAll(file).split('\n');
    QCOMPARE(lines.size(), 7);  // separator, 5 lines, nothing after the last CR LF
    // Splitting at the line feed leaves the carriage return at the end of each line, so it appears
    // in this and the following comparisons.
    QCOMPARE(lines[0], QByteArray(100, '-') + "\r");
    // The time, the process number (front ends may share the log) and the level.
    const QRegularExpression form(QStringLiteral("^\\d{6} \\d\\d:\\d\\d:\\d\\d \\d+ (INF|WRN|ERR)\\t.*\\r$"));
    // Entries 1 to 5 are messages; 0 is the separator and 6 the empty rest after the last line
    // end.
    for (int i = 1; i < 6; ++i) QVERIFY2(form.match(QString::fromUtf8(lines[i])).hasMatch(), lines[i].constData());
    QVERIFY(lines[1].endsWith(" INF\tbefore\r"));
    QVERIFY(lines[2].endsWith(" ERR\ta\r"));
    QVERIFY(lines[3].endsWith(" ERR\tb\r"));
    QVERIFY(lines[4].endsWith(" WRN\tx\r"));
    QVERIFY(lines[5].endsWith(" WRN\tw\r"));
    // Flushing writes the open line out with a line end. In the file it therefore stands after the
    // warning, although in memory it was added before it.
    log.flush();
    QVERIFY(qelgui_test::readAll(file).endsWith(" INF\topen\r\n"));
  }

  // Only a message equal to the one directly before it is dropped: the second "one 1" vanishes,
  // but the third is kept because a warning came between.
  void handlerDropsRepeats() {
    LogCapture log;
    qDebug("one %d", 1);
    qDebug("one %d", 1);
    qWarning("two 100%%");
    qDebug("one %d", 1);
    // The parts are joined with blanks, a QString is put in quotes, a plain literal is not, and a
    // blank is left at the end.
    logDebug({"Options::loadOptions(). Cannot open", QStringLiteral("f.xml"), 3});
    QCOMPARE(log.lines(), (QStringList{QStringLiteral("one 1"), QStringLiteral("two 100%"), QStringLiteral("one 1"),
                                       QStringLiteral("Options::loadOptions(). Cannot open \"f.xml\" 3 ")}));
    QCOMPARE(log.lines(2), QStringList{QStringLiteral("two 100%")});
  }
};

// The moc include has to stay below the class: the class is defined in this source file, so the
// generated code can see its definition only from here.
QELGUI_TEST_MAIN(CatalogueTest)
#include "catalogue_qtest.moc"
