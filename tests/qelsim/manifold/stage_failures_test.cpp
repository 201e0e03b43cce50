// Failures inside the manifold stages end the run as every other failure of
// the engine does: the routine's message, the ABNORMAL END banner and a
// non-zero exit status.  Each case calls the failing routine on an input that
// cannot be used; none of them may return or end with a bare status.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diviva/ildm/ildm.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/xxxin.h"
#include "support/capture.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace qt = qelsim::testing;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// One fatal case. `body` must provoke the failure by itself, and `message` is compared as literal
// text, so leading blanks and punctuation in it count.
struct Failure {
  const char* what;
  std::function<void()> body;
  const char* message;
  // gtest finds this overload by argument-dependent lookup and prints the case name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.what; }
};

// The parameter comes in through WithParamInterface because EngineTest already brings the gtest
// fixture base; TestWithParam would add a second one.
class StageFailure : public qt::EngineTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(StageFailure, EndsWithMessageBannerAndNonZeroStatus) {
  const Failure& c = GetParam();
  // The statement runs in a child process, so globals and handlers set by a body do not reach the
  // other cases. EXPECT_EXIT matches only stderr, hence the listing has to be put there at exit.
  // The message is escaped since it may hold regex characters such as the dots and parentheses in
  // "(1..4)".
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt", [&] { qt::with_listing("out.txt", c.body); }),
              ::testing::ExitedWithCode(1), qelkin::testing::regex_literal(c.message));
  // Files outlive the child, so the parent can read the listing it left and check the banner apart
  // from the message.
  const std::string out = read_file("out.txt");
  EXPECT_NE(out.find(c.message), std::string::npos) << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
}

constexpr int n = 4;

// Gradient profiles of a state of four values, one profile of `points`
// points.
std::string profiles(int points, const std::string& value = " 1.00000000E+00") {
  // The count is right-aligned in five columns, 3 becoming "    3"; more than five digits would
  // make the unsigned padding length wrap. Both header lines take 16 + 6 = 22 characters, so the
  // cut at 40 in GradientProfileCut leaves 18 characters of the first point: its 17-character
  // coordinate field and one blank.
  std::string s = "    1    2    1\n" + std::string(5 - std::to_string(points).size(), ' ') + std::to_string(points) + "\n";
  for (int l = 1; l <= points; ++l) {
    // A point has 2 * 4 + 1 = 9 values, written as a line of six and a line of three. `value`
    // replaces all but the coordinate, which therefore stays finite in the NaN case.
    for (int k = 0; k < 2 * n + 1; ++k) {
      // The coordinate (the first state value) 0, 1, 2, ...
      s += (k == 0 ? " " + std::to_string(l - 1) + ".00000000E+00  " : value + "  ");
      if (k % 6 == 5) s += "\n";
    }
    // Ends the short line. As 2 * n + 1 is odd it is never a multiple of six, so no blank line can
    // arise here.
    s += "\n";
  }
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageFailure,
    ::testing::Values(
        // The eigen-space tools of the library end the run through the
        // engine's abnormal end, as the engine installs it at start.
        Failure{"LinearSourceWithAWrongJob",
                [] {
                  diviva::set_ildm_fatal_end(&qs::abnormal_end);
                  int ierr = 0;
                  // The null arrays are usable only because the job, 2, has to be rejected before
                  // any of them is touched.
                  diviva::staban(2, n, 1, 1, nullptr, nullptr, 0.0, nullptr, nullptr, nullptr, nullptr, ierr, nullptr);
                },
                "in option JOB of STABAN,JOB ="},
        Failure{"SchurFormWithAWrongJob",
                [] {
                  diviva::set_ildm_fatal_end(&qs::abnormal_end);
                  std::vector<double> a(n * n), w(200);
                  std::vector<int> iw(50), bw(50);
                  int mdim = 0, ierr = 0;
                  double srcone = 0, srconv = 0;
                  // `w` stands in for several arrays at once, which would overlap in a real
                  // computation; the call is meant to end at the job value 7.
                  diviva::qelevc(7, n, a.data(), n, mdim, 0.0, "N", "N", w.data(), w.data(), w.data(), n, w.data(), n,
                                 w.data(), n, srcone, srconv, w.data(), 200, iw.data(), 50, bw.data(), 50, nullptr,
                                 nullptr, 6, ierr);
                },
                " QELEVC called with illegal argument JOB "},
        // The relaxation with ZETA < 0 has no gradients without its file.
        Failure{"GradientProfilesMissing", [] { qs::getgra(0, n); },
                "ERROR - GRADIENT PROFILES fort.211: FIRST RECORD: END OF FILE"},
        Failure{"GradientProfilesEmpty", [] { write_file("fort.211", ""); qs::getgra(0, n); }, "fatal error GETGRA"},
        Failure{"GradientProfileCut", [] { write_file("fort.211", profiles(3).substr(0, 40)); qs::getgra(0, n); },
                "ERROR - GRADIENT PROFILES fort.211: PROFILE 1, POINT 1: END OF FILE"},
        Failure{"GradientProfileNaN",
                [] { write_file("fort.211", profiles(3, "            NaN")); qs::getgra(0, n); },
                "ERROR - GRADIENT PROFILES fort.211: PROFILE 1, POINT 1: Non-finite number NaN"},
        Failure{"GradientIndicesOutOfRange", [] { write_file("fort.211", "    9    2    1\n"); qs::getgra(0, n); },
                "FIRST RECORD: COORDINATE INDICES 9, 2 (1..4)"},
        Failure{"OnePointProfile", [] { write_file("fort.211", profiles(1)); qs::getgra(0, n); },
                " FATAL ERROR do to PCHIP"},
        Failure{"NoProfileRead", [] {
                  // setgar is called but getgra is not, so evgra starts with no profile read.
                  qs::setgar(n, 1);
                  std::vector<double> y(n), g(n), d(1);
                  qs::evgra(0, n, 1, y.data(), g.data(), d.data());
                }, " EVGRA: no gradient profile has been read"},
        Failure{"StartGridEmpty", [] {
                  write_file("fort.77", "");
                  int nspec = 0;
                  std::vector<double> prop(100);
                  std::vector<std::string> names(n, std::string(8, ' '));
                  std::vector<int> icord(10), iret(10), iy(10), ivert(10);
                  // The view holds plain pointers into the vectors above, which must live until
                  // xxxin ends. With 20 properties per point, `prop` has room for 100 / 20 = 5
                  // points.
                  qs::TableView grid{.ndim = 1,
                                     .n2dim = 2,
                                     .nprop = 20,
                                     .prop = prop.data(),
                                     .icord = icord.data(),
                                     .iret = iret.data(),
                                     .iy = iy.data(),
                                     .ivert = ivert.data()};
                  qs::xxxin(0, 77, n, nspec, 5, 5, grid, names.data(), 1, 4);
                }, " END OF FILE DETECTED DURING INPUT OF PROFILES "},
        Failure{"SingularParametrisation", [] {
                  // All-zero input leaves updpar with a matrix that has no inverse.
                  std::vector<double> v(12, 0.0), p(9, 0.0);
                  qs::updpar(3, 1, 4, v.data(), p.data(), 6);
                }, " Error during matrix inversion in evbaux, -UPDPAR- "},
        Failure{"UnknownDirectionMode", [] {
                  int nfail = 0;
                  // Mode 5 must be refused before the null pointers are used.
                  qs::dircel(5, 0, 0, {.ndim = 1, .n2dim = 2, .nprop = 1}, 1, nullptr, nullptr, 1, nullptr, 6, nfail);
                }, " Error in DIRCEL "},
        Failure{"HierarchyAnalysisOfATable", [] {
                  qs::blocor = qs::Blocor{1, 2, 6, 10, 25, 0, 25};
                  qs::GeneratorTable g;
                  g.n = 4;
                  g.nc = 3;
                  g.nzev = 2;
                  g.nprop = 40;
                  g.nvert = 1;
                  // One vertex with 40 properties needs 1 * 40 values, and `symprp` gets one blank
                  // eight-character name for each property; change these sizes together with
                  // `nprop` and `nvert`.
                  g.prop.assign(40, 0.0);
                  g.symprp.assign(40, std::string(8, ' '));
                  int ierr = 0;
                  qs::anahiera(g, ierr, 3, 1);
                }, " WHERE SHOULD THAT BE IMPLEMENTED? "}),
    qelkin::testing::CaseName());

}  // namespace
