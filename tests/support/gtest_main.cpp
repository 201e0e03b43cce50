// The main function of every GoogleTest program of the tests.
//
// A case that ends the process (exit(0) through qelpre::program() or
// fortio::stop(0), run in the test's own process) would end it with that
// status before the cases after it ran: a suite run in one process would
// pass on the cases that ran, and a case run alone would pass on nothing.
// Here an end of the process before RUN_ALL_TESTS has returned (through
// exit, a return from main excepted, or quick_exit) is a failure: the
// program names the case that was running, or the last that ended, and
// ends with status 1.  The child of a death test ends inside its case on
// purpose and is left alone.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<bool> all_cases_reported{false};
std::string running;     // the case that is running ("" between cases)
std::string last_ended;  // the case that ended last

class CaseTracker : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    running = std::string(info.test_suite_name()) + "." + info.name();
  }
  void OnTestEnd(const ::testing::TestInfo& /*info*/) override {
    last_ended = running;
    running.clear();
  }
};

void ended_early() {
  if (all_cases_reported || ::testing::internal::InDeathTestChild()) return;
  const std::string where = !running.empty()      ? "while the case " + running + " ran"
                            : !last_ended.empty() ? "after the case " + last_ended + " ended"
                                                  : "before the first case ran";
  std::fprintf(stderr,
               "\n[  FAILED  ] The process was ended %s, before every case it was to run had run and reported:"
               " no case may end the process (exit); the cases after it did not run.\n",
               where.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new CaseTracker);
  std::atexit(ended_early);
  std::at_quick_exit(ended_early);
  const int status = RUN_ALL_TESTS();
  all_cases_reported = true;
  return status;
}
