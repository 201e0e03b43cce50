// Counts in qelpre's listing are printed whole: from 1000 data sets the
// heading of a data set read "Calculation No.***", and from reaction 1000
// the pairs of equal reactions read "REACTION ***".  A count that fits keeps
// its layout byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qelpre_support.h"

namespace qelpretest {
namespace {

// 1001 data sets of the hydrogen-air example, each ending at 1 microsecond.
TEST(ListingCounts, DataSetsFromOneThousandAreNumberedWhole) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  std::string t = read_file("fort.2");
  const std::string block = t.substr(t.find("CONDITIONS"));
  for (int k = 1; k < 1001; ++k) t += block;
  write_file("fort.2", t);
  ProgramRun r = run_qelpre();
  ASSERT_EQ(r.status, 0) << r.listing.substr(0, 3000);
  const std::string stars = " ******************   ";
  EXPECT_TRUE(contains(r.listing, stars + "Output of Data for Calculation No.  1   ******************\n"));
  EXPECT_TRUE(contains(r.listing, stars + "Output of Data for Calculation No.999   ******************\n"));
  EXPECT_TRUE(contains(r.listing, stars + "Output of Data for Calculation No.1000   ******************\n"))
      << r.listing.substr(r.listing.size() - 3000);
  EXPECT_TRUE(contains(r.listing, stars + "Output of Data for Calculation No.1001   ******************\n"));
  EXPECT_FALSE(contains(r.listing, "Calculation No.***"));
}

// 999 reactions of distinct species, then reaction 1 again as reaction 1000.
TEST(ListingCounts, EqualReactionsFromOneThousandAreNumberedWhole) {
  qelkin::testing::WorkDir wd;
  h2_air_inputs();
  const std::vector<std::string> sp = {"H2", "O2", "H", "O", "OH", "H2O", "HO2", "H2O2", "N2", "AR"};
  auto name = [](std::string n) {
    n.resize(8, ' ');
    return n;
  };
  std::vector<std::string> lines;
  for (std::size_t a = 0; a < sp.size() && lines.size() < 999; ++a)
    for (std::size_t b = a; b < sp.size() && lines.size() < 999; ++b)
      for (std::size_t c = 0; c < sp.size() && lines.size() < 999; ++c)
        for (std::size_t d = c; d < sp.size() && lines.size() < 999; ++d)
          lines.push_back(name(sp[a]) + "+" + name(sp[b]) + ">" + name(sp[c]) + "+" + name(sp[d]) +
                          "          1.000E+10 0.0000    0.0000");
  lines.push_back(lines.front());
  std::string mech = "MECHANISM\n";
  for (const auto& l : lines) mech += l + "\n";
  write_file("fort.4", mech + "END\nCOLL\nEND\n");
  ProgramRun r = run_qelpre();
  EXPECT_TRUE(contains(r.listing, "0       WARNING:    REACTION 1000 IS EQUAL TO REACTION   1\n")) << r.listing.substr(0, 3000);
  EXPECT_FALSE(contains(r.listing, "REACTION ***"));
}

}  // namespace
}  // namespace qelpretest
