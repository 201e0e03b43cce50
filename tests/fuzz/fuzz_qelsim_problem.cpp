// Fuzz target: the engine's reader of the problem file fort.3 (the problem
// header and every data set, without the integration).

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/files.h"
#include "qelsim/manifold_stages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  qelkin::fuzz::put_file("fort.3", qelkin::fuzz::as_text(data, size));
  qelkin::fuzz::run([] {
    using namespace qelsim;
    // Static, so the storage is kept from one input to the next; horin1 and horin2 both get the
    // names from the third entry on.
    static std::vector<std::string> nsymb(mxnsym, std::string(8, ' '));
    static std::vector<double> s;
    std::array<int, 40> nopt{};
    std::array<double, 10> cint{};
    int nspec = 0, tso = 0, multiz = 0, ierr = 0;
    bool goon = true, finish = false;
    open_unit_checked(1, iun3, "fort.3", ierr);
    if (ierr != 0) return;
    ProblemHeader header{.nsymb = nsymb.data() + 2, .ipar = bparm.ipar.data(), .nopt = nopt.data()};
    horin1(header);
    nspec = header.nspec;
    tso = header.tso;
    goon = header.goon;
    multiz = header.multiz;
    const int neq = bparm.ipar[0];
    // Runs before s is sized from the header's numbers; neq is widened first so that the product
    // is not formed in int.
    check_array_limits(bparm.ipar[3], static_cast<long long>(neq) * (bparm.ipar[3] + 1));
    refuse_unsupported_options(nopt.data());
    // Refilled with zeros for each input, so no state carries over. With neq 12, nspec 10 and
    // multiz 0 this gives max(12, 15) * (1 + 1) = 30 values.
    s.assign(static_cast<std::size_t>(std::max(neq, nspec + 5)) * static_cast<std::size_t>(std::max(multiz, 1) + 1),
             0.0);
    // The cap ends an input whose data sets never raise finish.
    for (int set = 0; set < 50; ++set) {
      double time = 0.0;
      horin2(bparm.ipar[5], nspec, nsymb.data() + 2, iun3, iun6, nopt.data(), goon, finish, time, neq, s.data(),
             cint.data(), multiz);
      if (finish) break;
    }
  });
  return 0;
}
