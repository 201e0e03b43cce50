// The listing line of a fitted reverse rate far from the equilibrium
// constant: every field readable at any magnitude.

#include <gtest/gtest.h>

#include <string>

#include "qelsim/revfit.h"

namespace {

TEST(ReverseWarning, EveryFieldKeepsABlankBeforeItAndItsExponent) {
  struct Case {
    int reaction;
    double percent, t0;
    const char* line;
  };
  const Case cases[] = {
      // The common case, as it always was.
      {38, 17.6, 1000.0,
       "      WARNING - REVERSE RATE OF REACTION   38    17.6 % OFF THE EQUILIBRIUM AT  1000.0 K: A -> B"},
      {38, -99.9, 700.0,
       "      WARNING - REVERSE RATE OF REACTION   38   -99.9 % OFF THE EQUILIBRIUM AT   700.0 K: A -> B"},
      {9999, 9999.4, 99999.4,
       "      WARNING - REVERSE RATE OF REACTION 9999  9999.4 % OFF THE EQUILIBRIUM AT 99999.4 K: A -> B"},
      // A share that ran into the reaction number (REACTION   89415478.1 %)
      // or overflowed its field (********).
      {89, 415478.1, 1000.0,
       "      WARNING - REVERSE RATE OF REACTION   89  4.155E+005 % OFF THE EQUILIBRIUM AT  1000.0 K: A -> B"},
      {89, 1.0e150, 1000.0,
       "      WARNING - REVERSE RATE OF REACTION   89  1.000E+150 % OFF THE EQUILIBRIUM AT  1000.0 K: A -> B"},
      // A reaction number of five digits and a temperature beyond the field.
      {12345, 6.0, 2.0e5,
       "      WARNING - REVERSE RATE OF REACTION 12345     6.0 % OFF THE EQUILIBRIUM AT  2.000E+005 K: A -> B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(qelsim::reverse_warning(c.reaction, c.percent, c.t0, "A -> B"), c.line);
  }
}

}  // namespace
