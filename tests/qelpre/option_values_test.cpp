// The values of each option that the OPTIONS reader takes on their own are
// those of diviva::opt::takes, which the front end offers on its Options
// page: every option of the reader's table, written with values at the
// edges of its range and around them, is refused by genopt's value checks
// exactly where takes says no (a value written as 0 switches the option on
// as 1).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "diviva/problem/options.h"
#include "diviva/problem/wall.h"
#include "qelpre/input/keywords.h"
#include "option_support.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

namespace opt = diviva::opt;

// Whether genopt's listing refuses option `name` with value v on its own:
// its lines "Option <name><v> is no value of the option", "... is not a
// geometry ...", "... is reserved ..." and "... is not a wall heat transfer
// law" (the combinations of options have texts of their own).
bool refused_alone(const std::string& listing, const std::string& name, int v) {
  std::ostringstream head;
  head << "ERROR - Option " << name;
  head.width(4);
  head << v << " is ";
  return listing.find(head.str()) != std::string::npos;
}

class OptionValues : public ReaderTest {};

TEST_F(OptionValues, GenoptRefusesAloneExactlyTheValuesTheTableDoesNotTake) {
  // The values an option's three columns can hold, tried at the edges of
  // every range and of the wall laws and centre geometries; each value is
  // written for every option at once, seven items a line.
  std::set<int> tried = {-99, -98, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 98, 99, 100, 998, 999};
  for (const opt::ValueRange& r : opt::kValueRanges)
    for (int v : {r.low - 1, r.low, r.high, r.high + 1, r.also})
      if (v >= -99 && v <= 999) tried.insert(v);
  int checked = 0, refused = 0;
  for (int v : tried) {
    std::vector<std::string> lines = {"OPTIONS"};
    std::string line;
    int items = 0;
    for (int k = 1; k <= opt::kCount; ++k) {
      const std::string name(qelpre::kOptionNames[static_cast<std::size_t>(k - 1)].substr(0, 6));
      if (qelpre::keywords::comment_line(name)) continue;  // place 6: no name a line can give
      std::ostringstream item;
      item << name;
      item.width(3);
      item << v << '/';
      line += item.str();
      if (++items % 7 == 0) lines.push_back(std::exchange(line, std::string()));
    }
    if (!line.empty()) lines.push_back(line);
    lines.push_back("END");
    std::string block;
    for (const std::string& l : lines) block += l + "\n";
    write_file("fort.10", block);
    read_options(true);
    const std::string l = listing();
    for (int u : {3, 10}) fortio::close(u);
    std::remove("fort.16");
    for (int k = 1; k <= opt::kCount; ++k) {
      std::string name(qelpre::kOptionNames[static_cast<std::size_t>(k - 1)]);
      if (qelpre::keywords::comment_line(name)) continue;
      name.erase(name.find_last_not_of(' ') + 1);
      const int taken = opt::taken_as(v);
      const bool takes = opt::takes(k, taken);
      EXPECT_EQ(refused_alone(l, name, taken), !takes) << name << " " << v << "\n" << block << l;
      ++checked;
      refused += takes ? 0 : 1;
    }
  }
  // Every option but place 6 tried with every value; the ranges refuse a
  // good share.
  EXPECT_EQ(checked, 39 * static_cast<int>(tried.size()));
  EXPECT_GT(refused, 300);
}

// Option Wall takes the laws qelsim computes: 0 (switched on as 1) to 5;
// the reserved law 6 and anything else are refused.
TEST(OptionTable, WallTakesTheLawsQelsimComputes) {
  for (int v = -99; v <= 999; ++v)
    EXPECT_EQ(opt::takes(opt::kWall, v), v >= 0 && v <= diviva::kWallWoschniPascal) << v;
  EXPECT_EQ(opt::taken_as(0), 1);
  EXPECT_EQ(opt::taken_as(5), 5);
}

}  // namespace
}  // namespace qelpretest
