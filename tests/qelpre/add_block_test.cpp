// A block added to the configuration as docs/development.md shows it: one
// entry in a block table, a line kind made from its format string, and a
// reader that takes its lines from the walk and its values from the kind.
// The block gets the structure check (its END line, a heading inside it),
// the key rule (a key given twice), the number rule and the remark rule
// without a line of its own; a field added to its format is read and
// checked like the others.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/once.h"
#include "qelpre/input/outside.h"
#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

namespace keywords = qelpre::keywords;
using qelpre::FieldUse;

// The new block: SURFACE, once in the configuration, with the keys AREA and
// ROUGH, each given once.
constexpr std::array<std::string_view, 1> kSurfaceHeading = {"SURFACE"};
constexpr std::array<keywords::Key, 2> kSurfaceKeys = {{{"AREA"}, {"ROUGH"}}};

// The block table of the configuration with the new entry.
const std::vector<keywords::Block>& table() {
  static const std::vector<keywords::Block> t = [] {
    std::vector<keywords::Block> v(keywords::kBlocks.begin(), keywords::kBlocks.end());
    v.push_back({"SURFACE", kSurfaceHeading, 4, keywords::Often::once, 0, 0, true, kSurfaceKeys});
    return v;
  }();
  return t;
}
const keywords::Block& surface() { return table().back(); }

// Its line kind, from the format its reader reads with.
const qelpre::LineKind& surface_line() {
  static const qelpre::LineKind k("(A8,1X,E10.2)", {"NAME", "VALUE"}, 73);
  return k;
}

struct Surface {
  double area = 0.0, rough = 0.0;
};

// The reader: its heading in the walk, then its item lines up to END.
bool read_surface(qelpre::ConfigWalk& config, int nfile6, Surface& s) {
  qelpre::config_rewind(config);
  std::string line;
  do {
    line.assign(80, ' ');
    if (qelpre::read_rec(config, "(A80)", {line}) != diviva::fortio::IoStat::ok) return false;
  } while (keywords::block_opened_by(line, table()) != &surface());
  qelpre::ItemsOnce once(surface());
  for (;;) {
    line.assign(80, ' ');
    if (qelpre::read_rec(config, "(A80)", {line}) != diviva::fortio::IoStat::ok) return false;
    if (qelpre::end_line(line)) return true;
    qelpre::LineValues v;
    if (const auto m = surface_line().read(config, "SURFACE", line, {FieldUse::value}, v)) {
      diviva::fortio::write(nfile6, "(1H1,5X,A,/,6X,A)", {m->where, m->fault});
      return false;
    }
    const keywords::Key* key = keywords::key_of(surface(), v.text("NAME"));
    if (key == nullptr || !once.first(nfile6, config, key->word)) return false;
    (key->word == "AREA" ? s.area : s.rough) = v.number("VALUE");
  }
}

class AddedBlock : public ReaderTest {
 protected:
  // The structure check against the table with the new block, then its
  // reader; the listing they leave.
  std::string run(const std::string& config, bool& structure, bool& read, Surface& s) {
    write_file("fort.10", config);
    qelpre::ConfigWalk walk = qelpre::ConfigWalk::of_file(10);
    structure = qelpre::structure_is_read(walk, kList, table());
    read = structure && read_surface(walk, kList, s);
    diviva::fortio::close(10);
    return listing();
  }
};

TEST_F(AddedBlock, IsReadThroughItsEntryAndItsLineKind) {
  bool structure = false, read = false;
  Surface s;
  const std::string l = run(text({"OPTIONS", "END", "SURFACE", "AREA    =      2.5   ! square metres",
                                  "ROUGH   =    1.0E-3", "END"}),
                            structure, read, s);
  EXPECT_TRUE(structure);
  EXPECT_TRUE(read);
  EXPECT_EQ(l, "");
  EXPECT_DOUBLE_EQ(s.area, 2.5);
  EXPECT_DOUBLE_EQ(s.rough, 1.0e-3);
}

TEST_F(AddedBlock, GetsTheChecksOfEveryBlock) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool structure;
    const char* message;
  };
  const Case cases[] = {
      {"no END line", {"OPTIONS", "END", "SURFACE", "AREA    =      2.5", "CONDITIONS", "END"}, false,
       "ERROR - SURFACE block, line 5 of fort.10: \"CONDITIONS\"\n      this heading stands inside the SURFACE block of "
       "line 3: that block has no END line"},
      {"a key twice", {"OPTIONS", "END", "SURFACE", "AREA    =      2.5", "AREA    =      3.5", "END"}, true,
       "ERROR - SURFACE block: AREA is given twice, in lines     4 and     5 of fort.10"},
      {"a number without its point", {"OPTIONS", "END", "SURFACE", "AREA    =      250", "END"}, true,
       "ERROR - SURFACE block, line 4 of fort.10: \"AREA    =      250\"\n      250 in columns 10-19 is read as 2.50: write 250."},
      {"a second SURFACE block", {"OPTIONS", "END", "SURFACE", "END", "SURFACE", "END"}, false,
       "ERROR - Line 5 of fort.10 begins a second SURFACE block (the first begins in line 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string config;
    for (const std::string& l : c.lines) config += l + "\n";
    bool structure = false, read = false;
    Surface s;
    const std::string l = run(config, structure, read, s);
    EXPECT_EQ(structure, c.structure);
    EXPECT_FALSE(read);
    EXPECT_TRUE(contains(l, c.message)) << l;
    TearDown();
  }
}

// A field added to a line kind is a change of its format string and its
// roles: the new field is read, named in messages by its columns, and
// checked by the number rule like the others.
TEST_F(AddedBlock, AFieldIsOneChangeOfTheFormat) {
  static const qelpre::LineKind with_error("(A8,1X,E10.2,4X,E10.2)", {"NAME", "VALUE", "ERROR"}, 73);
  EXPECT_EQ(with_error.columns_of("ERROR"), "columns 24-33");
  EXPECT_EQ(with_error.fields_text(), "VALUE IN COLUMNS 10-19, ERROR IN 24-33");
  write_file("fort.10", text({"AREA    =      2.5       0.1", "AREA    =      2.5        10"}));
  qelpre::ConfigWalk config = qelpre::ConfigWalk::of_file(10);
  qelpre::config_rewind(config);
  std::string line(80, ' ');
  qelpre::read_rec(config, "(A80)", {line});
  qelpre::LineValues v;
  EXPECT_FALSE(with_error.read(config, "SURFACE", line, {FieldUse::value, FieldUse::value}, v));
  EXPECT_DOUBLE_EQ(v.number("ERROR"), 0.1);
  line.assign(80, ' ');
  qelpre::read_rec(config, "(A80)", {line});
  const auto m = with_error.read(config, "SURFACE", line, {FieldUse::value, FieldUse::value}, v);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->fault, "10 in columns 24-33 is read as 0.10: write 10.");
}

}  // namespace
}  // namespace qelpretest
