// A count in the field of an I edit: written as Iw writes it while it fits,
// whole when it needs more columns (Iw would write stars).

#include <gtest/gtest.h>

#include "diviva/util/count_field.h"

namespace {

TEST(CountField, FitsAsTheIEditWritesIt) {
  EXPECT_EQ(diviva::count_field(1, 4), "   1");
  EXPECT_EQ(diviva::count_field(9999, 4), "9999");
  EXPECT_EQ(diviva::count_field(999, 3), "999");
  EXPECT_EQ(diviva::count_field(-12, 4), " -12");
}

TEST(CountField, WidensWhereTheIEditWouldWriteStars) {
  EXPECT_EQ(diviva::count_field(10000, 4), "10000");
  EXPECT_EQ(diviva::count_field(1000, 3), "1000");
  EXPECT_EQ(diviva::count_field(123456789012LL, 4), "123456789012");
}

}  // namespace
