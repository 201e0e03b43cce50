// The option variants of the ILDM table generator as a user selects them in
// the configuration (fort.2 -> preprocessor -> fort.3 -> engine), on a small
// hydrogen-air table (examples/h2-air-ildm with the H2O coordinate bounded to
// 11.4..12.6 mol/kg: five vertices, four cells):
// - ILDM 2 grows a two-dimensional table from the one-dimensional one read
//   from fort.93: the start table is its bottom layer, and every new vertex
//   is a manifold point (conserved values of the origin, no fast source part);
// - UpdVert- 1 and 2 repair the failed vertices of a stored table instead of
//   growing it (2 also recomputes a boundary-coded vertex inside the domain);
// - LaLoop 0..3 on a restart: the sweeps of the listing and the table counts;
// - LaLoop -1..-9: the deletion passes on hand-edited tables, whose outcome is
//   counted by hand from the deletion rules;
// - unusable start tables end the run with a message and a non-zero status.
// ILDM 2 is also run on a linear source term whose slow manifolds are known
// in closed form.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/newgen.h"
#include "eigen_source.h"
#include "h2air_ildm.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qs = qelsim;
namespace fio = diviva::fortio;
namespace h2 = qs::testing::h2air;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

const std::string examples = qelkin::testing::source_dir() + "/examples/";

// The example's configuration of dimension `dim` with the given option line,
// H2O bounded to 11.4..12.6 mol/kg with the step 0.5 of the one-dimensional
// table, and in two dimensions OH bounded to 0.5..1.1 mol/kg.
std::string config(int dim, const std::string& options) {
  std::string s = read_file(examples + (dim == 1 ? "h2-air-ildm/fort.2.1d" : "h2-air-ildm/fort.2.2d"));
  std::string lim =
      "Limiting values\n"
      "        1.0 H2                                        1.00E-03  1.00E-03\n"
      "        1.0 O2                                        1.00E-03  1.00E-03\n"
      "        1.0 H2O                                       1.14E+01  1.14E+01\n"
      "       -1.0 H2O                                      -1.26E+01 -1.26E+01\n";
  if (dim == 2) {
    lim +=
        "        1.0 OH                                        5.00E-01  5.00E-01\n"
        "       -1.0 OH                                       -1.10E+00 -1.10E+00\n";
  }
  s = std::regex_replace(s, std::regex("Limiting values\n[^]*?END\n"), lim + "END\n");
  s = std::regex_replace(s, std::regex("1\\.0 H2O( +)1\\.00E\\+00"), "1.0 H2O$015.00E-01");
  return std::regex_replace(s, std::regex("STAT     /[^\n]*"), options);
}

// An option line of the configuration: option 7 (State), ILDM, ManPar 1
// and TSO, then the options given, each a name and a value.
std::string options(int ildm, const std::vector<std::pair<std::string, int>>& more = {}) {
  std::string s = "STAT     /ILDM  " + std::string(ildm < 10 ? "  " : " ") + std::to_string(ildm) + "/MANP    1/";
  for (const auto& [name, v] : more) {
    const std::string value = std::to_string(v);
    s += (name + "      ").substr(0, 6) + std::string(3 - value.size(), ' ') + value + "/";
  }
  return s + "TSO      /";
}

int status_of(int rc) { return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1; }

int preprocess() {
  const std::string exe = qelkin::testing::binary_dir() + "/qelpre/qelpre";
  return status_of(std::system((exe + " > pre.txt 2>&1 < /dev/null").c_str()));
}

// Writes a table in the table file layout.
void write_table(const std::string& file, h2::Table t) {
  const int unit = 94;
  fio::open(unit, file);
  int nreac = t.nreac;
  qs::iogpar(1, unit, t.nprop, t.ncel1, t.ncel2, t.nvert, t.nd, 1 << t.nd, t.nspec, nreac, t.iy.data(),
             t.ivert.data(), t.icord.data(), t.iret.data(), t.prop.data(), t.names.data(), t.cmat.data(), t.mix,
             h2::nzev + t.nd);
  fio::close(unit);
}

// The "Loop from cell" records of a listing, as "first-last".
std::vector<std::string> loops(const std::string& listing) {
  std::vector<std::string> v;
  const std::regex re(" \\*\\*\\* Loop from cell +(-?[0-9]+) to +(-?[0-9]+)");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), re); it != std::sregex_iterator(); ++it)
    v.push_back((*it)[1].str() + "-" + (*it)[2].str());
  return v;
}

// The origins of the cells of a one-dimensional table, sorted.
std::vector<int> origins(const h2::Table& t) {
  std::vector<int> o(t.iy.begin(), t.iy.begin() + t.ncel2 * t.nd);
  std::sort(o.begin(), o.end());
  return o;
}

int vertex_at(const h2::Table& t, int k) {
  for (int v = 1; v <= t.nvert; ++v)
    if (t.coord(1, v) == k) return v;
  return 0;
}

// The one-dimensional table of the bounded example, made once.
class Variants : public qs::testing::EngineTest {
 protected:
  static void SetUpTestSuite() {
    qelkin::testing::WorkDir dir;
    write_file("fort.2", config(1, options(1)));
    write_file("fort.4", read_file(examples + "h2-air/fort.4"));
    write_file("fort.9", read_file(examples + "h2-air/fort.9"));
    ASSERT_EQ(preprocess(), 0) << read_file("pre.txt");
    qs::testing::reset_units();
    ASSERT_EQ(qs::testing::run_engine("listing.txt"), 0);
    base_ = new std::string(read_file("fort.94"));
    qs::testing::reset_units();
  }
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NE(base_, nullptr);
    write_file("fort.4", read_file(examples + "h2-air/fort.4"));
    write_file("fort.9", read_file(examples + "h2-air/fort.9"));
    write_file("base.94", *base_);
  }
  void TearDown() override {
    // The start table's unit stays connected after a run.
    if (fio::is_open(93)) fio::close(93);
    EngineTest::TearDown();
  }
  // Preprocesses the configuration and runs the engine in this process.
  int run(int dim, const std::string& options, const std::string& listing = "run.txt") {
    write_file("fort.2", config(dim, options));
    EXPECT_EQ(preprocess(), 0) << read_file("pre.txt");
    qs::testing::reset_units();
    return qs::testing::run_engine(listing);
  }
  // Runs the engine program and returns its exit status.
  int run_program(int dim, const std::string& options) {
    write_file("fort.2", config(dim, options));
    EXPECT_EQ(preprocess(), 0) << read_file("pre.txt");
    const std::string exe = qelkin::testing::binary_dir() + "/qelsim/qelsim";
    return status_of(std::system((exe + " > run.txt 2>&1 < /dev/null").c_str()));
  }
  static h2::Table base() { return h2::read_table("base.94", 1); }
  static inline std::string* base_ = nullptr;
};

// The base table: H2O 11.99 + 0.5 k mol/kg at the lattice points k = -1..1,
// boundary vertices on the bounds 11.4 (k = -2) and 12.6 (k = 2).
TEST_F(Variants, BaseTableIsTheBoundedLine) {
  const h2::Table t = base();
  ASSERT_EQ(t.nvert, 5);
  ASSERT_EQ(t.ncel2, 4);
  for (int k = -2; k <= 2; ++k) {
    const int v = vertex_at(t, k);
    ASSERT_NE(v, 0) << k;
    EXPECT_EQ(t.code(v), std::abs(k) == 2 ? -1 : 0) << k;
  }
  EXPECT_EQ(origins(t), (std::vector<int>{-2, -1, 0, 1}));
}

// ---------------------------------------------------------------------------
// ILDM 2
// ---------------------------------------------------------------------------

TEST_F(Variants, TwoDimensionalTableGrowsFromTheOneDimensionalOne) {
  write_file("fort.93", *base_);
  ASSERT_EQ(run(2, options(2)), 0) << read_file("run.txt");
  const std::string listing = read_file("run.txt");
  EXPECT_NE(listing.find("end -INPDAT-"), std::string::npos);
  const h2::Table low = base();
  const h2::Table t = h2::read_table("fort.94", 2);
  ASSERT_GT(t.ncel2, low.ncel2) << listing;
  // Bottom layer: the start vertices keep their numbers and lattice places
  // (second coordinate 0) and their states (re-solved to the solver's
  // tolerance); the first cells are the start cells with their two vertices
  // first and a new vertex above each.
  for (int v = 1; v <= low.nvert; ++v) {
    EXPECT_EQ(t.coord(1, v), low.coord(1, v)) << v;
    EXPECT_EQ(t.coord(2, v), 0) << v;
    // The vertices on the H2O bounds stay boundary vertices, so the table
    // does not grow past the bounds.
    EXPECT_EQ(t.code(v), low.code(v)) << v;
    for (int i = 2; i < h2::n; ++i)
      EXPECT_NEAR(t.state(v)[i], low.state(v)[i], 1e-6 * std::max(std::abs(low.state(v)[i]), 0.1)) << v << " " << i;
  }
  for (int c = 1; c <= low.ncel2; ++c) {
    EXPECT_EQ(t.corner(1, c), low.corner(1, c)) << c;
    EXPECT_EQ(t.corner(2, c), low.corner(2, c)) << c;
    for (int i = 3; i <= 4; ++i) {
      const int v = t.corner(i, c);
      EXPECT_GT(v, low.nvert) << c;
      EXPECT_EQ(t.coord(2, v), 1) << c;
      EXPECT_EQ(t.coord(1, v), t.coord(1, t.corner(i - 2, c))) << c;
    }
  }
  // Every vertex is a manifold point with the origin's conserved values.
  int solved = 0;
  const double* x0 = low.state(1);
  for (int v = 1; v <= t.nvert; ++v) {
    const double* x = t.state(v);
    h2::expect_conserved(x, x0, "vertex " + std::to_string(v));
    if (t.code(v) != 0) continue;
    ++solved;
    EXPECT_LE(h2::fast_step_rms(x, h2::nzev + 2), 1e-4) << "vertex " << v;
    // ... inside the domain
    EXPECT_GE(x[2 + 5], 11.4 - 1e-9);
    EXPECT_LE(x[2 + 5], 12.6 + 1e-9);
    EXPECT_GE(x[2 + 4], 0.5 - 1e-9);
    EXPECT_LE(x[2 + 4], 1.1 + 1e-9);
  }
  EXPECT_GE(solved, 2 * low.nvert);
}

struct BadStart {
  const char* name;
  int dim;
  const char* fort93;  // "" none, "base" the 1-D table, "empty", "2d" a 2-D table
  const char* message;
  const char* banner = "*** Error in -INPDAT- ***";
};
void PrintTo(const BadStart& c, std::ostream* os) { *os << c.name; }

class UnusableStartTable : public Variants, public ::testing::WithParamInterface<BadStart> {};

TEST_P(UnusableStartTable, EndsWithMessageAndNonZeroStatus) {
  const BadStart& c = GetParam();
  const std::string which = c.fort93;
  if (which == "base") write_file("fort.93", *base_);
  if (which == "empty") write_file("fort.93", "");
  if (which == "text") write_file("fort.93", ">THE\n1\n<\n");
  if (which == "other") {
    // A table of another mechanism: no H2O among its names.
    std::string t = *base_;
    const auto at = t.find("H2O          HO2");
    ASSERT_NE(at, std::string::npos);
    t.replace(at, 3, "XXX");
    write_file("fort.93", t);
  }
  if (which == "2d") {
    // A two-dimensional start table for a two-dimensional table.
    write_file("fort.93", *base_);
    ASSERT_EQ(run_program(2, options(2)), 0) << read_file("run.txt");
    write_file("fort.93", read_file("fort.94"));
  }
  EXPECT_NE(run_program(c.dim, options(2)), 0);
  const std::string out = read_file("run.txt");
  EXPECT_NE(out.find(c.message), std::string::npos) << out;
  EXPECT_NE(out.find(c.banner), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Ildm2, UnusableStartTable,
    ::testing::Values(BadStart{"NoFile", 2, "", " Starting table file fort.93 cannot be opened"},
                      BadStart{"EmptyFile", 2, "empty", " No table record >TAB in the starting table file fort.93"},
                      BadStart{"NoTable", 2, "text", " No table record >TAB in the starting table file fort.93"},
                      BadStart{"OneDimensionalTarget", 1, "base", " No starting solution available"},
                      BadStart{"SameDimension", 2, "2d", " NDLOW: 2 <--> NDIM: 2"},
                      BadStart{"OtherSpecies", 2, "other", " CALIPM failed to compute values for origin ",
                               " +++++ Error in CALIPM ++++"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every mode that reads a start table (ILDM 2 grows from it, ILDM 3 re-solves
// it, ILDM 99 writes it out, ILDM 3 with INMAN 1 relaxes it) refuses one
// whose header counts no properties, or whose species or reactions are not
// the mechanism's (10 species, 58 reactions): such a table ran to the success
// banner with every state and rate it failed to match left at 0, and a
// property count of 0 or blank overran the reader's names.
struct StartMode {
  const char* name;
  int dim;
  int ildm;
  std::vector<std::pair<std::string, int>> more;
};
struct StartHeader {
  const char* name;
  int field;          // 5 NPROP, 6 NSPEC, 7 NREAC (fields of eight columns)
  const char* value;  // what the field holds instead
  const char* message;
  const char* banner;
};

void PrintTo(const StartMode& c, std::ostream* os) { *os << c.name; }
void PrintTo(const StartHeader& c, std::ostream* os) { *os << c.name; }

class StartTableCounts : public Variants,
                         public ::testing::WithParamInterface<std::tuple<StartMode, StartHeader>> {};

TEST_P(StartTableCounts, RefusedByEveryModeThatReadsIt) {
  const auto& [mode, header] = GetParam();
  std::string t = *base_;
  const auto at = t.find(">TAB\n");
  ASSERT_NE(at, std::string::npos);
  const std::size_t field = at + 5 + 8 * static_cast<std::size_t>(header.field - 1);
  t.replace(field, 8, header.value);
  write_file("fort.93", t);
  // The relaxation needs the transport data.
  write_file("fort.1", read_file(examples + "h2-air/fort.1"));
  EXPECT_EQ(run_program(mode.dim, options(mode.ildm, mode.more)), 1);
  const std::string out = read_file("run.txt");
  EXPECT_NE(out.find(header.message), std::string::npos) << out;
  EXPECT_NE(out.find(header.banner), std::string::npos) << out;
  EXPECT_EQ(out.find("end -INPDAT-"), std::string::npos) << out;
}

const char* const kInpdatBanner = "*** Error in -INPDAT- ***\n*** Error in -INPDAT- ***\n*** Error in -INPDAT- ***\n";
const char* const kAbnormalEnd = "0++++++++++++++++++++++++++++++++ ABNORMAL END ++++++++++++++++++++++++++++++++\n";

INSTANTIATE_TEST_SUITE_P(
    Modes, StartTableCounts,
    ::testing::Combine(
        ::testing::Values(StartMode{"Ildm2", 2, 2, {}}, StartMode{"Ildm3", 1, 3, {}}, StartMode{"Ildm99", 1, 99, {}},
                          StartMode{"Relaxation", 1, 3, {{"TRAN", 1}, {"INMAN", 1}}}),
        ::testing::Values(
            StartHeader{"NpropZero", 5, "       0",
                        "      ERROR - TABLE FILE fort.93 DOES NOT FIT: PROPERTIES (>RED) =          64 (ROOM         0)\n",
                        kAbnormalEnd},
            StartHeader{"NpropBlank", 5, "        ",
                        "      ERROR - TABLE FILE fort.93 DOES NOT FIT: PROPERTIES (>RED) =          64 (ROOM         0)\n",
                        kAbnormalEnd},
            StartHeader{"NspecZero", 6, "       0",
                        "  Species number inconsistent for start table\n"
                        "      ERROR - START TABLE fort.93: WRITTEN FOR     0 SPECIES, THE DATA SET HAS    10\n",
                        kInpdatBanner},
            StartHeader{"NspecOne", 6, "       1",
                        "  Species number inconsistent for start table\n"
                        "      ERROR - START TABLE fort.93: WRITTEN FOR     1 SPECIES, THE DATA SET HAS    10\n",
                        kInpdatBanner},
            StartHeader{"NspecTwo", 6, "       2",
                        "  Species number inconsistent for start table\n"
                        "      ERROR - START TABLE fort.93: WRITTEN FOR     2 SPECIES, THE DATA SET HAS    10\n",
                        kInpdatBanner},
            StartHeader{"NspecNine", 6, "       9",
                        "  Species number inconsistent for start table\n"
                        "      ERROR - START TABLE fort.93: WRITTEN FOR     9 SPECIES, THE DATA SET HAS    10\n",
                        kInpdatBanner},
            StartHeader{"NreacOther", 7, "      56",
                        "      ERROR - START TABLE fort.93: WRITTEN FOR    56 REACTIONS, THE MECHANISM HAS    58\n",
                        kInpdatBanner})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------------------
// UpdVert-
// ---------------------------------------------------------------------------

// The base table with the vertex at k = 1 coded -1 (inside the domain) and
// moved off the manifold, and the one at k = -1 coded -8 (failed).
struct Repair {
  int updvert;
  bool boundary_recomputed;
};
void PrintTo(const Repair& c, std::ostream* os) { *os << "UpdVert " << c.updvert; }

class UpdVert : public Variants, public ::testing::WithParamInterface<Repair> {};

TEST_P(UpdVert, RepairsFailedVerticesWithoutGrowing) {
  const Repair& c = GetParam();
  h2::Table t = base();
  const int vb = vertex_at(t, 1), vf = vertex_at(t, -1);
  t.iret[static_cast<std::size_t>(vb - 1)] = -1;
  t.iret[static_cast<std::size_t>(vf - 1)] = -8;
  const std::vector<double> off(t.state(vb), t.state(vb) + h2::n);
  // Some O2 and H2 turned into 2 H2O... undone halfway: elements kept.
  double* xb = const_cast<double*>(t.state(vb));
  xb[2 + 0] += 0.02;  // H2
  xb[2 + 1] += 0.01;  // O2
  xb[2 + 5] -= 0.02;  // H2O
  const std::vector<double> moved(xb, xb + h2::n);
  write_table("fort.94", t);
  ASSERT_EQ(run(1, options(1, {{"RESF", 1}, {"UPDV", c.updvert}})), 0) << read_file("run.txt");
  const std::string listing = read_file("run.txt");
  const h2::Table r = h2::read_table("fort.94", 1);
  // No growth: only the closing sweep over the four cells.
  EXPECT_EQ(loops(listing), (std::vector<std::string>{"1-4"}));
  EXPECT_EQ(r.ncel2, 4);
  ASSERT_EQ(r.nvert, 5);
  EXPECT_NE(listing.find(" trying to repair cell"), std::string::npos);
  // The failed vertex is a manifold point again.
  const double* x0 = r.state(1);
  EXPECT_EQ(r.code(vf), 0);
  h2::expect_conserved(r.state(vf), x0, "repaired vertex");
  EXPECT_LE(h2::fast_step_rms(r.state(vf), h2::nzev + 1), 1e-4);
  if (c.boundary_recomputed) {
    EXPECT_EQ(r.code(vb), 0);
    EXPECT_LE(h2::fast_step_rms(r.state(vb), h2::nzev + 1), 1e-4);
    EXPECT_NEAR(r.state(vb)[2 + 5], off[2 + 5], 1e-2);
  } else {
    EXPECT_EQ(r.code(vb), -1);
    for (int i = 0; i < h2::n; ++i) EXPECT_EQ(r.state(vb)[i], moved[static_cast<std::size_t>(i)]) << i;
  }
  // The vertices on the bounds keep their code.
  EXPECT_EQ(r.code(vertex_at(r, 2)), -1);
  EXPECT_EQ(r.code(vertex_at(r, -2)), -1);
}

INSTANTIATE_TEST_SUITE_P(Options, UpdVert, ::testing::Values(Repair{1, false}, Repair{2, true}),
                         [](const ::testing::TestParamInfo<Repair>& i) {
                           return "UpdVert" + std::to_string(i.param.updvert);
                         });

// ---------------------------------------------------------------------------
// LaLoop on a restart
// ---------------------------------------------------------------------------

// Restart from the base table without its last cell (k = -2..-1) and last
// vertex (k = -2): three cells, the vertex k = -1 solved at the open end.
struct Loop {
  int laloop;
  std::vector<std::string> sweeps;
  int ncell, nvert;
  const char* infog;  // an "ILAST,INFOG" record of the growth sweeps
};
void PrintTo(const Loop& c, std::ostream* os) { *os << "LaLoop " << c.laloop; }

class LaLoop : public Variants, public ::testing::WithParamInterface<Loop> {};

TEST_P(LaLoop, SweepsAndCountsFollowTheOption) {
  const Loop& c = GetParam();
  h2::Table t = base();
  ASSERT_EQ(t.coord(1, 5), -2);
  ASSERT_EQ(t.iy[3], -2);
  t.ncel2 = 3;
  t.ncel1 = 3;
  t.nvert = 4;
  write_table("fort.94", t);
  // LaLoop 0 is the option left out (a value 0 in the configuration sets 1).
  std::vector<std::pair<std::string, int>> more = {{"RESF", 1}};
  if (c.laloop != 0) more.emplace_back("LALO", c.laloop);
  ASSERT_EQ(run(1, options(1, more)), 0) << read_file("run.txt");
  const std::string listing = read_file("run.txt");
  const h2::Table r = h2::read_table("fort.94", 1);
  EXPECT_EQ(loops(listing), c.sweeps);
  EXPECT_EQ(r.ncel2, c.ncell);
  EXPECT_EQ(r.nvert, c.nvert);
  const std::regex infog(std::string(" ILAST,INFOG +") + c.infog);
  EXPECT_TRUE(std::regex_search(listing, infog)) << c.infog;
  EXPECT_EQ(listing.find(" allow to continue with completed solution ") != std::string::npos, c.laloop == 3);
  if (c.nvert == 5) {
    // The regrown vertex is the bounded one of the base table.
    const int v = vertex_at(r, -2);
    EXPECT_EQ(r.code(v), -1);
    EXPECT_NEAR(r.state(v)[2 + 5], 11.4, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Restart, LaLoop,
    ::testing::Values(Loop{0, {"1-3", "4-4", "1-4"}, 4, 5, "0 +0"},   // grows, then the closing sweep
                      Loop{1, {"1-3", "1-3"}, 3, 4, "2 +5"},          // two closing sweeps, no growth
                      Loop{2, {"1-3", "4-4", "1-4"}, 4, 5, "3 +1"},   // cells with failed corners skipped
                      Loop{3, {"1-3", "4-4", "1-4"}, 4, 5, "1 +1"}),  // continue a completed table
    [](const auto& info) { return "LaLoop" + std::to_string(info.param.laloop); });

// ---------------------------------------------------------------------------
// LaLoop < 0: deletion passes
// ---------------------------------------------------------------------------

// Edits of the base table (cells (1,2) at 0, (2,3) at 1, (4,1) at -1,
// (5,4) at -2; vertices k = 0, 1, 2, -1, -2 with codes 0, 0, -1, 0, -1).
struct Deletion {
  const char* name;
  int laloop;
  int bad_vertex_k;     // vertex coded -8 (none: 99)
  int outside_k;        // boundary vertex moved outside the domain (H2O 13)
  int x4_k;             // vertex whose "     x4 " diagnostic is set to 0.5
  int same_h2o_k;       // vertex given the H2O (table coordinate) of its neighbour k - 1
  std::vector<int> kept;  // origins of the cells that remain
  int nvert;
};
void PrintTo(const Deletion& c, std::ostream* os) { *os << c.name; }

class DeletionPass : public Variants, public ::testing::WithParamInterface<Deletion> {};

TEST_P(DeletionPass, RemovesTheCellsTheRuleNames) {
  const Deletion& c = GetParam();
  h2::Table t = base();
  auto col = [&](int k) { return t.prop.data() + static_cast<std::ptrdiff_t>(vertex_at(t, k) - 1) * t.nprop; };
  if (c.bad_vertex_k != 99) t.iret[static_cast<std::size_t>(vertex_at(t, c.bad_vertex_k) - 1)] = -8;
  if (c.outside_k != 99) col(c.outside_k)[t.nd + 2 + 5] = 13.0;
  if (c.x4_k != 99) {
    const auto at = std::find(t.names.begin(), t.names.end(), "     x4 ");
    ASSERT_NE(at, t.names.end());
    col(c.x4_k)[at - t.names.begin()] = 0.5;
  }
  if (c.same_h2o_k != 99) col(c.same_h2o_k)[t.nd + 2 + 5] = col(c.same_h2o_k - 1)[t.nd + 2 + 5];
  write_table("fort.94", t);
  ASSERT_EQ(run(1, options(1, {{"RESF", 1}, {"LALO", c.laloop}})), 0) << read_file("run.txt");
  const std::string listing = read_file("run.txt");
  const h2::Table r = h2::read_table("fort.94", 1);
  // No growth sweep, one closing sweep.
  EXPECT_EQ(loops(listing), (std::vector<std::string>{"1-4"}));
  EXPECT_EQ(origins(r), c.kept) << listing;
  EXPECT_EQ(r.nvert, c.nvert);
  // Every remaining vertex is a corner of a remaining cell and kept its state.
  for (int v = 1; v <= r.nvert; ++v) {
    const int k = r.coord(1, v);
    bool held = false;
    for (int i = 0; i < 2 * r.ncel2; ++i) held = held || r.ivert[static_cast<std::size_t>(i)] == v;
    EXPECT_TRUE(held) << k;
    EXPECT_EQ(r.state(v)[2 + 5], t.state(vertex_at(t, k))[2 + 5]) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LaLoop, DeletionPass,
    ::testing::Values(
        // -8: cells with a bad vertex (code below -1).
        Deletion{"BadVertices", -8, -1, 99, 99, 99, {0, 1}, 3},
        // -2: cells without bad vertices whose boundary vertices all lie outside the domain.
        Deletion{"BoundaryOutside", -2, -1, 2, 99, 99, {-2, -1, 0}, 4},
        Deletion{"BelowMinusEight", -9, -1, 2, 99, 99, {-2, -1, 0}, 4},
        // -3: cells without bad vertices with a diagnostic above 0.4.
        Deletion{"Diagnostic", -3, -1, 99, 1, 99, {-2, -1}, 3},
        // -4: cells with a bad or boundary vertex in the update domain (no limits: everywhere).
        Deletion{"UpdateDomain", -4, -1, 99, 99, 99, {0}, 2},
        // -5: cells with a failed or boundary vertex that misses a lattice
        // neighbour: the open ends k = 2 and k = -2 go first, and then the bad
        // vertex k = -1 has become an open end.
        Deletion{"OpenEnds", -5, -1, 99, 99, 99, {0}, 2},
        Deletion{"OpenEndsOnly", -5, 99, 99, 99, 99, {-1, 0}, 3},
        // -6: cells with a bad or boundary vertex, all vertices in the update domain.
        Deletion{"UpdateDomainAll", -6, 99, 99, 99, 99, {-1, 0}, 3},
        // -7: cells with all vertices in the update domain: all of them.
        Deletion{"Everything", -7, 99, 99, 99, 99, {}, 0},
        // -1: a vertex with the table coordinate of a neighbour goes with its cells.
        Deletion{"VertexCheck", -1, 99, 99, 99, 1, {-2, -1}, 3}),
    [](const auto& info) { return std::string(info.param.name); });


// ---------------------------------------------------------------------------
// Restart tables that do not make a table
// ---------------------------------------------------------------------------

// A restart, UpdVert- or deletion run on a table whose vertex numbers leave
// 1..NVERT, whose cell names a vertex twice (a deletion pass would then leave
// a number past the last vertex), or whose header is one off ends before the
// table is used: the file, the record and the value, the banner, a non-zero
// status.
struct BadRestart {
  const char* name;
  std::vector<std::pair<std::string, int>> options;
  int corner_entry;  // entry of the vertex lists set to `vertex` (-1: none)
  int vertex;
  int nvert_delta;  // change of NVERT in the header
  const char* message;
};
void PrintTo(const BadRestart& c, std::ostream* os) { *os << c.name; }

class UnusableRestartTable : public Variants, public ::testing::WithParamInterface<BadRestart> {};

TEST_P(UnusableRestartTable, EndsBeforeTheTableIsUsed) {
  const BadRestart& c = GetParam();
  h2::Table t = base();
  if (c.corner_entry >= 0) t.ivert[static_cast<std::size_t>(c.corner_entry)] = c.vertex;
  write_table("fort.94", t);
  if (c.nvert_delta != 0) {
    std::string f = read_file("fort.94");
    const auto at = f.find(">TAB\n") + 5;
    const int nvert = std::stoi(f.substr(at + 16, 8)) + c.nvert_delta;
    const std::string field = std::to_string(nvert);
    f.replace(at + 16, 8, std::string(8 - field.size(), ' ') + field);
    write_file("fort.94", f);
  }
  auto options_run = c.options;
  options_run.insert(options_run.begin(), {"RESF", 1});
  EXPECT_EQ(run_program(1, options(1, options_run)), 1);
  const std::string out = read_file("run.txt");
  EXPECT_NE(out.find(std::string("ERROR - TABLE FILE fort.94, RECORD")), std::string::npos) << out;
  EXPECT_NE(out.find(c.message), std::string::npos) << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
  EXPECT_EQ(out.find(" Loop from cell"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Restart, UnusableRestartTable,
    ::testing::Values(
        BadRestart{"VertexZero", {}, 1, 0, 0, "VERTEX 0 OUTSIDE 1..5 (NVERT)"},
        BadRestart{"VertexMinusOne", {{"UPDV", 1}}, 2, -1, 0, "VERTEX -1 OUTSIDE 1..5 (NVERT)"},
        BadRestart{"VertexPastTheTable", {{"LALO", 1}}, 3, 99999999, 0, "VERTEX 99999999 OUTSIDE 1..5 (NVERT)"},
        // Cell 1 (vertices 1 and 2) made (1, 1) and (2, 2).
        BadRestart{"VertexNamedTwiceLaLoopMinus4", {{"LALO", -4}}, 1, 1, 0,
                   "CELL 1, CORNER 2: VERTEX 1 HAS LATTICE COORDINATE 1 = 0, THE CORNER LIES AT 1"},
        BadRestart{"VertexNamedTwiceLaLoopMinus6", {{"LALO", -6}}, 0, 2, 0,
                   "CELL 1, CORNER 1: VERTEX 2 HAS LATTICE COORDINATE 1 = 1, THE CORNER LIES AT 0"},
        BadRestart{"HeaderOneVertexMore", {}, -1, 0, 1, "THE RECORD ENDS AFTER"},
        BadRestart{"HeaderOneVertexLess", {{"LALO", -4}}, -1, 0, -1, "MORE VALUES THAN THE HEADER COUNTS"}),
    [](const auto& info) { return std::string(info.param.name); });

// A table whose two vertices lie at one lattice point ends before it is
// used, at the record of the second vertex's coordinates: the routines that
// gather the vertices around a point (INIVDI) count on one vertex a point.
TEST_F(Variants, VerticesSharingALatticePointAreRefused) {
  h2::Table t = base();
  // The two ends of the line, the later one moved to the earlier one's point.
  const int v1 = std::min(vertex_at(t, -2), vertex_at(t, 2)), v2 = std::max(vertex_at(t, -2), vertex_at(t, 2));
  ASSERT_GT(v1, 0);
  const int point = t.coord(1, v1);
  t.icord[static_cast<std::size_t>(v2 - 1)] = point;
  write_table("fort.94", t);
  EXPECT_EQ(run_program(1, options(1, {{"RESF", 1}})), 1);
  const std::string out = read_file("run.txt");
  EXPECT_NE(out.find("ERROR - TABLE FILE fort.94, RECORD"), std::string::npos) << out;
  EXPECT_NE(out.find("LATTICE COORDINATES (ICORD): VERTEX " + std::to_string(v2) +
                      " LIES AT THE LATTICE POINT (" + std::to_string(point) + ") OF VERTEX " + std::to_string(v1) +
                     "; EACH VERTEX HAS A POINT OF ITS OWN"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
  EXPECT_EQ(out.find(" Loop from cell"), std::string::npos) << out;
}

// A start table with a number that is not finite is refused as the table
// file is: nothing of it reaches fort.94 or fort.111.
TEST_F(Variants, StartTableWithNaNIsRefused) {
  std::string t = *base_;
  // The first property of the first vertex: the record after the tag, the
  // header and the four integer lists (one record each).
  std::size_t at = t.find(">TAB");
  for (int k = 0; k < 6; ++k) at = t.find('\n', at) + 1;
  t.replace(at, 20, "                 NaN");
  write_file("fort.93", t);
  EXPECT_EQ(run_program(1, options(99)), 1);
  const std::string out = read_file("run.txt");
  EXPECT_NE(out.find("ERROR - TABLE FILE fort.93, RECORD"), std::string::npos) << out;
  EXPECT_NE(out.find("PROPERTIES (PROP): NON-FINITE NUMBER 'NaN' IN FIELD 1"), std::string::npos) << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("fort.111") && !read_file("fort.111").empty());
}

// ---------------------------------------------------------------------------
// ILDM 2 on a linear source term
// ---------------------------------------------------------------------------

// f(x) = A (x - xeq), A = V diag(0, 0, -1, -3, -200) V^-1 with x1 and x2
// conserved (the first two rows of V, and so of V^-1, are unit rows).  Its
// one-dimensional ILDM through (x1, x2, x3) has no component along the left
// eigenvectors w4 and w5; the two-dimensional one through (x1, x2, x3, x4)
// none along w5.
constexpr int ln = 5;
const qs::testing::EigenSource linear_model(ln,
                                            {{1.0, 0.0, 0.0, 0.0, 0.0},
                                             {0.0, 1.0, 0.0, 0.0, 0.0},
                                             {0.3, 0.2, 1.0, 0.4, 0.1},
                                             {0.1, -0.2, 0.3, 1.0, 0.2},
                                             {0.2, 0.1, -0.1, 0.3, 1.0}},
                                            {0.0, 0.0, -1.0, -3.0, -200.0});
const double xeq[ln] = {1.0, 2.0, 0.5, -1.0, 0.3};

void lin_rhs(int nn, double, const double* y, double* f, double*, int*, int& ierr) {
  ierr = 0;
  for (int i = 0; i < nn; ++i) {
    f[i] = 0.0;
    for (int j = 0; j < nn; ++j) f[i] += linear_model.a[static_cast<std::size_t>(i + j * nn)] * (y[j] - xeq[j]);
  }
}

void lin_jac(int nn, double, const double*, double*, double* dfdy, double*, int*, int&) {
  std::copy_n(linear_model.a.begin(), nn * nn, dfdy);
}

// w_r . (x - xeq) for the left eigenvector r (1-based).
double slow_defect(const double* x, int r) {
  double s = 0.0;
  for (int j = 0; j < ln; ++j) s += linear_model.vi[static_cast<std::size_t>((r - 1) + j * ln)] * (x[j] - xeq[j]);
  return s;
}

// Keeps the global blocks a test changes and puts them back.
template <class... B>
class Kept {
 public:
  explicit Kept(B&... b) : refs_(b...), vals_(b...) {}
  ~Kept() { refs_ = vals_; }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

 private:
  std::tuple<B&...> refs_;
  std::tuple<B...> vals_;
};

class LinearIldm2 : public qs::testing::EngineTest {
 protected:
  static constexpr double x1 = 1.5, x2 = 2.5, step3 = 0.25, step4 = 0.2;
  void SetUp() override {
    EngineTest::SetUp();
    qs::mansrc = {lin_rhs, lin_jac};
    qs::ildmop = {};
    qs::ildmop.itheta = 1;
    qs::ildmop.manpar = 2;  // the table coordinates stay x3 and x4
    qs::ildmpa = {};
    qs::bout.kresf = 0;
    qs::bout.kfino = 0;
    qs::bchis.mixfra = 0;
    qs::bimixp.ipmix = 1;
    qs::bmix.omega = 0.0;
    qs::bmix.xmixp.fill(0.0);
    qs::bmix.xmixp[0] = x1;
    qs::bmix.xmixp[1] = x2;
    qs::becva.at(1, 3) = step3;
    qs::becva.at(1, 4) = step4;
    qs::bicmat.cmat.fill(0.0);
    qs::bicmat.cmati.fill(0.0);
    qs::bicmat.cmati[0] = 1.0;
    qs::bicmat.cmati[ln + 1] = 1.0;
    qs::bulimi.nulim = 0;
    ipar_.fill(0);
    ipar_[2] = ln - 2;  // species
  }
  void TearDown() override {
    if (fio::is_open(93)) fio::close(93);
    EngineTest::TearDown();
  }
  // One table of dimension `ndim` (coordinates e3.., rows e1..e(2+ndim)) in
  // the domain -0.5 <= x3 <= 1.0, -1.5 <= x4 <= -0.5.
  void run(int ndim, const std::string& listing) {
    const int nc = 2 + ndim;
    qs::bicmat.cmat.fill(0.0);
    for (int i = 0; i < nc; ++i) qs::bicmat.cmat[static_cast<std::size_t>(i + nc * i)] = 1.0;
    const int nlim = 4;
    qs::blimit.nlim = nlim;
    qs::blimit.alim.fill(0.0);
    const double lim[4][3] = {{2, 1.0, -0.5}, {2, -1.0, -1.0}, {3, 1.0, -1.5}, {3, -1.0, 0.5}};
    for (int k = 0; k < nlim; ++k) {
      qs::blimit.alim[static_cast<std::size_t>(k + nlim * static_cast<int>(lim[k][0]))] = lim[k][1];
      qs::blimit.b(1, k + 1) = lim[k][2];
      qs::blimit.b(2, k + 1) = lim[k][2];
    }
    std::vector<double> smf = {x1, x2, 0.2, -1.0, 0.0}, smf0(ln, 0.0);
    const std::vector<std::string> names = {"X1      ", "X2      ", "X3      ", "X4      ", "X5      "};
    std::vector<double> rw(400000);
    std::vector<int> iw(40000);
    int ierr = 0;
    qs::testing::with_listing(listing, [&] {
      qs::newgen(1, ln, nc, ndim, smf.data(), smf0.data(), rpar_, ipar_.data(), static_cast<int>(rw.size()),
                 rw.data(), static_cast<int>(iw.size()), iw.data(), ierr, names.data());
    });
  }
  struct Table {
    int nd = 0, nprop = 0, ncel1 = 0, ncel2 = 0, nvert = 0, nspec = 0, nreac = 0, mix = 0;
    std::vector<int> iy, ivert, icord, iret;
    std::vector<double> prop, cmat;
    std::vector<std::string> names;
    const double* state(int v) const { return prop.data() + static_cast<std::ptrdiff_t>(v - 1) * nprop + nd; }
    int coord(int k, int v) const { return icord[static_cast<std::size_t>((k - 1) + nd * (v - 1))]; }
  };
  static Table read(int nd) {
    Table t;
    t.nd = nd;
    t.nprop = nd + 4 * ln + 15;
    t.iy.assign(static_cast<std::size_t>(nd) * qs::ngrows, 0);
    t.ivert.assign(static_cast<std::size_t>(1 << nd) * qs::ngrows, 0);
    t.icord.assign(static_cast<std::size_t>(nd) * qs::ngrows, 0);
    t.iret.assign(qs::ngrows, 0);
    t.prop.assign(static_cast<std::size_t>(t.nprop) * qs::ngrows, 0.0);
    t.cmat.assign(static_cast<std::size_t>(2 + nd) * ln, 0.0);
    t.names.assign(static_cast<std::size_t>(t.nprop), "");
    fio::open(94);
    qs::iogpar(-1, 94, t.nprop, t.ncel1, t.ncel2, t.nvert, t.nd, 1 << nd, t.nspec, t.nreac, t.iy.data(),
               t.ivert.data(), t.icord.data(), t.iret.data(), t.prop.data(), t.names.data(), t.cmat.data(), t.mix,
               2 + nd);
    fio::close(94);
    return t;
  }
  Kept<qs::Mansrc, qs::Ildmop, qs::Ildmpa, qs::Bout, qs::Bchis, qs::Bimixp, qs::Bmix, qs::Becva, qs::Bicmat,
       qs::Blimit, qs::Bulimi>
      kept_{qs::mansrc, qs::ildmop, qs::ildmpa, qs::bout, qs::bchis, qs::bimixp, qs::bmix, qs::becva, qs::bicmat,
            qs::blimit, qs::bulimi};
  double rpar_[4] = {};
  std::array<int, 100> ipar_{};
};

TEST_F(LinearIldm2, BottomLayerIsTheStartTableAndNewVerticesTheClosedForm) {
  run(1, "one.txt");
  const Table low = read(1);
  ASSERT_GE(low.nvert, 6) << read_file("one.txt");
  write_file("fort.93", read_file("fort.94"));
  qs::ildmop.imode = 1;
  run(2, "two.txt");
  const std::string listing = read_file("two.txt");
  const Table t = read(2);
  ASSERT_GT(t.nvert, 2 * low.nvert) << listing;
  // The bottom layer: the start table's vertices at their lattice places.
  for (int v = 1; v <= low.nvert; ++v) {
    EXPECT_EQ(t.coord(1, v), low.coord(1, v)) << v;
    EXPECT_EQ(t.coord(2, v), 0) << v;
    for (int j = 0; j < ln; ++j) EXPECT_NEAR(t.state(v)[j], low.state(v)[j], 1e-10) << v << " " << j;
    // Solved vertices stay solved, boundary vertices (on a bound of x3,
    // short of their lattice place) stay boundary vertices.
    EXPECT_EQ(t.iret[static_cast<std::size_t>(v - 1)], low.iret[static_cast<std::size_t>(v - 1)]) << v;
    if (low.iret[static_cast<std::size_t>(v - 1)] != 0) continue;
    EXPECT_NEAR(slow_defect(low.state(v), 4), 0.0, 1e-10) << v;
    EXPECT_NEAR(slow_defect(low.state(v), 5), 0.0, 1e-10) << v;
  }
  // Every new solved vertex: the conserved values, no w5 component, and
  // one lattice step (0.25 in x3 or 0.2 in x4) away from a solved neighbour.
  int solved = 0;
  for (int v = low.nvert + 1; v <= t.nvert; ++v) {
    if (t.iret[static_cast<std::size_t>(v - 1)] != 0) continue;
    ++solved;
    const double* x = t.state(v);
    EXPECT_NEAR(x[0], x1, 1e-12) << v;
    EXPECT_NEAR(x[1], x2, 1e-12) << v;
    EXPECT_NEAR(slow_defect(x, 5), 0.0, 1e-8) << v;
    EXPECT_NEAR(x[2], 0.2 + step3 * t.coord(1, v), 1e-8) << v;
    bool stepped = false;
    for (int u = 1; u <= t.nvert; ++u) {
      const int d1 = t.coord(1, v) - t.coord(1, u), d2 = t.coord(2, v) - t.coord(2, u);
      if (t.iret[static_cast<std::size_t>(u - 1)] != 0 || std::abs(d1) + std::abs(d2) != 1) continue;
      const double* y = t.state(u);
      stepped = stepped || (std::abs(x[2] - y[2] - step3 * d1) < 1e-8 && std::abs(x[3] - y[3] - step4 * d2) < 1e-8);
    }
    EXPECT_TRUE(stepped) << v;
  }
  EXPECT_GT(solved, low.nvert);
}

}  // namespace
