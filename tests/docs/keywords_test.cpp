// The user's guide names every word the configuration reader knows: each
// option of the option table and each heading and key of every block of
// the block table (keywords::kBlocks) appears, in backticks, in
// docs/configuration.md.  A block or a key added to the table without a
// line in the guide fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/problem/options.h"
#include "diviva/problem/wall.h"
#include "qelpre/input/keywords.h"
#include "qelpre/steps.h"
#include "support/folders.h"

namespace {

namespace kw = qelpre::keywords;

std::string read_guide(const std::string& name) {
  std::ifstream in(qelkin::testing::source_dir() + "/docs/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The word as a user writes it: without the blanks that pad it to the
// width the reader compares.
std::string trimmed(std::string_view w) {
  const auto last = w.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(w.substr(0, last + 1));
}

struct Word {
  std::string text;   // as documented
  std::string where;  // the table it comes from
};

// Every word of the reader's tables; places that no line can give (made
// of '@' only) are left out.
std::vector<Word> reader_words() {
  std::vector<Word> words;
  auto add = [&](std::string_view w, const std::string& where) {
    const std::string t = trimmed(w);
    if (std::none_of(t.begin(), t.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
      return;
    words.push_back({t, where});
  };
  for (std::string_view w : qelpre::kOptionNames) add(w, "option table");
  add(kw::kComment, "COMMENT lines");
  add(kw::kEnd, "the end of every block");
  // The block table: every heading word and every key of every block.
  for (const kw::Block& b : kw::kBlocks) {
    for (std::string_view w : b.headings) add(w, std::string(b.name) + " heading");
    for (const kw::Key& k : b.keys) add(k.word, std::string(b.name) + " key");
  }
  return words;
}

TEST(Guide, EveryWordTheConfigurationReaderKnowsIsDocumented) {
  const std::string guide = upper(read_guide("configuration.md"));
  ASSERT_GT(guide.size(), 1000u) << "docs/configuration.md not found";
  std::set<std::string> distinct, documented;
  for (const Word& w : reader_words()) {
    const std::string key = upper(w.text);
    distinct.insert(key);
    // Headings are compared on their first characters: `CONDITIONS`
    // documents the heading COND.
    if (guide.find("`" + key) != std::string::npos) {
      documented.insert(key);
    } else {
      ADD_FAILURE() << "docs/configuration.md does not name `" << w.text << "` (" << w.where << ")";
    }
  }
  std::cout << "[ keywords ] the reader accepts " << distinct.size() << " distinct words, the guide names "
            << documented.size() << "\n";
  // The option table alone holds 40 places; the counts guard against a
  // table that comes out empty.
  EXPECT_GE(distinct.size(), 90u);
}

// The other way round: every option that the guide's option tables
// describe (a table row that begins with a name in backticks, in the
// OPTIONS section) is an option of the reader's table, so the guide
// invents none.
TEST(Guide, EveryOptionTheGuideDescribesIsAnOptionOfTheReader) {
  const std::string guide = read_guide("configuration.md");
  const auto from = guide.find("## 2. OPTIONS"), to = guide.find("## 3. SPECIES");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  std::istringstream section(guide.substr(from, to - from));
  int rows = 0;
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    ++rows;
    const bool known = std::any_of(qelpre::kOptionNames.begin(), qelpre::kOptionNames.end(),
                                   [&](std::string_view w) { return upper(trimmed(w)) == upper(name); });
    EXPECT_TRUE(known) << "the guide describes `" << name << "`, which is no option of the reader";
  }
  EXPECT_GE(rows, 39);
}

// The table of every option (configuration.md, 2.7) gives each option of
// the reader its range: the range of opt::kValueRanges that qelpre and
// qelsim check against, the wall laws of diviva/problem/wall.h for Wall,
// 0 to 3 for Center (the geometries genopt accepts), and "any" for the
// options that take every value.
std::string number(int v) { return std::to_string(v); }

TEST(Guide, TheOptionTableGivesTheRangeEveryOptionIsCheckedAgainst) {
  namespace opt = diviva::opt;
  const std::string guide = read_guide("configuration.md");
  const auto from = guide.find("### 2.7 Every option"), to = guide.find("## 3. SPECIES");
  ASSERT_NE(from, std::string::npos) << "docs/configuration.md has no section 2.7 Every option";
  ASSERT_NE(to, std::string::npos);
  std::map<std::string, std::string> range;  // option name -> its range cell
  std::istringstream section(guide.substr(from, to - from));
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const auto name_end = line.find('`', 3);
    const auto cell = line.find('|', name_end) + 1, cell_end = line.find('|', cell);
    std::string value = line.substr(cell, cell_end - cell);
    value = value.substr(value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    range[line.substr(3, name_end - 3)] = value;
  }
  int wall_low = 1000, wall_high = -1000;
  for (int v = -99; v <= 999; ++v) {
    if (qelpre::wall_law_runs(v)) wall_low = std::min(wall_low, v), wall_high = std::max(wall_high, v);
  }
  for (int k = 1; k <= opt::kCount; ++k) {
    const std::string name = trimmed(qelpre::kOptionNames[static_cast<std::size_t>(k - 1)]);
    std::string want = "any";
    for (const opt::ValueRange& r : opt::kValueRanges) {
      if (r.option != k) continue;
      EXPECT_EQ(r.name, name) << "opt::kValueRanges names option " << k << " " << r.name;
      want = number(r.low) + "\u2026" + number(r.high);
      if (r.also < r.low || r.also > r.high) want += ", " + number(r.also);
    }
    if (k == opt::kWall) want = number(wall_low) + "\u2026" + number(wall_high);
    if (k == opt::kCenter) want = "0\u2026" + number(opt::kCenterLast);
    const auto row = range.find(name);
    if (row == range.end()) {
      ADD_FAILURE() << "docs/configuration.md, 2.7: no row for option `" << name << "` (its range: " << want << ")";
    } else {
      EXPECT_EQ(row->second, want) << "docs/configuration.md, 2.7: the range of option `" << name << "`";
    }
  }
  EXPECT_EQ(range.size(), static_cast<std::size_t>(opt::kCount)) << "rows of the table of every option";
}

}  // namespace
