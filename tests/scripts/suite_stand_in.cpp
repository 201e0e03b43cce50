// A stand-in test program for tests/scripts/suite_tests_check.sh: with
// QELKIN_PLANT_EARLY_EXIT set, a case ends the process with status 0 as
// qelpre::program() and fortio::stop(0) do, and the case after it would
// fail.  The suite run in one process and the case run alone must fail;
// without the plant both pass, as do the death tests, whose children end
// with status 0 inside their case.

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool planted() { return std::getenv("QELKIN_PLANT_EARLY_EXIT") != nullptr; }

TEST(Plain, First) { SUCCEED(); }

TEST(Plain, EndsTheProcess) {
  if (planted()) std::exit(0);
}

TEST(Plain, Last) {
  EXPECT_FALSE(planted()) << "a case after the one that ended the process";
}

TEST(Plain, DeathTestsEndTheirChildren) {
  EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, "fast");
}

}  // namespace
