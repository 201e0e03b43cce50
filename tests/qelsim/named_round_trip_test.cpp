// The problem file from the preprocessor to the engine's members: a data set
// written by qelpre with a value of its own in every control and engine
// field, read by qelsim's data-set reader, gives each value to the member
// that carries its name (the controls, the profile points, the wall, the
// zones and the engine).  A writer or a reader that hands two values over in
// each other's place (ATOS for RTOS) fails here; the record layer's round
// trip (tests/problem) cannot see it, as the two sides agree on the record.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/reactor/engine.h"
#include "qelsim/reactor/mulzon.h"
#include "qelsim_support.h"
#include "support/folders.h"
#include "support/programs.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
namespace qt = qelsim::testing;

// Each test hands a configuration text to one helper, which runs the preprocessor as a separate
// program in the working folder and then calls the engine's two readers inside the test process.
// The readers leave their results in the engine's global blocks, and the tests compare those
// blocks with the numbers in the text. The preprocessor must finish before the readers start, and
// the header must be read before the data set, because the header supplies counts and options for
// the second call. Names, options and work arrays belong to the fixture, so each test starts with
// fresh ones.
class NamedRoundTrip : public qt::EngineTest {
 protected:
  // qelpre on `configuration` with the hydrogen-air mechanism; then the
  // engine's header and first data set read in this process.
  void run_preprocessor_and_read(const std::string& configuration) {
    // The mechanism files go into the current folder under their own names. With no overwrite
    // option, copy_file throws if the target already exists, so the helper can run only once per
    // working folder.
    const fs::path h2 = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
    for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(h2 / f, f);
    qelkin::testing::write_file("fort.2", configuration);
    // ASSERT macros return from the enclosing function without a value, so this helper has to stay
    // void. The preprocessor's output is added to the message only on failure.
    ASSERT_EQ(qelkin::testing::run_program("qelpre/qelpre", "pre.txt"), 0) << qelkin::testing::read_file("pre.txt");
    // Starts as true so that the later check passes only if the data-set reader has cleared it; a
    // reader that leaves it alone counts as a failure.
    bool finish = true;
    qt::with_listing("engine.txt", [&] {
      // The symbols begin two entries into the name array. The data-set reader below must get the
      // same offset, and also the option array that is handed over here.
      qelsim::ProblemHeader header{.nsymb = names_.data() + 2, .ipar = qelsim::bparm.ipar.data(), .nopt = nopt_.data()};
      qelsim::horin1(header);
      bool goon = true;
      double time = -1.0;
      qelsim::horin2(4, header.nspec, names_.data() + 2, 3, 6, nopt_.data(), goon, finish, time, 11, s_.data(),
                     cint_.data(), header.multiz);
    });
    ASSERT_FALSE(finish) << qelkin::testing::read_file("engine.txt");
  }
  // Every entry is eight blanks wide, the same width as the symbol fields in the species list.
  std::vector<std::string> names_ = std::vector<std::string>(qelsim::mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt_{};
  std::array<double, 200> s_{};
  std::array<double, 10> cint_{};
};

// The order of this list fixes the indices used in the checks: H2 is entry 0, O2 entry 1 and N2
// entry 8. Inserting or moving a species shifts them.
constexpr const char* kSpecies =
    "SPECIES\n"
    "H2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n"
    "H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\n"
    "END\n";

// No two controls share a value, so any exchange changes at least two members. ATOL and ATOS, for
// instance, are 1.1e-10 and 4.4e-9.
TEST_F(NamedRoundTrip, EveryControlOfADataSetReachesItsMember) {
  run_preprocessor_and_read(std::string("OPTIONS\nMOLE     /\nEND\n") + kSpecies +
                            "CONDITIONS\n"
                            "TSTA    =    1.0E-5\n"
                            "TEND    =    2.0E-3\n"
                            "NT      =       30.\n"
                            "ATOL    =   1.1E-10\n"
                            "RTOL    =    2.2E-3\n"
                            "STEP    =   3.3E-11\n"
                            "ATOS    =    4.4E-9\n"
                            "RTOS    =    5.5E-3\n"
                            "T       =     1010.\n"
                            "P       =       1.1\n"
                            "V       =       1.2\n"
                            "H2      =       2.0\n"
                            "O2      =       1.0\n"
                            "N2      =      3.76\n"
                            "END\n");
  const qelsim::Btime& b = qelsim::btime;
  EXPECT_DOUBLE_EQ(b.tbeg, 1.0e-5) << "TSTA";
  EXPECT_DOUBLE_EQ(b.tend, 2.0e-3) << "TEND";
  EXPECT_DOUBLE_EQ(b.nt, 30.0) << "NT";
  EXPECT_DOUBLE_EQ(b.atol, 1.1e-10) << "ATOL";
  EXPECT_DOUBLE_EQ(b.rtol, 2.2e-3) << "RTOL";
  EXPECT_DOUBLE_EQ(b.step, 3.3e-11) << "STEP";
  EXPECT_DOUBLE_EQ(b.atols, 4.4e-9) << "ATOS";
  EXPECT_DOUBLE_EQ(b.rtols, 5.5e-3) << "RTOS";
  // The first index selects the quantity: 1 is pressure, 2 volume, 3 temperature. Only the
  // pressure changes unit on the way, 1.1 times 1e5 giving 1.1e5.
  EXPECT_DOUBLE_EQ(qelsim::bpoi.val(1, 1), 1.1e5) << "P (bar to Pa)";
  EXPECT_DOUBLE_EQ(qelsim::bpoi.val(2, 1), 1.2) << "V";
  EXPECT_DOUBLE_EQ(qelsim::bpoi.val(3, 1), 1010.0) << "T";
  // the mole fractions, renormalised and written with 14 digits
  EXPECT_NEAR(qelsim::binit.xu[0] / qelsim::binit.xu[1], 2.0, 1e-12) << "H2 over O2";
  // Ratios cancel the normalising sum 2 + 1 + 3.76 = 6.76. N2 is stored as about 0.5562 and O2 as
  // about 0.1479, and their quotient is again 3.76 within the rounding of the written digits.
  EXPECT_NEAR(qelsim::binit.xu[8] / qelsim::binit.xu[1], 3.76, 1e-12) << "N2 over O2";
}

// The HEATTRANS block accompanies the WALL option. Its TSURR of 310 differs from the gas
// temperature of 1000, so a mix-up between the two blocks shows as well.
TEST_F(NamedRoundTrip, EveryWallFieldReachesItsMember) {
  run_preprocessor_and_read(std::string("OPTIONS\nMOLE     /WALL     /\nEND\n") + kSpecies +
                            "CONDITIONS\n"
                            "TSTA    =        0.\n"
                            "TEND    =    2.0E-3\n"
                            "NT      =       20.\n"
                            "T       =     1000.\n"
                            "P       =   1.01325\n"
                            "V       =       1.0\n"
                            "H2      =       2.0\n"
                            "O2      =       1.0\n"
                            "N2      =      3.76\n"
                            "END\n"
                            "HEATTRANS\n"
                            "S/V     =    2.1E+2\n"
                            "TSURR   =      310.\n"
                            "CHT1    =    1.2E+5\n"
                            "CHT2    =    3.4E+4\n"
                            "END\n");
  const qelsim::Bsurr& w = qelsim::bsurr;
  EXPECT_DOUBLE_EQ(w.tsurr, 310.0) << "TSURR";
  EXPECT_DOUBLE_EQ(w.svrat, 210.0) << "S/V";
  EXPECT_DOUBLE_EQ(w.cht1, 1.2e5) << "CHT1";
  EXPECT_DOUBLE_EQ(w.cht2, 3.4e4) << "CHT2";
}

// Only zone 2 has a REACTOR entry. The expectations for zone 1 therefore rest on the CONDITIONS
// block and on what zone 2 leaves over.
TEST_F(NamedRoundTrip, EveryZoneFieldReachesItsMember) {
  run_preprocessor_and_read(std::string("OPTIONS\nMOLE     /MULZ    2/\nEND\n") + kSpecies +
                            "CONDITIONS\n"
                            "TSTA    =        0.\n"
                            "TEND    =    2.0E-3\n"
                            "NT      =       20.\n"
                            "T       =     1010.\n"
                            "P       =   1.01325\n"
                            "V       =       1.0\n"
                            "H2      =       2.0\n"
                            "O2      =       1.0\n"
                            "N2      =      3.76\n"
                            "END\n"
                            "MULTIZONE\n"
                            "REACTOR   2\n"
                            "V%      =      0.3\n"
                            "T       =     1150.\n"
                            "END\n");
  qelsim::Mulint& z = qelsim::mulint;
  EXPECT_DOUBLE_EQ(z.tz0[0], 1010.0) << "T of zone 1";
  EXPECT_DOUBLE_EQ(z.tz0[1], 1150.0) << "T of zone 2";
  // This value appears nowhere in the input: zone 1 gets the remaining volume, 1 - 0.3 = 0.7. The
  // subtraction is why the check allows a tolerance.
  EXPECT_NEAR(z.vf[0], 0.7, 1e-12) << "V% of zone 1";
  EXPECT_NEAR(z.vf[1], 0.3, 1e-12) << "V% of zone 2";
  // The first index is the zone, the second the species. Zone 2 states no composition of its own,
  // so the ratio 2.0 shows that it takes over the mixture from CONDITIONS.
  EXPECT_NEAR(z.x(2, 1) / z.x(2, 2), 2.0, 1e-4) << "H2 over O2 in zone 2";
}

// Rod, bore and stroke are lengths of similar size (0.15, 0.081, 0.092), so an exchange would
// still look like a plausible engine; the exact comparisons expose it.
TEST_F(NamedRoundTrip, EveryEngineFieldReachesItsMember) {
  run_preprocessor_and_read(std::string("OPTIONS\nMOLE     /ENGI    1/\nEND\n") + kSpecies +
                            "CONDITIONS\n"
                            "TSTA    =        0.\n"
                            "TEND    =    2.0E-2\n"
                            "NT      =      240.\n"
                            "T       =      400.\n"
                            "P       =   1.01325\n"
                            "V       =       1.0\n"
                            "H2      =       1.0\n"
                            "O2      =       1.0\n"
                            "N2      =      3.76\n"
                            "END\n"
                            "ENGINESIMULATION\n"
                            "DISPLACEMENT      4.7407E-04\n"
                            "COMPRESSION-RATIO  1.7E+01\n"
                            "CONNECTING-ROD     1.5E-01\n"
                            "BORE               8.1E-02\n"
                            "STROKE             9.2E-02\n"
                            "ENGINE-SPEED       2.1E+03\n"
                            "COMPUTATION-START -1.7E+02\n"
                            "COMPUTATION-END    6.3E+01\n"
                            "END\n");
  const qelsim::Engda1& e = qelsim::engda1;
  // Bore and stroke would give pi/4 x 0.081^2 x 0.092 = 4.74076e-4. The exact match with 4.7407e-4
  // requires the displacement as written, not one recalculated from them.
  EXPECT_DOUBLE_EQ(e.disp, 4.7407e-4) << "DISPLACEMENT";
  EXPECT_DOUBLE_EQ(e.comrat, 17.0) << "COMPRESSION-RATIO";
  EXPECT_DOUBLE_EQ(e.rod, 0.15) << "CONNECTING-ROD";
  EXPECT_DOUBLE_EQ(e.bore, 0.081) << "BORE";
  EXPECT_DOUBLE_EQ(e.stroke, 0.092) << "STROKE";
  EXPECT_DOUBLE_EQ(e.speed, 2100.0) << "ENGINE-SPEED";
  // The start is negative and the end positive, so a lost sign fails here too.
  EXPECT_DOUBLE_EQ(e.cabeg, -170.0) << "COMPUTATION-START";
  EXPECT_DOUBLE_EQ(e.caend, 63.0) << "COMPUTATION-END";
}

}  // namespace
